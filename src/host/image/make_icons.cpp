// Draws the game's icon, a wrapped sweet. Run at build time, so no artwork
// file is kept.
//   make_icons OUTDIR     OUTDIR/SIZE.png for 16 to 512 pixels and OUTDIR/icon.svg
//                         (the desktop's)
//   make_icons OUTDIR SIZE... [--maskable SIZE...]
//                         OUTDIR/SIZE.png for each SIZE and, for each size after
//                         --maskable, OUTDIR/maskable-SIZE.png (the browser's)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "host/image/icon.h"
#include "host/image/png.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_icons OUTDIR [SIZE... [--maskable SIZE...]]\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    // (size, maskable)
    std::vector<std::pair<int, bool>> wanted;
    bool maskable = false;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--maskable") {
            maskable = true;
            continue;
        }
        char* end = nullptr;
        const long size = std::strtol(arg.c_str(), &end, 10);
        if (arg.empty() || *end || size < 16 || size > 1024) {
            std::fprintf(stderr, "make_icons: '%s' is not a size from 16 to 1024\n", arg.c_str());
            return 2;
        }
        wanted.emplace_back(static_cast<int>(size), maskable);
    }
    const bool desktop = wanted.empty();
    if (desktop)
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) wanted.emplace_back(size, false);
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    for (auto [size, mask] : wanted) {
        const std::vector<uint8_t> pixels = icon::Draw(size, mask);
        const std::filesystem::path file =
            out / ((mask ? "maskable-" : "") + std::to_string(size) + ".png");
        if (std::string err = png::Write(file, pixels.data(), size, size, 4); !err.empty()) {
            std::fprintf(stderr, "make_icons: %s\n", err.c_str());
            return 1;
        }
    }
    if (!desktop) return 0;
    std::ofstream svg(out / "icon.svg", std::ios::binary);
    svg << icon::Svg();
    if (!svg.flush()) {
        std::fprintf(stderr, "make_icons: cannot write %s\n", (out / "icon.svg").c_str());
        return 1;
    }
    return 0;
}
