/*
 * Holds a registry that maps a template's "kind" to a function from JSON to builder, with "effect"
 * built in. Loading reads a description once and stores the finished builder in the scene's
 * library, so spawning only has to run the builder. A kind must be registered before a load that
 * names it.
 */
#include "game/Level/TemplateKinds.h"

#include "engine/core/Scene.h"
#include "engine/render/ParticleSystem.h"
#include "game/VFX/AutoCleanVFX.h"

#include <map>
#include <vector>

namespace Quarn::Level {
namespace {

// The returned lambda holds copies of the settings and the scale, so it does not need the JSON
// after the load.
std::function<engine::GameObject&(engine::Scene&)> MakeEffect(const engine::JsonNode& j) {
    engine::ParticleSettings defaults;
    defaults.duration = 0.3f; // a short puff unless the template says otherwise
    const engine::ParticleSettings settings = engine::ReadParticleSettings(j, defaults);
    const float scale = j.FloatOr("scale", 1.0f, 0.001f, 100.0f);
    return [=](engine::Scene& scene) -> engine::GameObject& {
        engine::GameObject& go = scene.CreateObject("Effect");
        go.transform().SetLocalScale(engine::Vector3::One() * scale);
        auto& ps = go.AddComponent<engine::ParticleSystem>();
        ps.settings = settings;
        auto& vfx = go.AddComponent<VFX::AutoCleanVFX>();
        vfx.particleSystem = &ps;
        return go;
    };
}

// A function-local static is created at its first use, so a kind may be registered even during
// another file's static initialisation.
std::map<std::string, TemplateKind>& kinds() {
    static std::map<std::string, TemplateKind> k = {{"effect", MakeEffect}};
    return k;
}

} // namespace

void RegisterTemplateKind(std::string kind, TemplateKind make) { kinds()[std::move(kind)] = std::move(make); }

void LoadTemplates(engine::Scene& scene, const engine::JsonNode& templates) {
    std::vector<std::string_view> names;
    // AsChoice returns an index into this list, and the same index gives the map key back below.
    for (const auto& [name, make] : kinds()) names.push_back(name);
    for (const auto& [name, description] : templates.Members()) {
        int kind = description["kind"].AsChoice(names);
        auto build = kinds().at(std::string(names[static_cast<size_t>(kind)]))(description);
        scene.Templates().Add(name, [rootName = name, build](engine::Scene& s) -> engine::GameObject& {
            engine::GameObject& root = build(s);
            root.SetName(rootName);
            return root;
        });
    }
}

} // namespace Quarn::Level
