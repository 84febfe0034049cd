// One gate per action: whatever the level holds and whatever the cash, the
// HUD's buttons show what the gate says and a tap does what it says (pays the
// price, asks for a rewarded advert, or grants nothing at no cost).
#include "game/hud/action_gates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "hud_fixture.h"

namespace {

using hud_test::HudFixture;
using ActionGatesTest = HudFixture;

// One row per button. The members are held as pointers to members, not as objects, because every
// StartLevel builds a new UI and the row must apply to whichever one is live.
struct Action {
    const char* handler;
    // Takes the controller as well as the record, so that gates needing both fit the same table.
    // The investment gate needs only the record and is wrapped in a lambda that drops the
    // controller.
    std::function<hud::Offer(const GameConstants&, const GameController*)> gate;
    // The button and its overlay (none for a control that never hides).
    UI_Controller::ObjectRef UI_Controller::*button;
    UI_Controller::ObjectRef UI_Controller::*overlay;
    // What a grant moves on.
    std::function<int32_t(const LevelsData&)> progress;
};

// Each progress function reads the pointer that a paid action moves on by exactly one, so an
// unchanged value means that nothing was granted.
const Action kActions[] = {
    {"Add_Machine", hud::AddMachineOffer, &UI_Controller::addmachineBtn,
     &UI_Controller::disabledAddMachineBtn,
     [](const LevelsData& l) { return l.addmachineCash_pointer; }},
    {"Merge_Machine", hud::MergeOffer, &UI_Controller::mergeBtn,
     &UI_Controller::disabledMergeMachineBtn,
     [](const LevelsData& l) { return l.mergeMachine_pointer; }},
    {"Investment_Increase",
     [](const GameConstants& g, const GameController*) { return hud::InvestmentOffer(g); },
     &UI_Controller::investmentBtn, &UI_Controller::disabledInvestmentBtn,
     [](const LevelsData& l) { return l.investment_pointer; }},
};

TEST_F(ActionGatesTest, ButtonsAndTapsFollowTheGateInEveryState) {
    // The rows cover no machines, too few to merge, two types ready to merge, 2 + 12 = 14 machines
    // filling the slots, and five of a type that has nothing to merge into.
    const struct {
        const char* what;
        int level;
        std::vector<int32_t> counters;
    } setups[] = {
        {"a new level", 0, {0, 0, 0, 0, 0, 0, 0}},
        {"one machine", 1, {1, 0, 0, 0, 0, 0, 0}},
        {"three alike", 0, {3, 0, 3, 0, 0, 0, 0}},
        {"every slot taken", 0, {2, 12, 0, 0, 0, 0, 0}},
        {"only the last type", 2, {0, 0, 0, 0, 0, 0, 5}},
    };
    // Counts of the three possible answers, checked at the end so that the loops cannot pass
    // without having met each of them.
    int advertsAsked = 0, paid = 0, refused = 0;
    for (const auto& s : setups)
        for (const Action& a : kActions)
            for (int32_t shortBy : {1, 0}) {
                const std::string where = std::string(s.what) + ", " + a.handler +
                                          (shortBy ? ", one short" : ", exact price");
                // A fresh record keeps cash and pointers from the previous combination out of this
                // one. It must be in place before the machines are given, since they are written
                // into it, and the level opens after that.
                GameConstants::SetInstance(std::make_unique<GameConstants>());
                GiveMachines(s.level, s.counters);
                Level().mergeMachine_pointer = 1;  // every action has a price
                StartLevel(s.level);
                WaitGame(1.0);  // the saved machines stand
                // The price is asked first so that the cash can be set around it, either exact or
                // one short. The offer is asked again below, because it depends on that cash.
                const int32_t price = a.gate(State(), &gc()).price;
                // A price of 0 cannot be missed by one, so the cash stops at 0 and both passes are
                // then the same.
                State().totalCash = std::max(0, price - shortBy);
                ui().UpdateButtons();

                // Taken before the tap, because the tap may change the very state that the gate
                // reads.
                const hud::Offer offer = a.gate(State(), &gc());
                EXPECT_EQ(Showing(ui().*a.button), offer.shown) << where;
                EXPECT_EQ(Showing(ui().*a.overlay), offer.AsksForAdvert()) << where;

                const int32_t cash = State().totalCash;
                const int32_t before = a.progress(Level());
                ASSERT_TRUE(ui().Type().FindOperation(a.handler)->call) << where;
                ui().Type().FindOperation(a.handler)->call(ui());
                Frames(1);
                // An offer that asks for an advert grants nothing yet: the tap leaves cash and
                // progress alone, and only the advert appears.
                EXPECT_EQ(svc->ads.OnScreen().has_value(), offer.AsksForAdvert()) << where;
                EXPECT_EQ(State().totalCash, offer.PaysCash() ? cash - offer.price : cash) << where;
                EXPECT_EQ(a.progress(Level()), offer.PaysCash() ? before + 1 : before) << where;
                advertsAsked += offer.AsksForAdvert();
                paid += offer.PaysCash();
                refused += !offer.AsksForAdvert() && !offer.PaysCash();
                // Closed without earning the reward, so the action is not granted and no advert is
                // left over for the next combination.
                if (svc->ads.OnScreen()) {
                    ASSERT_TRUE(svc->ads.Close());
                }
            }
    // The table reaches every answer a gate gives.
    EXPECT_GT(advertsAsked, 0);
    EXPECT_GT(paid, 0);
    EXPECT_GT(refused, 0);
}

TEST_F(ActionGatesTest, AMergeStillAnimatingGrantsNothingAndCostsNothing) {
    // Six of one type are enough for two merges, so after the first one the machines themselves
    // are no reason to refuse the second.
    GiveMachines(0, {6, 0, 0, 0, 0, 0, 0});
    Level().mergeMachine_pointer = 1;
    StartLevel(0);
    WaitGame(1.0);
    // Ten times the price, so the refusal below cannot come from a lack of cash.
    State().totalCash = 10 * State().GetMergeMachinePrice();
    ui().UpdateButtons();
    ASSERT_TRUE(hud::MergeOffer(State(), &gc()).PaysCash());
    ui().Merge_Machine();
    // Three of the first type are left, but the first merge is still in the air.
    const hud::Offer during = hud::MergeOffer(State(), &gc());
    EXPECT_TRUE(during.shown);
    EXPECT_FALSE(during.grants);
    EXPECT_FALSE(during.PaysCash());
    const int32_t cash = State().totalCash;
    ui().Merge_Machine();
    EXPECT_EQ(State().totalCash, cash);
    // One step up from the starting 1: the first merge counted and the second tap did not.
    EXPECT_EQ(Level().mergeMachine_pointer, 2);
    // Long enough for the merge to finish, after which the remaining three can be merged for cash
    // again.
    WaitGame(3.0);
    EXPECT_TRUE(hud::MergeOffer(State(), &gc()).PaysCash());
}

TEST_F(ActionGatesTest, NextLevelGateMatchesTheLevelButtonsAndTheHandler) {
    const struct {
        const char* what;
        int level;
        int unlocked;
        bool enoughCash;
        bool shown;
        bool free;
        int sceneAfter;  // the level the handler leaves selected
    } cases[] = {
        {"to buy, short of cash", 0, 0, false, true, false, 0},
        {"to buy, cash enough", 0, 0, true, true, false, 1},
        {"bought already", 1, 2, false, true, true, 2},
        {"the last level", 3, 3, true, false, false, 3},
    };
    for (const auto& c : cases) {
        GameConstants::SetInstance(std::make_unique<GameConstants>());
        // Set before the level opens, because StartLevel only raises this value when it is below
        // the level being opened.
        State().unlockedLevel = c.unlocked;
        StartLevel(c.level);
        // Set after StartLevel, since the price depends on the level it selects.
        State().totalCash = c.enoughCash ? State().GetNextLevelPrice() : 0;
        const hud::Offer offer = hud::NextLevelOffer(State());
        EXPECT_EQ(offer.shown, c.shown) << c.what;
        // A price of 0 has two meanings here: the level is already bought, or there is no next
        // level to offer.
        EXPECT_EQ(offer.price == 0, c.free || !c.shown) << c.what;
        EXPECT_EQ(Showing(ui().nextLevelBtnLock) || Showing(ui().nextLevelBtnunlock), offer.shown)
            << c.what;
        // A bought level shows this button. One still to be bought shows the other, so the two
        // checks together tell which of them is up.
        EXPECT_EQ(Showing(ui().nextLevelBtnunlock), offer.shown && c.free) << c.what;
        const int32_t cash = State().totalCash;
        ui().NextLevel();
        EXPECT_EQ(State().selectedLevel, c.sceneAfter) << c.what;
        EXPECT_EQ(State().totalCash, offer.PaysCash() ? cash - offer.price : cash) << c.what;
        Frames(2);
    }
}

// The boosts' gate against their buttons and handlers: locked or unlocked,
// at rest or running, the button shows what the gate says, and a tap asks for
// a rewarded advert exactly when the gate says so (never for cash).
TEST_F(ActionGatesTest, BoostButtonsAndTapsFollowTheGate) {
    const struct {
        const char* handler;
        hud::Boost boost;
        bool GameConstants::*unlock;
        UI_Controller::ObjectRef UI_Controller::*button;
        // Speed and auto tap have flags of their own. The price boost is recognised by its
        // button's second child, which is hidden while the boost runs.
        std::function<bool(const UI_Controller&)> running;
    } boosts[] = {
        {"DoubleupSpeed", hud::Boost::Speed, &GameConstants::doubleSpeedBtn,
         &UI_Controller::speedUpBtn, [](const UI_Controller& u) { return u.isSpeedUp; }},
        {"DoubleupPrice", hud::Boost::Price, &GameConstants::doublePriceBtn,
         &UI_Controller::priceUpBtn,
         [](const UI_Controller& u) { return !u.priceUpBtn->GetChild(1)->ActiveSelf(); }},
        {"AutoTap", hud::Boost::AutoTap, &GameConstants::autoTapBtn, &UI_Controller::autoTapBtn,
         [](const UI_Controller& u) { return u.isAutoTap; }},
    };
    int asked = 0, refused = 0;
    for (const auto& b : boosts)
        for (bool unlocked : {false, true})
            for (bool startFirst : {false, true}) {
                const std::string where = std::string(b.handler) +
                                          (unlocked ? ", unlocked" : ", locked") +
                                          (startFirst ? ", running" : ", at rest");
                GameConstants::SetInstance(std::make_unique<GameConstants>());
                StartLevel(0);
                State().*b.unlock = unlocked;
                // Finds the UI again on every call, so a tap always reaches the scene that is open
                // now.
                auto tap = [&] { ui().Type().FindOperation(b.handler)->call(ui()); };
                if (startFirst) {
                    // The tap only asks for the advert; the boost starts once the reward is
                    // earned.
                    tap();
                    WatchAdvert();
                    ASSERT_TRUE(b.running(ui())) << where;
                }
                ui().UpdateButtons();
                const hud::Offer offer = hud::BoostOffer(State(), b.boost, b.running(ui()));
                EXPECT_EQ(Showing(ui().*b.button), offer.shown) << where;
                EXPECT_EQ(offer.shown, unlocked) << where;
                EXPECT_FALSE(offer.PaysCash()) << where;
                const int32_t cash = State().totalCash;
                tap();
                EXPECT_EQ(svc->ads.OnScreen().has_value(), offer.AsksForAdvert()) << where;
                EXPECT_EQ(State().totalCash, cash) << where;
                asked += offer.AsksForAdvert();
                refused += !offer.AsksForAdvert();
                // Must come before the wait below, because WaitGame stops at once while an advert
                // pauses the game.
                if (svc->ads.OnScreen()) {
                    ASSERT_TRUE(svc->ads.Close());
                }
                WaitGame(26.0);  // every boost is over
            }
    // Speed and auto tap refuse while they run; price boosts overlap.
    EXPECT_EQ(refused, 4);
    // Three boosts, locked or not, running or not, make 12 runs. Speed and auto tap refuse in 2 x
    // 2 = 4 of them, which leaves 8. Locked boosts count as asking too: the lock hides the button
    // but does not change the answer.
    EXPECT_EQ(asked, 8);
}

}  // namespace
