/*
 * Runs the advert, analytics, remote configuration, crash and haptics services inside the process.
 * Advert answers wait in a pending list that is counted down by frames or by real seconds, while
 * analytics and configuration answers are posted to a queue. ScriptedServices and DesktopServices
 * each hold a full set and drive it in a fixed order: join the workers, advance the adverts, drain
 * the queue. The crash reporter stands apart, as its signal handler works from globals filled in
 * beforehand.
 */
#include "platform/services/local.h"

#include <fcntl.h>
#if __has_include(<execinfo.h>)
#include <execinfo.h>
#define CONFECTORY_HAVE_BACKTRACE 1
#endif
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>

#include "platform/engine/engine.h"
#include "platform/engine/files.h"
#include "platform/engine/log.h"
#include "platform/engine/safe_json.h"
#include "platform/engine/wall_clock.h"

namespace services {
namespace {

int Index(AdFormat f) {
    return static_cast<int>(f);
}

// These labels go into AdInfo::format by way of Info; they differ from the call names below, so
// the two tables are not interchangeable.
const char* ServiceFormatName(AdFormat f) {
    switch (f) {
        case AdFormat::Banner:
            return "BANNER";
        case AdFormat::MRec:
            return "MREC";
        case AdFormat::Interstitial:
            return "INTER";
        case AdFormat::Rewarded:
            return "REWARDED";
        case AdFormat::AppOpen:
            return "APPOPEN";
    }
    return "UNKNOWN";
}

// Completes the recorded call name: Rewarded gives "LoadRewardedAd" in Load and "ShowRewardedAd"
// in Show.
const char* FormatCallName(AdFormat f) {
    switch (f) {
        case AdFormat::Banner:
            return "Banner";
        case AdFormat::MRec:
            return "MRec";
        case AdFormat::Interstitial:
            return "Interstitial";
        case AdFormat::Rewarded:
            return "RewardedAd";
        case AdFormat::AppOpen:
            return "AppOpenAd";
    }
    return "Unknown";
}

}  // namespace

// --- RecordLog -------------------------------------------------------------------

void RecordLog::Add(Json record) {
    // Checked before the lock, so a log nobody wants costs neither a lock nor a dump.
    if (!Wanted()) return;
    std::lock_guard lock(mutex_);
    if (file_) {
        // Analytics files are a convenience: a full disk, or something there
        // that is not a regular file, must not stop the game. One error line
        // says so; the records are still kept in memory.
        engine::Status s = engine::AppendText(
            *file_, record.dump(-1, ' ', false, Json::error_handler_t::replace) + '\n',
            kRotateBytes);
        // warned_ holds back repeats while appends keep failing. The first success clears it, so a
        // later failure is reported again.
        if (!s && !warned_) {
            warned_ = true;
            engine::Log::Error("analytics: " + s.error());
        } else if (s) {
            warned_ = false;
        }
    }
    // Comes last because the move empties the record, which the file line above still needed.
    if (kept_) pending_.push_back(std::move(record));
}

Json RecordLog::Take() {
    std::lock_guard lock(mutex_);
    // Swapping with a fresh array leaves pending_ an empty array, not null, so a caller gets []
    // when nothing was recorded since the last take.
    Json out = Json::array();
    out.swap(pending_);
    return out;
}

// --- LocalAdNetwork ------------------------------------------------------------------

LocalAdNetwork::LocalAdNetwork(engine::Engine& engine, Options options)
    : engine_(engine), options_(std::move(options)) {}

AdCallbacks& LocalAdNetwork::Callbacks(AdFormat format) {
    return callbacks_[Index(format)];
}

void LocalAdNetwork::SetSdkInitializedCallback(std::function<void(const SdkConfiguration&)> cb) {
    onInitialized_ = std::move(cb);
}

void LocalAdNetwork::SetSdkKey(const std::string& key) {
    sdkKey_ = key;
    // The key is a secret: the record says only whether one was given.
    Json r{{"call", "SetSdkKey"}, {"given", !key.empty()}};
    calls_.Add(std::move(r));
}

void LocalAdNetwork::InitializeSdk() {
    calls_.Add(Json{{"call", "InitializeSdk"}});
    // The start-up answer travels through the same list as the loads. Complete looks at the init
    // flag first, so the banner format here is only a filler.
    pending_.push_back({AdFormat::Banner, "", 1, options_.loadDelaySeconds, true});
}

void LocalAdNetwork::Record(const char* call, const std::string& unit) {
    calls_.Add(Json{{"call", call}, {"unit", unit}});
}

void LocalAdNetwork::Record(const char* call, const std::string& unit, AdViewPosition position) {
    calls_.Add(Json{{"call", call}, {"unit", unit}, {"position", std::string(ToString(position))}});
}

void LocalAdNetwork::CreateBanner(const std::string& unit, AdViewPosition position) {
    Record("CreateBanner", unit, position);
    // Replaces the whole view state: a newly created banner is hidden until ShowBanner, and an
    // earlier banner under another unit is forgotten.
    banner_ = {unit, true, false, position};
    lastUnit_[Index(AdFormat::Banner)] = unit;
    // A banner loads (and refreshes) by itself once created.
    pending_.push_back({AdFormat::Banner, unit, 1, options_.loadDelaySeconds, false});
}

void LocalAdNetwork::ShowBanner(const std::string& unit) {
    Record("ShowBanner", unit);
    // The call is recorded either way, but only the unit that was created can become visible. Hide
    // and the position update compare the unit in the same way.
    if (banner_.created && banner_.unit == unit) banner_.showing = true;
}

void LocalAdNetwork::HideBanner(const std::string& unit) {
    Record("HideBanner", unit);
    if (banner_.unit == unit) banner_.showing = false;
}

void LocalAdNetwork::UpdateBannerPosition(const std::string& unit, AdViewPosition position) {
    Record("UpdateBannerPosition", unit, position);
    if (banner_.unit == unit) banner_.position = position;
}

void LocalAdNetwork::CreateMRec(const std::string& unit, AdViewPosition position) {
    Record("CreateMRec", unit, position);
    // Unlike CreateBanner this queues no load; the caller has to ask for one with LoadMRec.
    mrec_ = {unit, true, false, position};
    lastUnit_[Index(AdFormat::MRec)] = unit;
}

void LocalAdNetwork::LoadMRec(const std::string& unit) {
    Load(AdFormat::MRec, unit);
}

void LocalAdNetwork::ShowMRec(const std::string& unit) {
    Record("ShowMRec", unit);
    if (mrec_.created && mrec_.unit == unit) mrec_.showing = true;
}

void LocalAdNetwork::HideMRec(const std::string& unit) {
    Record("HideMRec", unit);
    if (mrec_.unit == unit) mrec_.showing = false;
}

void LocalAdNetwork::UpdateMRecPosition(const std::string& unit, AdViewPosition position) {
    Record("UpdateMRecPosition", unit, position);
    if (mrec_.unit == unit) mrec_.position = position;
}

void LocalAdNetwork::Load(AdFormat format, const std::string& unit) {
    std::string call = std::string("Load") + FormatCallName(format);
    Record(call.c_str(), unit);
    // Remembered so that ReportRevenue and ReportClick, which are given only a format, can name a
    // unit.
    lastUnit_[Index(format)] = unit;
    // One frame or the configured delay, whichever the mode counts. The answer never comes from
    // inside this call, so callers may finish their own bookkeeping first.
    pending_.push_back({format, unit, 1, options_.loadDelaySeconds, false});
}

bool LocalAdNetwork::Ready(AdFormat format, const std::string& unit) const {
    // Complete adds only interstitial, rewarded and app-open units to these lists, so a loaded
    // banner or MRec does not count as ready.
    auto& r = ready_[Index(format)];
    return std::find(r.begin(), r.end(), unit) != r.end();
}

AdInfo LocalAdNetwork::Info(AdFormat format, const std::string& unit, const std::string& network,
                            double revenue) const {
    return AdInfo{network, unit, ServiceFormatName(format), revenue};
}

std::string LocalAdNetwork::LastUnit(AdFormat format) const {
    return lastUnit_[Index(format)];
}

void LocalAdNetwork::Show(AdFormat format, const std::string& unit) {
    std::string call = std::string("Show") + FormatCallName(format);
    // Recorded before the checks below, so a refused show still appears among the calls.
    Record(call.c_str(), unit);
    lastUnit_[Index(format)] = unit;
    auto& r = ready_[Index(format)];
    auto it = std::find(r.begin(), r.end(), unit);
    // One advert at a time, and only a loaded one.
    if (it == r.end() || onScreen_) return;
    // Showing uses up the load, even when the display then fails: the unit must be loaded again
    // before the next show.
    r.erase(it);
    AdCallbacks& cb = callbacks_[Index(format)];
    AdInfo info = Info(format, unit, options_.networkName);
    if (failNextDisplay_) {
        // Cleared before the callback, so the forced failure hits one show only and a retry from
        // the callback can be set up afresh.
        failNextDisplay_ = false;
        if (cb.onDisplayFailed) cb.onDisplayFailed(unit, AdError{-23, "Display failed"}, info);
        return;
    }
    FullScreenAd ad;
    ad.format = format;
    ad.unit = unit;
    if (options_.mode == Mode::Sandbox)
        ad.secondsLeft =
            format == AdFormat::Rewarded ? options_.rewardedSeconds : options_.fullScreenSeconds;
    // A rewarded advert may be left early (forfeiting the reward); the others
    // only once they have run.
    ad.closeAvailable = options_.mode == Mode::Scripted || format == AdFormat::Rewarded;
    // Set before onDisplayed, so a second Show from that callback is refused by the onScreen_ test
    // above.
    onScreen_ = ad;
    if (cb.onDisplayed) cb.onDisplayed(unit, info);
    // As on a phone: the advert's own activity takes over the screen.
    engine_.SetPaused(true);
    engine_.SetFocus(false);
}

bool LocalAdNetwork::GrantReward() {
    // Only a rewarded advert on screen can pay out; with no advert, or one of another format,
    // nothing changes and the caller gets false.
    if (!onScreen_ || onScreen_->format != AdFormat::Rewarded) return false;
    onScreen_->rewardEarned = true;
    // Copied because the callback may call Close, which resets onScreen_ and would take the
    // original string with it.
    std::string unit = onScreen_->unit;
    AdCallbacks& cb = callbacks_[Index(AdFormat::Rewarded)];
    if (cb.onReceivedReward)
        cb.onReceivedReward(unit, AdReward{"reward", 1},
                            Info(AdFormat::Rewarded, unit, options_.networkName));
    return true;
}

bool LocalAdNetwork::Close() {
    if (!onScreen_ || !onScreen_->closeAvailable) return false;
    // The advert is copied and cleared before the callback, so onHidden can show the next advert
    // at once without being refused.
    FullScreenAd ad = *onScreen_;
    onScreen_.reset();
    // The engine resumes before onHidden runs. If that callback shows another advert, Show pauses
    // the engine again, and resuming afterwards would undo that pause.
    engine_.SetFocus(true);
    engine_.SetPaused(false);
    AdCallbacks& cb = callbacks_[Index(ad.format)];
    if (cb.onHidden) cb.onHidden(ad.unit, Info(ad.format, ad.unit, options_.networkName));
    return true;
}

void LocalAdNetwork::ReportRevenue(AdFormat format, const std::string& network, double value) {
    // The caller picks the network and the amount; the unit is the last one created, loaded or
    // shown for this format.
    std::string unit = LastUnit(format);
    AdCallbacks& cb = callbacks_[Index(format)];
    if (cb.onRevenuePaid) cb.onRevenuePaid(unit, Info(format, unit, network, value));
}

void LocalAdNetwork::ReportClick(AdFormat format, const std::string& network) {
    std::string unit = LastUnit(format);
    AdCallbacks& cb = callbacks_[Index(format)];
    if (cb.onClicked) cb.onClicked(unit, Info(format, unit, network));
}

void LocalAdNetwork::Complete(const PendingLoad& load) {
    if (load.init) {
        initialized_ = true;
        if (onInitialized_) onInitialized_(SdkConfiguration{});
        return;
    }
    AdCallbacks& cb = callbacks_[Index(load.format)];
    // Fill is switched per format and read when the load falls due, not when it was asked for, so
    // a change in between decides the outcome.
    if (!fill_[Index(load.format)]) {
        if (cb.onLoadFailed) cb.onLoadFailed(load.unit, AdError{204, "No Fill"});
        return;
    }
    bool fullScreen = load.format == AdFormat::Interstitial || load.format == AdFormat::Rewarded ||
                      load.format == AdFormat::AppOpen;
    // Two loads of the same unit leave one ready entry but call onLoaded twice, so one show uses
    // up both.
    if (fullScreen && !Ready(load.format, load.unit))
        ready_[Index(load.format)].push_back(load.unit);
    if (cb.onLoaded) cb.onLoaded(load.unit, Info(load.format, load.unit, options_.networkName));
}

void LocalAdNetwork::CompleteDue(bool byFrame, double seconds) {
    // Loads asked for by the callbacks below wait for the next round.
    std::vector<PendingLoad> due;
    std::vector<PendingLoad> keep;
    for (auto& p : pending_) {
        // Only one counter moves per mode. An entry with 1 frame left reaches 0 and is due on the
        // first round; one with 0.5 seconds left and steps of 0.25 is due on the second.
        bool isDue = byFrame ? (--p.framesLeft <= 0) : ((p.secondsLeft -= seconds) <= 0.0);
        (isDue ? due : keep).push_back(p);
    }
    // Must happen before any callback runs: a callback that calls Load appends to pending_, which
    // would upset a loop still walking it, and a later swap would lose the new entry.
    pending_.swap(keep);
    for (auto& p : due) Complete(p);
}

void LocalAdNetwork::AfterFrame() {
    if (options_.mode == Mode::Scripted) CompleteDue(true, 0.0);
}

void LocalAdNetwork::Tick(double realSeconds) {
    if (options_.mode != Mode::Sandbox) return;
    // Loads come first, so an advert shown from a load callback already counts down by this same
    // step.
    CompleteDue(false, realSeconds);
    // An advert whose time has run out stops here on later ticks, which is what keeps the timed
    // reward to a single payout.
    if (!onScreen_ || onScreen_->secondsLeft <= 0.0) return;
    // Clamped at zero: with 0.25 seconds left and a step of 0.5 the result is 0, not -0.25, and
    // the advert ends on this tick.
    onScreen_->secondsLeft = std::max(0.0, onScreen_->secondsLeft - realSeconds);
    if (onScreen_->secondsLeft > 0.0) return;
    // Set before the reward is granted, so a reward callback may close the advert straight away.
    onScreen_->closeAvailable = true;
    // Watched to the end: a rewarded advert pays out now.
    if (onScreen_->format == AdFormat::Rewarded) GrantReward();
}

// --- analytics ----------------------------------------------------------------------------

void LocalEventAnalytics::LogEvent(const std::string& name,
                                   const std::vector<Parameter>& parameters) {
    if (!log_.Wanted()) return;
    Json params = Json::object();
    // Each value keeps its type in the JSON: the integer 3 is written as 3 and the text "3" as
    // "3". If a name occurs twice, the later value replaces the earlier one.
    for (auto& p : parameters) std::visit([&](auto& v) { params[p.name] = v; }, p.value);
    log_.Add(Json{{"service", "event"}, {"name", name}, {"params", std::move(params)}});
}

void LocalEventAnalytics::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    DependencyStatus status;
    {
        std::lock_guard lock(mutex_);
        // The answer is fixed when the check is asked for; SetDependencyStatus called afterwards
        // affects only later checks.
        status = status_;
    }
    // The platform checks on a thread of its own; the answer is handed to the
    // game thread, which alone touches scene objects and their handles.
    workers_.Run([this, done = std::move(done), status] {
        queue_.Post([done, status] {
            if (done) done(status);
        });
    });
}

