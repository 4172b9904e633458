/*
 * Writes small clip and controller files into a content folder of the test's own, loads them and
 * steps frames to see what an Animator does to transforms, UI components and active flags. A clip
 * must be on disk before a controller that names it is loaded, because a bad or absent clip is
 * reported by that load. Clip events travel through the Animator to EventSink, which notes them in
 * the fixture's list by way of a global pointer. Expected poses are worked out by hand from the
 * keys and the number of frames stepped.
 */
#include "engine/anim/Animator.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/SceneFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Points at the running fixture's events_ and is null between tests. EventSink uses it unchecked,
// so a clip event may only reach a sink while a ClipFixture is alive.
std::vector<std::string>* g_events = nullptr;

// Stores the frame number with the name, so a test can check when an event fired as well as how
// often. Returning true marks the event as answered.
class EventSink : public Component {
public:
    bool OnMessage(std::string_view name, const MessageArg&) override {
        g_events->push_back(std::string(name) + "@" + std::to_string(Time::FrameCount()));
        return true;
    }
};

// A content folder of its own with the clips a test writes.
class ClipFixture : public testing_support::SceneFixture {
protected:
    // The process id and the test name go into the folder name, so test processes running side by
    // side do not overwrite each other's clips.
    ClipFixture() : dir_(fs::temp_directory_path() / ("holdout_clips_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        // Creating the nested folder creates anim as well, which is where Controller() puts its
        // file.
        fs::create_directories(dir_ / "anim/clips");
        // The content root is shared by the whole process, so the old one is read before it is
        // replaced and put back in the destructor.
        previous_ = Content::Root();
        Content::SetRoot(dir_);
        // A clip whose event names an unregistered function fails to load, so this has to come
        // before any controller is built.
        registry_.RegisterEvent("Fire");
        g_events = &events_;
    }
    // The root is restored before the folder goes, so Content never points at a deleted directory.
    // The pointer is cleared because events_ is destroyed right after this body.
    ~ClipFixture() override {
        Content::SetRoot(previous_);
        fs::remove_all(dir_);
        g_events = nullptr;
    }
public:
    // Public because the free function GateClips calls it. The temporary stream closes at the end
    // of the statement, so the text is on disk before a controller is loaded.
    void Clip(const std::string& name, const std::string& json) {
        std::ofstream(dir_ / "anim/clips" / (name + ".json")) << json;
    }
protected:
    // Each call overwrites the same anim/test.json. A ContentError from the loader passes through
    // to the caller.
    std::shared_ptr<const AnimatorController> Controller(const std::string& json) {
        std::ofstream(dir_ / "anim/test.json") << json;
        return AnimatorController::LoadContent("anim/test.json", registry_);
    }
    // Gives "file path: problem", or "loaded" when nothing was thrown. The directory is cut off
    // because it differs from run to run.
    std::string LoadError(const std::string& json) {
        try {
            Controller(json);
        } catch (const ContentError& e) {
            return fs::path(e.file()).filename().string() + " " + e.path() + ": " + e.problem();
        }
        return "loaded";
    }

    fs::path dir_;
    fs::path previous_;
    AnimatorRegistry registry_;
    std::vector<std::string> events_;
};

// Closed to Opening fades over 0.5 s, while the way back has no duration and so cuts at once.
// Neither state loops, so a finished clip stays at its end.
const char* kGate = R"({
  "parameters": { "Open": { "type": "trigger" }, "Close": { "type": "trigger" } },
  "layers": [ { "name": "Base", "default": "Closed", "states": [
    { "name": "Closed", "clip": "gate_closed",
      "transitions": [ { "to": "Opening", "duration": 0.5, "conditions": [ { "parameter": "Open", "mode": "if" } ] } ] },
    { "name": "Opening", "clip": "gate_open",
      "transitions": [ { "to": "Closed", "conditions": [ { "parameter": "Close", "mode": "if" } ] } ] } ] } ] })";

