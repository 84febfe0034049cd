// Touch, pointer and wheel input for the HUD, and the camera and factory
// placement in the dump.
#include <string>
#include <vector>

#include "game/factory/game_controller.h"
#include "host/headless/bindings.h"
#include "host/headless/runner.h"
#include "platform/engine/effects.h"

namespace headless {

namespace {

Json Vec3(const glm::vec3& v) {
    return Json::array({v.x, v.y, v.z});
}

}  // namespace

void BindHud(Runner& runner) {
    // The touches stay down, frame after frame, until the next `touch`.
    runner.AddCommand("touch", [](Runner& r, const Runner::Args& a) {
        if (a.size() % 2 != 0)
            throw ScriptError("touch: expected pairs of screen coordinates: touch X Y [X Y ...]");
        std::vector<engine::Touch> touches;
        for (size_t i = 0; i < a.size(); i += 2) {
            engine::Touch t;
            t.fingerId = static_cast<int>(i / 2);
            t.position = {static_cast<float>(Runner::ParseNumber(a[i])),
                          static_cast<float>(Runner::ParseNumber(a[i + 1]))};
            t.phase = engine::TouchPhase::Began;
            touches.push_back(t);
        }
        r.engine().input.touches = std::move(touches);
    });
    // After a frame has seen a touch begin, it is held still.
    runner.AddFrameHook([](Runner& r) {
        for (auto& t : r.engine().input.touches) {
            t.phase = engine::TouchPhase::Stationary;
            t.deltaPosition = {0.0f, 0.0f};
        }
    });
    // Axis movement belongs to the next frame only: the engine clears the axes
    // at the end of every frame it runs.
    runner.AddCommand("pointer", [](Runner& r, const Runner::Args& a) {
        if (a.size() != 2) throw ScriptError("pointer: expected pointer DX DY");
        r.engine().input.axes["Mouse X"] = static_cast<float>(Runner::ParseNumber(a[0]));
        r.engine().input.axes["Mouse Y"] = static_cast<float>(Runner::ParseNumber(a[1]));
    });
    runner.AddCommand("wheel", [](Runner& r, const Runner::Args& a) {
        if (a.size() != 1) throw ScriptError("wheel: expected wheel S");
        r.engine().input.axes["Mouse ScrollWheel"] = static_cast<float>(Runner::ParseNumber(a[0]));
    });

    runner.AddDumpMember("camera", [](Runner&) -> Json {
        engine::Camera* cam = engine::Camera::main();
        if (!cam) return nullptr;
        Json out = Json::object();
        out["fov"] = cam->fieldOfView;
        out["position"] = Vec3(cam->gameObject()->localPosition);
        return out;
    });
    runner.AddDumpMember("factory", [](Runner&) -> Json {
        GameController* gc = GameController::Instance;
        if (!gc) return nullptr;
        Json out = Json::object();
        out["position"] = Vec3(gc->gameObject()->localPosition);
        return out;
    });
}

}  // namespace headless
