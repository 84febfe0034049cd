/*
 * Gathers rectangles, text lines and camera-facing quads and draws them as batched triangles from
 * one vertex buffer. Init must run once with the GL context current; after that, each frame calls
 * BeginFrame and then SetReference, whose scale depends on the frame's area. The shapes all end in
 * Quad, which appends to the recorded list or the queued list. Replay draws the first and Flush
 * the second, both through DrawBatched, which empties the list it drew. Whatever reads a list, for
 * damage or bounds, must therefore run before that list is drawn.
 */
#include "host/desktop/flat_painter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string>
#include <vector>

#include "host/desktop/batching.h"

namespace desktop {

namespace {

// Quads are drawn in batches: each vertex brings its quad's corner, texture
// coordinate and place in the quad, and (the same on all four corners) its
// colour and shape, so like quads share one draw.
const char* kFlatVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec2 aLocal;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aShape;  // the rectangle's size, corner radius, radial fill
uniform mat4 uMatrix;
out vec2 vUv;
out vec2 vLocal;
flat out vec4 vColor;
flat out vec4 vShape;
void main() {
    vUv = aUv;
    vLocal = aLocal;
    vColor = aColor;
    vShape = aShape;
    gl_Position = uMatrix * vec4(aPos, 1.0);
}
)";

// One program per kind of quad (textured, rounded corners, radial fill,
// each with or without): a software renderer runs both sides of a branch
// on every pixel, so a plain panel must not pay for a texture fetch or a
// text quad for the arc of a radial fill.
const char* kFlatFragment = R"(#version 330 core
in vec2 vUv;
in vec2 vLocal;
flat in vec4 vColor;
flat in vec4 vShape;
uniform sampler2D uTex;
out vec4 fragColor;
#define uRectSize vShape.xy
#define uRadius vShape.z
#define uRadial vShape.w
void main() {
    vec4 c = vColor;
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

// Needs the GL context still current. GL ignores the name 0, so programs that were never linked do
// no harm here.
FlatPainter::~FlatPainter() {
    glDeleteVertexArrays(1, &quadVao_);
    glDeleteBuffers(1, &quadVbo_);
    for (GLuint p : programs_) glDeleteProgram(p);
}

std::string FlatPainter::Init() {
    std::string error;
    // The index is a sum of kind bits: 5 is kTextured + kRadial, so program 5 gets the TEXTURED
    // and RADIAL defines and no ROUNDED.
    for (size_t kind = 0; kind < programs_.size(); ++kind) {
        std::string fragment = kFlatFragment;
        if (kind & kTextured) fragment = WithDefine(fragment.c_str(), "TEXTURED");
        if (kind & kRounded) fragment = WithDefine(fragment.c_str(), "ROUNDED");
        if (kind & kRadial) fragment = WithDefine(fragment.c_str(), "RADIAL");
        programs_[kind] = LinkProgram(kFlatVertex, fragment.c_str(), error);
        // The programs linked so far stay in programs_, where the destructor finds them.
        if (!error.empty()) return error;
    }
    glGenVertexArrays(1, &quadVao_);
    glGenBuffers(1, &quadVbo_);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    // The place in this array is the attribute's location, so the order must match the layout
    // numbers in kFlatVertex; each entry gives the float count and the offset in Vertex.
    const std::array<std::pair<GLint, size_t>, 5> attributes = {{{3, offsetof(Vertex, pos)},
                                                                 {2, offsetof(Vertex, uv)},
                                                                 {2, offsetof(Vertex, local)},
                                                                 {4, offsetof(Vertex, color)},
                                                                 {4, offsetof(Vertex, shape)}}};
    for (GLuint i = 0; i < attributes.size(); ++i) {
        glEnableVertexAttribArray(i);
        // The vertex array remembers the buffer bound at this call, so quadVbo_ has to be bound
        // first.
        glVertexAttribPointer(i, attributes[i].first, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              BufferOffset(attributes[i].second));
    }
    glBindVertexArray(0);
    return {};
}

// Clears what the last frame recorded but leaves queued_ alone, which only Flush empties. opaque_
// is cleared nowhere else, so Hiding still answers after Replay.
void FlatPainter::BeginFrame(int windowW, int windowH, const Rect& area) {
    area_ = area;
    kept_.clear();
    opaque_.clear();
    recording_ = false;
    // Window pixels with the origin at the bottom left: in a 720 x 1280 window, (0, 0) maps to
    // (-1, -1) and (360, 640) to the centre.
    screen_ = glm::ortho(0.0f, static_cast<float>(windowW), 0.0f, static_cast<float>(windowH));
}

// Uses the area of the latest BeginFrame: an area 720 wide with a reference 1440 wide gives sx_ =
// 0.5. Neither side of the reference may be 0.
void FlatPainter::SetReference(glm::vec2 reference) {
    sx_ = area_.w / reference.x;
    sy_ = area_.h / reference.y;
}

// Sets the blending itself, whereas Flush draws with whatever blend state the caller left.
void FlatPainter::Replay() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    DrawBatched(kept_, true);
}

// Must come before Replay, which empties kept_. Matrix and corners are part of the look, so a quad
// that only moves is noted with a different one.
void FlatPainter::NoteRecorded(DamageLog& log, glm::vec2 windowSize) const {
    const Rect window{0, 0, windowSize.x, windowSize.y};
    for (const Kept& q : kept_) {
        LookHash look;
        look.Add(q.matrix).Add(q.corners).Add(q.draw.color).Add(q.draw.radius);
        look.Add(q.draw.radial).Add(q.draw.rectSize);
        // A line of text says what it shows; its texture and place in it
        // change from frame to frame (the text cache's sheets take turns).
        if (q.draw.content)
            look.Add(q.draw.content);
        else
            look.Add(q.draw.texture).Add(q.uv);
        log.Note(0, look.Value(), Grown(ProjectedBounds(q.matrix, q.corners, window), 1.0f));
    }
}

// Counts only what has been queued since the last Flush; recorded quads are not included.
Rect FlatPainter::QueuedBounds(const Rect& viewport) const {
    Rect out;
    for (const Kept& q : queued_)
        out = Union(out, Grown(ProjectedBounds(q.matrix, q.corners, viewport), 1.0f));
    return out;
}

void FlatPainter::Flush() {
    DrawBatched(queued_, false);
}

// With radius 10 and margin 2, a rectangle 100 x 50 at the origin gives {12, 2, 76, 46} and {2,
// 12, 96, 26}, if `clip` contains it.
std::vector<Rect> FlatPainter::Hiding(const Rect& clip, float margin) const {
    std::vector<Rect> out;
    auto add = [&](const Rect& r, float insetX, float insetY) {
        // Low edges round up and high edges down, so a partly covered pixel is never reported as
        // hidden: 10.3 to 20.7 becomes 11 to 20.
        const float x0 = std::ceil(std::max(r.x + insetX, clip.x));
        const float y0 = std::ceil(std::max(r.y + insetY, clip.y));
        const float x1 = std::floor(std::min(r.x + r.w - insetX, clip.x + clip.w));
        const float y1 = std::floor(std::min(r.y + r.h - insetY, clip.y + clip.h));
        // Drops what the insets or the clip have reduced to nothing.
        if (x1 > x0 && y1 > y0) out.push_back({x0, y0, x1 - x0, y1 - y0});
    };
    // A rounded rectangle as a cross of two: its corners stay shown.
    for (const auto& [r, radius] : opaque_) {
        add(r, radius + margin, margin);
        // Without a radius this second bar would equal the first.
        if (radius > 0.0f) add(r, margin, radius + margin);
    }
    return out;
}

// The recording flag at the time of the call picks the list. Matrix and look are copied, but the
// texture is kept by name and must still exist when the list is drawn.
void FlatPainter::Quad(const glm::mat4& matrix, const std::array<glm::vec3, 4>& corners,
                       const FlatDraw& d, glm::vec4 uv) {
    // The shader discards what is this clear: an invisible quad (a faded-out
    // film over the whole window) costs nothing when it is not drawn.
    if (d.color.a <= 0.002f) return;
    (recording_ ? kept_ : queued_).push_back({matrix, corners, d, uv});
}

// A textured quad with radius 8 and no radial fill is 1 + 2 = 3. A radial of 0 still counts as a
// radial fill, an empty one; only negative values mean none.
size_t FlatPainter::KindOf(const FlatDraw& d) {
    return (d.texture ? kTextured : 0u) | (d.radius > 0.0f ? kRounded : 0u) |
           (d.radial >= 0.0f ? kRadial : 0u);
}

// Quads in as few draws as keep the picture (desktop::Batches): flat quads
// in the window may be drawn before quads they do not overlap; quads in the
// 3D view keep their order.
void FlatPainter::DrawBatched(std::vector<Kept>& quads, bool mayReorder) {
    if (quads.empty()) return;
    // Program, texture and matrix are set once per draw, so quads must agree on all three to share
    // one; colour and shape travel in the vertices.
    struct Key {
        size_t kind;
        GLuint texture;
        size_t matrixOf;  // the first quad with the key, whose matrix it uses
    };
    std::vector<Key> keys;
    std::vector<BatchItem> items(quads.size());
    for (size_t i = 0; i < quads.size(); ++i) {
        const Kept& q = quads[i];
        const size_t kind = KindOf(q.draw);
        auto same = [&](const Key& k) {
            return k.kind == kind && k.texture == q.draw.texture &&
                   quads[k.matrixOf].matrix == q.matrix;
        };
        auto found = std::find_if(keys.begin(), keys.end(), same);
        // When nothing matched, this is keys.size(), the very index the push_back below gives the
        // new key.
        items[i].key = static_cast<size_t>(found - keys.begin());
        if (found == keys.end()) keys.push_back({kind, q.draw.texture, i});
        // The corners before any matrix, so these bounds are window pixels only for quads under
        // screen_, the only ones allowed to move.
        glm::vec2 lo(q.corners[0]), hi(q.corners[0]);
        for (const glm::vec3& c : q.corners) {
            lo = glm::min(lo, glm::vec2(c));
            hi = glm::max(hi, glm::vec2(c));
        }
        items[i].bounds = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
        items[i].mayMove = mayReorder && q.matrix == screen_;
    }
    const std::vector<std::vector<size_t>> batches = Batches(items);
    // Vertices are laid down in batch order, so that each batch is one unbroken range of the
    // buffer.
    vertices_.clear();
    for (const std::vector<size_t>& b : batches)
        for (size_t i : b) {
            const Kept& q = quads[i];
            const glm::vec2 size = q.draw.rectSize;
            // uv holds the bottom left coordinate in x, y and the top right one in z, w; the order
            // here follows the corners.
            const std::array<glm::vec2, 4> uvs = {
                glm::vec2{q.uv.x, q.uv.y}, glm::vec2{q.uv.z, q.uv.y}, glm::vec2{q.uv.z, q.uv.w},
                glm::vec2{q.uv.x, q.uv.w}};
            const std::array<glm::vec2, 4> local = {glm::vec2{0, 0}, glm::vec2{size.x, 0}, size,
                                                    glm::vec2{0, size.y}};
            const glm::vec4 shape{size, q.draw.radius, q.draw.radial};
            // Two triangles, 0-1-2 and 0-2-3, sharing the diagonal from bottom left to top right.
            for (size_t c : {0u, 1u, 2u, 0u, 2u, 3u})
                vertices_.push_back({q.corners[c], uvs[c], local[c], q.draw.color, shape});
        }
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    // Replaces the buffer's whole store, so draws already issued from the earlier contents are not
    // disturbed.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    GLint first = 0;
    for (const std::vector<size_t>& b : batches) {
        // Relies on a batch holding at least one quad and quads of one key only.
        const Key& key = keys[items[b.front()].key];
        const GLuint program = programs_[key.kind];
        glUseProgram(program);
        glUniformMatrix4fv(u_(program, "uMatrix"), 1, GL_FALSE,
                           glm::value_ptr(quads[key.matrixOf].matrix));
        if (key.kind & kTextured) {
            glUniform1i(u_(program, "uTex"), 0);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, key.texture);
        }
        // Six vertices a quad: batches of 3 and 2 quads draw 18 vertices from 0, then 12 from 18.
        const auto count = static_cast<GLsizei>(b.size() * 6);
        glDrawArrays(GL_TRIANGLES, first, count);
        first += count;
    }
    glBindVertexArray(0);
    quads.clear();
}

