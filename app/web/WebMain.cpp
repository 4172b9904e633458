// holdout_web: the game on a canvas in a browser. The page (index.html) sizes the canvas to the screen and
// passes options from its address; here the WebGL 2 context, the touches, mouse and keys, the audio and
// the frame loop, each browser frame stepping the same scene, renderer and HUD as the desktop window.
//
// Options, after those of `holdout` (--seed N, --bot, --frames N, --stats): --stress N adds N creatures
// of the renderer's measuring scene, --skip-arrival starts on the ground, --no-tutorial leaves the first
// game's tutorial out, --fixed steps the game 1/60 s a
// frame at a fixed rate of 60 frames a second whatever the clock says (tests under virtual time).
#include "app/Headless.h"
#include "app/Options.h"
#include "app/web/OpenAlAudioBackend.h"
#include "app/window/Font.h"
#include "app/window/FrameStats.h"
#include "app/window/GlRenderer.h"
#include "app/window/Hud.h"
#include "app/window/KeyboardStick.h"
#include "app/window/StressScene.h"
#include "engine/ads/AdProvider.h"
#include "engine/assets/Json.h"
#include "engine/assets/Settings.h"
#include "engine/audio/AudioManager.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/Bot/AutoPlayer.h"
#include "game/Level/Summary.h"
#include "game/Level/WorldEventsBuilder.h"
#include "game/Ui/ScreenshotHandler.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace holdout::web {
namespace {

constexpr const char* kCanvas = "#canvas";
constexpr const char* kFont = "/fonts/wqy-microhei.ttc";

std::optional<engine::Key> KeyOf(std::string_view code) {
    static const std::pair<std::string_view, engine::Key> keys[] = {
        {"Escape", engine::Key::Escape},   {"F12", engine::Key::Screenshot}, {"KeyP", engine::Key::Screenshot},
        {"KeyW", engine::Key::W},          {"KeyA", engine::Key::A},         {"KeyS", engine::Key::S},
        {"KeyD", engine::Key::D},          {"ArrowUp", engine::Key::Up},     {"ArrowDown", engine::Key::Down},
        {"ArrowLeft", engine::Key::Left},  {"ArrowRight", engine::Key::Right}, {"ShiftLeft", engine::Key::Shift},
        {"ShiftRight", engine::Key::Shift}, {"Space", engine::Key::Space},   {"KeyR", engine::Key::R},
        {"KeyE", engine::Key::E},          {"KeyF", engine::Key::F},         {"KeyQ", engine::Key::Q},
        {"Tab", engine::Key::Tab},
    };
    for (const auto& [name, key] : keys)
        if (name == code) return key;
    return std::nullopt;
}

// The canvas's drawing size follows its size on the page times the device-pixel ratio.
struct CanvasSize {
    int width = 0, height = 0;   // drawing buffer, pixels
    double cssWidth = 0, cssHeight = 0;

    void Update() {
        emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
        const double ratio = std::max(0.5, emscripten_get_device_pixel_ratio());
        const int w = std::clamp(static_cast<int>(std::lround(cssWidth * ratio)), 1, engine::Screen::kMaxSide);
        const int h = std::clamp(static_cast<int>(std::lround(cssHeight * ratio)), 1, engine::Screen::kMaxSide);
        if (w != width || h != height) {
            emscripten_set_canvas_element_size(kCanvas, w, h);
            width = w;
            height = h;
        }
    }
    // Page coordinates within the canvas (CSS pixels, origin top-left) to the input record's (drawing
    // pixels, origin bottom-left).
    engine::Vector2 ToScreen(double x, double y) const {
        const double sx = cssWidth > 0 ? width / cssWidth : 1.0, sy = cssHeight > 0 ? height / cssHeight : 1.0;
        return {static_cast<float>(x * sx), static_cast<float>(height - y * sy)};
    }
};

// The page's screen: its size is the page's; full screen is the browser's, asked for on a request.
class WebScreen final : public engine::ScreenDevice {
public:
    explicit WebScreen(const CanvasSize& canvas) : canvas_(canvas) {}
    bool Apply(int, int, bool fullScreen) override {
        if (fullScreen) {
            EmscriptenFullscreenStrategy strategy{};
            strategy.scaleMode = EMSCRIPTEN_FULLSCREEN_SCALE_STRETCH;
            strategy.canvasResolutionScaleMode = EMSCRIPTEN_FULLSCREEN_CANVAS_SCALE_HIDEF;
            strategy.filteringMode = EMSCRIPTEN_FULLSCREEN_FILTERING_DEFAULT;
            return emscripten_request_fullscreen_strategy(kCanvas, 1, &strategy) >= 0;
        }
        emscripten_exit_fullscreen();
        return true;
    }
    engine::Resolution DisplayResolution() const override { return {canvas_.width, canvas_.height, 0}; }
    std::vector<engine::Resolution> DisplayModes() const override { return {DisplayResolution()}; }

private:
    const CanvasSize& canvas_;
};

// Browser events into the input record: fingers keep small ids from 1 (the mouse is touch 0); with the
// autoplayer playing, only keys come in. The browser hands events over between frames: they wait here
// and go into the record in their order at the start of the next frame, after the record has aged the
// last one's (as the desktop's event queue does), so that a tap or a move between frames is seen.
class EventInput {
public:
    EventInput(const CanvasSize& canvas, bool pointers) : canvas_(canvas), pointers_(pointers) {}

