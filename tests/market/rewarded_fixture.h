#pragma once
// A scene with the scripted services and an advert manager whose rewarded
// advert is loaded, for screens that pay with rewarded adverts.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "game/ads/ads_manager.h"
#include "game/state/game_constants.h"
#include "platform/engine/engine.h"
#include "platform/engine/frame_stepper.h"
#include "platform/engine/wall_clock.h"
#include "platform/services/local.h"

struct RewardedFixture : ::testing::Test {
    // Declared first so it outlives the engine's teardown of the scene.
    std::unique_ptr<services::ScriptedServices> svc;
    engine::Engine e;
    AdsManager* ads = nullptr;
    engine::FrameStepper stepper;  // the runner's frames

    void SetUp() override {
        engine::WallClock::Set(*engine::WallClock::ParseIso("2026-03-10T12:00:00"));
        svc = services::InstallScripted(e);
        e.RegisterScene(0, "Test", [](engine::Scene&) {});
        e.LoadSceneNow(0);
    }
    void AddAdsManager() {
        engine::Engine::BuildScope scope(e);
        ads = e.CreateObject("Ads")->AddComponent<AdsManager>();
        ads->SetEditorValues("interstitial-unit", "rewarded-unit", "sdk-key");
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            stepper.Frame(e, svc->Paused());
            svc->AfterFrame();
        }
    }
    // Lets the rewarded advert load.
    void Settle() { Frames(10); }
    // The advert that a tap just asked for earns its reward and closes.
    void EarnReward() {
        ASSERT_TRUE(svc->ads.OnScreen().has_value()) << "no rewarded advert on screen";
        svc->ads.GrantReward();
        svc->ads.Close();
        Settle();
    }
    // The advert that a tap just asked for is closed early.
    void CloseEarly() {
        ASSERT_TRUE(svc->ads.OnScreen().has_value());
        svc->ads.Close();
        Settle();
    }
    int CountAnalytics(const std::string& needle) {
        std::string dump = svc->TakeAnalytics().dump();
        int n = 0;
        for (size_t at = dump.find(needle); at != std::string::npos; at = dump.find(needle, at + 1))
            ++n;
        return n;
    }
};