void GateClips(ClipFixture& f) {
    f.Clip("gate_closed", R"({ "length": 1, "curves": [
        { "path": "Door", "property": "localEulerAngles.y", "keys": [[0, 0]] } ] })");
    // Halfway through, at 0.5 s, this gives 45 degrees, a height of 1 and Dust switched on, since
    // the flag steps on at 0.25 s and off at 0.75 s.
    f.Clip("gate_open", R"({ "length": 1, "curves": [
        { "path": "Door", "property": "localEulerAngles.y", "keys": [[0, 0], [1, 90]] },
        { "path": "Door", "property": "localPosition.y", "keys": [[0, 0], [1, 2]] },
        { "path": "Dust", "property": "active", "keys": [[0, 0], [0.25, 1], [0.75, 0]] } ],
      "events": [ { "time": 0.5, "function": "Fire" } ] })");
}

TEST_F(ClipFixture, AStatesClipPosesChildrenAndHoldsItsLastKey) {
    GateClips(*this);
    GameObject& gate = Create("Gate");
    GameObject& door = Create("Door", &gate.transform());
    door.transform().SetLocalPosition({3, 0, 0});
    GameObject& dust = Create("Dust", &gate.transform());
    // Dust starts switched off, so finding it active later proves the clip did it.
    dust.SetActive(false);
    Animator& animator = gate.AddComponent<Animator>(Controller(kGate));
    gate.AddComponent<EventSink>();
    Step(2, 0.1f);
    animator.SetTrigger("Open");
    Step(1, 0.1f); // the transition is taken after this frame's advance
    EXPECT_TRUE(animator.IsInState(0, "Opening"));
    Step(5, 0.1f); // 0.5 s into the clip, the 0.5 s cross-fade from "Closed" (held at 0) just over
    EXPECT_NEAR(door.transform().localEulerAngles().y, 45, 0.5f);
    EXPECT_NEAR(door.transform().localPosition().y, 1, 0.02f);
    EXPECT_FLOAT_EQ(door.transform().localPosition().x, 3) << "components no curve sets are left alone";
    EXPECT_TRUE(dust.activeSelf());
    // Now 1.3 s into a clip of 1 s that does not loop: the last keys hold, and Dust has been off
    // since 0.75 s.
    Step(8, 0.1f);
    EXPECT_NEAR(door.transform().localEulerAngles().y, 90, 0.5f);
    EXPECT_NEAR(door.transform().localPosition().y, 2, 1e-4f);
    EXPECT_FALSE(dust.activeSelf());
    ASSERT_EQ(events_.size(), 1u) << "the clip's event fires once, when its time is passed";
}

TEST_F(ClipFixture, ACrossFadeBlendsTheStateLeftIntoTheStateEntered) {
    GateClips(*this);
    GameObject& gate = Create("Gate");
    GameObject& door = Create("Door", &gate.transform());
    Animator& animator = gate.AddComponent<Animator>(Controller(kGate));
    Step(1, 0.1f);
    animator.SetTrigger("Open");
    Step(1, 0.1f);
    Step(2, 0.1f); // 0.2 s in: the clip gives 18°, faded in at 0.4 of the way from "Closed"'s 0°
    EXPECT_NEAR(door.transform().localEulerAngles().y, 18 * 0.4f, 0.3f);
    // Without a fade the door jumps to where the clip is.
    animator.SetTrigger("Close");
    // The first step takes the transition after its advance, so a second one runs before the pose
    // is checked.
    Step(1, 0.1f);
    Step(1, 0.1f);
    EXPECT_NEAR(door.transform().localEulerAngles().y, 0, 0.01f);
}

