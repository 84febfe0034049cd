#include "host/desktop/scene_painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "host/desktop/mesh.h"
#include "platform/engine/effects.h"

namespace desktop {

namespace {

// One vertex shader for single solids (placement in uniforms) and for many
// like solids in one draw (INSTANCED: each instance brings its placement,
// normal matrix, colour and shininess; plain surfaces only).
const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
#ifdef INSTANCED
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec3 iNormal0;
layout(location = 8) in vec3 iNormal1;
layout(location = 9) in vec3 iNormal2;
layout(location = 10) in vec4 iColor;
layout(location = 11) in float iShininess;
flat out vec4 vColor;
flat out float vShininess;
#else
uniform mat4 uModel;
uniform mat3 uNormalMat;
#endif
uniform mat4 uViewProj;
out vec3 vNormal;
out vec3 vWorld;
out vec2 vUv;
void main() {
#ifdef INSTANCED
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    mat3 normalMat = mat3(iNormal0, iNormal1, iNormal2);
    vColor = iColor;
    vShininess = iShininess;
#else
    mat4 model = uModel;
    mat3 normalMat = uNormalMat;
#endif
    vec4 w = model * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = normalMat * aNormal;
    vUv = aUv;
    gl_Position = uViewProj * w;
}
)";

const char* kLitFragment = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
in vec2 vUv;
#ifdef INSTANCED
flat in vec4 vColor;
flat in float vShininess;
#define uColor vColor
#define uShininess vShininess
#else
uniform vec4 uColor;
uniform float uShininess;
#endif
uniform vec3 uLightDir;   // the direction the light travels
uniform vec3 uCamPos;
uniform int uPattern;     // 0 plain, 1 belt, 2 stripes
uniform vec2 uOffset;
uniform vec2 uRepeat;
uniform int uScrollU;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 toEye = normalize(uCamPos - vWorld);
    if (dot(n, toEye) < 0.0) n = -n;
    vec3 base = uColor.rgb;
    if (uPattern == 1) {
        float t = uScrollU == 1 ? (vUv.x + uOffset.x) * uRepeat.x : (vUv.y + uOffset.y) * uRepeat.y;
        float across = uScrollU == 1 ? vUv.y : vUv.x;
        float chevron = fract(t + abs(across - 0.5) * 0.8);
        float stripe = smoothstep(0.0, 0.06, chevron) * (1.0 - smoothstep(0.32, 0.38, chevron));
        float edge = smoothstep(0.0, 0.05, across) * (1.0 - smoothstep(0.95, 1.0, across));
        base = mix(base * 0.35, base * 0.35 + vec3(0.32), stripe) * mix(0.6, 1.0, edge);
    } else if (uPattern == 2) {
        float s = step(0.5, fract((vUv.x + vUv.y + uOffset.x + uOffset.y) * 4.0));
        base = mix(base, vec3(1.0), s * 0.8);
    }
    vec3 l = normalize(-uLightDir);
    float diffuse = max(dot(n, l), 0.0);
    float sky = mix(0.42, 0.62, n.y * 0.5 + 0.5);
    vec3 h = normalize(l + toEye);
    float spec = pow(max(dot(n, h), 0.0), max(uShininess, 1.0)) * 0.25;
    vec3 c = base * (sky + 0.62 * diffuse) + vec3(spec);
    fragColor = vec4(c, uColor.a);
}
)";

}  // namespace

ScenePainter::~ScenePainter() {
    for (auto& [k, m] : meshes_) Release(m);
    glDeleteProgram(lit_);
    glDeleteProgram(litInstanced_);
    glDeleteBuffers(1, &instanceVbo_);
}

std::string ScenePainter::Init() {
    std::string error;
    lit_ = LinkProgram(kLitVertex, kLitFragment, error);
    if (!error.empty()) return error;
    const std::string instancedVertex = WithDefine(kLitVertex, "INSTANCED");
    const std::string instancedFragment = WithDefine(kLitFragment, "INSTANCED");
    litInstanced_ = LinkProgram(instancedVertex.c_str(), instancedFragment.c_str(), error);
    if (!error.empty()) return error;
    glGenBuffers(1, &instanceVbo_);
    meshes_[engine::Shape::Box] = Upload(mesh::Box());
    meshes_[engine::Shape::Sphere] = Upload(mesh::Sphere());
    meshes_[engine::Shape::Cylinder] = Upload(mesh::Cylinder());
    meshes_[engine::Shape::Cone] = Upload(mesh::Cone());
    meshes_[engine::Shape::Capsule] = Upload(mesh::Capsule());
    meshes_[engine::Shape::Torus] = Upload(mesh::Torus());
    meshes_[engine::Shape::Quad] = Upload(mesh::Plane());
    return {};
}