    void Install() {
        emscripten_set_touchstart_callback(kCanvas, this, false, &EventInput::OnTouch);
        emscripten_set_touchmove_callback(kCanvas, this, false, &EventInput::OnTouch);
        emscripten_set_touchend_callback(kCanvas, this, false, &EventInput::OnTouch);
        emscripten_set_touchcancel_callback(kCanvas, this, false, &EventInput::OnTouch);
        emscripten_set_mousedown_callback(kCanvas, this, false, &EventInput::OnMouse);
        emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, &EventInput::OnMouse);
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, &EventInput::OnMouse);
        emscripten_set_wheel_callback(kCanvas, this, false, &EventInput::OnWheel);
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, &EventInput::OnKey);
        emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, &EventInput::OnKey);
        emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, &EventInput::OnBlur);
    }

    // Call after engine::Input::BeginFrame: the events since the last frame, in order. The wheel's press
    // of the previous frame ends now. A finger or key let go in the frame it went down is let go in the
    // next one (with what came after it), so that the scene sees the press: a quick tap between two slow
    // frames is not lost.
    void Poll() {
        if (wheelKey_) engine::Input::KeyUp(*std::exchange(wheelKey_, std::nullopt));
        std::set<int> fingersDown;
        std::set<engine::Key> keysDown;
        size_t applied = 0;
        for (; applied < pending_.size(); ++applied) {
            const Event& e = pending_[applied];
            if ((e.kind == Event::Up && fingersDown.count(e.finger)) ||
                (e.kind == Event::KeyUp && keysDown.count(e.key)))
                break;
            if (e.kind == Event::Down) fingersDown.insert(e.finger);
            if (e.kind == Event::KeyDown) keysDown.insert(e.key);
            switch (e.kind) {
            case Event::Down: engine::Input::TouchDown(e.finger, e.at); break;
            case Event::Move: engine::Input::TouchMove(e.finger, e.at); break;
            case Event::Up: engine::Input::TouchUp(e.finger, e.at); break;
            case Event::KeyDown: engine::Input::KeyDown(e.key); break;
            case Event::KeyUp: engine::Input::KeyUp(e.key); break;
            case Event::Wheel:
                if (wheelKey_) engine::Input::KeyUp(*wheelKey_);
                wheelKey_ = e.key;
                engine::Input::KeyDown(e.key);
                break;
            }
        }
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(applied));
    }

