// Contact and trigger events: collected in the world's step, delivered after it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/frame_stepper.h"
#include "platform/engine/physics.h"

using namespace engine;

namespace {

// Records each contact call with whether the world was inside its step then.
class ContactLog : public Component {
    // Its calls list keeps the order of delivery, so one comparison checks which events came, how
    // often and when.
    CONFECTORY_COMPONENT(ContactLog)
  public:
    std::vector<std::string> calls;
    // The suffix is added only while the world is stepping, so a plain entry such as "enter floor"
    // shows that the call came after the step.
    void Note(const std::string& what) {
        PhysicsWorld* w = PhysicsWorld::Find(Engine::Current());
        calls.push_back(what + (w && w->InStep() ? " inside the step" : ""));
    }
    void OnCollisionEnter(const Collision& c) override { Note("enter " + c.gameObject->name); }
    void OnTriggerEnter(Collider& other) override { Note("trigger " + other.gameObject()->name); }
};
const TypeInfo& ContactLog::StaticType() {
    static const TypeInfo type{"ContactLog"};
    return type;
}

}  // namespace

TEST(PhysicsEventsTest, ContactsAndTriggersArriveAfterTheStepThatFoundThem) {
    Engine e;
    e.RegisterScene(0, "s", [](Scene&) {});
    e.LoadSceneNow(0);
    ContactLog* floorLog = nullptr;
    ContactLog* boxLog = nullptr;
    GameObject* box = nullptr;
    {
        Engine::BuildScope scope(e);  // the colliders are made with their settings
        GameObject* floor = e.CreateObject("floor");
        floor->AddComponent<BoxCollider>()->size = {10.0f, 1.0f, 10.0f};
        floorLog = floor->AddComponent<ContactLog>();
        // The gate spans heights 1.25 to 1.75, between the floor's top at 0.5 and the box's start
        // at 3, so the box must pass through it before it lands.
        GameObject* gate = e.CreateObject("gate");
        gate->SetPosition({0.0f, 1.5f, 0.0f});
        auto* volume = gate->AddComponent<BoxCollider>();
        volume->isTrigger = true;
        volume->size = {3.0f, 0.5f, 3.0f};
        box = e.CreateObject("box");
        box->SetPosition({0.0f, 3.0f, 0.0f});
        box->AddComponent<BoxCollider>();
        box->AddComponent<Rigidbody>();
        boxLog = box->AddComponent<ContactLog>();
    }
    PhysicsWorld& world = PhysicsWorld::Of(e);
    // 120 frames are about two seconds of play, enough for the box to fall and settle.
    for (int i = 0; i < 120; ++i) {
        e.Step(engine::kFrame);
        EXPECT_TRUE(world.Events().empty());  // nothing is left undelivered
    }
    // The exact list also rules out repeats while the box rests on the floor.
    EXPECT_EQ(boxLog->calls, (std::vector<std::string>{"trigger gate", "enter floor"}));
    EXPECT_EQ(floorLog->calls, std::vector<std::string>{"enter box"});
    // The box ends below the gate, so the trigger reported it without holding it up.
    EXPECT_LT(box->Position().y, 1.1f);
}
