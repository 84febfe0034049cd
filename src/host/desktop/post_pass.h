#pragma once
// The 3D picture is drawn into an off-screen target of the game area's size
// and then copied to the window through an anti-aliasing pass (FXAA: edges
// found from the luminance of neighbouring pixels are blended along their
// direction). This replaces multisampling, which costs a software renderer
// four samples' memory and resolve on every pixel, with a copy that marks
// the edge pixels and a filter that runs on those alone.
#include <string>

#include "host/desktop/gl.h"  // the one GL header
#include "host/desktop/gl_program.h"

namespace desktop {

class PostPass {
  public:
    PostPass() = default;
    ~PostPass();
    PostPass(const PostPass&) = delete;
    PostPass& operator=(const PostPass&) = delete;

    std::string Init();
    // Binds the off-screen target (resized to w x h) with the viewport over it.
    void Begin(int w, int h);
    // Draws the target, anti-aliased, into the window's framebuffer at (x, y);
    // leaves the window's framebuffer bound. Overwrites the window's depth
    // over that rectangle (its edge marks).
    void End(int x, int y);

  private:
    void Release();
    void Run(GLuint program);
    GLuint program_ = 0, edges_ = 0, vao_ = 0;
    GLuint fbo_ = 0, color_ = 0, depth_ = 0;
    int w_ = 0, h_ = 0;
    Uniforms u_;
};

}  // namespace desktop
