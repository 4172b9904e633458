// Runs the windowed game under Xvfb with Mesa's software renderer and checks what it drew.
#include "app/Headless.h"
#include "app/window/Showcase.h"
#include "engine/render/Camera.h"
#include "game/Manager/GameManager.h"
#include "engine/assets/Json.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "tests/window/ProgramStatus.h"

#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <algorithm>
#include <numeric>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1280, kHeight = 720;

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    std::array<int, 3> At(int x, int yFromTop) const {
        size_t i = (static_cast<size_t>(yFromTop) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

Picture Load(const fs::path& file) {
    Picture p;
    int channels = 0;
    unsigned char* data = stbi_load(file.c_str(), &p.width, &p.height, &channels, 3);
    if (!data) return p;
    p.rgb.assign(data, data + static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 3);
    stbi_image_free(data);
    return p;
}

// The share of pixels of the grass and dirt palette (lit or in shadow): green over red over blue for
// grass, red over green over blue in a narrow band for dirt.
double GroundShare(const Picture& p, bool dirt) {
    size_t hits = 0;
    for (size_t i = 0; i + 2 < p.rgb.size(); i += 3) {
        int r = p.rgb[i], g = p.rgb[i + 1], b = p.rgb[i + 2];
        bool grass = g > r + 10 && g > b + 30 && g > 50;
        bool soil = r > g + 8 && g > b + 10 && r > 70 && r < 240;
        if (dirt ? soil : grass) ++hits;
    }
    return static_cast<double>(hits) / static_cast<double>(p.rgb.size() / 3);
}

class WindowSmoke : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(::testing::TempDir()) / ("holdout_window_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
        // No person plays these games: the tutorial dialog, which covers the top of the screen, stays shut.
        std::ofstream(dir_ / "settings.json")
            << R"({"windowWidth": 1280, "windowHeight": 720, "frameLimit": 0, "tutorial": false})";
        ASSERT_EQ(std::system("command -v xvfb-run >/dev/null 2>&1"), 0)
            << "xvfb-run is not installed: the window smoke test needs Xvfb (apt-get install xvfb)";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the game for `frames` frames with the given input script; returns the exit status.
    int Run(int frames, const std::string& script, std::string* out = nullptr) {
        std::string scriptFile;
        if (!script.empty()) {
            scriptFile = (dir_ / "input.txt").string();
            std::ofstream(scriptFile) << script;
        }
        const std::string errFile = (dir_ / "stderr.txt").string();
        // Mesa's software driver and D-Bus keep a few blocks at exit that a sanitizer build of the game
        // would report as its own leaks; the in-process tests keep leak checking for our code.
        std::string cmd = "cd '" + dir_.string() + "' && LSAN_OPTIONS=detect_leaks=0 XDG_DATA_HOME='" +
                          (dir_ / "data").string() + "' XDG_CACHE_HOME='" + (dir_ / "cache").string() +
                          "' HOLDOUT_INPUT_SCRIPT='" + scriptFile + "' " + env_ +
                          " LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s '-screen 0 1280x720x24' " +
                          holdout::test::StatusKeepingShell(dir_ / "status.txt") + HOLDOUT_BINARY + " --frames " + std::to_string(frames) + " --screenshot '" +
                          (dir_ / "shot.png").string() + "' --settings '" +
                          (dir_ / "settings.json").string() + "' --stats 2>'" + errFile + "'";
        FILE* pipe = popen(cmd.c_str(), "r");
        std::string text;
        std::array<char, 4096> buf;
        size_t n;
        while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0)
            text.append(buf.data(), n);
        int status = pclose(pipe);
        std::ifstream err(errFile);
        err_.assign(std::istreambuf_iterator<char>(err), {});
        if (out) *out = text;
        return holdout::test::ProgramStatus(dir_ / "status.txt", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }

    fs::path dir_;
    std::string err_;
    std::string env_; // more environment for the game, "NAME=value ..."
};

TEST_F(WindowSmoke, ScriptedSessionDrawsTheGroundAndTakesBothScreenshots) {
    // On the ground from the start: the helicopter's view is all haze far below.
    env_ = "HOLDOUT_SKIP_ARRIVAL=1";
    // Two sticks at once (left thumb moves, right thumb aims), the mouse as touch 0, the keyboard
    // stick, and the screenshot key.
    const std::string script = "10 down 1 0.18 0.25\n"
                               "20 move 1 0.22 0.32\n"
                               "30 down 2 0.82 0.25\n"
                               "40 move 2 0.78 0.30\n"
                               "50 up 1 0.22 0.32\n"
                               "55 up 2 0.78 0.30\n"
                               "60 down 0 0.5 0.5\n"
                               "61 up 0 0.5 0.5\n"
                               "62 key W down\n"
                               "64 key Shift down\n"
                               "80 key Shift up\n"
                               "82 key W up\n"
                               "90 key Screenshot down\n"
                               "91 key Screenshot up\n";
    std::string out;
    ASSERT_EQ(Run(120, script, &out), 0) << err_;

    Picture shot = Load(dir_ / "shot.png");
    ASSERT_EQ(shot.width, kWidth) << "no readable --screenshot file";
    ASSERT_EQ(shot.height, kHeight);
    EXPECT_GT(GroundShare(shot, false), 0.3) << "the grass of the ground should fill much of the view";

    // The screenshot key wrote the camera's view into the data folder.
    Picture keyShot = Load(dir_ / "data" / "holdout" / "screenshot.png");
    ASSERT_EQ(keyShot.width, kWidth) << "the screenshot key wrote no picture; stderr:\n" << err_;
    ASSERT_EQ(keyShot.height, kHeight);
    EXPECT_GT(GroundShare(keyShot, false), 0.3);
    EXPECT_NE(err_.find("Screenshot saved to: " + (dir_ / "data" / "holdout" / "screenshot.png").string()),
              std::string::npos)
        << err_;

    EXPECT_NE(out.find("frames: 120"), std::string::npos) << out;
    EXPECT_NE(out.find("frame time: average"), std::string::npos) << out;
    EXPECT_NE(out.find("draw calls per frame: average"), std::string::npos) << out;
    EXPECT_NE(out.find("renderer CPU time: average"), std::string::npos) << out;
}

// Pixel statistics over a rectangle of a picture, x0..x1 and y0..y1 from the top, exclusive ends.
struct Area {
    int x0, y0, x1, y1;
};
int Luma(const std::array<int, 3>& c) { return (c[0] * 299 + c[1] * 587 + c[2] * 114) / 1000; }
int MedianLuma(const Picture& p, Area a) {
    std::vector<int> values;
    for (int y = a.y0; y < a.y1; ++y)
        for (int x = a.x0; x < a.x1; ++x) values.push_back(Luma(p.At(x, y)));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
}
template <class Test>
double Share(const Picture& p, Area a, Test test) {
    size_t hits = 0, all = 0;
    for (int y = a.y0; y < a.y1; ++y)
        for (int x = a.x0; x < a.x1; ++x, ++all)
            if (test(p.At(x, y))) ++hits;
    return static_cast<double>(hits) / static_cast<double>(all);
}
// The mean brightness step from one pixel to the next along rows: high where sharp streaks cross.
double Roughness(const Picture& p, Area a) {
    double sum = 0;
    size_t n = 0;
    for (int y = a.y0; y < a.y1; ++y)
        for (int x = a.x0 + 1; x < a.x1; ++x, ++n) sum += std::abs(Luma(p.At(x, y)) - Luma(p.At(x - 1, y)));
    return sum / static_cast<double>(n);
}

// The showcase: the level at night with rain, a spot light over the player, a heart trace drawn by a UI
// material and a panel blurring the view behind it (see app/window/Showcase.h for where each one is).
TEST_F(WindowSmoke, NightRainSpotLightAndUiMaterialsAreDrawn) {
    env_ = "HOLDOUT_SHOWCASE=night";
    ASSERT_EQ(Run(90, ""), 0) << err_;
    Picture shot = Load(dir_ / "shot.png");
    ASSERT_EQ(shot.width, kWidth);
    ASSERT_EQ(shot.height, kHeight);

    const Area open{900, 120, 1180, 230}; // rain over the dark ground, clear of the HUD
    const Area pool{560, 380, 720, 460};  // the ground at the player's feet, under the spot light
    EXPECT_LT(MedianLuma(shot, {0, 0, kWidth, kHeight}), 45) << "night";
    EXPECT_LT(MedianLuma(shot, open), 30);
    EXPECT_GT(MedianLuma(shot, pool), MedianLuma(shot, open) + 60) << "the spot light's pool";

    const double rain = Share(shot, open, [](const std::array<int, 3>& c) {
        const int lo = std::min({c[0], c[1], c[2]}), hi = std::max({c[0], c[1], c[2]});
        return lo > 120 && hi - lo < 70;
    });
    EXPECT_GT(rain, 0.01) << "pale rain streaks over the dark ground";

    // The heart trace: a thin bright green line across its rectangle, not a filled block.
    const double trace = Share(shot, {24, 80, 344, 190}, [](const std::array<int, 3>& c) {
        return c[1] > 150 && c[1] > c[0] + 80 && c[1] > c[2] + 60;
    });
    EXPECT_GT(trace, 0.03);
    EXPECT_LT(trace, 0.4);
    // The off-screen camera's view of the red block, shown by a UI image.
    const double preview = Share(shot, {810, 20, 990, 200}, [](const std::array<int, 3>& c) {
        return c[0] > 150 && c[1] < 90 && c[2] < 90;
    });
    EXPECT_GT(preview, 0.08) << "the preview camera's red block";
    // Behind the blur panel the streaks are smeared: far smoother than the open rain beside it.
    EXPECT_LT(Roughness(shot, {34, 220, 334, 370}), Roughness(shot, open) * 0.5);
}

// From the helicopter the ground lies far below in the haze: by day a pale sky, at night the clock turns
// the sky and the haze a deep blue-black.
TEST_F(WindowSmoke, TheSkyAndTheHazeFollowDayAndNight) {
    const Area haze{880, 170, 1130, 240}; // right of the aircraft, clear of the HUD
    std::array<int, 2> luma{};
    std::array<double, 2> blue{};
    const char* hours[] = {"12", "23"};
    for (int i = 0; i < 2; ++i) {
        env_ = std::string("HOLDOUT_CLOCK_HOUR=") + hours[i];
        ASSERT_EQ(Run(60, ""), 0) << err_;
        Picture shot = Load(dir_ / "shot.png");
        ASSERT_EQ(shot.width, kWidth);
        luma[i] = MedianLuma(shot, haze);
        blue[i] = Share(shot, haze, [](const std::array<int, 3>& c) { return c[2] > c[0] + 6; });
    }
    EXPECT_GT(luma[0], 120) << "a pale haze at noon";
    EXPECT_LT(luma[1], 35) << "a dark one at 23:00";
    EXPECT_GT(blue[1], 0.8) << "and blue-black, the night's own colour";
    env_ = "HOLDOUT_CLOCK_HOUR=25";
    EXPECT_EQ(Run(5, ""), 2);
    EXPECT_NE(err_.find("HOLDOUT_CLOCK_HOUR must be an hour 0-23"), std::string::npos) << err_;
}

TEST_F(WindowSmoke, BadInputScriptIsOneClearError) {
    EXPECT_EQ(Run(5, "3 wiggle 1 0.5 0.5\n"), 2);
    EXPECT_NE(err_.find("input.txt line 1: expected down, move, up or key"), std::string::npos) << err_;
    EXPECT_FALSE(fs::exists(dir_ / "shot.png"));
}

TEST_F(WindowSmoke, ScreenshotWithoutFramesIsRefused) {
    const std::string cmd = std::string(HOLDOUT_BINARY) + " --screenshot '" + (dir_ / "x.png").string() +
                            "' --settings '" + (dir_ / "settings.json").string() + "' 2>/dev/null";
    int status = std::system(cmd.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
}

// Where an image's own fill shows: its centre, or beside the glyph drawn over it; rings on their band.
// Local 0..1 coordinates of the element's rectangle; false when the shape gives no sure point.
bool SamplePoint(const engine::DrawItem& item, engine::Vector2& local) {
    const engine::Sprite* sprite = item.sprite;
    const bool glyph = sprite && !sprite->glyph.empty();
    if (!sprite || sprite->shape == engine::SpriteShape::Rect ||
        sprite->shape == engine::SpriteShape::RoundedRect) {
        local = glyph ? engine::Vector2(0.1f, 0.5f) : engine::Vector2(0.5f, 0.5f);
        return true;
    }
    if (sprite->shape == engine::SpriteShape::Circle) {
        local = glyph ? engine::Vector2(0.14f, 0.5f) : engine::Vector2(0.5f, 0.5f);
        return true;
    }
    if (sprite->shape == engine::SpriteShape::Ring && !glyph) {
        const float width = sprite->cornerRadius > 0 ? sprite->cornerRadius : 0.25f;
        local = {0.5f - 0.5f * (1.0f - 0.5f * width), 0.5f};
        return true;
    }
    return false;
}

// Each screen-space image of the level's HUD that leaves a point of its fill uncovered shows there its own
// colour blended over the camera's view (taken by the screenshot key on the same frame).
TEST_F(WindowSmoke, HudImagesAreDrawnWhereTheLayoutPutsThem) {
    const int frames = 30;
    ASSERT_EQ(Run(frames, std::to_string(frames - 1) + " key Screenshot down\n"), 0) << err_;
    Picture shot = Load(dir_ / "shot.png");
    Picture view = Load(dir_ / "data" / "holdout" / "screenshot.png");
    ASSERT_EQ(shot.width, kWidth);
    ASSERT_EQ(view.width, kWidth);

    // The same level, stepped the same way, without a window.
    engine::Content::SetRoot(HOLDOUT_CONTENT_DIR);
    engine::Time::Reset();
    engine::Random::Seed(1);
    engine::Input::Reset();
    engine::Input::SetScreenSize({kWidth, kHeight});
    holdout::RegisterScenes();
    engine::SceneManager::LoadScene(0);
    for (int i = 0; i < frames; ++i) {
        engine::Input::BeginFrame();
        engine::SceneManager::Step(1.0f / 60.0f);
    }
    engine::Scene* scene = engine::SceneManager::Active();
    ASSERT_NE(scene, nullptr);
    std::vector<engine::DrawItem> items;
    if (engine::EventSystem* es = scene->FindService<engine::EventSystem>()) {
        std::vector<engine::Canvas*> canvases = es->Canvases();
        for (auto it = canvases.rbegin(); it != canvases.rend(); ++it)
            if ((*it)->renderMode() == engine::RenderMode::ScreenSpace)
                for (engine::DrawItem& item : (*it)->BuildDrawList())
                    items.push_back(std::move(item));
    }
    int checked = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const engine::DrawItem& item = items[i];
        engine::Vector2 local;
        if (item.kind != engine::DrawItem::Kind::Image || item.clipped || !SamplePoint(item, local)) continue;
        if (!item.shape.empty() && item.shape.size() != 4) continue; // partly filled
        engine::Vector2 a = item.toSurface.Apply(item.rect.min()), b = item.toSurface.Apply(item.rect.max());
        if (std::abs(b.x - a.x) < 16 || std::abs(b.y - a.y) < 16) continue;
        const engine::Vector2 p = item.toSurface.Apply(
            {item.rect.x + local.x * item.rect.width, item.rect.y + local.y * item.rect.height});
        if (p.x < 2 || p.y < 2 || p.x > kWidth - 3 || p.y > kHeight - 3) continue;
        // Later elements must leave the point free; earlier ones under it must be flat fills there, which
        // then blend in order over the camera's view.
        auto box = [](const engine::DrawItem& d, float inset) {
            const auto& k = d.corners;
            float x0 = std::min({k[0].x, k[1].x, k[2].x, k[3].x}),
                  x1 = std::max({k[0].x, k[1].x, k[2].x, k[3].x});
            float y0 = std::min({k[0].y, k[1].y, k[2].y, k[3].y}),
                  y1 = std::max({k[0].y, k[1].y, k[2].y, k[3].y});
            float m = inset * std::min(x1 - x0, y1 - y0);
            return std::array<float, 4>{x0 + m, y0 + m, x1 - m, y1 - m};
        };
        auto inside = [&](const std::array<float, 4>& r, float margin) {
            return p.x >= r[0] - margin && p.x <= r[2] + margin && p.y >= r[1] - margin &&
                   p.y <= r[3] + margin;
        };
        bool sure = true;
        std::vector<const engine::DrawItem*> under;
        for (size_t j = 0; j < items.size() && sure; ++j) {
            if (j == i || !inside(box(items[j], 0), 1)) continue;
            const engine::DrawItem& d = items[j];
            const bool flat = d.kind == engine::DrawItem::Kind::Image && d.shape.empty() &&
                              (!d.sprite || ((d.sprite->shape == engine::SpriteShape::Rect ||
                                              d.sprite->shape == engine::SpriteShape::RoundedRect) &&
                                             d.sprite->glyph.empty()));
            if (j > i || !flat || !inside(box(d, 0.2f), 0))
                sure = false;
            else
                under.push_back(&d);
        }
        if (!sure) continue;
        const int x = static_cast<int>(p.x), y = kHeight - 1 - static_cast<int>(p.y);
        std::array<float, 3> background;
        for (size_t ch = 0; ch < 3; ++ch)
            background[ch] = static_cast<float>(view.At(x, y)[ch]);
        auto blend = [&](engine::Color col) {
            const float rgb[3] = {col.r, col.g, col.b};
            for (size_t ch = 0; ch < 3; ++ch)
                background[ch] = (1 - col.a) * background[ch] + col.a * 255.0f * rgb[ch];
        };
        for (const engine::DrawItem* d : under)
            blend(d->color * (d->sprite ? d->sprite->color : engine::Color::White()));
        blend(item.color * (item.sprite ? item.sprite->color : engine::Color::White()));
        const std::array<int, 3> drawn = shot.At(x, y);
        for (size_t ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(drawn[ch], background[ch], 14)
                << "HUD image \"" << (item.object ? item.object->name() : std::string("?")) << "\" at " << p.x
                << "," << p.y << " channel " << ch;
        ++checked;
    }
    engine::SceneManager::Unload();
    EXPECT_GE(checked, 3) << "the HUD should show at least the two sticks and the resource strip";
}

// The centre of a screen element of the default level at the smoke test's window size, as fractions of
// the screen (the input script's coordinates); the level is built without a window to find it.
engine::Vector2 ElementAt(const std::string& path) {
    engine::Content::SetRoot(HOLDOUT_CONTENT_DIR);
    engine::Input::Reset();
    engine::Input::SetScreenSize({kWidth, kHeight});
    holdout::RegisterScenes();
    engine::SceneManager::LoadScene(0);
    engine::SceneManager::Step(1.0f / 60.0f);
    engine::Vector2 at{-1, -1};
    if (engine::Scene* scene = engine::SceneManager::Active())
        if (engine::GameObject* root = scene->Find("BuildingScreens"))
            if (engine::Transform* t = root->transform().Find(path)) {
                auto c = t->gameObject().GetComponent<engine::RectTransform>()->GetWorldCorners();
                at = {(c[0].x + c[2].x) / 2 / kWidth, (c[0].y + c[2].y) / 2 / kHeight};
            }
    engine::SceneManager::Unload();
    return at;
}

std::string Touch(int frame, const char* what, engine::Vector2 at) {
    return std::to_string(frame) + " " + what + " 0 " + std::to_string(at.x) + " " + std::to_string(at.y) + "\n";
}

// Opens the building menu on the turret page and drags the first card out over the ground, holding it
// there: one picture with the menu open, one with the tinted preview standing on the grass.
TEST_F(WindowSmoke, TheBuildingMenuOpensAndADraggedCardShowsItsPreviewOverTheGround) {
    env_ = "HOLDOUT_SKIP_ARRIVAL=1";
    const engine::Vector2 button = ElementAt("BuildButton"), tab = ElementAt("BuildingUi/SelectUi/Turret");
    ASSERT_GT(button.x, 0) << "the level has no build button";
    std::string script = Touch(10, "down", button) + Touch(11, "up", button) + Touch(20, "down", tab) +
                         Touch(21, "up", tab) + "43 key Screenshot down\n44 key Screenshot up\n";
    ASSERT_EQ(Run(45, script), 0) << err_;
    Picture menu = Load(dir_ / "shot.png");
    Picture view = Load(dir_ / "data" / "holdout" / "screenshot.png");
    ASSERT_EQ(menu.width, kWidth);
    ASSERT_EQ(view.width, kWidth);
    // Low on the open menu, below its three cards, the panel's dark fill lies over the ground.
    const engine::Sprite* panel = engine::SpriteRegistry::Find("menu_panel");
    ASSERT_NE(panel, nullptr);
    const int px = static_cast<int>(0.12f * kWidth), py = kHeight - 1 - static_cast<int>(0.12f * kHeight);
    for (size_t ch = 0; ch < 3; ++ch) {
        const float alpha = 0xe6 / 255.0f;
        const float fill[3] = {panel->color.r, panel->color.g, panel->color.b};
        const float expected = (1 - alpha) * static_cast<float>(view.At(px, py)[ch]) + alpha * 255.0f * fill[ch];
        EXPECT_NEAR(menu.At(px, py)[ch], expected, 14) << "menu panel, channel " << ch;
    }

    // The first card dragged out to the right of the player and held there.
    const engine::Vector2 card{0.156f, tab.y - 0.12f}, drop{0.64f, 0.45f};
    for (int i = 0; i <= 8; ++i) {
        const float t = static_cast<float>(i) / 8;
        script += Touch(50 + 2 * i, i == 0 ? "down" : "move", card + (drop - card) * t);
    }
    ASSERT_EQ(Run(75, script), 0) << err_;
    Picture preview = Load(dir_ / "shot.png");
    ASSERT_EQ(preview.width, kWidth);
    // Around the drop point the free-spot tint (a bright green well above the grass's) covers a good
    // part of the picture, where the view without the preview shows none of it.
    auto tinted = [](const Picture& p, int cx, int cy) {
        int hits = 0, all = 0;
        for (int y = cy - 60; y <= cy + 60; ++y)
            for (int x = cx - 60; x <= cx + 60; ++x, ++all) {
                auto c = p.At(x, y);
                hits += c[1] > c[0] + 70 && c[1] > c[2] + 70 && c[1] > 170;
            }
        return static_cast<double>(hits) / all;
    };
    const int cx = static_cast<int>(drop.x * kWidth), cy = kHeight - 1 - static_cast<int>(drop.y * kHeight);
    EXPECT_LT(tinted(view, cx, cy), 0.02) << "the ground alone should not look tinted";
    EXPECT_GT(tinted(preview, cx, cy), 0.15) << "the preview's tint should show around the finger";
}

// A tap of the mouse (touch 0) at a point given as fractions of the screen from the bottom left.
std::string Tap(int frame, engine::Vector2 at) {
    return Touch(frame, "down", at) + Touch(frame + 1, "up", at);
}
// Points of the shell's buttons on a 1920x1080 reference screen.
engine::Vector2 Ref(float x, float y) {
    return {x / 1920, y / 1080};
}

// The settings button pauses the game behind its panel; a resolution step and the frame-rate switch
// take effect and are written to the settings file, so that the next start keeps them.
TEST_F(WindowSmoke, TheSettingsPanelPausesAndKeepsTheChosenResolutionAndFrameRate) {
    const std::string script = Tap(10, Ref(1475, 1005)) + Tap(20, Ref(960, 720)) + Tap(30, Ref(790, 500));
    ASSERT_EQ(Run(50, script), 0) << err_;
    Picture shot = Load(dir_ / "shot.png");
    ASSERT_GT(shot.width, 0);
    // The panel's dark slate and its buttons fill the middle of the picture.
    const double panel = Share(shot, {shot.width / 2 - 100, shot.height / 2 - 40, shot.width / 2 + 100, shot.height / 2 + 40},
                               [](const std::array<int, 3>& c) { return c[2] > c[0] + 8 && c[2] < 110 && c[1] < 100; });
    EXPECT_GT(panel, 0.5) << "the settings panel should cover the middle of the screen";

    std::ifstream file(dir_ / "settings.json");
    const nlohmann::json kept = nlohmann::json::parse(file);
    // Xvfb's display is 1280x720: the 80% step is 1024x576, in full screen; the limit is lifted.
    EXPECT_EQ(kept.at("windowWidth"), 1024) << kept.dump();
    EXPECT_EQ(kept.at("windowHeight"), 576);
    EXPECT_EQ(kept.at("fullscreen"), true);
    EXPECT_EQ(kept.at("frameLimit"), 0);
    EXPECT_EQ(kept.at("tutorial"), false) << "the other settings stay as they were";
    // The next start reads the file it wrote.
    ASSERT_EQ(Run(5, ""), 0) << err_;
}

// Escape (the phone's back button) pauses the game behind the settings panel and escape again resumes.
TEST_F(WindowSmoke, EscapePausesBehindTheSettingsPanelAndEscapeAgainResumes) {
    auto panelShare = [](const Picture& shot) {
        return Share(shot, {shot.width / 2 - 100, shot.height / 2 - 40, shot.width / 2 + 100, shot.height / 2 + 40},
                     [](const std::array<int, 3>& c) { return c[2] > c[0] + 8 && c[2] < 110 && c[1] < 100; });
    };
    const std::string escape = "10 key Escape down\n11 key Escape up\n";
    std::string out;
    ASSERT_EQ(Run(40, escape, &out), 0) << err_;
    EXPECT_NE(out.find("frames: 40"), std::string::npos) << "escape must not end the game\n" << out;
    Picture paused = Load(dir_ / "shot.png");
    ASSERT_EQ(paused.width, kWidth);
    EXPECT_GT(panelShare(paused), 0.5) << "escape should show the settings panel";

    ASSERT_EQ(Run(40, escape + "20 key Escape down\n21 key Escape up\n", &out), 0) << err_;
    EXPECT_NE(out.find("frames: 40"), std::string::npos) << out;
    Picture resumed = Load(dir_ / "shot.png");
    ASSERT_EQ(resumed.width, kWidth);
    EXPECT_LT(panelShare(resumed), 0.2) << "escape again should take the panel away";

}

// Where the player stands on the smoke test's screen (pixels from the top left) in a showcase, the level
// run without a window for as many frames of the same fixed step as the windowed game.
std::array<int, 2> PlayerOnScreen(const char* showcase, int frames) {
    engine::Content::SetRoot(HOLDOUT_CONTENT_DIR);
    engine::Input::Reset();
    engine::Input::SetScreenSize({kWidth, kHeight});
    holdout::RegisterScenes();
    engine::SceneManager::LoadScene(0);
    std::array<int, 2> at{-1, -1};
    if (engine::Scene* scene = engine::SceneManager::Active(); scene && holdout::window::AddShowcase(*scene, showcase)) {
        for (int i = 0; i < frames; ++i)
            engine::SceneManager::Step(1.0f / 60.0f);
        const engine::GameObject* player = Quarn::Manager::GameManager::Instance->Player.Get();
        const engine::Vector3 p =
            engine::Camera::Main()->WorldToScreenPoint(player->transform().position() + engine::Vector3(0, 1, 0));
        at = {static_cast<int>(p.x), kHeight - 1 - static_cast<int>(p.y)};
    }
    engine::SceneManager::Unload();
    return at;
}

int Difference(const std::array<int, 3>& a, const std::array<int, 3>& b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// The player on the ground floor of the tallest storeyed house: the storeys above the cut and the roof are
// not drawn, so the pixels where the player stands are the player's (as the player looks standing in the
// open), not the building's (what the same spot shows with the see-through off).
TEST_F(WindowSmoke, InsideAStoreyedHouseTheStoreysAboveAreCutAwayAndThePlayerShows) {
    constexpr int kFrames = 90;
    const std::array<int, 2> spot = PlayerOnScreen("house", kFrames);
    ASSERT_GT(spot[0], 100) << "no player on the screen";
    auto shoot = [&](const char* env) {
        env_ = env;
        EXPECT_EQ(Run(kFrames, ""), 0) << err_;
        return Load(dir_ / "shot.png");
    };
    const Picture open = shoot("HOLDOUT_SKIP_ARRIVAL=1"), roof = shoot("HOLDOUT_SHOWCASE=house-roof"),
                  cut = shoot("HOLDOUT_SHOWCASE=house");
    for (const Picture* p : {&open, &roof, &cut}) ASSERT_EQ(p->width, kWidth);
    // Pixels of the spot that look as the player does in the open: with the see-through, and without it.
    int player = 0, hidden = 0, all = 0;
    for (int y = spot[1] - 35; y <= spot[1] + 35; ++y)
        for (int x = spot[0] - 20; x <= spot[0] + 20; ++x, ++all) {
            player += Difference(cut.At(x, y), open.At(x, y)) < 15 && Difference(cut.At(x, y), roof.At(x, y)) >= 15;
            hidden += Difference(roof.At(x, y), open.At(x, y)) < 15;
        }
    const double shown = static_cast<double>(player) / all, covered = static_cast<double>(hidden) / all;
    EXPECT_GT(shown, 0.15) << "the player should show where it stands";
    EXPECT_GT(shown, covered + 0.1) << "with the see-through off the building covers the player";

    // The roof, which fills the top of the house with the see-through off, is gone with it.
    auto roofy = [](const std::array<int, 3>& c) { return c[0] > c[1] + 35 && c[0] > c[2] + 40 && c[0] > 120; };
    const Area above = {spot[0] - 200, spot[1] - 200, spot[0] + 100, spot[1] - 130};
    EXPECT_GT(Share(roof, above, roofy), 0.5) << "the roof above the player";
    EXPECT_LT(Share(cut, above, roofy), 0.02) << "no roof left";
}

// The cut's edge is soft: over a few rows below the cut height a wall thins out in a dither, rather than
// stopping at one row. The showcase's glowing blue wall is cut 2 m above its foot.
TEST_F(WindowSmoke, TheCutOfASeeThroughWallFadesOverSeveralRowsRatherThanStepping) {
    env_ = "HOLDOUT_SHOWCASE=cut";
    ASSERT_EQ(Run(60, ""), 0) << err_;
    const Picture shot = Load(dir_ / "shot.png");
    ASSERT_EQ(shot.width, kWidth);
    auto blue = [](const std::array<int, 3>& c) { return c[2] > c[0] + 60 && c[2] > c[1] + 30; };
    std::vector<double> rows;
    for (int y = 0; y < shot.height / 2; ++y) rows.push_back(Share(shot, {kWidth / 2 - 80, y, kWidth / 2 + 80, y + 1}, blue));
    const auto top = std::find_if(rows.begin(), rows.end(), [](double r) { return r > 0; });
    ASSERT_NE(top, rows.end()) << "no wall in the upper half of the picture";
    // The first of a long run of whole rows: the wall below its soft edge.
    auto whole = top;
    while (whole != rows.end() && !std::all_of(whole, std::min(whole + 12, rows.end()), [](double r) { return r > 0.95; }))
        ++whole;
    ASSERT_NE(whole, rows.end()) << "the wall should be whole below its edge";
    const std::vector<double> edge(top, whole);
    const auto partial = std::count_if(edge.begin(), edge.end(), [](double r) { return r > 0.1 && r < 0.9; });
    EXPECT_GE(partial, 4) << "rows across the cut should be partly drawn, " << edge.size() << " rows from the top";
    ASSERT_GE(edge.size(), 4u);
    const auto half = edge.begin() + static_cast<std::ptrdiff_t>(edge.size() / 2);
    const double upper = std::accumulate(edge.begin(), half, 0.0) / static_cast<double>(half - edge.begin());
    const double lower = std::accumulate(half, edge.end(), 0.0) / static_cast<double>(edge.end() - half);
    EXPECT_LT(upper, lower) << "the wall thins out toward the cut";
}

// Hits drawn: the bloody frame reddens the edges of the screen and leaves the middle clear.
TEST_F(WindowSmoke, TheBloodyFrameReddensTheEdgesAsHealthDrops) {
    std::string script = Tap(10, Ref(1475, 1005));
    for (int i = 0; i < 7; ++i) script += Tap(14 + 3 * i, Ref(635, 400)); // the overlay's −10 button
    script += Tap(40, Ref(960, 200));                                   // resume
    ASSERT_EQ(Run(46, script), 0) << err_;
    Picture shot = Load(dir_ / "shot.png");
    ASSERT_GT(shot.width, 0);
    auto redness = [&](Area a) {
        double sum = 0;
        int n = 0;
        for (int y = a.y0; y < a.y1; ++y)
            for (int x = a.x0; x < a.x1; ++x, ++n) {
                auto c = shot.At(x, y);
                sum += c[0] - (c[1] + c[2]) / 2.0;
            }
        return sum / n;
    };
    const int w = shot.width, h = shot.height;
    const double edge = redness({0, h / 3, 12, 2 * h / 3}) + redness({w - 12, h / 3, w, 2 * h / 3});
    const double middle = 2 * redness({w / 2 - 60, h / 2 - 30, w / 2 + 60, h / 2 + 30});
    EXPECT_GT(edge, middle + 80) << "edge " << edge << ", middle " << middle;
}

// The HUD's backpack button opens the main menu: the backpack and equipment screens beside the character
// preview, where the player's model, drawn by its own camera, stands out against the dimmed game.
TEST_F(WindowSmoke, TheBackpackButtonOpensTheMenuWithTheCharacterPreview) {
    env_ = "HOLDOUT_SKIP_ARRIVAL=1"; // the player stands on the ground from the start
    ASSERT_EQ(Run(30, Tap(10, Ref(1810, 880))), 0) << err_;
    Picture shot = Load(dir_ / "shot.png");
    ASSERT_GT(shot.width, 0);
    auto clothes = [](const std::array<int, 3>& c) { return c[1] > 70 && c[1] > c[2] + 25; };
    // Inside the preview image (40..387 x 113..633 of the 1280x720 picture), where the model stands.
    const double model = Share(shot, {60, 110, 360, 560}, clothes);
    EXPECT_GT(model, 0.08) << "the character should fill part of the preview";
    // Under the menu's plane the grass is dimmed to near black.
    const double grass = Share(shot, {300, 650, 400, 710}, clothes);
    EXPECT_LT(grass, 0.05);
}

} // namespace
