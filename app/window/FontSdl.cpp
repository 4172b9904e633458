// The desktop's glyph rasteriser: SDL2_ttf (FreeType), one opened font per pixel size.
#include "app/window/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <stdexcept>

namespace holdout::window {
namespace {

// Turns codepoints into coverage images with SDL2_ttf. Both queries go through FontOfSize, which
// opens the file again for each new pixel size and keeps the handle until the destructor closes
// it.
class SdlTtfRasteriser final : public GlyphRasteriser {
public:
    explicit SdlTtfRasteriser(const std::string& path) : path_(path) {
        // SDL_ttf counts its initialisations, so one already made elsewhere is reused rather than
        // added to.
        if (!TTF_WasInit() && TTF_Init() != 0)
            throw std::runtime_error(std::string("SDL_ttf: ") + TTF_GetError());
        TTF_Font* probe = TTF_OpenFont(path.c_str(), 16);
        if (!probe)
            throw std::runtime_error("the font file \"" + path + "\" cannot be opened: " + TTF_GetError());
        // The probe stays as the size 16 entry, so the map is never empty and FontOfSize has
        // something to fall back on.
        fonts_[16] = probe;
    }
    ~SdlTtfRasteriser() override {
        for (auto& [size, font] : fonts_)
            TTF_CloseFont(font);
    }

    int LineHeight(int pixelSize) override { return TTF_FontHeight(FontOfSize(pixelSize)); }

    int Render(char32_t codepoint, int pixelSize, GlyphImage& image) override {
        TTF_Font* font = FontOfSize(pixelSize);
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        if (TTF_GlyphMetrics32(font, codepoint, &minx, &maxx, &miny, &maxy, &advance) != 0) advance = 0;
        // Space (32) and control characters skip rendering: the image stays untouched and only the
        // advance counts.
        SDL_Surface* surface =
            codepoint > 32 ? TTF_RenderGlyph32_Blended(font, codepoint, SDL_Color{255, 255, 255, 255}) : nullptr;
        if (!surface) return advance;
        // In ARGB8888 alpha is the top byte of each 32-bit pixel, so the shift by 24 below yields
        // the coverage: 0x80FFFFFF gives 128.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(surface);
        if (!rgba) return advance;
        image.width = rgba->w;
        image.height = rgba->h;
        image.coverage.resize(static_cast<size_t>(image.width) * image.height);
        SDL_LockSurface(rgba);
        for (int y = 0; y < image.height; ++y) {
            // The pitch is in bytes and may include padding, so rows are stepped on a byte
            // pointer; the coverage is packed without gaps.
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(rgba->pixels) +
                                                                static_cast<ptrdiff_t>(y) * rgba->pitch);
            for (int x = 0; x < image.width; ++x)
                image.coverage[static_cast<size_t>(y) * image.width + x] = static_cast<uint8_t>(row[x] >> 24);
        }
        SDL_UnlockSurface(rgba);
        SDL_FreeSurface(rgba);
        return advance;
    }

private:
    TTF_Font* FontOfSize(int pixelSize) {
        auto it = fonts_.find(pixelSize);
        if (it != fonts_.end()) return it->second;
        TTF_Font* f = TTF_OpenFont(path_.c_str(), pixelSize);
        // Falls back to the smallest size open, without storing it under this size, so the next
        // call tries again.
        if (!f) return fonts_.begin()->second;
        fonts_[pixelSize] = f;
        return f;
    }

    std::string path_;
    std::map<int, TTF_Font*> fonts_;
};

} // namespace

std::unique_ptr<GlyphRasteriser> GlyphRasteriser::Open(const std::string& path) {
    return std::make_unique<SdlTtfRasteriser>(path);
}

} // namespace holdout::window
