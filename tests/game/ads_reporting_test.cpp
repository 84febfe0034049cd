/*
 * Drives ad revenue, clicks, displays and gameplay events through the shared fixture, then reads
 * back what the analytics services recorded as JSON. A test first runs start-up with a chosen
 * dependency status, which decides whether analytics counts as loaded, and throws away what
 * start-up recorded. Then it makes a call and takes the records that call produced. Most calls
 * have two halves, a named event and a design record in that order, and the tests check which
 * halves go out in which state.
 */
#include <gtest/gtest.h>

#include "game/ads/game_analytics.h"
#include "game/ads_fixture.h"

using ads_test::AdsFixture;
using services::AdFormat;
using services::Json;

namespace {

// Adds one start-up helper to the ads fixture. Tests that need both start-up outcomes use the
// parameterised suite derived from it further down.
struct AdsReportingTest : AdsFixture {
    // Analytics start-up done (or failed) and every format set up.
    void StartUpWith(const std::string& deps) {
        // The status has to be in place before StartUp(), because the dependency check runs during
        // start-up.
        svc->eventAnalytics.SetDependencyStatus(deps);
        StartUp();
        // Drops what start-up itself recorded, such as the app_open event after a successful
        // check. Without this the size checks below would count it too.
        svc->TakeAnalytics();
    }
};

struct RevenueCase {
    AdFormat format;
    const char* network;
    // Copied into GameConstants::sendAdmobeRevData before the call; false switches the network
    // filter on.
    bool sendAdmobRevenue;
    bool reported;
};

TEST_F(AdsReportingTest, RevenueFilterIsCaseSensitiveAndAppliesToEveryFormat) {
    StartUpWith("Available");
    // With the flag false, a network whose name contains "AdMob" is dropped, so "Google AdMob" and
    // "AdMobNative" go as well. "admob" and "ADMOB" differ in case and are reported, and with the
    // flag true even "AdMob" is.
    const RevenueCase cases[] = {
        {AdFormat::Banner, "AdMob", false, false},
        {AdFormat::MRec, "Google AdMob", false, false},
        {AdFormat::Interstitial, "AdMob", false, false},
        {AdFormat::Rewarded, "AdMobNative", false, false},
        {AdFormat::AppOpen, "AdMob", false, false},
        {AdFormat::Banner, "admob", false, true},
        {AdFormat::AppOpen, "Unity Ads", false, true},
        {AdFormat::Interstitial, "AdMob", true, true},
        {AdFormat::MRec, "ADMOB", false, true},
    };
    for (const auto& c : cases) {
        // The flag is static and would carry over from the previous row, so each row sets it
        // again.
        GameConstants::sendAdmobeRevData = c.sendAdmobRevenue;
        svc->ads.ReportRevenue(c.format, c.network, 0.25);
        Json a = svc->TakeAnalytics();
        SCOPED_TRACE(std::string(services::ToString(c.format)) + " " + c.network);
        if (!c.reported) {
            // Filtered revenue must leave no record at all, not just a missing ad_impression.
            EXPECT_TRUE(a.empty());
            continue;
        }
        // At least one rather than exactly one, because a format may add an event after the
        // impression, as Rewarded does in the next test.
        ASSERT_GE(a.size(), 1u);
        EXPECT_EQ(a[0]["name"], "ad_impression");
        EXPECT_EQ(a[0]["params"]["ad_source"], c.network);
    }
}

TEST_F(AdsReportingTest, ImpressionParametersInOrderAndRewardedAddsItsOwnEvent) {
    StartUpWith("SomethingMissing");  // revenue is reported whatever the start-up said
    svc->ads.ReportRevenue(AdFormat::Rewarded, "UnityAds", 0.0125);
    Json a = svc->TakeAnalytics();
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0]["name"], "ad_impression");
    std::vector<std::string> keys;
    // Collects the names in stored order, so a reordered parameter fails even when its value is
    // right.
    for (auto& [k, v] : a[0]["params"].items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"ad_platform", "ad_source", "ad_unit_name",
                                              "ad_format", "value", "currency"}));
    EXPECT_EQ(a[0]["params"]["ad_platform"], "AppLovin");
    EXPECT_EQ(a[0]["params"]["ad_unit_name"], "rewarded-unit");
    // The revenue has to arrive as a JSON number with a fraction, not as text such as "0.0125".
    EXPECT_TRUE(a[0]["params"]["value"].is_number_float());
    EXPECT_DOUBLE_EQ(a[0]["params"]["value"].get<double>(), 0.0125);
    EXPECT_EQ(a[0]["params"]["currency"], "USD");
    // Comparing the whole object also catches an extra or missing field in the second event.
    EXPECT_EQ(a[1], (Json{{"service", "event"},
                          {"name", "RewardedRevenue"},
                          {"params", {{"RewardedUnitId", "rewarded-unit"}}}}));
}

