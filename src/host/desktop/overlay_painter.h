#pragma once
// The canvases over the 3D picture, in sorting order: each widget's image
// and text where the shared layout puts it. What a tap reaches is the shared
// layout's rule too (engine::TapTargets), not what was drawn.
#include "host/desktop/flat_painter.h"
#include "host/desktop/text_cache.h"
#include "platform/engine/engine.h"

namespace desktop {

void DrawOverlay(FlatPainter& flat, TextCache& texts, engine::Engine& engine);

}  // namespace desktop
