/*
 * Compresses raw pixel rows to PNG in memory, then optionally saves them: Write calls Encode
 * before opening the file, so a picture that cannot be encoded leaves an existing file untouched.
 */
#include "host/image/png.h"

#include <cstdio>
#include <cstdlib>

// Debian's libstb carries the compiled encoder; a build without it (the web
// one) compiles it in here instead.
#ifdef CONFECTORY_STB_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#endif
#include <stb_image_write.h>

namespace png {

namespace {
// The encoder's output callback: context is Encode's vector, and appending keeps the chunks in
// order however many there are.
void Append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

std::vector<uint8_t> Encode(const uint8_t* pixels, int width, int height, int channels) {
    std::vector<uint8_t> out;
    if (!pixels || width <= 0 || height <= 0 || (channels != 3 && channels != 4)) return out;
    // The last argument is the row stride, with no padding: 16 RGBA pixels take 64 bytes.
    if (stbi_write_png_to_func(Append, &out, width, height, channels, pixels, width * channels) ==
        0)
        out.clear();
    return out;
}

std::string Write(const std::filesystem::path& path, const uint8_t* pixels, int width, int height,
                  int channels) {
    std::vector<uint8_t> bytes = Encode(pixels, width, height, channels);
    if (bytes.empty())
        return "cannot encode a " + std::to_string(width) + "x" + std::to_string(height) +
               " image as PNG";
    std::FILE* f = std::fopen(path.string().c_str(), "wb");
    if (!f) return "cannot open '" + path.string() + "' for writing";
    size_t written = std::fwrite(bytes.data(), 1, bytes.size(), f);
    // Closing flushes buffered bytes, so a full disk may show only here; it comes before the check
    // so the handle is released either way.
    bool closed = std::fclose(f) == 0;
    if (written != bytes.size() || !closed) return "cannot write '" + path.string() + "'";
    return {};
}

}  // namespace png
