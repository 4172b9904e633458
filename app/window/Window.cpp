/*
 * Plays the game in an SDL window with an OpenGL 3.3 core context, from start-up to the exit code.
 * RunWindowed checks options and environment first, then opens the window, renderer, sound,
 * recorder and scene; small guard objects undo these in reverse order on whichever return is
 * taken. Each frame feeds engine::Input from window events, a script, a bot or a replay, steps the
 * scene by dt, draws scene and HUD, and swaps. EventPump is the part that turns SDL events into
 * touches and keys. After the loop come the statistics, the recording and the comparison of a
 * replay with its recorded summary.
 */
#include "app/window/Window.h"

#include "app/Headless.h"
#include "app/Recording.h"
#include "app/window/Font.h"
#include "app/window/FrameStats.h"
#include "app/window/GlRenderer.h"
#include "app/window/Hud.h"
#include "app/window/KeyboardStick.h"
#include "app/window/ScriptedInput.h"
#include "app/window/SdlScreen.h"
#include "app/window/Showcase.h"
#include "app/window/StressScene.h"
#include "engine/audio/AudioManager.h"
#include "engine/audio/sdl/SdlAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Graphics.h"
#include "game/Bot/AutoPlayer.h"
#include "game/Bot/Monkey.h"
#include "game/Level/WorldEventsBuilder.h"
#include "game/TimeWeatherManager/TimeWeatherManager.h"
#include "game/Level/Summary.h"
#include "game/Ui/ScreenshotHandler.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

namespace holdout {
namespace {

using window::GlRenderer;

// Works on scancodes, which name a key's place on the keyboard, so W, A, S and D stay together on
// any layout. Keys without a meaning here give nullopt, and Poll drops them.
std::optional<engine::Key> KeyOf(SDL_Scancode code) {
    switch (code) {
    case SDL_SCANCODE_ESCAPE:
        return engine::Key::Escape;
    case SDL_SCANCODE_F12:
    case SDL_SCANCODE_P:
        return engine::Key::Screenshot;
    case SDL_SCANCODE_W:
        return engine::Key::W;
    case SDL_SCANCODE_A:
        return engine::Key::A;
    case SDL_SCANCODE_S:
        return engine::Key::S;
    case SDL_SCANCODE_D:
        return engine::Key::D;
    case SDL_SCANCODE_UP:
        return engine::Key::Up;
    case SDL_SCANCODE_DOWN:
        return engine::Key::Down;
    case SDL_SCANCODE_LEFT:
        return engine::Key::Left;
    case SDL_SCANCODE_RIGHT:
        return engine::Key::Right;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
        return engine::Key::Shift;
    case SDL_SCANCODE_SPACE:
        return engine::Key::Space;
    case SDL_SCANCODE_R:
        return engine::Key::R;
    case SDL_SCANCODE_E:
        return engine::Key::E;
    case SDL_SCANCODE_F:
        return engine::Key::F;
    case SDL_SCANCODE_Q:
        return engine::Key::Q;
    case SDL_SCANCODE_TAB:
        return engine::Key::Tab;
    default:
        return std::nullopt;
    }
}

// The wheel is not listed because it acts as a key press; Poll filters it together with the
// keyboard.
bool IsPointerEvent(Uint32 type) {
    return type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEMOTION || type == SDL_MOUSEBUTTONUP ||
           type == SDL_FINGERDOWN || type == SDL_FINGERMOTION || type == SDL_FINGERUP;
}

// Window events into the input record: fingers keep small ids from 1 (the mouse is touch 0). Without
// touches (the autoplayer plays) the mouse and the fingers are left out and only keys come in; without
// keys either (a replay plays) only the window's close request is read.
class EventPump {
public:
    EventPump(SDL_Window* window, bool touches, bool keys) : window_(window), touches_(touches), keys_(keys) {}

