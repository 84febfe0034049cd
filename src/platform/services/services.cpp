#include "platform/services/services.h"

#include <algorithm>
#include <cctype>

#include "platform/engine/dispatch.h"
#include "platform/engine/engine.h"
#include "platform/engine/session.h"

namespace services {
namespace {

// Callbacks can be registered here but are never fired, and no advert ever becomes ready, so
// callers must not wait for either.
class NullAds final : public AdMediationService {
  public:
    AdCallbacks& Callbacks(AdFormat format) override {
        return callbacks_[static_cast<int>(format)];
    }
    void SetSdkInitializedCallback(std::function<void(const SdkConfiguration&)>) override {}
    void SetSdkKey(const std::string&) override {}
    void InitializeSdk() override {}
    void CreateBanner(const std::string&, AdViewPosition) override {}
    void ShowBanner(const std::string&) override {}
    void HideBanner(const std::string&) override {}
    void UpdateBannerPosition(const std::string&, AdViewPosition) override {}
    void CreateMRec(const std::string&, AdViewPosition) override {}
    void LoadMRec(const std::string&) override {}
    void ShowMRec(const std::string&) override {}
    void HideMRec(const std::string&) override {}
    void UpdateMRecPosition(const std::string&, AdViewPosition) override {}
    void LoadInterstitial(const std::string&) override {}
    bool IsInterstitialReady(const std::string&) override { return false; }
    void ShowInterstitial(const std::string&) override {}
    void LoadRewardedAd(const std::string&) override {}
    bool IsRewardedAdReady(const std::string&) override { return false; }
    void ShowRewardedAd(const std::string&) override {}
    void LoadAppOpenAd(const std::string&) override {}
    bool IsAppOpenAdReady(const std::string&) override { return false; }
    void ShowAppOpenAd(const std::string&) override {}

  private:
    // Indexed by the format's numeric value, so a new format needs a larger array.
    AdCallbacks callbacks_[5];
};

class NullEventAnalytics final : public EventAnalyticsService {
  public:
    void LogEvent(const std::string&, const std::vector<Parameter>&) override {}
    // Never completes: without a platform there is nothing to check.
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)>) override {}
    void SetAnalyticsCollectionEnabled(bool) override {}
};

class NullDesignAnalytics final : public DesignAnalyticsService {
  public:
    void Initialize() override {}
    void SubscribeMaxImpressions() override {}
    void NewDesignEvent(const std::string&, std::optional<float>) override {}
    void NewProgressionEvent(ProgressionStatus, const std::string&, int) override {}
    void NewAdEvent(AdAction, AdKind, const std::string&, const std::string&) override {}
};

class NullRemoteConfig final : public RemoteConfigService {
  public:
    // Replaces the earlier defaults as a whole instead of merging them. The completion is dropped
    // and the returned task never turns completed, yet GetBoolean sees the new values at once,
    // without an activation.
    TaskHandle SetDefaultsAsync(const std::map<std::string, std::string>& defaults,
                                std::function<void()>) override {
        defaults_ = defaults;
        return std::make_shared<PendingTask>();
    }
    TaskHandle FetchAsync(std::chrono::seconds, std::function<void(const PendingTask&)>) override {
        return std::make_shared<PendingTask>();
    }
    // A default record reads as a fetch still pending, which agrees with FetchAsync never
    // finishing.
    ConfigInfo Info() const override { return {}; }
    TaskHandle ActivateAsync(std::function<void(bool)>) override {
        return std::make_shared<PendingTask>();
    }
    // A key without a default reads as false, the same as one whose text is not a true word.
    bool GetBoolean(const std::string& key) const override {
        auto it = defaults_.find(key);
        return it != defaults_.end() && ParseConfigBoolean(it->second);
    }

  private:
    std::map<std::string, std::string> defaults_;
};

class NullCrashReporter final : public CrashReporterService {
  public:
    void SetCrashlyticsCollectionEnabled(bool) override {}
};

