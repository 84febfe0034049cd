#include "host/desktop/text_cache.h"

#include <algorithm>

namespace desktop {

TextCache::~TextCache() {
    for (auto& [k, t] : texts_) glDeleteTextures(1, &t.texture);
    for (auto& [k, f] : fonts_) TTF_CloseFont(f);
}

std::string TextCache::Open(const std::filesystem::path& regular,
                            const std::filesystem::path& bold) {
    regularPath_ = regular;
    boldPath_ = bold;
    for (const auto& p : {regularPath_, boldPath_}) {
        TTF_Font* f = TTF_OpenFont(p.string().c_str(), 24);
        if (!f) return "cannot load the font '" + p.string() + "': " + TTF_GetError();
        TTF_CloseFont(f);
    }
    return {};
}

void TextCache::NextFrame() {
    ++frame_;
    if (frame_ % 120 == 0) Evict();
}

TTF_Font* TextCache::Font(int px, bool bold) {
    px = std::clamp(px, 4, 400);
    auto key = std::make_pair(px, bold);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont((bold ? boldPath_ : regularPath_).string().c_str(), px);
    fonts_[key] = f;
    return f;
}

bool TextCache::Measure(const std::string& line, int px, bool bold, glm::vec2& size) {
    TTF_Font* font = Font(px, bold);
    int w = 0, h = 0;
    if (!font || TTF_SizeUTF8(font, line.c_str(), &w, &h) != 0) return false;
    size = {static_cast<float>(w), static_cast<float>(h)};
    return true;
}

const TextTexture* TextCache::Line(const std::string& s, int px, bool bold) {
    std::string key = std::to_string(px) + (bold ? "b|" : "r|") + s;
    if (auto it = texts_.find(key); it != texts_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    TTF_Font* font = Font(px, bold);
    if (!font) return nullptr;
    SDL_Surface* surf = TTF_RenderUTF8_Blended(font, s.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surf) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(surf);
    if (!rgba) return nullptr;
    if (texts_.size() > 600) Evict();
    TextTexture t;
    t.w = rgba->w;
    t.h = rgba->h;
    t.lastUsed = frame_;
    glGenTextures(1, &t.texture);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.w, t.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    SDL_FreeSurface(rgba);
    return &texts_.emplace(key, t).first->second;
}

// Drops the textures not used for a while.
void TextCache::Evict() {
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (it->second.lastUsed + 30 < frame_) {
            glDeleteTextures(1, &it->second.texture);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace desktop
