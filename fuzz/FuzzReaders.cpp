// Fuzzes the readers of what a player or a tool hands the game besides content: the settings file, the
// input script and the recording of a game. Built once per reader (HOLDOUT_FUZZ_READER picks it at
// compile time). A refusal is the reader's one error; anything else is a find.
#include "app/window/ScriptedInput.h"
#include "engine/assets/Json.h"
#include "engine/assets/Settings.h"
#include "engine/input/Input.h"
#include "engine/input/InputRecording.h"

#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
#if HOLDOUT_FUZZ_READER == 1
    try {
        engine::Settings::Parse(text, "settings.json");
    } catch (const engine::ContentError&) {
    }
#elif HOLDOUT_FUZZ_READER == 2
    try {
        const auto script = holdout::window::ScriptedInput::Parse(text, "input.txt");
        engine::Input::Reset();
        for (int64_t frame = 0; frame <= script.lastFrame() && frame < 1000; ++frame) {
            engine::Input::BeginFrame();
            script.Feed(frame, {1280, 720});
        }
    } catch (const std::runtime_error&) {
    }
#elif HOLDOUT_FUZZ_READER == 3
    try {
        const engine::InputRecording rec = engine::InputRecording::Parse(text, "game.rec");
        engine::Input::Reset();
        for (size_t frame = 0; frame < rec.frameCount(); ++frame) {
            engine::Input::BeginFrame();
            rec.Apply(frame);
        }
    } catch (const engine::RecordingError&) {
    }
#else
#error "HOLDOUT_FUZZ_READER picks the reader: 1 settings, 2 input script, 3 recording"
#endif
    return 0;
}
