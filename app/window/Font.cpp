/*
 * Finds a font file, decodes UTF-8 and keeps rasterised glyphs in a single-channel atlas for
 * drawing text. A glyph request is rounded to a raster size, looked up in the cache and, if
 * missing, rendered and copied into a CPU pixel buffer; the result is then scaled to the requested
 * size. Texture uploads that buffer only when it has changed. Open has to come before measuring or
 * fetching glyphs, since these use the rasteriser it creates.
 */
#include "app/window/Font.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace holdout::window {

// A configured path is final: if it cannot be opened this throws instead of trying the candidates,
// which are only for an empty setting.
std::string FindFont(const std::string& configured) {
    if (!configured.empty()) {
        std::ifstream probe(configured, std::ios::binary);
        if (!probe)
            throw std::runtime_error("the font file \"" + configured +
                                     "\" set in the settings (fontPath) cannot be read");
        return configured;
    }
    static const char* const candidates[] = {
        "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
        "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
        "/usr/share/fonts/opentype/noto/NotoSansCJKsc-Regular.otf",
        "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
        "/usr/share/fonts/truetype/arphic/uming.ttc",
    };
    for (const char* c : candidates) {
        // The error_code overload makes a failed lookup count as false, so the search moves on
        // instead of throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(c, ec)) return c;
    }
    throw std::runtime_error("no Chinese font found: install fonts-wqy-microhei (or fonts-noto-cjk), or set "
                             "\"fontPath\" in the settings to a .ttf/.ttc/.otf file");
}

// Malformed input never stops decoding: each rejected byte becomes U+FFFD and decoding resumes at
// the next one. Bytes E4 B8 AD give 4, then 0x138, then U+4E2D; a string ending after E4 B8 gives
// two U+FFFD.
std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        size_t extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        if ((c >> 5) == 6) {
            extra = 1;
            cp = c & 0x1f;
        } else if ((c >> 4) == 14) {
            extra = 2;
            cp = c & 0x0f;
        } else if ((c >> 3) == 30) {
            extra = 3;
            cp = c & 0x07;
        }
        // Checks the length before the loop reads ahead; extra is still 0 for a stray continuation
        // byte or an invalid lead.
        bool ok = extra > 0 && i + extra < s.size();
        for (size_t k = 1; ok && k <= extra; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            ok = (cc & 0xc0) == 0x80;
            cp = (cp << 6) | (cc & 0x3f);
        }
        if (!ok) {
            out.push_back(0xfffd);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

FontAtlas::~FontAtlas() {
    if (texture_) glDeleteTextures(1, &texture_);
}

// Clearing is needed because cache keys hold only size and codepoint, so the previous font's
// glyphs would still match.
void FontAtlas::Open(const std::string& path) {
    rasteriser_ = GlyphRasteriser::Open(path);
    Clear();
}

void FontAtlas::Clear() {
    glyphs_.clear();
    pixels_.assign(static_cast<size_t>(kSize) * kSize, 0);
    // The solid texel block used for flat quads.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            pixels_[static_cast<size_t>(y * kSize + x)] = 255;
    // Starts the pen to the right of the solid block, which must stay intact.
    penX_ = 4;
    penY_ = 0;
    rowHeight_ = 4;
    dirty_ = true;
}

// Rounds larger sizes so that neighbours share glyphs: 30 to 33 all become 32, and 50 becomes 48.
int FontAtlas::RasterSize(int pixelSize) {
    pixelSize = std::clamp(pixelSize, 6, 160);
    if (pixelSize <= 24) return pixelSize;
    const int step = pixelSize <= 48 ? 4 : 8;
    return (pixelSize + step / 2) / step * step;
}

float FontAtlas::LineHeight(int pixelSize) {
    const int raster = RasterSize(pixelSize);
    const float scale = static_cast<float>(std::clamp(pixelSize, 6, 160)) / static_cast<float>(raster);
    return static_cast<float>(rasteriser_->LineHeight(raster)) * scale;
}

// Works on a copy, so the cached glyph keeps its raster measurements. Size 30 uses the 32 raster
// scaled by 0.9375; texture coordinates need no scaling.
FontAtlas::Glyph FontAtlas::Get(char32_t codepoint, int pixelSize) {
    const int raster = RasterSize(pixelSize);
    Glyph g = Raster(codepoint, raster);
    const float scale = static_cast<float>(std::clamp(pixelSize, 6, 160)) / static_cast<float>(raster);
    g.width *= scale;
    g.height *= scale;
    g.advance *= scale;
    return g;
}

const FontAtlas::Glyph& FontAtlas::Raster(char32_t codepoint, int pixelSize) {
    const uint64_t key = (static_cast<uint64_t>(pixelSize) << 32) | codepoint;
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

    Glyph g;
    GlyphImage image;
    g.advance = rasteriser_->Render(codepoint, pixelSize, image);
    // A glyph without pixels, such as a space, is still cached for its advance but takes no atlas
    // room.
    if (image.width > 0 && image.height > 0) {
        const int w = image.width, h = image.height;
        // The two-pixel gap keeps linear filtering from picking up a neighbouring glyph.
        if (penX_ + w + 2 > kSize) {
            penX_ = 4;
            penY_ += rowHeight_ + 2;
            rowHeight_ = 4;
        }
        if (penY_ + h + 2 > kSize) {
            // Full: start over; glyphs still in use come back on demand.
            Clear();
            return Raster(codepoint, pixelSize);
        }
        for (int y = 0; y < h; ++y)
            std::copy_n(image.coverage.data() + static_cast<size_t>(y) * w, w,
                        pixels_.data() + static_cast<size_t>((penY_ + y) * kSize + penX_));
        // Rows of the atlas go top to bottom; the UI draws with v growing downwards.
        g.u0 = static_cast<float>(penX_) / kSize;
        g.v0 = static_cast<float>(penY_) / kSize;
        g.u1 = static_cast<float>(penX_ + w) / kSize;
        g.v1 = static_cast<float>(penY_ + h) / kSize;
        g.width = static_cast<float>(w);
        g.height = static_cast<float>(h);
        penX_ += w + 2;
        rowHeight_ = std::max(rowHeight_, h);
        dirty_ = true;
    }
    return glyphs_.emplace(key, g).first->second;
}

// Measuring rasterises missing glyphs, so it can change the atlas too.
float FontAtlas::Measure(std::string_view utf8, int pixelSize) {
    float w = 0;
    for (char32_t c : DecodeUtf8(utf8))
        w += Get(c, pixelSize).advance;
    return w;
}

// Needs a current GL context. Call it after fetching glyphs, so that their pixels are included in
// the upload.
GLuint FontAtlas::Texture() {
    if (!texture_) {
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kSize, kSize, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    if (dirty_) {
        glBindTexture(GL_TEXTURE_2D, texture_);
        // Rows are tightly packed single bytes, whereas GL assumes four-byte row alignment by
        // default.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSize, kSize, GL_RED, GL_UNSIGNED_BYTE, pixels_.data());
        dirty_ = false;
    }
    return texture_;
}

} // namespace holdout::window
