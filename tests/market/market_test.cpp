/*
 * Runs a small market on the real engine, stepped in fixed frames, and follows buyers from
 * promotion to departure. Four promotions fill a bar and the fifth empties it and sends a buyer to
 * an open stall. On arrival the buyer stands for a while, takes the top box, sets diamond icons
 * flying to their target and walks off. The unlocked level and the box counts live in
 * GameConstants, which the market reads when it is built or enabled again. Tests that need other
 * starting values therefore set them before calling Build.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>

#include "game/market/customer_control.h"
#include "game/market/min_game_controller.h"
#include "game/state/game_constants.h"
#include "platform/engine/effects.h"
#include "platform/engine/engine.h"
#include "platform/engine/frame_stepper.h"
#include "platform/engine/log.h"
#include "platform/engine/navigation.h"
#include "platform/engine/physics.h"
#include "platform/engine/random.h"
#include "platform/tween/tween.h"

using engine::GameObject;

namespace {

using engine::kFrame;  // the runner's 1/60 s frame

// A hand-made market of four stalls, each with its seller, stack, target and
// arrival volume (whose child is the leave point).
struct MarketTest : ::testing::Test {
    // Owns the objects made in Build; the raw pointers below only refer to them. It is declared
    // first and so destroyed last, after the log capture.
    engine::Engine e;
    engine::LogCapture log;
    MinGameController* market = nullptr;
    GameObject* marketObject = nullptr;
    std::vector<GameObject*> volumes;
    std::vector<engine::ParticleSystem*> effects;

    void SetUp() override {
        // A fixed seed repeats the same draws of stall and spawn point on each run.
        engine::Random::Seed(7);
        tween::Tweens::Of(e);
    }

    void Build() {
        // The component is added before its lists are filled, so the scope has to hold back its
        // start-up work until everything is wired. When Build returns the box stacks are already
        // filled, without a frame being stepped.
        engine::Engine::BuildScope scope(e);
        marketObject = e.CreateObject("Market");
        market = marketObject->AddComponent<MinGameController>();
        GameObject* canvas = e.CreateObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
        market->canvas = canvas;
        GameObject* bar = canvas->CreateChild("PromoBar");
        market->promoFillImage = bar->AddComponent<engine::Image>();
        market->promoFillImage->SetFillAmount(0.0f);
        market->diamondTarget = canvas->CreateChild("DiamondTarget");
        market->diamondTarget->localPosition = {600, 1200, 0};
        // The three icons are the most a purchase shows. DiamondIcons finds the groups by the name
        // Diamonds, so the name must stay the same in both places.
        market->diamond = {"Diamonds", [](GameObject& root) {
                               root.AddComponent<engine::Animator>();
                               root.CreateChild("Diamond 1");
                               root.CreateChild("Diamond 2");
                               root.CreateChild("Diamond 3");
                           }};
        for (int i = 0; i < 4; ++i) {
            const float x = 2.0f * static_cast<float>(i);
            GameObject* stall = marketObject->CreateChild("Stall " + std::to_string(i));
            stall->localPosition = {x, 0, 0};
            // Child order matters: the open look has to be child 0 and the locked look child 1, as
            // the stall test reads them by index.
            stall->CreateChild("Open");
            stall->CreateChild("Locked");
            market->shop.push_back(stall);
            GameObject* stack = stall->CreateChild("Boxes");
            stack->localPosition = {0, 1, 0};
            market->shopBox.push_back(stack);
            market->shopBoxPrefab.push_back({"Box", [](GameObject& b) { b.name = "Box"; }});
            GameObject* seller = stall->CreateChild("Seller");
            effects.push_back(
                seller->CreateChild("Sparkle")->AddComponent<engine::ParticleSystem>());
            market->miniSaller.push_back(seller);
            GameObject* goal = marketObject->CreateChild("Target " + std::to_string(i));
            goal->localPosition = {x, 0, 2};
            market->target.push_back(goal);
            GameObject* volume = marketObject->CreateChild("Arrival " + std::to_string(i));
            // The volume itself stays at the origin, so this local position is the world position
            // of the leave point, six units behind the stall's target.
            volume->CreateChild("Leave")->localPosition = {x, 0, 8};
            volumes.push_back(volume);
        }
        for (int i = 0; i < 2; ++i) {
            // The points lie ten units apart, so a buyer's position tells which one was drawn.
            GameObject* spawn = marketObject->CreateChild("Spawn " + std::to_string(i));
            spawn->localPosition = {static_cast<float>(i) * 10.0f, 0, 10};
            market->spawnPoints.push_back(spawn);
        }
        market->buyerPrefab.push_back({"Buyer", [](GameObject& b) {
                                           b.AddComponent<engine::NavMeshAgent>()->speed = 2.0f;
                                           auto* c = b.AddComponent<CustomerControl>();
                                           c->buyerAnim = b.AddComponent<engine::Animator>();
                                       }});
        // Both entries build the same buyer, so the tests don't depend on which one is picked.
        market->buyerPrefab.push_back(market->buyerPrefab.front());
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) e.Step(kFrame);
    }
    // The cast drops any part of a frame and the added frame carries the clock past the mark: 0.5
    // seconds become 31 frames.
    void Seconds(float s) { Frames(static_cast<int>(s * 60.0f) + 1); }

    std::vector<CustomerControl*> Buyers() const {
        std::vector<CustomerControl*> out;
        for (auto* c : e.AllComponents())
            if (auto* b = dynamic_cast<CustomerControl*>(c); b && b->IsAlive()) out.push_back(b);
        return out;
    }
    // Counts on an empty bar: four calls fill it and the fifth spawns. That leaves it empty again,
    // so the helper can be called repeatedly. The last buyer in the engine's list is taken as the
    // new one.
    CustomerControl* SpawnOne() {
        for (int i = 0; i < 5; ++i) market->SpawnBuyer();
        auto buyers = Buyers();
        return buyers.empty() ? nullptr : buyers.back();
    }
    // Diamond groups now under the canvas, each as its count of active icons.
    std::vector<int> DiamondIcons() const {
        std::vector<int> out;
        for (auto& child : market->canvas->Children())
            if (child->name == "Diamonds" && !child->destroyRequested) {
                // A purchase may hide some icons of a group, so only the active ones count.
                int active = 0;
                for (auto& icon : child->Children()) active += icon->ActiveSelf() ? 1 : 0;
                out.push_back(active);
            }
        return out;
    }
    // Calls the trigger handler directly, so a test need not wait for the buyer to walk there. The
    // volume must belong to the stall in the buyer's shopIndex.
    void Arrive(CustomerControl* buyer, int stall) {
        auto* col = volumes[static_cast<size_t>(stall)]->AddComponent<engine::BoxCollider>();
        col->isTrigger = true;
        buyer->OnTriggerEnter(*col);
    }
};

}  // namespace

TEST_F(MarketTest, FourPromotionsFillTheBarAndTheFifthSpawnsABuyer) {
    Build();
    const float expected[] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (float fill : expected) {
        market->SpawnBuyer();
        EXPECT_FLOAT_EQ(market->promoFillImage->FillAmount(), fill);
        EXPECT_TRUE(Buyers().empty());
    }
    // The particle effect under the first seller plays once for each of the four promotions.
    EXPECT_EQ(effects[0]->PlayCount(), 4);
    market->SpawnBuyer();
    EXPECT_FLOAT_EQ(market->promoFillImage->FillAmount(), 0.0f);
    auto buyers = Buyers();
    ASSERT_EQ(buyers.size(), 1u);
    EXPECT_EQ(buyers[0]->shopIndex, 0);
    auto* agent = buyers[0]->gameObject()->GetComponent<engine::NavMeshAgent>();
    EXPECT_TRUE(agent->hasPath());
    EXPECT_EQ(agent->destination(), market->target[0]->Position());
    // The last spawn point is never drawn.
    EXPECT_EQ(buyers[0]->gameObject()->Position(), market->spawnPoints[0]->Position());
}

// The punch is seen two frames in, and the scale must then return to exactly 1. The comparison has
// no tolerance, so a remainder left by the tween would fail here.
TEST_F(MarketTest, SellerPunchSettlesBackToUnitScale) {
    Build();
    market->SpawnBuyer();
    Frames(2);
    EXPECT_NE(market->miniSaller[0]->localScale, glm::vec3(1.0f));
    Seconds(0.5f);
    EXPECT_EQ(market->miniSaller[0]->localScale, glm::vec3(1.0f));
}

TEST_F(MarketTest, StallLooksAndStacksFollowTheUnlockedLevel) {
    struct Case {
        int unlocked;
        std::vector<bool> open;
    };
    // unlockedLevel is the highest open index, so 1 opens stalls 0 and 1 and leaves two locked.
    const Case cases[] = {{0, {true, false, false, false}},
                          {1, {true, true, false, false}},
                          {3, {true, true, true, true}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unlocked);
        GameConstants::SetInstance(std::make_unique<GameConstants>());  // a fresh record
        GameConstants::Instance().unlockedLevel = c.unlocked;
        // The old market goes first, and the new one is built after the level is set, since the
        // looks are chosen during the build.
        if (marketObject) e.DestroyImmediate(marketObject);
        Build();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(market->shop[static_cast<size_t>(i)]->GetChild(0)->ActiveSelf(),
                      c.open[static_cast<size_t>(i)]);
            EXPECT_EQ(market->shop[static_cast<size_t>(i)]->GetChild(1)->ActiveSelf(),
                      !c.open[static_cast<size_t>(i)]);
            EXPECT_EQ(market->shopBox[static_cast<size_t>(i)]->ChildCount(),
                      GameConstants::Instance().shopBoxCount[static_cast<size_t>(i)]);
        }
    }
}

TEST_F(MarketTest, BoxesStackUpwardsAndReEnablingAddsNone) {
    Build();
    GameObject* stack = market->shopBox[0].get();
    ASSERT_EQ(stack->ChildCount(), 4);
    // Boxes lie 0.035 apart with the first at the stack's own height, so the fourth sits 0.105
    // above it.
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(stack->GetChild(k)->Position().y,
                    stack->Position().y + 0.035f * static_cast<float>(k), 1e-6f);
    // Enabling the market again repeats the filling. It must top the stack up to the saved count
    // and not add the whole count once more.
    marketObject->SetActive(false);
    marketObject->SetActive(true);
    EXPECT_EQ(stack->ChildCount(), 4);
    // A raised saved count is filled up on the next enable, from the top.
    GameConstants::Instance().shopBoxCount[3] = 2;
    marketObject->SetActive(false);
    marketObject->SetActive(true);
    EXPECT_EQ(market->shopBox[3]->ChildCount(), 2);
}

// Every open stall is drawn, the highest included, so all of them sell.
TEST_F(MarketTest, NextStallIsAnyOpenStall) {
    struct Case {
        int unlocked;
        std::set<int> allowed;
    };
    const Case cases[] = {{0, {0}}, {1, {0, 1}}, {2, {0, 1, 2}}, {3, {0, 1, 2, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unlocked);
        GameConstants::Instance().unlockedLevel = c.unlocked;
        if (marketObject) e.DestroyImmediate(marketObject);
        Build();
        std::set<int> seen;
        // Three hundred promotions send out 60 buyers, enough draws for each open stall to turn
        // up. Comparing whole sets also fails if a locked stall is drawn.
        for (int i = 0; i < 300; ++i) {
            market->SpawnBuyer();
            seen.insert(market->TargetShopIndex());
        }
        EXPECT_EQ(seen, c.allowed);
    }
}

TEST_F(MarketTest, PurchaseTakesTheTopBoxAndPaysDiamonds) {
    Build();
    CustomerControl* buyer = SpawnOne();
    ASSERT_NE(buyer, nullptr);
    // The market's reference to its latest buyer is checked after one frame, when the new buyer
    // has started.
    Frames(1);
    EXPECT_EQ(market->buyer.get(), buyer->gameObject()->GetComponent<engine::NavMeshAgent>());
    // Index 3 is the top of four boxes. Pointer and position are taken before the purchase,
    // because the box is on the move afterwards.
    GameObject* top = market->shopBox[0]->GetChild(3);
    glm::vec3 topStart = top->Position();
    Arrive(buyer, 0);
    EXPECT_FALSE(buyer->buyerAnim->GetBool("hasPath"));
    // The buyer stands for two seconds before it takes anything.
    Seconds(1.9f);
    EXPECT_EQ(GameConstants::Instance().shopBoxCount[0], 4);
    EXPECT_TRUE(DiamondIcons().empty());
    // Together with the 1.9 seconds before, this passes the two second mark, so the purchase
    // happens within this short step.
    Seconds(0.2f);
    EXPECT_EQ(GameConstants::Instance().shopBoxCount[0], 3);
    EXPECT_TRUE(log.Contains(" shop Index=0"));
    EXPECT_TRUE(buyer->buyerAnim->GetBool("hasPath"));
    // With the agent off, navigation no longer steers the buyer while it walks to the leave point.
    EXPECT_FALSE(buyer->gameObject()->GetComponent<engine::NavMeshAgent>()->Enabled());
    EXPECT_NE(top->Position(), topStart);  // the top box is on its jump
    EXPECT_EQ(DiamondIcons(), std::vector<int>{2});
    // The box goes 0.2 s after its 0.5 s jump; re-enabling never refills it.
    Seconds(0.8f);
    EXPECT_EQ(market->shopBox[0]->ChildCount(), 3);
    marketObject->SetActive(false);
    marketObject->SetActive(true);
    EXPECT_EQ(market->shopBox[0]->ChildCount(), 3);
    // The buyer walks off for 10 s and is removed 0.2 s later.
    Seconds(10.0f);
    EXPECT_TRUE(Buyers().empty());
}

TEST_F(MarketTest, APurchaseAtStallZeroFliesOneIconFewer) {
    GameConstants::Instance().unlockedLevel = 3;
    Build();
    CustomerControl* first = SpawnOne();
    // With all four stalls open the draw is random, so the stall is overwritten by hand to fit the
    // volume used below.
    first->shopIndex = 0;
    CustomerControl* second = SpawnOne();
    second->shopIndex = 2;
    Arrive(first, 0);
    Arrive(second, 2);
    Seconds(2.1f);
    auto icons = DiamondIcons();
    // The order of the groups under the canvas is not what is tested, so the counts are sorted
    // first: two icons for stall 0, three for stall 2.
    std::sort(icons.begin(), icons.end());
    EXPECT_EQ(icons, (std::vector<int>{2, 3}));
    EXPECT_EQ(GameConstants::Instance().shopBoxCount[2], 4);
    // The groups fly to the target and are gone 2 s after landing.
    Seconds(1.5f);
    for (auto& child : market->canvas->Children())
        if (child->name == "Diamonds") {
            EXPECT_EQ(child->Position(), market->diamondTarget->Position());
        }
    Seconds(2.1f);
    EXPECT_TRUE(DiamondIcons().empty());
}

TEST_F(MarketTest, ABuyerAtAnEmptyStallLeavesAtOnce) {
    // Saved before the build, so the stack starts without boxes.
    GameConstants::Instance().shopBoxCount[0] = 0;
    Build();
    CustomerControl* buyer = SpawnOne();
    Arrive(buyer, 0);
    // Two frames are far less than the usual two second stand, so the buyer must already be
    // leaving.
    Frames(2);
    EXPECT_TRUE(buyer->buyerAnim->GetBool("hasPath"));
    EXPECT_FALSE(buyer->gameObject()->GetComponent<engine::NavMeshAgent>()->Enabled());
    // Waits beyond the time a normal purchase takes, to show that none follows later.
    Seconds(3.0f);
    EXPECT_EQ(GameConstants::Instance().shopBoxCount[0], 0);
    EXPECT_TRUE(DiamondIcons().empty());
    EXPECT_FALSE(log.Contains(" shop Index="));
    // Brings the total to just over 10.3 seconds, past the 10.2 needed for the walk and the
    // removal.
    Seconds(7.3f);
    EXPECT_TRUE(Buyers().empty());
}

TEST_F(MarketTest, AVolumeWithNoLeavePointIsLoggedAndIgnored) {
    Build();
    CustomerControl* buyer = SpawnOne();
    // This object gets a collider but no child, and the leave point is looked up as the volume's
    // child.
    GameObject* bare = e.CreateObject("Bare volume");
    auto* col = bare->AddComponent<engine::BoxCollider>();
    col->isTrigger = true;
    buyer->OnTriggerEnter(*col);
    Seconds(3.0f);
    EXPECT_EQ(GameConstants::Instance().shopBoxCount[0], 4);
    ASSERT_FALSE(log.Lines().empty());
    // Other lines may be logged too, so all of them are searched for one that is an error and also
    // mentions the leave point.
    bool logged = false;
    for (auto& line : log.Lines())
        logged |= line.level == engine::LogLevel::Error &&
                  line.text.find("leave point") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(MarketTest, SetBuyerTargetSendsTheLatestBuyer) {
    GameConstants::Instance().unlockedLevel = 3;
    Build();
    CustomerControl* buyer = SpawnOne();
    // SetBuyerTarget works through the market's reference to its latest buyer, which is in place
    // after the buyer's first frame.
    Frames(1);
    market->SetBuyerTarget(2);
    EXPECT_EQ(buyer->gameObject()->GetComponent<engine::NavMeshAgent>()->destination(),
              market->target[2]->Position());
}
