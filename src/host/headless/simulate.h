#pragma once
// `confectory simulate`: a bot plays headless through the same game code.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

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
    // Saves are held in memory and the file written once at the end (a
    // throwaway data folder, where nothing reads the file meanwhile).
    bool holdSaves = false;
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
    size_t heldSaves = 0;  // saves kept in memory (holdSaves), written once at the end
};

void AddSimulateOptions(CLI::App& app, SimulateOptions& options);
int RunSimulate(const SimulateOptions& options);
// Plays one run into `dataDir`; writes the CSV samples to `csv` when given.
SimResult Simulate(const SimulateOptions& options, const std::filesystem::path& dataDir,
                   std::ostream* csv);

}  // namespace headless
