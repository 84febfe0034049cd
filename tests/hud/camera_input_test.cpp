// Pinch zoom, panning within its limits, wheel zoom and the drag control.
#include <gtest/gtest.h>

#include "game/hud/ui_controller.h"
#include "hud_fixture.h"
#include "platform/engine/effects.h"

namespace {

struct CameraInputTest : hud_test::HudFixture {
    engine::Camera& Cam() { return *engine::Camera::main(); }
    void Touches(std::vector<glm::vec2> at) {
        engine.input.touches.clear();
        for (size_t i = 0; i < at.size(); ++i) {
            engine::Touch t;
            t.fingerId = static_cast<int>(i);
            t.position = at[i];
            engine.input.touches.push_back(t);
        }
    }
};

TEST_F(CameraInputTest, PinchChangesTheFieldOfViewByTheDistanceChange) {
    StartLevel(0);
    float fov = Cam().fieldOfView;
    Touches({{100, 100}, {100, 400}});
    Frame();  // the first two-finger frame only measures
    EXPECT_FLOAT_EQ(Cam().fieldOfView, fov);
    EXPECT_TRUE(ui().CanZoom());
    Touches({{100, 100}, {100, 420}, {600, 900}});  // a third finger is not measured
    Frame();
    EXPECT_NEAR(Cam().fieldOfView, fov - 0.2f, 1e-4);
    EXPECT_FLOAT_EQ(ui().ZoomInput(), -20.0f);
    Touches({{100, 100}, {100, 400}});
    Frame();
    EXPECT_NEAR(Cam().fieldOfView, fov, 1e-4);

    // No panning during a pinch.
    glm::vec3 before = Cam().gameObject()->localPosition;
    engine.input.axes["Mouse Y"] = 5.0f;
    ui().MoveCamera(1.0f);
    EXPECT_EQ(Cam().gameObject()->localPosition, before);

    // Lifting a finger ends it; the next pinch starts afresh without a jump.
    Touches({{100, 100}});
    Frame();
    EXPECT_FALSE(ui().CanZoom());
    Touches({{100, 100}, {100, 700}});
    Frame();
    EXPECT_NEAR(Cam().fieldOfView, fov, 1e-4);
}

TEST_F(CameraInputTest, PanningStaysWithinTheOffsetsOfTheStart) {
    StartLevel(0);
    glm::vec3 origin = ui().CamOrignalPos();
    ASSERT_EQ(origin, Cam().gameObject()->localPosition);
    const struct {
        float h, v;
        glm::vec3 expect;
    } steps[] = {
        {0.0f, 2.0f, origin + glm::vec3(2, 0, 0)},      // vertical movement along x
        {0.0f, 5.0f, origin + glm::vec3(3, 0, 0)},      // limited to 3 along x
        {0.5f, 0.0f, origin + glm::vec3(3, 0, -0.5f)},  // horizontal along -z
        {-9.0f, -9.0f, origin + glm::vec3(-3, 0, 1)},   // limited to 1 along z
    };
    for (const auto& s : steps) {
        engine.input.axes["Mouse X"] = s.h;
        engine.input.axes["Mouse Y"] = s.v;
        ui().MoveCamera(1.0f);
        glm::vec3 p = Cam().gameObject()->localPosition;
        EXPECT_NEAR(p.x, s.expect.x, 1e-5);
        EXPECT_FLOAT_EQ(p.y, origin.y);
        EXPECT_NEAR(p.z, s.expect.z, 1e-5);
    }

    // The factory pans the same way around its own start.
    glm::vec3 env = ui().EnvOrignalPos();
    engine.input.axes["Mouse X"] = 0.0f;
    engine.input.axes["Mouse Y"] = 10.0f;
    ui().MoveEnvironment(1.0f);
    EXPECT_NEAR(gc().gameObject()->localPosition.x, env.x + 3.0f, 1e-5);
}

TEST_F(CameraInputTest, DragWithOneFingerPansThroughTheTapArea) {
    StartLevel(0);
    glm::vec3 origin = Cam().gameObject()->localPosition;
    engine.input.axes["Mouse Y"] = 10.0f;  // no finger down: nothing moves
    Frame();
    EXPECT_EQ(Cam().gameObject()->localPosition, origin);
    Touches({{360, 640}});
    engine.input.axes["Mouse Y"] = 10.0f;
    Frame();
    EXPECT_GT(Cam().gameObject()->localPosition.x, origin.x);
}

TEST_F(CameraInputTest, WheelWidensTheFieldOfViewAndLogsTheMovement) {
    StartLevel(0);
    float fov = Cam().fieldOfView;
    engine.input.axes["Mouse ScrollWheel"] = 0.1f;
    Frame();  // the drag control forwards the wheel
    EXPECT_NEAR(Cam().fieldOfView, fov + 0.1f, 1e-4);
    EXPECT_TRUE(log.Contains("0.1   ->(0.00, 0.00, 0.10)"));
    Frame();  // the axis moved for one frame only
    EXPECT_NEAR(Cam().fieldOfView, fov + 0.1f, 1e-4);
}

TEST_F(CameraInputTest, FieldOfViewStaysWithinWhatTheProjectionAccepts) {
    StartLevel(0);
    engine.input.axes["Mouse ScrollWheel"] = 500.0f;
    ui().ZoomCamera();
    EXPECT_LT(Cam().fieldOfView, 180.0f);
    engine.input.axes["Mouse ScrollWheel"] = -1000.0f;
    ui().ZoomCamera();
    EXPECT_GT(Cam().fieldOfView, 0.0f);
}

TEST_F(CameraInputTest, ScreenTapReachesTheFactory) {
    StartLevel(0);
    ui().ScreenTap();
    EXPECT_TRUE(gc().inTap);
    EXPECT_FLOAT_EQ(engine.TimeScale(), 1.0f);
}

}  // namespace
