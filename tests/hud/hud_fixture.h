#pragma once
// A real level scene with its HUD, on an engine with the scripted services and
// a small first scene holding AdsManager and SplashManager.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "content/scenes.h"
#include "game/ads/ads_manager.h"
#include "game/factory/game_controller.h"
#include "game/hud/ui_controller.h"
#include "game/shell/splash_manager.h"
#include "game/state/game_constants.h"
#include "platform/engine/engine.h"
#include "platform/engine/frame_stepper.h"
#include "platform/engine/log.h"
#include "platform/services/local.h"

namespace hud_test {

using engine::kFrame;

struct HudFixture : ::testing::Test {
    engine::Engine engine;
    std::unique_ptr<services::ScriptedServices> svc = services::InstallScripted(engine);
    engine::LogCapture log;
    engine::FrameStepper stepper;  // the runner's frames
    AdsManager* ads = nullptr;
    SplashManager* splash = nullptr;
    services::Json analytics = services::Json::array();

    HudFixture() {
        content::RegisterScenes(engine);
        // In place of the real first scene: only the services the HUD talks to.
        engine.RegisterScene(0, "first", [this](engine::Scene& scene) {
            ads = scene.CreateObject("AdsManager")->AddComponent<AdsManager>();
            ads->SetEditorValues("inter-unit", "rewarded-unit", "key");
            splash = scene.CreateObject("SplashManager")->AddComponent<SplashManager>();
        });
    }

    GameConstants& State() { return GameConstants::Instance(); }
    LevelsData& Level() { return State().Level(); }
    UI_Controller& ui() { return *engine.FindObjectOfType<UI_Controller>(true); }
    GameController& gc() { return *GameController::Instance; }

    // The services start (adverts load, analytics reports loaded), then the level opens.
    void StartLevel(int level) {
        State().selectedLevel = level;
        if (State().unlockedLevel < level) State().unlockedLevel = level;
        engine.LoadSceneNow(0);
        Frames(3);
        engine.LoadSceneNow(content::LevelScene(level));
        Frames(2);
        Take();
    }
    void Frame() {
        stepper.Frame(engine, svc->Paused());
        svc->AfterFrame();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Runs frames until `seconds` of game time have passed or a full-screen advert pauses the game.
    void WaitGame(double seconds) {
        double end = engine.GameTime() + seconds - 1e-9;
        while (engine.GameTime() < end && !svc->Paused()) Frame();
    }
    // Machines already standing when the level opens, with the add-machine price moved on.
    void GiveMachines(int level, std::vector<int32_t> counters) {
        LevelsData& l = State().levelData[static_cast<size_t>(level)];
        int32_t n = 0;
        for (int32_t c : counters) n += c;
        l.machineCounters = std::move(counters);
        l.addmachineCash_pointer = n;
    }
    // The advert on screen earns its reward and closes.
    void WatchAdvert() {
        ASSERT_TRUE(svc->ads.GrantReward());
        ASSERT_TRUE(svc->ads.Close());
        Frames(2);  // the next rewarded advert loads
    }
    // The analytics records sent since the last call.
    services::Json Take() {
        analytics = svc->TakeAnalytics();
        return analytics;
    }
    int CountAds(const std::string& call) {
        int n = 0;
        for (auto& c : svc->TakeAds()) n += c["call"] == call;
        return n;
    }
    bool Showing(const UI_Controller::ObjectRef& obj) { return obj && obj->ActiveInHierarchy(); }
};

}  // namespace hud_test
