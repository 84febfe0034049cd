/*
 * Builds the scene of one factory level in code: camera and music, floor and decoration, HUD,
 * machine slots, belt, box marker, and the title card with its confetti. BuildLevelScene drives
 * it, taking prices and name from the level's table and colours from kLevelLooks. The
 * GameController is added after the objects it is pointed at, so that its fields can be filled at
 * once. Belt, rails, floor and box all take their z positions from kLineEnd or the segment
 * constants behind it.
 */
#include <array>
#include <memory>
#include <string>

#include "content/build_helpers.h"
#include "content/hud.h"
#include "content/level_data.h"
#include "content/market.h"
#include "content/progress_screens.h"
#include "content/scenes.h"
#include "content/templates_factory.h"
#include "content/widgets.h"
#include "game/factory/game_controller.h"
#include "game/factory/track_controller.h"
#include "game/hud/ui_controller.h"
#include "game/scene/level_celebration.h"
#include "game/scene/short_screen_layout.h"
#include "game/scene/srt_animation.h"
#include "platform/engine/effects.h"
#include "platform/engine/physics.h"
#include "platform/engine/renderable.h"
#include "platform/engine/ui.h"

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
// With 14 segments of 1.0 the line ends at z = 14, so the box stands at z = 14.85. The catcher and
// the confetti both take their place from here.
const glm::vec3 kBoxSpot{0.0f, -0.9f, kLineEnd + 0.85f};

// Each level is its own place: floor, sky, belt and the decoration around the line.
enum class Decoration { Lollipops, Barrels, Columns, Towers };
struct LevelLook {
    glm::vec4 floor, sky, belt, rail, first, second;
    Decoration decoration;
};
// Indexed by level. The size comes from kLevelCount, so a row too many does not compile, but a row
// left out does and comes out with all-zero colours and Lollipops.
const std::array<LevelLook, kLevelCount> kLevelLooks{{
    {{0.96f, 0.90f, 0.82f, 1},
     {0.60f, 0.82f, 0.98f, 1},
     {0.25f, 0.25f, 0.28f, 1},
     {0.95f, 0.55f, 0.65f, 1},
     {0.98f, 0.40f, 0.55f, 1},
     {0.45f, 0.80f, 0.95f, 1},
     Decoration::Lollipops},
    {{0.86f, 0.74f, 0.58f, 1},
     {0.98f, 0.80f, 0.55f, 1},
     {0.32f, 0.22f, 0.16f, 1},
     {0.85f, 0.65f, 0.30f, 1},
     {0.62f, 0.38f, 0.20f, 1},
     {0.92f, 0.72f, 0.35f, 1},
     Decoration::Barrels},
    {{0.92f, 0.84f, 0.90f, 1},
     {0.86f, 0.78f, 0.98f, 1},
     {0.35f, 0.28f, 0.40f, 1},
     {0.98f, 0.85f, 0.55f, 1},
     {0.98f, 0.92f, 0.96f, 1},
     {0.95f, 0.78f, 0.35f, 1},
     Decoration::Columns},
    {{0.38f, 0.30f, 0.40f, 1},
     {0.22f, 0.16f, 0.32f, 1},
     {0.16f, 0.12f, 0.14f, 1},
     {0.90f, 0.72f, 0.30f, 1},
     {0.30f, 0.18f, 0.12f, 1},
     {0.95f, 0.78f, 0.28f, 1},
     Decoration::Towers},
}};

