#include "host/desktop/post_pass.h"

namespace desktop {

namespace {

// Triangles in viewport units (0 to 1). NEAR puts them at the nearest
// depth, to hide what is under them; otherwise at the middle one.
const char* kPostVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
out vec2 vUv;
void main() {
    vUv = aPos;
#ifdef NEAR
    gl_Position = vec4(aPos * 2.0 - 1.0, -1.0, 1.0);
#else
    gl_Position = vec4(aPos * 2.0 - 1.0, 0.0, 1.0);
#endif
}
)";

const char* kNearFragment = R"(#version 330 core
out vec4 fragColor;
void main() {
    fragColor = vec4(0.0);
}
)";

// FXAA: the pixel and its four diagonal neighbours decide whether it lies on
// an edge (a luminance contrast above the threshold); only then are two and
// four filtered samples taken along the edge and the wider blend kept unless
// it overshoots the neighbourhood's range.
//
// A software renderer runs both sides of a branch on every pixel, so the
// pass is split in two. EDGES copies every pixel and marks the edge pixels
// in the window's depth buffer (far for an edge, near for the rest); the
// full filter then runs behind a depth test that passes the edge pixels
// only, and the blocks of pixels without an edge are never shaded.
const char* kPostFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uScene;
uniform vec2 uTexel;
out vec4 fragColor;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
    ivec2 last = textureSize(uScene, 0) - 1;
    ivec2 at = clamp(ivec2(vUv / uTexel), ivec2(0), last);
    vec3 rgbM = texelFetch(uScene, at, 0).rgb;
    float nw = Luma(texelFetch(uScene, clamp(at + ivec2(-1, 1), ivec2(0), last), 0).rgb);
    float ne = Luma(texelFetch(uScene, clamp(at + ivec2(1, 1), ivec2(0), last), 0).rgb);
    float sw = Luma(texelFetch(uScene, clamp(at + ivec2(-1, -1), ivec2(0), last), 0).rgb);
    float se = Luma(texelFetch(uScene, clamp(at + ivec2(1, -1), ivec2(0), last), 0).rgb);
    float m = Luma(rgbM);
    float lo = min(m, min(min(nw, ne), min(sw, se)));
    float hi = max(m, max(max(nw, ne), max(sw, se)));
#ifdef EDGES
    gl_FragDepth = hi - lo < max(0.0312, hi * 0.125) ? 0.0 : 1.0;
    fragColor = vec4(rgbM, 1.0);
    return;
#endif
    if (hi - lo < max(0.0312, hi * 0.125)) {
        fragColor = vec4(rgbM, 1.0);
        return;
    }
    vec2 dir = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
    float reduce = max((nw + ne + sw + se) * (0.25 / 8.0), 1.0 / 128.0);
    float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * uTexel;
    vec2 uv = (vec2(at) + 0.5) * uTexel;
    vec3 a = 0.5 * (texture(uScene, uv + dir * (1.0 / 3.0 - 0.5)).rgb +
                    texture(uScene, uv + dir * (2.0 / 3.0 - 0.5)).rgb);
    vec3 b = a * 0.5 + 0.25 * (texture(uScene, uv - dir * 0.5).rgb +
                               texture(uScene, uv + dir * 0.5).rgb);
    float lb = Luma(b);
    fragColor = vec4((lb < lo || lb > hi) ? a : b, 1.0);
}
)";

}  // namespace

PostPass::~PostPass() {
    Release();
    for (Shapes* s : {&hidden_, &shown_}) {
        glDeleteVertexArrays(1, &s->vao);
        glDeleteBuffers(1, &s->vbo);
    }
    glDeleteProgram(program_);
    glDeleteProgram(edges_);
    glDeleteProgram(near_);
}

void PostPass::Shapes::Set(const std::vector<Rect>& rects, float w, float h) {
    xy.clear();
    for (const Rect& r : rects) {
        const float x0 = r.x / w, y0 = r.y / h, x1 = (r.x + r.w) / w, y1 = (r.y + r.h) / h;
        xy.insert(xy.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
    }
    count = static_cast<GLsizei>(xy.size() / 2);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(xy.size() * sizeof(float)), xy.data(),
                 GL_STREAM_DRAW);
}

void PostPass::Release() {
    for (Target& t : targets_) {
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteTextures(1, &t.color);
        glDeleteRenderbuffers(1, &t.depth);
        t = {};
    }
    w_ = h_ = 0;
}

std::string PostPass::Init() {
    std::string error;
    program_ = LinkProgram(kPostVertex, kPostFragment, error);
    if (!error.empty()) return error;
    edges_ = LinkProgram(kPostVertex, WithDefine(kPostFragment, "EDGES").c_str(), error);
    if (!error.empty()) return error;
    near_ = LinkProgram(WithDefine(kPostVertex, "NEAR").c_str(), kNearFragment, error);
    if (!error.empty()) return error;
    for (Shapes* s : {&hidden_, &shown_}) {
        glGenVertexArrays(1, &s->vao);
        glGenBuffers(1, &s->vbo);
        glBindVertexArray(s->vao);
        glBindBuffer(GL_ARRAY_BUFFER, s->vbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), BufferOffset(0));
    }
    glBindVertexArray(0);
    return {};
}

void PostPass::Begin(int w, int h) {
    if (w != w_ || h != h_ || !targets_[0].fbo) {
        Release();
        w_ = w;
        h_ = h;
        for (Target& t : targets_) {
            glGenTextures(1, &t.color);
            glBindTexture(GL_TEXTURE_2D, t.color);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            SetLinearClampFilters();
            glGenRenderbuffers(1, &t.depth);
            glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
            glGenFramebuffers(1, &t.fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                      t.depth);
        }
    }
    slot_ = (slot_ + 1) % targets_.size();
    glBindFramebuffer(GL_FRAMEBUFFER, targets_[slot_].fbo);
    glViewport(0, 0, w_, h_);
    hiddenRects_.clear();
}

void PostPass::Hide(const std::vector<Rect>& hidden) {
    // Parts outside the target are clipped here and left out by Uncovered.
    hiddenRects_ = hidden;
    if (hiddenRects_.empty()) return;
    hidden_.Set(hiddenRects_, static_cast<float>(w_), static_cast<float>(h_));
    glUseProgram(near_);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_TRUE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glBindVertexArray(hidden_.vao);
    glDrawArrays(GL_TRIANGLES, 0, hidden_.count);
    glBindVertexArray(0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void PostPass::End(int x, int y) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(x, y, w_, h_);
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, targets_[slot_].color);
    const auto w = static_cast<float>(w_), h = static_cast<float>(h_);
    shown_.Set(Uncovered({0, 0, w, h}, hiddenRects_), w, h);
    glBindVertexArray(shown_.vao);
    // The copy, marking the edges: every pixel shown written, depth included.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_TRUE);
    Run(edges_);
    // The filter where the mark is far: the triangle lies at the middle depth.
    glDepthFunc(GL_LESS);
    glDepthMask(GL_FALSE);
    Run(program_);
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
}

void PostPass::Run(GLuint program) {
    glUseProgram(program);
    glUniform1i(u_(program, "uScene"), 0);
    glUniform2f(u_(program, "uTexel"), 1.0f / static_cast<float>(w_),
                1.0f / static_cast<float>(h_));
    glDrawArrays(GL_TRIANGLES, 0, shown_.count);
}

}  // namespace desktop
