/*
 * Turns the engine's active objects into solids and draws them with lit GL programs. Init builds
 * the programs and meshes; after that a frame goes through SetCamera, Gather and Draw in that
 * order, since a solid's detail and bounds are worked out from the view. Gather splits the solids
 * three ways: opaque without a material, opaque with one, and see-through. Draw instances the
 * first group in buckets of like solids and draws the others one at a time, see-through last. The
 * lists of solids, texts and bursts last until the next Gather.
 */
#include "host/desktop/scene_painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "host/desktop/mesh.h"
#include "platform/engine/effects.h"

namespace desktop {

namespace {

// One vertex shader for single solids (placement in uniforms) and for many
// like solids in one draw (INSTANCED: each instance brings its placement,
// normal matrix, colour and shininess; plain surfaces only). Both stages
// are built with the program's PATTERN and highlight form defined.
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
#ifndef SHININESS_16
flat out float vShininess;
#endif
#else
uniform mat4 uModel;
uniform mat3 uNormalMat;
#endif
uniform mat4 uViewProj;
uniform vec3 uCamPos;
out vec3 vNormal;
out vec3 vToEye;  // from the surface to the eye
#if PATTERN != 0
out vec2 vUv;
#endif
void main() {
#ifdef INSTANCED
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    mat3 normalMat = mat3(iNormal0, iNormal1, iNormal2);
    vColor = iColor;
#ifndef SHININESS_16
    vShininess = iShininess;
#endif
#else
    mat4 model = uModel;
    mat3 normalMat = uNormalMat;
#endif
    vec4 w = model * vec4(aPos, 1.0);
    vToEye = uCamPos - w.xyz;
    vNormal = normalMat * aNormal;
#if PATTERN != 0
    vUv = aUv;
#endif
    gl_Position = uViewProj * w;
}
)";

// The colour is the base times a sky term plus 0.62 of the diffuse light, with a white highlight
// of at most 0.25 added on top. The sky term stands in for ambient light: 0.42 where the normal
// points straight down, 0.62 where it points straight up. In the instanced form the macros map
// uColor and uShininess to per-instance inputs, so the body of main is shared by both forms.
const char* kLitFragment = R"(#version 330 core
in vec3 vNormal;
in vec3 vToEye;
#if PATTERN != 0
in vec2 vUv;
#endif
#ifdef INSTANCED
flat in vec4 vColor;
#define uColor vColor
#ifndef SHININESS_16
flat in float vShininess;
#define uShininess vShininess
#endif
#else
uniform vec4 uColor;
uniform float uShininess;
#endif
uniform vec3 uToLight;  // towards the light, of unit length
// PATTERN 1: a belt's chevrons, 2: stripes; none: plain. A program per
// pattern, as a software renderer would run every pattern's branch on
// every pixel.
uniform vec2 uOffset;
uniform vec2 uRepeat;
uniform int uScrollU;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    // Lit on the side the eye sees: the back of a two-sided surface, and
    // the rim of a round one where the smoothed normal turns away.
    if (dot(n, vToEye) < 0.0) n = -n;
    vec3 toEye = normalize(vToEye);
    vec3 base = uColor.rgb;
#if PATTERN == 1
        float t = uScrollU == 1 ? (vUv.x + uOffset.x) * uRepeat.x : (vUv.y + uOffset.y) * uRepeat.y;
        float across = uScrollU == 1 ? vUv.y : vUv.x;
        float chevron = fract(t + abs(across - 0.5) * 0.8);
        float stripe = smoothstep(0.0, 0.06, chevron) * (1.0 - smoothstep(0.32, 0.38, chevron));
        float edge = smoothstep(0.0, 0.05, across) * (1.0 - smoothstep(0.95, 1.0, across));
        base = mix(base * 0.35, base * 0.35 + vec3(0.32), stripe) * mix(0.6, 1.0, edge);
#elif PATTERN == 2
        float s = step(0.5, fract((vUv.x + vUv.y + uOffset.x + uOffset.y) * 4.0));
        base = mix(base, vec3(1.0), s * 0.8);
#endif
    float diffuse = max(dot(n, uToLight), 0.0);
    float sky = mix(0.42, 0.62, n.y * 0.5 + 0.5);
    vec3 h = normalize(uToLight + toEye);
    float nh = max(dot(n, h), 0.0);
#ifdef SHININESS_16
    // The exponent every solid has unless told otherwise, by four
    // squarings: exact, where pow goes through a logarithm and an exponential.
    nh *= nh;
    nh *= nh;
    nh *= nh;
    nh *= nh;
    float spec = nh * 0.25;
#else
    float spec = pow(nh, max(uShininess, 1.0)) * 0.25;
#endif
    vec3 c = base * (sky + 0.62 * diffuse) + vec3(spec);
    fragColor = vec4(c, uColor.a);
}
)";

