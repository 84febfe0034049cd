#include "host/headless/simulate.h"

#include <CLI/CLI.hpp>
#include <iostream>

namespace headless {

void AddSimulateOptions(CLI::App& app, SimulateOptions& o) {
    app.add_option("--strategy", o.strategy, "greedy, saver or idle")->check(CLI::IsMember({"greedy", "saver", "idle"}));
    app.add_option("--hours", o.hours, "hours of game time to play")->check(CLI::PositiveNumber);
    app.add_flag("--ads", o.ads, "watch rewarded adverts where they help");
    app.add_flag("--fast", o.fast, "economy only: skip product physics");
    app.add_option("--data-dir", o.dataDir, "data directory (default: a new empty temporary one)");
    app.add_option("--out", o.outDir, "folder for the CSV and SVG");
    app.add_option("--seed", o.seed, "seed of the game's random numbers");
}

int RunSimulate(const SimulateOptions&) {
    std::cerr << "confectory simulate: not available in this build yet\n";
    return 1;
}

}  // namespace headless
