// Stored dates: the forms a save may hold, impossible dates refused, and
// comparisons that stay right up to the year 9999.
#include "platform/engine/wall_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using engine::WallClock;

// Local times of these tests are read in UTC, so an offset is plain to see.
struct WallClockTest : ::testing::Test {
    std::string oldTz;
    bool hadTz = false;
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) {
            hadTz = true;
            oldTz = tz;
        }
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override {
        if (hadTz)
            setenv("TZ", oldTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
};

TEST_F(WallClockTest, ReadsTheFormsAStoredDateMayHold) {
    struct Case {
        const char* text;
        const char* ours;  // nullptr: not a date
    };
    const Case cases[] = {
        {"12/22/2026 21:00:00", "12/22/2026 21:00:00"},
        {"  12/22/2026 21:00:00\n", "12/22/2026 21:00:00"},
        {"12/22/2026 9:00:00 PM", "12/22/2026 21:00:00"},
        {"12/22/2026 9:00:00 pm", "12/22/2026 21:00:00"},
        {"1/2/2027 12:05:09 AM", "01/02/2027 00:05:09"},
        {"1/2/2027 12:05:09 PM", "01/02/2027 12:05:09"},
        {"12/22/2026 9:00:00\xE2\x80\xAFPM", "12/22/2026 21:00:00"},
        {"2026-12-22T21:00:00", "12/22/2026 21:00:00"},
        {"2026-12-22 21:00:00", "12/22/2026 21:00:00"},
        {"2026-12-22T21:00:00.1234567", "12/22/2026 21:00:00"},
        {"2026-12-22T21:00:00Z", "12/22/2026 21:00:00"},
        {"2026-12-22T21:00:00+02:00", "12/22/2026 19:00:00"},
        {"2026-12-22T21:00:00-0130", "12/22/2026 22:30:00"},
        {"12/31/9999 23:59:59", "12/31/9999 23:59:59"},
        {"9999-12-31T23:59:59", "12/31/9999 23:59:59"},
        {"02/29/2028 10:00:00", "02/29/2028 10:00:00"},
        {"02/29/2027 10:00:00", nullptr},
        {"04/31/2026 10:00:00", nullptr},
        {"13/01/2026 10:00:00", nullptr},
        {"12/22/2026 24:00:00", nullptr},
        {"12/22/2026 13:00:00 PM", nullptr},
        {"12/22/2026 0:00:00 AM", nullptr},
        {"12/22/10000 21:00:00", nullptr},
        {"12/22/2026 21:00", nullptr},
        {"22.12.2026 21:32", nullptr},
        {"2026-12-22T21:00:00+25:00", nullptr},
        {"2026-12-22T21:00:00 junk", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto read = WallClock::ParseDate(c.text);
        if (!c.ours) {
            EXPECT_FALSE(read.has_value());
            continue;
        }
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(WallClock::FormatDate(*read), c.ours);
    }
}

TEST_F(WallClockTest, DatesCompareWithNowForAnyYear) {
    const auto now = *WallClock::ParseIso("2026-12-22T21:00:00");
    struct Case {
        const char* text;
        bool before;
    };
    const Case cases[] = {
        {"12/22/2026 20:59:59", true},  {"12/22/2026 21:00:00", false},
        {"12/22/2026 21:00:01", false}, {"01/01/2262 00:00:00", false},
        {"04/12/2262 00:00:00", false}, {"12/31/9999 23:59:59", false},
        {"01/01/1900 00:00:00", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto date = WallClock::ParseDate(c.text);
        ASSERT_TRUE(date.has_value());
        EXPECT_EQ(WallClock::IsBefore(*date, now), c.before);
    }
    // A moment within the second after the date is later than it.
    EXPECT_TRUE(WallClock::IsBefore(WallClock::ToSeconds(now), now + std::chrono::milliseconds(1)));
    // Whole local days, with the clock time kept.
    EXPECT_EQ(WallClock::FormatDate(WallClock::AddLocalDays(WallClock::ToSeconds(now), 14)),
              "01/05/2027 21:00:00");
    // The runner's clock takes only what the nanosecond clock holds.
    EXPECT_FALSE(WallClock::ParseIso("9999-12-31T23:59:59").has_value());
}

}  // namespace
