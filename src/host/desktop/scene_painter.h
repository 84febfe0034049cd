#pragma once
// The 3D picture: the camera's view and the scene's solids, plain opaque ones
// instanced by shape, patterned ones one by one, see-through ones last. It
// also gathers, in the same walk, the world texts and bursts drawn after it.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "host/desktop/damage.h"
#include "host/desktop/flat_painter.h"
#include "host/desktop/gl_program.h"
#include "host/desktop/gpu_mesh.h"
#include "host/desktop/mesh.h"
#include "host/desktop/shading.h"
#include "platform/engine/engine.h"
#include "platform/engine/renderable.h"

namespace desktop {

class ScenePainter {
  public:
    ScenePainter() = default;
    ~ScenePainter();
    ScenePainter(const ScenePainter&) = delete;
    ScenePainter& operator=(const ScenePainter&) = delete;

    std::string Init();
    // The main camera's view (or one framing everything when there is none)
    // over a game area `pixelsHigh` tall, and the colour the area clears to.
    View3D SetCamera(engine::Engine& engine, float aspect, float pixelsHigh, glm::vec4& clear);
    // Sorts the engine's solids into this frame's lists, each with the part
    // of `viewport` (the 3D view in the window) it covers; with a log, notes
    // each solid's look there.
    void Gather(engine::Engine& engine, const View3D& view, const Rect& viewport, DamageLog* log);
    // Draws the gathered solids that reach into `clip` (window pixels);
    // leaves depth testing on, depth writes and blending set for the
    // see-through marks that follow.
    void Draw(const View3D& view, const Rect& clip);

    const std::vector<engine::GameObject*>& Labels() const { return labels_; }
    const std::vector<engine::GameObject*>& Bursts() const { return bursts_; }
    // Triangles the last frame's solids took (their tessellation for their size).
    size_t Triangles() const { return triangles_; }

  private:
    static constexpr size_t kShapes = 7;
    struct Solid {
        engine::GameObject* go = nullptr;
        const engine::Renderable* r = nullptr;
        glm::mat4 model{1.0f};
        size_t detail = 0;
        bool twoSided = false;  // drawn from both sides: marked so, or placed mirrored
        Rect bounds;            // in the window
        // What the lit program is given beyond the placement.
        glm::vec4 color{1.0f};
        glm::vec2 offset{0.0f}, repeat{1.0f};
        size_t pattern = 0;
        int scrollU = 0;
    };
    // `parentWorld` is the parent's world placement (unused for a root).
    void Gather(engine::GameObject* go, const glm::mat4& parentWorld, const glm::mat4& pose,
                bool posed, const View3D& view);
    void Place(Solid& s, const View3D& view);
    const GpuMesh* MeshOf(const Solid& s) const;
    void DrawSolid(const Solid& s, const View3D& view);
    void AddInstance(const Solid& s);
    void DrawInstanced(const View3D& view);

    // Single solids' programs by highlight form and pattern (plain, belt,
    // stripes); the instanced ones by highlight form.
    std::array<std::array<GLuint, 3>, kSpecularForms> lit_{};
    std::array<GLuint, kSpecularForms> litInstanced_{};
    GLuint litInUse_ = 0;  // the one of lit_ in use while drawing single solids
    GLuint instanceVbo_ = 0;
    Uniforms u_;
    // Per shape, its tessellations (one for flat-sided shapes).
    std::array<std::array<GpuMesh, mesh::kDetails>, kShapes> meshes_{};
    std::array<size_t, kShapes> details_{};
    // Kept from frame to frame so that drawing allocates nothing once warm.
    std::vector<Solid> clearSolids_, patterned_, plain_;
    Rect viewport_;
    DamageLog* log_ = nullptr;
    std::vector<engine::GameObject*> labels_, bursts_;
    // Instance lists by highlight form, sidedness, shape and tessellation.
    static constexpr size_t kBucketsPerForm = 2 * kShapes * mesh::kDetails;
    std::array<std::vector<Instance>, kSpecularForms * kBucketsPerForm> buckets_;
    std::vector<Instance> instances_;
    size_t triangles_ = 0;
};

// Every active object of the loaded scenes, parents before children.
template <typename F>
void VisitActive(engine::GameObject* go, F& f) {
    if (!go->ActiveSelf()) return;
    f(go);
    for (auto& c : go->Children()) VisitActive(c.get(), f);
}
template <typename F>
void ForEachActive(engine::Engine& engine, F f) {
    for (engine::Scene* s : engine.LoadedScenes())
        for (auto& root : s->Roots()) VisitActive(root.get(), f);
}

}  // namespace desktop
