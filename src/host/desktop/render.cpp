#include "host/desktop/render.h"

#include <algorithm>
#include <cmath>

#include "host/desktop/flat_painter.h"
#include "host/desktop/gl.h"  // the one GL header
#include "host/desktop/overlay_painter.h"
#include "host/desktop/post_pass.h"
#include "host/desktop/scene_painter.h"
#include "host/desktop/text_cache.h"
#include "host/desktop/world_marks.h"
#include "platform/engine/assets.h"
#include "platform/engine/ui_layout.h"

namespace desktop {

struct Renderer::Impl {
    TextCache texts;
    FlatPainter flat;
    ScenePainter scene;
    PostPass post;
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

std::string Renderer::Init(const std::filesystem::path& assets) {
    std::string error = impl_->scene.Init();
    if (error.empty()) error = impl_->flat.Init();
    if (error.empty()) error = impl_->post.Init();
    if (error.empty())
        error = impl_->texts.Open(engine::FontFile(assets, "DejaVuSans.ttf"),
                                  engine::FontFile(assets, "DejaVuSans-Bold.ttf"));
    return error;
}

size_t Renderer::Triangles() const {
    return impl_->scene.Triangles();
}

glm::vec2 Renderer::MeasureText(const std::string& line, float size, bool bold) {
    glm::vec2 measured;
    if (!impl_->texts.Measure(line, static_cast<int>(std::lround(size)), bold, measured))
        return engine::EstimateText(line, size, bold);
    return measured;
}

void Renderer::DrawBackdrop(int windowW, int windowH, glm::vec4 sky) {
    FlatPainter& flat = impl_->flat;
    glClearColor(sky.r, sky.g, sky.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const glm::vec3 deep = glm::vec3(sky) * glm::vec3(0.55f, 0.5f, 0.62f);
    const float ww = static_cast<float>(windowW), wh = static_cast<float>(windowH);
    constexpr int kBands = 24;
    for (int i = 0; i < kBands; ++i) {
        // Band 0 at the bottom, the deepest.
        const float t = static_cast<float>(i) / static_cast<float>(kBands - 1);
        FlatDraw d;
        d.color = glm::vec4(glm::mix(deep, glm::vec3(sky), t * t * (3.0f - 2.0f * t)), 1.0f);
        const float y0 = std::floor(wh * static_cast<float>(i) / kBands);
        const float y1 = std::floor(wh * static_cast<float>(i + 1) / kBands);
        flat.ScreenRect({0, y0, ww, y1 - y0}, d);
    }
    // A soft shadow either side of the view sets it apart from the bars.
    const Rect& v = area_;
    for (int k = 0; k < 6; ++k) {
        FlatDraw d;
        d.color = {0.0f, 0.0f, 0.0f, 0.06f};
        const float w = 3.0f * static_cast<float>(k + 1);
        if (v.x > 0) flat.ScreenRect({v.x - w, 0, w, wh}, d);
        if (v.x + v.w < ww) flat.ScreenRect({v.x + v.w, 0, w, wh}, d);
        if (v.y > 0) flat.ScreenRect({0, v.y - w, ww, w}, d);
        if (v.y + v.h < wh) flat.ScreenRect({0, v.y + v.h, ww, w}, d);
    }
    flat.Flush();
}

void Renderer::Draw(engine::Engine& engine, int windowW, int windowH,
                    const std::vector<OverlayPanel>& panels) {
    Prepare(engine, windowW, windowH, panels);
    Finish();
}

void Renderer::Prepare(engine::Engine& engine, int windowW, int windowH,
                       const std::vector<OverlayPanel>& panels) {
    Impl& m = *impl_;
    windowW_ = windowW;
    windowH_ = windowH;
    m.texts.NextFrame();
    fit_ = FitUi(windowW, windowH, kDesigned);
    area_ = fit_.viewArea;
    m.flat.BeginFrame(windowW, windowH, fit_.canvasArea);

    // The overlay first, kept to be drawn last: what its opaque panels hide
    // of the 3D view is neither shaded nor anti-aliased.
    m.flat.Record(true);
    DrawOverlay(m.flat, m.texts, engine);
    // The host's own panels, over everything.
    // In the overlay's reference pixels, as the host laid them out (the
    // window's, which a high-density drawable only multiplies).
    m.flat.SetReference({static_cast<float>(engine.input.screenWidth),
                         static_cast<float>(engine.input.screenHeight)});
    for (const OverlayPanel& p : panels) {
        FlatDraw d;
        d.color = p.color;
        Rect w = m.flat.ToWindow(p.rect);
        d.radius = std::min(p.cornerRadius * m.flat.ScaleY(), std::min(w.w, w.h) * 0.5f);
        m.flat.ScreenRect(w, d);
        m.flat.DrawText(m.texts, p.text, p.fontSize, p.textColor, p.bold, engine::TextAlign::Center,
                        w);
    }
    m.flat.Record(false);

    glDisable(GL_SCISSOR_TEST);
    glm::vec4& sky = sky_;
    const View3D view = m.scene.SetCamera(engine, area_.w / std::max(area_.h, 1.0f), area_.h, sky);
    const auto ax = static_cast<GLint>(area_.x), ay = static_cast<GLint>(area_.y);
    const auto aw = static_cast<GLsizei>(area_.w), ah = static_cast<GLsizei>(area_.h);
    const Rect& c = fit_.canvasArea;
    // The anti-aliasing reads up to five pixels around each one it writes:
    // a pixel that close to a hidden one is kept, under the panel's rim.
    constexpr float kFilterReach = 6.0f;
    std::vector<Rect> hidden = m.flat.Hiding(c, kFilterReach);
    for (Rect& r : hidden) {
        r.x -= static_cast<float>(ax);
        r.y -= static_cast<float>(ay);
    }
    m.scene.Gather(engine, view, area_, partial_ ? &solidsLog_ : nullptr);
    QueueWorldMarks(m.flat, m.texts, view, engine.GameTime(), m.scene.Bursts(), m.scene.Labels());

    // What to draw: everything, or what changed since the frame before.
    const Rect window{0, 0, static_cast<float>(windowW), static_cast<float>(windowH)};
    Rect damage = window;
    if (partial_) {
        m.flat.NoteRecorded(overlayLog_, {window.w, window.h});
        Rect changed;
        for (const Rect& r : overlayLog_.Compare()) changed = Union(changed, r);
        for (const Rect& r : solidsLog_.Compare()) changed = Union(changed, r);
        // The marks move or fade in every frame they show.
        const Rect marks = m.flat.QueuedBounds(area_);
        changed = Union(changed, Union(marks, marksBefore_));
        marksBefore_ = marks;
        const uint64_t key = LookHash()
                                 .Add(view.viewProj)
                                 .Add(view.position)
                                 .Add(area_)
                                 .Add(window)
                                 .Add(sky)
                                 .Value();
        if (key != frameKey_ || invalid_) changed = window;
        frameKey_ = key;
        invalid_ = false;
        damage = Intersect(changed, window);
    }
    // The off-screen target in turn holds the frame before last: brought up
    // to date where either frame since changed. The window holds the frame
    // before: redrawn where this one changed and as far around as the
    // anti-aliasing reads.
    const Rect target = Intersect(Grown(Union(damage, damageBefore_), 0.0f), area_);
    damageBefore_ = damage;
    redrawn_ = partial_ ? Intersect(Grown(damage, kFilterReach), window) : window;

    // The 3D picture, off screen, then anti-aliased into the game area.
    m.post.Begin(aw, ah);
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(target.x) - ax, static_cast<GLint>(target.y) - ay,
              static_cast<GLsizei>(target.w), static_cast<GLsizei>(target.h));
    glClearColor(sky.r, sky.g, sky.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m.post.Hide(hidden);
    m.scene.Draw(view, target);
    DrawWorldMarks(m.flat);
    glDisable(GL_SCISSOR_TEST);
    // Started now, drawn while the caller does other work.
    glFlush();
}

void Renderer::Finish() {
    Impl& m = *impl_;
    const int windowW = windowW_, windowH = windowH_;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, windowW, windowH);
    const Rect& r = redrawn_;
    auto scissor = [](const Rect& s) {
        glScissor(static_cast<GLint>(s.x), static_cast<GLint>(s.y), static_cast<GLsizei>(s.w),
                  static_cast<GLsizei>(s.h));
    };
    glEnable(GL_SCISSOR_TEST);
    scissor(r);
    // The bars beside the 3D view; the view itself is drawn whole.
    if (area_.w < static_cast<float>(windowW) || area_.h < static_cast<float>(windowH))
        DrawBackdrop(windowW, windowH, sky_);
    if (Intersect(r, area_).w > 0)
        m.post.End(static_cast<GLint>(area_.x), static_cast<GLint>(area_.y));
    glViewport(0, 0, windowW, windowH);
    const Rect overlay = Intersect(r, fit_.canvasArea);
    if (overlay.w > 0) {
        scissor(overlay);
        m.flat.Replay();
    }
    glDisable(GL_SCISSOR_TEST);
    // Drawn while the host steps the game for the next frame.
    glFlush();
}

}  // namespace desktop
