#pragma once
// Start-up of the two analytics services, the crash reporter and the remote
// configuration. Kept for the whole run; later code reads `firebaseLoaded` and
// the enabled state through SplashManager::Instance().
#include <atomic>
#include <memory>
#include <mutex>

#include "game/scene/generic_singleton.h"
#include "platform/services/remote_config.h"

class SplashManager : public GenericSingletonClass<SplashManager> {
    CONFECTORY_COMPONENT(SplashManager)

  public:
    // Written once, false to true, by the dependency check's completion (on
    // the game thread, a frame or more after the check started).
    std::atomic<bool> firebaseLoaded{false};

    void Start() override { Init(); }

    // One fetch per run, asking for fresh values; completes on the game thread.
    services::TaskHandle FetchDataAsync();

  private:
    void Init();
    void InitFirebase();
    void InitializeFirebaseRemoteConfig();
    void FetchComplete(const services::PendingTask& fetchTask);
    void ApplyActivatedValues();

    bool defaultAppKept_ = false;
};
