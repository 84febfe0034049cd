// One revision of the renderer's post pass, built into the post-pass benchmark
// beside others: bench/post_pass_bench.sh compiles this once per revision with
// that revision's sources first on the include path and the renderer's
// namespace renamed (-Ddesktop=...), so several PostPass classes live in one
// program, and gives each a C entry point named by VARIANT_ID.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/desktop/gl_program.cpp"
#include "host/desktop/post_pass.cpp"

#define VARIANT_CAT2(a, b) a##b
#define VARIANT_CAT(a, b) VARIANT_CAT2(a, b)

// Creates the pass (exits on a shader error) when `pass` is null; otherwise
// draws one frame's post pass of a w x h picture into the window at (0, 0).
// The first two frames copy `source` (a framebuffer holding the picture) into
// the pass's two off-screen targets, which keep it: later frames are the pass
// alone.
extern "C" void* VARIANT_CAT(post_pass_frame_, VARIANT_ID)(void* pass, int w, int h,
                                                           unsigned source, int frame) {
    auto* p = static_cast<desktop::PostPass*>(pass);
    if (!p) {
        p = new desktop::PostPass;
        const std::string error = p->Init();
        if (!error.empty()) {
            std::fprintf(stderr, "post_pass_bench: %s\n", error.c_str());
            std::exit(1);
        }
        return p;
    }
    p->Begin(w, h);
    if (frame < 2) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    p->Hide({});
    p->End(0, 0);
    return p;
}
