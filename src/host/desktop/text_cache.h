#pragma once
// Lines of text as textures, made with the game's fonts and kept while they
// are in use (money texts change every frame, so unused ones are dropped).
// Most lines share one texture (a sheet, refilled from empty when it runs
// full; a frame's lines in one of two, the next frame's in the other), so
// the overlay's texts draw together; a line drawn while the 3D
// picture is being drawn gets a texture of its own, as writing into a
// texture that queued drawing still reads would wait for that drawing.
#include <SDL_ttf.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <string>

#include "host/desktop/gl.h"  // the one GL header

namespace desktop {

struct TextTexture {
    GLuint texture = 0;
    int w = 0, h = 0;
    // The line in its texture: left, bottom, right, top (rows run top down).
    glm::vec4 uv{0, 1, 1, 0};
    bool own = true;
    uint64_t lastUsed = 0;
};

enum class TextStore { Shared, Own };

class TextCache {
  public:
    TextCache() = default;
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // Checks that both fonts open. Returns "" or the error.
    std::string Open(const std::filesystem::path& regular, const std::filesystem::path& bold);
    // Counts frames for the eviction of unused lines.
    void NextFrame();
    // One line, white on clear, `px` pixels high; null when it cannot be made.
    const TextTexture* Line(const std::string& s, int px, bool bold,
                            TextStore store = TextStore::Shared);
    // One line measured in pixels of size `px`; false without the font.
    bool Measure(const std::string& line, int px, bool bold, glm::vec2& size);

  private:
    TTF_Font* Font(int px, bool bold);
    void Evict();
    // Drops the lines `drop` picks, and the textures of their own.
    void ForgetWhere(const std::function<bool(const TextTexture&)>& drop);
    // A place for a w x h picture in the sheet; false when it is full.
    bool Place(int w, int h, int& x, int& y);

    static constexpr int kSheet = 1024;
    // Two sheets, a frame's lines in one and the next frame's in the other:
    // a frame's lines are written while the frame before may still be drawn.
    struct Sheet {
        GLuint texture = 0;
        int shelfX = 0, shelfY = 0, shelfH = 0;  // the open shelf: where it is filled to
    };
    std::array<Sheet, 2> sheets_{};
    size_t sheet_ = 0;  // this frame's

    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    std::filesystem::path regularPath_, boldPath_;
    std::map<std::string, TextTexture> texts_;
    uint64_t frame_ = 0;
};

}  // namespace desktop
