/*
 * Polls the input on each update and leaves the actual panning and zooming to the HUD controller.
 */
#include "game/hud/camera_drag.h"

#include "platform/engine/engine.h"

const engine::TypeInfo& CameraDrag::StaticType() {
    static const engine::TypeInfo type{"CameraDrag"};
    return type;
}

void CameraDrag::Update() {
    UI_Controller* hud = ui.get();
    if (!hud) return;
    const engine::Input& in = engine::Engine::Current().input;
    // Two or more fingers never pan, and the mouse button counts only while no finger is down.
    bool down = in.touchCount() == 1 || (in.touchCount() == 0 && in.GetMouseButton(0));
    if (down && (in.GetAxis("Mouse X") != 0.0f || in.GetAxis("Mouse Y") != 0.0f)) {
        if (moveEnvironment)
            hud->MoveEnvironment(moveSpeed);
        else
            hud->MoveCamera(moveSpeed);
    }
    if (zoomWithWheel && in.GetAxis("Mouse ScrollWheel") != 0.0f) hud->ZoomCamera();
}
