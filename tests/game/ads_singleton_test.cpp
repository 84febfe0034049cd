/*
 * Checks how a component type with an Instance() accessor keeps to one object per engine.
 * Instance() returns a registered or placed component if it can find one and otherwise creates an
 * object named after the type. Each test builds tiny scenes on an engine of its own, since scene
 * loading and stepping decide when components register and duplicates disappear.
 */
#include <gtest/gtest.h>

#include "game/ads/app_open_ad_manager.h"
#include "game/shell/splash_manager.h"
#include "platform/engine/engine.h"

namespace {

struct SingletonTest : ::testing::Test {
    engine::Engine engine;
    // Looks at root objects of all loaded scenes and skips those already dead or waiting to be
    // destroyed.
    size_t ObjectsNamed(const std::string& name) const {
        size_t n = 0;
        for (auto* s : engine.LoadedScenes())
            for (auto& r : s->Roots())
                if (r->name == name && r->IsAlive() && !r->destroyRequested) ++n;
        return n;
    }
};

TEST_F(SingletonTest, InstanceWithNoneCreatesOneNamedAfterTheType) {
    engine.RegisterScene(0, "empty", [](engine::Scene&) {});
    engine.LoadSceneNow(0);
    AppOpenAdManager* first = AppOpenAdManager::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject()->name, "AppOpenAdManager");
    EXPECT_EQ(first->AppOpenAdUnitId, "");
    EXPECT_EQ(AppOpenAdManager::Instance(), first);
    EXPECT_EQ(ObjectsNamed("AppOpenAdManager"), 1u);
    // The created object belongs to the engine's kept scene, not to scene 0, which was active.
    EXPECT_EQ(first->gameObject()->OwnerScene(), &engine.KeptScene());
}

TEST_F(SingletonTest, ALaterDuplicateDestroysItsOwnObject) {
    engine.RegisterScene(0, "first", [](engine::Scene& s) {
        s.CreateObject("Splash")->AddComponent<SplashManager>();
    });
    engine.RegisterScene(1, "level", [](engine::Scene& s) {
        s.CreateObject("Another")->AddComponent<SplashManager>();
    });
    engine.LoadSceneNow(0);
    SplashManager* first = SplashManager::Instance();
    engine.LoadSceneNow(1);
    // One step gives the duplicate's object time to be destroyed before the scene is searched.
    engine.Step(std::chrono::milliseconds(16));
    EXPECT_EQ(SplashManager::Instance(), first);
    EXPECT_EQ(engine.ActiveScene()->Find("Another"), nullptr);
}

TEST_F(SingletonTest, InstanceBeforeTheCreationStepRegistersTheSceneComponent) {
    AppOpenAdManager* found = nullptr;
    AppOpenAdManager* placed = nullptr;
    engine.RegisterScene(0, "first", [&](engine::Scene& s) {
        placed = s.CreateObject("Placed")->AddComponent<AppOpenAdManager>();
        found = AppOpenAdManager::Instance();  // still inside the build: no creation step yet
    });
    engine.LoadSceneNow(0);
    // The creation step runs now and must recognise the component as the one already registered,
    // or it would be destroyed as a duplicate.
    engine.Step(std::chrono::milliseconds(16));
    EXPECT_EQ(found, placed);
    EXPECT_EQ(AppOpenAdManager::Instance(), placed);
    EXPECT_TRUE(placed->IsAlive());
    // No object bears the type's name, so Instance() took the placed component and created
    // nothing.
    EXPECT_EQ(ObjectsNamed("AppOpenAdManager"), 0u);
}

TEST_F(SingletonTest, AnInactiveComponentIsNotFound) {
    AppOpenAdManager* placed = nullptr;
    engine.RegisterScene(0, "first", [&](engine::Scene& s) {
        auto* go = s.CreateObject("Hidden");
        // Deactivated before the component is added, so the component is at no point active.
        go->SetActive(false);
        placed = go->AddComponent<AppOpenAdManager>();
    });
    engine.LoadSceneNow(0);
    AppOpenAdManager* got = AppOpenAdManager::Instance();
    EXPECT_NE(got, placed);
    EXPECT_EQ(got->gameObject()->name, "AppOpenAdManager");
}

}  // namespace