// One row per clickable format. The value belongs to the event half; kind and placement belong to
// the design half.
struct ClickCase {
    AdFormat format;
    const char* value;
    const char* kind;
    const char* placement;
};

// One run per start-up outcome: the first scene is built once per run.
struct AdsReportingGateTest : AdsReportingTest, ::testing::WithParamInterface<bool> {};
// Bool() yields false and true, so each TEST_P of this suite runs twice, once with "Unavailable"
// and once with "Available".
INSTANTIATE_TEST_SUITE_P(Loaded, AdsReportingGateTest, ::testing::Bool());

TEST_P(AdsReportingGateTest, ClicksSendTheTableValuesAndOnlyTheDesignHalfBeforeAnalyticsIsLoaded) {
    // The spellings are not uniform and must stay as listed. An MRec click has the kind "Banner"
    // but its own placement, and a banner sends "BannerAds" in the event but "Banner_Ads" as
    // placement.
    const ClickCase cases[] = {
        {AdFormat::MRec, "MRECs_Ads", "Banner", "MRECs_Ads"},
        {AdFormat::Banner, "BannerAds", "Banner", "Banner_Ads"},
        {AdFormat::Interstitial, "InterstitialsAds", "Interstitial", "InterstitialAds"},
        {AdFormat::Rewarded, "RewardedAds", "RewardedVideo", "RewardedAds"},
    };
    const bool loaded = GetParam();
    StartUpWith(loaded ? "Available" : "Unavailable");
    {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.value);
            svc->ads.ReportClick(c.format, "Mintegral");
            Json a = svc->TakeAnalytics();
            // Loaded gives the event and then the design record. Not loaded gives the design
            // record alone.
            ASSERT_EQ(a.size(), loaded ? 2u : 1u);
            if (loaded) {
                EXPECT_EQ(a[0], (Json{{"service", "event"},
                                      {"name", "MaxAds"},
                                      {"params", {{"OnClicked", c.value}}}}));
            }
            // back() finds the design record in both runs: index 1 of two when loaded, index 0 of
            // one when not.
            EXPECT_EQ(a.back()["ad"], (Json{{"action", "Clicked"},
                                            {"kind", c.kind},
                                            {"network", "Mintegral"},
                                            {"placement", c.placement}}));
        }
    }
}

TEST_F(AdsReportingTest, DisplaysReportAfterClosingTheAppOpenGate) {
    StartUpWith("Available");
    // Set to true first, so that the false checked below can come only from showing the
    // interstitial.
    GameConstants::canShowAppOpenAd = true;
    GameConstants::canShowInterStitials = true;
    ads->ShowInterstitialAds();
    EXPECT_FALSE(GameConstants::canShowAppOpenAd);
    Json a = svc->TakeAnalytics();
    // One display yields an event and an ad record, in that order.
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0]["params"], (Json{{"OnDisplay", "InterstitialsAds"}}));
    EXPECT_EQ(a[1]["ad"]["action"], "Show");
    EXPECT_EQ(a[1]["ad"]["network"], "Sandbox");
}

// --- the gameplay catalogue ---------------------------------------------------------------

struct RowCase {
    const char* name;
    // The functions take no arguments, so a plain function pointer lets the loop call every row
    // alike.
    void (*send)();
    const char* event;
    const char* param;
    const char* value;
    const char* designId;
};

