/*
 * Encodes RGB images as PNG in memory, passes main-camera rendering to the installed device, and
 * saves byte buffers to disk. The stb implementation is compiled here without its stdio half, so
 * encoded data arrives piecewise through AppendBytes.
 */
#include "engine/render/Graphics.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include <cstdio>
#include <system_error>

namespace engine {
namespace {

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

} // namespace

std::vector<uint8_t> Texture2D::EncodeToPNG() const {
    std::vector<uint8_t> out;
    // The sizes are widened before multiplying so that the product cannot overflow int. A buffer
    // shorter than the dimensions claim would make the encoder read past its end.
    if (width <= 0 || height <= 0 ||
        rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3)
        return out;
    if (!stbi_write_png_to_func(AppendBytes, &out, width, height, 3, rgb.data(), width * 3)) out.clear();
    return out;
}

bool Graphics::RenderMainCamera(int width, int height, Texture2D& out) {
    if (!device_ || width <= 0 || height <= 0) return false;
    return device_->RenderMainCamera(width, height, out);
}

std::string WriteFileReplacing(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::path temp = path;
    // The temporary file sits beside the target, so the rename stays within one directory.
    temp += ".partial";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return "cannot write " + temp.string();
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing flushes buffered bytes, so a full disk may show only here. fclose stands first so
    // that it runs even after a short write.
    ok = std::fclose(f) == 0 && ok;
    std::error_code ec;
    if (!ok) {
        std::filesystem::remove(temp, ec);
        return "cannot write " + temp.string();
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return "cannot replace " + path.string();
    }
    return {};
}

} // namespace engine
