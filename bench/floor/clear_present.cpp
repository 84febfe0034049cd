// The floor of a window's frame: an SDL2 + OpenGL 3.3 program that only
// clears and presents, in the same kind of window and context as the game's
// (double-buffered, 24-bit depth, no multisampling, no vsync). It prints its
// mean frame interval in the line format the game's benchmark uses.
// Built and run by bench/desktop_frame_bench.sh; not part of the game.
#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/desktop/gl_context.h"

int main(int argc, char** argv) {
    const long frames = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 600;
    int w = 720, h = 1280;
    if (argc > 2 && std::sscanf(argv[2], "%dx%d", &w, &h) != 2) return 2;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "clear_present: %s\n", SDL_GetError());
        return 1;
    }
    desktop::RequestGameContext();
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    SDL_GLContext gl = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!gl) {
        std::fprintf(stderr, "clear_present: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(0);
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    double workTotal = 0, frameTotal = 0;
    uint64_t last = SDL_GetPerformanceCounter();
    for (long i = 0; i <= frames; ++i) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        const uint64_t now = SDL_GetPerformanceCounter();
        const double delta = static_cast<double>(now - last) / freq;
        last = now;
        glViewport(0, 0, w, h);
        glClearColor(0.55f, 0.75f, 0.95f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glFinish();
        const double work = static_cast<double>(SDL_GetPerformanceCounter() - now) / freq;
        if (i > 0) {
            workTotal += work;
            frameTotal += delta;
        }
        SDL_GL_SwapWindow(window);
    }
    std::printf(
        "floor: %ld frames, mean frame work (clear, finish) %.3f ms, mean frame interval %.3f "
        "ms\n",
        frames, workTotal / static_cast<double>(frames) * 1e3,
        frameTotal / static_cast<double>(frames) * 1e3);
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
