#pragma once
// Showing the window's back buffer: the whole of it by swapping, or only a
// part of it by copying that part to the front (GLX_MESA_copy_sub_buffer).
// A copy leaves the back buffer as it was, so the next frame need redraw
// only what changed; a swap leaves it undefined.
#include <SDL.h>

#include "host/desktop/layout.h"

namespace desktop {

class Presenter {
  public:
    // Looks for a way to show parts of `window`: an X11 window drawn through
    // GLX that can copy a part of its back buffer to the front. Call with
    // the window's context current.
    void Open(SDL_Window* window);
    bool CanShowParts() const { return parts_; }
    // Shows `part` (window pixels, origin bottom left) of the back buffer,
    // nothing when it is empty; without a way to show parts, swaps.
    void Show(SDL_Window* window, const Rect& part);

  private:
    bool parts_ = false;
    void* display_ = nullptr;
    unsigned long drawable_ = 0;
};

}  // namespace desktop