// The stand-ins keep a little state (callbacks, defaults), so each run has its own.
struct StandIns {
    NullAds ads;
    NullEventAnalytics eventAnalytics;
    NullDesignAnalytics designAnalytics;
    NullRemoteConfig remoteConfig;
    NullCrashReporter crashReporter;
};

// The run's installed set and stand-ins; outside any run, those of the thread.
struct RunServices {
    ServiceSet installed;
    StandIns standIns;
};
// Outside a session the state is per thread, so a set installed there on one thread is not seen
// from another.
RunServices& Run() {
    if (engine::Session* s = engine::Session::CurrentOrNull()) return s->Get<RunServices>();
    static thread_local RunServices outside;
    return outside;
}

}  // namespace

void MainThreadQueue::Post(std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(fn));
}

// Repeats until nothing is left, so callbacks posted by callbacks are delivered in the same call.
// A callback that posts itself again every time would keep this from returning.
void MainThreadQueue::Drain() {
    while (!Empty()) DrainOnce();
}

// Runs only what was queued on entry. With A and B queued and A posting C, this call runs A and B,
// and C waits for the next round.
void MainThreadQueue::DrainOnce() {
    std::vector<std::function<void()>> batch;
    {
        // The lock covers the swap only. Were it held while the callbacks run, one that calls Post
        // would lock the same mutex twice and hang.
        std::lock_guard lock(mutex_);
        batch.swap(pending_);
    }
    for (auto& fn : batch)
        engine::Guarded(fn, [] { return std::string("A completion on the game thread"); });
}

// Only a snapshot: another thread may post right after the lock is released.
bool MainThreadQueue::Empty() const {
    std::lock_guard lock(mutex_);
    return pending_.empty();
}

void Workers::Run(std::function<void()> fn) {
#ifdef CONFECTORY_NO_THREADS
    // A build without threads runs the work at once, on the calling thread;
    // what it hands back still goes through the main-thread queue.
    fn();
#else
    // Inline work has finished when Run returns, and leaves nothing for JoinAll to wait for.
    if (inline_) {
        fn();
        return;
    }
    // The current run is read on the calling thread, as the capture is evaluated here, and handed
    // to the new thread. The lock guards the list, not the work.
    std::lock_guard lock(mutex_);
    // The worker belongs to the run that started it.
    threads_.emplace_back([run = engine::Engine::CurrentOrNull(), fn = std::move(fn)] {
        engine::Engine::ThreadScope scope(run);
        fn();
    });
#endif
}

// Waits for the workers listed at the time of the call. Callbacks they posted are not run here, so
// the queue must be drained afterwards.
void Workers::JoinAll() {
    std::vector<std::thread> threads;
    {
        // The list is emptied under the lock but joined outside it, so a worker that itself calls
        // Run can still take the mutex. A thread started that way goes into the new list and needs
        // another JoinAll.
        std::lock_guard lock(mutex_);
        threads.swap(threads_);
    }
    for (auto& t : threads)
        if (t.joinable()) t.join();
}

// The choice is made for each service separately: a set without adverts still supplies its other
// services. A reference kept across Install or Uninstall may name the wrong object.
AdMediationService& Services::Ads() {
    RunServices& run = Run();
    return run.installed.ads ? *run.installed.ads : run.standIns.ads;
}
EventAnalyticsService& Services::EventAnalytics() {
    RunServices& run = Run();
    return run.installed.eventAnalytics ? *run.installed.eventAnalytics
                                        : run.standIns.eventAnalytics;
}
DesignAnalyticsService& Services::DesignAnalytics() {
    RunServices& run = Run();
    return run.installed.designAnalytics ? *run.installed.designAnalytics
                                         : run.standIns.designAnalytics;
}
RemoteConfigService& Services::RemoteConfig() {
    RunServices& run = Run();
    return run.installed.remoteConfig ? *run.installed.remoteConfig : run.standIns.remoteConfig;
}
CrashReporterService& Services::CrashReporter() {
    RunServices& run = Run();
    return run.installed.crashReporter ? *run.installed.crashReporter : run.standIns.crashReporter;
}