// The sunlight, the way it travels, and the unit vector towards it that
// the shader takes.
constexpr glm::vec3 kLightTravels(-0.35f, -1.0f, 0.45f);
const glm::vec3 kToLight = glm::normalize(-kLightTravels);

}  // namespace

// Needs the GL context still current, as it deletes GL objects. Mesh slots without a vertex array
// were not uploaded and are skipped.
ScenePainter::~ScenePainter() {
    for (auto& shape : meshes_)
        for (GpuMesh& m : shape)
            if (m.vao) Release(m);
    for (auto& form : lit_)
        for (GLuint p : form) glDeleteProgram(p);
    for (GLuint p : litInstanced_) glDeleteProgram(p);
    glDeleteBuffers(1, &instanceVbo_);
}

// Stops at the first program that fails to build and returns its error. The programs come before
// the buffer and the meshes, so a failure leaves none of those created.
std::string ScenePainter::Init() {
    std::string error;
    // A program's two stages, each with the same defines.
    auto link = [&](const std::vector<std::string>& defines) {
        // Fresh copies of both sources for each program, so that the defines of one do not pile up
        // in the next.
        std::string vertex = kLitVertex, fragment = kLitFragment;
        for (const std::string& d : defines) {
            vertex = WithDefine(vertex.c_str(), d.c_str());
            fragment = WithDefine(fragment.c_str(), d.c_str());
        }
        return LinkProgram(vertex.c_str(), fragment.c_str(), error);
    };
    for (size_t form = 0; form < kSpecularForms; ++form) {
        std::vector<std::string> defines;
        if (form == kSquaredSpecular) defines.emplace_back("SHININESS_16");
        for (size_t pattern = 0; pattern < lit_[form].size(); ++pattern) {
            // Pushed for one link and popped again, so that a program sees a single PATTERN
            // define. The instanced program below reuses the same list, which by then holds at
            // most the highlight define.
            defines.push_back("PATTERN " + std::to_string(pattern));
            lit_[form][pattern] = link(defines);
            defines.pop_back();
            if (!error.empty()) return error;
        }
        // Instanced solids are plain: no pattern.
        defines.emplace_back("PATTERN 0");
        defines.emplace_back("INSTANCED");
        litInstanced_[form] = link(defines);
        if (!error.empty()) return error;
    }
    glGenBuffers(1, &instanceVbo_);
    auto set = [&](engine::Shape shape, size_t detail, const mesh::Mesh& m) {
        const auto i = static_cast<size_t>(shape);
        meshes_[i][detail] = Upload(m);
        // Ends as the number of tessellations the shape has: 1 for a box or quad, mesh::kDetails
        // for the round shapes. Zero means the shape has no mesh, which MeshOf and AddInstance
        // test before they subtract one.
        details_[i] = std::max(details_[i], detail + 1);
    };
    set(engine::Shape::Box, 0, mesh::Box());
    set(engine::Shape::Quad, 0, mesh::Plane());
    for (size_t d = 0; d < mesh::kDetails; ++d) {
        set(engine::Shape::Sphere, d, mesh::Sphere(mesh::kAround[d], mesh::kSphereRings[d]));
        set(engine::Shape::Cylinder, d, mesh::Cylinder(mesh::kAround[d]));
        set(engine::Shape::Cone, d, mesh::Cone(mesh::kAround[d]));
        set(engine::Shape::Capsule, d, mesh::Capsule(mesh::kAround[d], mesh::kCapRings[d]));
        set(engine::Shape::Torus, d, mesh::Torus(mesh::kTorusAround[d], mesh::kTorusSides[d]));
    }
    return {};
}

