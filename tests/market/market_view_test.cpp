/*
 * Checks in a bare engine scene that activating the object holding a MarketView moves the camera
 * to the given viewpoint and hides the listed objects, and that deactivating it puts both back.
 * The view gets its fields while its object is still inactive, so the first activation finds them
 * filled in.
 */
#include "game/market/market_view.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/frame_stepper.h"

namespace {

using engine::kFrame;  // the runner's 1/60 s frame

TEST(MarketViewTest, OpeningTurnsTheCameraAndClosingPutsEverythingBack) {
    engine::Engine e;
    engine::GameObject* cam = e.CreateObject("camera");
    cam->localPosition = {0, 10, -8};
    const glm::quat startRotation = cam->localRotation;
    engine::GameObject* button = e.CreateObject("button");
    engine::GameObject* alreadyHidden = e.CreateObject("hidden");
    // Switched off before the view opens, so a close that simply activated the whole list would
    // fail the last check.
    alreadyHidden->SetActive(false);

    engine::GameObject* overlay = e.CreateObject("overlay");
    overlay->SetActive(false);
    auto* view = overlay->AddComponent<MarketView>();
    view->camera = cam;
    view->viewPosition = {30, 11, -8};
    view->lookAt = {33, -1, 2};
    view->hidden = {button, alreadyHidden};

    overlay->SetActive(true);
    EXPECT_EQ(cam->localPosition, glm::vec3(30, 11, -8));
    EXPECT_FALSE(button->ActiveSelf());
    button->SetActive(true);  // the HUD shows it again as cash changes
    e.Step(kFrame);
    e.Step(kFrame);
    EXPECT_FALSE(button->ActiveSelf());  // kept away while the market is open

    overlay->SetActive(false);
    EXPECT_EQ(cam->localPosition, glm::vec3(0, 10, -8));
    EXPECT_EQ(cam->localRotation, startRotation);
    EXPECT_TRUE(button->ActiveSelf());
    EXPECT_FALSE(alreadyHidden->ActiveSelf());  // what was hidden before stays hidden
}

}  // namespace
