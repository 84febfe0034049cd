// A run is a session: two runs in one process, on two threads, share nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

#include "game/state/game_constants.h"
#include "host/headless/sim_report.h"
#include "host/headless/simulate.h"
#include "platform/engine/engine.h"
#include "platform/engine/files.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/engine/wall_clock.h"

namespace fs = std::filesystem;

namespace {

// The draws come from an Engine that lives as long as the call, so the seed belongs to that run
// and two calls with one seed can be compared element by element.
std::vector<int> Draws(uint64_t seed, int n) {
    engine::Engine run;
    engine::Random::Seed(seed);
    std::vector<int> out;
    for (int i = 0; i < n; ++i) {
        out.push_back(engine::Random::Range(0, 1000000));
        if (i % 64 == 0) std::this_thread::yield();  // let the other run draw in between
    }
    return out;
}

// The figures of one run, without the resident memory (which is the process's).
struct Played {
    std::string table;
    std::string csv;
    bool operator==(const Played&) const = default;
};

// Simulates one run in dir and returns its results as text, so that two runs compare with a plain
// ==.
Played Play(uint64_t seed, const fs::path& dir) {
    headless::SimulateOptions o;
    o.strategy = "greedy";
    o.ads = true;
    // 150 / 3600 of an hour is 150 simulated seconds.
    o.hours = 150.0 / 3600.0;  // full simulation: physics, routines, tweens, adverts
    o.seed = seed;
    std::ostringstream csv;
    headless::SimResult r = headless::Simulate(o, dir, &csv);
    // Each CSV line is cut at its last comma, so "a,b,c" is kept as "a,b"; a line without a comma
    // stays whole, because rfind then gives npos.
    std::istringstream in(csv.str());
    std::string line, kept;
    while (std::getline(in, line)) kept += line.substr(0, line.rfind(',')) + '\n';
    // The constant 0.0 adds nothing to the table that could differ between two runs.
    return {headless::SummaryTable(r, o, 0.0), kept};
}

}  // namespace

TEST(SessionTest, TwoRunsOnTwoThreadsDrawWhatEachDrawsAlone) {
    const std::vector<int> a = Draws(3, 20000), b = Draws(4, 20000);
    // If both seeds gave the same numbers, the checks below could not tell a run's own draws from
    // the other run's.
    ASSERT_NE(a, b);
    std::vector<int> a2, b2;
    // Each thread writes its own vector, and the vectors are read only after both joins, so the
    // test itself needs no lock.
    std::thread ta([&] { a2 = Draws(3, 20000); });
    std::thread tb([&] { b2 = Draws(4, 20000); });
    ta.join();
    tb.join();
    EXPECT_EQ(a2, a);
    EXPECT_EQ(b2, b);
}

TEST(SessionTest, RunsKeepTheirOwnRecordFlagsAndClock) {
    // This run stays alive on the main thread while the second one starts, writes and ends on
    // another.
    engine::Engine first;
    GameConstants::Instance().totalCash = 5;
    GameConstants::canShowAds = false;
    engine::WallClock::Set(*engine::WallClock::ParseIso("2030-01-02T03:04:05"));
    std::thread other([] {
        engine::Engine second;
        // The second run must see start values, not the 5, false and simulated clock set above.
        EXPECT_EQ(GameConstants::Instance().totalCash, 0);
        EXPECT_TRUE(GameConstants::canShowAds);
        EXPECT_FALSE(engine::WallClock::IsSimulated());
        // A write in the other direction: the first run must still read 5 after the join.
        GameConstants::Instance().totalCash = 9;
    });
    other.join();
    EXPECT_EQ(GameConstants::Instance().totalCash, 5);
    EXPECT_FALSE(GameConstants::canShowAds);
    EXPECT_EQ(engine::WallClock::Format(engine::WallClock::Now()), "01/02/2030 03:04:05");
}

