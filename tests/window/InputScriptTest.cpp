// The scripted input session and the UTF-8 decoding of the window's text.
#include "app/window/Font.h"
#include "app/window/ScriptedInput.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using holdout::window::ScriptedInput;

// Parses the text under the source name "s.txt" and returns the message of the error thrown. An
// accepted script gives an empty string, where the search for the expected text finds nothing, so
// a bad line that slips through fails its case.
std::string ErrorOf(const std::string& text) {
    try {
        ScriptedInput::Parse(text, "s.txt");
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

TEST(ScriptedInput, BadLinesNameTheLineAndTheFault) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"x down 1 0 0", "s.txt line 1: expected a frame number of at least 0, got \"x\""},
        {"# fine\n-1 down 1 0 0", "s.txt line 2: expected a frame number"},
        {"3 hop 1 0 0", "s.txt line 1: expected down, move, up or key, got \"hop\""},
        {"3 down 1 0.5", "s.txt line 1: expected <finger> <x> <y> after \"down\""},
        {"3 down 1 1.5 0.5", "s.txt line 1: x and y are fractions of the screen, 0 to 1"},
        {"3 down 40 0.5 0.5", "s.txt line 1: finger ids are 0 to 31"},
        {"3 key Jump down", "s.txt line 1: unknown key \"Jump\""},
        {"3 key W sideways", "s.txt line 1: expected key <name> down|up"},
        {"3 up 1 0.5 0.5 extra", "s.txt line 1: unexpected \"extra\" at the end of the line"},
    };
    for (const Case& c : cases)
        EXPECT_NE(ErrorOf(c.text).find(c.error), std::string::npos) << c.text << " → " << ErrorOf(c.text);
    EXPECT_THROW(ScriptedInput::Load("/nonexistent/script.txt"), std::runtime_error);
}

TEST(ScriptedInput, FeedsEachFramesEventsInScreenPixels) {
    engine::Input::Reset();
    // The frame 5 move is written before the frame 2 press, so the events must be put in frame
    // order to play. The trailing comment and the blank line add no event, which leaves three.
    ScriptedInput s =
        ScriptedInput::Parse("5 move 1 0.5 0.5\n2 down 1 0.25 0.5 # thumb\n\n5 key Shift down\n", "s");
    EXPECT_EQ(s.size(), 3u);
    EXPECT_EQ(s.lastFrame(), 5);
    const engine::Vector2 screen(800, 400);
    // BeginFrame comes before Feed so that the fed touches belong to the frame just opened. On an
    // 800 by 400 screen the press at 0.25, 0.5 lands at 200, 200. The loop ends inside frame 5, so
    // that frame's delta and key press can still be read.
    for (int64_t frame = 0; frame <= 5; ++frame) {
        engine::Input::BeginFrame();
        s.Feed(frame, screen);
        if (frame == 2) {
            ASSERT_EQ(engine::Input::touchCount(), 1);
            EXPECT_EQ(engine::Input::GetTouch(0).position, engine::Vector2(200, 200));
            EXPECT_EQ(engine::Input::GetTouch(0).phase, engine::TouchPhase::Began);
        }
    }
    ASSERT_EQ(engine::Input::touchCount(), 1);
    EXPECT_EQ(engine::Input::GetTouch(0).position, engine::Vector2(400, 200));
    EXPECT_EQ(engine::Input::GetTouch(0).deltaPosition, engine::Vector2(200, 0));
    EXPECT_TRUE(engine::Input::GetKeyDown(engine::Key::Shift));
    engine::Input::Reset();
}

TEST(ScriptedInput, EventsAddedLaterPlayInFrameOrderAmongTheOthers) {
    engine::Input::Reset();
    ScriptedInput s = ScriptedInput::Parse("2 down 1 0.25 0.5\n6 up 1 0.75 0.5\n", "s");
    // Frame 4 falls between the two events already there, so adding it at the end of the list
    // without ordering would play it too late.
    s.Add(ScriptedInput::Parse("4 move 1 0.75 0.5\n", "more"));
    EXPECT_EQ(s.size(), 3u);
    EXPECT_EQ(s.lastFrame(), 6);
    const engine::Vector2 screen(800, 400);
    for (int64_t frame = 0; frame <= 6; ++frame) {
        engine::Input::BeginFrame();
        s.Feed(frame, screen);
        if (frame == 4) {
            ASSERT_EQ(engine::Input::touchCount(), 1);
            EXPECT_EQ(engine::Input::GetTouch(0).position, engine::Vector2(600, 200)) << "the added move plays";
        }
    }
    ASSERT_EQ(engine::Input::touchCount(), 1);
    EXPECT_EQ(engine::Input::GetTouch(0).phase, engine::TouchPhase::Ended);
    engine::Input::Reset();
}

TEST(Utf8, DecodesChineseAndReplacesBrokenBytes) {
    EXPECT_EQ(holdout::window::DecodeUtf8("坚守a"), std::u32string(U"坚守a"));
    // These are the first two bytes of a three-byte character. Each stray byte gives its own
    // U+FFFD, hence two of them.
    EXPECT_EQ(holdout::window::DecodeUtf8("\xe5\x9d"), std::u32string(U"\uFFFD\uFFFD")) << "cut short";
    EXPECT_EQ(holdout::window::DecodeUtf8("a\xffz"), std::u32string(U"a\uFFFDz"));
    EXPECT_EQ(holdout::window::DecodeUtf8("\xf0\x9f\x98\x80"), std::u32string(U"\U0001F600"));
}

TEST(FontLookup, ConfiguredFontThatCannotBeReadIsAClearError) {
    try {
        holdout::window::FindFont("/nonexistent/font.ttc");
        // FAIL returns from the test, so the checks on the message run just when FindFont throws.
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/font.ttc"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("fontPath"), std::string::npos);
    }
}

} // namespace
