/*
 * Brings up analytics, crash reporting and remote configuration as a chain of callbacks. The
 * dependency check leads to the defaults and a fetch, a successful fetch to an activation, and the
 * activation to one flag in GameConstants. A failed check or fetch is logged and its chain stops
 * there, leaving the flag as it stood. The callbacks hold an engine::Handle and test it before
 * touching the component, because it may be gone by the time they run.
 */
#include "game/shell/splash_manager.h"

#include "game/state/game_constants.h"
#include "platform/engine/log.h"
#include "platform/engine/wall_clock.h"
#include "platform/services/services.h"

using engine::Log;
using services::Services;

const engine::TypeInfo& SplashManager::StaticType() {
    static const engine::TypeInfo type{"SplashManager"};
    return type;
}

void SplashManager::Init() {
    engine::Engine::Current().sleepTimeout = -1;  // never sleep
    Services::DesignAnalytics().Initialize();
    Services::DesignAnalytics().SubscribeMaxImpressions();
    InitFirebase();
}

void SplashManager::InitFirebase() {
    Services::EventAnalytics().CheckAndFixDependenciesAsync(
        [self = engine::Handle<SplashManager>(this)](const services::DependencyStatus& status) {
            // On the game thread, perhaps after the component has gone.
            if (!self) return;
            if (!status.Available()) {
                Log::Error("Could not resolve all Firebase dependencies: " + status.name);
            } else {
                self->defaultAppKept_ = true;
                self->InitializeFirebaseRemoteConfig();
                // Set after the remote configuration is started, so code that sees true knows the
                // fetch was requested, though not that it has finished.
                self->firebaseLoaded = true;
                Services::EventAnalytics().LogEvent(services::EventAnalyticsService::kEventAppOpen);
            }
            // Reached on both branches: a failed dependency check still switches collection on.
            // Only a vanished component skips it.
            Services::EventAnalytics().SetAnalyticsCollectionEnabled(true);
            Services::CrashReporter().SetCrashlyticsCollectionEnabled(true);
        });
}

void SplashManager::InitializeFirebaseRemoteConfig() {
    // The key must match the one ApplyActivatedValues reads. The fetch below starts without
    // waiting for these defaults to be set.
    std::map<std::string, std::string> defaults{{"sendAdmobeRevData", "true"}};
    (void)Services::RemoteConfig().SetDefaultsAsync(
        defaults, [] { Log::Info("RemoteConfig configured and ready!"); });
    (void)FetchDataAsync();
}

services::TaskHandle SplashManager::FetchDataAsync() {
    engine::Handle<SplashManager> self(this);
    return Services::RemoteConfig().FetchAsync(std::chrono::seconds(0),
                                               [self](const services::PendingTask& task) {
                                                   if (self) self->FetchComplete(task);
                                               });
}

// The task's outcome only picks a log line; whether anything is activated depends on the service's
// lastFetchStatus.
void SplashManager::FetchComplete(const services::PendingTask& fetchTask) {
    if (fetchTask.IsCanceled())
        Log::Info("Fetch canceled.");
    else if (fetchTask.IsFaulted())
        Log::Info("Fetch encountered an error.");
    else
        Log::Info("Fetch completed successfully!");

    const services::ConfigInfo info = Services::RemoteConfig().Info();
    switch (info.lastFetchStatus) {
        case services::LastFetchStatus::Success: {
            engine::Handle<SplashManager> self(this);
            // Copied out because info is a local of this call and the activation may complete
            // after it returns.
            auto fetchTime = info.fetchTime;
            (void)Services::RemoteConfig().ActivateAsync([self, fetchTime](bool) {
                Log::Info("Remote data loaded and ready (last fetch time " +
                          engine::WallClock::Format(fetchTime) + ").");
                if (self) self->ApplyActivatedValues();
            });
            break;
        }
        case services::LastFetchStatus::Failure:
            switch (info.lastFetchFailureReason) {
                case services::FetchFailureReason::Throttled:
                    Log::Info("Fetch throttled until " +
                              engine::WallClock::Format(info.throttledEndTime));
                    break;
                case services::FetchFailureReason::Error:
                    Log::Info("Fetch failed for unknown reason");
                    break;
                default:
                    break;
            }
            break;
        case services::LastFetchStatus::Pending:
            Log::Info("Latest Fetch call still pending.");
            break;
    }
}

void SplashManager::ApplyActivatedValues() {
    // Read only after activation, since fetched values do not take effect before it. Until then
    // the flag keeps its initial true, which is also what a run without a successful fetch uses.
    GameConstants::sendAdmobeRevData = Services::RemoteConfig().GetBoolean("sendAdmobeRevData");
    Log::Info(std::string("can Send admobe rev Data =") +
              (GameConstants::sendAdmobeRevData ? "True" : "False"));
}
