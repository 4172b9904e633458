/*
 * Chooses background tracks by enum value and hands them, like the death music, to the scene's
 * audio manager. The start of the level, direct calls and the named message all end in the same
 * two play methods.
 */
#include "game/Manager/MusicManager.h"

#include "engine/audio/AudioManager.h"

#include <array>

namespace Quarn::Manager {

std::string_view BackgroundVariation(BackgounrdMusicType type) {
    // Indexed by the enum's numeric value, so the order must match the enumerators: value 3 gives
    // "Rising Danger LOOP".
    static constexpr std::array<std::string_view, 17> kVariations = {
        "Desert Ambience LOOP1",
        "Encryption Ambient LOOP",
        "Slow Danger",
        "Rising Danger LOOP",
        "Relentless Danger LOOP",
        "Pulsing Ambience LOOP",
        "Drum Danger LOOP",
        "Tavelo - MUSIC - Mystery",
        "Loneliness LOOP",
        "Lonely House",
        "Melancholy Ambience",
        "Music Box LOOP",
        "Childrens Game Loop",
        "Country Title Loop",
        "Upbeat City LOOP",
        "Teddy SHORT",
        "Playtime LOOP",
    };
    int index = int(type);
    // The check guards a cast from any integer: 17 or -1 gives an empty view, which
    // SwitchBackground takes as nothing to play.
    if (index < 0 || index >= int(kVariations.size())) return {};
    return kVariations[size_t(index)];
}

void MusicManager::Start() {
    if (PlayOnStart) SwitchBackground(backgounrdMusicType, BackgroundVolume);
}

void MusicManager::SwitchBackground(BackgounrdMusicType backgounrdMusicType, float Volume) {
    std::string_view variation = BackgroundVariation(backgounrdMusicType);
    if (variation.empty()) return;
    scene().Service<engine::AudioManager>().PlayVariation(BackgoundSound, variation, Volume);
}

void MusicManager::PlayDeathMusic() {
    scene().Service<engine::AudioManager>().Play(DeathMusicSound, DeathMusicVolume);
}

bool MusicManager::OnMessage(std::string_view name, const engine::MessageArg&) {
    if (name != "PlayDeathMusic") return false;
    PlayDeathMusic();
    return true;
}

} // namespace Quarn::Manager