private:
    struct Event {
        enum Kind { Down, Move, Up, KeyDown, KeyUp, Wheel } kind;
        int finger = 0;
        engine::Vector2 at;
        engine::Key key = engine::Key::Escape;
    };
    void Touch(Event::Kind kind, int finger, engine::Vector2 at) { pending_.push_back({kind, finger, at}); }
    void Press(Event::Kind kind, engine::Key key) { pending_.push_back({kind, 0, {}, key}); }

    static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* self) {
        auto& in = *static_cast<EventInput*>(self);
        if (!in.pointers_) return EM_TRUE;
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            if (!t.isChanged) continue;
            const engine::Vector2 at = in.canvas_.ToScreen(t.targetX, t.targetY);
            if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
                in.Touch(Event::Down, in.FingerId(t.identifier), at);
            } else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                if (in.fingers_.count(t.identifier)) in.Touch(Event::Move, in.fingers_[t.identifier], at);
            } else if (auto it = in.fingers_.find(t.identifier); it != in.fingers_.end()) {
                in.Touch(Event::Up, it->second, at);
                in.fingers_.erase(it);
            }
        }
        // Handled here: no scrolling, no zoom of the page, no mouse events made up from the touches.
        return EM_TRUE;
    }

    static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* self) {
        auto& in = *static_cast<EventInput*>(self);
        if (!in.pointers_ || e->button != 0) return EM_FALSE;
        const engine::Vector2 at = in.canvas_.ToScreen(e->targetX, e->targetY);
        if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
            in.mouseDown_ = true;
            in.Touch(Event::Down, 0, at);
            return EM_TRUE;
        }
        if (!in.mouseDown_) return EM_FALSE;
        if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
            in.Touch(Event::Move, 0, at);
        } else if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
            in.mouseDown_ = false;
            in.Touch(Event::Up, 0, at);
        }
        return EM_TRUE;
    }

    static EM_BOOL OnWheel(int, const EmscriptenWheelEvent* e, void* self) {
        auto& in = *static_cast<EventInput*>(self);
        // A notch is a press for one frame: back widens the view, forward brings it closer.
        if (e->deltaY != 0) in.Press(Event::Wheel, e->deltaY > 0 ? engine::Key::ZoomIn : engine::Key::ZoomOut);
        return EM_TRUE;
    }

    static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* self) {
        auto& in = *static_cast<EventInput*>(self);
        const std::optional<engine::Key> key = KeyOf(e->code);
        if (!key) return EM_FALSE;
        if (type == EMSCRIPTEN_EVENT_KEYDOWN) {
            if (!e->repeat && in.held_.insert(*key).second) in.Press(Event::KeyDown, *key);
        } else if (in.held_.erase(*key)) {
            in.Press(Event::KeyUp, *key);
        }
        // The browser keeps F12 (its tools); the game's other keys are the game's.
        return *key != engine::Key::Screenshot || std::strcmp(e->code, "F12") != 0;
    }

    // Leaving the page lets go of every key and finger, so that nothing stays pressed behind it.
    static EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void* self) {
        auto& in = *static_cast<EventInput*>(self);
        for (engine::Key key : in.held_) in.Press(Event::KeyUp, key);
        in.held_.clear();
        for (const auto& [id, finger] : in.fingers_) in.Touch(Event::Up, finger, {});
        in.fingers_.clear();
        if (in.mouseDown_) in.Touch(Event::Up, 0, {});
        in.mouseDown_ = false;
        return EM_FALSE;
    }

    int FingerId(long identifier) {
        if (auto it = fingers_.find(identifier); it != fingers_.end()) return it->second;
        int next = 1;
        for (bool used = true; used;) {
            used = false;
            for (const auto& [browser, ours] : fingers_)
                if (ours == next) {
                    used = true;
                    ++next;
                }
        }
        fingers_[identifier] = next;
        return next;
    }

    const CanvasSize& canvas_;
    bool pointers_;
    bool mouseDown_ = false;
    std::optional<engine::Key> wheelKey_;
    std::map<long, int> fingers_;
    std::set<engine::Key> held_;
    std::vector<Event> pending_;
};

// Per-frame costs, for the page and the browser tests (holdout_stats()).
struct WebStats {
    int64_t frames = 0;
    double stepSum = 0, renderSum = 0, frameSum = 0, frameWorst = 0;
    double firstFrameAt = -1; // ms since the page started, when the first frame was drawn
    std::string Json() const {
        char text[320];
        const double n = frames > 0 ? static_cast<double>(frames) : 1.0;
        std::snprintf(text, sizeof text,
                      "{\"frames\":%lld,\"stepMs\":%.4f,\"renderMs\":%.4f,\"frameMs\":%.4f,\"worstFrameMs\":%.3f,"
                      "\"firstFrameAtMs\":%.1f}",
                      static_cast<long long>(frames), stepSum / n, renderSum / n, frameSum / n, frameWorst,
                      firstFrameAt);
        return text;
    }
};

struct Game {
    Options options;
    engine::Settings settings;
    CanvasSize canvas;
    std::unique_ptr<WebScreen> screen;
    std::unique_ptr<EventInput> input;
    window::FontAtlas font;
    std::unique_ptr<window::GlRenderer> renderer;
    std::unique_ptr<window::Hud> hud;
    std::shared_ptr<OpenAlAudioBackend> audio;
    engine::Scene* audioScene = nullptr;
    window::KeyboardStick keyboardStick;
    Quarn::Bot::AutoPlayer bot;
    bool fixedStep = false;
    int64_t frame = 0;
    double last = 0;
    WebStats stats;
};

Game* game = nullptr;

// A screenshot the game wrote to its data folder goes to the browser as a download.
void OfferScreenshot() {
    const std::string path = ScreenshotHandler::ScreenshotPath();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return;
    // clang-format off
    EM_ASM({
        const path = UTF8ToString($0);
        const bytes = FS.readFile(path);
        const link = document.createElement("a");
        link.href = URL.createObjectURL(new Blob([bytes], {type: "image/png"}));
        link.download = "holdout-" + new Date().toISOString().replace(/[:.]/g, "-") + ".png";
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    }, path.c_str());
    // clang-format on
    std::filesystem::remove(path, ec);
}