TEST(SessionTest, TwoSimulatedRunsOnTwoThreadsMatchTheirSingleRuns) {
    engine::TempDirectory temp("confectory-session");
    bool stderrWas = engine::Log::StderrEnabled();
    // Switched off before the threads start and put back after both have joined, so neither
    // simulation sees it change.
    engine::Log::SetStderrEnabled(false);
    // Every run gets a fresh folder, so none can pick up files another has left.
    auto dir = [&](const std::string& name) {
        fs::path d = temp.path() / name;
        fs::create_directories(d);
        return d;
    };
    const Played alone3 = Play(3, dir("alone3")), alone4 = Play(4, dir("alone4"));
    Played together3, together4;
    std::thread t3([&] { together3 = Play(3, dir("together3")); });
    std::thread t4([&] { together4 = Play(4, dir("together4")); });
    t3.join();
    t4.join();
    engine::Log::SetStderrEnabled(stderrWas);
    EXPECT_EQ(together3, alone3);
    EXPECT_EQ(together4, alone4);
    // Two empty tables would also be equal, so a row whose first field is 120 must be there.
    EXPECT_NE(alone3.csv.find("\n120,"), std::string::npos) << alone3.csv;  // it played
}

TEST(SessionTest, ManyRunsGiveTheSameFiguresWhateverTheThreads) {
    engine::TempDirectory temp("confectory-session");
    bool stderrWas = engine::Log::StderrEnabled();
    engine::Log::SetStderrEnabled(false);
    headless::SimulateOptions o;
    o.fast = true;
    o.ads = true;
    o.hours = 0.5;
    o.runs = 5;
    fs::create_directories(temp.path() / "one");
    fs::create_directories(temp.path() / "three");
    // The same five runs, with only the last argument changed from 1 to 3.
    auto one = headless::SimulateMany(o, temp.path() / "one", 1);
    auto three = headless::SimulateMany(o, temp.path() / "three", 3);
    engine::Log::SetStderrEnabled(stderrWas);
    ASSERT_EQ(one.size(), 5u);
    // The loop below indexes both results by the size of the first, so the sizes must be settled
    // here.
    ASSERT_EQ(three.size(), 5u);
    for (size_t i = 0; i < one.size(); ++i) {
        // Results stand in seed order, 1 to 5, whichever run finishes first.
        EXPECT_EQ(one[i].seed, i + 1);
        EXPECT_EQ(three[i].seed, i + 1);
        EXPECT_TRUE(one[i].error.empty()) << one[i].error;
    }
    EXPECT_EQ(headless::SpreadTable(three, o), headless::SpreadTable(one, o));
    EXPECT_EQ(headless::SpreadCsv(three), headless::SpreadCsv(one));
}

// A per-run value reached with no run on the thread is a programming error:
// a message and a stop, never a start value read or a write dropped.
TEST(SessionDeathTest, APerRunValueWithNoRunStopsWithAMessage) {
    // These statics are built while no run exists, so building them must not touch per-run state;
    // only reading or assigning does.
    static engine::SessionValue<int> value{7};
    static engine::SessionPointer<engine::Session> pointer;
    // With a run on this thread the statements below would succeed instead of dying.
    ASSERT_EQ(engine::Session::CurrentOrNull(), nullptr);
    const char* message = "per-run state used outside any run";
    // EXPECT_DEATH runs its statement in a child process, so the assignments below leave nothing
    // behind in this one.
    EXPECT_DEATH((void)value.Value(), message);
    EXPECT_DEATH(value = 3, message);
    EXPECT_DEATH((void)pointer.get(), message);
    EXPECT_DEATH(pointer = nullptr, message);
    // Within a run the same statics are that run's own.
    engine::Engine e;
    // The start value given to the constructor, not the 3 assigned in the child.
    EXPECT_EQ(value.Value(), 7);
    value = 3;
    EXPECT_EQ(value.Value(), 3);
}
