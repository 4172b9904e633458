#pragma once
// Creatures described in content (content/creatures/*.json; see the README there): each description
// becomes a template that builds the whole agent — primitive-shape model, body collider, navigation
// agent, animator, behaviour tree, name label, health bar, attack table and loot dropper.
#include "engine/assets/Json.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quarn::Ai {

// What agents need before any content loads: the tree tasks, the animation events that agents answer
// and the template kind "creature". Calling it again does nothing more.
void RegisterAiContent();

// Adds one template per creature, named by the description's "name". `creatures` is a folder under
// the content root (every .json file in it, in name order) or an array of files under the content
// root. Throws engine::ContentError naming the file and path of the first problem.
// `strength` scales the health and the strikes of the enemies among them (a harder game).
struct CreatureStrength {
    float health = 1;
    float damage = 1;
    // On top of `damage`, for the strikes that land on a vehicle's armour.
    float vehicleDamage = 1;
};
void LoadCreatures(engine::Scene& scene, const engine::JsonNode& creatures, CreatureStrength strength = {});

// One primitive part of a creature's model, as a description's "model" list gives it.
struct CreaturePart {
    std::string name;
    engine::PrimitiveType shape = engine::PrimitiveType::Cube;
    engine::Vector3 at, scale{1, 1, 1}, rotation;
    std::shared_ptr<engine::Material> material; // shared by the parts of one colour
};
// Reads a "model" list; throws engine::ContentError naming the path of the first bad part.
std::vector<CreaturePart> ReadCreatureModel(const engine::JsonNode& list);
// Builds the parts under a child of `parent` named "Model" (where the renderer's poser finds them) and
// returns that child.
engine::GameObject& BuildCreatureModel(engine::Scene& scene, engine::Transform& parent,
                                       const std::vector<CreaturePart>& parts);

// The builder for one description: what the "creature" template kind makes of its parameters, which are
// either a whole description or { "kind": "creature", "file": "creatures/raptor.json" }.
std::function<engine::GameObject&(engine::Scene&)> MakeCreature(const engine::JsonNode& description);

} // namespace Quarn::Ai
