/*
 * Builds the lookup tables of clips and sound groups from JSON. LoadContentFolder, LoadFile and
 * Load feed one into the next, and several banks may be loaded into one object, adding to the same
 * tables; a clip id or group name already taken is refused. Within a bank the clips come first,
 * because each variation is resolved to its clip while the groups are read.
 */
#include "engine/audio/SoundBank.h"

#include "engine/audio/Synth.h"

#include <algorithm>

namespace engine {
namespace {
bool g_silent = false;
}

// The flag is shared by all banks and read at the moment a clip is rendered, so it must be set
// before loading; clips already loaded do not change.
void SoundBank::SetSilent(bool silent) { g_silent = silent; }
bool SoundBank::Silent() { return g_silent; }

int SoundGroup::FindVariation(std::string_view variationName) const {
    for (size_t i = 0; i < variations.size(); ++i)
        if (variations[i].name == variationName) return int(i);
    return -1;
}

void SoundBank::Load(const JsonNode& root) {
    if (!root.IsObject()) root.Fail("expected a sound bank object with \"clips\" and \"groups\"");
    for (const auto& [key, node] : root.Members())
        if (key != "clips" && key != "groups")
            node.Fail("unknown member; a sound bank has \"clips\" and \"groups\"");

    if (root.Has("clips")) {
        JsonNode clips = root["clips"];
        if (!clips.IsObject()) clips.Fail("expected an object of clip recipes by id");
        for (const auto& [id, recipe] : clips.Members()) {
            if (clips_.count(id)) recipe.Fail("clip \"" + id + "\" is already defined by another bank");
            clips_.emplace(id, std::make_shared<const AudioClip>(RenderRecipe(recipe, id, !g_silent)));
        }
    }
    if (!root.Has("groups")) return;
    JsonNode groups = root["groups"];
    if (!groups.IsObject()) groups.Fail("expected an object of sound groups by name");
    for (const auto& [name, node] : groups.Members()) {
        if (groups_.count(name)) node.Fail("sound group \"" + name + "\" is already defined by another bank");
        SoundGroup g;
        g.name = name;
        g.volume = node.FloatOr("volume", g.volume, 0, 4);
        g.loop = node.Bool("loop", g.loop);
        g.voices = node.IntOr("voices", g.voices, 1, 64);
        // AsChoice gives the position of the matched word, so the words must stand in the order of
        // the enumerators.
        if (node.Has("whenFull")) g.whenFull = WhenFull(node["whenFull"].AsChoice({"keep", "replaceOldest"}));
        if (node.Has("pick")) g.sequential = node["pick"].AsChoice({"random", "sequence"}) == 1;
        if (node.Has("bus")) g.bus = AudioBus(node["bus"].AsChoice({"effects", "music"}));
        g.minDistance = node.FloatOr("minDistance", g.minDistance, 0);
        g.maxDistance = node.FloatOr("maxDistance", g.maxDistance, 0);
        // Equal distances are refused too, since AudioManager::Mix divides by the difference. The
        // message points at maxDistance if it is given, else at the whole group.
        if (g.maxDistance <= g.minDistance)
            (node.Has("maxDistance") ? node["maxDistance"] : node)
                .Fail("expected maxDistance beyond minDistance");

        JsonNode variations = node["variations"];
        if (!variations.IsArray() || variations.Size() == 0)
            variations.Fail("expected a non-empty array of variations");
        for (const JsonNode& v : variations.Elements()) {
            SoundVariation variation;
            // A variation is either a bare clip id or an object with a clip and a name. A nameless
            // one takes the clip id as its name, so listing the same clip twice needs a name on at
            // least one of them.
            JsonNode clipNode = v;
            if (v.IsObject()) {
                variation.name = v.String("name");
                clipNode = v["clip"];
            }
            std::string clipId = clipNode.AsString();
            if (variation.name.empty()) variation.name = clipId;
            variation.clip = FindClip(clipId);
            if (!variation.clip) clipNode.Fail("no clip \"" + clipId + "\" in the sound banks");
            if (g.FindVariation(variation.name) >= 0)
                v.Fail("variation \"" + variation.name + "\" appears twice");
            g.variations.push_back(std::move(variation));
        }
        groups_.emplace(name, std::move(g));
    }
}

void SoundBank::LoadFile(const std::filesystem::path& file, const std::string& shownAs) {
    Load(LoadJsonFile(file, shownAs));
}

void SoundBank::LoadContentFolder(const std::string& relative) {
    std::filesystem::path dir = Content::Root() / relative;
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    if (ec) throw ContentError(dir.string(), "$", "cannot read the sound bank folder: " + ec.message());
    // Directory order is unspecified, and a group finds only clips loaded so far: a.json may
    // supply clips to b.json, but not the reverse.
    std::sort(files.begin(), files.end());
    for (const auto& f : files)
        LoadFile(f, relative + "/" + f.filename().string());
}

// The pointer leads into this bank and must not be used after the bank is gone; FindClip shares
// ownership instead.
const SoundGroup* SoundBank::FindGroup(std::string_view name) const {
    auto it = groups_.find(name);
    return it == groups_.end() ? nullptr : &it->second;
}

std::shared_ptr<const AudioClip> SoundBank::FindClip(std::string_view id) const {
    auto it = clips_.find(id);
    return it == clips_.end() ? nullptr : it->second;
}

} // namespace engine
