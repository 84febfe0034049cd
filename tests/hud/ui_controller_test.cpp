// The HUD on a real level scene: milestones, purchases with their cash and
// advert paths, merge, investment, sale, level changes, interstitial pacing.
#include "game/hud/ui_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hud_fixture.h"
#include "platform/tween/tween.h"

namespace {

using hud_test::HudFixture;
using services::Json;

// True when a single record fits the service, the name and the parameter's value together. The
// contains checks come before the lookups, so records without params, or without this one, are
// skipped instead of indexed.
bool HasEvent(const Json& records, const std::string& name, const std::string& param,
              const Json& value) {
    for (auto& r : records)
        if (r["service"] == "event" && r["name"] == name && r.contains("params") &&
            r["params"].contains(param) && r["params"][param] == value)
            return true;
    return false;
}

// Design records carry one colon-separated id in place of a name and params, so the whole id has
// to match.
bool HasDesign(const Json& records, const std::string& id) {
    for (auto& r : records)
        if (r["service"] == "design" && r.contains("id") && r["id"] == id) return true;
    return false;
}

using UiControllerTest = HudFixture;

// userProgressCounter holds how many thresholds have been reported. Each refresh compares the cash
// with the next one only, and a report moves the counter on by one. With a price of 500000 the
// quarter is 125000, and the comparison is strict.
TEST_F(UiControllerTest, MilestonesReportOnceEachThenMoreThanThePriceRepeats) {
    StartLevel(0);
    ASSERT_EQ(State().GetNextLevelPrice(), 500000);
    // Starts the sequence at the first threshold, whatever the level start left in the counter.
    Level().userProgressCounter = 0;

    State().totalCash = 125000;  // a quarter exactly is not above it
    ui().UpdateTotalCashText();
    EXPECT_TRUE(Take().empty());

    State().totalCash = 125001;
    ui().UpdateTotalCashText();
    Take();
    EXPECT_TRUE(HasEvent(analytics, "UserAchivement", "Cash", "1/4 of LevelPrice"));
    EXPECT_TRUE(HasDesign(analytics, "UserAchivement:Cash:1/4 of LevelPrice"));
    EXPECT_EQ(Level().userProgressCounter, 1);
    // The counter now waits for a third of the price, about 166667, so a second refresh at 125001
    // has nothing to report.
    ui().UpdateTotalCashText();
    EXPECT_TRUE(Take().empty());

    // A jump past every threshold reports them one refresh at a time.
    State().totalCash = 500001;
    for (const char* k : {"1/3", "1/2", "1/1"}) {
        ui().UpdateTotalCashText();
        Take();
        // One event and one design record per threshold. The size stays 2 on each pass because
        // Take leaves only the records sent since the previous Take.
        EXPECT_EQ(analytics.size(), 2u) << k;
        EXPECT_TRUE(
            HasDesign(analytics, std::string("UserAchivement:Cash:") + k + " of LevelPrice"))
            << k;
    }
    EXPECT_EQ(Level().userProgressCounter, 4);
    // With all four fractions reported the counter no longer holds anything back: each refresh
    // above the price sends the same report again.
    for (int i = 0; i < 2; ++i) {
        ui().UpdateTotalCashText();
        Take();
        EXPECT_TRUE(HasEvent(analytics, "UserAchivement", "Cash", "More then LevelPrice"));
        EXPECT_TRUE(HasDesign(analytics, "UserAchivement:Cash:More then LevelPrice"));
    }
    EXPECT_EQ(ui().totalcashTxt->text, "500k");
}

// The event record depends on the splash manager being enabled, the design record does not. The
// counter moves on in both cases, so the missed event is not made up for later. The cash of 200000
// lies above both the quarter and the third, yet one refresh takes one step.
TEST_F(UiControllerTest, MilestoneWithTheSplashManagerDisabledSendsOnlyTheDesignEvent) {
    StartLevel(0);
    Level().userProgressCounter = 0;
    splash->SetEnabled(false);
    State().totalCash = 200000;
    ui().UpdateTotalCashText();
    Take();
    EXPECT_FALSE(HasEvent(analytics, "UserAchivement", "Cash", "1/4 of LevelPrice"));
    EXPECT_TRUE(HasDesign(analytics, "UserAchivement:Cash:1/4 of LevelPrice"));
    EXPECT_EQ(Level().userProgressCounter, 1);
}

TEST_F(UiControllerTest, StartFillsTheTextsAndTheIncomeFollowsOneSecondLater) {
    State().totalCash = 1500;
    StartLevel(0);
    EXPECT_EQ(ui().totalcashTxt->text, "1.5k");
    EXPECT_EQ(ui().sellCashAmountText->text, "$0");
    EXPECT_EQ(ui().nextLevelPrice->text, "500k");
    EXPECT_EQ(ui().cashpersecondTxt->text, "$ 0.0/Sec");
    // Set after the level start, so the text can change only through a later refresh. At the idle
    // scale the rate is shown as it stands, so 10 reads 10.0.
    Level().cashPerSecond = 10.0f;
    WaitGame(1.0);
    EXPECT_EQ(ui().cashpersecondTxt->text, "$ 10.0/Sec");
}

TEST_F(UiControllerTest, PurchaseAtExactlyThePriceTakesTheCashPath) {
    GiveMachines(1, {1, 0, 0, 0, 0, 0, 0});  // the first machine of a level is free
    StartLevel(1);
    WaitGame(0.5);
    int32_t price = State().GetAddMachineCash();
    // At a price of zero the cash path would be open to anybody, and the exact-price check below
    // would prove nothing.
    ASSERT_GT(price, 0);
    State().totalCash = price;
    // The cash was written straight into the state, so the overlay has to be refreshed before its
    // visibility means anything.
    ui().UpdateButtons();
    ASSERT_FALSE(Showing(ui().disabledAddMachineBtn));
    engine::Button* button = ui().addmachineBtn->GetComponent<engine::Button>();
    ASSERT_TRUE(button->Click());
    EXPECT_EQ(State().totalCash, 0);
    EXPECT_EQ(State().GetMachineCount(), 2);
    Take();
    EXPECT_TRUE(HasEvent(analytics, "UserProgression", "MachineAdded", "CashBased"));
    EXPECT_TRUE(HasDesign(analytics, "MachineAdded:CashBased"));
    EXPECT_FALSE(svc->ads.OnScreen().has_value());
}

// The counterpart of the purchase at the exact price: with one unit less, the same handler opens a
// rewarded advert. Cash and machine count must stay as they are until the advert has been watched
// to its end.
TEST_F(UiControllerTest, OneUnitShortShowsTheOverlayAndATapAsksForARewardedAdvert) {
    GiveMachines(1, {1, 0, 0, 0, 0, 0, 0});
    StartLevel(1);
    WaitGame(0.5);
    int32_t price = State().GetAddMachineCash();
    State().totalCash = price - 1;
    ui().UpdateButtons();
    ASSERT_TRUE(Showing(ui().disabledAddMachineBtn));
    // The overlay's own button reaches the same handler.
    ASSERT_TRUE(ui().disabledAddMachineBtn->GetComponent<engine::Button>()->Click());
    ASSERT_TRUE(svc->ads.OnScreen().has_value());
    EXPECT_EQ(svc->ads.OnScreen()->format, services::AdFormat::Rewarded);
    EXPECT_EQ(State().totalCash, price - 1);
    EXPECT_EQ(State().GetMachineCount(), 1);

    WatchAdvert();
    EXPECT_EQ(State().GetMachineCount(), 2);
    EXPECT_EQ(State().totalCash, price - 1);  // granted free
    EXPECT_FALSE(State().autoTapBtn);         // the speed boost was never unlocked
    EXPECT_TRUE(log.Contains("Rewarded Video Completed ... !"));
    Take();
    // The event calls this path RewardedAds while the design id says RewardBased. Investments use
    // RewardBased for both, so the strings can't be shared between the two purchases.
    EXPECT_TRUE(HasEvent(analytics, "UserProgression", "MachineAdded", "RewardedAds"));
    EXPECT_TRUE(HasDesign(analytics, "MachineAdded:RewardBased"));
}

// Zero cash sends the investment down the advert path. Close ends the advert without the reward,
// unlike WatchAdvert, so neither the pointer nor the price boost may change.
TEST_F(UiControllerTest, AdvertClosedEarlyGrantsNothing) {
    StartLevel(1);
    State().totalCash = 0;
    State().Level().investment_pointer = 1;
    ui().UpdateButtons();
    ui().Investment_Increase();
    ASSERT_TRUE(svc->ads.OnScreen().has_value());
    ASSERT_TRUE(svc->ads.Close());
    // Leaves time for a reward to arrive late, so that the unchanged values below count as proof.
    Frames(2);
    EXPECT_EQ(Level().investment_pointer, 1);
    EXPECT_FALSE(State().doublePriceBtn);
}

// The tap itself unlocks the boost, not a purchase: with no cash and no advert to fill, the
// machine count stays at 7 in both cases.
TEST_F(UiControllerTest, SeventhMachineTapUnlocksTheSpeedBoostOnlyOnTheFirstLevel) {
    const struct {
        int level;
        bool unlocked;
    } cases[] = {{0, true}, {1, false}};
    for (const auto& c : cases) {
        // The first case sets doubleSpeedBtn, and the second expects it unset, so they can't share
        // a record. The machines go in after the swap and before StartLevel, which builds the
        // level from them.
        GameConstants::SetInstance(std::make_unique<GameConstants>());  // a fresh record
        GiveMachines(c.level, {7, 0, 0, 0, 0, 0, 0});
        StartLevel(c.level);
        WaitGame(1.0);
        svc->ads.SetFill(false);  // no advert to watch either
        State().totalCash = 0;
        ui().UpdateButtons();
        ui().Add_Machine();
        EXPECT_EQ(State().doubleSpeedBtn, c.unlocked) << c.level;
        EXPECT_EQ(State().GetMachineCount(), 7) << c.level;
    }
}

TEST_F(UiControllerTest, MergeTakesTheHighestEligibleTypeAndNeverTheLast) {
    // Types 0 and 2 hold three machines each. The merge uses up the three of type 2 and leaves
    // type 0 alone.
    GiveMachines(0, {3, 0, 3, 0, 0, 0, 0});
    StartLevel(0);
    WaitGame(1.0);  // the rebuild places machines 0.05 s apart
    State().totalCash = State().GetMergeMachinePrice();
    ui().UpdateButtons();
    ASSERT_TRUE(Showing(ui().mergeBtn));
    ASSERT_FALSE(Showing(ui().disabledMergeMachineBtn));
    ASSERT_TRUE(ui().mergeBtn->GetComponent<engine::Button>()->Click());
    EXPECT_EQ(Level().machineCounters[2], 0);
    EXPECT_EQ(Level().machineCounters[0], 3);
    Take();
    EXPECT_TRUE(HasDesign(analytics, "MachineMerged:CashBased"));

    GameConstants::SetInstance(std::make_unique<GameConstants>());  // a fresh record
    // Index 6 is the last of the seven types. Five machines there are more than the three a merge
    // took above, yet the button stays hidden.
    GiveMachines(0, {0, 0, 0, 0, 0, 0, 5});
    StartLevel(0);
    WaitGame(1.0);
    ui().UpdateButtons();
    EXPECT_FALSE(Showing(ui().mergeBtn));
    State().totalCash = State().GetMergeMachinePrice();
    ui().Merge_Machine();  // paid, but nothing qualifies
    EXPECT_EQ(Level().machineCounters[6], 5);
    EXPECT_EQ(State().totalCash, 0);
}

// Each step scales the rate by the new pointer over the old one: from 1 to 2 gives 10 x 2/1 = 20,
// from 2 to 3 gives 20 x 3/2 = 30. The pointer is set by hand so that these ratios are known.
TEST_F(UiControllerTest, InvestmentRescalesTheRate) {
    StartLevel(0);
    Level().cashPerSecond = 10.0f;
    Level().investment_pointer = 1;
    // Enough for both investments, so neither falls back to an advert.
    State().totalCash = 1000000;
    ui().UpdateButtons();
    ui().Investment_Increase();
    EXPECT_FLOAT_EQ(Level().cashPerSecond, 20.0f);
    EXPECT_EQ(Level().investment_pointer, 2);
    ui().Investment_Increase();
    EXPECT_FLOAT_EQ(Level().cashPerSecond, 30.0f);
    EXPECT_EQ(Level().investment_pointer, 3);
    Take();
    EXPECT_TRUE(HasEvent(analytics, "UserProgression", "Investment", "CashBased"));
}

// On the advert path the reward sets doublePriceBtn and shows its button without a further
// UpdateButtons call here. The investment is granted as well, so the pointer moves on too.
TEST_F(UiControllerTest, AdvertInvestmentUnlocksThePriceBoostAtOnce) {
    StartLevel(1);
    State().totalCash = 0;
    ui().UpdateButtons();
    ui().Investment_Increase();
    WatchAdvert();
    EXPECT_TRUE(State().doublePriceBtn);
    EXPECT_TRUE(Showing(ui().priceUpBtn));
    EXPECT_EQ(Level().investment_pointer, 2);
    Take();
    EXPECT_TRUE(HasEvent(analytics, "UserProgression", "Investment", "RewardBased"));
    EXPECT_TRUE(HasDesign(analytics, "Investment:RewardBased"));
}

// The burst follows the sale measured in seconds of income. Selling 7 at rate 10 is under one
// second and gives 5 particles, 3000 is 300 seconds and gives 100, and 100 at rate 9.9 is about
// ten seconds and gives 20.
TEST_F(UiControllerTest, SaleSizesTheConfettiAndCreditsTheCash) {
    const struct {
        int32_t sell;
        float rate;
        int32_t particles;
    } cases[] = {{7, 10.0f, 5}, {3000, 10.0f, 100}, {100, 9.9f, 20}};
    StartLevel(0);
    for (const auto& c : cases) {
        State().totalCash = 1000;
        State().sellCashAmount = c.sell;
        Level().cashPerSecond = c.rate;
        // The play count runs on across the cases, so each one compares with its own starting
        // value.
        int plays = ui().confetti->PlayCount();
        ui().SellProducts();
        EXPECT_EQ(ui().CashEmmitCount(), c.particles) << c.sell;
        EXPECT_EQ(ui().confetti->burstCount, c.particles) << c.sell;
        EXPECT_EQ(ui().confetti->PlayCount(), plays + 1);
        EXPECT_EQ(State().totalCash, 1000 + c.sell);
        // The pending amount is emptied by the sale, so a second tap can't be paid for the same
        // sweets.
        EXPECT_EQ(State().sellCashAmount, 0);
        EXPECT_EQ(ui().sellCashAmountText->text, "$0");
        Frames(2);
    }
    // Nothing to sell: nothing happens.
    int plays = ui().confetti->PlayCount();
    ui().SellProducts();
    EXPECT_EQ(ui().confetti->PlayCount(), plays);
}

// The limit is five times the rate, here 5 x 10 = 50, and the amount must exceed it: 50 leaves the
// button still, 51 starts the pulse.
TEST_F(UiControllerTest, SellButtonPulsesAboveFiveSecondsOfIncome) {
    StartLevel(0);
    Level().cashPerSecond = 10.0f;
    // The tween runs on the button, which is the parent of the text's object, so it has to be
    // looked up there.
    engine::GameObject* button = ui().sellCashAmountText->gameObject()->Parent();
    State().sellCashAmount = 50;
    Frame();
    EXPECT_FALSE(tween::Tweens::Of(engine).FirstOf(button).IsPlaying());
    State().sellCashAmount = 51;
    Frame();
    EXPECT_TRUE(tween::Tweens::Of(engine).FirstOf(button).IsPlaying());
}

// One unit short of the price only logs a message; the exact price is enough. Buying takes the
// cash, raises both selectedLevel and unlockedLevel, and requests the scene.
TEST_F(UiControllerTest, NextLevelBuysTheLevelAtItsPrice) {
    StartLevel(0);
    State().totalCash = 499999;
    ui().NextLevel();
    EXPECT_TRUE(log.Contains("Not enough Cash"));
    EXPECT_EQ(State().selectedLevel, 0);
    EXPECT_FALSE(engine.PendingSceneLoad().has_value());

    State().totalCash = 500000;
    ASSERT_TRUE(ui().nextLevelBtnLock->GetComponent<engine::Button>()->Click());
    EXPECT_EQ(State().totalCash, 0);
    EXPECT_EQ(State().selectedLevel, 1);
    EXPECT_EQ(State().unlockedLevel, 1);
    // Scene indexes run one above level indexes, so level 1 is scene 2. The request stays pending
    // until the next frame carries it out.
    EXPECT_EQ(engine.PendingSceneLoad(), 2);
    Take();
    EXPECT_TRUE(HasEvent(analytics, "LevelCompleted", "LevelNo", 2));
    // The progression record has keys of its own, so HasEvent can't find it. Its score is the same
    // number as LevelNo, one above selectedLevel.
    bool progression = false;
    for (auto& r : analytics)
        progression |=
            r.contains("progression") && r["progression"] == "LevelCompleted" && r["score"] == 2;
    EXPECT_TRUE(progression);
    Frame();
    EXPECT_EQ(engine.ActiveScene()->BuildIndex(), 2);
}

// With unlockedLevel at 2 the step from level 0 to 1 costs nothing and sends no analytics. The
// second call comes while the scene load is still pending: it gives its haptic but must not move
// the selection on to level 2.
TEST_F(UiControllerTest, NextLevelAlreadyUnlockedIsFreeAndOnlyOnce) {
    State().unlockedLevel = 2;
    StartLevel(0);
    EXPECT_TRUE(Showing(ui().nextLevelBtnunlock));
    EXPECT_FALSE(Showing(ui().nextLevelBtnLock));
    State().totalCash = 7;
    // Drops haptics from the level start, so the count below covers just the two calls.
    svc->TakeHaptics();
    ui().NextLevel();
    ui().NextLevel();
    EXPECT_EQ(State().selectedLevel, 1);
    EXPECT_EQ(State().totalCash, 7);
    EXPECT_EQ(engine.PendingSceneLoad(), 2);
    EXPECT_EQ(svc->TakeHaptics().size(), 2u);
    EXPECT_TRUE(Take().empty());
}

TEST_F(UiControllerTest, PreviousLevelGoesBackAndStopsAtTheFirst) {
    StartLevel(0);
    svc->TakeHaptics();
    ui().PreviousLevel();
    EXPECT_EQ(State().selectedLevel, 0);
    EXPECT_FALSE(engine.PendingSceneLoad().has_value());
    EXPECT_EQ(svc->TakeHaptics().size(), 1u);

    // From the third level the step back lands on index 1, which is scene 2.
    StartLevel(2);
    ui().PreviousLevel();
    EXPECT_EQ(State().selectedLevel, 1);
    EXPECT_EQ(engine.PendingSceneLoad(), 2);
}

TEST_F(UiControllerTest, LastLevelOffersNoNextLevel) {
    StartLevel(3);
    EXPECT_FALSE(Showing(ui().nextLevelBtnLock));
    EXPECT_FALSE(Showing(ui().nextLevelBtnunlock));
    // Plenty of cash, so a lack of it can't be why nothing happens. The value still fits an
    // int32_t, whose maximum is 2147483647.
    State().totalCash = 2000000000;
    svc->TakeHaptics();
    ui().NextLevel();
    EXPECT_EQ(State().selectedLevel, 3);
    EXPECT_EQ(State().unlockedLevel, 3);
    EXPECT_EQ(State().totalCash, 2000000000);
    EXPECT_FALSE(engine.PendingSceneLoad().has_value());
    EXPECT_EQ(svc->TakeHaptics().size(), 1u);  // the haptic still answers the tap
}

TEST_F(UiControllerTest, InterstitialPacingWaitsForTheTutorial) {
    StartLevel(1);  // a new game: the tutorial is still running
    ASSERT_TRUE(GameConstants::canShowInterStitials);
    // The pacing period is 90 seconds, so this wait just passes its end. As the flag above allows
    // interstitials, the unfinished tutorial is what keeps the popup closed.
    WaitGame(90.1);
    EXPECT_FALSE(Showing(ui().gameplayAdsPopup));
}

TEST_F(UiControllerTest, InterstitialPacingOpensThePopupOnTheFlags) {
    State().tutorialIndex = 4;  // the four tutorial steps are done
    StartLevel(1);              // above the first level interstitials are allowed from the start
    ASSERT_TRUE(GameConstants::canShowInterStitials);
    svc->TakeAds();
    // Stops just before the 90 second mark; the 0.2 seconds further down carry the clock over it,
    // to 90.1.
    WaitGame(89.9);
    EXPECT_EQ(CountAds("ShowInterstitial"), 0);
    EXPECT_FALSE(Showing(ui().gameplayAdsPopup));
    WaitGame(0.2);
    EXPECT_TRUE(svc->ads.OnScreen().has_value());
    EXPECT_TRUE(Showing(ui().gameplayAdsPopup));
    ASSERT_TRUE(svc->ads.Close());

    // With interstitials switched off neither the advert nor the popup shows.
    ui().gameplayAdsPopup->SetActive(false);
    // The flag belongs to the class and not to the record. The wait after it passes one more full
    // period, so the advert and popup had a chance to come back.
    GameConstants::canShowInterStitials = false;
    WaitGame(90.1);
    EXPECT_FALSE(svc->ads.OnScreen().has_value());
    EXPECT_FALSE(Showing(ui().gameplayAdsPopup));
}

}  // namespace

// The box counts a sweet's worth when it is made; the sell button shows that
// worth at once, frame by frame, not only once the sweet has landed.
TEST_F(UiControllerTest, SellButtonShowsWhatASaleWouldPayEveryFrame) {
    GiveMachines(0, {2, 0, 0, 0, 0, 0, 0});
    State().tutorialIndex = 4;
    StartLevel(0);
    int framesWithCash = 0;
    // Twelve seconds at 60 frames each, time for the two machines to make sweets.
    for (int i = 0; i < 60 * 12; ++i) {
        Frame();
        ASSERT_EQ(ui().sellCashAmountText->text,
                  "$" + UI_Controller::ScoreShow(State().sellCashAmount))
            << "frame " << i;
        framesWithCash += State().sellCashAmount > 0;
    }
    // Without this the loop would also pass if nothing was ever made and the text stayed at $0.
    EXPECT_GT(framesWithCash, 0);
    // A change made from outside the factory shows by the end of the frame too.
    State().sellCashAmount = 1234;
    Frame();
    EXPECT_EQ(ui().sellCashAmountText->text, "$1.2k");
}
