#pragma once
// Text from a CJK font: glyphs are rasterised on demand (through SDL2_ttf on the desktop, stb_truetype in
// the browser) into one coverage atlas that the UI batch draws from. Texel (0, 0) of the atlas is solid,
// for flat quads.
#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace holdout::window {

// One glyph as coverage (0..255, rows top to bottom), in a cell of the font's full line height.
struct GlyphImage {
    int width = 0, height = 0;
    std::vector<uint8_t> coverage;
};

// The platform's rasteriser of one font file at any pixel size.
class GlyphRasteriser {
public:
    // Throws std::runtime_error naming the file when it is not a usable font.
    static std::unique_ptr<GlyphRasteriser> Open(const std::string& path);
    virtual ~GlyphRasteriser() = default;
    virtual int LineHeight(int pixelSize) = 0;
    // The advance (0 for a glyph the font lacks); `image` is left empty for a blank glyph.
    virtual int Render(char32_t codepoint, int pixelSize, GlyphImage& image) = 0;
};

// The configured font file, else the first CJK font found on the system. Throws std::runtime_error
// with a clear message when the configured file cannot be read or no font is found.
std::string FindFont(const std::string& configured);

// Decodes UTF-8; invalid bytes become U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

class FontAtlas {
public:
    static constexpr int kSize = 2048;

    struct Glyph {
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        int width = 0, height = 0; // of the rasterised cell (full line height)
        int advance = 0;
    };

    FontAtlas() = default;
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;
    ~FontAtlas();

    // Throws std::runtime_error naming the file when it is not a usable font.
    void Open(const std::string& path);
    // Sizes are rasterised in steps (every pixel up to 24, then coarser) and scaled to the size asked,
    // so that zooming world labels does not fill the atlas with near-identical sizes.
    Glyph Get(char32_t codepoint, int pixelSize);
    float LineHeight(int pixelSize);
    static int RasterSize(int pixelSize);
    float Measure(std::string_view utf8, int pixelSize);
    // Uploads new glyphs; call before drawing.
    GLuint Texture();
    float solidU() const { return 0.5f / kSize; }
    float solidV() const { return 0.5f / kSize; }

private:
    const Glyph& Raster(char32_t codepoint, int rasterSize);
    void Clear();

    std::unique_ptr<GlyphRasteriser> rasteriser_;
    std::map<uint64_t, Glyph> glyphs_;
    std::vector<uint8_t> pixels_;
    int penX_ = 4, penY_ = 0, rowHeight_ = 4;
    bool dirty_ = true;
    GLuint texture_ = 0;
};

} // namespace holdout::window
