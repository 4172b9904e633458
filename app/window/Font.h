#pragma once
// Text from a CJK font through SDL2_ttf: glyphs are rasterised on demand into one coverage atlas that
// the UI batch draws from. Texel (0, 0) of the atlas is solid, for flat quads.
#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace holdout::window {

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
    TTF_Font* FontOfSize(int pixelSize);
    const Glyph& Raster(char32_t codepoint, int rasterSize);
    void Clear();

    std::string path_;
    std::map<int, TTF_Font*> fonts_;
    std::map<uint64_t, Glyph> glyphs_;
    std::vector<uint8_t> pixels_;
    int penX_ = 4, penY_ = 0, rowHeight_ = 4;
    bool dirty_ = true;
    GLuint texture_ = 0;
};

} // namespace holdout::window