TEST_P(AdsReportingGateTest, ProgressionRowsAreGatedOnLoadedAndCarryTheLevelNumber) {
    using namespace game_analytics;
    // The two halves name the source differently. Most reward rows send "RewardedAds" in the event
    // but end the design id in "RewardBased"; the investment row uses "RewardBased" in both.
    const RowCase rows[] = {
        {"added cash", SendMachineAddedWithCash, "UserProgression", "MachineAdded", "CashBased",
         "MachineAdded:CashBased"},
        {"added reward", SendMachineAddedByReward, "UserProgression", "MachineAdded", "RewardedAds",
         "MachineAdded:RewardBased"},
        {"merged cash", SendMachineMergedWithCash, "UserProgression", "MachineMerged", "CashBased",
         "MachineMerged:CashBased"},
        {"merged reward", SendMachineMergedByReward, "UserProgression", "MachineMerged",
         "RewardedAds", "MachineMerged:RewardBased"},
        {"invest cash", SendInvestmentWithCash, "UserProgression", "Investment", "CashBased",
         "Investment:CashBased"},
        {"invest reward", SendInvestmentByReward, "UserProgression", "Investment", "RewardBased",
         "Investment:RewardBased"},
        {"speed", SendSpeedUpByReward, "UserProgression", "SpeedUp_2x", "RewardedAds",
         "SpeedUp_2x:RewardBased"},
        {"price", SendPriceUpByReward, "UserProgression", "PriceUp_2x", "RewardedAds",
         "PriceUp_2x:RewardBased"},
        {"autotap", SendAutoTapByReward, "UserProgression", "AutoTap", "RewardedAds",
         "AutoTap:RewardBased"},
    };
    const bool loaded = GetParam();
    StartUpWith(loaded ? "Available" : "Unavailable");
    {
        // Levels count from 0 here, so index 2 is the third level and the design value expected
        // below is 2 + 1 = 3.0.
        GameConstants::Instance().selectedLevel = 2;
        for (const auto& r : rows) {
            SCOPED_TRACE(r.name);
            r.send();
            Json a = svc->TakeAnalytics();
            ASSERT_EQ(a.size(), loaded ? 2u : 1u);
            if (loaded) {
                EXPECT_EQ(a[0], (Json{{"service", "event"},
                                      {"name", r.event},
                                      {"params", {{r.param, r.value}}}}));
            }
            EXPECT_EQ(a.back(), (Json{{"service", "design"}, {"id", r.designId}, {"value", 3.0}}));
        }
    }
}

TEST_F(AdsReportingTest, AchievementAndAdBlockRowsAreGatedOnTheActiveState) {
    StartUpWith("Unavailable");  // active, not loaded: both halves still go
    // Four calls with two halves each make eight records. Even indexes hold the events and odd
    // ones the design records, so call number n, from 0, fills 2n and 2n + 1.
    game_analytics::SendCashMilestone(4);
    game_analytics::SendCashAboveLevelPrice();
    // Item 1 is the "14 Day" offer at indexes 4 and 5. The completed ad-free offer that follows
    // reports "1 Day" at 6 and 7.
    game_analytics::SendAdBlockStoreItem(1);
    game_analytics::SendAdFreeOfferCompleted();
    Json a = svc->TakeAnalytics();
    ASSERT_EQ(a.size(), 8u);
    EXPECT_EQ(a[0]["params"], (Json{{"Cash", "1/4 of LevelPrice"}}));
    EXPECT_EQ(a[1], (Json{{"service", "design"}, {"id", "UserAchivement:Cash:1/4 of LevelPrice"}}));
    EXPECT_EQ(a[2]["params"], (Json{{"Cash", "More then LevelPrice"}}));
    EXPECT_EQ(
        a[4],
        (Json{{"service", "event"}, {"name", "AdBlock"}, {"params", {{"Duration", "14 Day"}}}}));
    EXPECT_EQ(a[5]["id"], "AdBlock:Duration:14 Day");
    EXPECT_EQ(a[7]["id"], "AdBlock:Duration:1 Day");

    // Disabling the splash component ends the active state. The event half then stops while the
    // design half still goes out, so the single record left is the design one.
    splash->SetEnabled(false);
    game_analytics::SendCashMilestone(3);
    a = svc->TakeAnalytics();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0]["id"], "UserAchivement:Cash:1/3 of LevelPrice");
}

TEST_F(AdsReportingTest, LevelCompletedSendsTheNumberOfTheLevelJustBought) {
    StartUpWith("Available");
    // The index has moved on by the time the event is sent. Index 1 is reported as 2, the number
    // of the level just completed, counted from 1.
    GameConstants::Instance().selectedLevel = 1;  // already advanced to the second level
    game_analytics::SendLevelCompleted();
    Json a = svc->TakeAnalytics();
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(
        a[0],
        (Json{{"service", "event"}, {"name", "LevelCompleted"}, {"params", {{"LevelNo", 2}}}}));
    // This design record has a progression, a status and a score in place of the id and value that
    // the other rows use.
    EXPECT_EQ(a[1], (Json{{"service", "design"},
                          {"progression", "LevelCompleted"},
                          {"status", "Complete"},
                          {"score", 2}}));
}

}  // namespace