void LocalEventAnalytics::SetAnalyticsCollectionEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    collection_ = enabled;
}

void LocalEventAnalytics::SetDependencyStatus(std::string name) {
    std::lock_guard lock(mutex_);
    status_.name = std::move(name);
}

bool LocalEventAnalytics::CollectionEnabled() const {
    std::lock_guard lock(mutex_);
    return collection_;
}

void LocalDesignAnalytics::Initialize() {
    initialized_ = true;
}
void LocalDesignAnalytics::SubscribeMaxImpressions() {
    subscribed_ = true;
}

void LocalDesignAnalytics::NewDesignEvent(const std::string& eventId, std::optional<float> value) {
    if (!log_.Wanted()) return;
    Json r{{"service", "design"}, {"id", eventId}};
    // An event without a value has no "value" key at all, so a reader can tell it from an event
    // whose value is 0.
    if (value) r["value"] = *value;
    log_.Add(std::move(r));
}

void LocalDesignAnalytics::NewProgressionEvent(ProgressionStatus status,
                                               const std::string& progression, int score) {
    if (!log_.Wanted()) return;
    log_.Add(Json{{"service", "design"},
                  {"progression", progression},
                  {"status", std::string(ToString(status))},
                  {"score", score}});
}

void LocalDesignAnalytics::NewAdEvent(AdAction action, AdKind kind, const std::string& network,
                                      const std::string& placement) {
    if (!log_.Wanted()) return;
    log_.Add(Json{{"service", "design"},
                  {"ad",
                   {{"action", std::string(ToString(action))},
                    {"kind", std::string(ToString(kind))},
                    {"network", network},
                    {"placement", placement}}}});
}

