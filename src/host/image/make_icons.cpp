// Draws the game's icon, a wrapped sweet, at the sizes the desktop menus use
// and as a scalable picture: make_icons OUTDIR writes OUTDIR/SIZE.png for 16
// to 512 pixels and OUTDIR/icon.svg. Run at build time, so no artwork file is
// kept.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/image/icon.h"
#include "host/image/png.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icons OUTDIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const std::vector<uint8_t> pixels = icon::Draw(size);
        const std::filesystem::path file = out / (std::to_string(size) + ".png");
        if (std::string err = png::Write(file, pixels.data(), size, size, 4); !err.empty()) {
            std::fprintf(stderr, "make_icons: %s\n", err.c_str());
            return 1;
        }
    }
    std::ofstream svg(out / "icon.svg", std::ios::binary);
    svg << icon::Svg();
    if (!svg.flush()) {
        std::fprintf(stderr, "make_icons: cannot write %s\n", (out / "icon.svg").c_str());
        return 1;
    }
    return 0;
}
