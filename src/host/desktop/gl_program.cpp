/*
 * Turns desktop GLSL text into linked GL programs and keeps their uniform locations. LinkProgram
 * passes both sources through Compile, which adapts the version header to the context, and reports
 * failure only through `error`. WithDefine makes a variant of a source before it is linked.
 */
#include "host/desktop/gl_program.h"

#include <array>
#include <cstring>
#include <string_view>

namespace desktop {

namespace {

// The shaders are written for desktop GL 3.3; an OpenGL ES 3.0 context (the
// browser's WebGL 2) takes the same bodies under GLSL ES 3.00's header.
std::string ShaderForContext(const char* src) {
    // Asked once, at the first compile, so a context must be current by then.
    static const bool es = [] {
        const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        return v && std::string_view(v).find("OpenGL ES") != std::string_view::npos;
    }();
    std::string text = src;
    const std::string_view desktop = "#version 330 core\n";
    if (es && text.starts_with(desktop))
        text.replace(0, desktop.size(),
                     "#version 300 es\nprecision highp float;\nprecision highp int;\n");
    return text;
}

GLuint Compile(GLenum type, const char* desktopSrc, std::string& error) {
    GLuint s = glCreateShader(type);
    const std::string text = ShaderForContext(desktopSrc);
    const char* src = text.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    // The shader is returned even on failure, so that LinkProgram can delete it.
    if (!ok) {
        std::array<char, 2048> log{};
        glGetShaderInfoLog(s, static_cast<GLsizei>(log.size()), nullptr, log.data());
        error = std::string("shader compile failed: ") + log.data();
    }
    return s;
}

}  // namespace

GLuint LinkProgram(const char* vs, const char* fs, std::string& error) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    // A failed compile makes the link fail too; its message is the useful one and is kept.
    if (!ok && error.empty()) {
        std::array<char, 2048> log{};
        glGetProgramInfoLog(p, static_cast<GLsizei>(log.size()), nullptr, log.data());
        error = std::string("shader link failed: ") + log.data();
    }
    // GL keeps an attached shader until its program is deleted.
    glDeleteShader(v);
    glDeleteShader(f);
    return p;
}

// The newest define lands above earlier ones. Without any line break, find gives npos, npos + 1
// wraps to 0, and the define goes to the very front.
std::string WithDefine(const char* source, const char* define) {
    std::string s = source;
    s.insert(s.find('\n') + 1, std::string("#define ") + define + "\n");
    return s;
}

void SetLinearClampFilters() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Stores the name's pointer, not its text, so names must outlive this object, as string literals
// do. A location of -1 is remembered as well.
GLint Uniforms::operator()(GLuint program, const char* name) const {
    for (auto& [p, n, loc] : known_)
        if (p == program && (n == name || std::strcmp(n, name) == 0)) return loc;
    GLint loc = glGetUniformLocation(program, name);
    known_.emplace_back(program, name, loc);
    return loc;
}

}  // namespace desktop