TEST_F(ClipFixture, EventsFireAtTheirTimesEveryLoop) {
    // A curve without a path drives the Animator's own object. Event times in a clip are seconds,
    // not fractions of its length.
    Clip("beat", R"({ "length": 0.5, "curves": [ { "property": "localScale.x", "interpolation": "smooth",
        "keys": [[0, 1], [0.25, 1.5], [0.5, 1]] } ], "events": [ { "time": 0.2, "function": "Fire" } ] })");
    GameObject& go = Create("Beat");
    go.AddComponent<EventSink>();
    Animator& animator = go.AddComponent<Animator>(Controller(R"({ "layers": [ { "name": "Base", "states": [
        { "name": "Beat", "clip": "beat", "loop": true } ] } ] })"));
    (void)animator;
    // Frames of 0.1 s: the event at 0.2 s of each 0.5 s loop falls in frames 2, 7 and 12.
    Step(13, 0.1f);
    EXPECT_EQ(events_, (std::vector<std::string>{"Fire@2", "Fire@7", "Fire@12"}));
    // 1.3 s in is 0.3 s into the third loop: a fifth of the way from the 1.5 key down to the 1 key, eased.
    const float eased = 0.2f * 0.2f * (3 - 2 * 0.2f);
    EXPECT_NEAR(go.transform().localScale().x, 1.5f - 0.5f * eased, 1e-3f);
}

TEST_F(ClipFixture, UiClipsMoveResizeRecolourAndFade) {
    Clip("button_open", R"({ "length": 0.4, "curves": [
        { "property": "anchoredPosition.y", "keys": [[0, -200], [0.4, 0]] },
        { "property": "sizeDelta.x", "keys": [[0, 100], [0.4, 300]] },
        { "property": "color.a", "keys": [[0, 0], [0.4, 1]] },
        { "path": "Panel", "property": "alpha", "interpolation": "step", "keys": [[0, 0], [0.2, 1]] } ] })");
    GameObject& button = Create("Button");
    auto& rect = button.AddComponent<RectTransform>();
    auto& image = button.AddComponent<Image>();
    GameObject& panel = Create("Panel", &button.transform());
    auto& group = panel.AddComponent<CanvasGroup>();
    auto& animator = button.AddComponent<Animator>(Controller(R"({ "layers": [ { "name": "Base", "states": [
        { "name": "Open", "clip": "button_open" } ] } ] })"));
    // With a time scale of 0 the scaled frame time is 0 too, and the clip would stay at its first
    // keys.
    animator.unscaledTime = true;
    Time::SetTimeScale(0); // a menu opening over the paused game
    // A quarter of the 0.4 s clip: -200 has risen by 50, 100 has grown by 50, and alpha is 0.25.
    // The step curve keeps its 0 until the key at 0.2 s.
    Step(1, 0.1f);
    EXPECT_NEAR(rect.anchoredPosition().y, -150, 0.01f);
    EXPECT_NEAR(rect.sizeDelta().x, 150, 0.01f);
    EXPECT_NEAR(image.color().a, 0.25f, 1e-4f);
    EXPECT_FLOAT_EQ(group.alpha(), 0);
    Step(2, 0.1f);
    EXPECT_FLOAT_EQ(group.alpha(), 1);
    // The time scale is global and would leave later tests paused. The checks above are EXPECTs,
    // which do not return early, so this line is reached even when one fails.
    Time::SetTimeScale(1);
}

TEST_F(ClipFixture, UpperLayersBlendByWeightAndDisablingPutsEverythingBack) {
    Clip("raise", R"({ "length": 1, "curves": [ { "property": "localPosition.y", "keys": [[0, 4]] } ] })");
    Clip("hurt", R"({ "length": 1, "curves": [ { "property": "localPosition.y", "keys": [[0, 8]] } ] })");
    GameObject& go = Create("Body");
    go.transform().SetLocalPosition({0, 1, 0});
    Animator& animator = go.AddComponent<Animator>(Controller(R"({ "layers": [
        { "name": "Base", "states": [ { "name": "Up", "clip": "raise" } ] },
        { "name": "Hurt", "weight": 0.25, "states": [ { "name": "Ow", "clip": "hurt" } ] } ] })"));
    Step(1, 0.1f);
    EXPECT_NEAR(go.transform().localPosition().y, 4 + 0.25f * (8 - 4), 1e-4f);
    // At weight 0 the upper layer adds nothing, which leaves the base clip's 4.
    animator.SetLayerWeight(1, 0);
    Step(1, 0.1f);
    EXPECT_NEAR(go.transform().localPosition().y, 4, 1e-4f);
    go.SetActive(false); // back to its pool
    // 1 is the height set before the Animator first wrote to it, not a value from either clip.
    EXPECT_NEAR(go.transform().localPosition().y, 1, 1e-4f);
    go.SetActive(true);
    Step(1, 0.1f);
    EXPECT_NEAR(go.transform().localPosition().y, 5, 1e-4f) << "the hurt layer's weight is back to its default";
}

