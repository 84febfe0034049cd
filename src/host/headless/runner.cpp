/*
 * Steps a game engine frame by frame under a line-based script. RunScript gathers lines until no
 * repeat is open, RunLines walks them, and Execute handles one line: `dump` and `set` directly,
 * other words through the command table. Commands change the engine or advance time through Frame,
 * which steps the engine and then runs the hooks. The binders fill the tables during construction,
 * before the game starts. Once quitDone_ is set, the frame and script loops stop. A failing line
 * travels up as a LineFailure and decides the exit status.
 */
#include "host/headless/runner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <istream>
#include <limits>
#include <optional>
#include <ostream>
#include <sstream>

#include "content/scenes.h"
#include "host/headless/bindings.h"
#include "host/headless/state_access.h"
#include "platform/engine/dispatch.h"
#include "platform/engine/numbers.h"
#include "platform/engine/random.h"
#include "platform/engine/safe_json.h"
#include "platform/engine/wall_clock.h"

namespace headless {
namespace {

// The longest `wait` or `wait-game`: 1,000,000 s, eleven and a half days.
constexpr double kMaxWaitSeconds = 1e6;

std::vector<std::string> SplitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

// Takes off line ends too, so the carriage return that getline leaves from a Windows line ending
// does not stick to the last word.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Splits "Type.rest" at the first dot.
std::pair<std::string, std::string> SplitTypeMember(const std::string& word, const char* what) {
    // Both sides must be non-empty. The rest may hold more dots: `Panel.tabs.2` gives `Panel` and
    // `tabs.2`, which `click` splits again for its index.
    auto dot = word.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == word.size())
        throw ScriptError(std::string("expected Type.") + what + ", got '" + word + "'");
    return {word.substr(0, dot), word.substr(dot + 1)};
}

// Both limits are inclusive and count the words after the command.
void ExpectArgs(const Runner::Args& args, size_t min, size_t max, const char* usage) {
    if (args.size() < min || args.size() > max) throw ScriptError(std::string("usage: ") + usage);
}

}  // namespace

// The order matters: the seed, the clock and the data directory are set before StartGame, and
// BindGame has installed its services by then, so the game starts with all of them in place. log_
// is given the address of the engine's session, so engine_ has to be initialised before it.
Runner::Runner(RunnerOptions options)
    : options_(std::move(options)),
      engine_(std::make_unique<engine::Engine>()),
      log_(&engine_->session) {
    engine::Random::Seed(options_.seed);
    // The run's wall clock runs on the runner's own real time, so a script is reproducible.
    engine::WallClock::Set(engine::WallClock::Now());
    engine_->dataDirectory = options_.dataDir;
    AddCoreCommands();
    AddCoreDumpMembers();
    BindGame(*this);
    content::StartGame(*engine_);
}

// Ends the engine first, while the log, the commands and hooks, and the services those own, are
// still alive.
Runner::~Runner() {
    engine_.reset();
}

// A second command under the same name replaces the first.
void Runner::AddCommand(std::string name, CommandFn fn) {
    commands_[std::move(name)] = std::move(fn);
}

// A name added again keeps its place in the dump order and gets the new function. Drains add up
// instead: one given earlier under that name still runs.
void Runner::AddDumpMember(std::string name, DumpFn fn, DrainFn drain) {
    if (drain) drains_.push_back(std::move(drain));
    for (auto& [n, f] : dumpMembers_)
        if (n == name) {
            f = std::move(fn);
            return;
        }
    dumpMembers_.emplace_back(std::move(name), std::move(fn));
}

void Runner::AddFrameHook(std::function<void(Runner&)> hook) {
    frameHooks_.push_back(std::move(hook));
}

void Runner::AddPauseSource(std::function<bool()> isPaused) {
    pauseSources_.push_back(std::move(isPaused));
}

// One paused source is enough. The sources are asked in order, and not at all while the script's
// own `pause` is on.
bool Runner::PausedNow() const {
    if (userPaused_) return true;
    for (auto& p : pauseSources_)
        if (p()) return true;
    return false;
}

// The pause state is read before the step, so a hook that changes it affects the next frame. Hooks
// see the engine as the frame left it.
void Runner::Frame() {
    stepper_.Frame(*engine_, PausedNow());
    for (auto& hook : frameHooks_) hook(*this);
}

