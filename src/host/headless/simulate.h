#pragma once
// `confectory simulate`: a bot plays headless through the same game code.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace headless {

struct SimulateOptions {
    std::string strategy = "greedy";
    double hours = 1.0;
    bool ads = false;
    bool fast = false;
    std::optional<std::string> dataDir;
    std::optional<std::string> outDir;
    uint64_t seed = 1;
    // Saves are held in memory and the file written once at the end (nothing
    // reads the data folder during a run; `simulate` always holds them).
    bool holdSaves = false;
    // Several independent runs: seeds 1..runs, or the given list.
    int runs = 1;
    std::vector<uint64_t> seeds;
    int jobs = 1;  // threads the runs share
};

struct SimResult {
    double levelReachedAt[4] = {0, -1, -1, -1};  // game seconds; -1: not reached
    int added = 0, merged = 0, invested = 0, levelsBought = 0, sales = 0;
    int rewardedWatched = 0, interstitialsClosed = 0;
    double longestWaitForPurchase = 0;  // game seconds between two purchases
    double longestStall = 0;            // game seconds with nothing affordable at all
    double gameSeconds = 0;
    int64_t finalCash = 0;
    int64_t totalEarned = 0;  // cash credited by sales
    int finalLevel = 0;
    size_t liveObjects = 0;
    size_t heldSaves = 0;   // saves kept in memory (holdSaves), written once at the end
    std::string saveError;  // writing the held saves at the end failed: why
};

void AddSimulateOptions(CLI::App& app, SimulateOptions& options);
int RunSimulate(const SimulateOptions& options);
// Plays one run into `dataDir`; writes the CSV samples to `csv` when given.
SimResult Simulate(const SimulateOptions& options, const std::filesystem::path& dataDir,
                   std::ostream* csv);

// One of several runs: its seed, its figures and its CSV samples.
struct RunOutcome {
    uint64_t seed = 0;
    SimResult result;
    std::string csv;
    std::string error;  // empty when the run played to the end
};
// The seeds a multi-run simulation plays (the list, else 1..runs).
std::vector<uint64_t> RunSeeds(const SimulateOptions& options);
// Plays one run per seed, each in its own session and its own data directory
// (dataDir/run-SEED), on `jobs` threads. The outcomes are in seed order and do
// not depend on `jobs`.
std::vector<RunOutcome> SimulateMany(const SimulateOptions& options,
                                     const std::filesystem::path& dataDir, int jobs);

}  // namespace headless
