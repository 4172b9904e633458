#pragma once
// The drawing device as game code sees it: render the main camera into an image (screenshots), and the
// PNG encoding of such an image. The windowed game installs the GL device; without one (headless,
// tests) nothing can be rendered and RenderMainCamera reports failure.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

// 8-bit RGB pixels, rows from top to bottom.
struct Texture2D {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    Texture2D() = default;
    Texture2D(int w, int h) : width(w), height(h), rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3) {}
    // Empty on failure (an empty or inconsistent image).
    std::vector<uint8_t> EncodeToPNG() const;
};

class GraphicsDevice {
public:
    virtual ~GraphicsDevice() = default;
    // Renders the main camera once into an off-screen target of the given size (colour and a 24-bit
    // depth buffer) and reads it back. False when it cannot.
    virtual bool RenderMainCamera(int width, int height, Texture2D& out) = 0;
};

class Graphics {
public:
    static void SetDevice(GraphicsDevice* device) { device_ = device; }
    static GraphicsDevice* Device() { return device_; }
    static bool RenderMainCamera(int width, int height, Texture2D& out);

private:
    static inline GraphicsDevice* device_ = nullptr;
};

// Writes `bytes` to `path` through a temporary file renamed over it, so that a reader never sees a
// half-written file and an older one is replaced whole. Returns an error text, empty on success.
std::string WriteFileReplacing(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

} // namespace engine
