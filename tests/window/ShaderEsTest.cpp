// The renderer's programs stay inside OpenGL ES 3.0 / WebGL 2: each one, under the ES header, compiles with
// the reference GLSL compiler, so that a phone or browser build needs another header and context only.
#include "app/window/Shaders.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
namespace shaders = holdout::window::shaders;

// The header the browser build compiles them under.
constexpr const char* kEsHeader = shaders::kEsHeader;

TEST(ShadersForPhones, EveryProgramCompilesAsGlslEs300) {
    ASSERT_EQ(std::system("command -v glslangValidator >/dev/null 2>&1"), 0)
        << "glslangValidator is not installed (apt-get install glslang-tools)";
    const fs::path dir = fs::temp_directory_path() / ("holdout_glsl_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Stage {
        const char* name;
        const char* source;
        const char* kind; // the compiler picks the stage by the file's extension
    };
    const Stage stages[] = {
        {"lit", shaders::kLitVertex, "vert"},           {"lit", shaders::kLitFragment, "frag"},
        {"shadow", shaders::kShadowVertex, "vert"},     {"shadow", shaders::kShadowFragment, "frag"},
        {"particle", shaders::kParticleVertex, "vert"}, {"particle", shaders::kParticleFragment, "frag"},
        {"unlit", shaders::kUnlitVertex, "vert"},       {"unlit", shaders::kUnlitFragment, "frag"},
        {"ui", shaders::kUiVertex, "vert"},             {"ui", shaders::kUiFragment, "frag"},
        {"post", shaders::kPostVertex, "vert"},         {"post", shaders::kPostFragment, "frag"},
    };
    for (const Stage& s : stages) {
        const fs::path file = dir / (std::string(s.name) + "." + s.kind);
        std::ofstream(file) << kEsHeader << s.source;
        const std::string cmd = "glslangValidator '" + file.string() + "' 2>&1";
        FILE* pipe = popen(cmd.c_str(), "r");
        std::string out;
        std::array<char, 1024> buf;
        size_t n;
        while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
        EXPECT_EQ(pclose(pipe), 0) << s.name << " (" << s.kind << "):\n" << out;
    }
    fs::remove_all(dir);
}

} // namespace
