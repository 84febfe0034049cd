#include "host/desktop/render.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string>
#include <string_view>
#include <tuple>

#include "host/desktop/gl.h"  // the one GL header
#include "host/desktop/mesh.h"
#include "platform/engine/effects.h"
#include "platform/engine/renderable.h"
#include "platform/engine/ui.h"
#include "platform/engine/ui_layout.h"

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

const char* kFlatVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
uniform mat4 uMatrix;
uniform vec2 uRectSize;
out vec2 vUv;
out vec2 vLocal;
void main() {
    vUv = aUv;
    vLocal = aUv * uRectSize;
    gl_Position = uMatrix * vec4(aPos, 1.0);
}
)";

const char* kFlatFragment = R"(#version 330 core
in vec2 vUv;
in vec2 vLocal;
uniform int uTextured;
uniform sampler2D uTex;
uniform vec4 uColor;
uniform vec2 uRectSize;
uniform float uRadius;
uniform float uRadial;    // fill amount of a radial fill; below 0: none
out vec4 fragColor;
void main() {
    vec4 c = uColor;
    if (uTextured == 1) c *= texture(uTex, vUv);
    vec2 p = vLocal - uRectSize * 0.5;
    if (uRadius > 0.0) {
        vec2 q = abs(p) - (uRectSize * 0.5 - vec2(uRadius));
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - uRadius;
        c.a *= clamp(0.5 - d, 0.0, 1.0);
    }
    if (uRadial >= 0.0) {
        float a = atan(-p.x, -p.y);
        if (a < 0.0) a += 6.2831853;
        if (a / 6.2831853 > uRadial) discard;
    }
    if (c.a <= 0.002) discard;
    fragColor = c;
}
)";

// The shaders are written for desktop GL 3.3; an OpenGL ES 3.0 context (the
// browser's WebGL 2) takes the same bodies under GLSL ES 3.00's header.
std::string ShaderForContext(const char* src) {
    static const bool es = [] {
        const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        return v && std::string_view(v).find("OpenGL ES") != std::string_view::npos;
    }();
    std::string text = src;
    const std::string_view desktop = "#version 330 core\n";
    if (es && text.starts_with(desktop))
        text.replace(0, desktop.size(),
                     "#version 300 es\nprecision highp float;\nprecision highp int;\n");
    return text;
}

GLuint Compile(GLenum type, const char* desktopSrc, std::string& error) {
    GLuint s = glCreateShader(type);
    const std::string text = ShaderForContext(desktopSrc);
    const char* src = text.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        std::array<char, 2048> log{};
        glGetShaderInfoLog(s, static_cast<GLsizei>(log.size()), nullptr, log.data());
        error = std::string("shader compile failed: ") + log.data();
    }
    return s;
}

GLuint Link(const char* vs, const char* fs, std::string& error) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok && error.empty()) {
        std::array<char, 2048> log{};
        glGetProgramInfoLog(p, static_cast<GLsizei>(log.size()), nullptr, log.data());
        error = std::string("shader link failed: ") + log.data();
    }
    glDeleteShader(v);
    glDeleteShader(f);
    return p;
}

const void* Offset(size_t bytes) {
    // GL takes offsets into the bound buffer as pointers.
    return reinterpret_cast<const void*>(bytes);  // NOLINT(performance-no-int-to-ptr)
}

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLuint instancedVao = 0;  // the same mesh, with the per-instance attributes
    GLsizei count = 0;
};

// One instance of a plain solid, as the instanced vertex shader reads it.
struct Instance {
    float model[16];
    float normal[9];
    float color[4];
    float shininess;
};

// A shader's instanced form: INSTANCED defined after its version line.
std::string Instanced(const char* src) {
    std::string s = src;
    s.insert(s.find('\n') + 1, "#define INSTANCED\n");
    return s;
}