// Set pieces either side of the line and behind the box; no bodies, only looks.
void BuildDecoration(GameObject& root, const LevelLook& look) {
    const glm::vec4 white{0.98f, 0.98f, 0.98f, 1};
    int n = 0;
    for (float z : {2.0f, 6.5f, 11.0f, 16.5f})
        for (float side : {-1.0f, 1.0f}) {
            // The last row, at z = 16.5, stands past the box and moves in to 2.6 from the centre.
            const float x = side * (z > 15.0f ? 2.6f : 3.2f);
            // The inner loop goes left then right, so n is even on the left and odd on the right:
            // left pieces get look.first, right ones look.second. Columns and towers do not use c.
            // n is already raised when the name is made, giving Piece 1 to Piece 8.
            const glm::vec4 c = (n++ % 2 == 0) ? look.first : look.second;
            GameObject* piece = Child(root, "Piece " + std::to_string(n), {x, kFloorY, z});
            switch (look.decoration) {
                case Decoration::Lollipops:
                    // Shapes are centred on their offset, so half the height, 0.9 of 1.8, puts the
                    // stick's foot on the floor.
                    Draw(*piece, Shape::Cylinder, {0.12f, 1.8f, 0.12f}, white, {0, 0.9f, 0});
                    Draw(*Child(*piece, "Candy", {0, 2.1f, 0}), Shape::Sphere, {0.95f, 0.95f, 0.3f},
                         c);
                    Draw(*Child(*piece, "Swirl", {0, 2.1f, -0.12f}), Shape::Torus,
                         {0.6f, 0.6f, 0.6f}, white)
                        ->offset = {0, 0, 0};
                    // Child 1 is the Swirl because the Candy was created first; a child added
                    // before it would be turned instead.
                    piece->GetChild(1)->SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
                    break;
                case Decoration::Barrels:
                    Draw(*piece, Shape::Cylinder, {0.9f, 1.1f, 0.9f}, c, {0, 0.55f, 0});
                    Draw(*Child(*piece, "Hoop", {0, 0.8f, 0}), Shape::Torus, {1.25f, 0.5f, 1.25f},
                         look.rail);
                    // The barrel is 1.1 high and the crate 0.6, so a centre at 1.1 + 0.3 rests it
                    // on the lid; side * 0.2 shifts it away from the belt.
                    Draw(*Child(*piece, "Crate", {side * 0.2f, 1.1f + 0.3f, 0}), Shape::Box,
                         glm::vec3(0.6f), look.second);
                    break;
                case Decoration::Columns:
                    Draw(*piece, Shape::Cylinder, {0.45f, 2.4f, 0.45f}, look.first, {0, 1.2f, 0});
                    Draw(*Child(*piece, "Capital", {0, 2.45f, 0}), Shape::Box, {0.7f, 0.15f, 0.7f},
                         look.second);
                    Draw(*Child(*piece, "Dome", {0, 2.75f, 0}), Shape::Sphere, glm::vec3(0.55f),
                         look.rail);
                    break;
                case Decoration::Towers:
                    Draw(*piece, Shape::Box, {0.8f, 2.0f, 0.8f}, look.first, {0, 1.0f, 0});
                    Draw(*Child(*piece, "Roof", {0, 2.45f, 0}), Shape::Cone, {1.0f, 0.9f, 1.0f},
                         look.second);
                    // The wall's face is at z = -0.4, so a 0.02 thick pane centred at -0.41 lies
                    // just in front of it, on the camera's side.
                    Draw(*Child(*piece, "Window", {0, 1.4f, -0.41f}), Shape::Box,
                         {0.25f, 0.35f, 0.02f}, {1.0f, 0.85f, 0.4f, 1});
                    break;
            }
        }
}

