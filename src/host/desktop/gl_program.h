#pragma once
// GL programs from shader text: compiled for the context in use (desktop GL
// 3.3, or OpenGL ES 3.0 in the browser), linked, and their uniforms looked
// up once per program and name.
#include <string>
#include <tuple>
#include <vector>

#include "host/desktop/gl.h"  // the one GL header

namespace desktop {

// Links a program from desktop GLSL 3.30 sources; on failure `error` says why.
GLuint LinkProgram(const char* vertex, const char* fragment, std::string& error);

// A shader's second form: `define` defined right after its version line.
std::string WithDefine(const char* source, const char* define);

// The bound 2D texture filtered linearly and clamped to its edges.
void SetLinearClampFilters();

// GL takes offsets into the bound buffer as pointers.
inline const void* BufferOffset(size_t bytes) {
    return reinterpret_cast<const void*>(bytes);  // NOLINT(performance-no-int-to-ptr)
}

// Uniform locations, remembered after their first look-up.
class Uniforms {
  public:
    GLint operator()(GLuint program, const char* name) const;

  private:
    mutable std::vector<std::tuple<GLuint, const char*, GLint>> known_;
};

}  // namespace desktop
