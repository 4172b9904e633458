/*
 * Checks how text is split into lines and measured: WrapText and NextCodePoint directly, then a
 * Text component that keeps its lines between calls. Widths come from TextMetrics, whose measure
 * is shared by everything in the process, so a test that plugs in its own has to put the default
 * back. The expected breaks of the wrap tests hold only for that default.
 */
#include "UiFixture.h"

#include "engine/ui/Text.h"

#include <gtest/gtest.h>

using namespace engine;

namespace ui_test {
namespace {

class TextTest : public UiFixture {
protected:
    // Runs even when an ASSERT leaves a test early, so a plugged measure does not reach the next
    // test.
    ~TextTest() override { TextMetrics::ResetMeasure(); }
};

TEST(TextWrap, ChineseBreaksBetweenCharacters) {
    // Each character is one font size wide: 100 units fit four of 25.
    auto lines = WrapText("金币不足，无法建造！", 25, 100);
    // Ten characters split 4, 4 and 2. The full-width comma counts as a whole character and may
    // start a line.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "金币不足");
    EXPECT_EQ(lines[1], "，无法建");
    EXPECT_EQ(lines[2], "造！");
}

TEST(TextWrap, LatinBreaksAtSpacesAndDropsTheirTrail) {
    // At size 10: a letter is 5.5 wide and a space 3.
    auto lines = WrapText("aaaa bbbb cccc", 10, 50);
    // "aaaa bbbb" takes 8 * 5.5 + 3 = 47 of the 50 units; the next space and letter would bring it
    // to 55.5. The space at the break belongs to neither line.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "aaaa bbbb");
    EXPECT_EQ(lines[1], "cccc");
}

TEST(TextWrap, AWordWiderThanTheLineBreaksBetweenLetters) {
    auto lines = WrapText("abcdefghij", 10, 30); // five letters per line fit 27.5
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "abcde");
    EXPECT_EQ(lines[1], "fghij");
}

TEST(TextWrap, LineBreaksAndMixedScriptsAndNoLimit) {
    auto lines = WrapText("第一行\n第二行 ok", 20, 0);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "第二行 ok");
    // Between Latin and Chinese a line may break without a space, while "+20" stays together.
    EXPECT_EQ(WrapText("+20金币", 20, 50), (std::vector<std::string>{"+20", "金币"}));
}

TEST(TextWrap, InvalidUtf8NeitherCrashesNorLoopsForEver) {
    // A byte that can't start a character, a lead byte without its continuation, and a three-byte
    // character cut off at the end.
    const std::string bad = std::string("ab\xff\xc3") + "中" + std::string("\xe4\xb8");
    auto lines = WrapText(bad, 10, 12);
    EXPECT_FALSE(lines.empty());
    size_t i = 0;
    // A bad byte yields the replacement character and still moves the index by one. Loops that
    // advance only through NextCodePoint rely on this to end.
    EXPECT_EQ(NextCodePoint("\xff", i), 0xFFFDu);
    EXPECT_EQ(i, 1u);
    i = 0;
    EXPECT_EQ(NextCodePoint("中", i), 0x4E2Du);
    EXPECT_EQ(i, 3u);
}

TEST_F(TextTest, PreferredHeightFollowsTheWrappedLinesAndThePluggedMeasure) {
    auto& r = Box("Describe", {0, 0}, {200, 50}, nullptr, false);
    auto& t = r.gameObject().AddComponent<Text>();
    t.SetFontSize(20);
    t.SetText("这是一段很长的物品描述文字用于测试"); // 17 characters, 10 per line
    // A line is 1.2 times the font size, 24 at size 20, and line spacing multiplies that to 36.
    // Unwrapped, the 17 characters make one line of 17 * 20 = 340.
    EXPECT_FLOAT_EQ(t.preferredHeight(), 2 * 24.0f);
    t.SetLineSpacing(1.5f);
    EXPECT_FLOAT_EQ(t.preferredHeight(), 2 * 36.0f);
    t.SetWrap(false);
    EXPECT_FLOAT_EQ(t.preferredHeight(), 36.0f);
    EXPECT_FLOAT_EQ(t.preferredWidth(), 340.0f);

    // The renderer's glyphs are half as wide: everything fits on one line.
    TextMetrics::SetMeasure([](std::string_view s, float size) {
        float w = 0;
        // The loop has no step of its own, as NextCodePoint moves `i`. Halved, the text is 170
        // wide and fits the 200 of the rectangle.
        for (size_t i = 0; i < s.size();)
            w += TextMetrics::DefaultAdvance(NextCodePoint(s, i), size) * 0.5f;
        return w;
    });
    t.SetWrap(true);
    EXPECT_EQ(t.Lines().size(), 1u);
}

TEST_F(TextTest, KeptLinesFollowEveryChangeThatMovesABreak) {
    auto& r = Box("Label", {0, 0}, {200, 50}, nullptr, false);
    auto& t = r.gameObject().AddComponent<Text>();
    t.SetFontSize(20);
    t.SetText("这是一段很长的物品描述文字用于测试"); // 17 characters, 10 per line
    // Each check below expects lines that differ from those of the check before it, so lines kept
    // by mistake would fail it.
    ASSERT_EQ(t.Lines(200).size(), 2u);
    EXPECT_EQ(t.Lines(400).size(), 1u) << "a wider rectangle";
    t.SetText("短");
    EXPECT_EQ(t.Lines(400), std::vector<std::string>{"短"}) << "new text";
    t.SetText("这是一段很长的物品描述文字用于测试");
    t.SetFontSize(40);
    // At size 40 the text is 680 wide, again ten characters to a line of 400.
    EXPECT_EQ(t.Lines(400).size(), 2u) << "a bigger size";
    // Any piece of text now measures 1, so nothing wraps, though the component itself was not
    // touched.
    TextMetrics::SetMeasure([](std::string_view, float) { return 1.0f; });
    EXPECT_EQ(t.Lines(400).size(), 1u) << "a new measure of the glyphs";
    TextMetrics::ResetMeasure();
    EXPECT_EQ(t.Lines(400).size(), 2u);
    t.SetText("");
    EXPECT_TRUE(t.Lines(400).empty());
}

} // namespace
} // namespace ui_test
