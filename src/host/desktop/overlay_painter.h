#pragma once
// The canvases over the 3D picture, in sorting order: each widget's image
// and text where the shared layout puts it. Remembers where each tappable
// widget was drawn.
#include <vector>

#include "host/desktop/flat_painter.h"
#include "host/desktop/text_cache.h"
#include "platform/engine/engine.h"

namespace desktop {

// A widget the last frame drew, in reference pixels, in draw order.
struct HitTarget {
    engine::GameObject* object = nullptr;
    Rect rect;
};

void DrawOverlay(FlatPainter& flat, TextCache& texts, engine::Engine& engine,
                 std::vector<HitTarget>& hits);

}  // namespace desktop