// Takes the engine's main camera, else the first active and enabled one found among the
// components, else makes up a view of its own. The clear colour is set on both ways out.
View3D ScenePainter::SetCamera(engine::Engine& engine, float aspect, float pixelsHigh,
                               glm::vec4& clear) {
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
        const glm::mat4 projection = cam->ProjectionMatrix(aspect);
        view.viewProj = projection * cam->ViewMatrix();
        // The pixels one world unit covers at depth 1, which Gather divides by depth to size round
        // solids. For a 60 degree field of view projection[1][1] is about 1.732, so 800 pixels of
        // height give about 693.
        view.focalPixels = projection[1][1] * pixelsHigh * 0.5f;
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
    // Stays false when nothing is visible. The bounds would then still be inside out at 1e9 and
    // -1e9, so fixed values for centre and radius are used instead.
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
    // Half the diagonal of the box around the solids' centres. With a single solid that is zero,
    // so the floor of 2 keeps the camera from landing on its target.
    float radius = any ? std::max(2.0f, glm::length(hi - lo) * 0.5f) : 5.0f;
    glm::vec3 dir = glm::normalize(glm::vec3(0.0f, 0.9f, -1.0f));
    // Backs off 2.2 radii along the direction: a radius of 5 puts the camera 11 units from the
    // centre.
    view.position = centre + dir * radius * 2.2f;
    glm::mat4 look = glm::lookAtLH(view.position, centre, glm::vec3(0, 1, 0));
    const glm::mat4 projection = glm::perspectiveLH_NO(glm::radians(60.0f), aspect, 0.1f, 500.0f);
    view.viewProj = projection * look;
    view.focalPixels = projection[1][1] * pixelsHigh * 0.5f;
    // The rows of a view matrix's rotation are the camera's axes in world space. glm indexes by
    // column first, so row 0 (right) is gathered across three columns, and row 1 (up) likewise.
    view.right = glm::vec3(look[0][0], look[1][0], look[2][0]);
    view.up = glm::vec3(look[0][1], look[1][1], look[2][1]);
    clear = {0.55f, 0.75f, 0.95f, 1.0f};
    return view;
}

// Returns null for a shape outside the table or one without a mesh, and callers then skip the
// solid. A detail beyond what the shape has falls back to its last one, so a box asked for any
// detail gets mesh 0.
const GpuMesh* ScenePainter::MeshOf(const Solid& s) const {
    const auto shape = static_cast<size_t>(s.r->shape);
    if (shape >= kShapes || details_[shape] == 0) return nullptr;
    const GpuMesh& m = meshes_[shape][std::min(s.detail, details_[shape] - 1)];
    return m.vao ? &m : nullptr;
}

void ScenePainter::DrawSolid(const Solid& s, const View3D& view) {
    const GpuMesh* gpu = MeshOf(s);
    if (!gpu) return;
    const engine::Renderable& r = *s.r;
    // The inverse transpose keeps normals at right angles to the surface when the scale differs
    // between axes; the model matrix itself would tilt them.
    const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(s.model)));
    const glm::vec4 color = s.color;
    const size_t pattern = s.pattern;
    const glm::vec2 offset = s.offset, repeat = s.repeat;
    const int scrollU = s.scrollU;
    const GLuint lit = lit_[SpecularForm(r.shininess)][pattern];
    // Camera and light are the same for the whole frame, so they are sent just when the program
    // changes. This relies on Draw setting litInUse_ to zero for each frame, or a program kept
    // from the last one would go on with the old camera.
    if (lit != litInUse_) {
        glUseProgram(lit);
        glUniformMatrix4fv(u_(lit, "uViewProj"), 1, GL_FALSE, glm::value_ptr(view.viewProj));
        glUniform3fv(u_(lit, "uToLight"), 1, glm::value_ptr(kToLight));
        glUniform3fv(u_(lit, "uCamPos"), 1, glm::value_ptr(view.position));
        litInUse_ = lit;
    }
    glUniformMatrix4fv(u_(lit, "uModel"), 1, GL_FALSE, glm::value_ptr(s.model));
    glUniformMatrix3fv(u_(lit, "uNormalMat"), 1, GL_FALSE, glm::value_ptr(normalMat));
    glUniform4fv(u_(lit, "uColor"), 1, glm::value_ptr(color));
    // Has no effect in the squared highlight form, whose shader never reads it.
    glUniform1f(u_(lit, "uShininess"), r.shininess);
    // The plain programs do not use these three.
    if (pattern != 0) {
        glUniform2f(u_(lit, "uOffset"), offset.x, offset.y);
        glUniform2f(u_(lit, "uRepeat"), repeat.x, repeat.y);
        glUniform1i(u_(lit, "uScrollU"), scrollU);
    }
    triangles_ += static_cast<size_t>(gpu->count / 3);
    if (s.twoSided)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    glBindVertexArray(gpu->vao);
    glDrawElements(GL_TRIANGLES, gpu->count, GL_UNSIGNED_INT, nullptr);
}

