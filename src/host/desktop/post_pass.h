#pragma once
// The 3D picture is drawn into an off-screen target of the game area's size
// and then copied to the window through an anti-aliasing pass (FXAA: edges
// found from the luminance of neighbouring pixels are blended along their
// direction). This replaces multisampling, which costs a software renderer
// four samples' memory and resolve on every pixel, with a copy that marks
// the edge pixels and a filter that runs on those alone.
#include <array>
#include <string>
#include <vector>

#include "host/desktop/gl.h"  // the one GL header
#include "host/desktop/gl_program.h"
#include "host/desktop/layout.h"

namespace desktop {

class PostPass {
  public:
    PostPass() = default;
    ~PostPass();
    PostPass(const PostPass&) = delete;
    PostPass& operator=(const PostPass&) = delete;

    std::string Init();
    // Binds an off-screen target (resized to w x h) with the viewport over it.
    // There are two, taken in turn, so a frame can be drawn into one while the
    // frame before it is still being copied out of the other.
    void Begin(int w, int h);
    // Marks rectangles of the target (its pixels) as hidden by what will be
    // drawn over the window there: its depth is set to the nearest, so no
    // solid is shaded there. Call after clearing the target.
    void Hide(const std::vector<Rect>& hidden);
    // Draws the target, anti-aliased, into the window's framebuffer at (x, y),
    // but for the rectangles given to Hide; leaves the window's framebuffer
    // bound. Overwrites the window's depth where it draws (its edge marks).
    void End(int x, int y);

  private:
    // A vertex array over a buffer of triangles in viewport units (0 to 1).
    struct Shapes {
        GLuint vao = 0, vbo = 0;
        GLsizei count = 0;
        std::vector<float> xy;
        void Set(const std::vector<Rect>& rects, float w, float h);
    };
    void Release();
    void Run(GLuint program);
    GLuint program_ = 0, edges_ = 0, near_ = 0;
    Shapes hidden_, shown_;
    std::vector<Rect> hiddenRects_;
    struct Target {
        GLuint fbo = 0, color = 0, depth = 0;
    };
    std::array<Target, 2> targets_{};
    size_t slot_ = 0;
    int w_ = 0, h_ = 0;
    Uniforms u_;
};

}  // namespace desktop
