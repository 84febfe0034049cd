#pragma once
// Draws the loaded scenes: the 3D picture of renderables, world texts and
// particle bursts, then every canvas overlay on top. The work itself is
// done by the painters it holds (scene_painter, world_marks, overlay_painter,
// flat_painter, text_cache).
#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/desktop/damage.h"
#include "host/desktop/layout.h"
#include "platform/engine/engine.h"
#include "platform/engine/ui.h"
#include "platform/engine/ui_layout.h"

namespace desktop {

// A panel the host draws over everything (the sandbox test adverts).
struct OverlayPanel {
    Rect rect;  // reference pixels
    glm::vec4 color{1.0f};
    float cornerRadius = 0.0f;
    std::string text;
    float fontSize = 28.0f;
    glm::vec4 textColor{1.0f};
    bool bold = false;
};

class Renderer {
  public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Compiles shaders, builds meshes, opens the fonts. Returns "" or the error.
    std::string Init(const std::filesystem::path& assets);
    void Draw(engine::Engine& engine, int windowW, int windowH,
              const std::vector<OverlayPanel>& panels);
    // Draw in two halves: Prepare lays out the overlay and draws the 3D
    // picture off screen from the engine as it is now, touching nothing in
    // the window; Finish draws both into the window. Between them the host
    // may present the frame before, while the 3D picture is being drawn.
    void Prepare(engine::Engine& engine, int windowW, int windowH,
                 const std::vector<OverlayPanel>& panels);
    void Finish();
    // Redraw only what changed since the frame before (for a software
    // renderer, whose every pixel costs): the window's picture must then
    // stay in its back buffer from frame to frame, which presenting a part
    // of it (not swapping) keeps. Off by default: every frame drawn whole.
    void SetPartialRedraw(bool on) {
        partial_ = on;
        invalid_ = true;
    }
    bool PartialRedraw() const { return partial_; }
    // The next frame is drawn whole (the window was uncovered or restored).
    void Invalidate() { invalid_ = true; }
    // The part of the window the last Finish drew (window pixels, origin
    // bottom left); the whole window unless redrawing only what changed.
    Rect Redrawn() const { return redrawn_; }
    // One line of text measured with the game's fonts, in reference pixels.
    glm::vec2 MeasureText(const std::string& line, float size, bool bold);
    // The screen the game is designed for, reference pixels.
    static constexpr glm::vec2 kDesigned{720.0f, 1280.0f};
    // Triangles of the last frame's solids.
    size_t Triangles() const;
    // The 3D view in the window, as the last frame drew it.
    Rect GameArea() const { return area_; }

  private:
    // The window outside the 3D view: the level's sky fading into a deeper
    // shade of it towards the bottom, as the floor does.
    void DrawBackdrop(int windowW, int windowH, glm::vec4 sky);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    UiFit fit_;
    Rect area_;
    int windowW_ = 0, windowH_ = 0;
    glm::vec4 sky_{0.0f};
    bool partial_ = false, invalid_ = true;
    DamageLog overlayLog_, solidsLog_;
    uint64_t frameKey_ = 0;
    // Window pixels: what changed in the frame before, where the world marks
    // were, and what Finish draws.
    Rect damageBefore_, marksBefore_, redrawn_;
};

}  // namespace desktop
