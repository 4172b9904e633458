#pragma once
// A texture a camera renders into (its targetTexture), shown on screen by a UI image that carries it (the
// main menu's character preview). The renderer keeps the GPU side; this is its size and identity.
#include <cstdint>
#include <memory>

namespace engine {

class RenderTexture {
public:
    static constexpr int kMaxSide = 4096;

    // Null for a side outside 1..kMaxSide.
    static std::shared_ptr<RenderTexture> Create(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    // Unique for the life of the process: the renderer's key for the GPU target.
    uint64_t id() const { return id_; }

    RenderTexture(int width, int height, uint64_t id) : width_(width), height_(height), id_(id) {}

private:
    int width_, height_;
    uint64_t id_;
};

} // namespace engine
