/*
 * Drives the advert manager through its start-up, load retries, rewards, and the pause and resume
 * of the app, against scripted services that record the calls they get. The fixture's Frame steps
 * the engine and collects those calls. After a direct call to the manager, a test needs Collect
 * before it counts them. Much of the behaviour hangs on flags in GameConstants, which tests set by
 * hand before a show and read back after it. Waits are in game time, which stands still while a
 * full-screen advert is on.
 */
#include "game/ads/ads_manager.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/ads_fixture.h"

using ads_test::AdsFixture;
using services::AdFormat;

namespace {

struct AdsManagerTest : AdsFixture {};

TEST_F(AdsManagerTest, StartsTheServiceAndSetsUpTheFormatsOnceInitialised) {
    BuildFirstScene();
    // No frame has run yet, so this picks up just the two calls made while the scene was built.
    // The formats must wait for the service to report back.
    Collect();
    ASSERT_EQ(AdsManager::Instance.get(), ads);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].second["call"], "SetSdkKey");
    EXPECT_EQ(calls[1].second["call"], "InitializeSdk");
    EXPECT_TRUE(svc->ads.SdkKeySet());
    Frame();  // the service reports that it is initialised
    std::vector<std::string> order;
    for (auto& [t, c] : calls) order.push_back(c["call"].get<std::string>());
    EXPECT_EQ(order, (std::vector<std::string>{"SetSdkKey", "InitializeSdk", "CreateBanner",
                                               "CreateMRec", "LoadMRec", "LoadInterstitial",
                                               "LoadRewardedAd", "LoadAppOpenAd"}));
    EXPECT_EQ(calls[2].second["position"], "BottomCenter");
    EXPECT_EQ(calls[3].second["position"], "TopCenter");
    EXPECT_FALSE(svc->ads.Banner().showing);  // shown only by a level start
    // The key is a secret: it appears in no record and no log line.
    for (auto& [t, c] : calls) EXPECT_EQ(c.dump().find("very-secret-key"), std::string::npos);
    for (auto& l : log.Lines()) EXPECT_EQ(l.text.find("very-secret-key"), std::string::npos);
    // The loads asked for in the frame before are answered in this one.
    Frame();
    EXPECT_TRUE(svc->ads.IsInterstitialReady("inter-unit"));
    EXPECT_TRUE(svc->ads.IsRewardedAdReady("rewarded-unit"));
    EXPECT_TRUE(log.Contains("MRECs Loaded"));
}

TEST_F(AdsManagerTest, AppOpenGateOpensTwoSecondsAfterStart) {
    BuildFirstScene();
    WaitGame(1.9);
    EXPECT_FALSE(GameConstants::canShowAppOpenAd);
    EXPECT_FALSE(log.Contains("Enabling AppOpen Ads"));
    // 1.9 + 0.15 = 2.05 s, just past the two seconds. The log count shows that the gate is opened
    // once.
    WaitGame(0.15);
    EXPECT_TRUE(GameConstants::canShowAppOpenAd);
    EXPECT_EQ(log.Count("Enabling AppOpen Ads"), 1);
}

