#include "host/headless/sim_bot.h"

#include <algorithm>
#include <iostream>
#include <limits>
#include <vector>

#include "game/factory/game_controller.h"
#include "game/hud/action_gates.h"
#include "game/state/game_constants.h"
#include "host/headless/runner.h"

namespace headless {
namespace {

// Seconds of game time between rewarded adverts a player watching them would
// plausibly sit through.
constexpr double kAdvertInterval = 120.0;

struct Action {
    const char* handler;  // UI_Controller operation
    int64_t price;
    int* counter;
};

}  // namespace

void EnableEconomyOnly(Runner& runner) {
    GameController::economyOnly = true;      // the runner's run only
    runner.engine().physicsEnabled = false;  // nothing rides the line, so nothing to step
}

Bot::Bot(Runner& runner, const SimulateOptions& options) : runner_(runner), options_(options) {}

bool Bot::Do(const std::string& line) {
    // The HUD's operations are called through its operation table directly,
    // as a bound button would; other lines go through the runner.
    static const std::string kHud = "call UI_Controller.";
    if (line.rfind(kHud, 0) == 0) {
        engine::Component* hud = hud_.get();
        if (!hud || !hud->gameObject() || hud->gameObject()->destroyRequested) {
            hud = runner_.engine().FindComponentByType("UI_Controller");
            hud_ = hud;
        }
        if (!hud) return false;
        const engine::Operation* op = hud->Type().FindOperation(line.substr(kHud.size()));
        if (!op || !op->call) return false;
        op->call(*hud);
        return true;
    }
    try {
        runner_.Execute(line, std::cout);
        return true;
    } catch (const ScriptError&) {
        return false;  // e.g. no HUD while a scene loads
    }
}

void Bot::HandleAdvertOnScreen() {
    if (rewardedRequested_) {
        // Watched to the end: the reward, then closing it.
        Do("ads reward");
        rewardedRequested_ = false;
        ++result_.rewardedWatched;
    } else {
        ++result_.interstitialsClosed;
    }
    Do("ads close");
}

bool Bot::TryWatch(const std::string& handler) {
    double t = runner_.engine().GameTime();
    if (!options_.ads || t - lastAdvert_ < kAdvertInterval) return false;
    rewardedRequested_ = true;
    Do("call UI_Controller." + handler);
    lastAdvert_ = t;
    if (!runner_.Paused()) {
        rewardedRequested_ = false;  // no advert was ready
        return false;
    }
    HandleAdvertOnScreen();
    return true;
}

void Bot::Tick() {
    if (runner_.Paused()) HandleAdvertOnScreen();
    double t = runner_.engine().GameTime();
    auto& g = GameConstants::Instance();
    if (result_.levelReachedAt[g.selectedLevel] < 0) result_.levelReachedAt[g.selectedLevel] = t;
    result_.finalCash = g.totalCash;
    result_.finalLevel = g.selectedLevel;
    if (t < nextDecision_) return;
    nextDecision_ = t + kDecisionInterval;
    GameController* gc = GameController::Instance;
    engine::Scene* scene = runner_.engine().ActiveScene();
    if (!gc || !scene || scene->BuildIndex() < 1 || runner_.engine().PendingSceneLoad()) return;
    Decide();
}

void Bot::Decide() {
    auto& g = GameConstants::Instance();
    GameController* gc = GameController::Instance;
    double t = runner_.engine().GameTime();
    const LevelsData& level = g.Level();

    if (options_.strategy == "idle") {
        if (t >= nextIdleSale_) {
            if (g.sellCashAmount > 0) {
                result_.totalEarned += g.sellCashAmount;
                Do("call UI_Controller.SellProducts");
                ++result_.sales;
            }
            nextIdleSale_ = t + 60;
        }
        return;
    }

    // Sell once the box holds five seconds' worth of income, as the pulsing
    // sell button suggests.
    // Late in the game five seconds' income no longer fits the 32-bit money
    // range: sell a box once it holds half of that range.
    bool boxFull = g.sellCashAmount >= std::numeric_limits<int32_t>::max() / 2;
    if (hud::SellOffer(g).grants &&
        (boxFull || level.cashPerSecond * 5.0f < static_cast<float>(g.sellCashAmount))) {
        result_.totalEarned += g.sellCashAmount;
        Do("call UI_Controller.SellProducts");
        ++result_.sales;
    }
    // The first machine is free; a level with nothing to sell must still start.
    // The HUD's own gates say what a tap would grant now and at what price.
    std::vector<Action> actions;
    if (hud::Offer add = hud::AddMachineOffer(g, gc); add.grants)
        actions.push_back({"Add_Machine", add.price, &result_.added});
    if (hud::Offer merge = hud::MergeOffer(g, gc); merge.grants)
        actions.push_back({"Merge_Machine", merge.price, &result_.merged});
    actions.push_back({"Investment_Increase", hud::InvestmentOffer(g).price, &result_.invested});
    const hud::Offer next = hud::NextLevelOffer(g);
    int64_t levelPrice = next.shown ? next.price : -1;

    auto buy = [&](const Action& a) {
        int64_t before = g.totalCash;
        Do(std::string("call UI_Controller.") + a.handler);
        if (g.totalCash != before || a.price == 0) {
            ++*a.counter;
            lastPurchase_ = t;
        }
    };
    auto cheapest =
        std::min_element(actions.begin(), actions.end(),
                         [](const Action& x, const Action& y) { return x.price < y.price; });
    // A stall: nothing at all is affordable, even counting the box's cash.
    int64_t purse = static_cast<int64_t>(g.totalCash) + g.sellCashAmount;
    bool anyAffordable = (levelPrice >= 0 && purse >= levelPrice) ||
                         (cheapest != actions.end() && purse >= cheapest->price);
    if (anyAffordable) lastAffordable_ = t;
    result_.longestStall = std::max(result_.longestStall, t - lastAffordable_);

    if (levelPrice >= 0 && g.totalCash >= levelPrice &&
        (options_.strategy == "saver" || cheapest == actions.end() ||
         cheapest->price >= levelPrice)) {
        Do("call UI_Controller.NextLevel");
        ++result_.levelsBought;
        lastPurchase_ = t;
        return;
    }
    if (cheapest == actions.end()) return;
    bool allowed =
        options_.strategy == "greedy" ||
        (levelPrice < 0 || cheapest->price * 20 <= levelPrice);  // saver: small buys only
    if (allowed && g.totalCash >= cheapest->price) {
        buy(*cheapest);
    } else if (allowed) {
        // Not affordable: the overlay shows and the button offers a rewarded advert.
        int before = g.GetMachineCount();
        if (TryWatch(cheapest->handler)) {
            ++*cheapest->counter;
            lastPurchase_ = t;
            (void)before;
        }
    }
    // Boosts, also through rewarded adverts.
    if (options_.ads) {
        if (g.doublePriceBtn) TryWatch("DoubleupPrice");
        if (g.doubleSpeedBtn) TryWatch("DoubleupSpeed");
        if (g.autoTapBtn) TryWatch("AutoTap");
    }
    result_.longestWaitForPurchase = std::max(result_.longestWaitForPurchase, t - lastPurchase_);
}

SimResult Bot::Result() const {
    return result_;
}

}  // namespace headless
