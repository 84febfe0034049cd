#pragma once
// Local stand-ins for the outside services, shared by the scripted runner and
// the desktop player. Everything they are asked is recorded so that tests and
// the runner's dumps can show it.
#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/services.h"

namespace engine {
class Engine;
}

namespace services {

using Json = nlohmann::ordered_json;

// A thread-safe list of JSON records, taken in batches; optionally also
// appended to a JSON-lines file (a regular file only, opened without waiting;
// past kRotateBytes it becomes FILE.1 and a new one is begun).
class RecordLog {
  public:
    static constexpr uint64_t kRotateBytes = uint64_t{1} << 20;
    RecordLog() = default;
    explicit RecordLog(std::filesystem::path file) : file_(std::move(file)) {}
    void Add(Json record);
    Json Take();  // a JSON array of what was added since the last Take
    const std::optional<std::filesystem::path>& File() const { return file_; }
    // Off: nobody will read the records (a long simulation), so they are not
    // kept (a file still gets them); writers may skip building them.
    void SetKept(bool kept) { kept_ = kept; }
    bool Wanted() const { return kept_ || file_.has_value(); }

  private:
    std::atomic<bool> kept_{true};
    std::mutex mutex_;
    Json pending_ = Json::array();
    std::optional<std::filesystem::path> file_;
    bool warned_ = false;  // the file's error has been logged (once until it writes again)
};

// --- adverts -------------------------------------------------------------------

// What a full-screen advert on screen looks like to the host.
struct FullScreenAd {
    AdFormat format = AdFormat::Interstitial;
    std::string unit;
    double secondsLeft = 0.0;  // countdown; 0 when watched to the end
    bool closeAvailable = false;
    bool rewardEarned = false;
};

struct AdViewState {
    std::string unit;
    bool created = false;
    bool showing = false;
    AdViewPosition position = AdViewPosition::BottomCenter;
};

// One local ad network. In scripted mode a load (and the start-up) completes
// at the end of the first frame after it was asked for; in sandbox mode after
// a short real-time delay. A full-screen advert pauses the application and
// takes its focus until it is closed.
class LocalAdNetwork final : public AdMediationService {
  public:
    enum class Mode { Scripted, Sandbox };
    struct Options {
        Mode mode = Mode::Scripted;
        double loadDelaySeconds = 1.0;        // sandbox
        double fullScreenSeconds = 5.0;       // sandbox countdown, interstitial and app-open
        double rewardedSeconds = 10.0;        // sandbox countdown, rewarded
        std::string networkName = "Sandbox";  // the network that "serves" every advert
    };
    LocalAdNetwork(engine::Engine& engine, Options options);

    AdCallbacks& Callbacks(AdFormat format) override;
    void SetSdkInitializedCallback(std::function<void(const SdkConfiguration&)> cb) override;
    void SetSdkKey(const std::string& key) override;
    void InitializeSdk() override;
    void CreateBanner(const std::string& unit, AdViewPosition position) override;
    void ShowBanner(const std::string& unit) override;
    void HideBanner(const std::string& unit) override;
    void UpdateBannerPosition(const std::string& unit, AdViewPosition position) override;
    void CreateMRec(const std::string& unit, AdViewPosition position) override;
    void LoadMRec(const std::string& unit) override;
    void ShowMRec(const std::string& unit) override;
    void HideMRec(const std::string& unit) override;
    void UpdateMRecPosition(const std::string& unit, AdViewPosition position) override;
    void LoadInterstitial(const std::string& unit) override { Load(AdFormat::Interstitial, unit); }
    bool IsInterstitialReady(const std::string& unit) override {
        return Ready(AdFormat::Interstitial, unit);
    }
    void ShowInterstitial(const std::string& unit) override { Show(AdFormat::Interstitial, unit); }
    void LoadRewardedAd(const std::string& unit) override { Load(AdFormat::Rewarded, unit); }
    bool IsRewardedAdReady(const std::string& unit) override {
        return Ready(AdFormat::Rewarded, unit);
    }
    void ShowRewardedAd(const std::string& unit) override { Show(AdFormat::Rewarded, unit); }
    void LoadAppOpenAd(const std::string& unit) override { Load(AdFormat::AppOpen, unit); }
    bool IsAppOpenAdReady(const std::string& unit) override {
        return Ready(AdFormat::AppOpen, unit);
    }
    void ShowAppOpenAd(const std::string& unit) override { Show(AdFormat::AppOpen, unit); }

    // --- driving it (game thread) ---------------------------------------------------
    void SetFill(bool fill) {
        for (bool& f : fill_) f = fill;
    }
    // One format only (the others keep theirs).
    void SetFill(AdFormat format, bool fill) { fill_[static_cast<int>(format)] = fill; }
    void FailNextDisplay() { failNextDisplay_ = true; }
    // Scripted: a frame has run. Sandbox: real time has passed.
    void AfterFrame();
    void Tick(double realSeconds);
    // The advert on screen earns its reward / is closed. False when there is
    // none (or, for the reward, when it is not a rewarded advert).
    bool GrantReward();
    bool Close();
    void ReportRevenue(AdFormat format, const std::string& network, double value);
    void ReportClick(AdFormat format, const std::string& network);

