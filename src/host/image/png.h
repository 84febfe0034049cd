#pragma once
// PNG files of 8-bit RGB or RGBA pixels (screenshots, the icons), compressed
// by stb_image_write. The one place the game writes images.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace png {

// `pixels` holds `height` rows of `width` * channels bytes, top row first;
// channels is 3 or 4. Empty when the encoder fails.
std::vector<uint8_t> Encode(const uint8_t* pixels, int width, int height, int channels);

// Writes the file; returns an empty string or what went wrong.
std::string Write(const std::filesystem::path& path, const uint8_t* pixels, int width, int height,
                  int channels);

}  // namespace png