void Frame() {
    Game& g = *game;
    const double frameStart = emscripten_get_now();
    engine::Input::BeginFrame();
    g.canvas.Update();
    const int width = g.canvas.width, height = g.canvas.height;
    engine::Screen::SetSize(width, height, EM_ASM_INT({ return document.fullscreenElement ? 1 : 0; }) != 0);
    engine::Input::SetScreenSize({static_cast<float>(width), static_cast<float>(height)});
    g.input->Poll();
    if (g.options.bot)
        g.bot.Feed(engine::SceneManager::Active());
    else
        g.keyboardStick.Feed(engine::SceneManager::Active());

    float dt = 1.0f / 60.0f;
    if (!g.fixedStep && g.frame > 0) dt = static_cast<float>(std::min(0.1, (frameStart - g.last) / 1000.0));
    g.last = frameStart;
    engine::SceneManager::Step(dt);
    const double stepEnd = emscripten_get_now();

    engine::Scene* scene = engine::SceneManager::Active();
    if (scene) {
        engine::SimulateParticles(*scene, engine::Time::DeltaTime());
        engine::AudioManager& sound = scene->Service<engine::AudioManager>();
        if (scene != g.audioScene) {
            sound.SetBusVolume(engine::AudioBus::Effects, g.settings.soundVolume);
            sound.SetBusVolume(engine::AudioBus::Music, g.settings.musicVolume);
            g.audioScene = scene;
        }
        engine::Camera* camera = engine::Camera::Main();
        sound.SetListener(camera ? &camera->transform() : nullptr);
    }
    const window::FrameBuilder::Beside ui{
        [&] { g.hud->Prepare(scene, window::ResolveCamera(scene), width, height); }, [&] { g.hud->DrawPrepared(); }};
    g.renderer->RenderFrame(scene, width, height, 0, true, ui);
    OfferScreenshot();
    const double frameEnd = emscripten_get_now();

    if (g.stats.firstFrameAt < 0) g.stats.firstFrameAt = EM_ASM_DOUBLE({ return performance.now(); });
    // The first frame sorts the scene into models and compiles the programs: it is not a frame's cost.
    if (g.frame > 0) {
        ++g.stats.frames;
        g.stats.stepSum += stepEnd - frameStart;
        g.stats.renderSum += frameEnd - stepEnd;
        g.stats.frameSum += frameEnd - frameStart;
        g.stats.frameWorst = std::max(g.stats.frameWorst, frameEnd - frameStart);
    }
    ++g.frame;
    const bool over = (g.options.frames && g.frame >= *g.options.frames) || engine::Application::QuitRequested();
    if (over) {
        emscripten_cancel_main_loop();
        if (g.options.stats) std::printf("holdout stats %s\n", g.stats.Json().c_str());
        EM_ASM({ if (Module.onGameOver) Module.onGameOver(); });
    }
}

