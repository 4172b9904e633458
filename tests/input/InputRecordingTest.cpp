/*
 * Records input while it is fed to the static Input state, turns the recording into bytes and
 * back, and plays it into a cleared Input to compare. Recording runs from RecordTo(&rec) to
 * RecordTo(nullptr), with EndFrame closing each frame and storing its time step. The remaining
 * tests check the size of idle frames and that Parse refuses damaged bytes or impossible values.
 */
#include "engine/input/Input.h"
#include "engine/input/InputRecording.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>

namespace {

using engine::Input;
using engine::InputRecording;
using engine::Key;
using engine::RecordingError;

// Three frames as a window would feed them: a resize, a finger down and dragged, a key, a changed step.
InputRecording ThreeFrames() {
    // Input is shared by the whole process, so touches or a screen size left by another test would
    // change what is recorded.
    Input::Reset();
    InputRecording rec;
    // The seed needs all 64 bits: passing it through a 32-bit integer or a double would alter it.
    rec.seed = 0xFEEDFACECAFEBEEFull;
    rec.contentChecksum = 42;
    rec.settings = R"({"difficulty":"harsh"})";
    rec.meta = R"({"program":"window"})";
    Input::RecordTo(&rec);
    Input::BeginFrame();
    Input::SetScreenSize({1920, 1080});
    Input::SetScreenSize({1920, 1080}); // unchanged: not recorded again
    Input::TouchDown(3, {100.25f, 200.5f});
    rec.EndFrame(1.0f / 60.0f);
    Input::BeginFrame();
    Input::TouchMove(3, {110.0f, 190.0f});
    Input::KeyDown(Key::Escape);
    rec.EndFrame(1.0f / 60.0f);
    Input::BeginFrame();
    Input::TouchUp(3, {111.0f, 189.0f});
    Input::KeyUp(Key::Escape);
    rec.EndFrame(0.0213f);
    // Input holds a pointer to the local recording, so it must be detached before the function
    // returns.
    Input::RecordTo(nullptr);
    rec.summary = R"({"won":true})";
    Input::Reset();
    return rec;
}

TEST(InputRecording, WhatIsFedIsWhatIsPlayedBackFrameByFrame) {
    const InputRecording rec = InputRecording::Parse(ThreeFrames().Serialize(), "test");
    EXPECT_EQ(rec.seed, 0xFEEDFACECAFEBEEFull);
    EXPECT_EQ(rec.contentChecksum, 42u);
    EXPECT_EQ(rec.settings, R"({"difficulty":"harsh"})");
    EXPECT_EQ(rec.summary, R"({"won":true})");
    ASSERT_EQ(rec.frameCount(), 3u);
    // Two events per frame: resize and touch down, move and key down, touch up and key up. A
    // second record of the same screen size would make seven.
    EXPECT_EQ(rec.eventCount(), 6u);
    // Comparing bits rather than values demands that the step comes back exactly; even a rounding
    // in the last digit could make a replayed game drift.
    EXPECT_EQ(std::bit_cast<uint32_t>(rec.DeltaTime(0)), std::bit_cast<uint32_t>(1.0f / 60.0f));
    EXPECT_EQ(std::bit_cast<uint32_t>(rec.DeltaTime(2)), std::bit_cast<uint32_t>(0.0213f));

    Input::Reset();
    // BeginFrame comes before Apply, the same order as in recording, so that one-frame states such
    // as Began and GetKeyDown belong to the frame being applied.
    Input::BeginFrame();
    rec.Apply(0);
    EXPECT_EQ(Input::screenSize().x, 1920);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    EXPECT_EQ(Input::GetTouch(0).position.x, 100.25f);
    EXPECT_EQ(Input::GetTouch(0).phase, engine::TouchPhase::Began);
    Input::BeginFrame();
    rec.Apply(1);
    EXPECT_EQ(Input::GetTouch(0).phase, engine::TouchPhase::Moved);
    EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
    Input::BeginFrame();
    rec.Apply(2);
    EXPECT_EQ(Input::GetTouch(0).phase, engine::TouchPhase::Ended);
    EXPECT_TRUE(Input::GetKeyUp(Key::Escape));
    Input::Reset();
}

TEST(InputRecording, AnIdleFrameTakesOneByte) {
    InputRecording a, b;
    a.EndFrame(1.0f / 60.0f);
    b.EndFrame(1.0f / 60.0f);
    for (int i = 0; i < 1000; ++i) b.EndFrame(1.0f / 60.0f);
    // Both recordings share the first frame, so the difference is the cost of 1000 idle frames
    // alone, with 2 bytes to spare.
    EXPECT_LE(b.Serialize().size() - a.Serialize().size(), 1000u + 2u);
}

// Every damaged or foreign file is refused with a message naming it; none is half read.
TEST(InputRecording, DamagedFilesAreRefusedNamingTheFile) {
    const std::string good = ThreeFrames().Serialize();
    struct Case {
        const char* name;
        std::function<std::string(std::string)> damage;
        const char* says;
    };
    // Each case names the complaint it expects, so a file refused for the wrong reason fails too.
    // Byte 8 follows the eight letters of HOLDOUTR and holds the version; the cut at 12 keeps the
    // letters and four bytes more.
    const Case cases[] = {
        {"empty", [](std::string) { return std::string(); }, "no HOLDOUTR header"},
        {"another file", [](std::string) { return std::string("{\"seed\": 1}\n"); }, "no HOLDOUTR header"},
        {"cut in the header", [](std::string s) { return s.substr(0, 12); }, "cut short"},
        {"cut in the frames", [](std::string s) { return s.substr(0, s.size() - 20); }, "checksum"},
        {"a flipped bit", [](std::string s) { s.at(s.size() / 2) ^= 0x10; return s; }, "checksum"},
        {"a later version", [](std::string s) { s[8] = 2; return s; }, "version 2"},
        {"bytes appended", [](std::string s) { return s + "x"; }, "checksum"},
    };
    for (const Case& c : cases) {
        try {
            InputRecording::Parse(c.damage(good), "game.rec");
            // Reached only if Parse returned without throwing. It records a failure and lets the
            // remaining cases run.
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const RecordingError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("game.rec"), std::string::npos) << c.name << ": " << what;
            EXPECT_NE(what.find(c.says), std::string::npos) << c.name << ": " << what;
        }
    }
}

// A file whose checksum is right but whose body is not a game (written by a faulty tool, not damaged
// in transit) is refused too, by the bounds of each field.
TEST(InputRecording, AWellSealedFileWithImpossibleFieldsIsRefused) {
    InputRecording rec;
    Input::Reset();
    Input::RecordTo(&rec);
    Input::TouchDown(40, {1, 1}); // a finger id no device gives
    rec.EndFrame(1.0f / 60.0f);
    Input::RecordTo(nullptr);
    Input::Reset();
    // Recording and serialising accept the finger id and seal it with a matching checksum, so it
    // is left to Parse to refuse it.
    EXPECT_THROW(InputRecording::Parse(rec.Serialize(), "odd.rec"), RecordingError);

    InputRecording slow;
    // A frame of 5 seconds is likewise stored without complaint and refused only on reading.
    slow.EndFrame(5.0f);
    EXPECT_THROW(InputRecording::Parse(slow.Serialize(), "slow.rec"), RecordingError);
}

} // namespace