View3D ScenePainter::SetCamera(engine::Engine& engine, float aspect, glm::vec4& clear) {
    View3D view;
    engine::Camera* cam = engine::Camera::main();
    if (!cam) {
        for (engine::Component* c : engine.AllComponents())
            if (auto* k = dynamic_cast<engine::Camera*>(c); k && k->IsActiveAndEnabled()) {
                cam = k;
                break;
            }
    }
    if (cam) {
        view.viewProj = cam->ProjectionMatrix(aspect) * cam->ViewMatrix();
        engine::GameObject* go = cam->gameObject();
        view.position = go->Position();
        view.right = go->Right();
        view.up = go->Up();
        clear = cam->backgroundColor;
        return view;
    }
    // No camera yet: look down the line from above and behind, framing
    // everything there is.
    glm::vec3 lo(1e9f), hi(-1e9f);
    bool any = false;
    ForEachActive(engine, [&](engine::GameObject* go) {
        if (auto* r = go->GetComponent<engine::Renderable>(); r && r->Enabled() && r->visible) {
            glm::vec3 p = go->TransformPoint(r->offset);
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
            any = true;
        }
    });
    glm::vec3 centre = any ? (lo + hi) * 0.5f : glm::vec3(0.0f);
    float radius = any ? std::max(2.0f, glm::length(hi - lo) * 0.5f) : 5.0f;
    glm::vec3 dir = glm::normalize(glm::vec3(0.0f, 0.9f, -1.0f));
    view.position = centre + dir * radius * 2.2f;
    glm::mat4 look = glm::lookAtLH(view.position, centre, glm::vec3(0, 1, 0));
    view.viewProj = glm::perspectiveLH_NO(glm::radians(60.0f), aspect, 0.1f, 500.0f) * look;
    view.right = glm::vec3(look[0][0], look[1][0], look[2][0]);
    view.up = glm::vec3(look[0][1], look[1][1], look[2][1]);
    clear = {0.55f, 0.75f, 0.95f, 1.0f};
    return view;
}

// Where a solid is drawn: its object's placement under the display poses
// above it, then its offset and size.
glm::mat4 ScenePainter::ModelOf(const Solid& s) {
    return s.pose * s.go->LocalToWorld() * glm::translate(glm::mat4(1.0f), s.r->offset) *
           glm::scale(glm::mat4(1.0f), s.r->size);
}

void ScenePainter::DrawSolid(const Solid& s) {
    const engine::Renderable& r = *s.r;
    auto it = meshes_.find(r.shape);
    if (it == meshes_.end()) return;
    const glm::mat4 model = ModelOf(s);
    const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(model)));
    glm::vec4 color = r.color;
    int pattern = 0;
    glm::vec2 offset(0.0f);
    glm::vec2 repeat(1.0f);
    int scrollU = 0;
    if (r.material) {
        color = r.material->color;
        offset = r.material->GetTextureOffset("_MainTex");
        if (r.material->texture == "belt") pattern = 1;
        if (r.material->texture == "stripes") pattern = 2;
        glm::vec3 scale = s.go->LossyScale() * r.size;
        repeat = {std::max(1.0f, std::round(std::abs(scale.x) * 2.0f)),
                  std::max(1.0f, std::round(std::abs(scale.z) * 2.0f))};
        scrollU = std::abs(offset.x) > std::abs(offset.y) ? 1 : 0;
    }
    glUniformMatrix4fv(u_(lit_, "uModel"), 1, GL_FALSE, glm::value_ptr(model));
    glUniformMatrix3fv(u_(lit_, "uNormalMat"), 1, GL_FALSE, glm::value_ptr(normalMat));
    glUniform4fv(u_(lit_, "uColor"), 1, glm::value_ptr(color));
    glUniform1f(u_(lit_, "uShininess"), r.shininess);
    glUniform1i(u_(lit_, "uPattern"), pattern);
    glUniform2f(u_(lit_, "uOffset"), offset.x, offset.y);
    glUniform2f(u_(lit_, "uRepeat"), repeat.x, repeat.y);
    glUniform1i(u_(lit_, "uScrollU"), scrollU);
    glBindVertexArray(it->second.vao);
    glDrawElements(GL_TRIANGLES, it->second.count, GL_UNSIGNED_INT, nullptr);
}