TEST_F(AdsManagerTest, LoadRetriesDoubleUpToSixtyFourSecondsAndResetOnSuccess) {
    // Set before start-up, so that the very first load fails and starts the chain of retries.
    svc->ads.SetFill(AdFormat::Interstitial, false);
    StartUp();
    // The seven waits add up to 190 s, so with the first load there are eight. The half second
    // covers frame rounding.
    WaitGame(2 + 4 + 8 + 16 + 32 + 64 + 64 + 0.5);
    auto times = TimesOf("LoadInterstitial");
    ASSERT_EQ(times.size(), 8u);
    // The delay is 2 to the power of the attempt number, held at 64 from the sixth attempt on.
    const double expected[] = {2, 4, 8, 16, 32, 64, 64};
    for (size_t i = 0; i < 7; ++i)
        EXPECT_NEAR(times[i + 1] - times[i], expected[i], 0.05) << "gap " << i;
    EXPECT_EQ(ads->RetryInterstitialAttempt(), 8);  // the eighth load has failed too
    // The rewarded format loaded at once: its counter is its own.
    EXPECT_EQ(Count("LoadRewardedAd"), 1);
    EXPECT_EQ(ads->RetryRewardedAttempt(), 0);

    // Next reload succeeds and resets the counter; the next failure waits 2 s again.
    svc->ads.SetFill(AdFormat::Interstitial, true);
    // Long enough for the pending 64 s retry to come round, and this time the load succeeds.
    WaitGame(64.5);
    EXPECT_EQ(ads->RetryInterstitialAttempt(), 0);
    ASSERT_TRUE(svc->ads.IsInterstitialReady("inter-unit"));
    GameConstants::canShowInterStitials = true;
    // The advert already loaded can still be shown. It is the reload after closing that fails,
    // which gives a first failure on a fresh counter.
    svc->ads.SetFill(AdFormat::Interstitial, false);
    ads->ShowInterstitialAds();
    ASSERT_TRUE(svc->ads.Close());
    Frame();  // the reload after closing fails
    double failedAt = engine.GameTime();
    size_t before = TimesOf("LoadInterstitial").size();
    WaitGame(2.05);
    auto after = TimesOf("LoadInterstitial");
    // Exactly one more load within 2.05 s. A counter that had not been reset would have waited 64
    // s.
    ASSERT_EQ(after.size(), before + 1);
    EXPECT_NEAR(after.back() - failedAt, 2.0, 0.05);
}

TEST_F(AdsManagerTest, RewardedFailuresDoNotLengthenTheInterstitialDelay) {
    svc->ads.SetFill(AdFormat::Rewarded, false);
    StartUp();
    // Loads at 0, 2, 6 and 14 s have failed by now, which makes four. The next would come 16 s
    // later.
    WaitGame(2 + 4 + 8 + 0.5);
    EXPECT_EQ(ads->RetryRewardedAttempt(), 4);
    svc->ads.SetFill(AdFormat::Interstitial, false);
    GameConstants::canShowInterStitials = true;
    ads->ShowInterstitialAds();
    ASSERT_TRUE(svc->ads.Close());
    Frame();
    // One failure of its own. A shared counter would stand at 5.
    EXPECT_EQ(ads->RetryInterstitialAttempt(), 1);
}

