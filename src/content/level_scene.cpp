#include <array>
#include <memory>
#include <string>

#include "content/build_helpers.h"
#include "content/hud.h"
#include "content/level_data.h"
#include "content/market.h"
#include "content/scenes.h"
#include "content/templates_factory.h"
#include "game/factory/game_controller.h"
#include "game/factory/track_controller.h"
#include "game/hud/ui_controller.h"
#include "platform/engine/effects.h"
#include "platform/engine/physics.h"
#include "platform/engine/renderable.h"

namespace content {

using engine::GameObject;
using engine::Renderable;
using engine::Shape;

namespace {

constexpr int kSegments = 14;
constexpr float kSegmentLength = 1.0f;
constexpr float kBeltWidth = 0.6f;
constexpr float kFloorY = -1.0f;
// The belt runs along +z from z = 0 with its top at y = 0; the box waits past its end.
constexpr float kLineEnd = kSegments * kSegmentLength;
const glm::vec3 kBoxSpot{0.0f, -0.9f, kLineEnd + 0.85f};

const std::array<glm::vec4, kLevelCount> kFloorColors{{{0.82f, 0.78f, 0.72f, 1},
                                                       {0.74f, 0.80f, 0.86f, 1},
                                                       {0.86f, 0.76f, 0.80f, 1},
                                                       {0.70f, 0.66f, 0.80f, 1}}};

// Slot i: even slots on the left facing +x, odd ones on the right facing -x,
// staggered so two machines never drop onto the same spot.
glm::vec3 SlotPosition(int i) {
    float side = (i % 2 == 0) ? -1.0f : 1.0f;
    const int row = i / 2;  // two slots a row, one each side
    return {side * 1.0f, kFloorY,
            1.0f + static_cast<float>(row) * 1.5f + static_cast<float>(i % 2) * 0.75f};
}

void BuildConveyor(GameObject& conveyor, const std::shared_ptr<engine::Material>& belt) {
    for (int i = 0; i < kSegments; ++i) {
        GameObject* seg = Child(conveyor, "Segment " + std::to_string(i + 1),
                                {0.0f, -0.05f, (static_cast<float>(i) + 0.5f) * kSegmentLength});
        auto* col = seg->AddComponent<engine::BoxCollider>();
        col->size = {kBeltWidth, 0.1f, kSegmentLength};
        col->friction = 0.3f;
        auto* r = Draw(*seg, Shape::Box, col->size, glm::vec4(1.0f));
        r->material = belt;
        // Every segment drives products down the line towards the box.
        seg->AddComponent<TrackController>()->force_onProduct = {0.0f, 0.0f, 8.0f};
        GameObject* leg = Child(*seg, "Leg", {0.0f, -0.5f, 0.0f});
        Draw(*leg, Shape::Box, {0.5f, 0.9f, 0.08f}, {0.35f, 0.35f, 0.38f, 1});
    }
    // Guard rails keep products that leave a machine fast from crossing the belt.
    for (float side : {-1.0f, 1.0f}) {
        GameObject* rail = Child(conveyor, side < 0 ? "Rail Left" : "Rail Right",
                                 {side * (kBeltWidth * 0.5f + 0.03f), 0.05f, kLineEnd * 0.5f});
        auto* col = rail->AddComponent<engine::BoxCollider>();
        col->size = {0.06f, 0.2f, kLineEnd};
        col->friction = 0.05f;
        Draw(*rail, Shape::Box, col->size, {0.75f, 0.75f, 0.78f, 1});
    }
}

}  // namespace

void BuildLevelScene(engine::Scene& scene, int level) {
    const LevelTable& table = LevelTableOf(level);

    GameObject* cameraObj = scene.CreateObject("Main Camera");
    cameraObj->tag = "MainCamera";
    cameraObj->localPosition = {0.0f, 10.5f, -8.0f};
    cameraObj->LookAt({0.0f, -1.5f, 6.5f});
    cameraObj->AddComponent<engine::Camera>()->fieldOfView = 60.0f;
    // The level's music: a looping source on the camera, playing from the start.
    auto* music = cameraObj->AddComponent<engine::AudioSource>();
    music->clip = std::make_shared<engine::AudioClip>(engine::AudioClip{"music", 16.0f});
    music->loop = true;
    music->playOnAwake = true;
    music->volume = 0.5f;

    GameObject* floor = scene.CreateObject("Floor");
    floor->localPosition = {0.0f, kFloorY - 0.05f, kLineEnd * 0.5f};
    Draw(*floor, Shape::Box, {8.0f, 0.1f, kLineEnd + 8.0f},
         kFloorColors[static_cast<size_t>(level) % 4]);

    UI_Controller* ui = BuildHud(scene);

    GameObject* factory = scene.CreateObject("Factory");
    GameObject* slots = factory->CreateChild("MachineSlots");
    for (int i = 0; i < 14; ++i) {
        GameObject* slot = Child(*slots, "Slot " + std::to_string(i), SlotPosition(i));
        slot->SetLocalEulerAngles({0.0f, i % 2 == 0 ? 90.0f : -90.0f, 0.0f});
    }
    GameObject* machines = factory->CreateChild("Machines");

    auto belt = std::make_shared<engine::Material>("Belt");
    belt->texture = "belt";
    belt->color = {0.25f, 0.25f, 0.28f, 1.0f};
    BuildConveyor(*factory->CreateChild("Conveyor"), belt);

    // The placeholder box marks where boxes stand; it is never drawn.
    GameObject* placeholder = factory->CreateChild("BoxPlaceholder");
    GameObject* spot = Child(*placeholder, "Catcher", kBoxSpot);
    BuildBoxCatcher(*spot, false, glm::vec4(1.0f), glm::vec4(1.0f));

    GameObject* fxObj = Child(*factory, "MergeEffect", glm::vec3(0.0f));
    auto* fx = fxObj->AddComponent<engine::ParticleSystem>();
    fx->burstCount = 40;
    fx->color = {1.0f, 0.9f, 0.4f, 1.0f};

    auto* gc = factory->AddComponent<GameController>();
    gc->UI = ui;
    for (int type = 0; type < kMachineTypes; ++type)
        gc->machinesPrefab.push_back(MachineTemplate(type, ProductTemplate(type)));
    gc->productPrices = table.productPrices;
    for (int d = 0; d < kBoxDesigns; ++d) gc->boxPrefab.push_back(BoxTemplate(d));
    gc->machinesPosParent = slots;
    gc->machinesContainer = machines;
    gc->machineMergeEffect = fx;
    gc->trackMat = belt;
    gc->jumpTransition = tween::Ease::OutQuad;
    gc->Box = placeholder;
    gc->killHeight = -5.0f;

    BuildMarketScreens(scene, ui);
}

}  // namespace content
