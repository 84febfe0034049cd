#include "host/desktop/flat_painter.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <vector>

namespace desktop {

namespace {

// The quad's corners and texture coordinates come as uniforms and the vertex
// index picks one: drawing a quad changes no buffer, so a software driver
// never waits for earlier draws before the next.
const char* kFlatVertex = R"(#version 330 core
uniform mat4 uMatrix;
uniform vec2 uRectSize;
uniform vec3 uCorners[4];
uniform vec2 uUvs[4];
out vec2 vUv;
out vec2 vLocal;
void main() {
    int i = gl_VertexID;
    vUv = uUvs[i];
    vLocal = vec2(i == 1 || i == 2 ? 1.0 : 0.0, i >= 2 ? 1.0 : 0.0) * uRectSize;
    gl_Position = uMatrix * vec4(uCorners[i], 1.0);
}
)";

// One program per kind of quad (textured, rounded corners, radial fill,
// each with or without): a software renderer runs both sides of a branch
// on every pixel, so a plain panel must not pay for a texture fetch or a
// text quad for the arc of a radial fill.
const char* kFlatFragment = R"(#version 330 core
in vec2 vUv;
in vec2 vLocal;
uniform sampler2D uTex;
uniform vec4 uColor;
uniform vec2 uRectSize;
uniform float uRadius;
uniform float uRadial;    // fill amount of a radial fill
out vec4 fragColor;
void main() {
    vec4 c = uColor;
#ifdef TEXTURED
    c *= texture(uTex, vUv);
#endif
    vec2 p = vLocal - uRectSize * 0.5;
#ifdef ROUNDED
    vec2 q = abs(p) - (uRectSize * 0.5 - vec2(uRadius));
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - uRadius;
    c.a *= clamp(0.5 - d, 0.0, 1.0);
#endif
#ifdef RADIAL
    float a = atan(-p.x, -p.y);
    if (a < 0.0) a += 6.2831853;
    if (a / 6.2831853 > uRadial) discard;
#endif
    if (c.a <= 0.002) discard;
    fragColor = c;
}
)";

}  // namespace

FlatPainter::~FlatPainter() {
    glDeleteVertexArrays(1, &quadVao_);
    for (GLuint p : programs_) glDeleteProgram(p);
}

std::string FlatPainter::Init() {
    std::string error;
    for (size_t kind = 0; kind < programs_.size(); ++kind) {
        std::string fragment = kFlatFragment;
        if (kind & kTextured) fragment = WithDefine(fragment.c_str(), "TEXTURED");
        if (kind & kRounded) fragment = WithDefine(fragment.c_str(), "ROUNDED");
        if (kind & kRadial) fragment = WithDefine(fragment.c_str(), "RADIAL");
        programs_[kind] = LinkProgram(kFlatVertex, fragment.c_str(), error);
        if (!error.empty()) return error;
    }
    glGenVertexArrays(1, &quadVao_);  // no attributes: core profiles still need one bound
    return {};
}

void FlatPainter::BeginFrame(int windowW, int windowH, const Rect& area) {
    area_ = area;
    kept_.clear();
    opaque_.clear();
    recording_ = false;
    screen_ = glm::ortho(0.0f, static_cast<float>(windowW), 0.0f, static_cast<float>(windowH));
}

void FlatPainter::SetReference(glm::vec2 reference) {
    sx_ = area_.w / reference.x;
    sy_ = area_.h / reference.y;
}

void FlatPainter::Replay() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const Kept& k : kept_) Draw(k.matrix, k.corners, k.draw, k.uv);
    kept_.clear();
}

std::vector<Rect> FlatPainter::Hiding(const Rect& clip, float margin) const {
    std::vector<Rect> out;
    auto add = [&](const Rect& r, float insetX, float insetY) {
        const float x0 = std::ceil(std::max(r.x + insetX, clip.x));
        const float y0 = std::ceil(std::max(r.y + insetY, clip.y));
        const float x1 = std::floor(std::min(r.x + r.w - insetX, clip.x + clip.w));
        const float y1 = std::floor(std::min(r.y + r.h - insetY, clip.y + clip.h));
        if (x1 > x0 && y1 > y0) out.push_back({x0, y0, x1 - x0, y1 - y0});
    };
    // A rounded rectangle as a cross of two: its corners stay shown.
    for (const auto& [r, radius] : opaque_) {
        add(r, radius + margin, margin);
        if (radius > 0.0f) add(r, margin, radius + margin);
    }
    return out;
}

