#include "platform/engine/wall_clock.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <mutex>
#include <string_view>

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

// The C library's time zone is the process's: runs on several threads take
// turns at it (its own lock is one that race checkers cannot see).
std::mutex& TimeZoneMutex() {
    static std::mutex m;
    return m;
}
std::tm* LocalTimeR(const std::time_t* tt, std::tm* tm) {
    std::lock_guard lock(TimeZoneMutex());
    return ::localtime_r(tt, tm);
}
std::time_t MkTime(std::tm* tm) {
    std::lock_guard lock(TimeZoneMutex());
    return std::mktime(tm);
}

// Where time_t has 64 bits the C library converts local dates up to 9999
// itself. Where it has only 32 (the browser build), dates past 2038 are
// converted with the zone offset of the nearest moment time_t can hold.
constexpr bool kWideTime = sizeof(std::time_t) >= 8;

int64_t ZoneOffsetAt(int64_t utcSeconds) {
    constexpr int64_t lo = std::numeric_limits<int32_t>::min() + 86'400LL;
    constexpr int64_t hi = std::numeric_limits<int32_t>::max() - 86'400LL;
    auto tt = static_cast<std::time_t>(std::clamp(utcSeconds, lo, hi));
    std::tm tm{};
    LocalTimeR(&tt, &tm);
    return static_cast<int64_t>(tm.tm_gmtoff);
}

// Local calendar fields of a moment, through the zone offset (narrow time_t only).
[[maybe_unused]] std::tm NarrowLocalOf(int64_t utcSeconds) {
    using namespace std::chrono;
    const int64_t local = utcSeconds + ZoneOffsetAt(utcSeconds);
    int64_t days = local / 86'400;
    int64_t rest = local % 86'400;
    if (rest < 0) {
        rest += 86'400;
        --days;
    }
    const year_month_day date{sys_days{std::chrono::days{days}}};
    std::tm tm{};
    tm.tm_year = static_cast<int>(date.year()) - 1900;
    tm.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
    tm.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
    tm.tm_hour = static_cast<int>(rest / 3600);
    tm.tm_min = static_cast<int>(rest / 60 % 60);
    tm.tm_sec = static_cast<int>(rest % 60);
    return tm;
}

// Seconds since the epoch of local calendar fields (narrow time_t only); the
// fields may run over (a day of 32 is the next month's first).
[[maybe_unused]] int64_t NarrowFromLocal(const std::tm& tm) {
    using namespace std::chrono;
    const year_month_day first{year{tm.tm_year + 1900} / 1 / 1};
    const auto month = year_month{first.year(), std::chrono::month{1}} + months{tm.tm_mon};
    const int64_t days = sys_days{month / 1}.time_since_epoch().count() + tm.tm_mday - 1;
    const int64_t asUtc = days * 86'400 + tm.tm_hour * 3600LL + tm.tm_min * 60LL + tm.tm_sec;
    return asUtc - ZoneOffsetAt(asUtc);
}

bool InRange(int v, int lo, int hi) {
    return v >= lo && v <= hi;
}

struct DateFields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // Minutes east of UTC when the text gives an offset; local time otherwise.
    std::optional<int> offsetMinutes;
};

