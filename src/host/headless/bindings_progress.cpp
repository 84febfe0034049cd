// The earnings while away, the goals and the statistics in the dump.
#include "content/level_data.h"
#include "game/state/game_constants.h"
#include "game/state/progress.h"
#include "host/headless/bindings.h"
#include "host/headless/runner.h"

namespace headless {

void BindProgress(Runner& runner) {
    // Seconds are those measured when the save was read (negative after the
    // clock went back); the amount is what the panel offers or offered.
    runner.AddDumpMember("welcome", [](Runner&) -> Json {
        const progress::AwayStart& a = progress::Away();
        return {
            {"visible", a.visible}, {"seconds", a.measured ? a.seconds : 0}, {"amount", a.amount}};
    });
    runner.AddDumpMember("goals", [](Runner&) -> Json {
        Json out = Json::array();
        const auto views =
            progress::ViewGoals(content::ProgressRulesOf().goals, GameConstants::Instance());
        for (const auto& v : views)
            out.push_back({{"id", v.def->id},
                           {"text", v.def->text},
                           {"progress", v.progress},
                           {"target", v.def->target},
                           {"done", v.done},
                           {"claimed", v.claimed}});
        return out;
    });
    runner.AddDumpMember("stats", [](Runner&) -> Json {
        const progress::Stats& s = GameConstants::Instance().stats;
        return {{"cashEarned", s.cashEarned},
                {"boxesSold", s.boxesSold},
                {"machinesBought", s.machinesBought},
                {"machinesMerged", s.machinesMerged},
                {"advertsWatched", s.advertsWatched},
                {"secondsPlayed", s.secondsPlayed},
                {"bestBox", s.bestBox}};
    });
}

}  // namespace headless