// As above, with the frame's length given by the caller.
void Runner::Frame(std::chrono::nanoseconds dt) {
    stepper_.Frame(*engine_, dt, PausedNow());
    for (auto& hook : frameHooks_) hook(*this);
}

// The quit flag is tested before each frame, so a quit ends the wait early; n of 0 or less runs
// nothing.
void Runner::RunFrames(int64_t n) {
    for (int64_t i = 0; i < n && !quitDone_; ++i) Frame();
}

// The parser is given int's own limits, so the cast cannot change the value.
int Runner::ParseInt(const std::string& word) {
    auto v = engine::ParseDecimalInteger(word, std::numeric_limits<int>::min(),
                                         std::numeric_limits<int>::max());
    if (!v) throw ScriptError(v.error());
    return static_cast<int>(*v);
}

// Rethrows the parser's message as a ScriptError, which RunLines then reports with the script's
// line number.
double Runner::ParseNumber(const std::string& word, double lo, double hi) {
    auto v = engine::ParseDecimal(word, lo, hi);
    if (!v) throw ScriptError(v.error());
    return *v;
}

// Limited to the finite range of float, so 1e39, a valid double, is refused before the conversion.
float Runner::ParseFloat(const std::string& word) {
    constexpr double kMax = static_cast<double>(std::numeric_limits<float>::max());
    return static_cast<float>(ParseNumber(word, -kMax, kMax));
}

bool Runner::ParseBool(const std::string& word) {
    if (word == "true") return true;
    if (word == "false") return false;
    throw ScriptError("expected true or false, got '" + word + "'");
}

