// The three timed boosts: their length, the time-scale steps, the income text,
// the doubled price and the requests they refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "game/factory/machine_controller.h"
#include "game/hud/ui_controller.h"
#include "hud_fixture.h"

namespace {

using BoostTest = hud_test::HudFixture;

TEST_F(BoostTest, SpeedBoostLastsOneHundredAndOneStepsAndRaisesTheScale) {
    StartLevel(0);
    Level().cashPerSecond = 10.0f;
    ui().DoubleupSpeed();
    ASSERT_TRUE(svc->ads.OnScreen().has_value());
    WatchAdvert();
    double start = engine.GameTime();
    EXPECT_TRUE(ui().isSpeedUp);
    EXPECT_FLOAT_EQ(engine.TimeScale(), 0.64f);
    EXPECT_EQ(ui().cashpersecondTxt->text, "$ 12.8/Sec");
    EXPECT_FALSE(ui().speedUpBtn->GetChild(1)->ActiveSelf());

    // A second request while it runs asks for no advert.
    ui().DoubleupSpeed();
    EXPECT_FALSE(svc->ads.OnScreen().has_value());

    WaitGame(25.0);
    EXPECT_TRUE(ui().isSpeedUp);
    EXPECT_GT(ui().speedUpFillBaar->FillAmount(), 0.0f);
    WaitGame(25.25 - (engine.GameTime() - start) + 0.05);
    EXPECT_FALSE(ui().isSpeedUp);
    EXPECT_FLOAT_EQ(engine.TimeScale(), 0.5f);
    EXPECT_EQ(ui().speedUpFillBaar->FillAmount(), 0.0f);
    EXPECT_TRUE(ui().speedUpBtn->GetChild(1)->ActiveSelf());
    EXPECT_EQ(ui().cashpersecondTxt->text, "$ 10.0/Sec");
    Take();
    bool event = false, design = false;
    for (auto& r : analytics) {
        event |= r["service"] == "event" && r["params"].contains("SpeedUp_2x");
        design |= r.contains("id") && r["id"] == "SpeedUp_2x:RewardBased" && r["value"] == 1.0;
    }
    EXPECT_TRUE(event);
    EXPECT_TRUE(design);
}

TEST_F(BoostTest, SpeedAndAutoTapScalesCombineRelatively) {
    StartLevel(0);
    ASSERT_FLOAT_EQ(engine.TimeScale(), 0.5f);
    ui().DoubleupSpeed();
    WatchAdvert();
    EXPECT_FLOAT_EQ(engine.TimeScale(), 0.64f);
    WaitGame(5.0);
    ui().AutoTap();
    WatchAdvert();
    EXPECT_TRUE(ui().isAutoTap);
    EXPECT_FALSE(ui().tapToSpeedText->ActiveSelf());
    EXPECT_FLOAT_EQ(engine.TimeScale(), 0.96f);
    ui().AutoTap();  // refused while it runs
    EXPECT_FALSE(svc->ads.OnScreen().has_value());
    while (ui().isSpeedUp) Frame();
    EXPECT_TRUE(ui().isAutoTap);
    EXPECT_FLOAT_EQ(engine.TimeScale(), 0.82f);
    while (ui().isAutoTap) Frame();
    EXPECT_FLOAT_EQ(engine.TimeScale(), 0.82f / 1.5f);
    EXPECT_NEAR(engine.TimeScale(), 0.5467f, 1e-4);
    EXPECT_TRUE(ui().tapToSpeedText->ActiveSelf());
}

TEST_F(BoostTest, AutoTapShowsTheFasterIncome) {
    StartLevel(0);
    Level().cashPerSecond = 10.0f;
    ui().AutoTap();
    WatchAdvert();
    EXPECT_FLOAT_EQ(engine.TimeScale(), 0.75f);
    EXPECT_EQ(ui().cashpersecondTxt->text, "$ 15.0/Sec");
}

TEST_F(BoostTest, PriceBoostDoublesAndASecondOneDrainsTheBarTwiceAsFast) {
    StartLevel(0);
    Level().cashPerSecond = 10.0f;
    ui().DoubleupPrice();
    WatchAdvert();
    EXPECT_FLOAT_EQ(Level().cashPerSecond, 20.0f);
    EXPECT_EQ(gc().price_2xMultiplyer, 2);
    EXPECT_FALSE(ui().priceUpBtn->GetChild(1)->ActiveSelf());
    WaitGame(5.0);
    ui().DoubleupPrice();  // not blocked by the running one
    WatchAdvert();
    // The prices are doubled once however many boosts run, and so is the rate.
    EXPECT_FLOAT_EQ(Level().cashPerSecond, 20.0f);
    EXPECT_EQ(gc().price_2xMultiplyer, 2);
    EXPECT_FLOAT_EQ(ui().priceUpFillBaar->FillAmount(), 1.0f);
    // Both routines lower the one bar, so both end well before a single boost would;
    // the doubling lasts until the last of them ends.
    double refilled = engine.GameTime();
    while (gc().price_2xMultiplyer == 2) Frame();
    EXPECT_LT(engine.GameTime() - refilled, 13.0);
    EXPECT_FLOAT_EQ(Level().cashPerSecond, 10.0f);
    EXPECT_EQ(ui().cashpersecondTxt->text, "$ 10.0/Sec");
    WaitGame(0.3);
    EXPECT_FLOAT_EQ(Level().cashPerSecond, 10.0f);
    EXPECT_EQ(gc().price_2xMultiplyer, 1);
    EXPECT_EQ(ui().priceUpFillBaar->FillAmount(), 0.0f);
}

TEST_F(BoostTest, LevelChangeDuringABoostLeavesNothingBehind) {
    State().unlockedLevel = 1;
    StartLevel(0);
    ui().DoubleupSpeed();
    WatchAdvert();
    ui().DoubleupPrice();
    WatchAdvert();
    ui().NextLevel();
    Frames(3);
    ASSERT_EQ(engine.ActiveScene()->BuildIndex(), 2);
    EXPECT_FLOAT_EQ(engine.TimeScale(), 0.5f);
    EXPECT_EQ(gc().price_2xMultiplyer, 1);
    EXPECT_FALSE(ui().isSpeedUp);
}

TEST_F(BoostTest, RewardArrivingAfterTheSceneChangedGrantsNothing) {
    State().unlockedLevel = 1;
    StartLevel(0);
    ui().DoubleupSpeed();
    ASSERT_TRUE(svc->ads.Close());  // closed early: the action stays stored
    ui().NextLevel();
    Frames(3);
    ASSERT_EQ(engine.ActiveScene()->BuildIndex(), 2);
    ui().AutoTap();  // a fresh request in the new scene replaces the old action
    WatchAdvert();
    EXPECT_TRUE(ui().isAutoTap);
    EXPECT_FALSE(ui().isSpeedUp);
}

// Whatever the order of price boosts (overlapping ones too), purchases, merges
// and investments, the level's rate equals the sum over the live machines of
// price × investment step × price multiplier ÷ noOfSec_PerItem.
TEST_F(BoostTest, TheRateAlwaysEqualsTheSumOverTheLiveMachines) {
    // Products are valued but not made: the rate is all this test looks at.
    GameController::economyOnly = true;
    struct Restore {
        ~Restore() { GameController::economyOnly = false; }
    } restore;
    StartLevel(0);
    Frames(10);
    auto liveSum = [this] {
        double sum = 0.0;
        for (engine::Component* c : engine.AllComponents())
            if (auto* m = dynamic_cast<MachineController*>(c); m && m->IsAlive() && m->started)
                sum += static_cast<double>(m->productPrice) * Level().investment_pointer *
                       gc().price_2xMultiplyer / gc().noOfSec_PerItem;
        return sum;
    };
    int overlaps = 0;
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        for (int step = 0; step < 80; ++step) {
            State().totalCash = 100000000;
            switch (rng() % 6) {
                case 0:
                    overlaps += gc().price_2xMultiplyer == 2 ? 1 : 0;
                    ui().DoubleupPrice();
                    WatchAdvert();
                    break;
                case 1:
                case 2:
                    ui().Add_Machine();
                    break;
                case 3:
                    ui().Merge_Machine();
                    break;
                case 4:
                    ui().Investment_Increase();
                    break;
                default:
                    WaitGame(static_cast<double>(rng() % 40) * 0.1);
                    break;
            }
            Frames(2);
            const double sum = liveSum();
            ASSERT_NEAR(Level().cashPerSecond, sum, 1e-4 * std::max(1.0, sum)) << "step " << step;
        }
        WaitGame(30.0);  // every boost over
        EXPECT_EQ(gc().price_2xMultiplyer, 1);
        EXPECT_NEAR(Level().cashPerSecond, liveSum(), 1e-4 * std::max(1.0, liveSum()));
    }
    // The sequences did what they are for: overlapping boosts, merges, investments.
    EXPECT_GT(overlaps, 0);
    EXPECT_GT(Level().mergeMachine_pointer, 3);
    EXPECT_GT(Level().investment_pointer, 10);
}

}  // namespace

