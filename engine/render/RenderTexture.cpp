/*
 * Creates render textures after a check of both sides, numbering them from 1 with an atomic
 * counter shared process-wide.
 */
#include "engine/render/RenderTexture.h"

#include <atomic>

namespace engine {

std::shared_ptr<RenderTexture> RenderTexture::Create(int width, int height) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return nullptr;
    static std::atomic<uint64_t> next{1};
    return std::make_shared<RenderTexture>(width, height, next.fetch_add(1));
}

} // namespace engine
