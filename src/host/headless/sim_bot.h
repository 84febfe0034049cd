#pragma once
// The simulator's player: reads the game-state record and presses the HUD's
// buttons through the same operations the buttons are bound to.
#include "host/headless/simulate.h"
#include "platform/engine/component.h"

namespace headless {

class Runner;

// Seconds of game time between the bot's decisions (the economy mode's frame).
constexpr double kDecisionInterval = 1.0;

// A number in [0, 1) from draw `n` of stream `seed`: the same on every platform.
double SeededUniform(uint64_t seed, uint64_t n);

// Products are valued as they are made, but no product object is simulated.
void EnableEconomyOnly(Runner& runner);

class Bot {
  public:
    Bot(Runner& runner, const SimulateOptions& options);
    // A new session: the game started again in `runner`, after `played`
    // seconds of game time in the sessions before and `calendar` seconds of
    // the wall clock since the first start.
    void Attach(Runner& runner, double played, double calendar);
    // Called after every frame.
    void Tick();
    SimResult Result() const;

  private:
    double Now() const;  // game seconds played, all sessions together
    bool Chance(double p);
    void TakeRewards();
    bool Do(const std::string& line);
    void HandleAdvertOnScreen();
    // One look at the screen; true when it bought something with cash.
    bool Decide();
    bool TryWatch(const std::string& handler);

    Runner* runner_;
    SimulateOptions options_;
    double played_ = 0;
    double calendar_ = 0;
    uint64_t draws_ = 0;
    SimResult result_;
    double nextDecision_ = 0;
    double nextIdleSale_ = 60;
    double lastPurchase_ = 0;
    double lastAffordable_ = 0;
    double lastAdvert_ = -1e9;
    bool rewardedRequested_ = false;
    engine::Handle<engine::Component> hud_;
};

}  // namespace headless