void Runner::AddCoreCommands() {
    AddCommand("wait", [](Runner& r, const Args& a) {
        ExpectArgs(a, 1, 1, "wait SECONDS");
        double s = ParseNumber(a[0], 0, kMaxWaitSeconds);
        // Rounds up to whole frames. Taking off 1e-9 first absorbs floating-point excess: a
        // product of 6.0000000000001 gives 6 frames, not 7. A wait of 0 runs none.
        r.RunFrames(static_cast<int64_t>(std::ceil(s * engine::kFramesPerSecond - 1e-9)));
    });
    AddCommand("wait-game", [](Runner& r, const Args& a) {
        ExpectArgs(a, 1, 1, "wait-game SECONDS");
        double s = ParseNumber(a[0], 0, kMaxWaitSeconds);
        // Fixed once at the start, so frames in which game time does not move bring the wait no
        // nearer to its end.
        int64_t target = r.engine().GameTimeNs() + engine::SecondsToNs(s);
        // Real time passes while game time stands still (the application
        // paused, a full-screen advert on screen, a time scale of 0); only ten
        // minutes of it without any game time make the wait a script error.
        constexpr int64_t kStallLimitNs = 600LL * 1'000'000'000;
        // The real time at which game time last moved. Each advance resets it, so several short
        // pauses do not add up to the limit.
        int64_t stillSince = r.stepper_.RealNs();
        while (r.engine().GameTimeNs() < target && !r.quitDone_) {
            int64_t before = r.engine().GameTimeNs();
            r.Frame();
            if (r.engine().GameTimeNs() != before) stillSince = r.stepper_.RealNs();
            if (r.stepper_.RealNs() - stillSince >= kStallLimitNs)
                throw ScriptError(
                    "wait-game: game time stood still for ten minutes of real time (the "
                    "application is paused, a full-screen advert is on screen, or the time scale "
                    "is 0)");
        }
    });
    AddCommand("frames", [](Runner& r, const Args& a) {
        ExpectArgs(a, 1, 1, "frames N");
        int n = ParseInt(a[0]);
        // ParseInt lets negative numbers through and RunFrames would quietly run nothing for them,
        // so they are refused here.
        if (n < 0) throw ScriptError("frames: N must not be negative");
        r.RunFrames(n);
    });
    // Runs a component's operation by name. The operation's declared parameter decides how many
    // words are needed and how the argument is read: a whole number within the operation's range,
    // any finite float, or none at all.
    AddCommand("call", [](Runner& r, const Args& a) {
        ExpectArgs(a, 1, 2, "call Type.Operation [NUMBER]");
        auto [type, opName] = SplitTypeMember(a[0], "Operation");
        engine::Component* c = r.engine().FindComponentByType(type);
        if (!c) throw ScriptError("call: no component of type '" + type + "' in the loaded scenes");
        const engine::Operation* op = c->Type().FindOperation(opName);
        if (!op) throw ScriptError("call: " + type + " has no public operation '" + opName + "'");
        if (op->TakesInt()) {
            if (a.size() != 2)
                throw ScriptError("call: " + a[0] + " takes one whole-number argument");
            const int v = ParseInt(a[1]);
            if (!op->Accepts(v))
                throw ScriptError("call: " + a[0] + " takes " + std::to_string(op->minArg) +
                                  " to " + std::to_string(op->maxArg) + ", got " + a[1]);
            engine::Guarded([&] { op->callInt(*c, v); }, [&] { return "call " + a[0]; });
        } else if (op->TakesFloat()) {
            if (a.size() != 2) throw ScriptError("call: " + a[0] + " takes one number");
            const float v = ParseFloat(a[1]);
            engine::Guarded([&] { op->callFloat(*c, v); }, [&] { return "call " + a[0]; });
        } else {
            if (a.size() != 1) throw ScriptError("call: " + a[0] + " takes no argument");
            engine::Guarded([&] { op->call(*c); }, [&] { return "call " + a[0]; });
        }
    });
    AddCommand("click", [](Runner& r, const Args& a) {
        ExpectArgs(a, 1, 1, "click Type.field[.INDEX]");
        auto [type, rest] = SplitTypeMember(a[0], "field");
        std::string fieldName = rest;
        std::optional<int> index;
        // With `click Panel.tabs.2` the rest is `tabs.2`, so the field is `tabs` and the index 2.
        // Without a second dot the index stays empty, which the checks below tell apart from an
        // index of 0.
        if (auto dot = rest.find('.'); dot != std::string::npos) {
            fieldName = rest.substr(0, dot);
            index = ParseInt(rest.substr(dot + 1));
        }
        engine::Component* c = r.engine().FindComponentByType(type);
        if (!c)
            throw ScriptError("click: no component of type '" + type + "' in the loaded scenes");
        const engine::FieldInfo* f = c->Type().FindField(fieldName);
        if (!f)
            throw ScriptError("click: " + type + " has no field '" + fieldName +
                              "' naming a scene object");
        auto objects = f->get(*c);
        if (f->isArray && !index)
            throw ScriptError("click: " + type + "." + fieldName + " is an array: give an index");
        if (!f->isArray && index)
            throw ScriptError("click: " + type + "." + fieldName + " is not an array");
        // A negative index becomes a huge size_t here; the test of *index below refuses it before
        // objects[i] is read.
        size_t i = index ? static_cast<size_t>(*index) : 0;
        if (index && (*index < 0 || i >= objects.size()))
            throw ScriptError("click: index " + std::to_string(*index) + " is outside " + type +
                              "." + fieldName + " (" + std::to_string(objects.size()) +
                              " entries)");
        // A field that is not an array may give no objects; the null then passes through ButtonOf
        // and ends as the error below.
        engine::Object* target = objects.empty() ? nullptr : objects[i];
        engine::Button* button = ButtonOf(target);
        if (!button) throw ScriptError("click: " + a[0] + " holds no button");
        button->Click();  // does nothing unless showing and interactable
    });
    AddCommand("active", [](Runner& r, const Args& a) {
        ExpectArgs(a, 2, 2, "active Type true|false");
        engine::Component* c = r.engine().FindComponentByType(a[0]);
        if (!c)
            throw ScriptError("active: no component of type '" + a[0] + "' in the loaded scenes");
        c->gameObject()->SetActive(ParseBool(a[1]));
    });
    AddCommand("focus", [](Runner& r, const Args& a) {
        ExpectArgs(a, 1, 1, "focus true|false");
        r.engine().SetFocus(ParseBool(a[0]));
    });
    // Sets both the runner's flag, which PausedNow reads for the stepper, and the engine's own
    // state. `pause false` does not lift a pause that a pause source still asks for.
    AddCommand("pause", [](Runner& r, const Args& a) {
        ExpectArgs(a, 1, 1, "pause true|false");
        bool p = ParseBool(a[0]);
        r.userPaused_ = p;
        r.engine().SetPaused(p);
    });
    AddCommand("quit", [](Runner& r, const Args& a) {
        ExpectArgs(a, 0, 0, "quit");
        r.engine().Quit();
        // Stops RunFrames, `wait-game`, RunLines and RunScript, so script lines after `quit` do
        // not run.
        r.quitDone_ = true;
    });
    AddCommand("flag", [](Runner&, const Args& a) {
        ExpectArgs(a, 2, 2, "flag NAME true|false");
        if (!SetAdvertFlag(a[0], ParseBool(a[1])))
            throw ScriptError(
                "flag: unknown advert flag '" + a[0] +
                "' (canShowAppOpenAd, canShowAds, sendAdmobeRevData, canShowInterStitials)");
    });
    AddCommand("clock", [](Runner&, const Args& a) {
        ExpectArgs(a, 1, 1, "clock YYYY-MM-DDTHH:MM:SS");
        auto t = engine::WallClock::ParseIso(a[0]);
        if (!t)
            throw ScriptError(
                "clock: expected a local date and time like 2026-12-22T21:00:00, got '" + a[0] +
                "'");
        engine::WallClock::Set(*t);
    });
}