// The rest of what decides a solid's pixels, where it lands in the window,
// and a note of both for the frame's damage.
void ScenePainter::Place(Solid& s, const View3D& view) {
    const engine::Renderable& r = *s.r;
    s.color = r.color;
    if (r.material) {
        // A material's colour replaces the renderable's own. Offset, pattern and repeat are
        // likewise set just for solids with a material and otherwise keep their defaults.
        s.color = r.material->color;
        s.offset = r.material->GetTextureOffset("_MainTex");
        if (r.material->texture == "belt") s.pattern = 1;
        if (r.material->texture == "stripes") s.pattern = 2;
        glm::vec3 scale = s.go->LossyScale() * r.size;
        // Two repeats per world unit, rounded to a whole number so the pattern does not break off
        // part way, and at least one. A scale of 3.2 gives 6 repeats; 0.2 would round to 0 and is
        // raised to 1.
        s.repeat = {std::max(1.0f, std::round(std::abs(scale.x) * 2.0f)),
                    std::max(1.0f, std::round(std::abs(scale.z) * 2.0f))};
        // The pattern runs along the axis with the larger offset. Equal offsets, such as none at
        // all, choose v.
        s.scrollU = std::abs(s.offset.x) > std::abs(s.offset.y) ? 1 : 0;
    }
    // Every unit mesh lies within the cube of side one about its origin.
    static constexpr glm::vec3 kCube[8] = {
        {-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f},
        {-0.5f, -0.5f, 0.5f},  {0.5f, -0.5f, 0.5f},  {-0.5f, 0.5f, 0.5f},  {0.5f, 0.5f, 0.5f}};
    // Window pixels, with one to spare at the borders. Draw skips solids whose bounds miss the
    // clip rectangle, so bounds that are too small would leave holes in a partly redrawn picture.
    s.bounds = Grown(ProjectedBounds(view.viewProj * s.model, kCube, viewport_), 1.0f);
    if (!log_) return;
    LookHash look;
    // Whatever changes a solid's pixels has to go into this hash. A property left out could change
    // without its area being redrawn when only damage is drawn. The camera is missing here because
    // the renderer hashes the view itself and redraws everything when it changes.
    look.Add(s.model).Add(s.color).Add(r.shininess).Add(r.shape).Add(s.detail).Add(s.twoSided);
    look.Add(s.pattern).Add(s.offset).Add(s.repeat).Add(s.scrollU);
    // The renderable's address is the key that ties a solid to its own entry from the frame
    // before.
    log_->Note(reinterpret_cast<uintptr_t>(s.r), look.Value(), s.bounds);
}

// A plain opaque solid goes into the instance list of its sidedness, shape
// and tessellation.
void ScenePainter::AddInstance(const Solid& s) {
    const engine::Renderable& r = *s.r;
    const auto shape = static_cast<size_t>(r.shape);
    if (shape >= kShapes || details_[shape] == 0) return;
    const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(s.model)));
    Instance in;
    std::memcpy(in.model, glm::value_ptr(s.model), sizeof in.model);
    std::memcpy(in.normal, glm::value_ptr(normalMat), sizeof in.normal);
    // The renderable's colour serves here because solids with a material never reach this list.
    std::memcpy(in.color, glm::value_ptr(r.color), sizeof in.color);
    in.shininess = r.shininess;
    const size_t detail = std::min(s.detail, details_[shape] - 1);
    // DrawInstanced takes this index apart again, so the two must change together, and
    // kBucketsPerForm must be twice kShapes times kDetails. Say there were 7 shapes and 3 details,
    // making 42 per form: form 1, two-sided, shape 2, detail 1 gives 42 + (7 + 2) * 3 + 1 = 70.
    // Going back, 70 / 42 is form 1, 70 % 42 = 28 is at least 21 and so two-sided, (70 / 3) % 7 is
    // shape 2 and 70 % 3 is detail 1.
    buckets_[SpecularForm(r.shininess) * kBucketsPerForm +
             ((s.twoSided ? kShapes : 0) + shape) * mesh::kDetails + detail]
        .push_back(in);
}

