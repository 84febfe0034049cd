#pragma once
// The registry through which game code reaches the outside services a host
// installed for the run (kept in the current engine's session). Until a host
// installs a set, silent stand-ins answer (no adverts ever load, events go nowhere).
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/services/ad_mediation.h"
#include "platform/services/crash_reporter.h"
#include "platform/services/design_analytics.h"
#include "platform/services/event_analytics.h"
#include "platform/services/haptics.h"
#include "platform/services/remote_config.h"

namespace services {

// Hands work from any thread to the game thread. The host drains it once a
// frame on the game thread.
class MainThreadQueue {
  public:
    void Post(std::function<void()> fn);
    // Runs everything posted so far (and what that posts in turn).
    void Drain();
    // Runs what is posted so far, leaving what that posts for later.
    void DrainOnce();
    bool Empty() const;

  private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
};

// Worker threads that services start; joined by their owner. Built with
// CONFECTORY_NO_THREADS (a toolchain without threads), or made `inline`, the
// work runs at once on the calling thread: what it hands back still goes
// through the main-thread queue.
class Workers {
  public:
    Workers() = default;
    explicit Workers(bool runInline) : inline_(runInline) {}
    ~Workers() { JoinAll(); }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;
    void Run(std::function<void()> fn);
    void JoinAll();

  private:
    bool inline_ = false;
    std::mutex mutex_;
    std::vector<std::thread> threads_;
};

struct ServiceSet {
    AdMediationService* ads = nullptr;
    EventAnalyticsService* eventAnalytics = nullptr;
    DesignAnalyticsService* designAnalytics = nullptr;
    RemoteConfigService* remoteConfig = nullptr;
    CrashReporterService* crashReporter = nullptr;
    HapticsService* haptics = nullptr;
};

class Services {
  public:
    static AdMediationService& Ads();
    static EventAnalyticsService& EventAnalytics();
    static DesignAnalyticsService& DesignAnalytics();
    static RemoteConfigService& RemoteConfig();
    static CrashReporterService& CrashReporter();
    static HapticsService& Haptics() { return services::Haptics(); }

    // Installs a set in the current run (missing members fall back to the
    // stand-ins); the host keeps the services alive until Uninstall, which
    // removes the set if the current run still has it.
    static void Install(const ServiceSet& set);
    static void Uninstall(const ServiceSet& set);
};

}  // namespace services