TEST_F(ClipFixture, BadClipsFailNamingFileAndPath) {
    registry_.RegisterEvent("Known");
    // The error is searched for as a part of the message, so an entry may stop after the path
    // where the wording does not matter.
    struct Case {
        const char* clip;
        const char* error;
    } cases[] = {
        {R"({ "length": 1, "curves": [ { "property": "localPosition.w", "keys": [[0, 1]] } ] })",
         "c.json $.curves[0].property: no animatable property \"localPosition.w\""},
        {R"({ "length": 1, "curves": [ { "property": "alpha", "keys": [[0.5, 1], [0.5, 2]] } ] })",
         "c.json $.curves[0].keys[1][0]: key times must rise from one key to the next"},
        {R"({ "length": 1, "curves": [ { "property": "alpha", "keys": [[2, 1]] } ] })", "c.json $.curves[0].keys[0][0]"},
        {R"({ "length": 1, "curves": [ { "property": "alpha", "keys": [] } ] })", "c.json $.curves[0].keys"},
        {R"({ "length": 1, "curves": [ { "property": "active", "interpolation": "linear", "keys": [[0, 1]] } ] })",
         "c.json $.curves[0].interpolation: the active flag only steps"},
        {R"({ "length": 1, "curve": [] })", "c.json $.curve: unknown member \"curve\""},
        {R"({ "length": 1 })", "c.json $: a clip needs curves or events"},
        {R"({ "length": 0, "events": [ { "time": 0, "function": "Known" } ] })", "c.json $.length"},
        {R"({ "length": 1, "events": [ { "time": 0.5, "function": "Nobody" } ] })",
         "c.json $.events[0].function: no component answers the event \"Nobody\""},
        {R"({ "length": 1, "curves": [ { "property": "alpha", "keys": [[0, 1]] },
             { "property": "alpha", "keys": [[0, 2]] } ] })",
         "c.json $.curves[1].property: this property of \"\" already has a curve"},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::string name = std::to_string(n++);
        name.insert(name.begin(), 'c');
        Clip(name, c.clip);
        std::string error = LoadError(R"({ "layers": [ { "name": "Base", "states": [ { "name": "S", "clip": ")" +
                                      name + R"(" } ] } ] })");
        // Each case has its own clip file, c0, c1 and so on. Skipping the leading 'c' of the
        // expected text and putting the name in front turns "c.json $.length" into "c7.json
        // $.length".
        const std::string want = name + (c.error + 1);
        EXPECT_NE(error.find(want), std::string::npos) << c.clip << "\n  gave: " << error;
    }
    // Dots and slashes are refused in a clip name, so a state cannot reach outside anim/clips. The
    // error belongs to the controller, which holds the name.
    EXPECT_EQ(LoadError(R"({ "layers": [ { "name": "Base", "states": [ { "name": "S", "clip": "../level/default" } ] } ] })"),
              "test.json $.layers[0].states[0].clip: a clip name of 1 to 64 letters, digits, '_' or '-'");
    // The name is well formed but has no file, so again the controller's path is reported rather
    // than a clip's.
    EXPECT_EQ(LoadError(R"({ "layers": [ { "name": "Base", "states": [ { "name": "S", "clip": "missing" } ] } ] })"),
              "test.json $.layers[0].states[0].clip: no clip \"missing\" in anim/clips");
}

} // namespace
