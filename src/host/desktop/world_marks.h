#pragma once
// What floats in the 3D view over the solids: confetti bursts while they
// play and world texts, all facing the camera.
#include <vector>

#include "host/desktop/flat_painter.h"
#include "host/desktop/text_cache.h"
#include "platform/engine/engine.h"

namespace desktop {

// Queues the marks' quads in `flat`, to be drawn by DrawWorldMarks once the
// solids are: until then FlatPainter::QueuedBounds tells where they go.
void QueueWorldMarks(FlatPainter& flat, TextCache& texts, const View3D& view, double now,
                     const std::vector<engine::GameObject*>& bursts,
                     const std::vector<engine::GameObject*>& labels);
// Draws the queued marks. Expects depth testing on and depth writes off (as
// ScenePainter::Draw leaves them); restores depth writes and turns depth
// testing off.
void DrawWorldMarks(FlatPainter& flat);

}  // namespace desktop
