// The renderer's post pass (anti-aliasing the 3D picture into the window)
// alone, several revisions of it in one program taking turns, over one
// picture: prints each revision's time a pass, its ratio to the first
// revision's (median of the rounds' ratios, so the machine's load moves both
// alike) and how many of its window pixels differ from the first's. Built and
// run by bench/post_pass_bench.sh; not part of the game.
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "host/desktop/gl_context.h"

// POST_PASS_VARIANTS lists X(id) for every revision built in.
#define X(id) extern "C" void* post_pass_frame_##id(void*, int, int, unsigned, int);
// The same list expands again in main to fill the table, so declarations and table entries follow
// one order.
POST_PASS_VARIANTS
#undef X

namespace {

using FrameFn = void* (*)(void*, int, int, unsigned, int);

struct Variant {
    const char* name;
    FrameFn frame;
    // Opaque object made by the entry point's first call, with a null pass, and handed back on
    // each later call.
    void* pass = nullptr;
    // Index of the next frame to draw. It runs on through warm-up and all rounds without a reset,
    // because an entry point copies the source picture only for indices below 2.
    int frames = 0;
    std::vector<double> ms;
    std::vector<unsigned char> pixels;
};

double Quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: post_pass_bench PICTURE.rgba W H PASSES ROUNDS [NAMES...]\n");
        return 2;
    }
    const int w = std::atoi(argv[2]), h = std::atoi(argv[3]);
    // At least one pass and one round, so the time a pass never divides by zero and Quantile
    // always has a value.
    const int passes = std::max(1, std::atoi(argv[4])), rounds = std::max(1, std::atoi(argv[5]));
    std::vector<unsigned char> picture(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    std::ifstream in(argv[1], std::ios::binary);
    if (w <= 0 || h <= 0 ||
        !in.read(reinterpret_cast<char*>(picture.data()),
                 static_cast<std::streamsize>(picture.size()))) {
        std::fprintf(stderr, "post_pass_bench: cannot read %d x %d RGBA pixels from %s\n", w, h,
                     argv[1]);
        return 1;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "post_pass_bench: %s\n", SDL_GetError());
        return 1;
    }
    // The game's window and context.
    desktop::RequestGameContext();
    SDL_Window* window = SDL_CreateWindow("post pass", 0, 0, w, h, SDL_WINDOW_OPENGL);
    SDL_GLContext gl = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!gl) {
        std::fprintf(stderr, "post_pass_bench: %s\n", SDL_GetError());
        return 1;
    }
    GLuint texture = 0, source = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, picture.data());
    glGenFramebuffers(1, &source);
    glBindFramebuffer(GL_FRAMEBUFFER, source);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);

    std::vector<Variant> variants;
    int named = 6;
// Names from the sixth argument on are used up in list order; once they run out, a revision is
// shown by its id.
#define X(id) variants.push_back({named < argc ? argv[named++] : #id, post_pass_frame_##id});
    POST_PASS_VARIANTS
#undef X
    for (Variant& v : variants) {
        v.pass = v.frame(nullptr, w, h, source, 0);
        // Frames 0 and 1 fill the pass's two off-screen targets with the picture; frame 2 is the
        // first to run on them alone.
        for (; v.frames < 3; ++v.frames) v.frame(v.pass, w, h, source, v.frames);
        glFinish();
        v.pixels.resize(picture.size());
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, v.pixels.data());
    }
    // Every revision runs once in each round, so ms[i] of any two revisions come from the same
    // round. The ratios below depend on that.
    for (int r = 0; r < rounds; ++r)
        for (Variant& v : variants) {
            // Waits for work still queued by the previous revision, which would otherwise be
            // charged to this one.
            glFinish();
            const auto t0 = std::chrono::steady_clock::now();
            for (int i = 0; i < passes; ++i, ++v.frames) {
                v.frame(v.pass, w, h, source, v.frames);
                glFlush();
            }
            // GL calls may return before their work is done, so the clock is read only after this
            // wait.
            glFinish();
            const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - t0;
            v.ms.push_back(took.count() / passes);
        }
    std::printf("%d x %d, %d rounds of %d passes; ms a pass, median (quartiles)\n", w, h, rounds,
                passes);
    for (Variant& v : variants) {
        std::vector<double> ratio;
        for (size_t i = 0; i < v.ms.size(); ++i) ratio.push_back(v.ms[i] / variants[0].ms[i]);
        long differ = 0;
        for (size_t i = 0; i < v.pixels.size(); i += 4)
            differ += !std::equal(&v.pixels[i], &v.pixels[i + 3], &variants[0].pixels[i]);
        std::printf("%-24s %6.3f (%.3f to %.3f) ms  x%.3f (%.3f to %.3f)  %ld pixels differ\n",
                    v.name, Quantile(v.ms, 0.5), Quantile(v.ms, 0.25), Quantile(v.ms, 0.75),
                    Quantile(ratio, 0.5), Quantile(ratio, 0.25), Quantile(ratio, 0.75), differ);
    }
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