namespace {

// Each boost button says what it does to the income, at rest and while it
// runs; the speed boost's +0.14 on the idle 0.5 is 28 % more, not twice.
TEST_F(BoostTest, BoostLabelsSayWhatTheBoostReallyDoes) {
    State().doubleSpeedBtn = State().doublePriceBtn = State().autoTapBtn = true;
    StartLevel(0);
    Level().cashPerSecond = 10.0f;
    struct Case {
        UI_Controller::ObjectRef UI_Controller::*button;
        void (UI_Controller::*handler)();
        const char* idle;
        const char* running;
        const char* income;  // the income text while it runs alone, from 10 at rest
    };
    const Case cases[] = {
        {&UI_Controller::speedUpBtn, &UI_Controller::DoubleupSpeed, "Speed +28%", "+28%\nincome",
         "$ 12.8/Sec"},
        {&UI_Controller::priceUpBtn, &UI_Controller::DoubleupPrice, "2x Price", "2x\nincome",
         "$ 20.0/Sec"},
        {&UI_Controller::autoTapBtn, &UI_Controller::AutoTap, "Auto tap", "+50%\nincome",
         "$ 15.0/Sec"},
    };
    auto label = [&](const Case& c) {
        return (ui().*c.button)->GetChild(0)->GetComponent<engine::Text>()->text;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idle);
        Frame();
        EXPECT_EQ(label(c), c.idle);
        (ui().*c.handler)();
        WatchAdvert();
        ui().UpdateCashPerSecondText();
        Frame();
        EXPECT_EQ(label(c), c.running);
        EXPECT_EQ(ui().cashpersecondTxt->text, c.income);
        WaitGame(25.5);
        Frame();
        EXPECT_EQ(label(c), c.idle);
    }
}

}  // namespace