    // --- what is on screen ---------------------------------------------------------------
    const std::optional<FullScreenAd>& OnScreen() const { return onScreen_; }
    const AdViewState& Banner() const { return banner_; }
    const AdViewState& MRec() const { return mrec_; }
    bool Initialized() const { return initialized_; }
    bool SdkKeySet() const { return !sdkKey_.empty(); }
    RecordLog& Calls() { return calls_; }

  private:
    struct PendingLoad {
        AdFormat format;
        std::string unit;
        int framesLeft;
        double secondsLeft;
        bool init = false;
    };
    void Record(const char* call, const std::string& unit);
    void Record(const char* call, const std::string& unit, AdViewPosition position);
    void Load(AdFormat format, const std::string& unit);
    bool Ready(AdFormat format, const std::string& unit) const;
    void Show(AdFormat format, const std::string& unit);
    void Complete(const PendingLoad& load);
    void CompleteDue(bool byFrame, double seconds);
    AdInfo Info(AdFormat format, const std::string& unit, const std::string& network,
                double revenue = 0.0) const;
    std::string LastUnit(AdFormat format) const;

    engine::Engine& engine_;
    Options options_;
    AdCallbacks callbacks_[5];
    std::function<void(const SdkConfiguration&)> onInitialized_;
    std::string sdkKey_;  // never recorded nor logged
    bool initialized_ = false;
    bool fill_[5] = {true, true, true, true, true};
    bool failNextDisplay_ = false;
    std::vector<PendingLoad> pending_;
    std::vector<std::string> ready_[5];
    std::string lastUnit_[5];
    std::optional<FullScreenAd> onScreen_;
    AdViewState banner_, mrec_;
    RecordLog calls_;
};

// --- analytics -----------------------------------------------------------------------

class LocalEventAnalytics final : public EventAnalyticsService {
  public:
    LocalEventAnalytics(RecordLog& log, Workers& workers, MainThreadQueue& queue)
        : log_(log), workers_(workers), queue_(queue) {}
    void LogEvent(const std::string& name, const std::vector<Parameter>& parameters) override;
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) override;
    void SetAnalyticsCollectionEnabled(bool enabled) override;
    void SetDependencyStatus(std::string name);
    bool CollectionEnabled() const;

  private:
    RecordLog& log_;
    Workers& workers_;
    MainThreadQueue& queue_;
    mutable std::mutex mutex_;
    DependencyStatus status_;
    bool collection_ = false;
};

class LocalDesignAnalytics final : public DesignAnalyticsService {
  public:
    explicit LocalDesignAnalytics(RecordLog& log) : log_(log) {}
    void Initialize() override;
    void SubscribeMaxImpressions() override;
    void NewDesignEvent(const std::string& eventId, std::optional<float> value) override;
    void NewProgressionEvent(ProgressionStatus status, const std::string& progression,
                             int score) override;
    void NewAdEvent(AdAction action, AdKind kind, const std::string& network,
                    const std::string& placement) override;
    bool Initialized() const { return initialized_; }
    bool Subscribed() const { return subscribed_; }

  private:
    RecordLog& log_;
    bool initialized_ = false;
    bool subscribed_ = false;
};

// --- remote configuration -----------------------------------------------------------

enum class FetchScript { Success, Error, Throttled, Pending, Canceled };
bool ParseFetchScript(const std::string& word, FetchScript& out);

// Completions are posted to the game-thread queue. The fetched values come from
// SetRemoteValue (scripted) or from a JSON file read at each fetch (desktop).
class LocalRemoteConfig final : public RemoteConfigService {
  public:
    explicit LocalRemoteConfig(MainThreadQueue& queue) : queue_(queue) {}
    TaskHandle SetDefaultsAsync(const std::map<std::string, std::string>& defaults,
                                std::function<void()> done) override;
    TaskHandle FetchAsync(std::chrono::seconds maxCacheAge,
                          std::function<void(const PendingTask&)> done) override;
    ConfigInfo Info() const override;
    TaskHandle ActivateAsync(std::function<void(bool)> done) override;
    bool GetBoolean(const std::string& key) const override;

    void SetRemoteValue(const std::string& key, const std::string& value);
    void SetFetchOutcome(FetchScript outcome);
    // Desktop: values are read from this file when it exists.
    void SetSourceFile(std::filesystem::path file);
    int FetchCount() const;

  private:
    MainThreadQueue& queue_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> defaults_, remote_, fetched_, active_;
    ConfigInfo info_;
    FetchScript outcome_ = FetchScript::Success;
    std::optional<std::filesystem::path> file_;
    int fetches_ = 0;
};

// --- crash reporter and haptics -------------------------------------------------------

