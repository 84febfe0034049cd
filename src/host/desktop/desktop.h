#pragma once
// The desktop game host: an SDL2 window with OpenGL 3.3, the frame loop, input,
// audio and screenshots around one engine running the game.
#include <cstdint>
#include <filesystem>
#include <optional>

namespace desktop {

struct Options {
    std::filesystem::path dataDir;
    int width = 720;
    int height = 1280;
    // Write a PNG of the window after `screenshotAfter` seconds of real time, then quit.
    std::optional<std::filesystem::path> screenshot;
    double screenshotAfter = 0;
    uint64_t seed = 1;
};

// Runs the game in a window until it is closed; returns the process exit status.
// Environment: CONFECTORY_ASSETS (the assets folder), CONFECTORY_BENCH_FRAMES=N
// (run N frames, print the mean frame time, quit), CONFECTORY_UI_DUMP=FILE
// (keep FILE up to date with where the buttons on the window are).
int Run(const Options& options);

}  // namespace desktop