// The title card, confetti and fanfare that open the level.
void BuildCelebration(engine::Scene& scene, int level, const std::string& name) {
    GameObject* layer = scene.CreateObject("Celebration");
    layer->AddComponent<engine::Canvas>()->sortingOrder = 4;
    Place(layer, {0, 0}, {1, 1}, {0, 0});
    // Over the far end of the line, between the side columns of controls.
    GameObject* card = At(layer, "TitleCard", {0.5f, 1.0f}, {390, 150}, {0, -470});
    // A screen too short for that (a square window) has controls there: the
    // card stands over the cash panel for its few seconds instead.
    auto* compact = layer->AddComponent<ShortScreenLayout>();
    compact->minHeight = 970.0f;
    compact->places.push_back({card, glm::vec2{0, -105}, std::nullopt, std::nullopt});
    Paint(card, {1.0f, 0.97f, 0.90f, 0.96f}, 30.0f);
    auto text = [&](const std::string& name2, const std::string& s, float y, float size,
                    glm::vec4 color) {
        Caption(card, name2, s, {0.5f, 0.5f}, {370, size * 1.3f}, size, color, {0, y});
    };
    text("Title", "Level " + std::to_string(level + 1) + ":", 34, 40, {0.55f, 0.22f, 0.45f, 1});
    text("Name", name, -24, 34, {0.35f, 0.25f, 0.2f, 1});
    // Only the first opening of a level says it is new.
    GameObject* badge = At(card, "NewBadge", {0.5f, 1.0f}, {190, 40}, {0, 4});
    Paint(badge, {0.55f, 0.22f, 0.45f, 1}, 20.0f);
    Caption(badge, "Text", "New level!", {0.5f, 0.5f}, {180, 36}, 26, {1, 1, 1, 1});
    // The card springs in from small.
    auto* pop = card->AddComponent<SRT_Animation>();
    pop->type = AnimationType::ScaleFrom;
    pop->value = {0.2f, 0.2f, 1.0f};
    pop->time = 0.3f;
    pop->easeType = SRT_Animation::EaseType::easeOutBack;

    // The confetti bursts out of the packing box.
    GameObject* burst = scene.CreateObject("CelebrationConfetti");
    burst->localPosition = kBoxSpot + glm::vec3(0.0f, 1.0f, 0.0f);
    auto* fx = burst->AddComponent<engine::ParticleSystem>();
    fx->burstCount = 80;
    fx->duration = 2.2f;
    fx->startSize = 0.28f;
    fx->startSpeed = 5.0f;
    auto* fanfare = burst->AddComponent<engine::AudioSource>();
    fanfare->clip = std::make_shared<engine::AudioClip>(engine::AudioClip{"fanfare", 1.1f});
    fanfare->volume = 0.9f;

    auto* celebration = layer->AddComponent<LevelCelebration>();
    celebration->card = card;
    celebration->confetti = fx;
    celebration->fanfare = fanfare;
    celebration->newBadge = badge;
}

// Slot i: even slots on the left facing +x, odd ones on the right facing -x,
// staggered so two machines never drop onto the same spot.
glm::vec3 SlotPosition(int i) {
    // Rows are 1.5 apart and the right side sits 0.75 further on, so slots 0 to 3 have z = 1.0,
    // 1.75, 2.5 and 3.25, at x = -1, 1, -1 and 1.
    float side = (i % 2 == 0) ? -1.0f : 1.0f;
    const int row = i / 2;  // two slots a row, one each side
    return {side * 1.0f, kFloorY,
            1.0f + static_cast<float>(row) * 1.5f + static_cast<float>(i % 2) * 0.75f};
}

void BuildConveyor(GameObject& conveyor, const std::shared_ptr<engine::Material>& belt,
                   glm::vec4 railColor) {
    for (int i = 0; i < kSegments; ++i) {
        // Centres run from z = 0.5 to 13.5, so the segments meet without gaps from 0 to 14; y =
        // -0.05 is half the thickness below the belt's top.
        GameObject* seg = Child(conveyor, "Segment " + std::to_string(i + 1),
                                {0.0f, -0.05f, (static_cast<float>(i) + 0.5f) * kSegmentLength});
        auto* col = seg->AddComponent<engine::BoxCollider>();
        col->size = {kBeltWidth, 0.1f, kSegmentLength};
        col->friction = 0.3f;
        auto* r = Draw(*seg, Shape::Box, col->size, glm::vec4(1.0f));
        // The segments share one material, the same object the controller gets as trackMat, so a
        // change to it shows on the whole belt at once.
        r->material = belt;
        // Every segment drives products down the line towards the box.
        seg->AddComponent<TrackController>()->force_onProduct = {0.0f, 0.0f, 8.0f};
        // Relative to the segment: the centre lies at y = -0.55, and a height of 0.9 reaches from
        // the floor at -1.0 to the belt's underside at -0.1.
        GameObject* leg = Child(*seg, "Leg", {0.0f, -0.5f, 0.0f});
        Draw(*leg, Shape::Box, {0.5f, 0.9f, 0.08f}, {0.35f, 0.35f, 0.38f, 1});
    }
    // Guard rails keep products that leave a machine fast from crossing the belt.
    for (float side : {-1.0f, 1.0f}) {
        // Half the belt plus half the rail's 0.06 width puts the rail's centre at x = 0.33 and its
        // inner face on the belt's edge at 0.3.
        GameObject* rail = Child(conveyor, side < 0 ? "Rail Left" : "Rail Right",
                                 {side * (kBeltWidth * 0.5f + 0.03f), 0.05f, kLineEnd * 0.5f});
        auto* col = rail->AddComponent<engine::BoxCollider>();
        col->size = {0.06f, 0.2f, kLineEnd};
        // Far less than the belt's 0.3, so a product pressed against the rail slides on.
        col->friction = 0.05f;
        Draw(*rail, Shape::Box, col->size, railColor);
    }
}

}  // namespace