// Reads a text left to right; every step says whether it matched.
class Scanner {
  public:
    explicit Scanner(std::string_view text) : s_(text) {}
    // Between `least` and `most` decimal digits.
    bool Number(int least, int most, int& out) {
        int n = 0;
        int v = 0;
        while (n < most && i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') {
            v = v * 10 + (s_[i_] - '0');
            ++i_;
            ++n;
        }
        out = v;
        return n >= least;
    }
    bool Is(char c) {
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    // A blank: a space, or the no-break spaces some date formats put before AM and PM.
    bool Blank() {
        for (std::string_view b : {std::string_view(" "), std::string_view("\xC2\xA0"),
                                   std::string_view("\xE2\x80\xAF")})
            if (s_.substr(i_, b.size()) == b) {
                i_ += b.size();
                return true;
            }
        return false;
    }
    bool Word(std::string_view w) {
        if (s_.size() - i_ < w.size()) return false;
        for (size_t k = 0; k < w.size(); ++k) {
            char c = s_[i_ + k];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            if (c != w[k]) return false;
        }
        i_ += w.size();
        return true;
    }
    bool AtEnd() const { return i_ == s_.size(); }
    size_t Mark() const { return i_; }
    void Back(size_t mark) { i_ = mark; }

  private:
    std::string_view s_;
    size_t i_ = 0;
};

// "M/D/YYYY H:MM:SS", with an optional AM or PM after the time.
std::optional<DateFields> ReadSlashForm(std::string_view text) {
    Scanner in(text);
    DateFields f;
    if (!(in.Number(1, 2, f.month) && in.Is('/') && in.Number(1, 2, f.day) && in.Is('/') &&
          in.Number(4, 4, f.year) && in.Blank() && in.Number(1, 2, f.hour) && in.Is(':') &&
          in.Number(2, 2, f.minute) && in.Is(':') && in.Number(2, 2, f.second)))
        return std::nullopt;
    if (in.AtEnd()) return f;
    size_t mark = in.Mark();
    if (!in.Blank()) in.Back(mark);
    bool pm = false;
    if (in.Word("PM"))
        pm = true;
    else if (!in.Word("AM"))
        return std::nullopt;
    if (!in.AtEnd() || !InRange(f.hour, 1, 12)) return std::nullopt;
    f.hour = f.hour % 12 + (pm ? 12 : 0);
    return f;
}

// "YYYY-MM-DDTHH:MM:SS[.fff][Z|+HH:MM|-HH:MM]" (a blank may stand for the T).
std::optional<DateFields> ReadIsoForm(std::string_view text) {
    Scanner in(text);
    DateFields f;
    if (!(in.Number(4, 4, f.year) && in.Is('-') && in.Number(2, 2, f.month) && in.Is('-') &&
          in.Number(2, 2, f.day) && (in.Is('T') || in.Is(' ')) && in.Number(2, 2, f.hour) &&
          in.Is(':') && in.Number(2, 2, f.minute) && in.Is(':') && in.Number(2, 2, f.second)))
        return std::nullopt;
    int fraction = 0;
    // The fraction of a second is read and dropped: dates count whole seconds.
    if (in.Is('.') || in.Is(',')) {
        if (!in.Number(1, 1, fraction)) return std::nullopt;
        while (in.Number(1, 1, fraction)) {
        }
    }
    if (in.Is('Z')) {
        f.offsetMinutes = 0;
    } else if (bool plus = in.Is('+'); plus || in.Is('-')) {
        int h = 0, m = 0;
        if (!in.Number(2, 2, h)) return std::nullopt;
        in.Is(':');
        if (!in.Number(2, 2, m) || !InRange(h, 0, 23) || !InRange(m, 0, 59)) return std::nullopt;
        f.offsetMinutes = (plus ? 1 : -1) * (h * 60 + m);
    }
    if (!in.AtEnd()) return std::nullopt;
    return f;
}

std::optional<WallClock::Seconds> FieldsToSeconds(const DateFields& f) {
    using namespace std::chrono;
    if (!InRange(f.year, 1, 9999) || !InRange(f.hour, 0, 23) || !InRange(f.minute, 0, 59) ||
        !InRange(f.second, 0, 60))
        return std::nullopt;
    const year_month_day date{year{f.year}, month{static_cast<unsigned>(f.month)},
                              day{static_cast<unsigned>(f.day)}};
    if (!date.ok()) return std::nullopt;
    if (f.offsetMinutes) {
        return sys_days{date} + hours{f.hour} + minutes{f.minute - *f.offsetMinutes} +
               seconds{f.second};
    }
    std::tm tm{};
    tm.tm_year = f.year - 1900;
    tm.tm_mon = f.month - 1;
    tm.tm_mday = f.day;
    tm.tm_hour = f.hour;
    tm.tm_min = f.minute;
    tm.tm_sec = f.second;
    tm.tm_isdst = -1;
    if constexpr (!kWideTime) return WallClock::Seconds{seconds{NarrowFromLocal(tm)}};
    std::time_t tt = MkTime(&tm);
    if (tt == static_cast<std::time_t>(-1) && !(f.year == 1969 || f.year == 1970))
        return std::nullopt;
    return WallClock::Seconds{seconds{static_cast<int64_t>(tt)}};
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

std::tm LocalOf(WallClock::Seconds t) {
    if constexpr (!kWideTime) return NarrowLocalOf(t.time_since_epoch().count());
    std::time_t tt = static_cast<std::time_t>(t.time_since_epoch().count());
    std::tm tm{};
    LocalTimeR(&tt, &tm);
    return tm;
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

std::tm WallClock::ToLocal(TimePoint t) {
    std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    LocalTimeR(&tt, &tm);
    return tm;
}

WallClock::TimePoint WallClock::FromLocal(std::tm local) {
    local.tm_isdst = -1;
    std::time_t tt = MkTime(&local);
    return std::chrono::system_clock::from_time_t(tt);
}

std::string WallClock::Format(TimePoint t) {
    return FormatDate(ToSeconds(t));
}

std::string WallClock::FileStamp(TimePoint t) {
    const std::tm tm = ToLocal(t);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

std::string WallClock::FormatDate(Seconds t) {
    std::tm tm = LocalOf(t);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

WallClock::Seconds WallClock::AddLocalDays(Seconds t, int days) {
    // The same clock time on the local calendar, whatever daylight-saving
    // change lies in between.
    std::tm local = LocalOf(t);
    local.tm_mday += days;
    local.tm_isdst = -1;
    if constexpr (!kWideTime) return Seconds{std::chrono::seconds{NarrowFromLocal(local)}};
    return Seconds{std::chrono::seconds{static_cast<int64_t>(MkTime(&local))}};
}

std::optional<WallClock::Seconds> WallClock::ParseDate(const std::string& text) {
    std::string_view trimmed = TrimBlanks(text);
    if (auto f = ReadSlashForm(trimmed)) return FieldsToSeconds(*f);
    if (auto f = ReadIsoForm(trimmed)) return FieldsToSeconds(*f);
    return std::nullopt;
}

bool WallClock::IsBefore(Seconds t, TimePoint now) {
    // Compared in seconds, so a date far beyond the nanosecond clock's end
    // stays in the future.
    const Seconds whole = ToSeconds(now);
    return t < whole || (t == whole && now > TimePoint(whole.time_since_epoch()));
}

std::optional<WallClock::TimePoint> WallClock::ParseIso(const std::string& text) {
    auto f = ReadIsoForm(TrimBlanks(text));
    if (!f) return std::nullopt;
    auto t = FieldsToSeconds(*f);
    // Within the nanosecond clock's range of about 292 years either side of 1970.
    constexpr int64_t kLimit = 9'000'000'000;
    if (!t || t->time_since_epoch().count() > kLimit || t->time_since_epoch().count() < -kLimit)
        return std::nullopt;
    return TimePoint(std::chrono::duration_cast<TimePoint::duration>(t->time_since_epoch()));
}

}  // namespace engine
