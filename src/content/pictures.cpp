/*
 * Describes the game's pictures in code: each function fills a SpriteLook with rounded boxes or
 * four-cornered shapes and returns it. Coordinates are fractions of the image, with y growing
 * upwards, and parts are added back to front, so a later part covers an earlier one.
 */
#include "content/pictures.h"

#include <utility>

namespace content {

namespace {

engine::SpritePart Box(float x0, float y0, float x1, float y1, glm::vec4 color, float radius,
                       glm::vec2 grow = {0.0f, 0.0f}) {
    engine::SpritePart p;
    p.box = {x0, y0, x1, y1};
    p.grow = grow;
    p.cornerRadius = radius;
    p.color = color;
    return p;
}

engine::SpritePart Shape(std::array<glm::vec2, 4> corners, glm::vec4 color) {
    engine::SpritePart p;
    p.corners = corners;
    p.color = color;
    return p;
}

}  // namespace

engine::SpriteLook HandPicture(bool pointingDown) {
    const glm::vec4 line{0.30f, 0.18f, 0.12f, 1.0f};
    const glm::vec4 skin{1.0f, 0.86f, 0.72f, 1.0f};
    const glm::vec4 cuff{0.30f, 0.55f, 0.95f, 1.0f};
    const glm::vec2 outline{3.0f, 3.0f}, sides{3.0f, 0.0f};
    engine::SpriteLook look;
    look.fill = skin;
    look.filled = false;
    auto& p = look.parts;
    // Outline first, then the hand over it: finger, palm, thumb, knuckles, cuff.
    p.push_back(Box(0.38f, 0.46f, 0.62f, 1.0f, line, 12.0f, sides));
    p.push_back(Box(0.16f, 0.12f, 0.90f, 0.62f, line, 18.0f, outline));
    p.push_back(Box(0.02f, 0.26f, 0.34f, 0.50f, line, 12.0f, outline));
    // The finger ends at the image's edge, so its outline grows sideways only; pulling the skin in
    // by 3 vertically is what leaves a line at the tip.
    p.push_back(Box(0.40f, 0.46f, 0.60f, 1.0f, skin, 10.0f, {0.0f, -3.0f}));
    p.push_back(Box(0.18f, 0.12f, 0.88f, 0.62f, skin, 16.0f));
    p.push_back(Box(0.04f, 0.28f, 0.32f, 0.48f, skin, 10.0f));
    for (int k = 0; k < 2; ++k) {
        // The knuckles span 0.62 to 0.74 and 0.75 to 0.87, leaving a gap of 0.01.
        const float x0 = 0.62f + 0.13f * static_cast<float>(k);
        p.push_back(Box(x0, 0.50f, x0 + 0.12f, 0.66f, line, 6.0f));
        p.push_back(Box(x0 + 0.01f, 0.51f, x0 + 0.11f, 0.65f, skin, 5.0f));
    }
    p.push_back(Box(0.20f, 0.0f, 0.86f, 0.16f, cuff, 6.0f));
    // Mirrors y and swaps the two edges so the lower one stays first: the finger's 0.46 to 1.0
    // becomes 0 to 0.54.
    if (pointingDown)
        for (auto& part : p)
            part.box = {part.box.x, 1.0f - part.box.w, part.box.z, 1.0f - part.box.y};
    return look;
}

engine::SpriteLook DiamondPicture() {
    const glm::vec4 face{0.55f, 0.90f, 1.0f, 1.0f};
    const glm::vec4 edge{0.15f, 0.45f, 0.85f, 1.0f};
    engine::SpriteLook look;
    look.fill = face;
    look.filled = false;
    // Makes a diamond scaled by k about the centre. At 1.0 it touches the image's edges; at 0.78
    // it spans 0.11 to 0.89, leaving the edge colour as a rim.
    auto gem = [](float k, glm::vec4 color) {
        const float h = 0.5f * k;
        return Shape(
            {glm::vec2{0.5f, 0.5f - h}, {0.5f + h, 0.5f}, {0.5f, 0.5f + h}, {0.5f - h, 0.5f}},
            color);
    };
    look.parts.push_back(gem(1.0f, edge));
    look.parts.push_back(gem(0.78f, face));
    look.parts.push_back(
        Shape({glm::vec2{0.30f, 0.55f}, {0.50f, 0.55f}, {0.45f, 0.80f}, {0.32f, 0.70f}},
              {1.0f, 1.0f, 1.0f, 0.7f}));
    return look;
}

engine::SpriteLook GiftBoxPicture(glm::vec4 color, glm::vec4 trim) {
    engine::SpriteLook look;
    look.fill = color;
    look.parts.push_back(
        Box(0.12f, 0.62f, 0.88f, 0.74f, glm::vec4(glm::vec3(color) * 0.75f, color.a), 0.0f));
    look.parts.push_back(Box(0.44f, 0.18f, 0.56f, 0.82f, trim, 0.0f));
    look.parts.push_back(Box(0.12f, 0.40f, 0.88f, 0.50f, trim, 0.0f));
    return look;
}

}  // namespace content