// --- remote configuration ----------------------------------------------------------------------

bool ParseFetchScript(const std::string& word, FetchScript& out) {
    // Words must match exactly, including case: "success" is accepted and "Success" is not. On an
    // unknown word `out` keeps its value.
    static const std::pair<const char*, FetchScript> kWords[] = {
        {"success", FetchScript::Success},
        {"error", FetchScript::Error},
        {"throttled", FetchScript::Throttled},
        {"pending", FetchScript::Pending},
        {"canceled", FetchScript::Canceled}};
    for (auto& [w, v] : kWords)
        if (word == w) {
            out = v;
            return true;
        }
    return false;
}

TaskHandle LocalRemoteConfig::SetDefaultsAsync(const std::map<std::string, std::string>& defaults,
                                               std::function<void()> done) {
    {
        std::lock_guard lock(mutex_);
        // The defaults merge key by key and count at once: GetBoolean sees them before the queue
        // is drained. Only the completion of the task waits.
        for (auto& [k, v] : defaults) defaults_[k] = v;
    }
    auto task = std::make_shared<PendingTask>();
    queue_.Post([task, done = std::move(done)] {
        task->completed = true;
        if (done) done();
    });
    return task;
}

// The cache interval is ignored, so each call leads to a real fetch. The result lands in fetched_
// and reaches GetBoolean only after ActivateAsync.
TaskHandle LocalRemoteConfig::FetchAsync(std::chrono::seconds,
                                         std::function<void(const PendingTask&)> done) {
    auto task = std::make_shared<PendingTask>();
    {
        std::lock_guard lock(mutex_);
        // Counts requests, not results: it goes up here even if the queue is never drained.
        ++fetches_;
    }
    queue_.Post([this, task, done = std::move(done)] {
        auto now = engine::WallClock::Now();
        TaskOutcome outcome = TaskOutcome::Completed;
        std::optional<std::filesystem::path> file;
        FetchScript script;
        {
            std::lock_guard lock(mutex_);
            // Read when the queue runs the task, so a source file or scripted outcome set after
            // FetchAsync but before the drain still applies.
            file = file_;
            script = outcome_;
        }
        std::map<std::string, std::string> values;
        if (file) {
            values.clear();
            // A source file overrides the scripted outcome. A missing file is a success with no
            // values; only an unreadable or malformed one becomes an error.
            script = FetchScript::Success;
            if (engine::FileExists(*file)) {
                auto text = engine::ReadAllText(*file, engine::kJsonMaxBytes);
                std::string reason;
                if (!text) {
                    reason = text.error();
                } else {
                    auto j = engine::ParseOutsideJson(*text);
                    if (!j) {
                        reason = j.error();
                    } else if (!j->is_object()) {
                        reason = "the top level is not a JSON object";
                    } else {
                        for (auto& [k, v] : j->items())
                            values[k] = v.is_string() ? v.get<std::string>() : v.dump();
                    }
                }
                if (!reason.empty()) {
                    engine::Log::Error(std::string(kRemoteConfigFile) + ": " + file->string() +
                                       ": " + reason + "; the built-in defaults stay in use");
                    script = FetchScript::Error;
                }
            }
        } else {
            std::lock_guard lock(mutex_);
            values = remote_;
        }
        {
            // The lock is taken again only now, so reading and parsing the file does not hold up
            // other callers.
            std::lock_guard lock(mutex_);
            switch (script) {
                case FetchScript::Success:
                    // Replaces the whole earlier fetch, so a key that has gone from the source
                    // goes from fetched_ too. The failing cases leave fetched_ alone, and the last
                    // good fetch can still be activated.
                    fetched_ = values;
                    info_.lastFetchStatus = LastFetchStatus::Success;
                    info_.fetchTime = now;
                    break;
                case FetchScript::Error:
                    outcome = TaskOutcome::Faulted;
                    info_.lastFetchStatus = LastFetchStatus::Failure;
                    info_.lastFetchFailureReason = FetchFailureReason::Error;
                    break;
                case FetchScript::Throttled:
                    outcome = TaskOutcome::Faulted;
                    info_.lastFetchStatus = LastFetchStatus::Failure;
                    info_.lastFetchFailureReason = FetchFailureReason::Throttled;
                    info_.throttledEndTime = now + std::chrono::hours(1);
                    break;
                case FetchScript::Pending:
                    // The task itself still finishes as Completed; only the info record tells a
                    // caller that the fetch is pending.
                    info_.lastFetchStatus = LastFetchStatus::Pending;
                    break;
                case FetchScript::Canceled:
                    // Nothing was fetched; the info record keeps what it said.
                    outcome = TaskOutcome::Canceled;
                    break;
            }
        }
        // Outcome and completed are set before the callback, which may read them, and the lock is
        // released by then, so the callback can call Info or other methods that take it.
        task->outcome = outcome;
        task->completed = true;
        if (done) done(*task);
    });
    return task;
}

