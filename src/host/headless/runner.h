#pragma once
// The headless scenario runner behind `confectory script`: fixed 1/60 s frames,
// one command a line, `dump` lines of JSON on standard output. Its language is
// documented in docs/scenarios.md and is a public interface: extend, never change.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/frame_stepper.h"
#include "platform/engine/log.h"
#include "platform/engine/ui.h"

namespace headless {

using Json = nlohmann::ordered_json;

// A bad script line; the runner reports it as FILE:LINE: reason and exits 2.
// The reason is kept whole (what() would end at a NUL byte the line held).
struct ScriptError : std::runtime_error {
    explicit ScriptError(const std::string& reason) : std::runtime_error(reason), text(reason) {}
    std::string text;
};

// A script line with its number in the file.
struct ScriptLine {
    int number = 0;
    std::string text;
};

struct RunnerOptions {
    std::filesystem::path dataDir;  // must exist and be writable
    uint64_t seed = 1;
};

class Runner {
  public:
    explicit Runner(RunnerOptions options);
    ~Runner();

    using Args = std::vector<std::string>;
    using CommandFn = std::function<void(Runner&, const Args& args)>;
    using DumpFn = std::function<Json(Runner&)>;
    // Areas of the game add their commands and dump members here (see bindings.h).
    void AddCommand(std::string name, CommandFn fn);
    // A member that takes what has piled up since the last dump (log-like
    // lists) also names how to drop it unread (Drain).
    using DrainFn = std::function<void(Runner&)>;
    void AddDumpMember(std::string name, DumpFn fn, DrainFn drain = {});
    // Called after every frame the runner steps (services that complete on frames).
    void AddFrameHook(std::function<void(Runner&)> hook);
    // Asked before each frame: while any says so, the application counts as
    // paused and no frame runs (a full-screen advert on screen).
    void AddPauseSource(std::function<bool()> isPaused);

    // Runs a whole script; returns the exit status (0 ran to the end or quit, 2 bad line).
    int RunScript(std::istream& in, const std::string& fileName, std::ostream& out,
                  std::ostream& err);
    // Executes one line (throws ScriptError).
    void Execute(const std::string& line, std::ostream& out);

    // Runs one 1/60 s frame (or lets real time pass while paused).
    void Frame();
    // Runs one frame that took `realDelta` (the simulator's long frames).
    void Frame(std::chrono::nanoseconds realDelta);
    // Whether the application counts as paused now (by `pause` or a full-screen advert).
    bool Paused() const { return PausedNow(); }
    void RunFrames(int64_t n);
    bool QuitDone() const { return quitDone_; }
    // The button a field's object holds: the object's Button, or the Button itself.
    static engine::Button* ButtonOf(engine::Object* target);

    Json Dump();
    // Drops what the next dump would have taken (log lines, service calls),
    // building nothing: a long run that never dumps stays flat.
    void Drain();
    // Off: no dump will read the service records (a long simulation), so the
    // services need not keep them. Areas register how (AddRecordsSwitch).
    void KeepRecords(bool keep);
    void AddRecordsSwitch(std::function<void(bool keep)> fn);
    engine::Engine& engine() { return *engine_; }
    const RunnerOptions& options() const { return options_; }
    engine::LogCapture& logCapture() { return log_; }

    // Argument helpers for commands; they throw ScriptError with a clear reason.
    static int ParseInt(const std::string& word);
    // Decimal and finite, within [lo, hi] (by default a range every float holds).
    static double ParseNumber(const std::string& word, double lo = -1e9, double hi = 1e9);
    // A number that fits a 32-bit float (an operation's float argument).
    static float ParseFloat(const std::string& word);
    static bool ParseBool(const std::string& word);

    // The most times one `repeat` may run its lines.
    static constexpr int64_t kMaxRepeat = 1'000'000;
    // The most repeats open at once (a repeat inside a repeat is two).
    static constexpr int kMaxRepeatNesting = 100;

  private:
    // Runs script lines, a repeat's body as often as it says; `endOf[i]` is
    // the index of the `end` closing a repeat at line i.
    void RunLines(const std::vector<ScriptLine>& lines, const std::vector<size_t>& endOf,
                  size_t begin, size_t end, std::ostream& out);
    void AddCoreCommands();
    void AddCoreDumpMembers();
    bool PausedNow() const;

    RunnerOptions options_;
    std::unique_ptr<engine::Engine> engine_;  // the run
    engine::LogCapture log_;                  // the run's lines only
    std::map<std::string, CommandFn> commands_;
    std::vector<std::pair<std::string, DumpFn>> dumpMembers_;
    std::vector<DrainFn> drains_;
    std::vector<std::function<void(bool)>> recordSwitches_;
    std::vector<std::function<void(Runner&)>> frameHooks_;
    std::vector<std::function<bool()>> pauseSources_;
    bool quitDone_ = false;
    bool userPaused_ = false;
    engine::FrameStepper stepper_;  // exact 1/60 s frames, real time, the wall clock
};

}  // namespace headless
