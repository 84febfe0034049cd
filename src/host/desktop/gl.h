#pragma once
// The OpenGL entry points, resolved at run time by libepoxy from whatever
// desktop GL driver the context came from. Include this, never a GL header.
#include <epoxy/gl.h>

#include <string>

namespace desktop {

// Logs which renderer and GL version the current context got; returns an
// error when it is older than the 3.3 the renderer needs, else "".
std::string CheckGlContext();

}  // namespace desktop
