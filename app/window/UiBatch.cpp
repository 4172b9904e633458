/*
 * Gathers rectangles, convex polygons and text lines as one list of triangle vertices and draws
 * them with few GL calls. Colour, shape, clip and effect travel in the vertices, so a change of
 * sprite texture is what splits a draw. UseTexture notes where those splits fall while shapes are
 * gathered; Flush uploads the list, draws the stretches in order and empties the batch for the
 * next frame. Init has to run with a GL context current before the first Flush.
 */
#include "app/window/UiBatch.h"

#include "app/window/Shaders.h"

#include <cmath>
#include <cstddef>

namespace holdout::window {

void UiBatch::Init() {
    program_.Build("ui", shaders::kUiVertex, shaders::kUiFragment);
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizei stride = sizeof(Vertex);
    // The indices and component counts have to agree with the inputs of the vertex shader.
    // glVertexAttribPointer takes the buffer bound at the moment of the call, so vbo_ is bound
    // first.
    auto attrib = [&](GLuint index, GLint count, size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
    };
    attrib(0, 2, offsetof(Vertex, x));
    attrib(1, 2, offsetof(Vertex, u));
    attrib(2, 4, offsetof(Vertex, r));
    attrib(3, 2, offsetof(Vertex, lx));
    attrib(4, 4, offsetof(Vertex, shape));
    attrib(5, 4, offsetof(Vertex, outline));
    attrib(6, 4, offsetof(Vertex, clip));
    attrib(7, 4, offsetof(Vertex, effect));
    glBindVertexArray(0);
}

void UiBatch::Push(engine::Vector2 p, float u, float v, engine::Color c, engine::Vector2 local,
                   const ShapeStyle& s, const ClipRect& clip) {
    // The values follow the order of Vertex's members. The integer kind and effect go in as floats
    // because the attributes are all set up as GL_FLOAT.
    vertices_.push_back({p.x,
                         p.y,
                         u,
                         v,
                         c.r,
                         c.g,
                         c.b,
                         c.a,
                         local.x,
                         local.y,
                         {static_cast<float>(s.kind), s.param, s.outline, s.aspect},
                         {s.outlineColor.r, s.outlineColor.g, s.outlineColor.b, s.outlineColor.a},
                         {clip.x0, clip.y0, clip.x1, clip.y1},
                         {static_cast<float>(s.effect), s.effectParams[0], s.effectParams[1], s.effectParams[2]}});
}

void UiBatch::Rect(float x, float y, float w, float h, engine::Color c) {
    // Rect(10, 20, 100, 50) gives the corners (10,20), (110,20), (110,70), (10,70); the default
    // ClipRect is empty and so clips nothing.
    Polygon({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, c,
            ShapeStyle{}, ClipRect{});
}

void UiBatch::Polygon(const std::vector<engine::Vector2>& screen, const std::vector<engine::Vector2>& local,
                      engine::Color color, const ShapeStyle& style, const ClipRect& clip) {
    // `local` is indexed alongside `screen`, so unequal lengths are refused before the batch is
    // touched.
    if (screen.size() < 3 || local.size() != screen.size()) return;
    if (style.effect == 3) needsBackdrop_ = true;
    // This has to precede the pushes: a new run starts at the current vertex count.
    UseTexture(style.texture);
    const float u = font_.solidU(), v = font_.solidV();
    // Four points give the triangles 0-1-2 and 0-2-3, six vertices; n points give 3(n - 2).
    for (size_t i = 1; i + 1 < screen.size(); ++i) {
        Push(screen[0], u, v, color, local[0], style, clip);
        Push(screen[i], u, v, color, local[i], style, clip);
        Push(screen[i + 1], u, v, color, local[i + 1], style, clip);
    }
}

void UiBatch::TextLine(std::string_view utf8, int pixelSize, engine::Color color,
                       const std::function<engine::Vector2(engine::Vector2)>& place, const ClipRect& clip) {
    const ShapeStyle plain;
    // Text ends a sprite's run, so the sprite's image is not drawn over the glyphs.
    UseTexture(nullptr);
    float pen = 0;
    for (char32_t ch : DecodeUtf8(utf8)) {
        const FontAtlas::Glyph g = font_.Get(ch, pixelSize);
        // A glyph without width gets no quad, but the pen still moves on by its advance.
        if (g.width > 0) {
            const float w = g.width, h = g.height;
            engine::Vector2 p0 = place({pen, 0}), p1 = place({pen + w, 0}), p2 = place({pen + w, h}),
                            p3 = place({pen, h});
            // The glyph cell spans the full line; v0 is its top row.
            Push(p0, g.u0, g.v1, color, {}, plain, clip);
            Push(p1, g.u1, g.v1, color, {}, plain, clip);
            Push(p2, g.u1, g.v0, color, {}, plain, clip);
            Push(p0, g.u0, g.v1, color, {}, plain, clip);
            Push(p2, g.u1, g.v0, color, {}, plain, clip);
            Push(p3, g.u0, g.v0, color, {}, plain, clip);
        }
        pen += g.advance;
    }
}

void UiBatch::Text(std::string_view utf8, float x, float y, int pixelSize, engine::Color color,
                   TextAlign align) {
    const float width = font_.Measure(utf8, pixelSize);
    // A width of 81 centred on x = 100 starts at 59.5, which is then rounded to 60 so that the
    // line begins on a whole pixel.
    float start = align == TextAlign::Left ? x : align == TextAlign::Center ? x - width * 0.5f : x - width;
    start = std::round(start);
    y = std::round(y);
    TextLine(
        utf8, pixelSize, color, [&](engine::Vector2 p) { return engine::Vector2(start + p.x, y + p.y); },
        ClipRect{});
}

void UiBatch::UseTexture(const void* texture) {
    // Before the first run the current texture counts as none, so plain shapes at the start open
    // no run.
    if (runs_.empty() ? texture == nullptr : runs_.back().texture == texture) return;
    runs_.push_back({vertices_.size(), texture});
}

int UiBatch::Flush(int screenWidth, int screenHeight, const std::function<GLuint(const void*)>& texture) {
    if (vertices_.empty()) return 0;
    GLuint atlas = font_.Texture();
    program_.Use();
    glUniform2f(program_.Uniform("uScreen"), static_cast<float>(screenWidth),
                static_cast<float>(screenHeight));
    glUniform1i(program_.Uniform("uAtlas"), 0);
    glUniform1i(program_.Uniform("uBackdrop"), 1);
    glUniform1f(program_.Uniform("uTime"), time_);
    glActiveTexture(GL_TEXTURE1);
    // Without a backdrop the atlas fills unit 1, so the sampler still has a texture to read.
    glBindTexture(GL_TEXTURE_2D, backdrop_ ? backdrop_ : atlas);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    // Without the depth test later shapes cover earlier ones, so the gathering order is the
    // drawing order.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: 0.5 over 1 gives 0.5 + 0.5
    // = 1, where GL_SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUniform1i(program_.Uniform("uImage"), 2);
    // Runs of vertices by texture: the first run, before any texture, has none.
    int calls = 0;
    // There is one stretch more than there are runs: runs at 6 and 12 among 18 vertices draw 0-6,
    // 6-12 and 12-18.
    for (size_t r = 0; r <= runs_.size(); ++r) {
        const size_t first = r == 0 ? 0 : runs_[r - 1].first;
        const size_t last = r < runs_.size() ? runs_[r].first : vertices_.size();
        // Two texture changes with no vertices between them leave an empty stretch.
        if (last <= first) continue;
        const void* key = r == 0 ? nullptr : runs_[r - 1].texture;
        const GLuint image = key && texture ? texture(key) : 0;
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, image ? image : atlas);
        glActiveTexture(GL_TEXTURE0);
        glUniform1i(program_.Uniform("uHasImage"), image ? 1 : 0);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(last - first));
        ++calls;
    }
    glBindVertexArray(0);
    vertices_.clear();
    runs_.clear();
    needsBackdrop_ = false;
    return calls;
}

} // namespace holdout::window
