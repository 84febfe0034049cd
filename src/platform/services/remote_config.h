#pragma once
// Remote configuration: defaults, a fetch with a cache age, the info record,
// activation and boolean values. Every completion reaches the game on the game
// thread.
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace services {

enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { Invalid, Throttled, Error };

struct ConfigInfo {
    LastFetchStatus lastFetchStatus = LastFetchStatus::Pending;
    FetchFailureReason lastFetchFailureReason = FetchFailureReason::Invalid;
    std::chrono::system_clock::time_point fetchTime{};
    std::chrono::system_clock::time_point throttledEndTime{};
};

// How the fetch operation itself ended (apart from what the info record says).
enum class TaskOutcome { Completed, Canceled, Faulted };

// A pending operation: done once its completion has been delivered.
struct PendingTask {
    std::atomic<bool> completed{false};
    std::atomic<TaskOutcome> outcome{TaskOutcome::Completed};
    bool IsCanceled() const { return completed && outcome == TaskOutcome::Canceled; }
    bool IsFaulted() const { return completed && outcome == TaskOutcome::Faulted; }
};
using TaskHandle = std::shared_ptr<PendingTask>;

class RemoteConfigService {
  public:
    virtual ~RemoteConfigService() = default;
    virtual TaskHandle SetDefaultsAsync(const std::map<std::string, std::string>& defaults,
                                        std::function<void()> done) = 0;
    virtual TaskHandle FetchAsync(std::chrono::seconds maxCacheAge,
                                  std::function<void(const PendingTask&)> done) = 0;
    virtual ConfigInfo Info() const = 0;
    virtual TaskHandle ActivateAsync(std::function<void(bool activated)> done) = 0;
    // The active value of a key ("true"/"1"/"yes"/"on" read as true).
    virtual bool GetBoolean(const std::string& key) const = 0;
};

bool ParseConfigBoolean(const std::string& text);

}  // namespace services
