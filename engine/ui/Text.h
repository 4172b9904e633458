#pragma once
// A text label: UTF-8 text, colour, font size (canvas units), alignment and wrapping.
//
// Measuring. Widths come from TextMetrics: by default a simple glyph model (wide characters such as
// Chinese one font size across, narrow ones 0.55 of it, a space 0.3); the window's renderer plugs in a
// measure function over its real glyphs, and wrapping and preferred sizes follow it.
#include "engine/ui/Graphic.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

class TextMetrics {
public:
    // Width of a run of UTF-8 text (no line breaks) at a font size.
    using Measure = std::function<float(std::string_view utf8, float fontSize)>;
    static void SetMeasure(Measure measure) {
        measure_ = std::move(measure);
        ++generation_;
    }
    // Back to the built-in glyph model.
    static void ResetMeasure() {
        measure_ = nullptr;
        ++generation_;
    }
    // Changes whenever the measure does: labels keep their broken lines only while it stays the same.
    static uint32_t generation() { return generation_; }
    static float Width(std::string_view utf8, float fontSize);
    // Distance between baselines, before a label's line spacing.
    static float LineHeight(float fontSize) { return fontSize * lineHeightFactor_; }
    static void SetLineHeightFactor(float factor) { lineHeightFactor_ = factor; }
    // The built-in model's advance of one code point.
    static float DefaultAdvance(char32_t codePoint, float fontSize);

private:
    static inline Measure measure_;
    static inline float lineHeightFactor_ = 1.2f;
    static inline uint32_t generation_ = 0;
};

// Decodes the next code point of `s` at `i` and advances `i`; invalid bytes decode as U+FFFD one at a time.
char32_t NextCodePoint(std::string_view s, size_t& i);

// Breaks text into lines no wider than `maxWidth` (no limit when maxWidth <= 0, and then only at line
// breaks). Lines break after spaces and between wide characters; a word wider than a line breaks
// between its characters. Trailing spaces of a broken line are dropped.
std::vector<std::string> WrapText(std::string_view text, float fontSize, float maxWidth);

// Labels take no pointer hits unless asked to (SetRaycastTarget), so that captions never swallow a tap.
class Text : public Graphic {
public:
    Text() : Graphic(false) {}

    const std::string& text() const { return text_; }
    void SetText(std::string t) {
        if (t == text_) return;
        text_ = std::move(t);
        linesWidth_ = -1;
    }
    float fontSize() const { return fontSize_; }
    void SetFontSize(float size) {
        fontSize_ = size;
        linesWidth_ = -1;
    }
    TextAnchor alignment() const { return alignment_; }
    void SetAlignment(TextAnchor a) { alignment_ = a; }
    bool wrap() const { return wrap_; }
    void SetWrap(bool on) {
        wrap_ = on;
        linesWidth_ = -1;
    }
    float lineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float s) { lineSpacing_ = s; }

    // The lines as drawn in a rectangle `width` wide. Kept until the text, size, wrapping or width
    // changes, so a label drawn every frame is broken into lines once.
    const std::vector<std::string>& Lines(float width) const;
    std::vector<std::string> Lines() const;
    float LineHeight() const { return TextMetrics::LineHeight(fontSize_) * lineSpacing_; }
    // Height of all lines when wrapped to the label's own width (unwrapped when wrapping is off).
    float preferredHeight() const;
    // Width of the longest line without wrapping.
    float preferredWidth() const;

private:
    std::string text_;
    float fontSize_ = 28;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    bool wrap_ = true;
    float lineSpacing_ = 1;
    mutable std::vector<std::string> lines_;
    mutable float linesWidth_ = -1; // the width lines_ was broken for; -1 when stale
    mutable uint32_t linesMeasure_ = 0; // the measure's generation they were broken with
};

} // namespace engine
