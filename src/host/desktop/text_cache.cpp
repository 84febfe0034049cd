/*
 * Turns lines of text into textures and keeps them for reuse, keyed by size, weight, storage and
 * the text itself. Shared lines are packed into a few large sheets in rows, while others get a
 * texture of their own. The sheet in use changes with each NextFrame, which is also where a nearly
 * full one is emptied. Dropping a shared line frees only its entry; its space comes back when the
 * whole sheet restarts. Open has to supply the font paths before lines can be measured or drawn.
 */
#include "host/desktop/text_cache.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/desktop/gl_program.h"

namespace desktop {

TextCache::~TextCache() {
    // Shared entries only borrow their sheet's texture, which the next loop deletes once. The GL
    // context must still be current here.
    for (auto& [k, t] : texts_)
        if (t.own) glDeleteTextures(1, &t.texture);
    for (Sheet& sheet : sheets_) glDeleteTextures(1, &sheet.texture);
    for (auto& [k, f] : fonts_) TTF_CloseFont(f);
}

std::string TextCache::Open(const std::filesystem::path& regular,
                            const std::filesystem::path& bold) {
    regularPath_ = regular;
    boldPath_ = bold;
    for (const auto& p : {regularPath_, boldPath_}) {
        // Opened only to prove that the file loads; Font opens it again at each size asked for.
        TTF_Font* f = TTF_OpenFont(p.string().c_str(), 24);
        if (!f) return "cannot load the font '" + p.string() + "': " + TTF_GetError();
        TTF_CloseFont(f);
    }
    return {};
}

void TextCache::NextFrame() {
    ++frame_;
    if (frame_ % 120 == 0) Evict();
    // Between frames, when nothing drawn still reads it: a sheet that is
    // nearly full starts again from empty.
    sheet_ = (sheet_ + 1) % sheets_.size();
    Sheet& sheet = sheets_[sheet_];
    if (sheet.shelfY > kSheet * 7 / 8) {
        // The entries must go before the shelves reset, or a cached line would show whatever is
        // written over its pixels next.
        ForgetWhere([&](const TextTexture& t) { return !t.own && t.texture == sheet.texture; });
        sheet.shelfX = sheet.shelfY = sheet.shelfH = 0;
    }
}

void TextCache::ForgetWhere(const std::function<bool(const TextTexture&)>& drop) {
    std::erase_if(texts_, [&](const auto& entry) {
        const TextTexture& t = entry.second;
        if (!drop(t)) return false;
        if (t.own) glDeleteTextures(1, &t.texture);
        return true;
    });
}

bool TextCache::Place(int w, int h, int& x, int& y) {
    Sheet& s = sheets_[sheet_];
    if (w > kSheet || h > kSheet) return false;
    if (s.shelfX + w > kSheet) {  // a new shelf above the open one
        s.shelfY += s.shelfH;
        s.shelfX = s.shelfH = 0;
    }
    if (s.shelfY + h > kSheet) return false;
    x = s.shelfX;
    y = s.shelfY;
    s.shelfX += w;
    s.shelfH = std::max(s.shelfH, h);
    return true;
}

TTF_Font* TextCache::Font(int px, bool bold) {
    px = std::clamp(px, 4, 400);
    auto key = std::make_pair(px, bold);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont((bold ? boldPath_ : regularPath_).string().c_str(), px);
    // A failed open is stored as null too, so it is not tried again for that size and weight.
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

// Returns null when the font or the rendering fails, and caches nothing then. The pointer holds
// only until the entry is dropped, which a later call can cause through Evict.
const TextTexture* TextCache::Line(const std::string& s, int px, bool bold, TextStore store) {
    // A shared line is kept once for each sheet it is drawn from.
    std::string key = std::to_string(px) + (bold ? "b" : "r") +
                      (store == TextStore::Own ? std::string("o") : std::to_string(sheet_)) + "|" +
                      s;
    if (auto it = texts_.find(key); it != texts_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    TTF_Font* font = Font(px, bold);
    if (!font) return nullptr;
    SDL_Surface* surf = TTF_RenderUTF8_Blended(font, s.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surf) return nullptr;
    // On little-endian machines this format lays the bytes out as R, G, B, A, the order the GL
    // uploads below expect.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(surf);
    if (!rgba) return nullptr;
    // Runs before the new entry is added. It is no hard limit: lines used recently stay even above
    // 600.
    if (texts_.size() > 600) Evict();
    TextTexture t;
    t.w = rgba->w;
    t.h = rgba->h;
    t.lastUsed = frame_;
    // In the sheet with a clear pixel all round, so filtering never reaches
    // a neighbour.
    int x = 0, y = 0;
    if (store == TextStore::Shared && Place(t.w + 2, t.h + 2, x, y)) {
        GLuint& sheet = sheets_[sheet_].texture;
        if (!sheet) {
            glGenTextures(1, &sheet);
            glBindTexture(GL_TEXTURE_2D, sheet);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSheet, kSheet, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         nullptr);
            SetLinearClampFilters();
        }
        const auto fw = static_cast<size_t>(t.w) + 2, fh = static_cast<size_t>(t.h) + 2;
        const auto pitch = static_cast<size_t>(rgba->pitch);
        // Text 50 by 20 gets a zeroed 52 by 22 block, its first row starting at index 53. Rows are
        // copied singly because the surface's pitch may include padding.
        std::vector<uint32_t> framed(fw * fh, 0u);
        for (size_t row = 0; row + 2 < fh; ++row)
            std::memcpy(&framed[(row + 1) * fw + 1],
                        static_cast<const uint8_t*>(rgba->pixels) + row * pitch, (fw - 2) * 4);
        glBindTexture(GL_TEXTURE_2D, sheet);
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, t.w + 2, t.h + 2, GL_RGBA, GL_UNSIGNED_BYTE,
                        framed.data());
        t.texture = sheet;
        t.own = false;
        const float k = 1.0f / static_cast<float>(kSheet);
        // Leaves out the clear border and puts the text's bottom row before its top row in v.
        t.uv = {static_cast<float>(x + 1) * k, static_cast<float>(y + 1 + t.h) * k,
                static_cast<float>(x + 1 + t.w) * k, static_cast<float>(y + 1) * k};
    } else {
        // Also taken by a shared line that finds no room in the current sheet.
        glGenTextures(1, &t.texture);
        glBindTexture(GL_TEXTURE_2D, t.texture);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.w, t.h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba->pixels);
        // This setting belongs to the context, so leaving it would make later uploads, the sheets'
        // included, read rows at the wrong stride.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        SetLinearClampFilters();
    }
    SDL_FreeSurface(rgba);
    return &texts_.emplace(key, t).first->second;
}

// Drops the textures not used for a while.
void TextCache::Evict() {
    // A line last used in frame 100 goes from frame 131 on, so nothing fetched in the current
    // frame is lost. A shared copy is touched only on its sheet's turn, so the age must not fall
    // below the number of sheets.
    ForgetWhere([&](const TextTexture& t) { return t.lastUsed + 30 < frame_; });
}

}  // namespace desktop