void FlatPainter::Quad(const glm::mat4& matrix, const std::array<glm::vec3, 4>& corners,
                       const FlatDraw& d, glm::vec4 uv) {
    // The shader discards what is this clear: an invisible quad (a faded-out
    // film over the whole window) costs nothing when it is not drawn.
    if (d.color.a <= 0.002f) return;
    if (recording_) {
        kept_.push_back({matrix, corners, d, uv});
        return;
    }
    Draw(matrix, corners, d, uv);
}

void FlatPainter::Draw(const glm::mat4& matrix, const std::array<glm::vec3, 4>& corners,
                       const FlatDraw& d, glm::vec4 uv) {
    const size_t kind = (d.texture ? kTextured : 0u) | (d.radius > 0.0f ? kRounded : 0u) |
                        (d.radial >= 0.0f ? kRadial : 0u);
    const GLuint program = programs_[kind];
    const float uvs[] = {uv.x, uv.y, uv.z, uv.y, uv.z, uv.w, uv.x, uv.w};
    glUseProgram(program);
    glUniformMatrix4fv(u_(program, "uMatrix"), 1, GL_FALSE, glm::value_ptr(matrix));
    glUniform3fv(u_(program, "uCorners"), 4, glm::value_ptr(corners[0]));
    glUniform2fv(u_(program, "uUvs"), 4, uvs);
    glUniform4fv(u_(program, "uColor"), 1, glm::value_ptr(d.color));
    glUniform2f(u_(program, "uRectSize"), d.rectSize.x, d.rectSize.y);
    if (kind & kTextured) glUniform1i(u_(program, "uTex"), 0);
    if (kind & kRounded) glUniform1f(u_(program, "uRadius"), d.radius);
    if (kind & kRadial) glUniform1f(u_(program, "uRadial"), d.radial);
    if (d.texture) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, d.texture);
    }
    glBindVertexArray(quadVao_);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
}

void FlatPainter::ScreenRect(const Rect& r, FlatDraw d, glm::vec4 uv) {
    if (r.w <= 0 || r.h <= 0) return;
    d.rectSize = {r.w, r.h};
    // Fully opaque, untextured and whole: nothing under it shows.
    if (recording_ && d.color.a >= 1.0f && !d.texture && d.radial < 0.0f)
        opaque_.emplace_back(r, d.radius);
    Quad(screen_,
         {glm::vec3{r.x, r.y, 0},
          {r.x + r.w, r.y, 0},
          {r.x + r.w, r.y + r.h, 0},
          {r.x, r.y + r.h, 0}},
         d, uv);
}

void FlatPainter::Billboard(const View3D& view, glm::vec3 centre, float w, float h,
                            const FlatDraw& d, float spin) {
    glm::vec3 r = view.right, u = view.up;
    if (spin != 0.0f) {
        float c = std::cos(spin), s = std::sin(spin);
        glm::vec3 r2 = r * c + u * s;
        u = -r * s + u * c;
        r = r2;
    }
    r *= w * 0.5f;
    u *= h * 0.5f;
    Quad(view.viewProj, {centre - r - u, centre + r - u, centre + r + u, centre - r + u}, d);
}

void FlatPainter::DrawText(TextCache& texts, const std::string& s, float refSize, glm::vec4 color,
                           bool bold, engine::TextAlign align, const Rect& r) {
    int px = static_cast<int>(std::lround(refSize * sy_));
    if (s.empty() || color.a <= 0.0f || px < 1) return;  // a widget scaled to nothing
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
        const TextTexture* t = line.empty() ? nullptr : texts.Line(line, px, bold);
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

}  // namespace desktop
