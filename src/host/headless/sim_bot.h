#pragma once
// The simulator's player: reads the game-state record and presses the HUD's
// buttons through the same operations the buttons are bound to.
#include "host/headless/simulate.h"
#include "platform/engine/component.h"

namespace headless {

class Runner;

// Seconds of game time between the bot's decisions (the economy mode's frame).
constexpr double kDecisionInterval = 1.0;

// Products are valued as they are made, but no product object is simulated.
void EnableEconomyOnly(Runner& runner);

class Bot {
  public:
    Bot(Runner& runner, const SimulateOptions& options);
    // Called after every frame.
    void Tick();
    SimResult Result() const;

  private:
    bool Do(const std::string& line);
    void HandleAdvertOnScreen();
    void Decide();
    bool TryWatch(const std::string& handler);

    Runner& runner_;
    SimulateOptions options_;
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