int Start(int argc, char** argv) {
    auto* g = new Game;
    game = g;
    std::vector<std::string> args;
    int stress = -1;
    bool skipArrival = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--fixed") {
            g->fixedStep = true;
        } else if (a == "--skip-arrival") {
            skipArrival = true;
        } else if (a == "--no-tutorial") {
            g->settings.tutorial = false;
        } else if (a == "--stress") {
            char* end = nullptr;
            const long n = i + 1 < argc ? std::strtol(argv[i + 1], &end, 10) : -1;
            if (i + 1 >= argc || *end != '\0' || n < 0 || n > 100000) {
                std::fprintf(stderr, "holdout: --stress expects a number of creatures from 0 to 100000\n");
                return 2;
            }
            stress = static_cast<int>(n);
            ++i;
        } else {
            args.push_back(a);
        }
    }
    try {
        g->options = ParseOptions(args);
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "holdout: %s\n", e.what());
        return 2;
    }
    engine::Content::SetRoot("/content");
    // The data folder is kept in the browser's storage by the page (IndexedDB under /data).
    engine::Application::SetDataPath("/data");
    std::error_code ec;
    std::filesystem::create_directories("/data", ec);
    try {
        const bool tutorial = g->settings.tutorial;
        g->settings = engine::Settings::Load(engine::Settings::DefaultFile());
        if (!tutorial) g->settings.tutorial = false;
    } catch (const engine::ContentError& e) {
        std::fprintf(stderr, "holdout: bad settings: %s\n", e.what());
        return 1;
    }

    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(kCanvas, &attributes);
    if (context <= 0 || emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        std::fprintf(stderr, "holdout: this browser gives no WebGL 2 context\n");
        return 1;
    }
    g->canvas.Update();
    g->screen = std::make_unique<WebScreen>(g->canvas);
    engine::Screen::SetDevice(g->screen.get());
    try {
        g->font.Open(kFont);
        g->renderer = std::make_unique<window::GlRenderer>(g->font);
        g->renderer->Init();
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "holdout: %s\n", e.what());
        return 1;
    }
    g->hud = std::make_unique<window::Hud>(g->renderer->ui());

    std::string audioError;
    g->audio = OpenAlAudioBackend::Open(audioError);
    if (g->audio)
        engine::AudioManager::SetDefaultBackend(g->audio);
    else
        engine::Log::Warning("no sound: " + audioError);

    engine::ads::AdConfig ads = AdConfigFrom(g->settings, true);
    engine::ads::Ads::Configure(ads);
    engine::Time::Reset();
    engine::Random::Seed(g->options.seed);
    engine::Application::ResetQuit();
    if (g->options.bot) g->settings.tutorial = false;
    try {
        RegisterScenes(g->settings);
        engine::SceneManager::LoadScene(0);
    } catch (const engine::ContentError& e) {
        std::fprintf(stderr, "holdout: bad content: %s\n", e.what());
        return 1;
    }
    engine::Scene* scene = engine::SceneManager::Active();
    if (scene && !scene->FindObjectOfType<ScreenshotHandler>(true))
        ScreenshotHandler::AddToScene(*scene);
    if (scene && stress >= 0) window::AddStressScene(*scene, stress);
    if (scene && skipArrival) Quarn::Level::SkipArrival(*scene);

    g->input = std::make_unique<EventInput>(g->canvas, !g->options.bot);
    g->input->Install();
    // A fixed rate runs under the browser's virtual time too; otherwise the browser's display rate.
    emscripten_set_main_loop(&Frame, g->fixedStep ? 60 : 0, 0);
    return 0;
}

} // namespace
} // namespace holdout::web

extern "C" {
// The frame costs so far, as JSON (see WebStats).
EMSCRIPTEN_KEEPALIVE const char* holdout_stats() {
    static std::string text;
    text = holdout::web::game ? holdout::web::game->stats.Json() : "{}";
    return text.c_str();
}

// The game so far as the headless summary tells it, with the main camera's field of view and height, as
// JSON: what the browser tests read the player's moves, shots and zoom from.
EMSCRIPTEN_KEEPALIVE const char* holdout_state() {
    static std::string text;
    engine::Scene* scene = engine::SceneManager::Active();
    if (!scene || !holdout::web::game) return "null";
    nlohmann::ordered_json state = Quarn::Level::Summarize(*scene, holdout::web::game->options.seed);
    if (engine::Camera* camera = engine::Camera::Main()) {
        state["camera"] = {{"fieldOfView", camera->fieldOfView},
                           {"height", camera->transform().position().y}};
    }
    text = state.dump();
    return text.c_str();
}

// Where the first shown label of this text lies on the canvas, for the browser tests to look at its
// pixels: {"x0":..,"y0":..,"x1":..,"y1":..} in drawing pixels from the top left, or null.
EMSCRIPTEN_KEEPALIVE const char* holdout_find_text(const char* utf8) {
    static std::string found;
    found = "null";
    engine::Scene* scene = engine::SceneManager::Active();
    if (!scene || !utf8) return found.c_str();
    const float height = static_cast<float>(engine::Screen::height());
    for (engine::Text* text : scene->FindObjectsOfType<engine::Text>()) {
        if (text->text() != utf8 || !text->enabled()) continue;
        auto* rect = text->gameObject().GetComponent<engine::RectTransform>();
        if (!rect) continue;
        const auto c = rect->GetWorldCorners();
        char json[160];
        std::snprintf(json, sizeof json, "{\"x0\":%.1f,\"y0\":%.1f,\"x1\":%.1f,\"y1\":%.1f}",
                      std::min(c[0].x, c[2].x), height - std::max(c[0].y, c[2].y), std::max(c[0].x, c[2].x),
                      height - std::min(c[0].y, c[2].y));
        found = json;
        break;
    }
    return found.c_str();
}
}

int main(int argc, char** argv) {
    const int code = holdout::web::Start(argc, argv);
    if (code != 0) {
        EM_ASM({ if (Module.onGameError) Module.onGameError($0); }, code);
        return code;
    }
    // The frame loop goes on after main returns.
    emscripten_exit_with_live_runtime();
    return 0;
}
