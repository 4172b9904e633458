#pragma once
// Compiling and linking GLSL programs; errors name the shader and carry the driver's log.
#include <epoxy/gl.h>

#include <string>

namespace holdout::window {

class GlProgram {
public:
    GlProgram() = default;
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;
    ~GlProgram();

    // Throws std::runtime_error naming `name` when a stage does not compile or the program does not link.
    void Build(const std::string& name, const char* vertexSource, const char* fragmentSource);
    void Use() const { glUseProgram(id_); }
    GLint Uniform(const char* name) const { return glGetUniformLocation(id_, name); }
    GLuint id() const { return id_; }

private:
    GLuint id_ = 0;
};

} // namespace holdout::window
