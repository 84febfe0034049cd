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
    // "YYYYMMDD-HHMMSS" in local time, for file names that sort by time.
    static std::string FileStamp(TimePoint t);
    // Parses "YYYY-MM-DDTHH:MM:SS" (local time); nullopt outside the nanosecond
    // clock's range (1678 to 2262).
    static std::optional<TimePoint> ParseIso(const std::string& text);

    // A date and time to the second. Dates kept as text (the ad-free deadline)
    // use it: a count of seconds reaches the year 9999, where the nanosecond
    // clock ends in 2262.
    using Seconds = std::chrono::sys_seconds;
    static Seconds ToSeconds(TimePoint t) { return std::chrono::floor<std::chrono::seconds>(t); }
    // Whole local calendar days after `t` at the same clock time.
    static Seconds AddLocalDays(Seconds t, int days);
    // Format's text form for a date of any year from 1 to 9999.
    static std::string FormatDate(Seconds t);
    // Reads a local date and time in any of the forms a stored date may hold:
    //   "MM/DD/YYYY HH:MM:SS"      the form Format writes
    //   "M/D/YYYY h:mm:ss AM|PM"   12-hour clock (a phone's general form)
    //   "YYYY-MM-DDTHH:MM:SS"      ISO 8601, with optional fraction of a second
    //                              and optional "Z" or "+HH:MM" offset
    // Years 1 to 9999; nullopt for anything else (including impossible dates).
    static std::optional<Seconds> ParseDate(const std::string& text);
    // Strictly earlier than `now`, compared without overflow for any year.
    static bool IsBefore(Seconds t, TimePoint now);
};

}  // namespace engine
