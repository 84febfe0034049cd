#pragma once
// Sprite looks drawn in shapes rather than as one rectangle: the pointing
// hand, the diamond and the gift box's ribbon.
#include "host/desktop/flat_painter.h"
#include "platform/engine/ui.h"

namespace desktop {

// Draws a look made of shapes in `r` (reference pixels) and returns true; false
// for a look drawn as a plain rectangle.
bool DrawPicture(FlatPainter& flat, const Rect& r, const engine::SpriteLook& look, glm::vec4 tint);

// The ribbon and lid over a gift box's rectangle.
void DrawGiftBox(FlatPainter& flat, const Rect& r, const engine::SpriteLook& look, glm::vec4 tint);

}  // namespace desktop
