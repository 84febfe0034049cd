/*
 * Settles in Open whether parts of the back buffer can be copied to the front, which holds when
 * the current GLX context draws straight into this X11 window and the display has the copy
 * extension. Show then takes that path or swaps the whole window. An early return in Open leaves
 * swapping as the choice.
 */
#include "host/desktop/present.h"

#include <SDL_syswm.h>

#include <cmath>

#if defined(SDL_VIDEO_DRIVER_X11) && !defined(__EMSCRIPTEN__)
#include <epoxy/glx.h>
#define CONFECTORY_GLX 1
#endif

namespace desktop {

void Presenter::Open(SDL_Window* window) {
    parts_ = false;
#ifdef CONFECTORY_GLX
    SDL_SysWMinfo info;
    // SDL reads this version to know the struct's layout, and the query fails without it.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    // Drawn through GLX (not EGL), into this very window.
    if (!display || !glXGetCurrentContext() || glXGetCurrentDisplay() != display) return;
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (!drawable || drawable != info.info.x11.window) return;
    if (!epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_MESA_copy_sub_buffer"))
        return;
    display_ = display;
    drawable_ = drawable;
    parts_ = true;
#else
    (void)window;
#endif
}

void Presenter::Show(SDL_Window* window, const Rect& part) {
#ifdef CONFECTORY_GLX
    if (parts_) {
        // Rounded outward to whole pixels: x 10.4 with width 5.2 becomes x 10, width 6.
        const int x = static_cast<int>(std::floor(part.x)),
                  y = static_cast<int>(std::floor(part.y));
        const int w = static_cast<int>(std::ceil(part.x + part.w)) - x;
        const int h = static_cast<int>(std::ceil(part.y + part.h)) - y;
        if (w > 0 && h > 0)
            glXCopySubBufferMESA(static_cast<Display*>(display_), drawable_, x, y, w, h);
        return;
    }
#endif
    (void)part;
    SDL_GL_SwapWindow(window);
}

}  // namespace desktop
