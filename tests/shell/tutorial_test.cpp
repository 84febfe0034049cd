/*
 * Runs the tutorial manager against a small HUD and checks when each step appears, what it does to
 * the sibling order and how it ends. The current step number lives in
 * GameConstants::tutorialIndex. A frame shows the step once its condition holds, and UpdateIndex
 * ends a shown step and moves the index on. Steps run from 0 to 3, and after step 3 ends the
 * tutorial reports itself done.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "game/shell/tutorial_manager.h"
#include "game/state/game_constants.h"
#include "platform/engine/engine.h"
#include "platform/engine/frame_stepper.h"

using engine::GameObject;

namespace {

using engine::kFrame;  // the runner's 1/60 s frame

// The HUD's four highlighted buttons, the fade layer, the hand and the shop
// button, all siblings under one overlay.
struct TutorialTest : ::testing::Test {
    engine::Engine e;
    TutorialManager* tutorial = nullptr;
    GameObject* hud = nullptr;
    std::vector<GameObject*> buttons;
    GameObject* fade = nullptr;
    GameObject* hand = nullptr;
    GameObject* shop = nullptr;

    void Build() {
        engine::Engine::BuildScope scope(e);
        hud = e.CreateObject("Hud");
        // The buttons are created first and so hold sibling indices 0 to 3, which is why the tests
        // expect button 0 to return to index 0.
        for (int i = 0; i < 4; ++i) {
            GameObject* b = hud->CreateChild("Button " + std::to_string(i));
            b->localPosition = {100.0f * static_cast<float>(i), 50, 0};
            b->AddComponent<engine::Image>();
            buttons.push_back(b);
        }
        shop = hud->CreateChild("Shop");
        fade = hud->CreateChild("Fade");
        // The fade layer and the hand start hidden, so Showing can turn true only after the
        // manager has activated both.
        fade->SetActive(false);
        hand = hud->CreateChild("Hand");
        hand->SetActive(false);
        auto* handImage = hand->AddComponent<engine::Image>();
        // Showing a step changes the anchor's height but keeps its x: (12, 300) becomes (12,
        // -1054).
        hand->AddComponent<engine::RectTransform>()->anchoredPosition = {12, 300};
        tutorial = hud->AddComponent<TutorialManager>();
        tutorial->hand = handImage;
        tutorial->tutorialFadeScreen = fade;
        for (auto* b : buttons) tutorial->selectedButton.push_back(b);
        tutorial->shopBtn = shop;
    }
    void Frame() { e.Step(kFrame); }
    glm::vec2 HandAnchor() const {
        return hand->GetComponent<engine::RectTransform>()->anchoredPosition;
    }
    bool Showing() const {
        return tutorial->IsTutActive() && fade->ActiveSelf() && hand->ActiveSelf();
    }
    GameConstants& gc() { return GameConstants::Instance(); }
};

}  // namespace

TEST_F(TutorialTest, StepZeroShowsOnTheFirstFrameWithTheShopHidden) {
    Build();
    EXPECT_EQ(TutorialManager::Instance, tutorial);
    Frame();
    EXPECT_TRUE(Showing());
    EXPECT_FALSE(shop->ActiveSelf());
    EXPECT_EQ(HandAnchor(), glm::vec2(12, -1054));
    // The button is raised above the fade layer, the hand above everything.
    EXPECT_EQ(hand->GetSiblingIndex(), hud->ChildCount() - 1);
    EXPECT_GT(buttons[0]->GetSiblingIndex(), fade->GetSiblingIndex());
    EXPECT_EQ(hand->Position().x, buttons[0]->Position().x);

    tutorial->UpdateIndex();
    EXPECT_EQ(gc().tutorialIndex, 1);
    EXPECT_FALSE(tutorial->IsTutActive());
    EXPECT_FALSE(fade->ActiveSelf());
    EXPECT_FALSE(hand->ActiveSelf());
    EXPECT_EQ(buttons[0]->GetSiblingIndex(), 0);  // back in its place
}

TEST_F(TutorialTest, EachStepWaitsForItsCondition) {
    struct Case {
        int step;
        int32_t sell, cash, machines;
        bool shows;
    };
    // Step 1 shows with 5 cash or with a sell amount of 6, but not with 4 cash and a sell amount
    // of 5. For step 2 a sell amount of 6 is no help while cash is 4. Step 3 waits at two machines
    // even with 100 cash, and step 4 is past the end.
    const Case cases[] = {
        {1, 5, 4, 0, false}, {1, 5, 5, 0, true},    {1, 6, 0, 0, true}, {2, 6, 4, 0, false},
        {2, 0, 5, 0, true},  {3, 0, 100, 2, false}, {3, 0, 0, 3, true}, {4, 100, 100, 9, false},
    };
    Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << " sell " << c.sell << " cash "
                                        << c.cash << " machines " << c.machines);
        // Ends a step left showing by the previous case. UpdateIndex moves the index on, so the
        // index for this case has to be written after it.
        if (tutorial->IsTutActive()) tutorial->UpdateIndex();
        gc().tutorialIndex = c.step;
        gc().sellCashAmount = c.sell;
        gc().totalCash = c.cash;
        gc().Level().machineCounters.assign(7, 0);
        gc().Level().machineCounters[0] = c.machines;
        Frame();
        EXPECT_EQ(Showing(), c.shows);
        EXPECT_EQ(gc().tutorialIndex, c.step);
    }
}

TEST_F(TutorialTest, TheThirdMachineRevealsTheShopButton) {
    gc().tutorialIndex = 3;
    Build();
    shop->SetActive(false);
    gc().Level().machineCounters[0] = 2;
    Frame();
    EXPECT_FALSE(Showing());
    EXPECT_FALSE(shop->ActiveSelf());
    shop->SetActive(true);  // not touched while the step waits
    Frame();
    EXPECT_TRUE(shop->ActiveSelf());
    shop->SetActive(false);
    gc().Level().machineCounters[0] = 3;
    Frame();
    EXPECT_TRUE(Showing());
    EXPECT_TRUE(shop->ActiveSelf());
    EXPECT_FLOAT_EQ(HandAnchor().y, -1054.0f);
    EXPECT_FALSE(tutorial->IsTutorialDone());
    tutorial->UpdateIndex();
    EXPECT_TRUE(tutorial->IsTutorialDone());
    // Past the last step the shop button keeps its state.
    shop->SetActive(false);
    Frame();
    EXPECT_FALSE(shop->ActiveSelf());
    EXPECT_FALSE(Showing());
}

TEST_F(TutorialTest, EndingAStepThatIsNotShownChangesNothing) {
    gc().tutorialIndex = 2;
    Build();
    Frame();
    ASSERT_FALSE(tutorial->IsTutActive());
    tutorial->UpdateIndex();
    EXPECT_EQ(gc().tutorialIndex, 2);
}

TEST_F(TutorialTest, AStepIsShownOnceHoweverManyFramesItsConditionHolds) {
    Build();
    Frame();
    // If the step were shown again on later frames, the raised place could be taken for the one to
    // return to. Index 0 after UpdateIndex rules that out.
    const int raisedAt = buttons[0]->GetSiblingIndex();
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(buttons[0]->GetSiblingIndex(), raisedAt);
    tutorial->UpdateIndex();
    EXPECT_EQ(buttons[0]->GetSiblingIndex(), 0);
}
