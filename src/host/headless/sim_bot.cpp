#include "host/headless/sim_bot.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <vector>

#include "content/level_data.h"
#include "game/factory/game_controller.h"
#include "game/hud/action_gates.h"
#include "game/state/game_constants.h"
#include "game/state/progress.h"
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

namespace {

// A whole-number generator of our own (splitmix64), so the players drawn are
// the same on every platform and take nothing from the game's random numbers.
uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

}  // namespace

double SeededUniform(uint64_t seed, uint64_t n) {
    return static_cast<double>(Mix(Mix(seed) ^ Mix(n + 0x51ED)) >> 11) * 0x1p-53;
}

PlayerTraits DrawPlayer(const SimulateOptions& options, uint64_t seed) {
    PlayerTraits p;
    if (options.player == "ideal") return p;
    // Most players look again within a few seconds, some only every
    // half a minute; most watch most adverts offered, some few; some come
    // back twice as often as the plan, some half as often.
    const double r = SeededUniform(seed, 1);
    p.reaction = 1.0 + 11.0 * r * r;
    p.watchChance = 0.5 + 0.5 * SeededUniform(seed, 2);
    p.returnFactor = std::exp(std::log(0.5) + std::log(4.0) * SeededUniform(seed, 3));
    return p;
}

Bot::Bot(Runner& runner, const SimulateOptions& options) : runner_(&runner), options_(options) {
    result_.player = DrawPlayer(options, options.seed);
}

void Bot::Attach(Runner& runner, double played, double calendar) {
    runner_ = &runner;
    played_ = played;
    calendar_ = calendar;
    hud_ = nullptr;
    rewardedRequested_ = false;
}

double Bot::Now() const {
    return played_ + runner_->engine().GameTime();
}

bool Bot::Chance(double p) {
    if (p >= 1.0) return true;
    return SeededUniform(options_.seed ^ 0xAD5ULL, ++draws_) < p;
}

// Collects what the factory made while away (twice, by an advert, for a
// player who watches it) and takes every goal's reward that is waiting.
void Bot::TakeRewards() {
    const progress::AwayStart& away = progress::Away();
    if (away.visible) {
        const int64_t before = GameConstants::Instance().totalCash;
        if (options_.ads && Chance(result_.player.watchChance)) {
            rewardedRequested_ = true;
            Do("call WelcomeBack.CollectDouble");
            if (runner_->Paused()) HandleAdvertOnScreen();
            rewardedRequested_ = false;
        }
        if (progress::Away().visible) Do("call WelcomeBack.Collect");
        if (!progress::Away().visible) {
            ++result_.awayCollected;
            result_.awayEarned += GameConstants::Instance().totalCash - before;
        }
    }
    const auto& goals = content::ProgressRulesOf().goals;
    const auto views = progress::ViewGoals(goals, GameConstants::Instance());
    for (size_t i = 0; i < views.size(); ++i)
        if (views[i].done && !views[i].claimed) {
            const int64_t before = GameConstants::Instance().totalCash;
            Do("call GoalsPanel.Claim " + std::to_string(i));
            if (progress::ViewGoals(goals, GameConstants::Instance())[i].claimed) {
                ++result_.goalsClaimed;
                result_.goalRewards += GameConstants::Instance().totalCash - before;
            }
        }
}

bool Bot::Do(const std::string& line) {
    // The HUD's operations are called through its operation table directly,
    // as a bound button would; other lines go through the runner.
    static const std::string kHud = "call UI_Controller.";
    if (line.rfind(kHud, 0) == 0) {
        engine::Component* hud = hud_.get();
        if (!hud || !hud->gameObject() || hud->gameObject()->destroyRequested) {
            hud = runner_->engine().FindComponentByType("UI_Controller");
            hud_ = hud;
        }
        if (!hud) return false;
        const engine::Operation* op = hud->Type().FindOperation(line.substr(kHud.size()));
        if (!op || !op->call) return false;
        op->call(*hud);
        return true;
    }
    try {
        runner_->Execute(line, std::cout);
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
    double t = Now();
    if (!options_.ads || t - lastAdvert_ < kAdvertInterval) return false;
    // A player who lets this offer go by is asked again no sooner than the next.
    if (!Chance(result_.player.watchChance)) {
        lastAdvert_ = t;
        return false;
    }
    rewardedRequested_ = true;
    Do("call UI_Controller." + handler);
    lastAdvert_ = t;
    if (!runner_->Paused()) {
        rewardedRequested_ = false;  // no advert was ready
        return false;
    }
    HandleAdvertOnScreen();
    return true;
}

void Bot::Tick() {
    if (runner_->Paused()) HandleAdvertOnScreen();
    double t = Now();
    auto& g = GameConstants::Instance();
    if (result_.levelReachedAt[g.selectedLevel] < 0) {
        result_.levelReachedAt[g.selectedLevel] = t;
        result_.levelReachedOnDay[g.selectedLevel] =
            calendar_ + static_cast<double>(runner_->engine().RealTimeNs()) * 1e-9;
    }
    result_.finalCash = g.totalCash;
    result_.finalLevel = g.selectedLevel;
    if (t < nextDecision_) return;
    nextDecision_ = t + std::max(kDecisionInterval, result_.player.reaction);
    GameController* gc = GameController::Instance;
    engine::Scene* scene = runner_->engine().ActiveScene();
    if (!gc || !scene || scene->BuildIndex() < 1 || runner_->engine().PendingSceneLoad()) return;
    TakeRewards();
    // A look after a while catches up: as many purchases as a look a second
    // would have made meanwhile, at most.
    const int looks = static_cast<int>(std::ceil(result_.player.reaction / kDecisionInterval));
    for (int i = 0; i < looks; ++i) {
        if (!Decide() || runner_->engine().PendingSceneLoad() || !GameController::Instance) break;
    }
}

bool Bot::Decide() {
    auto& g = GameConstants::Instance();
    GameController* gc = GameController::Instance;
    double t = Now();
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
        return false;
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

    bool bought = false;  // something with cash
    auto buy = [&](const Action& a) {
        int64_t before = g.totalCash;
        Do(std::string("call UI_Controller.") + a.handler);
        if (g.totalCash != before || a.price == 0) {
            ++*a.counter;
            lastPurchase_ = t;
            bought = a.price > 0;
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
        return false;
    }
    if (cheapest == actions.end()) return false;
    bool allowed =
        options_.strategy == "greedy" ||
        (levelPrice < 0 || cheapest->price * 20 <= levelPrice);  // saver: small buys only
    if (allowed && g.totalCash >= cheapest->price) {
        buy(*cheapest);
    } else if (allowed) {
        // Not affordable: the overlay shows and the button offers a rewarded advert.
        if (TryWatch(cheapest->handler)) {
            ++*cheapest->counter;
            lastPurchase_ = t;
        }
    }
    // Boosts, also through rewarded adverts.
    if (options_.ads) {
        if (g.doublePriceBtn) TryWatch("DoubleupPrice");
        if (g.doubleSpeedBtn) TryWatch("DoubleupSpeed");
        if (g.autoTapBtn) TryWatch("AutoTap");
    }
    result_.longestWaitForPurchase = std::max(result_.longestWaitForPurchase, t - lastPurchase_);
    return bought;
}

SimResult Bot::Result() const {
    return result_;
}

}  // namespace headless
