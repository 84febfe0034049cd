#pragma once
// The game's icon, a wrapped sweet: drawn as pixels (the desktop's icon
// files, the window's own icon) or as an SVG picture of the same shapes.
#include <cstdint>
#include <string>
#include <vector>

namespace icon {

// The game's one reverse-DNS id: the desktop entry, the metainfo and the icon
// files are named after it, and the window's class is it, so that a dock
// matches the running window with its menu entry.
inline constexpr const char* kAppId = "io.github.confectory.confectory";

// size x size RGBA pixels, top row first, unpremultiplied (as PNG keeps them).
// `maskable`: the sweet smaller, inside the middle circle a phone's home screen
// keeps whatever shape it cuts, on an opaque square (the browser build's).
std::vector<uint8_t> Draw(int size, bool maskable = false);

// The same icon as a scalable SVG document (256 x 256 units).
std::string Svg();

}  // namespace icon