// Like solids in one draw each: one upload of all instances, then a draw per
// bucket, under the program of the bucket's highlight form.
void ScenePainter::DrawInstanced(const View3D& view) {
    instances_.clear();
    // Joined in bucket order, which the running start index below depends on.
    for (auto& list : buckets_) instances_.insert(instances_.end(), list.begin(), list.end());
    if (instances_.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // New storage for each frame, so the driver need not wait for draws that still read the old
    // contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)),
                 instances_.data(), GL_STREAM_DRAW);
    size_t first = 0;
    GLuint inUse = 0;
    for (size_t b = 0; b < buckets_.size(); ++b) {
        const size_t n = buckets_[b].size();
        if (n == 0) continue;
        const GLuint program = litInstanced_[b / kBucketsPerForm];
        if (program != inUse) {
            glUseProgram(program);
            glUniformMatrix4fv(u_(program, "uViewProj"), 1, GL_FALSE,
                               glm::value_ptr(view.viewProj));
            glUniform3fv(u_(program, "uToLight"), 1, glm::value_ptr(kToLight));
            glUniform3fv(u_(program, "uCamPos"), 1, glm::value_ptr(view.position));
            inUse = program;
        }
        const bool twoSided = b % kBucketsPerForm >= kShapes * mesh::kDetails;
        const GpuMesh& m = meshes_[(b / mesh::kDetails) % kShapes][b % mesh::kDetails];
        if (twoSided)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        glBindVertexArray(m.instancedVao);
        // The draw call has no argument for a first instance, so the bucket's start in the shared
        // buffer is passed on here. Buckets of 3, 0 and 5 instances start at 0, none and 3.
        // Attribute pointers belong to the bound vertex array, so the bind has to come first.
        PointInstances(first);
        glDrawElementsInstanced(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(n));
        triangles_ += static_cast<size_t>(m.count / 3) * n;
        first += n;
    }
    glBindVertexArray(0);
}

// Sorts an object's solids into the frame's lists and notes its texts and
// bursts, then its children's, carrying the display poses down.
void ScenePainter::Gather(engine::GameObject* go, const glm::mat4& parentWorld,
                          const glm::mat4& parentPose, bool posed, const View3D& view) {
    // An inactive object takes its whole subtree out of the picture.
    if (!go->ActiveSelf()) return;
    // The object's world placement from its parent's, as LocalToWorld works
    // it out, without walking up the tree again for every solid.
    const glm::mat4 world = go->Parent() ? parentWorld * go->LocalMatrix() : go->LocalMatrix();
    // Poses are collected in a pass of their own, so that one applies to all the object's solids
    // wherever it stands among the components. The copy keeps an object's pose from reaching its
    // siblings.
    glm::mat4 pose = parentPose;
    for (auto& c : go->Components()) {
        if (!c->IsAlive() || !c->Enabled()) continue;
        if (auto* p = engine::ComponentAs<engine::DisplayPose>(c.get())) {
            pose = pose * p->matrix;
            posed = true;
        }
    }
    for (auto& c : go->Components()) {
        if (!c->IsAlive() || !c->Enabled()) continue;
        if (auto* r = engine::ComponentAs<engine::Renderable>(c.get())) {
            if (!r->visible) continue;
            // Read from right to left: the unit mesh is sized, then shifted, then placed in the
            // world. The size therefore does not stretch the offset: with size 2 and offset 1, a
            // vertex at 0.5 goes to 1 and then to 2.
            const glm::mat4 placed = world * glm::translate(glm::mat4(1.0f), r->offset) *
                                     glm::scale(glm::mat4(1.0f), r->size);
            Solid s;
            s.go = go;
            s.r = r;
            // The pose multiplies from the left, so it acts on the solid already placed in the
            // world.
            s.model = posed ? pose * placed : placed;
            // Boxes and quads keep this value, which is later cut down to the one mesh they have.
            s.detail = mesh::kDetails - 1;
            s.twoSided = r->twoSided;
            // A mirrored placement turns its triangles' winding round.
            s.twoSided |= glm::determinant(glm::mat3(s.model)) < 0.0f;
            if (r->shape != engine::Shape::Box && r->shape != engine::Shape::Quad) {
                const glm::vec3 axes(glm::length(glm::vec3(s.model[0])),
                                     glm::length(glm::vec3(s.model[1])),
                                     glm::length(glm::vec3(s.model[2])));
                // Sized at the depth of the nearest corner of its box.
                const glm::vec4 depthRow = glm::row(view.viewProj, 3);
                // The last row of a perspective view-projection gives a point's depth. Each axis
                // of the solid's box then takes off half its extent in depth, whichever way it
                // points, which leaves the nearest corner. A centre at 10 with extents 2, 0 and 1
                // gives 10 - 1 - 0 - 0.5 = 8.5.
                float depth = glm::dot(depthRow, s.model[3]);
                for (int i = 0; i < 3; ++i)
                    depth -= 0.5f * std::abs(glm::dot(depthRow, s.model[i]));
                // The outline's radius in pixels picks the tessellation: radius 0.5 at 693 focal
                // pixels and depth 8.5 is about 41 pixels. The floor of 0.05 keeps the division
                // sound when the camera is inside the box or past it.
                s.detail = mesh::DetailFor(r->shape, mesh::OutlineRadius(r->shape, axes) *
                                                         view.focalPixels / std::max(depth, 0.05f));
            }
            float a = r->material ? r->material->color.a : r->color.a;
            if (a < 0.999f) s.twoSided = true;  // the far side shows through
            // Has to follow the last change to detail and twoSided, since both go into the hash,
            // and to come before the solid is copied into a list.
            Place(s, view);
            if (a < 0.999f)
                clearSolids_.push_back(s);
            else if (r->material)
                patterned_.push_back(s);
            else
                plain_.push_back(s);
        } else if (engine::ComponentAs<engine::WorldText>(c.get())) {
            labels_.push_back(go);
        } else if (engine::ComponentAs<engine::ParticleSystem>(c.get())) {
            bursts_.push_back(go);
        }
    }
    // World placement and pose go down separately: a child's placement is built from the unposed
    // one, so the pose is applied once and not again at each level.
    for (auto& child : go->Children()) Gather(child.get(), world, pose, posed, view);
}

