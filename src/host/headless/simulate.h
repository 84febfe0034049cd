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
    // Play in sessions: `sessionSeconds` of real time, one starting every
    // `sessionEvery` seconds of the wall clock (0: one session, no time away).
    double sessionSeconds = 0;
    double sessionEvery = 0;
    std::string sessionsText;  // --sessions as given, "10m/3h"
    // "varied": the player's reaction time, how often they come back and how
    // readily they watch an offered advert are drawn from the seed; "ideal":
    // a look every second, every advert watched, back exactly on time.
    std::string player = "varied";
};

// How one simulated player plays, drawn from the run's seed.
struct PlayerTraits {
    double reaction = 1.0;      // game seconds between two looks at the factory
    double watchChance = 1.0;   // of watching an advert offered (with --ads)
    double returnFactor = 1.0;  // the time between sessions, times this
};
PlayerTraits DrawPlayer(const SimulateOptions& options, uint64_t seed);

struct SimResult {
    double levelReachedAt[4] = {0, -1, -1, -1};  // game seconds; -1: not reached
    int added = 0, merged = 0, invested = 0, levelsBought = 0, sales = 0;
    int rewardedWatched = 0, interstitialsClosed = 0;
    double longestWaitForPurchase = 0;  // game seconds between two purchases
    double longestStall = 0;            // game seconds with nothing affordable at all
    double gameSeconds = 0;
    int64_t finalCash = 0;
    int64_t totalEarned = 0;  // cash credited by sales
    int sessions = 0;
    double calendarSeconds = 0;  // wall clock from the first start to the last stop
    double levelReachedOnDay[4] = {0, -1, -1, -1};  // wall-clock seconds since the first start
    int awayCollected = 0;                          // welcome panels collected
    int64_t awayEarned = 0;                         // cash they brought
    int goalsClaimed = 0;
    int64_t goalRewards = 0;
    PlayerTraits player;
    int finalLevel = 0;
    size_t liveObjects = 0;
    size_t heldSaves = 0;   // saves kept in memory (holdSaves), written once at the end
    std::string saveError;  // writing the held saves at the end failed: why
};

void AddSimulateOptions(CLI::App& app, SimulateOptions& options);
// Reads "PLAY/EVERY" (each a decimal number with the unit s, m or h) into the
// options' session lengths; an error says what is wrong.
std::string ParseSessions(const std::string& text, SimulateOptions& options);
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
