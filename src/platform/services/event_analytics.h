#pragma once
// Event analytics: named events with named text, integer or float parameters,
// the predefined app-open event, the dependency check and the collection switch.
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace services {

struct Parameter {
    std::string name;
    std::variant<std::string, int64_t, double> value;
};

// The outcome of the dependency check: "Available" or the name of a failure.
struct DependencyStatus {
    static constexpr const char* kAvailable = "Available";
    std::string name = kAvailable;
    bool Available() const { return name == kAvailable; }
};

class EventAnalyticsService {
  public:
    virtual ~EventAnalyticsService() = default;

    static constexpr const char* kEventAppOpen = "app_open";

    virtual void LogEvent(const std::string& name, const std::vector<Parameter>& parameters) = 0;
    void LogEvent(const std::string& name) { LogEvent(name, {}); }
    void LogEvent(const std::string& name, const std::string& param, const std::string& value) {
        LogEvent(name, {Parameter{param, value}});
    }
    void LogEvent(const std::string& name, const std::string& param, const char* value) {
        LogEvent(name, {Parameter{param, std::string(value)}});
    }
    void LogEvent(const std::string& name, const std::string& param, int32_t value) {
        LogEvent(name, {Parameter{param, int64_t{value}}});
    }
    void LogEvent(const std::string& name, const std::string& param, double value) {
        LogEvent(name, {Parameter{param, value}});
    }

    // The check itself runs on a worker thread; `done` runs on the game thread
    // (posted to its queue), like every other completion.
    virtual void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) = 0;
    virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
};

}  // namespace services
