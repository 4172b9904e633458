#pragma once
// The level's background music and the death music.
#include "engine/core/Component.h"
#include "game/Manager/BackgounrdMusicType.h"

#include <string>

namespace Quarn::Manager {

class MusicManager : public engine::Component {
public:
    std::string BackgoundSound;
    BackgounrdMusicType backgounrdMusicType = BackgounrdMusicType::萧瑟荒野;
    float BackgroundVolume = 1;
    std::string DeathMusicSound;
    float DeathMusicVolume = 1;
    // Off when the level starts the background itself later (when the player lands).
    bool PlayOnStart = true;

    // Plays the track's variation of BackgoundSound in 2D; a value outside the table plays nothing.
    void SwitchBackground(BackgounrdMusicType backgounrdMusicType, float Volume);
    void PlayDeathMusic();

    bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;

protected:
    void Start() override;
};

} // namespace Quarn::Manager
