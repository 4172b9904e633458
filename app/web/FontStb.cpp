// The browser's glyph rasteriser: stb_truetype over the bundled CJK font (a .ttc's first face). Each glyph
// is drawn into a cell of the font's line height with its baseline at the ascent, as the desktop's is.
#include "app/window/Font.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace holdout::window {
namespace {

// Keeps the whole font file in memory and rasterises from it on request. Render and LineHeight
// share the same scale and rounding, so glyphs of one pixel size get cells of equal height with
// the baseline on the same row.
class StbRasteriser final : public GlyphRasteriser {
public:
    explicit StbRasteriser(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) throw std::runtime_error("the font file \"" + path + "\" cannot be read");
        data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        const auto* bytes = reinterpret_cast<const unsigned char*>(data_.data());
        const int offset = stbtt_GetFontOffsetForIndex(bytes, 0);
        if (data_.size() < 12 || offset < 0 || !stbtt_InitFont(&font_, bytes, offset))
            throw std::runtime_error("the font file \"" + path + "\" is not a TrueType or OpenType font");
        stbtt_GetFontVMetrics(&font_, &ascent_, &descent_, &lineGap_);
    }

    // The descent is negative below the baseline, and each part is rounded outwards on its own.
    // With a scale of 0.02, an ascent of 880 and a descent of -120 give 18 - (-3) = 21 rows.
    int LineHeight(int pixelSize) override {
        const float scale = Scale(pixelSize);
        return static_cast<int>(std::ceil(ascent_ * scale) - std::floor(descent_ * scale));
    }

    int Render(char32_t codepoint, int pixelSize, GlyphImage& image) override {
        const int glyph = stbtt_FindGlyphIndex(&font_, static_cast<int>(codepoint));
        // Glyph 0 means the font lacks the character: the result is 0 and the image is left as it
        // was. A space goes on, as only its advance is needed.
        if (glyph == 0 && codepoint != ' ') return 0;
        const float scale = Scale(pixelSize);
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&font_, glyph, &advance, &bearing);
        const int advancePixels = static_cast<int>(std::lround(advance * scale));
        // Spaces and control characters have nothing to draw, so the image is not touched.
        if (codepoint <= 32) return advancePixels;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetGlyphBitmapBox(&font_, glyph, scale, scale, &x0, &y0, &x1, &y1);
        const int baseline = static_cast<int>(std::ceil(ascent_ * scale));
        // A glyph reaching left of its origin widens the cell: with x0 = -2, x1 = 9 and an advance
        // of 10, the width is 10 + 2 = 12 and the glyph starts in column 0.
        const int left = std::min(0, x0);
        image.width = std::max(advancePixels, x1) - left;
        image.height = LineHeight(pixelSize);
        // An empty image still returns the advance, so the text moves on.
        if (image.width <= 0 || image.height <= 0) {
            image = {};
            return advancePixels;
        }
        image.coverage.assign(static_cast<size_t>(image.width) * image.height, 0);
        // The glyph's box inside the cell, cut to it.
        const int gx = x0 - left, gy = baseline + y0;
        const int gw = x1 - x0, gh = y1 - y0;
        if (gw > 0 && gh > 0) {
            // stb_truetype fills a block of the glyph's own size, which may reach past the line's
            // height. It is drawn apart and copied, skipping rows and columns outside the cell.
            std::vector<unsigned char> box(static_cast<size_t>(gw) * gh);
            stbtt_MakeGlyphBitmap(&font_, box.data(), gw, gh, gw, scale, scale, glyph);
            for (int y = 0; y < gh; ++y) {
                const int row = gy + y;
                if (row < 0 || row >= image.height) continue;
                for (int x = 0; x < gw; ++x) {
                    const int column = gx + x;
                    if (column < 0 || column >= image.width) continue;
                    image.coverage[static_cast<size_t>(row) * image.width + column] =
                        box[static_cast<size_t>(y) * gw + x];
                }
            }
        }
        return advancePixels;
    }

private:
    // Sizes are the em's height in pixels, as SDL2_ttf's point sizes (at 72 dpi) are.
    float Scale(int pixelSize) const { return stbtt_ScaleForMappingEmToPixels(&font_, static_cast<float>(pixelSize)); }

    // font_ points into these bytes, so they must stay unchanged for as long as it is used.
    std::string data_;
    stbtt_fontinfo font_{};
    int ascent_ = 0, descent_ = 0, lineGap_ = 0;
};

} // namespace

// The constructor's std::runtime_error for an unreadable or unsuitable file passes through to the
// caller.
std::unique_ptr<GlyphRasteriser> GlyphRasteriser::Open(const std::string& path) {
    return std::make_unique<StbRasteriser>(path);
}

} // namespace holdout::window
