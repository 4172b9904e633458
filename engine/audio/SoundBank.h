#pragma once
// Named sound groups and the clips they play, loaded from the sound banks in content/sound/.
//
// A bank file:
//   { "clips":  { "<clip id>": <recipe (see Synth.h)>, ... },
//     "groups": { "<group name>": {
//         "variations": [ "<clip id>" | { "name": "<variation name>", "clip": "<clip id>" }, ... ],
//         "volume": 1, "loop": false, "voices": 4, "whenFull": "keep" | "replaceOldest",
//         "pick": "random" | "sequence", "bus": "effects" | "music",
//         "minDistance": 1, "maxDistance": 40 }, ... } }
// A variation given as a plain clip id is named after the clip. Clips are shared by all banks loaded
// into the same SoundBank; group and clip names must be unique across them.
#include "engine/assets/Json.h"
#include "engine/audio/AudioClip.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class AudioBus { Effects, Music };

// What a group does when asked to play while all of its voices are busy.
enum class WhenFull { Keep, ReplaceOldest };

struct SoundVariation {
    std::string name;
    std::shared_ptr<const AudioClip> clip;
};

struct SoundGroup {
    std::string name;
    std::vector<SoundVariation> variations;
    float volume = 1;
    bool loop = false;
    int voices = 4;
    WhenFull whenFull = WhenFull::ReplaceOldest;
    bool sequential = false; // variations in turn instead of at random
    AudioBus bus = AudioBus::Effects;
    float minDistance = 1;  // full volume up to here from the listener
    float maxDistance = 40; // silent from here on

    int FindVariation(std::string_view variationName) const;
};

class SoundBank {
public:
    // Adds the clips and groups of one bank document.
    void Load(const JsonNode& root);
    void LoadFile(const std::filesystem::path& file, const std::string& shownAs = {});
    // Every *.json of a folder of the content root, in name order.
    void LoadContentFolder(const std::string& relative);

    // While silent (a headless game, where nothing is heard), banks that load check their recipes and keep
    // each clip's length, but render no samples: loading takes a fraction of the time.
    static void SetSilent(bool silent);
    static bool Silent();

    const SoundGroup* FindGroup(std::string_view name) const;
    std::shared_ptr<const AudioClip> FindClip(std::string_view id) const;
    size_t GroupCount() const { return groups_.size(); }
    size_t ClipCount() const { return clips_.size(); }

private:
    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> clips_;
    std::map<std::string, SoundGroup, std::less<>> groups_;
};

} // namespace engine