TEST_F(AdsManagerTest, RewardRunsTheLatestActionOnlyOnTheRewardEvent) {
    StartUp();
    GameConstants::canShowInterStitials = true;
    int first = 0, second = 0;
    ads->ShowRewardedAds([&] { ++first; });
    ASSERT_TRUE(svc->ads.OnScreen());
    EXPECT_TRUE(engine.Paused());
    EXPECT_FALSE(engine.Focused());
    EXPECT_FALSE(GameConstants::canShowInterStitials);
    // Called while the first advert is still on screen, so the reward that follows belongs to the
    // newer action.
    ads->ShowRewardedAds([&] { ++second; });  // replaces the stored action
    ASSERT_TRUE(svc->ads.GrantReward());
    // The action runs on the reward event, before the advert is closed, and the replaced one does
    // not run at all.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    ASSERT_TRUE(svc->ads.Close());
    EXPECT_FALSE(engine.Paused());
    EXPECT_TRUE(engine.Focused());
    EXPECT_EQ(log.Lines().back().text, "Application Pause =False");
    // Closing without the reward grants nothing; the action stays stored.
    Frames(2);
    // Shown and closed without a reward, so neither count may move.
    ads->ShowRewardedAds([&] { ++first; });
    ASSERT_TRUE(svc->ads.OnScreen());
    ASSERT_TRUE(svc->ads.Close());
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(AdsManagerTest, EachRewardRestartsTheTwentySecondInterstitialReset) {
    StartUp();
    ads->ShowRewardedAds([] {});
    ASSERT_TRUE(svc->ads.GrantReward());
    ASSERT_TRUE(svc->ads.Close());
    WaitGame(10);
    ads->ShowRewardedAds([] {});
    ASSERT_TRUE(svc->ads.GrantReward());
    ASSERT_TRUE(svc->ads.Close());
    // 25 s after the first reward but 15 s after the second, so the flag must still be down. The
    // last 5.1 s take it past 20 s from the second.
    WaitGame(15);  // the first reward's reset would have fired by now
    EXPECT_FALSE(GameConstants::canShowInterStitials);
    WaitGame(5.1);
    EXPECT_TRUE(GameConstants::canShowInterStitials);
}

TEST_F(AdsManagerTest, RewardWithNoActionStillReloadsAndSchedulesTheReset) {
    StartUp();
    // Fires the reward callback directly, with no show before it, so no action is stored and there
    // is nothing to run.
    svc->ads.Callbacks(AdFormat::Rewarded).onReceivedReward("rewarded-unit", {}, {});
    Collect();
    // One load from start-up and one from the reward.
    EXPECT_EQ(Count("LoadRewardedAd"), 2);
    EXPECT_TRUE(ads->IsInvoking("ResetInterstitialAdsCheck"));
}

TEST_F(AdsManagerTest, ShowRewardedWithNoAdReadyBlocksInterstitials) {
    svc->ads.SetFill(AdFormat::Rewarded, false);
    StartUp();
    GameConstants::canShowInterStitials = true;
    int granted = 0;
    ads->ShowRewardedAds([&] { ++granted; });
    EXPECT_FALSE(svc->ads.OnScreen());
    // The request itself lowers the flag, even though no advert came up, so the interstitial asked
    // for next never reaches the service.
    EXPECT_FALSE(GameConstants::canShowInterStitials);
    ads->ShowInterstitialAds();
    Collect();
    EXPECT_EQ(Count("ShowInterstitial"), 0);
    EXPECT_EQ(granted, 0);
}

TEST_F(AdsManagerTest, DisplayFailureChangesNothing) {
    StartUp();
    // An advert is ready here, so the show is attempted and then fails. That brings no reward, no
    // pause and no reload.
    svc->ads.FailNextDisplay();
    int granted = 0;
    ads->ShowRewardedAds([&] { ++granted; });
    Collect();
    EXPECT_FALSE(svc->ads.OnScreen());
    EXPECT_EQ(granted, 0);
    EXPECT_EQ(Count("LoadRewardedAd"), 1);  // no reload
    EXPECT_FALSE(GameConstants::canShowInterStitials);
    EXPECT_FALSE(engine.Paused());
}

TEST_F(AdsManagerTest, AdvertsOffShowNothingButMrecStillMovesAndHidesStillHide) {
    StartUp();
    GameConstants::canShowAds = false;
    GameConstants::canShowInterStitials = true;
    // Drops the start-up calls, so the order below holds just what these five requests sent.
    calls.clear();
    ads->ShowBannerAds();
    ads->ShowInterstitialAds();
    ads->ShowMRECsAds(services::AdViewPosition::Centered);
    ads->HideBannerAds();
    ads->HideMRECsAds();
    Collect();
    std::vector<std::string> order;
    for (auto& [t, c] : calls) order.push_back(c["call"].get<std::string>());
    // The banner and interstitial requests send nothing, while the MRec one still sends its
    // position. Hiding the MRec also loads the next one.
    EXPECT_EQ(order, (std::vector<std::string>{"UpdateMRecPosition", "HideBanner", "HideMRec",
                                               "LoadMRec"}));
    EXPECT_FALSE(log.Contains("MRECs Show"));
    EXPECT_TRUE(log.Contains("MRECs Hide"));
    EXPECT_FALSE(svc->ads.OnScreen());
}

TEST_F(AdsManagerTest, MrecShowLogsAndMovesFirst) {
    StartUp();
    calls.clear();
    ads->ShowMRECsAds(services::AdViewPosition::BottomCenter);
    Collect();
    ASSERT_EQ(calls.size(), 2u);
    // The position goes out before the show, so the advert does not appear in its old place first.
    EXPECT_EQ(calls[0].second["call"], "UpdateMRecPosition");
    EXPECT_EQ(calls[1].second["call"], "ShowMRec");
    EXPECT_TRUE(log.Contains("MRECs Show"));
    EXPECT_TRUE(svc->ads.MRec().showing);
}

TEST_F(AdsManagerTest, DebuggingWritesAnErrorLine) {
    StartUp();
    ads->Debugging();
    EXPECT_EQ(log.Lines().back(), (engine::LogLine{engine::LogLevel::Error, "Hello World"}));
}

// --- pause, resume and app-open adverts ------------------------------------------------------

TEST_F(AdsManagerTest, PauseLogsAndNeverAsksForAnAppOpenAd) {
    StartUp();
    // Waits until the gate is open, so that the empty call list is due to the pause itself and not
    // to a closed gate.
    WaitGame(2.1);
    calls.clear();
    engine.SetPaused(true);
    Collect();
    EXPECT_EQ(log.Lines().back().text, "Application Pause =True");
    EXPECT_TRUE(calls.empty());
    engine.SetPaused(false);
}

TEST_F(AdsManagerTest, ResumeWithinTwoSecondsOfStartDoesNotAskForAnAppOpenAd) {
    StartUp();
    calls.clear();
    engine.SetPaused(true);
    engine.SetPaused(false);
    Collect();
    EXPECT_EQ(log.Lines().back().text, "Application Pause =False");
    // The sum covers both outcomes of a resume, a show or a load: with the gate still closed there
    // is neither.
    EXPECT_EQ(Count("ShowAppOpenAd") + Count("LoadAppOpenAd"), 0);
}

TEST_F(AdsManagerTest, ResumeShowsAReadyAppOpenAdAndReportsIt) {
    StartUp();
    WaitGame(2.1);
    ASSERT_TRUE(svc->ads.IsAppOpenAdReady("appopen-unit"));
    // Discards the start-up events, so the two checked below come from this display.
    svc->TakeAnalytics();
    engine.SetPaused(true);
    engine.SetPaused(false);
    Collect();
    EXPECT_EQ(Count("ShowAppOpenAd"), 1);
    ASSERT_TRUE(svc->ads.OnScreen());
    EXPECT_EQ(svc->ads.OnScreen()->format, AdFormat::AppOpen);
    EXPECT_TRUE(GameConstants::canShowAppOpenAd);  // the app-open display leaves the gate alone
    auto a = svc->TakeAnalytics();
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0]["name"], "Ads_Impression");
    EXPECT_EQ(a[0]["params"], (services::Json{{"AdsType", "AppOpen"}}));
    EXPECT_EQ(a[1]["ad"]["network"], "AppLovin");  // whatever network served it
    EXPECT_EQ(a[1]["ad"]["placement"], "AppOpen");
    // Closing: back in the game the gate is open, so it asks again (not ready:
    // a load), then the hidden callback loads the next one.
    calls.clear();
    ASSERT_TRUE(svc->ads.Close());
    Collect();
    EXPECT_EQ(Count("ShowAppOpenAd"), 0);
    EXPECT_EQ(Count("LoadAppOpenAd"), 2);
}

