#include "host/headless/simulate.h"

#include <fcntl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <thread>

#include "game/state/game_constants.h"
#include "game/state/save_data_progress.h"
#include "host/headless/cli_checks.h"
#include "host/headless/runner.h"
#include "host/headless/sim_bot.h"
#include "host/headless/sim_report.h"
#include "platform/engine/files.h"
#include "platform/engine/log.h"
#include "platform/engine/wall_clock.h"

namespace fs = std::filesystem;

namespace headless {

namespace {

std::string ParseDuration(const std::string& text, double& seconds) {
    if (text.size() < 2) return "expected a number and a unit (s, m or h), got '" + text + "'";
    const char unit = text.back();
    const double scale = unit == 's' ? 1.0 : unit == 'm' ? 60.0 : unit == 'h' ? 3600.0 : 0.0;
    if (scale == 0.0) return "'" + text + "': the unit is s, m or h";
    auto v = engine::ParseDecimal(text.substr(0, text.size() - 1), 0.001, 1e6);
    if (!v) return "'" + text + "': " + v.error();
    seconds = *v * scale;
    return {};
}

CLI::Validator SessionsText() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            SimulateOptions o;
            return ParseSessions(text, o);
        },
        "PLAY/EVERY");
}

}  // namespace

std::string ParseSessions(const std::string& text, SimulateOptions& o) {
    const auto slash = text.find('/');
    if (slash == std::string::npos) return "expected PLAY/EVERY, e.g. 10m/3h, got '" + text + "'";
    double play = 0, every = 0;
    if (auto e = ParseDuration(text.substr(0, slash), play); !e.empty()) return e;
    if (auto e = ParseDuration(text.substr(slash + 1), every); !e.empty()) return e;
    if (play < 60.0) return "a session lasts at least a minute of play";
    if (every < play) return "sessions cannot start more often than they last";
    if (every > 30 * 86400.0) return "sessions start at least once in 30 days";
    o.sessionSeconds = play;
    o.sessionEvery = every;
    return {};
}

void AddSimulateOptions(CLI::App& app, SimulateOptions& o) {
    app.add_option("--strategy", o.strategy, "greedy, saver or idle")
        ->check(CLI::IsMember({"greedy", "saver", "idle"}));
    app.add_option("--hours", o.hours, "hours of game time to play, 0.001 to 8760")
        ->check(DecimalIn(0.001, 24.0 * 365));
    app.add_flag("--ads", o.ads, "watch rewarded adverts where they help");
    app.add_flag("--fast", o.fast, "economy only: products are valued but not simulated");
    app.add_option("--data-dir", o.dataDir,
                   "data directory (default: a new empty temporary one); the last save is "
                   "written there at the end");
    app.add_option("--out", o.outDir,
                   "folder for sim.csv and sim.svg (default: the current folder)");
    auto* seed =
        app.add_option("--seed", o.seed, "seed of the game's random numbers")->check(SeedNumber());
    auto* runs = app.add_option("--runs", o.runs,
                                "play N independent runs (seeds 1..N) and report their spread")
                     ->check(DecimalIn(1, 10000))
                     ->excludes(seed);
    app.add_option("--seeds", o.seeds, "play one run per seed of this list (e.g. 3,5,8)")
        ->delimiter(',')
        ->check(SeedNumber())
        ->excludes(seed)
        ->excludes(runs);
    app.add_option("--jobs", o.jobs, "threads the runs share (default 1)")
        ->check(DecimalIn(1, 256));
    app.add_option("--sessions", o.sessionsText,
                   "play in sessions, PLAY/EVERY: e.g. 10m/3h is ten minutes of play every three "
                   "hours of the wall clock (units s, m, h)")
        ->check(SessionsText());
    app.add_option("--player", o.player,
                   "varied: each seed draws a player (reaction time, how often they come back, "
                   "whether they watch an offered advert); ideal: one look a second, every "
                   "advert watched")
        ->check(CLI::IsMember({"varied", "ideal"}));
}