// Accepts a button, a game object carrying one, or another component whose object carries one.
// Null, or a target without a button, gives null.
engine::Button* Runner::ButtonOf(engine::Object* target) {
    if (!target) return nullptr;
    if (auto* b = dynamic_cast<engine::Button*>(target)) return b;
    if (auto* go = dynamic_cast<engine::GameObject*>(target))
        return go->GetComponent<engine::Button>();
    if (auto* c = dynamic_cast<engine::Component*>(target))
        return c->gameObject() ? c->gameObject()->GetComponent<engine::Button>() : nullptr;
    return nullptr;
}

namespace {

// The state of one object a component's field names, as the `ui` dump shows it.
Json DescribeUiObject(engine::Object* target) {
    engine::GameObject* go = dynamic_cast<engine::GameObject*>(target);
    engine::Component* comp = dynamic_cast<engine::Component*>(target);
    // A component is described through the game object it sits on, so both kinds of field give the
    // same keys.
    if (!go && comp) go = comp->gameObject();
    if (!go) return nullptr;
    Json j = Json::object();
    j["active"] = go->ActiveSelf();
    j["showing"] = go->ActiveInHierarchy();
    // A field naming a component looks at that component alone, while one naming a game object
    // looks for a text, an image and a button on it.
    auto* text = comp ? dynamic_cast<engine::Text*>(comp) : go->GetComponent<engine::Text>();
    if (text) j["text"] = text->text;
    auto* image = comp ? dynamic_cast<engine::Image*>(comp) : go->GetComponent<engine::Image>();
    if (image && image->fillMethod != engine::FillMethod::None) j["fill"] = image->FillAmount();
    auto* button = comp ? dynamic_cast<engine::Button*>(comp) : go->GetComponent<engine::Button>();
    // A component that is none of the three still shows the state of a button on its object.
    if (!button && comp && !text && !image) button = go->GetComponent<engine::Button>();
    if (button) j["interactable"] = button->interactable;
    return j;
}

}  // namespace

void Runner::AddCoreDumpMembers() {
    AddDumpMember("ui", [](Runner& r) {
        Json ui = Json::object();
        std::vector<std::string> seenTypes;
        for (engine::Component* c : r.engine().AllComponents()) {
            const auto& type = c->Type();
            if (type.Fields().empty()) continue;
            // Keys are made of type and field names, so a second component of the same type would
            // overwrite the first; only the first one met is listed.
            if (std::find(seenTypes.begin(), seenTypes.end(), type.Name()) != seenTypes.end())
                continue;
            seenTypes.push_back(type.Name());
            for (const auto& f : type.Fields()) {
                auto objects = f.get(*c);
                for (size_t i = 0; i < objects.size(); ++i) {
                    Json d = DescribeUiObject(objects[i]);
                    // An entry without an object is left out but still counts, so the index in a
                    // key remains the position in the array.
                    if (d.is_null()) continue;
                    // Gives keys such as `Panel.tabs.2`, the same form that `click` takes.
                    std::string key = type.Name() + "." + f.name;
                    if (f.isArray) key += "." + std::to_string(i);
                    ui[key] = std::move(d);
                }
            }
        }
        return ui;
    });
}

