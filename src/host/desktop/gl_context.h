#pragma once
// The OpenGL context the game's window asks for, in one place: the
// benchmarks' stand-alone programs (bench/floor, bench/post_pass) ask for the
// same one, so that what they measure is what the game gets.
#include <SDL.h>

namespace desktop {

// OpenGL 3.3 core, double-buffered, a 24-bit depth buffer and no
// multisampling (the renderer anti-aliases the 3D picture in a post pass).
// Call after SDL_Init and before creating the window.
inline void RequestGameContext() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
}

}  // namespace desktop