class LocalCrashReporter final : public CrashReporterService {
  public:
    // With a note path, a fatal signal while collection is on writes a short
    // note there before the process dies.
    explicit LocalCrashReporter(std::optional<std::filesystem::path> notePath = std::nullopt);
    ~LocalCrashReporter() override;
    LocalCrashReporter(const LocalCrashReporter&) = delete;
    LocalCrashReporter& operator=(const LocalCrashReporter&) = delete;
    void SetCrashlyticsCollectionEnabled(bool enabled) override;
    bool CollectionEnabled() const { return enabled_; }

  private:
    bool enabled_ = false;
    bool handlersInstalled_ = false;
};

// Keeps the kinds played since they were last taken, at most kKept of them
// (the oldest go first), so a run nobody reads stays the same size.
class RecordingHaptics final : public HapticsService {
  public:
    static constexpr size_t kKept = 256;
    void Play(HapticKind kind) override;
    Json Take();  // kinds played since the last Take (the newest kKept)
    std::vector<HapticKind> TakeKinds();
    uint64_t TotalPlayed() const;
    size_t Pending() const;

  private:
    mutable std::mutex mutex_;
    std::deque<HapticKind> pending_;
    uint64_t total_ = 0;
};

// --- the full sets a host installs --------------------------------------------------------

// The set the headless runner and the tests drive. Installs itself while it lives.
class ScriptedServices {
  public:
    explicit ScriptedServices(engine::Engine& engine);
    ~ScriptedServices();
    ScriptedServices(const ScriptedServices&) = delete;
    ScriptedServices& operator=(const ScriptedServices&) = delete;

    // After every frame: waits for worker threads, completes due loads, then
    // delivers the callbacks queued for the game thread.
    void AfterFrame();
    // A full-screen advert is on screen: no frame runs.
    bool Paused() const { return ads.OnScreen().has_value(); }

    Json TakeAnalytics() { return analyticsLog.Take(); }
    Json TakeAds() { return ads.Calls().Take(); }
    Json TakeHaptics() { return haptics.Take(); }

    MainThreadQueue queue;
    // A scripted run waits for its workers after every frame, so their work
    // runs inline: the same answers in the same frame, without starting a
    // thread (which on a busy machine costs more than the rest of a short run).
    Workers workers{true};
    RecordLog analyticsLog;
    LocalAdNetwork ads;
    LocalEventAnalytics eventAnalytics;
    LocalDesignAnalytics designAnalytics;
    LocalRemoteConfig remoteConfig;
    LocalCrashReporter crashReporter;
    RecordingHaptics haptics;

  private:
    ServiceSet Set() {
        return {&ads, &eventAnalytics, &designAnalytics, &remoteConfig, &crashReporter, &haptics};
    }
};

std::unique_ptr<ScriptedServices> InstallScripted(engine::Engine& engine);

// The set a desktop player meets. Installs itself while it lives. The host
// calls Tick once per host frame with the real time that passed, also while the
// game is paused (the sandbox advert counts down then).
class DesktopServices {
  public:
    // The save's own files live in `dataDir`; the analytics records, which
    // nothing of the game reads back, in `stateDir` (empty: `dataDir` too).
    DesktopServices(engine::Engine& engine, const std::filesystem::path& dataDir,
                    const std::filesystem::path& stateDir = {});
    ~DesktopServices();
    DesktopServices(const DesktopServices&) = delete;
    DesktopServices& operator=(const DesktopServices&) = delete;

    void Tick(double realSeconds);

    // What the host draws: the test advert on screen, the banner and MREC strips.
    LocalAdNetwork& Sandbox() { return ads; }
    // The host forwards a click on the advert's close control here.
    bool CloseAdvert() { return ads.Close(); }
    // Haptic kinds played since the last call, for the host to show.
    std::vector<HapticKind> TakeHaptics();

    MainThreadQueue queue;
    Workers workers;
    RecordLog eventLog;
    RecordLog designLog;
    LocalAdNetwork ads;
    LocalEventAnalytics eventAnalytics;
    LocalDesignAnalytics designAnalytics;
    LocalRemoteConfig remoteConfig;
    LocalCrashReporter crashReporter;
    RecordingHaptics haptics;

  private:
    ServiceSet Set() {
        return {&ads, &eventAnalytics, &designAnalytics, &remoteConfig, &crashReporter, &haptics};
    }
};

std::unique_ptr<DesktopServices> InstallDesktop(engine::Engine& engine,
                                                const std::filesystem::path& dataDir,
                                                const std::filesystem::path& stateDir = {});

// File names in the state directory (the analytics records) and in the data
// directory (the rest).
inline constexpr const char* kEventAnalyticsFile = "analytics_events.jsonl";
inline constexpr const char* kDesignAnalyticsFile = "analytics_design.jsonl";
inline constexpr const char* kRemoteConfigFile = "remote_config.json";
inline constexpr const char* kCrashNoteFile = "crash_note.txt";

}  // namespace services
