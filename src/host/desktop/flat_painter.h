#pragma once
// Flat quads: rectangles in window pixels (rounded corners, radial fills,
// textures), lines of text laid out in a rectangle, and quads in the 3D
// view that face the camera.
#include <array>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "host/desktop/damage.h"
#include "host/desktop/gl.h"  // the one GL header
#include "host/desktop/gl_program.h"
#include "host/desktop/layout.h"
#include "host/desktop/text_cache.h"
#include "platform/engine/ui.h"

namespace desktop {

struct FlatDraw {
    glm::vec4 color{1.0f};
    GLuint texture = 0;
    float radius = 0.0f;   // corner radius in window pixels
    float radial = -1.0f;  // fill amount of a radial fill; below 0: none
    glm::vec2 rectSize{0.0f};
    // What a texture shows, where its name alone may not say (a line of
    // text, whose texture a cache may give to another line later).
    uint64_t content = 0;
};

// The 3D view billboards face.
struct View3D {
    glm::mat4 viewProj{1.0f};
    glm::vec3 position{0.0f}, right{1, 0, 0}, up{0, 1, 0};
    // Screen pixels that one metre at one metre's depth spans.
    float focalPixels = 1.0f;
};

class FlatPainter {
  public:
    FlatPainter() = default;
    ~FlatPainter();
    FlatPainter(const FlatPainter&) = delete;
    FlatPainter& operator=(const FlatPainter&) = delete;

    std::string Init();
    // The window's size and the game area in it, for this frame.
    void BeginFrame(int windowW, int windowH, const Rect& area);
    // Quads are drawn at Flush, in batches; while recording they are kept
    // apart instead, and the opaque rectangles among them noted, until
    // Replay draws them.
    // The overlay is recorded before the 3D picture is drawn, so the 3D view
    // can leave out what the overlay will hide.
    void Record(bool on) { recording_ = on; }
    void Replay();
    // Notes every recorded quad's look and its rectangle in a window of
    // `windowSize` pixels.
    void NoteRecorded(DamageLog& log, glm::vec2 windowSize) const;
    // The rectangle of `viewport` (window pixels) that the quads queued and
    // not yet drawn cover.
    Rect QueuedBounds(const Rect& viewport) const;
    void Flush();
    // The recorded rectangles' parts that hide whatever is under them and
    // whatever lies within `margin` window pixels of them (their rounded
    // corners and soft rims left out), in window pixels clipped to `clip`
    // and rounded inwards to whole pixels.
    std::vector<Rect> Hiding(const Rect& clip, float margin) const;
    // The reference resolution that following reference rectangles are in.
    void SetReference(glm::vec2 reference);

    // A quad from four corners (bottom left, bottom right, top right, top left).
    void Quad(const glm::mat4& matrix, const std::array<glm::vec3, 4>& corners, const FlatDraw& d,
              glm::vec4 uv = {0, 0, 1, 1});
    // A rectangle in window pixels (origin bottom left).
    void ScreenRect(const Rect& r, FlatDraw d, glm::vec4 uv = {0, 0, 1, 1});
    // A quad standing in the 3D view facing the camera, turned by `spin`.
    void Billboard(const View3D& view, glm::vec3 centre, float w, float h, const FlatDraw& d,
                   float spin = 0.0f);
    // Text centred vertically in `r` (window pixels), one line per '\n';
    // `refSize` in reference pixels.
    void DrawText(TextCache& texts, const std::string& s, float refSize, glm::vec4 color, bool bold,
                  engine::TextAlign align, const Rect& r);

    Rect ToWindow(const Rect& ref) const {
        return {area_.x + ref.x * sx_, area_.y + ref.y * sy_, ref.w * sx_, ref.h * sy_};
    }
    const glm::mat4& Screen() const { return screen_; }
    float ScaleX() const { return sx_; }
    float ScaleY() const { return sy_; }

  private:
    // Programs by kind of quad: the sum of the kinds below that it is.
    static constexpr size_t kTextured = 1, kRounded = 2, kRadial = 4;
    struct Kept {
        glm::mat4 matrix;
        std::array<glm::vec3, 4> corners;
        FlatDraw draw;
        glm::vec4 uv;
    };
    struct Vertex {
        glm::vec3 pos;
        glm::vec2 uv, local;
        glm::vec4 color, shape;
    };
    static size_t KindOf(const FlatDraw& d);
    void DrawBatched(std::vector<Kept>& quads, bool mayReorder);
    bool recording_ = false;
    std::vector<Kept> kept_, queued_;
    std::vector<Vertex> vertices_;
    std::vector<std::pair<Rect, float>> opaque_;  // a rectangle and its corner radius
    std::array<GLuint, 8> programs_{};
    GLuint quadVao_ = 0, quadVbo_ = 0;
    Uniforms u_;
    glm::mat4 screen_{1.0f};  // window pixels to clip space
    float sx_ = 1, sy_ = 1;   // reference pixels to window pixels
    Rect area_;
};

}  // namespace desktop
