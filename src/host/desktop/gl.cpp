/*
 * Logs what the current GL context is and turns a desktop context that is too old into an error
 * text.
 */
#include "host/desktop/gl.h"

#include "platform/engine/log.h"

namespace desktop {

namespace {
std::string Text(GLenum name) {
    // glGetString can return null, from which a std::string must not be built.
    const auto* s = reinterpret_cast<const char*>(glGetString(name));
    return s ? s : "unknown";
}
}  // namespace

std::string CheckGlContext() {
    engine::Log::Info("OpenGL renderer: " + Text(GL_RENDERER) + " (" + Text(GL_VENDOR) +
                      "), version " + Text(GL_VERSION));
#ifdef __EMSCRIPTEN__
    return {};
#else
    const int version = epoxy_gl_version();  // 33 for 3.3
    if (epoxy_is_desktop_gl() == 0 || version < 33)
        return "the OpenGL driver gives version " + Text(GL_VERSION) +
               "; the game needs desktop OpenGL 3.3 or later";
    return {};
#endif
}

}  // namespace desktop