// Builds one snapshot: the fixed entries, then the registered members in the order they were
// added. Taking the log and the members' records uses them up, so a dump reports what came since
// the last dump or drain.
Json Runner::Dump() {
    Json out = Json::object();
    out["frame"] = engine_->FrameCount();
    out["time"] = engine_->GameTime();
    out["realTime"] = static_cast<double>(stepper_.RealNs()) * 1e-9;
    out["timeScale"] = engine_->TimeScale();
    engine::Scene* scene = engine_->ActiveScene();
    out["scene"] = scene ? scene->BuildIndex() : -1;
    out["state"] = StateJson();
    out["flags"] = FlagsJson();
    // The log is taken just before the first of these members to come up, or after the last member
    // if none of them is registered. logWritten keeps it from being taken twice, which would
    // replace the lines with an emptied log.
    static const char* const kAfterLog[] = {"analytics", "ads", "haptics", "audio"};
    bool logWritten = false;
    auto writeLog = [&] {
        Json lines = Json::array();
        for (auto& l : log_.Take())
            lines.push_back(
                Json{{"level", std::string(engine::ToString(l.level))}, {"text", l.text}});
        out["log"] = std::move(lines);
        logWritten = true;
    };
    for (auto& [name, fn] : dumpMembers_) {
        if (!logWritten)
            for (const char* n : kAfterLog)
                if (name == n) writeLog();
        out[name] = fn(*this);
    }
    if (!logWritten) writeLog();
    return out;
}

void Runner::AddRecordsSwitch(std::function<void(bool keep)> fn) {
    recordSwitches_.push_back(std::move(fn));
}

void Runner::KeepRecords(bool keep) {
    for (auto& fn : recordSwitches_) fn(keep);
}

// Discards what the next dump would otherwise report: the log, and the records of members added
// with a drain.
void Runner::Drain() {
    (void)log_.Take();
    for (auto& drain : drains_) drain(*this);
}

// Runs one line; blank lines and those starting with # do nothing. `dump` and `set` are matched
// before the command table, so a command added under either name would not be reached.
void Runner::Execute(const std::string& rawLine, std::ostream& out) {
    std::string line = Trim(rawLine);
    if (line.empty() || line[0] == '#') return;
    auto words = SplitWords(line);
    if (words.empty()) return;  // only blanks (form feeds and the like that Trim keeps)
    std::string cmd = words[0];
    Args args(words.begin() + 1, words.end());
    if (cmd == "dump") {
        ExpectArgs(args, 0, 0, "dump");
        // Text in the dump may hold bytes from outside (advert network names).
        out << Dump().dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
        // Lets a program reading the output see each dump without waiting for a buffer to fill.
        out.flush();
        return;
    }
    if (cmd == "set") {
        // set PATH JSON: the JSON is the rest of the line and may hold blanks.
        if (words.size() < 3) throw ScriptError("usage: set PATH JSON");
        // The search starts at 3, past the word `set`, so a path such as `s` is not found inside
        // the command itself. In `set a.b [1, 2]` the path starts at 4 and the value is what
        // follows index 7, trimmed.
        size_t pathStart = line.find(words[1], 3);
        std::string json = Trim(line.substr(pathStart + words[1].size()));
        auto value = engine::ParseOutsideJson(json);
        if (!value) throw ScriptError("set: the value is not valid JSON: " + value.error());
        std::string why = SetState(words[1], *value);
        if (!why.empty()) throw ScriptError("set: " + why);
        return;
    }
    auto it = commands_.find(cmd);
    if (it == commands_.end()) throw ScriptError("unknown command '" + cmd + "'");
    it->second(*this, args);
}

namespace {

// A failed line: its number, the reason, and whether the script was at fault.
struct LineFailure {
    int number;
    std::string reason;
    // Chooses RunScript's result: 2 when true, 1 when false.
    bool scriptError;
};

// "repeat N" gives N; any other line gives nothing. A bad count is a script error.
std::optional<int> RepeatCount(const std::string& line) {
    std::istringstream words(line);
    std::string word, count, extra;
    words >> word;
    if (word != "repeat") return std::nullopt;
    if (!(words >> count) || (words >> extra))
        throw ScriptError("usage: repeat N (then the lines to repeat, then end)");
    // Zero is allowed and comes back as an optional holding 0, so callers that test for a value
    // still see a repeat; its body is then skipped.
    auto n = engine::ParseDecimalInteger(count, 0, Runner::kMaxRepeat);
    if (!n) throw ScriptError("repeat: " + n.error());
    return static_cast<int>(*n);
}

// An indented `end` counts. With a word after it the line is not an end and goes to Execute as an
// ordinary command.
bool IsEnd(const std::string& line) {
    return Trim(line) == "end";
}

}  // namespace

