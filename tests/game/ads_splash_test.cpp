/*
 * Checks the splash start-up: a dependency check on a worker thread, its answer handled on the
 * game thread, then the remote configuration fetch and its activation. The tests move work along
 * by hand, joining workers and draining the queue, to see the state between the stages. They read
 * the result from the log, the service doubles and the static revenue flag.
 */
#include <gtest/gtest.h>

#include "game/ads_fixture.h"

using ads_test::AdsFixture;
using services::Json;

namespace {

struct SplashTest : AdsFixture {
    // Returns the text of every captured line, whatever its level.
    std::vector<std::string> InfoLines() const {
        std::vector<std::string> out;
        for (auto& l : log.Lines()) out.push_back(l.text);
        return out;
    }
    // rfind with position 0 can match only at the start of the line, so this is a starts-with
    // test.
    bool HasLineStarting(const std::string& prefix) const {
        for (auto& l : log.Lines())
            if (l.text.rfind(prefix, 0) == 0) return true;
        return false;
    }
};

TEST_F(SplashTest, SuccessfulStartUpAppliesTheRemoteFlagOnlyAfterActivation) {
    // Set before the scene is built, so the value is there when start-up fetches it.
    svc->remoteConfig.SetRemoteValue("sendAdmobeRevData", "false");
    BuildFirstScene();
    engine.Step(ads_test::kFrame);  // Start runs; the check runs on its thread
    // Waits for the check to finish on its thread. Its answer is now queued but not yet handled,
    // which is why firebaseLoaded is still false.
    svc->workers.JoinAll();
    EXPECT_FALSE(splash->firebaseLoaded);  // its answer waits for the game thread
    // One pass handles the check's answer but leaves the later fetch and activation work queued,
    // so the flag still has its default below.
    svc->queue.DrainOnce();
    EXPECT_TRUE(splash->firebaseLoaded);
    EXPECT_TRUE(GameConstants::sendAdmobeRevData);  // the default until activation
    EXPECT_EQ(engine.sleepTimeout, -1);
    EXPECT_TRUE(svc->designAnalytics.Initialized());
    EXPECT_TRUE(svc->designAnalytics.Subscribed());
    EXPECT_TRUE(svc->eventAnalytics.CollectionEnabled());
    EXPECT_TRUE(svc->crashReporter.CollectionEnabled());
    Json a = svc->TakeAnalytics();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0]["name"], "app_open");
    EXPECT_TRUE(a[0]["params"].empty());

    // Runs the remaining work through to activation, which finally applies the remote "false".
    svc->queue.Drain();
    EXPECT_FALSE(GameConstants::sendAdmobeRevData);
    EXPECT_TRUE(log.Contains("RemoteConfig configured and ready!"));
    EXPECT_TRUE(log.Contains("Fetch completed successfully!"));
    EXPECT_TRUE(HasLineStarting("Remote data loaded and ready (last fetch time "));
    // Being the last line shows that the flag is logged after the fetch and activation lines.
    EXPECT_EQ(log.Lines().back().text, "can Send admobe rev Data =False");
    EXPECT_EQ(svc->remoteConfig.FetchCount(), 1);

    // From now on revenue of the filtered network is not reported.
    svc->ads.ReportRevenue(services::AdFormat::Banner, "AdMob", 0.1);
    EXPECT_TRUE(svc->TakeAnalytics().empty());
}

TEST_F(SplashTest, FailedDependencyCheckLogsTheStatusAndStillSwitchesCollectionOn) {
    svc->eventAnalytics.SetDependencyStatus("UnavailableUpdaterequired");
    BuildFirstScene();
    Frames(3);
    EXPECT_FALSE(splash->firebaseLoaded);
    EXPECT_EQ(log.Lines().front(), (engine::LogLine{engine::LogLevel::Error,
                                                    "Could not resolve all Firebase dependencies: "
                                                    "UnavailableUpdaterequired"}));
    EXPECT_TRUE(svc->TakeAnalytics().empty());  // no app-open event
    EXPECT_TRUE(svc->eventAnalytics.CollectionEnabled());
    EXPECT_TRUE(svc->crashReporter.CollectionEnabled());
    // A failed check ends the remote configuration path before any fetch, so the flag keeps its
    // default true.
    EXPECT_EQ(svc->remoteConfig.FetchCount(), 0);
    EXPECT_FALSE(log.Contains("RemoteConfig configured and ready!"));
    EXPECT_TRUE(GameConstants::sendAdmobeRevData);
}

// The first line is compared whole, the second just by its beginning.
struct FetchCase {
    const char* outcome;
    const char* first;
    const char* second;  // a prefix
};

struct SplashFetchTest : SplashTest, ::testing::WithParamInterface<FetchCase> {};

TEST_P(SplashFetchTest, EachOutcomeLogsItsLinesAndKeepsTheFlag) {
    const FetchCase& c = GetParam();
    services::FetchScript script;
    ASSERT_TRUE(services::ParseFetchScript(c.outcome, script));
    svc->remoteConfig.SetFetchOutcome(script);
    // Every outcome has a remote "false" on offer, so a flag that is still true shows that no
    // activation took place.
    svc->remoteConfig.SetRemoteValue("sendAdmobeRevData", "false");
    BuildFirstScene();
    Frames(3);
    std::vector<std::string> fetchLines;
    // Keeps just the lines that report the fetch, so other start-up lines do not disturb the count
    // of two.
    for (auto& l : InfoLines())
        if (l.rfind("Fetch", 0) == 0 || l.rfind("Latest", 0) == 0 || l.rfind("Remote data", 0) == 0)
            fetchLines.push_back(l);
    ASSERT_EQ(fetchLines.size(), 2u);
    EXPECT_EQ(fetchLines[0], c.first);
    EXPECT_EQ(fetchLines[1].rfind(c.second, 0), 0u) << fetchLines[1];
    EXPECT_TRUE(GameConstants::sendAdmobeRevData);
}

// "error" and "throttled" share their first line and differ in the second. "pending" reports
// completion first and yet must leave the flag alone.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, SplashFetchTest,
    ::testing::Values(
        FetchCase{"canceled", "Fetch canceled.", "Latest Fetch call still pending."},
        FetchCase{"error", "Fetch encountered an error.", "Fetch failed for unknown reason"},
        FetchCase{"throttled", "Fetch encountered an error.", "Fetch throttled until "},
        FetchCase{"pending", "Fetch completed successfully!", "Latest Fetch call still pending."}));

}  // namespace
