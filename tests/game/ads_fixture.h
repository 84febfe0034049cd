#pragma once
// A small first scene with the advert and analytics start-up components, on an
// engine on the stack with the scripted services installed.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "game/ads/ads_manager.h"
#include "game/ads/app_open_ad_manager.h"
#include "game/shell/splash_manager.h"
#include "game/state/game_constants.h"
#include "platform/engine/engine.h"
#include "platform/engine/frame_stepper.h"
#include "platform/engine/log.h"
#include "platform/services/local.h"

namespace ads_test {

using engine::kFrame;

struct AdsFixture : ::testing::Test {
    engine::Engine engine;
    std::unique_ptr<services::ScriptedServices> svc = services::InstallScripted(engine);
    engine::LogCapture log;
    engine::FrameStepper stepper;  // the runner's frames
    AdsManager* ads = nullptr;
    SplashManager* splash = nullptr;
    AppOpenAdManager* appOpen = nullptr;
    // Every ad-service call seen so far, with the game time it was made at.
    std::vector<std::pair<double, services::Json>> calls;

    // Builds the first scene; with `startup` false, only AdsManager and AppOpenAdManager.
    void BuildFirstScene(bool withSplash = true) {
        engine.RegisterScene(0, "first", [this, withSplash](engine::Scene& scene) {
            ads = scene.CreateObject("AdsManager")->AddComponent<AdsManager>();
            ads->maxBannerAdsID = "banner-unit";
            ads->maxMRECsAdsID = "mrec-unit";
            ads->SetEditorValues("inter-unit", "rewarded-unit", "very-secret-key");
            if (withSplash)
                splash = scene.CreateObject("SplashManager")->AddComponent<SplashManager>();
            appOpen = scene.CreateObject("AppOpenAdManager")->AddComponent<AppOpenAdManager>();
            appOpen->AppOpenAdUnitId = "appopen-unit";
            ads->onSdkInitialized.Bind(appOpen, "InitializeAppOpenAds");
        });
        engine.RegisterScene(1, "level", [](engine::Scene& scene) { scene.CreateObject("Level"); });
        engine.LoadSceneNow(0);
    }

    // One runner-like frame: no engine step while a full-screen advert is on.
    void Frame() {
        stepper.Frame(engine, svc->Paused());
        svc->AfterFrame();
        Collect();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Runs frames until at least `seconds` of game time have passed.
    void WaitGame(double seconds) {
        double end = engine.GameTime() + seconds - 1e-9;
        while (engine.GameTime() < end) Frame();
    }
    void Collect() {
        for (auto& c : svc->TakeAds()) calls.emplace_back(engine.GameTime(), c);
    }
    int Count(const std::string& call) const {
        int n = 0;
        for (auto& [t, c] : calls)
            if (c["call"] == call) ++n;
        return n;
    }
    std::vector<double> TimesOf(const std::string& call) const {
        std::vector<double> out;
        for (auto& [t, c] : calls)
            if (c["call"] == call) out.push_back(t);
        return out;
    }
    // Frames until an interstitial and a rewarded advert are ready.
    void StartUp() {
        BuildFirstScene();
        Frames(3);
    }
};

}  // namespace ads_test