void Services::Install(const ServiceSet& set) {
    Run().installed = set;
    SetHaptics(set.haptics);
}

void Services::Uninstall(const ServiceSet& set) {
    // Only the run that has this set: the services may outlive their run.
    ServiceSet& installed = Run().installed;
    // Adverts and haptics alone identify the set. If A was installed and then B, uninstalling A
    // finds other pointers and leaves B in place.
    if (installed.ads != set.ads || installed.haptics != set.haptics) return;
    installed = {};
    SetHaptics(nullptr);
}

// The whole text must match, whatever its case: "YES" is true, while "true " with a trailing
// space, "2" and empty text are false.
bool ParseConfigBoolean(const std::string& text) {
    std::string t = text;
    // The unsigned char parameter matters: tolower is undefined for negative values, which plain
    // char can hold for non-ASCII bytes.
    std::transform(t.begin(), t.end(), t.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return t == "true" || t == "1" || t == "yes" || t == "on";
}

// ParseAdFormat compares against these words, so changing one also changes what it accepts.
std::string_view ToString(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return "banner";
        case AdFormat::MRec:
            return "mrec";
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
        case AdFormat::AppOpen:
            return "appopen";
    }
    // Reached only by a value outside the enumerators above.
    return "unknown";
}

// Matching is exact: "mrec" is found, "MRec" is not, and neither is "unknown". On failure the
// output keeps its old value. A new format must be added to this list as well, or its word will
// not parse.
bool ParseAdFormat(std::string_view word, AdFormat& out) {
    for (AdFormat f : {AdFormat::Banner, AdFormat::MRec, AdFormat::Interstitial, AdFormat::Rewarded,
                       AdFormat::AppOpen}) {
        if (ToString(f) == word) {
            out = f;
            return true;
        }
    }
    return false;
}

// Spelled like the enumerators, unlike the lower-case format words. The view points at a literal,
// so it stays valid after the call.
std::string_view ToString(AdViewPosition position) {
    switch (position) {
        case AdViewPosition::TopLeft:
            return "TopLeft";
        case AdViewPosition::TopCenter:
            return "TopCenter";
        case AdViewPosition::TopRight:
            return "TopRight";
        case AdViewPosition::Centered:
            return "Centered";
        case AdViewPosition::CenterLeft:
            return "CenterLeft";
        case AdViewPosition::CenterRight:
            return "CenterRight";
        case AdViewPosition::BottomLeft:
            return "BottomLeft";
        case AdViewPosition::BottomCenter:
            return "BottomCenter";
        case AdViewPosition::BottomRight:
            return "BottomRight";
    }
    return "unknown";
}

std::string_view ToString(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start:
            return "Start";
        case ProgressionStatus::Complete:
            return "Complete";
        case ProgressionStatus::Fail:
            return "Fail";
    }
    return "unknown";
}

std::string_view ToString(AdAction action) {
    switch (action) {
        case AdAction::Clicked:
            return "Clicked";
        case AdAction::Show:
            return "Show";
        case AdAction::FailedShow:
            return "FailedShow";
        case AdAction::RewardReceived:
            return "RewardReceived";
    }
    return "unknown";
}

std::string_view ToString(AdKind kind) {
    switch (kind) {
        case AdKind::Undefined:
            return "Undefined";
        case AdKind::Video:
            return "Video";
        case AdKind::RewardedVideo:
            return "RewardedVideo";
        case AdKind::Playable:
            return "Playable";
        case AdKind::Interstitial:
            return "Interstitial";
        case AdKind::OfferWall:
            return "OfferWall";
        case AdKind::Banner:
            return "Banner";
    }
    return "unknown";
}

}  // namespace services