    // Returns false when the window asks to close.
    bool Poll() {
        // Mouse events come in window units with y down, while the game wants drawable pixels with
        // y up; the two sizes differ on high-density displays.
        int w = 0, h = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(window_, &w, &h);
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        // A 1280x720 window with a 2560x1440 drawable gives a scale of 2, so the mouse at (100,
        // 50) lands on (200, 1340). A window size of 0 falls back to 1 instead of dividing by
        // zero.
        const float sx = w > 0 ? static_cast<float>(dw) / static_cast<float>(w) : 1.0f;
        const float sy = h > 0 ? static_cast<float>(dh) / static_cast<float>(h) : 1.0f;
        auto mouse = [&](int x, int y) {
            return engine::Vector2(static_cast<float>(x) * sx,
                                   static_cast<float>(dh) - static_cast<float>(y) * sy);
        };
        // SDL gives finger positions as fractions of the window, so they are multiplied by the
        // drawable size directly: y = 0.25 of 1440 becomes 1080.
        auto finger = [&](float x, float y) {
            return engine::Vector2(x * static_cast<float>(dw), (1.0f - y) * static_cast<float>(dh));
        };
        bool open = true;
        // The wheel's press of the previous frame ends now.
        if (wheelKey_) engine::Input::KeyUp(*std::exchange(wheelKey_, std::nullopt));
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            // Unwanted events are still taken off the queue here, so they do not pile up while a
            // bot or a replay plays.
            if (!touches_ && IsPointerEvent(e.type)) continue;
            if (!keys_ && (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_MOUSEWHEEL)) continue;
            switch (e.type) {
            case SDL_QUIT:
                // The loop goes on to empty the queue; the caller learns of the close request once
                // Poll returns.
                open = false;
                break;
            case SDL_KEYDOWN:
                // A held key makes the system send further key-downs; only the first is a press.
                if (e.key.repeat) break;
                // Escape too: the scene's quit key decides what it does.
                if (auto k = KeyOf(e.key.keysym.scancode)) engine::Input::KeyDown(*k);
                break;
            case SDL_KEYUP:
                if (auto k = KeyOf(e.key.keysym.scancode)) engine::Input::KeyUp(*k);
                break;
            case SDL_MOUSEBUTTONDOWN:
                // Mouse events that SDL makes out of touches are skipped, since the finger events
                // already bring the same touch.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                mouseDown_ = true;
                engine::Input::TouchDown(0, mouse(e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                // Moving the mouse with no button held is not a touch, so it is left out.
                if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
                engine::Input::TouchMove(0, mouse(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                // A release counts only after a press seen here, so touch 0 never ends without
                // having begun.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_)
                    break;
                mouseDown_ = false;
                engine::Input::TouchUp(0, mouse(e.button.x, e.button.y));
                break;
            case SDL_MOUSEWHEEL: {
                // A notch is a press for one frame: back widens the view, forward brings it closer.
                const int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
                // A purely sideways scroll has y = 0 and presses nothing.
                if (notches == 0) break;
                wheelKey_ = notches < 0 ? engine::Key::ZoomIn : engine::Key::ZoomOut;
                engine::Input::KeyDown(*wheelKey_);
                break;
            }
            case SDL_FINGERDOWN:
                engine::Input::TouchDown(FingerId(e.tfinger.fingerId), finger(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERMOTION:
                engine::Input::TouchMove(FingerId(e.tfinger.fingerId), finger(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERUP:
                engine::Input::TouchUp(FingerId(e.tfinger.fingerId), finger(e.tfinger.x, e.tfinger.y));
                // The entry goes only after TouchUp has used its id; from here on the small number
                // is free for another finger.
                fingers_.erase(e.tfinger.fingerId);
                break;
            default:
                break;
            }
        }
        return open;
    }

private:
    // Gives a known finger its number again and a new one the lowest free number: with 1 and 3
    // taken, the next finger gets 2.
    int FingerId(SDL_FingerID id) {
        auto it = fingers_.find(id);
        if (it != fingers_.end()) return it->second;
        int next = 1;
        // The map is ordered by SDL's id, not by ours, so raising `next` means scanning again.
        // With 2 and 1 stored in that order, the first pass raises it to 2, the second to 3, and
        // the third finds 3 free.
        for (bool used = true; used;) {
            used = false;
            for (const auto& [sdl, ours] : fingers_)
                if (ours == next) {
                    used = true;
                    ++next;
                }
        }
        fingers_[id] = next;
        return next;
    }

    SDL_Window* window_;
    bool touches_;
    bool keys_;
    bool mouseDown_ = false;
    // The key the wheel pressed, held until the next Poll so that the game sees it down for a
    // frame.
    std::optional<engine::Key> wheelKey_;
    std::map<SDL_FingerID, int> fingers_;
};

// Owns the window and the context. It is declared before the renderer and the font, so it is
// destroyed after them, and either pointer may still be null when start-up stops early. The
// context goes before its window, and SDL itself last.
struct SdlSession {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    ~SdlSession() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

// Each step prints its own reason for failing, so the caller has only to set the exit code.
bool WriteScreenshot(const std::string& path, int width, int height) {
    engine::Texture2D image;
    if (!GlRenderer::ReadPixels(0, width, height, image)) {
        std::fprintf(stderr, "holdout: cannot read back the frame for the screenshot\n");
        return false;
    }
    std::vector<uint8_t> png = image.EncodeToPNG();
    if (png.empty()) {
        std::fprintf(stderr, "holdout: cannot encode the screenshot\n");
        return false;
    }
    if (std::string error = engine::WriteFileReplacing(path, png); !error.empty()) {
        std::fprintf(stderr, "holdout: screenshot: %s\n", error.c_str());
        return false;
    }
    return true;
}

} // namespace

// Returns 0 for a normal end, 1 when something could not be opened, read back or written, 2 for a
// bad option or environment value, and 3 when a replay ended otherwise than its recording.
// `replay` may be null and `watch` empty.
int RunWindowed(const Options& options, const engine::Settings& settings, const engine::InputRecording* replay,
                const FrameWatch& watch) {
    // The picture is taken on the last frame of a fixed run, so without a frame count there would
    // be no frame to take.
    if (!options.screenshot.empty() && (!options.frames || *options.frames < 1)) {
        std::fprintf(stderr, "holdout: --screenshot needs --frames N with N of at least 1\n");
        return 2;
    }
    // Minus one means no stress scene was asked for; 0 is a valid request and still calls
    // AddStressScene.
    int stressCreatures = -1;
    if (const char* stress = std::getenv("HOLDOUT_RENDER_STRESS"); stress && *stress) {
        char* end = nullptr;
        long n = std::strtol(stress, &end, 10);
        // Leftover text such as the x in "12x" shows up at `end`. A number too large for long is
        // clamped by strtol and so fails the range check, which also keeps the cast to int within
        // range.
        if (*end != '\0' || n < 0 || n > 100000) {
            std::fprintf(
                stderr,
                "holdout: HOLDOUT_RENDER_STRESS expects a number of creatures from 0 to 100000, got \"%s\"\n",
                stress);
            return 2;
        }
        stressCreatures = static_cast<int>(n);
    }
    std::optional<window::ScriptedInput> script;
    try {
        if (const char* path = std::getenv("HOLDOUT_INPUT_SCRIPT"); path && *path)
            script = window::ScriptedInput::Load(path);
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "holdout: %s\n", e.what());
        return 2;
    }
    // The watcher is handed the script by reference in each frame, so an empty one is made when
    // none was loaded.
    if (watch && !script) script = window::ScriptedInput::Parse("", "watch");

    const bool recording = !options.record.empty();
    try {
        // The path is tried before the window opens, so that a bad one is reported now and not
        // after a whole game has been played.
        if (recording) CheckWritable(options.record);
    } catch (const engine::RecordingError& e) {
        std::fprintf(stderr, "holdout: %s\n", e.what());
        return 1;
    }

    // Keeps SDL from turning touches into mouse events and the reverse, which would bring one
    // press in twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SdlSession sdl;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "holdout: cannot open a window: %s\n", SDL_GetError());
        return 1;
    }
    // SDL uses these attributes when it creates the window and the context, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    sdl.window = SDL_CreateWindow("坚守待援", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  settings.windowWidth, settings.windowHeight, flags);
    if (!sdl.window) {
        std::fprintf(stderr, "holdout: cannot open a window: %s\n", SDL_GetError());
        return 1;
    }
    sdl.context = SDL_GL_CreateContext(sdl.window);
    if (!sdl.context) {
        std::fprintf(stderr, "holdout: cannot create an OpenGL 3.3 core context: %s\n", SDL_GetError());
        return 1;
    }
    // Swaps do not wait for the display; the sleep at the end of the loop holds the frame rate
    // instead.
    SDL_GL_SetSwapInterval(0);
    window::SdlScreen screen(sdl.window);
    engine::Screen::SetDevice(&screen);
    // The engine keeps a pointer to the local `screen`. This guard is declared after it and
    // therefore clears the pointer before the object goes.
    struct ScreenReset {
        ~ScreenReset() { engine::Screen::SetDevice(nullptr); }
    } screenReset;

    window::FontAtlas font;
    std::unique_ptr<GlRenderer> renderer;
    try {
        // The renderer is built on the font, so the font is declared first and outlives it. Both
        // throw runtime_error on failure, which ends the start with exit code 1.
        font.Open(window::FindFont(settings.fontPath));
        renderer = std::make_unique<GlRenderer>(font);
        renderer->Init();
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "holdout: %s\n", e.what());
        return 1;
    }
    window::Hud hud(renderer->ui());

    // Sound: the game plays on without it when the machine has no device.
    std::string audioError;
    std::shared_ptr<engine::SdlAudioBackend> audio = engine::SdlAudioBackend::Open(audioError);
    if (audio)
        engine::AudioManager::SetDefaultBackend(audio);
    else
        std::fprintf(stderr, "holdout: no sound: %s\n", audioError.c_str());
    struct AudioReset {
        ~AudioReset() { engine::AudioManager::SetDefaultBackend(nullptr); }
    } audioReset;
    // The scene that last got its volumes; comparing against it in the loop sets them once for
    // each change of scene.
    engine::Scene* audioScene = nullptr;

    // This state is global to the engine, so it is set afresh before the scene loads; the seed has
    // to be in place before loading can draw random numbers.
    engine::Time::Reset();
    engine::Random::Seed(options.seed);
    engine::Application::ResetQuit();
    engine::Application::SetTargetFrameRate(settings.frameLimit);
    engine::InputRecording record;
    if (recording) {
        record = BeginRecording(options, settings, false);
        engine::Input::RecordTo(&record);
    }
    // Detaches the recorder before `record`, declared above it, is destroyed, also on the early
    // returns below.
    struct StopRecording {
        ~StopRecording() { engine::Input::RecordTo(nullptr); }
    } stopRecording;
    // The resolution and frame-rate limit chosen in the settings panel are kept for the next start; not
    // when the game plays itself (a replay, the autoplayer, the monkey): those leave the player's file alone.
    std::function<void()> keepScreen;
    if (!replay && !options.bot && !options.monkey) {
        const std::filesystem::path file =
            options.settingsFile.empty() ? engine::Settings::DefaultFile() : std::filesystem::path(options.settingsFile);
        // The lambda has its own copy of the settings, so values other than these four are saved
        // as they were at the start and the caller's settings stay unchanged.
        keepScreen = [kept = settings, file]() mutable {
            kept.windowWidth = std::clamp(engine::Screen::width(), 320, 16384);
            kept.windowHeight = std::clamp(engine::Screen::height(), 240, 16384);
            kept.fullscreen = engine::Screen::fullScreen();
            const int fps = engine::Application::TargetFrameRate();
            // Zero stands for no limit in the file: a target of -1 is kept as 0, 60 as 60 and 2000
            // as 1000.
            kept.frameLimit = fps > 0 ? std::min(fps, 1000) : 0;
            std::string error;
            if (!kept.Save(file, error)) engine::Log::Warning("the screen settings are not kept: " + error);
        };
    }
    // A kept full-screen size is a display mode of its own.
    if (settings.fullscreen) engine::Screen::SetResolution(settings.windowWidth, settings.windowHeight, true);
    RegisterScenes(settings, keepScreen);
    // Loaded once the screen, sound, seed and recorder are set up. The changes below work on the
    // active scene, so they have to follow.
    engine::SceneManager::LoadScene(0);
    // Every way out leaves with the scene unloaded, while the services it talks to still exist.
    struct SceneUnload {
        ~SceneUnload() { engine::SceneManager::Unload(); }
    } sceneUnload;
    // The desktop's screenshot key, when the level does not bring its own handler.
    if (engine::Scene* scene = engine::SceneManager::Active();
        scene && !scene->FindObjectOfType<ScreenshotHandler>(true))
        ScreenshotHandler::AddToScene(*scene);
    if (stressCreatures >= 0) window::AddStressScene(*engine::SceneManager::Active(), stressCreatures);
    // Tools and tests that look at the ground start there, without the fall from the helicopter.
    if (const char* skip = std::getenv("HOLDOUT_SKIP_ARRIVAL"); skip && *skip == '1')
        Quarn::Level::SkipArrival(*engine::SceneManager::Active());
    // Tools and tests that look at a time of day start the level's clock at that hour.
    if (const char* hour = std::getenv("HOLDOUT_CLOCK_HOUR"); hour && *hour) {
        char* end = nullptr;
        const long h = std::strtol(hour, &end, 10);
        auto* clock = engine::SceneManager::Active()->FindObjectOfType<Quarn::TimeWeatherManager::TimeWeatherManager>(true);
        // The range is checked before the value reaches the clock, and a level without a clock is
        // refused as well, so `clock` is not null below.
        if (*end != '\0' || h < 0 || h > 23 || !clock) {
            std::fprintf(stderr, "holdout: HOLDOUT_CLOCK_HOUR must be an hour 0-23 for a level with a clock, not \"%.40s\"\n", hour);
            return 2;
        }
        // The first component is kept, the hour goes into the second and the other two start at 0;
        // SetTime is then called with the new values in place.
        clock->CurTime1 = {clock->CurTime1.x, static_cast<float>(h), 0, 0};
        clock->SetTime();
    }
    if (const char* showcase = std::getenv("HOLDOUT_SHOWCASE"); showcase && *showcase) {
        if (!window::AddShowcase(*engine::SceneManager::Active(), showcase)) {
            std::fprintf(stderr, "holdout: HOLDOUT_SHOWCASE knows \"night\", \"house\", \"house-roof\" and \"cut\", not \"%.40s\"\n",
                         showcase);
            return 2;
        }
    }

    const bool fixedRun = options.frames.has_value();
    // A frame count from the options wins over the length of the replay; -1 lets the loop run
    // until something ends it.
    const int64_t frameLimit = fixedRun  ? *options.frames
                               : replay ? static_cast<int64_t>(replay->frameCount())
                                        : -1;
    // With --bot the autoplayer's touches replace the mouse's, the fingers' and the keyboard stick's; a
    // replay's replace everything.
    EventPump events(sdl.window, !options.bot && !options.monkey && !replay, !replay);
    window::KeyboardStick keyboardStick;
    Quarn::Bot::AutoPlayer bot;
    // Takes the game's own seed, so that the seed governs the monkey's play too.
    Quarn::Bot::Monkey monkey(options.seed);
    window::FrameStats stats;
    auto last = std::chrono::steady_clock::now();
    int width = 0, height = 0;
    int exitCode = 0;
    for (int64_t frame = 0; frameLimit < 0 || frame < frameLimit; ++frame) {
        const auto frameStart = std::chrono::steady_clock::now();
        // Comes before any source feeds the input, so that what arrives below belongs to this
        // frame.
        engine::Input::BeginFrame();
        // Read anew in each frame because the window can be resized while the game runs.
        SDL_GL_GetDrawableSize(sdl.window, &width, &height);
        engine::Screen::SetSize(width, height, (SDL_GetWindowFlags(sdl.window) & SDL_WINDOW_FULLSCREEN) != 0);
        if (!replay) engine::Input::SetScreenSize({static_cast<float>(width), static_cast<float>(height)});
        if (!events.Poll()) break;
        // The frame count asked for can exceed the replay's length; the replay then ends the loop,
        // before Apply is given a frame it does not have.
        if (replay && static_cast<size_t>(frame) >= replay->frameCount()) break;
        if (replay)
            replay->Apply(static_cast<size_t>(frame));
        else if (script)
            script->Feed(frame, engine::Input::screenSize());
        // One of bot, monkey and keyboard stick plays, in this order of preference. A script has
        // already been fed by then and can act alongside them.
        if (!replay && options.bot)
            bot.Feed(engine::SceneManager::Active());
        else if (!replay && options.monkey)
            monkey.Feed(engine::SceneManager::Active());
        else if (!replay)
            keyboardStick.Feed(engine::SceneManager::Active());

        // A fixed run steps exactly 1/60 s, so its course does not hang on the machine's speed,
        // and a replay takes the recorded steps. Otherwise real time counts, up to 0.1 s: a stall
        // of 2 s moves the game by 0.1 s and not by one huge step.
        float dt = 1.0f / 60.0f;
        if (replay)
            dt = replay->DeltaTime(static_cast<size_t>(frame));
        else if (!fixedRun)
            dt = std::min(0.1f, std::chrono::duration<float>(frameStart - last).count());
        last = frameStart;
        // Closed before the step, so the frame in which the game asks to quit is part of the
        // recording too.
        if (recording) record.EndFrame(dt);
        engine::SceneManager::Step(dt);
        if (engine::Application::QuitRequested()) break;

        // Asked for again after the step, which may have changed the scene.
        engine::Scene* scene = engine::SceneManager::Active();
        if (scene) {
            // Particles are only looked at, so they move only where frames are drawn.
            engine::SimulateParticles(*scene, engine::Time::DeltaTime());
            // Positioned sounds are heard from the camera; each new scene takes the player's volumes.
            engine::AudioManager& sound = scene->Service<engine::AudioManager>();
            if (scene != audioScene) {
                sound.SetBusVolume(engine::AudioBus::Effects, settings.soundVolume);
                sound.SetBusVolume(engine::AudioBus::Music, settings.musicVolume);
                audioScene = scene;
            }
            engine::Camera* camera = engine::Camera::Main();
            sound.SetListener(camera ? &camera->transform() : nullptr);
        }
        // The UI is laid out while the frame builder gathers the scene, and counts in its time.
        const window::FrameBuilder::Beside ui{
            [&] { hud.Prepare(scene, window::ResolveCamera(scene), width, height); }, [&] { hud.DrawPrepared(); }};
        renderer->RenderFrame(scene, width, height, 0, true, ui);
        // A screenshot has to be read before the swap, since the content of the back buffer is
        // undefined after it.
        const bool lastFrame = fixedRun && frame + 1 == frameLimit;
        if (lastFrame && !options.screenshot.empty() && !WriteScreenshot(options.screenshot, width, height)) {
            exitCode = 1;
            break;
        }
        // Before the swap, so that a watcher can read the frame it sees back from the renderer.
        if (watch && !watch(frame, *script)) break;
        SDL_GL_SwapWindow(sdl.window);
        const auto frameEnd = std::chrono::steady_clock::now();
        // The time covers input, step, drawing and swap, but not the sleep below, so a frame limit
        // does not hide the real cost.
        stats.Add(std::chrono::duration<double, std::milli>(frameEnd - frameStart).count(), renderer->lastStats());

        const int fps = engine::Application::TargetFrameRate();
        if (!fixedRun && fps > 0) {
            // The target counts from the start of the frame: at 50 frames a second a frame that
            // took 12 ms sleeps for 8, and one that took 25 ms does not sleep.
            auto target = frameStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                           std::chrono::duration<double>(1.0 / fps));
            std::this_thread::sleep_until(target);
        }
    }
    // The game can quit or be closed before the last frame. The check of exitCode keeps a failed
    // screenshot, already reported, from being reported again.
    if (fixedRun && !options.screenshot.empty() && stats.frames() < frameLimit && exitCode == 0) {
        std::fprintf(stderr, "holdout: the game ended after %lld of %lld frames; no screenshot written\n",
                     static_cast<long long>(stats.frames()), static_cast<long long>(frameLimit));
        exitCode = 1;
    }
    if (options.stats) std::fputs(stats.Report().c_str(), stdout);
    if ((recording || replay) && engine::SceneManager::Active()) {
        // The same line a headless game ends with, so that a windowed game and its replay compare.
        const std::string summary = Quarn::Level::Summarize(*engine::SceneManager::Active(), options.seed).dump();
        std::printf("%s\n", summary.c_str());
        // The recording is complete here, so the input lets go of it before it is finished and
        // written.
        engine::Input::RecordTo(nullptr);
        try {
            if (recording) FinishRecording(record, options.record, summary);
        } catch (const engine::RecordingError& e) {
            std::fprintf(stderr, "holdout: %s\n", e.what());
            return 1;
        }
        // A recording without a summary has nothing to compare with and passes.
        if (replay && !replay->summary.empty() && replay->summary != summary) {
            std::fprintf(stderr, "holdout: the replay of %s ended otherwise than the recorded game:\n  recorded %s\n",
                         options.replay.c_str(), replay->summary.c_str());
            // An earlier failure keeps its own code; 3 is given only when nothing else went wrong.
            if (exitCode == 0) exitCode = 3;
        }
    }
    return exitCode;
}

} // namespace holdout
