/*
 * Turns a block of pixels in memory into a complete PNG and saves it. Encode puts a filter byte
 * before each row, ZlibStore wraps the result as a zlib stream, and Chunk frames each piece with
 * its length and checksum. The whole file is built in memory before Write opens the path, so the
 * output is slightly larger than the raw pixels.
 */
#pragma once
// A small PNG encoder for screenshots: 8-bit RGB or RGBA, rows filtered with
// "none" and wrapped in stored (uncompressed) deflate blocks, so it needs no
// compression library. Header-only so the unit tests can reach it.
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace desktop::png {

// Handles a byte at a time through a table built on the first call. The value is inverted on entry
// and exit, so an earlier result passed as `crc` continues the same checksum over the next bytes.
inline uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

// Reducing at every byte keeps both sums below 65521, so each fits its 16 bits of the result. A
// single byte of 1 gives a = 2 and b = 2, hence 0x00020002.
inline uint32_t Adler32(const uint8_t* data, size_t size) {
    uint32_t a = 1, b = 0;
    for (size_t i = 0; i < size; ++i) {
        a = (a + data[i]) % 65521u;
        b = (b + a) % 65521u;
    }
    return (b << 16) | a;
}

// A zlib stream of stored blocks holding `raw`.
inline std::vector<uint8_t> ZlibStore(const std::vector<uint8_t>& raw) {
    // The zlib header: deflate with a 32 KB window. Read as one big-endian number the two bytes
    // must divide by 31, so they cannot be changed singly.
    std::vector<uint8_t> out{0x78, 0x01};
    size_t pos = 0;
    // The body runs at least once, so empty input still gets the final block a valid stream needs.
    do {
        // A stored block's length has 16 bits. 70000 bytes become blocks of 65535 and 4465, the
        // second marked last.
        size_t n = std::min<size_t>(65535, raw.size() - pos);
        bool last = pos + n == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<uint8_t>(n & 0xFF));
        out.push_back(static_cast<uint8_t>(n >> 8));
        // The length again with its bits inverted, low byte first like the length itself: 4465 is
        // 71 11, then 8E EE in hex.
        out.push_back(static_cast<uint8_t>(~n & 0xFF));
        out.push_back(static_cast<uint8_t>((~n >> 8) & 0xFF));
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
                   raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
        pos += n;
    } while (pos < raw.size());
    // The checksum covers the raw bytes without the block headers, and goes out high byte first,
    // unlike the lengths.
    uint32_t adler = Adler32(raw.data(), raw.size());
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(adler >> s));
    return out;
}

// PNG stores its integers high byte first: 720 becomes 00 00 02 D0.
inline void PutU32(std::vector<uint8_t>& v, uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s));
}

inline void Chunk(std::vector<uint8_t>& file, const char type[4],
                  const std::vector<uint8_t>& body) {
    PutU32(file, static_cast<uint32_t>(body.size()));
    // Taken after the length is written, because the CRC covers the type and body but not the
    // length.
    size_t start = file.size();
    file.insert(file.end(), type, type + 4);
    file.insert(file.end(), body.begin(), body.end());
    PutU32(file, Crc32(file.data() + start, file.size() - start));
}

// `pixels` holds `height` rows of `width` * channels bytes, top row first.
inline std::vector<uint8_t> Encode(const uint8_t* pixels, int width, int height, int channels) {
    const size_t stride = static_cast<size_t>(width) * static_cast<size_t>(channels);
    std::vector<uint8_t> raw;
    raw.reserve((stride + 1) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        const uint8_t* row = pixels + stride * static_cast<size_t>(y);
        raw.insert(raw.end(), row, row + stride);
    }
    std::vector<uint8_t> file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    PutU32(ihdr, static_cast<uint32_t>(width));
    PutU32(ihdr, static_cast<uint32_t>(height));
    ihdr.push_back(8);                      // bit depth
    // Any count but 4 is labelled RGB, so `channels` has to be 3 or 4 to match the row size.
    ihdr.push_back(channels == 4 ? 6 : 2);  // colour type: RGBA or RGB
    // Deflate compression, the standard filter set and no interlacing.
    ihdr.push_back(0);
    ihdr.push_back(0);
    ihdr.push_back(0);
    Chunk(file, "IHDR", ihdr);
    Chunk(file, "IDAT", ZlibStore(raw));
    Chunk(file, "IEND", {});
    return file;
}

// Writes the file; returns an empty string or what went wrong.
inline std::string Write(const std::filesystem::path& path, const uint8_t* pixels, int width,
                         int height, int channels) {
    std::vector<uint8_t> bytes = Encode(pixels, width, height, channels);
    std::FILE* f = std::fopen(path.string().c_str(), "wb");
    if (!f) return "cannot open '" + path.string() + "' for writing";
    size_t written = std::fwrite(bytes.data(), 1, bytes.size(), f);
    // Closing flushes buffered bytes and can itself fail, so its result counts as part of the
    // write.
    bool closed = std::fclose(f) == 0;
    if (written != bytes.size() || !closed) return "cannot write '" + path.string() + "'";
    return {};
}

}  // namespace desktop::png
