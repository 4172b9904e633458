#pragma once
// Screen-space polygons and text in pixels (origin bottom-left), gathered over a frame and drawn in
// one call with the font atlas. Polygons can carry a sprite shape cut out by the shader.
#include "app/window/Font.h"
#include "app/window/GlProgram.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

#include <functional>
#include <string_view>
#include <vector>

namespace holdout::window {

enum class TextAlign { Left, Center, Right };

// A sprite shape over a polygon: kind 0 is a plain fill; see the UI shader for the others.
struct ShapeStyle {
    int kind = 0;
    float param = 0;   // corner radius or ring width, as a fraction of the shorter side
    float outline = 0; // outline width, same units
    float aspect = 1;  // width over height of the element
    engine::Color outlineColor = engine::Color::Clear();
    // A material's effect over the element: 0 none, 1 heart trace, 2 damage frame, 3 blur of what is
    // behind; its three parameters (see the UI shader).
    int effect = 0;
    float effectParams[3] = {};
    // A texture drawn over the element instead (effect 4): the renderer's key for it, resolved at Flush.
    const void* texture = nullptr;
};

// Screen pixels, xMin yMin xMax yMax; empty (xMax <= xMin) for none.
struct ClipRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

class UiBatch {
public:
    explicit UiBatch(FontAtlas& font) : font_(font) {}
    void Init();

    void Rect(float x, float y, float w, float h, engine::Color color);
    // A convex polygon (a fan from its first point). `local` gives each point's place in the element's
    // rectangle, 0..1, for the shape cut-out.
    void Polygon(const std::vector<engine::Vector2>& screen, const std::vector<engine::Vector2>& local,
                 engine::Color color, const ShapeStyle& style, const ClipRect& clip);
    // A line of text: `place` maps a point in pixels of the text (origin at the start of the baseline
    // box's bottom, y up) to the screen; pixelSize picks the rasterised size.
    void TextLine(std::string_view utf8, int pixelSize, engine::Color color,
                  const std::function<engine::Vector2(engine::Vector2)>& place, const ClipRect& clip);
    // Text whose line box starts at y (bottom of the line), aligned around x.
    void Text(std::string_view utf8, float x, float y, int pixelSize, engine::Color color,
              TextAlign align = TextAlign::Left);
    FontAtlas& font() { return font_; }

    // Draws and clears what was gathered, in runs of one texture each; `texture` turns a key of
    // ShapeStyle::texture into a GL texture (0 for none: the run draws as a plain fill). Returns the
    // number of draw calls made.
    int Flush(int screenWidth, int screenHeight, const std::function<GLuint(const void*)>& texture = {});
    size_t vertexCount() const { return vertices_.size(); }
    // Whether something gathered blurs the screen behind it: the renderer then hands Flush a copy.
    bool needsBackdrop() const { return needsBackdrop_; }
    // The copy of the screen behind the UI, for the blur; the time the heart trace scrolls by.
    void SetBackdrop(GLuint texture) { backdrop_ = texture; }
    void SetTime(float seconds) { time_ = seconds; }
    void Clear() {
        vertices_.clear();
        runs_.clear();
        needsBackdrop_ = false;
    }

private:
    struct Vertex {
        float x, y, u, v;
        float r, g, b, a;
        float lx, ly;
        float shape[4];
        float outline[4];
        float clip[4];
        float effect[4];
    };
    void Push(engine::Vector2 p, float u, float v, engine::Color c, engine::Vector2 local,
              const ShapeStyle& s, const ClipRect& clip);

    FontAtlas& font_;
    GlProgram program_;
    GLuint vao_ = 0, vbo_ = 0;
    std::vector<Vertex> vertices_;
    struct Run {
        size_t first;
        const void* texture;
    };
    std::vector<Run> runs_;
    void UseTexture(const void* texture);
    bool needsBackdrop_ = false;
    GLuint backdrop_ = 0;
    float time_ = 0;
};

} // namespace holdout::window
