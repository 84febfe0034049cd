#pragma once
// The local wall clock the game reads (ad-free deadlines), one per run (in the
// current engine's session; outside any run it is the system clock). Tests and
// the runner can set a run's clock; it then runs on with the real time that passes.
#include <chrono>
#include <ctime>
#include <optional>
#include <string>

namespace engine {

class WallClock {
  public:
    using TimePoint = std::chrono::system_clock::time_point;

    static TimePoint Now();
    // From now on Now() starts at `at` and advances with AdvanceReal().
    static void Set(TimePoint at);
    // Back to the system clock.
    static void UseSystem();
    // Hosts that run on simulated real time (the headless runner) report it here.
    static void AdvanceReal(std::chrono::nanoseconds dt);
    static bool IsSimulated();

    // Local broken-down time and back.
    static std::tm ToLocal(TimePoint t);
    static TimePoint FromLocal(std::tm local);

    // The one fixed text form of a local date and time: "MM/DD/YYYY HH:MM:SS".
    static std::string Format(TimePoint t);
    // Parses Format's text; nullopt when the text is not in that form.
    static std::optional<TimePoint> Parse(const std::string& text);
    // Parses "YYYY-MM-DDTHH:MM:SS" (local time).
    static std::optional<TimePoint> ParseIso(const std::string& text);
};

}  // namespace engine