ConfigInfo LocalRemoteConfig::Info() const {
    std::lock_guard lock(mutex_);
    return info_;
}

TaskHandle LocalRemoteConfig::ActivateAsync(std::function<void(bool)> done) {
    auto task = std::make_shared<PendingTask>();
    queue_.Post([this, task, done = std::move(done)] {
        bool changed;
        {
            std::lock_guard lock(mutex_);
            // Compared before the assignment: the first activation of a fetch with new values
            // reports true, and repeating it without another fetch reports false.
            changed = !fetched_.empty() && fetched_ != active_;
            active_ = fetched_;
        }
        task->completed = true;
        if (done) done(changed);
    });
    return task;
}

bool LocalRemoteConfig::GetBoolean(const std::string& key) const {
    std::lock_guard lock(mutex_);
    // An activated value hides the default of the same key, whatever it parses to; the default is
    // used only if the key was not activated, and an unknown key gives false.
    if (auto it = active_.find(key); it != active_.end()) return ParseConfigBoolean(it->second);
    if (auto it = defaults_.find(key); it != defaults_.end()) return ParseConfigBoolean(it->second);
    return false;
}

void LocalRemoteConfig::SetRemoteValue(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    // Takes effect only after a fetch and an activation, and is not read while a source file is
    // set.
    remote_[key] = value;
}