namespace {

// SIGINT or SIGTERM asks the runs to stop: each ends its loop at the next
// frame, and its last save is written as at the end of a run.
// Lock-free, so safe in a handler, and seen by every run's thread.
std::atomic<int> g_stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void OnStopSignal(int sig) {
    g_stopSignal = sig;
}

// Catches SIGINT and SIGTERM for as long as it lives, then puts back what was there.
class StopSignals {
  public:
    StopSignals() {
        g_stopSignal = 0;
        struct sigaction sa {};
        sa.sa_handler = OnStopSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0;
        ::sigaction(SIGINT, &sa, &previousInt_);
        ::sigaction(SIGTERM, &sa, &previousTerm_);
    }
    ~StopSignals() {
        ::sigaction(SIGINT, &previousInt_, nullptr);
        ::sigaction(SIGTERM, &previousTerm_, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

  private:
    struct sigaction previousInt_ {};
    struct sigaction previousTerm_ {};
};

// Resident memory of this process, from /proc (0 where that is not available).
// Read with one system call on a file kept open: a sample every 30 game
// seconds of a long run.
long ResidentKilobytes() {
    static const long pageKb = ::sysconf(_SC_PAGESIZE) / 1024;
    static const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char buf[128];
    ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    if (n <= 0) return 0;
    buf[n] = '\0';
    long pages = 0, resident = 0;
    if (std::sscanf(buf, "%ld %ld", &pages, &resident) != 2) return 0;
    return resident * pageKb;
}

class Progress {
  public:
    Progress(double total, bool show)
        : total_(total), start_(std::chrono::steady_clock::now()), tty_(show && ::isatty(2) != 0) {}
    void Update(double done) {
        // Called every frame: the clock is read every 64th.
        if (!tty_ || (++calls_ & 63) != 0) return;
        auto now = std::chrono::steady_clock::now();
        double wall = std::chrono::duration<double>(now - start_).count();
        if (wall < 2.0 || now - last_ < std::chrono::milliseconds(200)) return;
        last_ = now;
        shown_ = true;
        double f = std::clamp(done / total_, 0.0, 1.0);
        auto bars = static_cast<std::size_t>(f * 40);
        std::fprintf(stderr, "\r[%s%s] %5.1f%%  %.1f h of game time, %.0f s",
                     std::string(bars, '#').c_str(), std::string(40 - bars, ' ').c_str(), f * 100.0,
                     done / 3600.0, wall);
    }
    void Finish() {
        if (shown_) std::fprintf(stderr, "\n");
    }

  private:
    double total_;
    std::chrono::steady_clock::time_point start_, last_{};
    bool shown_ = false;
    bool tty_;
    unsigned calls_ = 0;
};

}  // namespace

namespace {

// The wall clock of a simulated player's first start: for a new game a fixed
// local date, so that a run is the same whenever it is played; for a saved
// game the system's clock, so its time away since then counts as it would.
engine::WallClock::TimePoint FirstStart(const fs::path& dataDir) {
    if (engine::FileExists(dataDir / engine::kSaveFileName)) return engine::WallClock::Now();
    return *engine::WallClock::ParseIso("2027-01-04T09:00:00");
}

// "clock" for the runner: the first start plus `seconds`, in local time.
std::string ClockLine(engine::WallClock::TimePoint first, double seconds) {
    auto at = first + std::chrono::seconds(static_cast<int64_t>(seconds));
    std::tm tm = engine::WallClock::ToLocal(at);
    char buf[64];
    std::snprintf(buf, sizeof buf, "clock %04d-%02d-%02dT%02d:%02d:%02d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

}  // namespace

SimResult Simulate(const SimulateOptions& options, const fs::path& dataDir, std::ostream* csv) {
    std::optional<engine::HeldWrites> held;
    if (options.holdSaves) held.emplace(dataDir);
    RunnerOptions ro;
    ro.dataDir = dataDir;
    ro.seed = options.seed;
    const bool sessions = options.sessionSeconds > 0 && options.sessionEvery > 0;
    const double end = options.hours * 3600.0;
    // One bar for one run; several runs at once would draw over each other.
    Progress progress(end, options.runs == 1 && options.seeds.empty());
    if (csv)
        *csv << "game_seconds,total_cash,sell_cash,cash_per_second,level,machines,live_objects,"
                "calendar_seconds,rss_kb\n";
    double nextSample = 0.0;
    double played = 0.0;    // game seconds of the sessions before
    double calendar = 0.0;  // wall-clock seconds since the first start
    std::optional<Bot> bot;
    SimResult r;
    int sessionsPlayed = 0;
    const auto firstStart = FirstStart(dataDir);
    for (int session = 0; played < end && g_stopSignal == 0; ++session) {
        ++sessionsPlayed;
        // Each session is the game started afresh on the same data folder.
        Runner runner(ro);
        // Nobody dumps during a simulation: the services' records are not kept.
        runner.KeepRecords(false);
        if (options.fast) EnableEconomyOnly(runner);
        runner.engine().measureCost = false;  // nobody reads a simulation's frame costs
        runner.Execute(ClockLine(firstStart, calendar), std::cout);
        // The run covers hours of play in seconds: the saves after actions are
        // spaced by this process's own real time, as a player's would be.
        SaveDataProgress::SetSpacingClock([] {
            return std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        });
        struct ClockBack {
            ~ClockBack() { SaveDataProgress::SetSpacingClock(nullptr); }
        } clockBack;
        if (bot)
            bot->Attach(runner, played, calendar);
        else
            bot.emplace(runner, options);
        // A session lasts its minutes of the player's real time; the whole run
        // its hours of game time.
        const auto sessionOver = [&] {
            return sessions && static_cast<double>(runner.engine().RealTimeNs()) * 1e-9 >=
                                   options.sessionSeconds;
        };
        // Full mode steps the window's 1/60 s frames; the economy mode takes long
        // frames, since nothing in it needs the physics' small steps.
        // Each long frame covers one decision interval of game time, whatever the time scale.
        if (options.fast) runner.engine().maxFrameRealNs = std::numeric_limits<int64_t>::max();
        double nextDrain = 600.0;
        while (played + runner.engine().GameTime() < end && !sessionOver() && g_stopSignal == 0) {
            // The loading screen runs on ordinary frames; long frames start with the level.
            engine::Scene* scene = runner.engine().ActiveScene();
            bool inLevel = scene && scene->BuildIndex() >= 1;
            if (options.fast && inLevel)
                runner.Frame(std::chrono::nanoseconds(static_cast<int64_t>(
                    kDecisionInterval * 1e9 / std::max(0.01f, runner.engine().TimeScale()))));
            else
                runner.Frame();
            bot->Tick();
            double t = played + runner.engine().GameTime();
            if (csv && t >= nextSample) {
                auto& g = GameConstants::Instance();
                const double wall =
                    calendar + static_cast<double>(runner.engine().RealTimeNs()) * 1e-9;
                *csv << static_cast<int64_t>(t) << ',' << g.totalCash << ',' << g.sellCashAmount
                     << ',' << g.Level().cashPerSecond << ',' << g.selectedLevel << ','
                     << g.GetMachineCount() << ',' << runner.engine().LiveObjectCount() << ','
                     << static_cast<int64_t>(wall) << ',' << ResidentKilobytes() << '\n';
                nextSample = t + 30.0;
            }
            // The runner keeps log lines and service calls for the next dump;
            // nobody reads them here, so they are dropped now and then.
            if (runner.engine().GameTime() >= nextDrain) {
                runner.Drain();
                nextDrain = runner.engine().GameTime() + 600.0;
            }
            progress.Update(t);
        }
        played += runner.engine().GameTime();
        calendar += static_cast<double>(runner.engine().RealTimeNs()) * 1e-9;
        r.liveObjects = runner.engine().LiveObjectCount();
        // Quitting writes the save file, as closing the game would.
        runner.Execute("quit", std::cout);
        if (sessions && played < end) {
            // Back after the plan's time between starts, times the player's
            // habit, give or take a quarter each time; at least a minute away.
            const double every = options.sessionEvery * bot->Result().player.returnFactor;
            const double jitter = options.player == "ideal"
                                      ? 1.0
                                      : 0.75 + 0.5 * SeededUniform(options.seed ^ 0x5E55ULL,
                                                                   static_cast<uint64_t>(session));
            const double sessionWall = options.sessionSeconds;
            calendar += std::max(60.0, every * jitter - sessionWall);
        }
    }
    progress.Finish();
    if (bot) {
        SimResult br = bot->Result();
        br.liveObjects = r.liveObjects;
        r = br;
    }
    r.gameSeconds = played;
    r.calendarSeconds = calendar;
    r.sessions = sessionsPlayed;
    if (held) {
        r.heldSaves = held->HeldWriteCount();
        if (auto st = held->Flush(); !st.ok()) {
            r.saveError = st.error();
            engine::Log::Error("Data not saved: " + st.error());
        }
    }
    return r;
}

std::vector<uint64_t> RunSeeds(const SimulateOptions& options) {
    if (!options.seeds.empty()) return options.seeds;
    std::vector<uint64_t> seeds;
    for (int i = 1; i <= options.runs; ++i) seeds.push_back(static_cast<uint64_t>(i));
    return seeds;
}

std::vector<RunOutcome> SimulateMany(const SimulateOptions& options, const fs::path& dataDir,
                                     int jobs) {
    std::vector<uint64_t> seeds = RunSeeds(options);
    std::vector<RunOutcome> outcomes(seeds.size());
    // Each run is a session of its own on whichever thread takes it: nothing
    // one run does reaches another, so the outcomes do not depend on `jobs`.
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < seeds.size();) {
            if (g_stopSignal != 0) break;  // stopped: no new run starts
            RunOutcome& out = outcomes[i];
            out.seed = seeds[i];
            try {
                fs::path dir = dataDir / ("run-" + std::to_string(out.seed));
                if (auto st = engine::PrepareDataDirectory(dir); !st.ok()) {
                    out.error = st.error();
                    continue;
                }
                SimulateOptions one = options;
                one.seed = out.seed;
                std::ostringstream csv;
                out.result = Simulate(one, dir, &csv);
                out.csv = csv.str();
            } catch (const std::exception& e) {
                out.error = e.what();
            }
        }
    };
    size_t threads = std::min(seeds.size(), static_cast<size_t>(std::max(1, jobs)));
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();
    return outcomes;
}

namespace {

// The plot's samples: the header and fewer than twice this many rows, read back from
// sim.csv in one pass. A longer series keeps every k-th row (k doubling as it
// grows) and the last, so memory stays bounded however long the run.
constexpr size_t kPlotRows = 4096;

engine::Result<std::string> ThinnedSamples(const fs::path& csvPath) {
    std::ifstream in(csvPath, std::ios::binary);
    if (!in) return engine::Error{csvPath.string() + ": cannot read it back"};
    std::string header, line, last;
    std::getline(in, header);
    std::vector<std::string> rows;
    size_t stride = 1, seen = 0;
    while (std::getline(in, line)) {
        if (seen++ % stride == 0) {
            rows.push_back(line);
            if (rows.size() >= 2 * kPlotRows) {
                // Keep every other row: the stride doubles.
                size_t w = 0;
                for (size_t i = 0; i < rows.size(); i += 2) rows[w++] = std::move(rows[i]);
                rows.resize(w);
                stride *= 2;
            }
            last.clear();
        } else {
            last = line;
        }
    }
    std::string text = header + '\n';
    for (const auto& row : rows) text += row + '\n';
    if (!last.empty()) text += last + '\n';
    return text;
}

int StoppedBy() {
    return g_stopSignal.load();
}

// A run stopped by a signal: its save is written, and nothing else is.
int StoppedStatus(const fs::path& dir) {
    engine::Log::SetStderrEnabled(true);
    int sig = StoppedBy();
    std::cerr << "confectory simulate: stopped by " << (sig == SIGINT ? "SIGINT" : "SIGTERM")
              << "; the last save is in " << dir.string() << '\n';
    return 128 + sig;
}

int RunMany(const SimulateOptions& options, const fs::path& dir, const fs::path& out) {
    auto wallStart = std::chrono::steady_clock::now();
    std::vector<RunOutcome> runs = SimulateMany(options, dir, options.jobs);
    double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    engine::Log::SetStderrEnabled(true);
    for (auto& r : runs)
        if (!r.error.empty() || !r.result.saveError.empty()) {
            if (r.error.empty()) r.error = "data not saved: " + r.result.saveError;
            std::cerr << "confectory simulate: run with seed " << r.seed << ": " << r.error << '\n';
            return 1;
        }
    if (StoppedBy()) return 0;  // the caller says so
    std::string csv = SpreadCsv(runs);
    if (auto st = engine::WriteAllText(out / "sim.csv", csv); !st.ok()) {
        std::cerr << "confectory simulate: " << st.error() << '\n';
        return 1;
    }
    if (auto st = engine::WriteAllText(out / "sim.svg", RenderSpreadSvg(csv, options)); !st.ok()) {
        std::cerr << "confectory simulate: " << st.error() << '\n';
        return 1;
    }
    std::cout << SpreadTable(runs, options);
    char buf[120];
    std::snprintf(buf, sizeof buf, "\n%zu runs on %d thread%s in %.2f s of wall time\n",
                  runs.size(), options.jobs, options.jobs == 1 ? "" : "s", wall);
    std::cout << buf;
    std::cout << "wrote " << (out / "sim.csv").string() << " and " << (out / "sim.svg").string()
              << '\n';
    return 0;
}

}  // namespace

int RunSimulate(const SimulateOptions& given) {
    SimulateOptions options = given;
    if (!options.sessionsText.empty())
        if (auto e = ParseSessions(options.sessionsText, options); !e.empty()) {
            std::cerr << "confectory simulate: --sessions: " << e << '\n';
            return 2;
        }
    std::optional<engine::TempDirectory> temp;
    fs::path dir;
    if (options.dataDir) {
        dir = *options.dataDir;
    } else {
        temp.emplace("confectory-sim");
        dir = temp->path();
    }
    // A simulation's saves in between are worth nothing, and nothing reads
    // the folder during the run: they stay in memory, and the last one is
    // written at the end (or when a signal stops the run).
    options.holdSaves = true;
    if (auto st = engine::PrepareDataDirectory(dir); !st.ok()) {
        std::cerr << "confectory simulate: --data-dir: " << st.error() << '\n';
        return 2;
    }
    auto lock = engine::DataDirectoryLock::Acquire(dir);
    if (!lock) {
        std::cerr << "confectory simulate: " << lock.error() << "; nothing was read or saved\n";
        return 1;
    }
    fs::path out = options.outDir ? fs::path(*options.outDir) : fs::current_path();
    if (auto st = engine::PrepareDataDirectory(out, "output folder"); !st.ok()) {
        std::cerr << "confectory simulate: --out: " << st.error() << '\n';
        return 2;
    }
    engine::Log::SetStderrEnabled(false);
    StopSignals stopSignals;
    if (options.runs > 1 || !options.seeds.empty()) {
        int status = RunMany(options, dir, out);
        return StoppedBy() ? StoppedStatus(dir) : status;
    }
    // The samples go to sim.csv as they come, so a long run holds none of
    // them; the plot reads them back, thinned.
    const fs::path csvPath = out / "sim.csv";
    std::ofstream csv(csvPath, std::ios::binary | std::ios::trunc);
    if (!csv) {
        engine::Log::SetStderrEnabled(true);
        std::cerr << "confectory simulate: " << csvPath.string()
                  << ": cannot open for writing: " << std::strerror(errno) << '\n';
        return 1;
    }
    auto wallStart = std::chrono::steady_clock::now();
    SimResult r = Simulate(options, dir, &csv);
    double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    engine::Log::SetStderrEnabled(true);
    csv.close();
    if (!r.saveError.empty()) {
        std::cerr << "confectory simulate: data not saved: " << r.saveError << '\n';
        return 1;
    }
    if (StoppedBy()) return StoppedStatus(dir);
    if (!csv) {
        std::cerr << "confectory simulate: " << csvPath.string() << ": write error\n";
        return 1;
    }
    auto plotted = ThinnedSamples(csvPath);
    if (!plotted) {
        std::cerr << "confectory simulate: " << plotted.error() << '\n';
        return 1;
    }
    if (auto st = engine::WriteAllText(out / "sim.svg", RenderSvg(*plotted, options)); !st.ok()) {
        std::cerr << "confectory simulate: " << st.error() << '\n';
        return 1;
    }
    std::cout << SummaryTable(r, options, wall);
    std::cout << "wrote " << (out / "sim.csv").string() << " and " << (out / "sim.svg").string()
              << '\n';
    return 0;
}

}  // namespace headless