void ScenePainter::Gather(engine::Engine& engine, const View3D& view, const Rect& viewport,
                          DamageLog* log) {
    clearSolids_.clear();
    patterned_.clear();
    plain_.clear();
    labels_.clear();
    bursts_.clear();
    // Set before the walk, because Place reads the viewport and the log for each solid.
    viewport_ = viewport;
    log_ = log;
    for (engine::Scene* scene : engine.LoadedScenes())
        for (auto& root : scene->Roots())
            Gather(root.get(), glm::mat4(1.0f), glm::mat4(1.0f), false, view);
    // The log belongs to the caller, so the pointer is dropped once the walk is over.
    log_ = nullptr;
}

// Draws what Gather last collected, leaving out solids whose bounds miss the clip rectangle; the
// triangle count covers just those drawn. Solids refer to their renderables, which must still
// exist at this point.
void ScenePainter::Draw(const View3D& view, const Rect& clip) {
    for (auto& list : buckets_) list.clear();
    triangles_ = 0;
    for (const Solid& s : plain_)
        if (s.bounds.Overlaps(clip)) AddInstance(s);
    // Seen from outside the meshes wind one way; the game's world is
    // left-handed, which shows that way as clockwise.
    glFrontFace(mesh::kOutwardWinding > 0 ? GL_CW : GL_CCW);
    glCullFace(GL_BACK);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    // The opaque solids in one pass. A depth-only pass first would shade
    // each pixel once, but with the plain lit shader as cheap as it is a
    // software renderer spends more on setting up every triangle twice
    // than on the overdraw it saves.
    glDepthFunc(GL_LEQUAL);
    // The see-through pass below turns depth writes off, so they have to be turned on again before
    // opaque solids are drawn.
    glDepthMask(GL_TRUE);
    DrawInstanced(view);
    // DrawInstanced binds programs without recording them here. Zero matches no linked program, so
    // the first DrawSolid binds its own and sends this frame's camera.
    litInUse_ = 0;
    for (const Solid& s : patterned_)
        if (s.bounds.Overlaps(clip)) DrawSolid(s, view);
    // See-through solids are still tested against the opaque ones' depth but leave none of their
    // own, so one does not cut out another behind it. They are drawn in the order gathered. Depth
    // writes are still off and blending still on when Draw returns.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const Solid& s : clearSolids_)
        if (s.bounds.Overlaps(clip)) DrawSolid(s, view);
    // DrawSolid and DrawInstanced switch culling per solid or bucket, so it is put into a known
    // state for whatever is drawn next.
    glDisable(GL_CULL_FACE);
}

}  // namespace desktop