// Fills in rectSize, which the shader needs for rounded corners and radial fills, on its own copy
// of `d`.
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

// Width and height are in the units of `centre`, and `spin` is in radians: a quarter turn takes
// right to up and up to minus right. `d.rectSize` is passed on as given, so a rounded or radial
// billboard needs it set by the caller.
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

// Works in two passes: the first measures all the lines, the second places them from the top down,
// since centring and shrinking need the totals.
void FlatPainter::DrawText(TextCache& texts, const std::string& s, float refSize, glm::vec4 color,
                           bool bold, engine::TextAlign align, const Rect& r) {
    int px = static_cast<int>(std::lround(refSize * sy_));
    if (s.empty() || color.a <= 0.0f || px < 1) return;  // a widget scaled to nothing
    std::vector<std::string> lines;
    size_t start = 0;
    // Runs one step past the end so that the last line is stored too; "a\n" gives "a" and an empty
    // line.
    for (size_t i = 0; i <= s.size(); ++i)
        if (i == s.size() || s[i] == '\n') {
            lines.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    std::vector<const TextTexture*> tex;
    float total = 0, widest = 0;
    for (auto& line : lines) {
        // An empty line has no texture but keeps a height of 1.15 px. The pointers are used again
        // in the second pass, so they must stay valid while further lines are fetched.
        const TextTexture* t = line.empty() ? nullptr : texts.Line(line, px, bold);
        tex.push_back(t);
        float lineH = t ? static_cast<float>(t->h) : static_cast<float>(px) * 1.15f;
        total += lineH;
        if (t) widest = std::max(widest, static_cast<float>(t->w));
    }
    // Too wide for its rectangle: shrink rather than spill over neighbours.
    float k = (r.w > 1.0f && widest > r.w) ? r.w / widest : 1.0f;
    // The top of the block: two lines of 20 in a rectangle at y 100, 60 high, start at 150 and
    // have their bottoms at 130 and 110.
    float y = r.y + r.h * 0.5f + total * k * 0.5f;
    for (size_t i = 0; i < lines.size(); ++i) {
        const TextTexture* t = tex[i];
        // Must be the same height as in the first pass, or the block is no longer centred.
        float h = (t ? static_cast<float>(t->h) : static_cast<float>(px) * 1.15f) * k;
        y -= h;
        if (!t) continue;
        float w = static_cast<float>(t->w) * k;
        float x = align == engine::TextAlign::Left    ? r.x
                  : align == engine::TextAlign::Right ? r.x + r.w - w
                                                      : r.x + (r.w - w) * 0.5f;
        // Whole pixels keep the texels of an unshrunk line on the window's pixels.
        x = std::round(x);
        float yy = std::round(y);
        // One pixel up to size 18, then growing with the text: 2 at size 36.
        float shadow = std::max(1.0f, static_cast<float>(px) / 18.0f);
        const uint64_t content =
            LookHash().Add(std::hash<std::string>{}(lines[i])).Add(px).Add(bold).Value();
        // The shadow goes first so that the text lies over it, and fades with the text's own
        // alpha.
        FlatDraw sd;
        sd.texture = t->texture;
        sd.content = content;
        sd.color = {0.0f, 0.0f, 0.0f, 0.28f * color.a};
        // The line where its texture holds it (rows run top down).
        ScreenRect({x + shadow, yy - shadow, w, h}, sd, t->uv);
        FlatDraw fd;
        fd.texture = t->texture;
        fd.content = content;
        fd.color = color;
        ScreenRect({x, yy, w, h}, fd, t->uv);
    }
}

}  // namespace desktop