void BuildLevelScene(engine::Scene& scene, int level) {
    // Ends the process if the designer files failed to load, so nothing is built without them.
    const LevelTable& table = LevelTableOf(level);

    GameObject* cameraObj = scene.CreateObject("Main Camera");
    cameraObj->tag = "MainCamera";
    cameraObj->localPosition = {0.0f, 10.5f, -8.0f};
    cameraObj->LookAt({0.0f, -1.5f, 6.5f});
    // The modulo keeps the index inside the array whatever the level is; a negative one becomes a
    // large unsigned number first.
    const LevelLook& look = kLevelLooks[static_cast<size_t>(level) % kLevelLooks.size()];
    auto* camera = cameraObj->AddComponent<engine::Camera>();
    camera->fieldOfView = 60.0f;
    camera->backgroundColor = look.sky;
    // The level's music: a looping source on the camera, playing from the start.
    auto* music = cameraObj->AddComponent<engine::AudioSource>();
    music->clip = std::make_shared<engine::AudioClip>(engine::AudioClip{"music", 16.0f});
    music->loop = true;
    music->playOnAwake = true;
    music->volume = 0.5f;

    GameObject* floor = scene.CreateObject("Floor");
    // Half the 0.1 thickness below kFloorY, so the top lies at -1.0. The 22 long slab runs from z
    // = -4 to 18, past the box and the last decoration.
    floor->localPosition = {0.0f, kFloorY - 0.05f, kLineEnd * 0.5f};
    Draw(*floor, Shape::Box, {8.0f, 0.1f, kLineEnd + 8.0f}, look.floor);
    BuildDecoration(*scene.CreateObject("Decoration"), look);

    // Built before the factory because the controller, the market and the progress screens are all
    // given it.
    UI_Controller* ui = BuildHud(scene);

    GameObject* factory = scene.CreateObject("Factory");
    GameObject* slots = factory->CreateChild("MachineSlots");
    for (int i = 0; i < LevelsData::kMachineSlots; ++i) {
        GameObject* slot = Child(*slots, "Slot " + std::to_string(i), SlotPosition(i));
        slot->SetLocalEulerAngles({0.0f, i % 2 == 0 ? 90.0f : -90.0f, 0.0f});
    }
    GameObject* machines = factory->CreateChild("Machines");

    auto belt = std::make_shared<engine::Material>("Belt");
    belt->texture = "belt";
    belt->color = look.belt;
    BuildConveyor(*factory->CreateChild("Conveyor"), belt, look.rail);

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
    // The index is the machine type in both lists: machinesPrefab[type] goes with
    // productPrices[type], and ReadLevel has made sure of one price per type. The product's
    // template depends on the level too.
    for (int type = 0; type < kMachineTypes; ++type)
        gc->machinesPrefab.push_back(MachineTemplate(type, ProductTemplate(type, level)));
    gc->productPrices = table.productPrices;
    for (int d = 0; d < kBoxDesigns; ++d) gc->boxPrefab.push_back(BoxTemplate(d));
    gc->machinesPosParent = slots;
    gc->machinesContainer = machines;
    gc->machineMergeEffect = fx;
    gc->trackMat = belt;
    gc->jumpTransition = tween::Ease::OutQuad;
    gc->Box = placeholder;
    gc->killHeight = -5.0f;

    // The short layout also places buttons that these two calls put on the HUD, so it has to
    // follow them. The celebration has a canvas of its own and its own short layout.
    BuildMarketScreens(scene, ui);
    BuildProgressScreens(ui);
    AddShortHudLayout(ui->gameObject());
    BuildCelebration(scene, level, table.name);
}

}  // namespace content
