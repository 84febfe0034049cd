/*
 * Takes the ad-free popup through rounds of rewarded adverts, with the clock fixed by the fixture
 * and the adverts played by the scripted services. A tap is a call to WatchAds, which puts an
 * advert on screen, and the fixture then ends that advert with or without a reward. The tests
 * follow the count from the label to GameConstants and on to the ad-free end date that the third
 * reward stores.
 */
#include <gtest/gtest.h>

#include "game/market/ad_free_dates.h"
#include "game/market/games_play_ads_popup.h"
#include "rewarded_fixture.h"

namespace {

struct PopupTest : RewardedFixture {
    GamesPlayAdsPopup* popup = nullptr;
    engine::Text* counter = nullptr;

    void Open() {
        // Holds back waking until the scope ends, so the popup already has its counter when it is
        // first enabled.
        engine::Engine::BuildScope scope(e);
        engine::GameObject* root = e.CreateObject("AdFreePopup");
        popup = root->AddComponent<GamesPlayAdsPopup>();
        counter = root->CreateChild("Counter")->AddComponent<engine::Text>();
        popup->rAdsCounter = counter;
    }
    // The end of a one-day grant: the fixture's clock stands at noon on 10 March 2026, and the
    // text is formatted as the stored date is.
    std::string Tomorrow() const {
        return engine::WallClock::Format(*engine::WallClock::ParseIso("2026-03-11T12:00:00"));
    }
};

}  // namespace

TEST_F(PopupTest, ThreeRewardsGrantADayAndCloseThePopup) {
    AddAdsManager();
    Open();
    Settle();
    EXPECT_EQ(counter->text, "0/3");
    // Drops what was sent while the scene started, so the dump read below covers the three adverts
    // alone.
    svc->TakeAnalytics();
    const char* afterEach[] = {"1/3", "2/3"};
    for (const char* text : afterEach) {
        popup->WatchAds();
        EarnReward();
        EXPECT_EQ(counter->text, text);
        EXPECT_TRUE(popup->gameObject()->ActiveSelf());
        EXPECT_TRUE(GameConstants::canShowAds);
    }
    popup->WatchAds();
    EarnReward();
    EXPECT_EQ(counter->text, "3/3");
    EXPECT_FALSE(popup->gameObject()->ActiveSelf());
    EXPECT_FALSE(GameConstants::canShowAds);
    EXPECT_EQ(GameConstants::Instance().nextDate, Tomorrow());
    EXPECT_FALSE(svc->ads.Banner().showing);
    std::string sent = svc->TakeAnalytics().dump();
    EXPECT_NE(sent.find(R"("name":"AdBlock","params":{"Duration":"1 Day"})"), std::string::npos)
        << sent;
    EXPECT_NE(sent.find(R"("id":"AdBlock:Duration:1 Day")"), std::string::npos) << sent;
}

TEST_F(PopupTest, EachDayTakesAFreshRoundOfAdverts) {
    AddAdsManager();
    Open();
    Settle();
    for (int i = 0; i < 3; ++i) {
        popup->WatchAds();
        EarnReward();
    }
    // The stored count is back at 0 once the day is granted, although the label of the closed
    // popup may still read 3/3.
    EXPECT_EQ(GameConstants::Instance().gamePlay_rAds, 0);
    // Reopened later: the count starts again and one advert grants nothing.
    GameConstants::Instance().nextDate = "01/01/2020 00:00:00";
    popup->gameObject()->SetActive(true);
    EXPECT_EQ(counter->text, "0/3");
    popup->WatchAds();
    EarnReward();
    EXPECT_EQ(counter->text, "1/3");
    EXPECT_EQ(GameConstants::Instance().nextDate, "01/01/2020 00:00:00");
    EXPECT_TRUE(popup->gameObject()->ActiveSelf());
}

// The day granted never shortens a longer ad-free period (a store gift's 14
// days): the later end stays, an earlier or unreadable one is replaced.
TEST_F(PopupTest, AGrantKeepsTheLaterEndDate) {
    AddAdsManager();
    Open();
    Settle();
    struct Case {
        const char* stored;
        std::string expected;
    };
    const Case cases[] = {{"12/31/2030 10:00:00", "12/31/2030 10:00:00"},
                          {"03/11/2026 12:00:01", "03/11/2026 12:00:01"},
                          {"03/11/2026 11:59:59", Tomorrow()},
                          {"01/01/2020 00:00:00", Tomorrow()},
                          {"not a date", Tomorrow()}};
    for (const auto& c : cases) {
        GameConstants::Instance().nextDate = c.stored;
        // Two of three are already counted, so the single reward below completes the round. The
        // grant closes the popup, which is why each case activates it again before the tap. The
        // cases one second either side of noon on 11 March pin the comparison to the second.
        GameConstants::Instance().gamePlay_rAds = 2;
        popup->gameObject()->SetActive(true);
        popup->WatchAds();
        EarnReward();
        EXPECT_EQ(GameConstants::Instance().nextDate, c.expected) << c.stored;
        EXPECT_FALSE(GameConstants::canShowAds) << c.stored;
    }
}

TEST_F(PopupTest, NoRewardNoChange) {
    Open();
    popup->WatchAds();  // no advert manager: nothing happens
    EXPECT_EQ(counter->text, "0/3");
    AddAdsManager();
    Settle();
    popup->WatchAds();
    CloseEarly();
    EXPECT_EQ(counter->text, "0/3");
    EXPECT_EQ(GameConstants::Instance().gamePlay_rAds, 0);
}
