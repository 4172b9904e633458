/*
 * Turns the level's music description into one manager object, checking sound-group names against
 * the audio bank so that an unknown one fails while the level loads. BuildMusic fills in the
 * music, UI sounds and optional ambience, then listens to the death event of the object tagged
 * Player, so the player has to be built first. StartMusicOnLanding later finds that manager and
 * swaps its start-up play for a listener on the landing. Both listeners hold a Ref and test it, so
 * an event raised after the manager is gone does nothing.
 */
#include "game/Level/MusicBuilder.h"

#include "engine/audio/AudioManager.h"
#include "game/Controller/QCharacterController.h"
#include "game/Manager/AmbientSets.h"
#include "game/Manager/MusicManager.h"
#include "game/Sound/UiMusiceManager.h"

#include <algorithm>

namespace Quarn::Level {

void BuildMusic(engine::Scene& scene, const engine::JsonNode& j) {
    const engine::AudioManager& audio = scene.Service<engine::AudioManager>();
    auto group = [&](const engine::JsonNode& name) {
        const std::string s = name.AsString();
        if (!audio.bank().FindGroup(s)) name.Fail("no sound group is named \"" + s + "\"");
        return s;
    };
    engine::GameObject& go = scene.CreateObject("MusicManager");
    auto& music = go.AddComponent<Manager::MusicManager>();
    music.BackgoundSound = group(j["BackgoundSound"]);
    // The name's position in this list becomes the enum value, so the order must match the
    // enumerators: the first name gives 0, the third gives 2.
    music.backgounrdMusicType = static_cast<Manager::BackgounrdMusicType>(j["backgounrdMusicType"].AsChoice(
        {"萧瑟荒野", "加密环境", "危险慢临", "危险环绕", "残酷危险", "危险禁区", "大麻烦", "谜云重重", "孤独寂寞",
         "悲伤的回忆", "忧郁的环境", "八音盒独白", "孩子们的游戏", "欢快的地方", "乐观之城", "愉快的日常",
         "玩耍的时间"}));
    music.BackgroundVolume = j.Float("BackgroundVolume", 0, 4);
    music.DeathMusicSound = group(j["DeathMusicSound"]);
    music.DeathMusicVolume = j.Float("DeathMusicVolume", 0, 4);

    auto& ui = go.AddComponent<Sound::UiMusiceManager>();
    ui.FireSound = group(j["ui"]["FireSound"]);

    if (j.Has("ambience")) {
        const engine::JsonNode sets = j["ambience"];
        if (!sets.IsObject()) sets.Fail("expected an object of surroundings and their sound groups");
        auto& ambience = scene.Service<Manager::AmbientSets>();
        for (const auto& [key, value] : sets.Members()) {
            const auto it =
                std::find(Manager::kAmbientTypeNames.begin(), Manager::kAmbientTypeNames.end(), key);
            if (it == Manager::kAmbientTypeNames.end())
                value.Fail("no kind of surroundings is named \"" + key + "\"");
            // The distance from the start of kAmbientTypeNames is the enum value, so that table
            // has to keep the enum's order.
            ambience.sets.emplace_back(
                static_cast<Manager::AmbientType>(it - Manager::kAmbientTypeNames.begin()), group(value));
        }
    }

    // The player's death plays the death music.
    engine::GameObject* player = scene.FindWithTag("Player");
    auto* vitals = player ? player->GetComponent<Controller::QCharacterController>() : nullptr;
    if (!vitals) j["DeathMusicSound"].Fail("the death music needs the level's player");
    engine::Ref<Manager::MusicManager> ref(music);
    vitals->DeathEvent.AddListener([ref] {
        if (Manager::MusicManager* m = ref.Get()) m->PlayDeathMusic();
    });
}

void StartMusicOnLanding(engine::Scene& scene, engine::EventHook<>& landing) {
    Manager::MusicManager* music = scene.FindObjectOfType<Manager::MusicManager>(true);
    if (!music) return;
    music->PlayOnStart = false;
    engine::Ref<Manager::MusicManager> ref(*music);
    landing.AddListener([ref] {
        // Track and volume are read when the landing is raised, so changes made to the manager
        // before then still count.
        if (Manager::MusicManager* m = ref.Get()) m->SwitchBackground(m->backgounrdMusicType, m->BackgroundVolume);
    });
}

} // namespace Quarn::Level