// Runs the lines from begin up to but not including end. A repeat calls this again on its body:
// with `repeat 2`, `wait 1`, `end` at 0 to 2, endOf[0] is 2 and the body is the range from 1 to 2,
// run twice.
void Runner::RunLines(const std::vector<ScriptLine>& lines, const std::vector<size_t>& endOf,
                      size_t begin, size_t end, std::ostream& out) {
    for (size_t i = begin; i < end && !quitDone_; ++i) {
        const ScriptLine& l = lines[i];
        try {
            if (std::optional<int> n = RepeatCount(l.text)) {
                // The body runs in place: no copy of it, however deep.
                for (int k = 0; k < *n && !quitDone_; ++k)
                    RunLines(lines, endOf, i + 1, endOf[i], out);
                // Lands on the `end` line, and the loop's own ++i steps past it, so a matched
                // `end` does not reach Execute.
                i = endOf[i];
                continue;
            }
            Execute(l.text, out);
        } catch (const LineFailure&) {
            // An inner call has already put the failing line's number in it, so it goes up
            // unchanged.
            throw;
        } catch (const ScriptError& ex) {
            throw LineFailure{l.number, ex.text, true};
        } catch (const std::exception& ex) {
            throw LineFailure{l.number, std::string("internal error: ") + ex.what(), false};
        }
    }
}

// Returns 0 when the script ends or quits, 2 for a script error and 1 for an internal one. A line
// outside a repeat runs before the next is read, so a mistake further down shows up only after the
// earlier lines have taken effect.
int Runner::RunScript(std::istream& in, const std::string& fileName, std::ostream& out,
                      std::ostream& err) {
    std::string line;
    int lineNo = 0;
    // Lines run as they are read; a repeat is read to its end first.
    std::vector<ScriptLine> block;
    // Each open repeat's index in the block; each repeat's matching end.
    std::vector<size_t> open;
    std::vector<size_t> endOf;
    // The line of the outermost open repeat, named in the error if the input ends before it is
    // closed.
    int openedAt = 0;
    try {
        while (!quitDone_ && std::getline(in, line)) {
            ++lineNo;
            // A byte order mark some editors put at the start of a file.
            if (lineNo == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
            // One entry for each line of the block, so both vectors share their indices. It stays
            // 0 unless the line is a repeat whose `end` fills it in later.
            endOf.push_back(0);
            try {
                // Counts and nesting are checked while reading, so a mistake in them is reported
                // before any line of that block runs.
                if (RepeatCount(line)) {
                    if (open.empty()) openedAt = lineNo;
                    if (open.size() >= static_cast<size_t>(kMaxRepeatNesting))
                        throw ScriptError("repeat: nested more than " +
                                          std::to_string(kMaxRepeatNesting) +
                                          " deep (the most repeats open at once)");
                    open.push_back(block.size());
                } else if (IsEnd(line)) {
                    if (open.empty()) throw ScriptError("end without a repeat before it");
                    // The `end` line is not in the block yet; block.size() is the index it gets
                    // below.
                    endOf[open.back()] = block.size();
                    open.pop_back();
                }
            } catch (const ScriptError& ex) {
                throw LineFailure{lineNo, ex.text, true};
            }
            block.push_back({lineNo, line});
            // Nothing runs while a repeat is open, since RunLines needs the index of its matching
            // `end`.
            if (!open.empty()) continue;
            RunLines(block, endOf, 0, block.size(), out);
            // Both are emptied together, as the next block's indices start from 0 again.
            block.clear();
            endOf.clear();
        }
        if (!open.empty() && !quitDone_) throw LineFailure{openedAt, "repeat without an end", true};
    } catch (const LineFailure& f) {
        // The reason may quote the line's own bytes.
        err << engine::EscapeBytes(fileName, false) << ':' << f.number << ": "
            << engine::EscapeBytes(f.reason, false) << std::endl;
        return f.scriptError ? 2 : 1;
    }
    return 0;
}

}  // namespace headless
