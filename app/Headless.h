#pragma once
#include "app/Options.h"
#include "engine/ads/AdProvider.h"
#include "engine/assets/Settings.h"
#include "engine/input/InputRecording.h"

#include <functional>
#include <string>

namespace holdout {

// Runs the default level without window or sound; returns the summary line. With `replay`, its frames
// are played (their touches, keys and time steps) instead of the options' length and the bot; with
// options.record, every input is written to that file at the end (RecordingError when it cannot be).
std::string RunHeadless(const Options& options, const engine::Settings& settings = {},
                        const engine::InputRecording* replay = nullptr);
// Loads the default level as build index 0, at the settings' difficulty; `keepScreen` keeps the screen
// mode the player chooses in the game (see Quarn::Level::LevelOptions).
void RegisterScenes(const engine::Settings& settings = {}, std::function<void()> keepScreen = {});
// The advert provider's configuration from the settings: the window draws the advert and takes reward
// reports as they come; a headless game takes each on a fixed frame.
engine::ads::AdConfig AdConfigFrom(const engine::Settings& settings, bool windowed);

} // namespace holdout