void LocalRemoteConfig::SetFetchOutcome(FetchScript outcome) {
    std::lock_guard lock(mutex_);
    // Stays in force for later fetches until it is set again.
    outcome_ = outcome;
}

void LocalRemoteConfig::SetSourceFile(std::filesystem::path file) {
    std::lock_guard lock(mutex_);
    file_ = std::move(file);
}

int LocalRemoteConfig::FetchCount() const {
    std::lock_guard lock(mutex_);
    return fetches_;
}

// --- crash reporter
// ---------------------------------------------------------------------------------

namespace {

// Everything the signal handler touches is prepared before any signal can come.
char g_notePath[4096];
// The one switch the handler reads. This type may be both written in normal code and read in a
// signal handler.
volatile sig_atomic_t g_collect = 0;
constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
// The earlier actions, in the same order as kFatalSignals, so the destructor can put each one back
// by index.
struct sigaction g_previous[std::size(kFatalSignals)];
// A stack overflow leaves no stack to run the handler on: it runs on this one.
// 64 KiB, well above SIGSTKSZ, for the handler and a sanitizer's report.
alignas(16) char g_altStack[64 * 1024];
stack_t g_previousAltStack{};
bool g_altStackInstalled = false;

// Only async-signal-safe calls in here: open, write, close, raise, and
// glibc's backtrace (loaded before any signal can come) and
// backtrace_symbols_fd, which allocate nothing.
void OnFatalSignal(int sig) {
    // With collection off no note is written, but the signal is still raised again so that the
    // process ends.
    if (g_collect) {
        // Truncating leaves only the latest crash in the note. O_NOFOLLOW refuses a symbolic link
        // at that path, and O_NONBLOCK keeps the open from hanging on a pipe nobody reads.
        int fd = ::open(g_notePath,
                        O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        if (fd >= 0) {
            // The text takes 35 bytes, the digits at most 11 and the line break one, 47 in all, so
            // the 64-byte buffer is not overrun.
            char note[64] = "Confectory stopped on fatal signal ";
            size_t n = std::strlen(note);
            char digits[12];
            int d = 0;
            unsigned v = static_cast<unsigned>(sig);
            do {
                // Digits come out lowest first: 10 is stored as '0', '1' and copied back from the
                // end as "10". The do loop writes one digit even for 0.
                digits[d++] = static_cast<char>('0' + v % 10);
                v /= 10;
            } while (v && d < 11);
            while (d) note[n++] = digits[--d];
            note[n++] = '\n';
            [[maybe_unused]] ssize_t w = ::write(fd, note, n);
#ifdef CONFECTORY_HAVE_BACKTRACE
            static const char kTrace[] = "Backtrace:\n";
            // One byte less than the array, to leave out the terminating null.
            w = ::write(fd, kTrace, sizeof kTrace - 1);
            void* frames[64];
            const int count = ::backtrace(frames, 64);
            ::backtrace_symbols_fd(frames, count, fd);
#endif
            ::close(fd);
        }
    }
    // SA_RESETHAND put the default action back: die of the same signal.
    ::raise(sig);
}

}  // namespace

// Without a path no handler is installed, and the object merely remembers its switch. The path,
// the saved actions and the alternate stack are globals, so only one reporter with a path may be
// alive at a time.
LocalCrashReporter::LocalCrashReporter(std::optional<std::filesystem::path> notePath) {
    if (!notePath) return;
    std::string p = notePath->string();
    // The terminating null needs a byte too: a path of 4095 bytes fits and one of 4096 is refused.
    if (p.size() >= sizeof(g_notePath)) {
        engine::Log::Error("crash reporter: the data directory path is too long for a crash note");
        return;
    }
    std::memcpy(g_notePath, p.c_str(), p.size() + 1);
#ifdef CONFECTORY_HAVE_BACKTRACE
    // The first backtrace loads the unwinder: done here, never in the handler.
    void* frame[1];
    (void)::backtrace(frame, 1);
#endif
    struct sigaction sa {};
    sa.sa_handler = OnFatalSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESETHAND restores the default action on entry, so a fault inside the handler cannot
    // start it again. SA_ONSTACK moves it to the alternate stack.
    sa.sa_flags = static_cast<int>(SA_RESETHAND | SA_ONSTACK);
    // The alternate stack belongs to the thread that sets it: the game thread,
    // which is where a runaway recursion would be.
    stack_t ss{};
    ss.ss_sp = g_altStack;
    ss.ss_size = sizeof g_altStack;
    // Remembered so the destructor restores the earlier stack only if this call replaced it. If it
    // fails, the handlers are still installed.
    g_altStackInstalled = ::sigaltstack(&ss, &g_previousAltStack) == 0;
    for (size_t i = 0; i < std::size(kFatalSignals); ++i)
        sigaction(kFatalSignals[i], &sa, &g_previous[i]);
    handlersInstalled_ = true;
}

LocalCrashReporter::~LocalCrashReporter() {
    if (!handlersInstalled_) return;
    // Collection goes off first, so a signal during the teardown writes no note. The handlers go
    // before the alternate stack they run on. As that stack belongs to a thread, destruct on the
    // thread that constructed.
    g_collect = 0;
    for (size_t i = 0; i < std::size(kFatalSignals); ++i)
        sigaction(kFatalSignals[i], &g_previous[i], nullptr);
    if (g_altStackInstalled) {
        // A sanitizer's own alternate stack, or none, comes back.
        ::sigaltstack(&g_previousAltStack, nullptr);
        g_altStackInstalled = false;
    }
}

void LocalCrashReporter::SetCrashlyticsCollectionEnabled(bool enabled) {
    // Called from the analytics worker thread; a sig_atomic_t store is enough.
    enabled_ = enabled;
    // Without handlers the global stays as it is, since nothing would read it.
    if (handlersInstalled_) g_collect = enabled ? 1 : 0;
}

// --- haptics
// ----------------------------------------------------------------------------------------

void RecordingHaptics::Play(HapticKind kind) {
    std::lock_guard lock(mutex_);
    ++total_;
    pending_.push_back(kind);
    // Drops the oldest kind beyond kKept, so a run that nobody reads does not grow without end.
    // total_ still counts the dropped ones and can exceed what was taken.
    if (pending_.size() > kKept) pending_.pop_front();
}

std::vector<HapticKind> RecordingHaptics::TakeKinds() {
    std::lock_guard lock(mutex_);
    std::vector<HapticKind> out(pending_.begin(), pending_.end());
    pending_.clear();
    return out;
}

Json RecordingHaptics::Take() {
    Json out = Json::array();
    // Drains the same list as TakeKinds, so a play is returned by one of the two, not both.
    // TakeKinds does its own locking, and none is held here.
    for (auto k : TakeKinds()) out.push_back(std::string(ToString(k)));
    return out;
}

uint64_t RecordingHaptics::TotalPlayed() const {
    std::lock_guard lock(mutex_);
    return total_;
}

size_t RecordingHaptics::Pending() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

// --- the sets
// ------------------------------------------------------------------------------------------

namespace {
LocalAdNetwork::Options ScriptedAdOptions() {
    LocalAdNetwork::Options o;
    o.mode = LocalAdNetwork::Mode::Scripted;
    return o;
}
LocalAdNetwork::Options SandboxAdOptions() {
    LocalAdNetwork::Options o;
    o.mode = LocalAdNetwork::Mode::Sandbox;
    return o;
}
}  // namespace

ScriptedServices::ScriptedServices(engine::Engine& engine)
    : ads(engine, ScriptedAdOptions()),
      eventAnalytics(analyticsLog, workers, queue),
      designAnalytics(analyticsLog),
      remoteConfig(queue) {
    // Done in the body, once the members are built, so the game cannot reach a half-made set.
    Services::Install(Set());
}

ScriptedServices::~ScriptedServices() {
    // A running worker may still post to the queue, so it must finish before the members are
    // destroyed.
    workers.JoinAll();
    Services::Uninstall(Set());
}

void ScriptedServices::AfterFrame() {
    // The worker's answer belongs to the frame that asked: wait for it so a
    // run stays the same from one time to the next.
    workers.JoinAll();
    ads.AfterFrame();
    // Drained last, so whatever the workers or the advert callbacks posted is answered within this
    // frame.
    queue.Drain();
}

std::unique_ptr<ScriptedServices> InstallScripted(engine::Engine& engine) {
    // The caller owns the set; destroying it uninstalls the services.
    return std::make_unique<ScriptedServices>(engine);
}

DesktopServices::DesktopServices(engine::Engine& engine, const std::filesystem::path& dataDir,
                                 const std::filesystem::path& stateDir)
    : eventLog((stateDir.empty() ? dataDir : stateDir) / kEventAnalyticsFile),
      designLog((stateDir.empty() ? dataDir : stateDir) / kDesignAnalyticsFile),
      ads(engine, SandboxAdOptions()),
      eventAnalytics(eventLog, workers, queue),
      designAnalytics(designLog),
      remoteConfig(queue),
      crashReporter(dataDir / kCrashNoteFile) {
    // With a source file set, each fetch reads this file again, so an edit made during a run shows
    // up at the next fetch and activation.
    remoteConfig.SetSourceFile(dataDir / kRemoteConfigFile);
    Services::Install(Set());
}

DesktopServices::~DesktopServices() {
    workers.JoinAll();
    Services::Uninstall(Set());
}

void DesktopServices::Tick(double realSeconds) {
    workers.JoinAll();
    ads.Tick(realSeconds);
    queue.Drain();
    // Nothing reads the records in a desktop run: the files keep them.
    eventLog.Take();
    // Taken after the drain, so records added by the callbacks are dropped as well and memory use
    // stays level.
    designLog.Take();
    ads.Calls().Take();
}

std::vector<HapticKind> DesktopServices::TakeHaptics() {
    // Tick leaves these alone, as they are meant for the host; if it does not collect them,
    // RecordingHaptics drops the oldest.
    return haptics.TakeKinds();
}

std::unique_ptr<DesktopServices> InstallDesktop(engine::Engine& engine,
                                                const std::filesystem::path& dataDir,
                                                const std::filesystem::path& stateDir) {
    return std::make_unique<DesktopServices>(engine, dataDir, stateDir);
}

}  // namespace services