GpuMesh Upload(const mesh::Mesh& m) {
    GpuMesh g;
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(mesh::Vertex)),
                 m.vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &g.ebo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint32_t)), m.indices.data(),
                 GL_STATIC_DRAW);
    // The mesh's own attributes, for the bound vertex array.
    auto pointMesh = [] {
        const auto stride = static_cast<GLsizei>(sizeof(mesh::Vertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              Offset(offsetof(mesh::Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              Offset(offsetof(mesh::Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(mesh::Vertex, uv)));
    };
    pointMesh();
    g.count = static_cast<GLsizei>(m.indices.size());
    // A second vertex array over the same buffers; its instance attributes
    // are pointed at the frame's instance buffer at each draw.
    glGenVertexArrays(1, &g.instancedVao);
    glBindVertexArray(g.instancedVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    pointMesh();
    for (GLuint a = 3; a <= 11; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    return g;
}

// Points the instance attributes of the bound vertex array at `first` in
// the bound instance buffer.
void PointInstances(size_t first) {
    const auto stride = static_cast<GLsizei>(sizeof(Instance));
    const size_t base = first * sizeof(Instance);
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, stride,
                              Offset(base + offsetof(Instance, model) + c * 4 * sizeof(float)));
    for (GLuint c = 0; c < 3; ++c)
        glVertexAttribPointer(7 + c, 3, GL_FLOAT, GL_FALSE, stride,
                              Offset(base + offsetof(Instance, normal) + c * 3 * sizeof(float)));
    glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride,
                          Offset(base + offsetof(Instance, color)));
    glVertexAttribPointer(11, 1, GL_FLOAT, GL_FALSE, stride,
                          Offset(base + offsetof(Instance, shininess)));
}

struct TextTexture {
    GLuint texture = 0;
    int w = 0, h = 0;
    uint64_t lastUsed = 0;
};

// Confetti colours for bursts whose colour is left white.
constexpr std::array<glm::vec3, 6> kConfetti = {
    glm::vec3{0.98f, 0.36f, 0.45f}, {1.0f, 0.8f, 0.2f}, {0.35f, 0.8f, 0.45f}, {0.3f, 0.6f, 1.0f},
    {0.75f, 0.45f, 0.95f},          {1.0f, 0.55f, 0.2f}};

float Hash01(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return static_cast<float>(x & 0xFFFFFF) / 16777216.0f;
}

}  // namespace

struct Renderer::Impl {
    GLuint lit = 0, flat = 0, litInstanced = 0;
    GLuint instanceVbo = 0;
    // Uniform locations, looked up once per program and name.
    mutable std::vector<std::tuple<GLuint, const char*, GLint>> uniforms;
    // Kept from frame to frame so that drawing allocates nothing once warm.
    std::vector<std::pair<engine::GameObject*, engine::Renderable*>> solids, clearSolids, patterned;
    std::vector<engine::GameObject*> labels, bursts;
    std::array<std::vector<Instance>, 8> byShape;
    std::vector<Instance> instances;
    std::map<engine::Shape, GpuMesh> meshes;
    GLuint quadVao = 0, quadVbo = 0;
    std::map<std::pair<int, bool>, TTF_Font*> fonts;
    std::filesystem::path regularPath, boldPath;
    std::map<std::string, TextTexture> texts;
    uint64_t frame = 0;

    // Per-frame state.
    glm::mat4 screen{1.0f};  // window pixels to clip space
    float sx = 1, sy = 1;    // reference pixels to window pixels
    Rect area;
    glm::mat4 viewProj{1.0f};
    glm::vec3 camPos{0.0f}, camRight{1, 0, 0}, camUp{0, 1, 0};
    std::vector<HitTarget>* hits = nullptr;

    ~Impl() {
        for (auto& [k, t] : texts) glDeleteTextures(1, &t.texture);
        for (auto& [k, f] : fonts) TTF_CloseFont(f);
        for (auto& [k, m] : meshes) {
            glDeleteBuffers(1, &m.vbo);
            glDeleteBuffers(1, &m.ebo);
            glDeleteVertexArrays(1, &m.vao);
            glDeleteVertexArrays(1, &m.instancedVao);
        }
        glDeleteBuffers(1, &quadVbo);
        glDeleteVertexArrays(1, &quadVao);
        glDeleteProgram(lit);
        glDeleteProgram(flat);
        glDeleteProgram(litInstanced);
        glDeleteBuffers(1, &instanceVbo);
    }

    GLint U(GLuint prog, const char* name) const {
        for (auto& [p, n, loc] : uniforms)
            if (p == prog && (n == name || std::strcmp(n, name) == 0)) return loc;
        GLint loc = glGetUniformLocation(prog, name);
        uniforms.emplace_back(prog, name, loc);
        return loc;
    }

    TTF_Font* Font(int px, bool bold) {
        px = std::clamp(px, 4, 400);
        auto key = std::make_pair(px, bold);
        if (auto it = fonts.find(key); it != fonts.end()) return it->second;
        TTF_Font* f = TTF_OpenFont((bold ? boldPath : regularPath).string().c_str(), px);
        fonts[key] = f;
        return f;
    }

    const TextTexture* Text(const std::string& s, int px, bool bold) {
        std::string key = std::to_string(px) + (bold ? "b|" : "r|") + s;
        if (auto it = texts.find(key); it != texts.end()) {
            it->second.lastUsed = frame;
            return &it->second;
        }
        TTF_Font* font = Font(px, bold);
        if (!font) return nullptr;
        SDL_Surface* surf = TTF_RenderUTF8_Blended(font, s.c_str(), SDL_Color{255, 255, 255, 255});
        if (!surf) return nullptr;
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_ABGR8888, 0);
        SDL_FreeSurface(surf);
        if (!rgba) return nullptr;
        if (texts.size() > 600) Evict();
        TextTexture t;
        t.w = rgba->w;
        t.h = rgba->h;
        t.lastUsed = frame;
        glGenTextures(1, &t.texture);
        glBindTexture(GL_TEXTURE_2D, t.texture);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.w, t.h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba->pixels);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        SDL_FreeSurface(rgba);
        return &texts.emplace(key, t).first->second;
    }

    // Drops the textures not used for a while (money texts change every frame).
    void Evict() {
        for (auto it = texts.begin(); it != texts.end();) {
            if (it->second.lastUsed + 30 < frame) {
                glDeleteTextures(1, &it->second.texture);
                it = texts.erase(it);
            } else {
                ++it;
            }
        }
    }

    struct FlatDraw {
        glm::vec4 color{1.0f};
        GLuint texture = 0;
        float radius = 0.0f;
        float radial = -1.0f;
        glm::vec2 rectSize{0.0f};
    };

    // A quad from four corners (bottom left, bottom right, top right, top left).
    void Quad(const glm::mat4& matrix, const std::array<glm::vec3, 4>& corners, const FlatDraw& d,
              glm::vec4 uv = {0, 0, 1, 1}) {
        const float v[] = {corners[0].x, corners[0].y, corners[0].z, uv.x, uv.y,
                           corners[1].x, corners[1].y, corners[1].z, uv.z, uv.y,
                           corners[2].x, corners[2].y, corners[2].z, uv.z, uv.w,
                           corners[3].x, corners[3].y, corners[3].z, uv.x, uv.w};
        glUseProgram(flat);
        glUniformMatrix4fv(U(flat, "uMatrix"), 1, GL_FALSE, glm::value_ptr(matrix));
        glUniform4fv(U(flat, "uColor"), 1, glm::value_ptr(d.color));
        glUniform1i(U(flat, "uTextured"), d.texture ? 1 : 0);
        glUniform1i(U(flat, "uTex"), 0);
        glUniform2f(U(flat, "uRectSize"), d.rectSize.x, d.rectSize.y);
        glUniform1f(U(flat, "uRadius"), d.radius);
        glUniform1f(U(flat, "uRadial"), d.radial);
        if (d.texture) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, d.texture);
        }
        glBindVertexArray(quadVao);
        glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
        glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(v), v);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    }

    // A rectangle in window pixels (origin bottom left).
    void ScreenRect(const Rect& r, FlatDraw d, glm::vec4 uv = {0, 0, 1, 1}) {
        if (r.w <= 0 || r.h <= 0) return;
        d.rectSize = {r.w, r.h};
        Quad(screen,
             {glm::vec3{r.x, r.y, 0},
              {r.x + r.w, r.y, 0},
              {r.x + r.w, r.y + r.h, 0},
              {r.x, r.y + r.h, 0}},
             d, uv);
    }

    Rect ToWindow(const Rect& ref) const {
        return {area.x + ref.x * sx, area.y + ref.y * sy, ref.w * sx, ref.h * sy};
    }

    // Text centred vertically in `r` (window pixels), one line per '\n'.
    void DrawText(const std::string& s, float refSize, glm::vec4 color, bool bold,
                  engine::TextAlign align, const Rect& r) {
        if (s.empty() || color.a <= 0.0f) return;
        int px = static_cast<int>(std::lround(refSize * sy));
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t i = 0; i <= s.size(); ++i)
            if (i == s.size() || s[i] == '\n') {
                lines.push_back(s.substr(start, i - start));
                start = i + 1;
            }
        std::vector<const TextTexture*> tex;
        float total = 0, widest = 0;
        for (auto& line : lines) {
            const TextTexture* t = line.empty() ? nullptr : Text(line, px, bold);
            tex.push_back(t);
            float lineH = t ? static_cast<float>(t->h) : static_cast<float>(px) * 1.15f;
            total += lineH;
            if (t) widest = std::max(widest, static_cast<float>(t->w));
        }
        // Too wide for its rectangle: shrink rather than spill over neighbours.
        float k = (r.w > 1.0f && widest > r.w) ? r.w / widest : 1.0f;
        float y = r.y + r.h * 0.5f + total * k * 0.5f;
        for (size_t i = 0; i < lines.size(); ++i) {
            const TextTexture* t = tex[i];
            float h = (t ? static_cast<float>(t->h) : static_cast<float>(px) * 1.15f) * k;
            y -= h;
            if (!t) continue;
            float w = static_cast<float>(t->w) * k;
            float x = align == engine::TextAlign::Left    ? r.x
                      : align == engine::TextAlign::Right ? r.x + r.w - w
                                                          : r.x + (r.w - w) * 0.5f;
            x = std::round(x);
            float yy = std::round(y);
            float shadow = std::max(1.0f, static_cast<float>(px) / 18.0f);
            FlatDraw sd;
            sd.texture = t->texture;
            sd.color = {0.0f, 0.0f, 0.0f, 0.28f * color.a};
            // Texture rows run top to bottom: flip v.
            ScreenRect({x + shadow, yy - shadow, w, h}, sd, {0, 1, 1, 0});
            FlatDraw fd;
            fd.texture = t->texture;
            fd.color = color;
            ScreenRect({x, yy, w, h}, fd, {0, 1, 1, 0});
        }
    }

    // --- 3D ----------------------------------------------------------------------

    void SetCamera(engine::Engine& engine, float aspect, glm::vec4& clear) {
        engine::Camera* cam = engine::Camera::main();
        if (!cam) {
            for (engine::Component* c : engine.AllComponents())
                if (auto* k = dynamic_cast<engine::Camera*>(c); k && k->IsActiveAndEnabled()) {
                    cam = k;
                    break;
                }
        }
        if (cam) {
            viewProj = cam->ProjectionMatrix(aspect) * cam->ViewMatrix();
            engine::GameObject* go = cam->gameObject();
            camPos = go->Position();
            camRight = go->Right();
            camUp = go->Up();
            clear = cam->backgroundColor;
            return;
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
        camPos = centre + dir * radius * 2.2f;
        glm::mat4 view = glm::lookAtLH(camPos, centre, glm::vec3(0, 1, 0));
        viewProj = glm::perspectiveLH_NO(glm::radians(60.0f), aspect, 0.1f, 500.0f) * view;
        camRight = glm::vec3(view[0][0], view[1][0], view[2][0]);
        camUp = glm::vec3(view[0][1], view[1][1], view[2][1]);
        clear = {0.55f, 0.75f, 0.95f, 1.0f};
    }

    template <typename F>
    void Visit(engine::GameObject* go, F& f) {
        if (!go->ActiveSelf()) return;
        f(go);
        for (auto& c : go->Children()) Visit(c.get(), f);
    }
    template <typename F>
    void ForEachActive(engine::Engine& engine, F f) {
        for (engine::Scene* s : engine.LoadedScenes())
            for (auto& root : s->Roots()) Visit(root.get(), f);
    }

    double now3D = 0.0;  // game seconds, for the animations played below

    // The packing box's sale animation, played while its controller is on: the
    // full box lifts off and glides away down the line, shrinking, over 1.5 s.
    glm::mat4 SaleMotion(engine::GameObject* go) const {
        for (engine::GameObject* a = go; a; a = a->Parent()) {
            auto* anim = a->GetComponent<engine::Animator>();
            if (!anim) continue;
            if (!anim->Enabled() || anim->controller != "BoxSale" || anim->EnabledSinceNs() < 0)
                return glm::mat4(1.0f);
            float t =
                static_cast<float>(now3D - static_cast<double>(anim->EnabledSinceNs()) * 1e-9);
            float k = std::clamp(t / 1.5f, 0.0f, 1.0f);
            float e = k * k;
            glm::vec3 origin = a->Position();
            glm::vec3 away{0.0f, 0.9f * std::sin(k * 1.5708f), 4.0f * e};
            float shrink = 1.0f - 0.45f * e;
            return glm::translate(glm::mat4(1.0f), origin + away) *
                   glm::scale(glm::mat4(1.0f), glm::vec3(shrink)) *
                   glm::translate(glm::mat4(1.0f), -origin);
        }
        return glm::mat4(1.0f);
    }

    // Where a solid is drawn: its object's placement (with a sale's motion),
    // offset and size.
    glm::mat4 ModelOf(engine::GameObject* go, const engine::Renderable& r) const {
        return SaleMotion(go) * go->LocalToWorld() * glm::translate(glm::mat4(1.0f), r.offset) *
               glm::scale(glm::mat4(1.0f), r.size);
    }

    void DrawSolid(engine::GameObject* go, const engine::Renderable& r) {
        auto it = meshes.find(r.shape);
        if (it == meshes.end()) return;
        const glm::mat4 model = ModelOf(go, r);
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
            glm::vec3 scale = go->LossyScale() * r.size;
            repeat = {std::max(1.0f, std::round(std::abs(scale.x) * 2.0f)),
                      std::max(1.0f, std::round(std::abs(scale.z) * 2.0f))};
            scrollU = std::abs(offset.x) > std::abs(offset.y) ? 1 : 0;
        }
        glUniformMatrix4fv(U(lit, "uModel"), 1, GL_FALSE, glm::value_ptr(model));
        glUniformMatrix3fv(U(lit, "uNormalMat"), 1, GL_FALSE, glm::value_ptr(normalMat));
        glUniform4fv(U(lit, "uColor"), 1, glm::value_ptr(color));
        glUniform1f(U(lit, "uShininess"), r.shininess);
        glUniform1i(U(lit, "uPattern"), pattern);
        glUniform2f(U(lit, "uOffset"), offset.x, offset.y);
        glUniform2f(U(lit, "uRepeat"), repeat.x, repeat.y);
        glUniform1i(U(lit, "uScrollU"), scrollU);
        glBindVertexArray(it->second.vao);
        glDrawElements(GL_TRIANGLES, it->second.count, GL_UNSIGNED_INT, nullptr);
    }

    void Billboard(glm::vec3 centre, float w, float h, const FlatDraw& d, float spin = 0.0f) {
        glm::vec3 r = camRight, u = camUp;
        if (spin != 0.0f) {
            float c = std::cos(spin), s = std::sin(spin);
            glm::vec3 r2 = r * c + u * s;
            u = -r * s + u * c;
            r = r2;
        }
        r *= w * 0.5f;
        u *= h * 0.5f;
        Quad(viewProj, {centre - r - u, centre + r - u, centre + r + u, centre - r + u}, d);
    }

    // A plain opaque solid goes into its shape's instance list.
    void AddInstance(engine::GameObject* go, const engine::Renderable& r) {
        const glm::mat4 model = ModelOf(go, r);
        const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(model)));
        Instance in;
        std::memcpy(in.model, glm::value_ptr(model), sizeof in.model);
        std::memcpy(in.normal, glm::value_ptr(normalMat), sizeof in.normal);
        std::memcpy(in.color, glm::value_ptr(r.color), sizeof in.color);
        in.shininess = r.shininess;
        byShape[static_cast<size_t>(r.shape) % byShape.size()].push_back(in);
    }

    // Like solids in one draw each: one upload of all instances, then a draw per shape.
    void DrawInstanced() {
        instances.clear();
        for (auto& list : byShape) instances.insert(instances.end(), list.begin(), list.end());
        if (instances.empty()) return;
        glUseProgram(litInstanced);
        glUniformMatrix4fv(U(litInstanced, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform3f(U(litInstanced, "uLightDir"), -0.35f, -1.0f, 0.45f);
        glUniform3fv(U(litInstanced, "uCamPos"), 1, glm::value_ptr(camPos));
        glUniform1i(U(litInstanced, "uPattern"), 0);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)),
                     instances.data(), GL_STREAM_DRAW);
        size_t first = 0;
        for (size_t shape = 0; shape < byShape.size(); ++shape) {
            const size_t n = byShape[shape].size();
            if (n == 0) continue;
            auto it = meshes.find(static_cast<engine::Shape>(shape));
            if (it != meshes.end()) {
                glBindVertexArray(it->second.instancedVao);
                PointInstances(first);
                glDrawElementsInstanced(GL_TRIANGLES, it->second.count, GL_UNSIGNED_INT, nullptr,
                                        static_cast<GLsizei>(n));
            }
            first += n;
        }
        glBindVertexArray(0);
    }

    void Draw3D(engine::Engine& engine) {
        solids.clear();
        clearSolids.clear();
        patterned.clear();
        labels.clear();
        bursts.clear();
        for (auto& list : byShape) list.clear();
        ForEachActive(engine, [&](engine::GameObject* go) {
            for (auto& c : go->Components()) {
                if (!c->IsAlive() || !c->Enabled()) continue;
                if (auto* r = dynamic_cast<engine::Renderable*>(c.get()); r && r->visible) {
                    float a = r->material ? r->material->color.a : r->color.a;
                    if (a < 0.999f)
                        clearSolids.push_back({go, r});
                    else if (r->material)
                        patterned.push_back({go, r});
                    else
                        AddInstance(go, *r);
                } else if (dynamic_cast<engine::WorldText*>(c.get())) {
                    labels.push_back(go);
                } else if (dynamic_cast<engine::ParticleSystem*>(c.get())) {
                    bursts.push_back(go);
                }
            }
        });
        now3D = engine.GameTime();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        DrawInstanced();
        glUseProgram(lit);
        glUniformMatrix4fv(U(lit, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform3f(U(lit, "uLightDir"), -0.35f, -1.0f, 0.45f);
        glUniform3fv(U(lit, "uCamPos"), 1, glm::value_ptr(camPos));
        for (auto& [go, r] : patterned) DrawSolid(go, *r);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glUseProgram(lit);
        for (auto& [go, r] : clearSolids) DrawSolid(go, *r);

        // Confetti: each burst's pieces fly out and fall while it plays.
        const double now = engine.GameTime();
        for (engine::GameObject* go : bursts) {
            auto* ps = go->GetComponent<engine::ParticleSystem>();
            if (!ps || ps->LastPlayNs() < 0) continue;
            float t = static_cast<float>(now - static_cast<double>(ps->LastPlayNs()) * 1e-9);
            if (t < 0.0f || t > ps->duration || !ps->isPlaying()) continue;
            float fade = 1.0f - std::clamp((t / ps->duration - 0.7f) / 0.3f, 0.0f, 1.0f);
            glm::vec3 origin = go->Position();
            auto seed = static_cast<uint32_t>(ps->PlayCount() * 7919);
            for (int i = 0; i < ps->burstCount; ++i) {
                uint32_t k = seed + static_cast<uint32_t>(i) * 2654435761u;
                float az = Hash01(k) * 6.2831853f;
                float up = 0.4f + 0.6f * Hash01(k + 1);
                float speed = ps->startSpeed * (0.5f + 0.5f * Hash01(k + 2));
                glm::vec3 v = glm::vec3(std::cos(az) * (1.0f - up * 0.5f), up,
                                        std::sin(az) * (1.0f - up * 0.5f)) *
                              speed;
                glm::vec3 p = origin + v * t + glm::vec3(0.0f, -2.5f, 0.0f) * t * t;
                FlatDraw d;
                bool white = ps->color.r > 0.99f && ps->color.g > 0.99f && ps->color.b > 0.99f;
                glm::vec3 c = white ? kConfetti[static_cast<size_t>(i) % kConfetti.size()]
                                    : glm::vec3(ps->color);
                d.color = glm::vec4(c, ps->color.a * fade);
                float sz = ps->startSize * (0.7f + 0.6f * Hash01(k + 3));
                Billboard(p, sz, sz * 0.6f, d, t * (3.0f + 6.0f * Hash01(k + 4)));
            }
        }

        // World texts face the camera.
        for (engine::GameObject* go : labels) {
            auto* wt = go->GetComponent<engine::WorldText>();
            if (!wt || wt->text.empty()) continue;
            const TextTexture* t = Text(wt->text, 64, true);
            if (!t || t->h == 0) continue;
            float h = wt->height;
            float w = h * static_cast<float>(t->w) / static_cast<float>(t->h);
            FlatDraw shadow;
            shadow.texture = t->texture;
            shadow.color = {0, 0, 0, 0.35f * wt->color.a};
            FlatDraw d;
            d.texture = t->texture;
            d.color = wt->color;
            glm::vec3 pos = go->Position();
            Billboard(pos + (camRight - camUp) * (h * 0.04f), w, -h, shadow);
            Billboard(pos, w, -h, d);
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_DEPTH_TEST);
    }

    // --- overlay -----------------------------------------------------------------

    // `scale` is the product of the parents' local scales: a scaled widget
    // draws smaller or larger about its pivot, its children and texts with it.
    void DrawWidget(engine::GameObject* go, const Rect& parent, bool isCanvas,
                    glm::vec2 scale = {1.0f, 1.0f}) {
        if (!go->ActiveSelf()) return;
        Rect rect = parent;
        auto* rt = go->GetComponent<engine::RectTransform>();
        if (rt && !isCanvas) {
            // The one layout every host shares.
            engine::UiRect r =
                engine::LayoutChild({parent.x, parent.y, parent.w, parent.h}, *go, scale);
            rect = {r.x, r.y, r.w, r.h};
        }
        auto* button = go->GetComponent<engine::Button>();
        auto* image = go->GetComponent<engine::Image>();
        if (image && image->Enabled()) {
            glm::vec4 color = image->color;
            if (button && button->Enabled() && !button->interactable)
                color = {color.r * 0.55f, color.g * 0.55f, color.b * 0.55f, color.a * 0.8f};
            FlatDraw d;
            d.color = color;
            d.radius =
                std::min(image->cornerRadius * sy, std::min(rect.w * sx, rect.h * sy) * 0.5f);
            Rect shown = rect;
            switch (image->fillMethod) {
                case engine::FillMethod::Horizontal:
                    shown = LinearFill(rect, true, image->FillAmount());
                    break;
                case engine::FillMethod::Vertical:
                    shown = LinearFill(rect, false, image->FillAmount());
                    break;
                case engine::FillMethod::Radial360:
                    d.radial = image->FillAmount();
                    break;
                case engine::FillMethod::None:
                    break;
            }
            const engine::SpriteLook* look =
                image->sprite.empty() ? nullptr : engine::Sprites::Find(image->sprite);
            if (look) d.color = color * look->fill;
            if (look && DrawPicture(shown, *look, color)) {
                // drawn in its own shapes
            } else {
                ScreenRect(ToWindow(shown), d);
                if (look && look->pattern == engine::SpritePattern::GiftBox)
                    DrawGiftBox(shown, *look, color);
            }
            if (image->raycastTarget) hits->push_back({go, rect});
        } else if (button && button->Enabled()) {
            hits->push_back({go, rect});
        }
        if (auto* text = go->GetComponent<engine::Text>(); text && text->Enabled()) {
            glm::vec4 c = text->color;
            if (button && button->Enabled() && !button->interactable) c.a *= 0.6f;
            DrawText(text->text, text->fontSize * scale.y, c, text->bold, text->align,
                     ToWindow(rect));
        }
        for (auto& child : go->Children()) DrawWidget(child.get(), rect, false, scale);
    }

    // A packing box seen from the front: its colour, a ribbon across in the
    // trim colour and a darker lid.
    void DrawGiftBox(const Rect& r, const engine::SpriteLook& look, glm::vec4 tint) {
        FlatDraw d;
        d.color = tint * glm::vec4(glm::vec3(look.fill) * 0.75f, look.fill.a);
        ScreenRect(ToWindow(Rect{r.x + r.w * 0.12f, r.y + r.h * 0.62f, r.w * 0.76f, r.h * 0.12f}),
                   d);
        d.color = tint * look.accent;
        ScreenRect(ToWindow(Rect{r.x + r.w * 0.44f, r.y + r.h * 0.18f, r.w * 0.12f, r.h * 0.64f}),
                   d);
        ScreenRect(ToWindow(Rect{r.x + r.w * 0.12f, r.y + r.h * 0.40f, r.w * 0.76f, r.h * 0.10f}),
                   d);
    }

    // A rounded part of a picture, in fractions of its rectangle (y up).
    void Part(const Rect& r, float x0, float y0, float x1, float y1, glm::vec4 color, float radius,
              bool flip) {
        if (flip) {
            float t = y0;
            y0 = 1.0f - y1;
            y1 = 1.0f - t;
        }
        FlatDraw d;
        d.color = color;
        Rect w = ToWindow(Rect{r.x + r.w * x0, r.y + r.h * y0, r.w * (x1 - x0), r.h * (y1 - y0)});
        d.radius = std::min(radius * sy, std::min(w.w, w.h) * 0.5f);
        ScreenRect(w, d);
    }

    // Pictures made of shapes: the tutorial's pointing hand and the market's
    // diamond. False for a look drawn as a plain or gift-box rectangle.
    bool DrawPicture(const Rect& r, const engine::SpriteLook& look, glm::vec4 tint) {
        using P = engine::SpritePattern;
        if (look.pattern == P::Hand || look.pattern == P::HandDown) {
            const bool flip = look.pattern == P::HandDown;
            const glm::vec4 line = tint * glm::vec4(0.30f, 0.18f, 0.12f, 1.0f);
            const glm::vec4 skin = tint * look.fill;
            const glm::vec4 cuff = tint * look.accent;
            const float o = 3.0f / std::max(r.w, 1.0f), oy = 3.0f / std::max(r.h, 1.0f);
            // Outline first, then the hand over it: finger, palm, thumb, knuckles, cuff.
            Part(r, 0.38f - o, 0.46f, 0.62f + o, 1.0f, line, 12.0f, flip);
            Part(r, 0.16f - o, 0.12f - oy, 0.90f + o, 0.62f + oy, line, 18.0f, flip);
            Part(r, 0.02f - o, 0.26f - oy, 0.34f + o, 0.50f + oy, line, 12.0f, flip);
            Part(r, 0.40f, 0.46f + oy, 0.60f, 1.0f - oy, skin, 10.0f, flip);
            Part(r, 0.18f, 0.12f, 0.88f, 0.62f, skin, 16.0f, flip);
            Part(r, 0.04f, 0.28f, 0.32f, 0.48f, skin, 10.0f, flip);
            for (int k = 0; k < 2; ++k) {
                float x0 = 0.62f + 0.13f * static_cast<float>(k);
                Part(r, x0, 0.50f, x0 + 0.12f, 0.66f, line, 6.0f, flip);
                Part(r, x0 + 0.01f, 0.51f, x0 + 0.11f, 0.65f, skin, 5.0f, flip);
            }
            Part(r, 0.20f, 0.0f, 0.86f, 0.16f, cuff, 6.0f, flip);
            return true;
        }
        if (look.pattern == P::Diamond) {
            Rect w = ToWindow(r);
            glm::vec3 c{w.x + w.w * 0.5f, w.y + w.h * 0.5f, 0.0f};
            auto gem = [&](float k, glm::vec4 color) {
                FlatDraw d;
                d.color = color;
                d.rectSize = {w.w, w.h};
                Quad(screen,
                     {glm::vec3{c.x, c.y - w.h * 0.5f * k, 0},
                      {c.x + w.w * 0.5f * k, c.y, 0},
                      {c.x, c.y + w.h * 0.5f * k, 0},
                      {c.x - w.w * 0.5f * k, c.y, 0}},
                     d);
            };
            gem(1.0f, tint * look.accent);
            gem(0.78f, tint * look.fill);
            FlatDraw hi;
            hi.color = glm::vec4(1.0f, 1.0f, 1.0f, 0.7f * tint.a);
            hi.rectSize = {w.w, w.h};
            Quad(screen,
                 {glm::vec3{c.x - w.w * 0.2f, c.y + w.h * 0.05f, 0},
                  {c.x, c.y + w.h * 0.05f, 0},
                  {c.x - w.w * 0.05f, c.y + w.h * 0.3f, 0},
                  {c.x - w.w * 0.18f, c.y + w.h * 0.2f, 0}},
                 hi);
            return true;
        }
        return false;
    }

    void DrawOverlay(engine::Engine& engine) {
        struct Entry {
            int order;
            size_t seq;
            engine::GameObject* go;
            glm::vec2 reference;
        };
        std::vector<Entry> canvases;
        std::function<void(engine::GameObject*)> find = [&](engine::GameObject* go) {
            if (!go->ActiveSelf()) return;
            if (auto* c = go->GetComponent<engine::Canvas>(); c && c->Enabled()) {
                canvases.push_back({c->sortingOrder, canvases.size(), go, c->referenceResolution});
                return;  // nested canvases draw with their parent
            }
            for (auto& ch : go->Children()) find(ch.get());
        };
        for (engine::Scene* s : engine.LoadedScenes())
            for (auto& root : s->Roots()) find(root.get());
        std::stable_sort(canvases.begin(), canvases.end(),
                         [](const Entry& a, const Entry& b) { return a.order < b.order; });
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        for (auto& c : canvases) {
            sx = area.w / c.reference.x;
            sy = area.h / c.reference.y;
            DrawWidget(c.go, Rect{0, 0, c.reference.x, c.reference.y}, true);
        }
    }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

std::string Renderer::Init(const std::filesystem::path& assets) {
    std::string error;
    impl_->lit = Link(kLitVertex, kLitFragment, error);
    if (!error.empty()) return error;
    impl_->flat = Link(kFlatVertex, kFlatFragment, error);
    if (!error.empty()) return error;
    const std::string instancedVertex = Instanced(kLitVertex);
    const std::string instancedFragment = Instanced(kLitFragment);
    impl_->litInstanced = Link(instancedVertex.c_str(), instancedFragment.c_str(), error);
    if (!error.empty()) return error;
    glGenBuffers(1, &impl_->instanceVbo);
    impl_->meshes[engine::Shape::Box] = Upload(mesh::Box());
    impl_->meshes[engine::Shape::Sphere] = Upload(mesh::Sphere());
    impl_->meshes[engine::Shape::Cylinder] = Upload(mesh::Cylinder());
    impl_->meshes[engine::Shape::Cone] = Upload(mesh::Cone());
    impl_->meshes[engine::Shape::Capsule] = Upload(mesh::Capsule());
    impl_->meshes[engine::Shape::Torus] = Upload(mesh::Torus());
    impl_->meshes[engine::Shape::Quad] = Upload(mesh::Plane());

    glGenVertexArrays(1, &impl_->quadVao);
    glBindVertexArray(impl_->quadVao);
    glGenBuffers(1, &impl_->quadVbo);
    glBindBuffer(GL_ARRAY_BUFFER, impl_->quadVbo);
    glBufferData(GL_ARRAY_BUFFER, 20 * sizeof(float), nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), Offset(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float), Offset(3 * sizeof(float)));
    glBindVertexArray(0);

    impl_->regularPath = assets / "fonts" / "DejaVuSans.ttf";
    impl_->boldPath = assets / "fonts" / "DejaVuSans-Bold.ttf";
    for (const auto& p : {impl_->regularPath, impl_->boldPath}) {
        TTF_Font* f = TTF_OpenFont(p.string().c_str(), 24);
        if (!f) return "cannot load the font '" + p.string() + "': " + TTF_GetError();
        TTF_CloseFont(f);
    }
    return {};
}

glm::vec2 Renderer::MeasureText(const std::string& line, float size, bool bold) {
    TTF_Font* font = impl_->Font(static_cast<int>(std::lround(size)), bold);
    int w = 0, h = 0;
    if (!font || TTF_SizeUTF8(font, line.c_str(), &w, &h) != 0)
        return engine::EstimateText(line, size, bold);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void Renderer::Draw(engine::Engine& engine, int windowW, int windowH,
                    const std::vector<OverlayPanel>& panels) {
    Impl& m = *impl_;
    ++m.frame;
    if (m.frame % 120 == 0) m.Evict();
    area_ = FitGameArea(windowW, windowH);
    m.area = area_;
    m.screen = glm::ortho(0.0f, static_cast<float>(windowW), 0.0f, static_cast<float>(windowH));
    hits_.clear();
    m.hits = &hits_;

    glViewport(0, 0, windowW, windowH);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.07f, 0.05f, 0.09f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glm::vec4 sky;
    m.SetCamera(engine, area_.w / std::max(area_.h, 1.0f), sky);
    const auto ax = static_cast<GLint>(area_.x), ay = static_cast<GLint>(area_.y);
    const auto aw = static_cast<GLsizei>(area_.w), ah = static_cast<GLsizei>(area_.h);
    glEnable(GL_SCISSOR_TEST);
    glScissor(ax, ay, aw, ah);
    glClearColor(sky.r, sky.g, sky.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(ax, ay, aw, ah);
    m.Draw3D(engine);
    glViewport(0, 0, windowW, windowH);
    m.DrawOverlay(engine);

    m.sx = area_.w / reference_.x;
    m.sy = area_.h / reference_.y;
    for (const OverlayPanel& p : panels) {
        Impl::FlatDraw d;
        d.color = p.color;
        Rect w = m.ToWindow(p.rect);
        d.radius = std::min(p.cornerRadius * m.sy, std::min(w.w, w.h) * 0.5f);
        m.ScreenRect(w, d);
        m.DrawText(p.text, p.fontSize, p.textColor, p.bold, engine::TextAlign::Center, w);
    }
    glDisable(GL_SCISSOR_TEST);
}

}  // namespace desktop
