#include "platform/engine/physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/engine/engine.h"

using namespace engine;

namespace {

// Records the colliders its object starts touching.
class Toucher : public Component {
    CONFECTORY_COMPONENT(Toucher)
  public:
    std::vector<Handle<Collider>> touched;
    void OnCollisionEnter(const Collision& c) override { touched.emplace_back(c.collider); }
};

const TypeInfo& Toucher::StaticType() {
    static const TypeInfo type{"Toucher"};
    return type;
}

constexpr std::chrono::nanoseconds kStep{20'000'000};

struct PhysicsTest : ::testing::Test {
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    GameObject* pile = nullptr;

    void SetUp() override {
        engine->RegisterScene(0, "physics", [](Scene&) {});
        engine->LoadSceneNow(0);
        pile = engine->CreateObject("Pile");
        pile->AddComponent<ColliderPile>();
    }
    void TearDown() override { engine.reset(); }

    GameObject* Cube(GameObject* parent, glm::vec3 at, bool dynamic, float size = 0.2f) {
        Engine::BuildScope scope(*engine);  // woken once set up
        GameObject* o = engine->CreateObject("Cube", parent);
        o->SetPosition(at);
        auto* c = o->AddComponent<BoxCollider>();
        c->size = glm::vec3(size);
        if (dynamic) o->AddComponent<Rigidbody>()->mass = 0.1f;
        return o;
    }
    void Seconds(double s) {
        for (int i = 0; i < static_cast<int>(std::lround(s * 50.0)); ++i) engine->Step(kStep);
    }
    PhysicsWorld& World() { return PhysicsWorld::Of(*engine); }
};

}  // namespace

TEST_F(PhysicsTest, FixedCollidersInAPileAreOneBodyThatThingsLandOnPartByPart) {
    // A row of ten fixed cubes in the pile, and a floor of their own far below.
    std::vector<GameObject*> parts;
    parts.reserve(10);
    for (int i = 0; i < 10; ++i)
        parts.push_back(Cube(pile, {0.3f * static_cast<float>(i), 0.0f, 0.0f}, false));
    Cube(nullptr, {0.0f, -10.0f, 0.0f}, false, 4.0f);
    GameObject* falling = Cube(nullptr, {2.7f, 1.0f, 0.0f}, true);
    auto* toucher = falling->AddComponent<Toucher>();
    Seconds(2.0);

    EXPECT_EQ(World().PiledCount(), 10u);
    EXPECT_EQ(World().BodyCount(), 3u);  // the pile, the floor, the falling cube
    // It rests on the last cube, and was told which one it touched.
    EXPECT_NEAR(falling->Position().y, 0.2f, 0.02f);
    ASSERT_EQ(toucher->touched.size(), 1u);
    EXPECT_EQ(toucher->touched[0]->gameObject(), parts[9]);

    // A part that goes leaves a gap: the cube falls through to the floor.
    engine->Destroy(parts[9]);
    Seconds(2.0);
    EXPECT_EQ(World().PiledCount(), 9u);
    EXPECT_LT(falling->Position().y, -9.0f);
}

TEST_F(PhysicsTest, APileFollowsItsObjectAndABodyThatStopsJoinsIt) {
    Cube(pile, {0.0f, 0.0f, 0.0f}, false);
    Seconds(0.1);
    pile->SetPosition({5.0f, 0.0f, 0.0f});
    GameObject* falling = Cube(nullptr, {5.0f, 1.0f, 0.0f}, true);
    Seconds(2.0);
    EXPECT_NEAR(falling->Position().y, 0.2f, 0.02f);

    // Put under the pile and still, the landed cube joins it where it lies.
    falling->SetParent(pile, true);
    engine->Destroy(falling->GetComponent<Rigidbody>());
    Seconds(0.1);
    EXPECT_EQ(World().PiledCount(), 2u);
    EXPECT_EQ(World().DynamicBodyCount(), 0u);
    EXPECT_NEAR(falling->Position().y, 0.2f, 0.02f);
    GameObject* second = Cube(nullptr, {5.0f, 1.0f, 0.0f}, true);
    Seconds(2.0);
    EXPECT_NEAR(second->Position().y, 0.4f, 0.02f);

    // Without its pile component the parts are bodies of their own again.
    engine->Destroy(pile->GetComponent<ColliderPile>());
    Seconds(0.1);
    EXPECT_EQ(World().PiledCount(), 0u);
    Seconds(1.0);
    EXPECT_NEAR(second->Position().y, 0.4f, 0.02f);
}

TEST_F(PhysicsTest, AFixedBodyMovedByCodeIsMetWhereItNowIs) {
    GameObject* shelf = Cube(nullptr, {0.0f, 0.0f, 0.0f}, false);
    Seconds(0.1);
    shelf->SetPosition({3.0f, 0.0f, 0.0f});
    GameObject* falling = Cube(nullptr, {3.0f, 1.0f, 0.0f}, true);
    Seconds(2.0);
    EXPECT_NEAR(falling->Position().y, 0.2f, 0.02f);
}
