/*
 * Checks the HUD's number texts by running tables of inputs through ScoreShow, IncomeText and
 * FormatTenths and comparing the returned strings exactly.
 */
#include "game/hud/score_show.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct AmountCase {
    int32_t amount;
    const char* text;
};

// Each suffix starts at 999 of the unit below, not at 1000: 998 stays plain while 999 is 0.9k, and
// 998999 is 998.9k while 999000 is 0.9M. The tenth is cut, not rounded (1999 gives 1.9k), and a
// zero tenth is dropped. Negative amounts get no suffix.
TEST(ScoreShowTest, FormatsEveryMagnitude) {
    const AmountCase cases[] = {
        {0, "0"},
        {998, "998"},
        {999, "0.9k"},
        {1000, "1k"},
        {1099, "1k"},
        {1100, "1.1k"},
        {1999, "1.9k"},
        {12345, "12.3k"},
        {99999, "99.9k"},
        {500000, "500k"},
        {998999, "998.9k"},
        {999000, "0.9M"},
        {999999, "0.9M"},
        {1000000, "1M"},
        {1500000, "1.5M"},
        {12345678, "12.3M"},
        {100000000, "100M"},
        {2147483647, "2.1B"},
        {-5, "-5"},
        {-5000, "-5000"},
    };
    for (const auto& c : cases) EXPECT_EQ(hud::ScoreShow(c.amount), c.text) << c.amount;
}

TEST(ScoreShowTest, LargeAmountsGoThroughTheNearestFloat) {
    // 999999999 is 1e9 as a float, so it never shows as 999.9M.
    EXPECT_EQ(hud::ScoreShow(999999999), "1B");
}

struct IncomeCase {
    float scale;
    const char* text;
};

TEST(IncomeTextTest, FollowsTheTimeScale) {
    // cashPerSecond 10 is the income at the idle scale: the text is the real
    // income per real second, a tap's scale 1 doubling it and no more.
    const IncomeCase cases[] = {{0.5f, "$ 10.0/Sec"},  {0.64f, "$ 12.8/Sec"}, {0.75f, "$ 15.0/Sec"},
                                {1.0f, "$ 20.0/Sec"},  {1.14f, "$ 22.8/Sec"}, {1.5f, "$ 30.0/Sec"},
                                {0.96f, "$ 19.2/Sec"}, {0.0f, "$ 0.0/Sec"}};
    // The expected value is twice the scale times the rate: 0.64 x 2 x 10 is 12.8.
    for (const auto& c : cases) EXPECT_EQ(hud::IncomeText(c.scale, 10.0f), c.text) << c.scale;
}

// Unlike ScoreShow this rounds: the tie 0.25 goes up to 0.3. A negative that rounds to zero loses
// its sign, so -0.04 reads 0.0.
TEST(IncomeTextTest, RoundsToTheNearestTenth) {
    const struct {
        float value;
        const char* text;
    } cases[] = {{0.0f, "0.0"},    {0.04f, "0.0"},    {0.05f, "0.1"},      {0.25f, "0.3"},
                 {9.96f, "10.0"},  {99.95f, "100.0"}, {1234.5f, "1234.5"}, {0.5467f, "0.5"},
                 {-2.36f, "-2.4"}, {-0.04f, "0.0"}};
    for (const auto& c : cases) EXPECT_EQ(hud::FormatTenths(c.value), c.text) << c.value;
}

}  // namespace
