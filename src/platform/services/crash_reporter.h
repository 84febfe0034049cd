#pragma once
// The crash reporter: only its collection switch is used by the game.
namespace services {

class CrashReporterService {
  public:
    virtual ~CrashReporterService() = default;
    virtual void SetCrashlyticsCollectionEnabled(bool enabled) = 0;
};

}  // namespace services
