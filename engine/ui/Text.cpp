/*
 * Decodes, measures and breaks UTF-8 text. WrapText cuts the text at newlines, WrapParagraph fills
 * lines with the pieces that Split yields, and TextMetrics::Width decides what fits. Text::Lines
 * keeps the result until its width limit, the measure or the label's own settings change.
 */
#include "engine/ui/Text.h"

#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace engine {
namespace {

// Both line breaking and the default advance use these ranges, so a change here moves break points
// as well as widths.
bool IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// One unit of line breaking: a word, a run of spaces or one wide character.
struct Piece {
    std::string_view text;
    bool space;
};

// The pieces are views into `line` that cover it without gaps, so its storage must outlive them.
// "ab cd" gives "ab", " " and "cd"; two wide characters in a row give two pieces.
std::vector<Piece> Split(std::string_view line) {
    std::vector<Piece> out;
    size_t i = 0;
    while (i < line.size()) {
        size_t start = i;
        char32_t c = NextCodePoint(line, i);
        if (c == U' ') {
            while (i < line.size() && line[i] == ' ')
                ++i;
            out.push_back({line.substr(start, i - start), true});
        } else if (IsWide(c)) {
            out.push_back({line.substr(start, i - start), false});
        } else {
            size_t end = i;
            while (end < line.size()) {
                // Looks ahead on a copy of the position, so the space or wide character that ends
                // the word is left for the next round.
                size_t next = end;
                char32_t d = NextCodePoint(line, next);
                if (d == U' ' || IsWide(d)) break;
                end = next;
            }
            i = end;
            out.push_back({line.substr(start, i - start), false});
        }
    }
    return out;
}

std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// Fills lines greedily and appends them to `out`, which the paragraphs of one text share. `line`
// holds the text not yet emitted, and its tail stays open for the next piece.
void WrapParagraph(std::string_view para, float size, float maxWidth, std::vector<std::string>& out) {
    std::string line;
    auto flush = [&] {
        out.emplace_back(TrimRight(line));
        line.clear();
    };
    for (const Piece& p : Split(para)) {
        if (p.space && line.empty() && !out.empty()) continue; // no leading spaces on a wrapped line
        std::string candidate = line + std::string(p.text);
        // Trailing spaces are not measured and a run of spaces is accepted at any width, so spaces
        // alone never force a break; they are trimmed when the line is emitted.
        if (TextMetrics::Width(TrimRight(candidate), size) <= maxWidth || p.space) {
            line = std::move(candidate);
            continue;
        }
        if (!TrimRight(line).empty()) {
            flush();
            if (TextMetrics::Width(p.text, size) <= maxWidth) {
                line = std::string(p.text);
                continue;
            }
        }
        // A word wider than a whole line: break it between characters.
        size_t i = 0;
        while (i < p.text.size()) {
            size_t start = i;
            NextCodePoint(p.text, i);
            std::string_view ch = p.text.substr(start, i - start);
            std::string next = line + std::string(ch);
            // The check for an empty line lets a single character wider than the limit stand on a
            // line of its own instead of emitting an empty line before it.
            if (!line.empty() && TextMetrics::Width(next, size) > maxWidth) {
                flush();
                line = std::string(ch);
            } else {
                line = std::move(next);
            }
        }
    }
    // Emitted even when empty, so a blank paragraph keeps its line.
    out.emplace_back(TrimRight(line));
}

} // namespace

// Needs i < s.size(). Each call advances by at least one byte, so loops over damaged text still
// end. The bytes E4 B8 AD give 0x4000 | 0xE00 | 0x2D, which is U+4E2D.
char32_t NextCodePoint(std::string_view s, size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    auto cont = [&](size_t k) { return k < s.size() && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80; };
    auto byte = [&](size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[k]) & 0x3F); };
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    if (b0 >= 0xC2 && b0 <= 0xDF && cont(i + 1)) {
        char32_t c = (static_cast<char32_t>(b0 & 0x1F) << 6) | byte(i + 1);
        i += 2;
        return c;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF && cont(i + 1) && cont(i + 2)) {
        char32_t c = (static_cast<char32_t>(b0 & 0x0F) << 12) | (byte(i + 1) << 6) | byte(i + 2);
        // Overlong forms and surrogates are refused; they fall through to the end, which consumes
        // one byte and returns U+FFFD.
        if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) {
            i += 3;
            return c;
        }
    }
    if (b0 >= 0xF0 && b0 <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
        char32_t c =
            (static_cast<char32_t>(b0 & 0x07) << 18) | (byte(i + 1) << 12) | (byte(i + 2) << 6) | byte(i + 3);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            i += 4;
            return c;
        }
    }
    ++i;
    return 0xFFFD;
}

float TextMetrics::DefaultAdvance(char32_t c, float fontSize) {
    if (c == U' ') return fontSize * 0.3f;
    return IsWide(c) ? fontSize : fontSize * 0.55f;
}

float TextMetrics::Width(std::string_view utf8, float fontSize) {
    if (measure_) return measure_(utf8, fontSize);
    // In the built-in model "Hi" at size 10 measures 5.5 + 5.5 = 11.
    float w = 0;
    for (size_t i = 0; i < utf8.size();)
        w += DefaultAdvance(NextCodePoint(utf8, i), fontSize);
    return w;
}

// A newline at the end yields a final empty line, so "a\n" gives two lines, and empty text gives
// one.
std::vector<std::string> WrapText(std::string_view text, float fontSize, float maxWidth) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t nl = text.find('\n', start);
        std::string_view para =
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        // Drops the carriage return of a CRLF line end, which would otherwise be measured and kept
        // as a character.
        if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
        if (maxWidth > 0)
            WrapParagraph(para, fontSize, maxWidth, out);
        else
            out.emplace_back(para);
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return out;
}

const std::vector<std::string>& Text::Lines(float width) const {
    // Zero stands for no limit. As the limit is not below zero, the stale mark of -1 cannot match
    // it and forces a new break.
    const float limit = wrap_ ? std::max(width, 0.0f) : 0.0f;
    if (linesWidth_ != limit || linesMeasure_ != TextMetrics::generation()) {
        lines_ = text_.empty() ? std::vector<std::string>{} : WrapText(text_, fontSize_, limit);
        linesWidth_ = limit;
        linesMeasure_ = TextMetrics::generation();
    }
    return lines_;
}

std::vector<std::string> Text::Lines() const {
    // Without a rectangle the width is 0, so the text breaks only at its newlines.
    const RectTransform* r = rectTransform();
    return Lines(r ? r->width() : 0.0f);
}

float Text::preferredHeight() const {
    return static_cast<float>(Lines().size()) * LineHeight();
}

float Text::preferredWidth() const {
    float w = 0;
    // Breaks the text afresh rather than through Lines, so the kept lines for the label's real
    // width are not displaced.
    for (const std::string& line : WrapText(text_, fontSize_, 0))
        w = std::max(w, TextMetrics::Width(line, fontSize_));
    return w;
}

} // namespace engine