TEST_F(AdsManagerTest, ResumeWithNoAppOpenAdReadyRequestsOne) {
    // With no fill the app-open advert is never ready, so the resume asks for a load instead of a
    // show.
    svc->ads.SetFill(AdFormat::AppOpen, false);
    StartUp();
    WaitGame(2.1);
    calls.clear();
    engine.SetPaused(true);
    engine.SetPaused(false);
    Collect();
    EXPECT_EQ(Count("ShowAppOpenAd"), 0);
    EXPECT_EQ(Count("LoadAppOpenAd"), 1);
}

TEST_F(AdsManagerTest, NoAppOpenAdWithinFiveSecondsOfAFullScreenAdvert) {
    StartUp();
    WaitGame(2.1);
    GameConstants::canShowInterStitials = true;
    ads->ShowInterstitialAds();
    ASSERT_TRUE(svc->ads.OnScreen());
    EXPECT_FALSE(GameConstants::canShowAppOpenAd);
    // Closing resumes the app, which would normally ask for an app-open advert. The gate, closed
    // by the interstitial, prevents it.
    ASSERT_TRUE(svc->ads.Close());
    Collect();
    EXPECT_EQ(Count("ShowAppOpenAd"), 0);
    WaitGame(4.9);
    engine.SetPaused(true);
    engine.SetPaused(false);
    Collect();
    EXPECT_EQ(Count("ShowAppOpenAd"), 0);
    // 4.9 + 0.2 = 5.1 s since the close, so the gate is open again and the next resume shows the
    // advert.
    WaitGame(0.2);
    EXPECT_TRUE(GameConstants::canShowAppOpenAd);
    engine.SetPaused(true);
    engine.SetPaused(false);
    Collect();
    EXPECT_EQ(Count("ShowAppOpenAd"), 1);
}

}  // namespace
