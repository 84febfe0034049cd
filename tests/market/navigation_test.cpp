/*
 * Lets one NavMeshAgent walk an empty scene and checks where its object stands after a stretch of
 * simulated time. A test sets a destination, steps frames and reads the position back, so the
 * distances it expects are speed times game time.
 */
#include "platform/engine/navigation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/frame_stepper.h"

using engine::GameObject;
using engine::NavMeshAgent;

namespace {

using engine::kFrame;  // the runner's 1/60 s frame

struct NavigationTest : ::testing::Test {
    engine::Engine e;
    GameObject* walker = nullptr;
    NavMeshAgent* agent = nullptr;
    void SetUp() override {
        walker = e.CreateObject("Walker");
        walker->localPosition = {0, 0.5f, 0};
        agent = walker->AddComponent<NavMeshAgent>();
        agent->speed = 2.0f;
    }
    // Rounds to whole frames: 0.5 s makes 30 steps. The time is real time, so a time scale changes
    // how far these frames carry the walker.
    void Seconds(float s) {
        for (int i = 0; i < static_cast<int>(std::lround(s * 60.0f)); ++i) e.Step(kFrame);
    }
};

}  // namespace

TEST_F(NavigationTest, WalksStraightOverTheFloorAtItsSpeedAndKeepsItsHeight) {
    ASSERT_TRUE(agent->SetDestination({0, 3, 4}));
    Seconds(1.0f);
    // One second at speed 2 covers 2 of the 4 units along z. The destination's y of 3 adds nothing
    // to the distance.
    EXPECT_NEAR(walker->Position().z, 2.0f, 1e-3f);
    EXPECT_FLOAT_EQ(walker->Position().y, 0.5f);
    EXPECT_NEAR(agent->remainingDistance(), 2.0f, 1e-3f);
    EXPECT_NEAR(walker->Forward().z, 1.0f, 1e-4f);  // faces the way it walks
    Seconds(2.0f);
    EXPECT_NEAR(walker->Position().z, 4.0f, 1e-4f);
    EXPECT_FALSE(agent->hasPath());
}

TEST_F(NavigationTest, StopsWithinTheStoppingDistance) {
    agent->stoppingDistance = 1.0f;
    agent->SetDestination({3, 0, 0});
    Seconds(3.0f);
    EXPECT_NEAR(walker->Position().x, 2.0f, 1e-4f);
    EXPECT_FALSE(agent->hasPath());
    // A destination already within reach gives no path at all.
    agent->SetDestination({2.5f, 0, 0});
    // From x = 2 the target is 0.5 away, inside the stopping distance of 1.
    EXPECT_FALSE(agent->hasPath());
}

TEST_F(NavigationTest, WalksInGameTime) {
    e.SetTimeScale(0.5f);
    agent->SetDestination({0, 0, 10});
    Seconds(1.0f);
    // One real second at half scale is 0.5 s of game time, which at speed 2 gives 1 unit.
    EXPECT_NEAR(walker->Position().z, 1.0f, 1e-3f);
}

TEST_F(NavigationTest, ASwitchedOffAgentNeitherWalksNorTakesADestination) {
    agent->SetDestination({0, 0, 10});
    Seconds(0.5f);
    agent->SetEnabled(false);
    const glm::vec3 stoppedAt = walker->Position();
    EXPECT_FALSE(agent->hasPath());
    EXPECT_FALSE(agent->SetDestination({5, 0, 0}));
    Seconds(1.0f);
    EXPECT_EQ(walker->Position(), stoppedAt);
    agent->SetEnabled(true);
    EXPECT_TRUE(agent->SetDestination({0, 0, 10}));
}
