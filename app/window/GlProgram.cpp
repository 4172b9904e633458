/*
 * Turns a vertex and a fragment source into one linked program. Build sends each stage through
 * Compile, links the two results, and keeps the program id, which the destructor frees. Both need
 * a current GL context.
 */
#include "app/window/GlProgram.h"

#include "app/window/Shaders.h"

#include <stdexcept>
#include <vector>

namespace holdout::window {
namespace {

// GL joins the two strings in order, so the shared header comes before the stage's own text. The
// caller owns the returned shader.
GLuint Compile(const std::string& name, GLenum stage, const char* source) {
    GLuint s = glCreateShader(stage);
    const char* parts[2] = {shaders::kHeader, source};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &length);
        // At least one zero byte, so an empty log still reads as a valid empty string below.
        std::vector<char> log(static_cast<size_t>(length > 1 ? length : 1));
        glGetShaderInfoLog(s, length, nullptr, log.data());
        glDeleteShader(s);
        throw std::runtime_error("shader " + name +
                                 (stage == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                                 " does not compile: " + log.data());
    }
    return s;
}

} // namespace

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

void GlProgram::Build(const std::string& name, const char* vertexSource, const char* fragmentSource) {
    GLuint vs = Compile(name, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    // Attached shaders are only marked here; GL frees them once the program goes.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<size_t>(length > 1 ? length : 1));
        glGetProgramInfoLog(id_, length, nullptr, log.data());
        throw std::runtime_error("shader " + name + " does not link: " + log.data());
    }
}

} // namespace holdout::window
