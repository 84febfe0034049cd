#include "platform/engine/wall_clock.h"

#include <cstdio>
#include <mutex>

#include "platform/engine/session.h"

namespace engine {
namespace {
// The run's clock. Outside any run (no engine) the system clock answers.
struct ClockState {
    bool simulated = false;
    WallClock::TimePoint base{};
    std::chrono::nanoseconds advanced{0};
};
ClockState* State() {
    Session* s = Session::CurrentOrNull();
    return s ? &s->Get<ClockState>() : nullptr;
}

bool InRange(int v, int lo, int hi) {
    return v >= lo && v <= hi;
}

std::optional<WallClock::TimePoint> Build(int year, int month, int day, int hour, int minute,
                                          int second) {
    if (!InRange(month, 1, 12) || !InRange(day, 1, 31) || !InRange(hour, 0, 23) ||
        !InRange(minute, 0, 59) || !InRange(second, 0, 60) || !InRange(year, 1900, 9999))
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    std::tm check = tm;
    auto t = WallClock::FromLocal(tm);
    std::tm back = WallClock::ToLocal(t);
    // Reject dates that mktime had to normalise (31 February and the like).
    if (back.tm_mday != check.tm_mday || back.tm_mon != check.tm_mon) return std::nullopt;
    return t;
}
}  // namespace

WallClock::TimePoint WallClock::Now() {
    ClockState* s = State();
    if (!s || !s->simulated) return std::chrono::system_clock::now();
    return s->base + std::chrono::duration_cast<std::chrono::system_clock::duration>(s->advanced);
}

void WallClock::Set(TimePoint at) {
    if (ClockState* s = State()) {
        s->simulated = true;
        s->base = at;
        s->advanced = std::chrono::nanoseconds{0};
    }
}

void WallClock::UseSystem() {
    if (ClockState* s = State()) s->simulated = false;
}

void WallClock::AdvanceReal(std::chrono::nanoseconds dt) {
    if (ClockState* s = State()) s->advanced += dt;
}

bool WallClock::IsSimulated() {
    ClockState* s = State();
    return s && s->simulated;
}

// The C library's time zone is the process's: runs on several threads take
// turns at it (its own lock is one that race checkers cannot see).
namespace {
std::mutex& TimeZoneMutex() {
    static std::mutex m;
    return m;
}
}  // namespace

std::tm WallClock::ToLocal(TimePoint t) {
    std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    std::lock_guard lock(TimeZoneMutex());
    localtime_r(&tt, &tm);
    return tm;
}

WallClock::TimePoint WallClock::FromLocal(std::tm local) {
    local.tm_isdst = -1;
    std::time_t tt;
    {
        std::lock_guard lock(TimeZoneMutex());
        tt = std::mktime(&local);
    }
    return std::chrono::system_clock::from_time_t(tt);
}

std::string WallClock::Format(TimePoint t) {
    std::tm tm = ToLocal(t);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

std::optional<WallClock::TimePoint> WallClock::Parse(const std::string& text) {
    int mo, d, y, h, mi, s;
    char tail;
    if (std::sscanf(text.c_str(), "%2d/%2d/%4d %2d:%2d:%2d%c", &mo, &d, &y, &h, &mi, &s, &tail) !=
        6)
        return std::nullopt;
    return Build(y, mo, d, h, mi, s);
}

std::optional<WallClock::TimePoint> WallClock::ParseIso(const std::string& text) {
    int y, mo, d, h, mi, s;
    char tail;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) !=
        6)
        return std::nullopt;
    return Build(y, mo, d, h, mi, s);
}

}  // namespace engine
