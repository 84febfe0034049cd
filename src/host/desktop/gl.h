#pragma once
// The OpenGL entry points. On the desktop libepoxy resolves them at run time
// from whatever GL driver the context came from; in the browser emscripten's
// WebGL bindings provide them. Include this, never a GL header.
#ifdef __EMSCRIPTEN__
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#else
#include <epoxy/gl.h>
#endif

#include <string>

namespace desktop {

// Logs which renderer and GL version the current context got; on the
// desktop, returns an error when it is older than the 3.3 the renderer
// needs, else "".
std::string CheckGlContext();

}  // namespace desktop
