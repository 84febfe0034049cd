/*
 * Turns playing particle bursts and world texts into camera-facing quads queued in a FlatPainter,
 * and flushes them in a separate step. A confetti piece has no stored state: its path, colour and
 * size are worked out again on each call from the play count, the piece's index and the time since
 * the burst began. Texts come from the TextCache as white textures and get their colour when
 * queued. Queueing has to come before the flush, which draws what the painter already holds.
 */
#include "host/desktop/world_marks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "platform/engine/effects.h"
#include "platform/engine/renderable.h"

namespace desktop {

namespace {

// Confetti colours for bursts whose colour is left white.
constexpr std::array<glm::vec3, 6> kConfetti = {
    glm::vec3{0.98f, 0.36f, 0.45f}, {1.0f, 0.8f, 0.2f}, {0.35f, 0.8f, 0.45f}, {0.3f, 0.6f, 1.0f},
    {0.75f, 0.45f, 0.95f},          {1.0f, 0.55f, 0.2f}};

// Mixes the bits of x and keeps the low 24, which a float holds exactly, so the result is in [0,
// 1) and the same x gives the same value on each call.
float Hash01(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return static_cast<float>(x & 0xFFFFFF) / 16777216.0f;
}

}  // namespace

void QueueWorldMarks(FlatPainter& flat, TextCache& texts, const View3D& view, double now,
                     const std::vector<engine::GameObject*>& bursts,
                     const std::vector<engine::GameObject*>& labels) {
    // Confetti: each burst's pieces fly out and fall while it plays.
    for (engine::GameObject* go : bursts) {
        auto* ps = go->GetComponent<engine::ParticleSystem>();
        if (!ps || ps->LastPlayNs() < 0) continue;
        // `now` is in seconds and must run on the same clock as LastPlayNs; a start later than
        // `now` gives a negative t and the burst is skipped.
        float t = static_cast<float>(now - static_cast<double>(ps->LastPlayNs()) * 1e-9);
        if (t < 0.0f || t > ps->duration || !ps->isPlaying()) continue;
        // Full strength for the first 70% of the duration, then a straight fall to 0: with a
        // duration of 2 and t = 1.7, (0.85 - 0.7) / 0.3 = 0.5, so fade is 0.5.
        float fade = 1.0f - std::clamp((t / ps->duration - 0.7f) / 0.3f, 0.0f, 1.0f);
        glm::vec3 origin = go->Position();
        // Depends on the play count alone, so a piece keeps its path through one play.
        auto seed = static_cast<uint32_t>(ps->PlayCount() * 7919);
        for (int i = 0; i < ps->burstCount; ++i) {
            uint32_t k = seed + static_cast<uint32_t>(i) * 2654435761u;
            float az = Hash01(k) * 6.2831853f;
            float up = 0.4f + 0.6f * Hash01(k + 1);
            float speed = ps->startSpeed * (0.5f + 0.5f * Hash01(k + 2));
            glm::vec3 v = glm::vec3(std::cos(az) * (1.0f - up * 0.5f), up,
                                    std::sin(az) * (1.0f - up * 0.5f)) *
                          speed;
            // The last term is a steady downward pull of 5 units per second squared.
            glm::vec3 p = origin + v * t + glm::vec3(0.0f, -2.5f, 0.0f) * t * t;
            FlatDraw d;
            bool white = ps->color.r > 0.99f && ps->color.g > 0.99f && ps->color.b > 0.99f;
            glm::vec3 c =
                white ? kConfetti[static_cast<size_t>(i) % kConfetti.size()] : glm::vec3(ps->color);
            d.color = glm::vec4(c, ps->color.a * fade);
            float sz = ps->startSize * (0.7f + 0.6f * Hash01(k + 3));
            flat.Billboard(view, p, sz, sz * 0.6f, d, t * (3.0f + 6.0f * Hash01(k + 4)));
        }
    }

    // World texts face the camera.
    for (engine::GameObject* go : labels) {
        auto* wt = go->GetComponent<engine::WorldText>();
        if (!wt || wt->text.empty()) continue;
        const TextTexture* t = texts.Line(wt->text, 64, true, TextStore::Own);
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
        // The shadow is queued before its text, shifted right and down by 4% of the text's height.
        flat.Billboard(view, pos + (view.right - view.up) * (h * 0.04f), w, -h, shadow);
        flat.Billboard(view, pos, w, -h, d);
    }
}

void DrawWorldMarks(FlatPainter& flat) {
    flat.Flush();
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
}

}  // namespace desktop
