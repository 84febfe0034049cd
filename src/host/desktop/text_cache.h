#pragma once
// Lines of text as textures, made with the game's fonts and kept while they
// are in use (money texts change every frame, so unused ones are dropped).
#include <SDL_ttf.h>

#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <map>
#include <string>

#include "host/desktop/gl.h"  // the one GL header

namespace desktop {

struct TextTexture {
    GLuint texture = 0;
    int w = 0, h = 0;
    uint64_t lastUsed = 0;
};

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
    const TextTexture* Line(const std::string& s, int px, bool bold);
    // One line measured in pixels of size `px`; false without the font.
    bool Measure(const std::string& line, int px, bool bold, glm::vec2& size);

  private:
    TTF_Font* Font(int px, bool bold);
    void Evict();

    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    std::filesystem::path regularPath_, boldPath_;
    std::map<std::string, TextTexture> texts_;
    uint64_t frame_ = 0;
};

}  // namespace desktop