// A plain opaque solid goes into its shape's instance list.
void ScenePainter::AddInstance(const Solid& s) {
    const engine::Renderable& r = *s.r;
    const glm::mat4 model = ModelOf(s);
    const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(model)));
    Instance in;
    std::memcpy(in.model, glm::value_ptr(model), sizeof in.model);
    std::memcpy(in.normal, glm::value_ptr(normalMat), sizeof in.normal);
    std::memcpy(in.color, glm::value_ptr(r.color), sizeof in.color);
    in.shininess = r.shininess;
    byShape_[static_cast<size_t>(r.shape) % byShape_.size()].push_back(in);
}

// Like solids in one draw each: one upload of all instances, then a draw per shape.
void ScenePainter::DrawInstanced(const View3D& view) {
    instances_.clear();
    for (auto& list : byShape_) instances_.insert(instances_.end(), list.begin(), list.end());
    if (instances_.empty()) return;
    glUseProgram(litInstanced_);
    glUniformMatrix4fv(u_(litInstanced_, "uViewProj"), 1, GL_FALSE, glm::value_ptr(view.viewProj));
    glUniform3f(u_(litInstanced_, "uLightDir"), -0.35f, -1.0f, 0.45f);
    glUniform3fv(u_(litInstanced_, "uCamPos"), 1, glm::value_ptr(view.position));
    glUniform1i(u_(litInstanced_, "uPattern"), 0);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)),
                 instances_.data(), GL_STREAM_DRAW);
    size_t first = 0;
    for (size_t shape = 0; shape < byShape_.size(); ++shape) {
        const size_t n = byShape_[shape].size();
        if (n == 0) continue;
        auto it = meshes_.find(static_cast<engine::Shape>(shape));
        if (it != meshes_.end()) {
            glBindVertexArray(it->second.instancedVao);
            PointInstances(first);
            glDrawElementsInstanced(GL_TRIANGLES, it->second.count, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(n));
        }
        first += n;
    }
    glBindVertexArray(0);
}

// Sorts an object's solids into the frame's lists and notes its texts and
// bursts, then its children's, carrying the display poses down.
void ScenePainter::Gather(engine::GameObject* go, const glm::mat4& parentPose, bool posed) {
    if (!go->ActiveSelf()) return;
    glm::mat4 pose = parentPose;
    for (auto& c : go->Components()) {
        if (!c->IsAlive() || !c->Enabled()) continue;
        if (auto* p = dynamic_cast<engine::DisplayPose*>(c.get())) {
            pose = pose * p->matrix;
            posed = true;
        }
    }
    for (auto& c : go->Components()) {
        if (!c->IsAlive() || !c->Enabled()) continue;
        if (auto* r = dynamic_cast<engine::Renderable*>(c.get()); r && r->visible) {
            const Solid s{go, r, posed ? pose : glm::mat4(1.0f)};
            float a = r->material ? r->material->color.a : r->color.a;
            if (a < 0.999f)
                clearSolids_.push_back(s);
            else if (r->material)
                patterned_.push_back(s);
            else
                AddInstance(s);
        } else if (dynamic_cast<engine::WorldText*>(c.get())) {
            labels_.push_back(go);
        } else if (dynamic_cast<engine::ParticleSystem*>(c.get())) {
            bursts_.push_back(go);
        }
    }
    for (auto& child : go->Children()) Gather(child.get(), pose, posed);
}

void ScenePainter::Draw(engine::Engine& engine, const View3D& view) {
    clearSolids_.clear();
    patterned_.clear();
    labels_.clear();
    bursts_.clear();
    for (auto& list : byShape_) list.clear();
    for (engine::Scene* scene : engine.LoadedScenes())
        for (auto& root : scene->Roots()) Gather(root.get(), glm::mat4(1.0f), false);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    DrawInstanced(view);
    glUseProgram(lit_);
    glUniformMatrix4fv(u_(lit_, "uViewProj"), 1, GL_FALSE, glm::value_ptr(view.viewProj));
    glUniform3f(u_(lit_, "uLightDir"), -0.35f, -1.0f, 0.45f);
    glUniform3fv(u_(lit_, "uCamPos"), 1, glm::value_ptr(view.position));
    for (const Solid& s : patterned_) DrawSolid(s);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glUseProgram(lit_);
    for (const Solid& s : clearSolids_) DrawSolid(s);
}

}  // namespace desktop
