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

void Renderer::Draw(engine::Engine& engine, int windowW, int windowH,
                    const std::vector<OverlayPanel>& panels) {
    Impl& m = *impl_;
    m.texts.NextFrame();
    area_ = FitGameArea(windowW, windowH);
    m.flat.BeginFrame(windowW, windowH, area_);

    glViewport(0, 0, windowW, windowH);
    glDisable(GL_SCISSOR_TEST);
    // The bars beside a letterboxed game area; the area itself is drawn whole.
    if (area_.w < static_cast<float>(windowW) || area_.h < static_cast<float>(windowH)) {
        glClearColor(0.07f, 0.05f, 0.09f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    glm::vec4 sky;
    const View3D view = m.scene.SetCamera(engine, area_.w / std::max(area_.h, 1.0f), area_.h, sky);
    const auto ax = static_cast<GLint>(area_.x), ay = static_cast<GLint>(area_.y);
    const auto aw = static_cast<GLsizei>(area_.w), ah = static_cast<GLsizei>(area_.h);
    // The 3D picture, off screen, then anti-aliased into the game area.
    m.post.Begin(aw, ah);
    glClearColor(sky.r, sky.g, sky.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m.scene.Draw(engine, view);
    DrawWorldMarks(m.flat, m.texts, view, engine.GameTime(), m.scene.Bursts(), m.scene.Labels());
    m.post.End(ax, ay);
    glViewport(0, 0, windowW, windowH);
    glEnable(GL_SCISSOR_TEST);
    glScissor(ax, ay, aw, ah);
    DrawOverlay(m.flat, m.texts, engine);

    // The host's own panels, over everything.
    m.flat.SetReference(reference_);
    for (const OverlayPanel& p : panels) {
        FlatDraw d;
        d.color = p.color;
        Rect w = m.flat.ToWindow(p.rect);
        d.radius = std::min(p.cornerRadius * m.flat.ScaleY(), std::min(w.w, w.h) * 0.5f);
        m.flat.ScreenRect(w, d);
        m.flat.DrawText(m.texts, p.text, p.fontSize, p.textColor, p.bold, engine::TextAlign::Center,
                        w);
    }
    glDisable(GL_SCISSOR_TEST);
}

}  // namespace desktop
