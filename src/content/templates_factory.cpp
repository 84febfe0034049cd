/*
 * Holds the looks of machines, sweets and packing boxes in tables and turns them into object
 * templates. Each template is a name and a function that builds the parts on the root it is given,
 * with the chosen look captured by value. A table index is the machine type, level or box design,
 * so the order of rows matters. Child order matters too, because some children are found by
 * position. BuildBoxCatcher makes the working part of a box, to which BoxTemplate adds ornaments,
 * and RegisterBoxPictures draws the store's pictures from the same box table.
 */
#include "content/templates_factory.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "content/build_helpers.h"
#include "content/pictures.h"
#include "game/factory/box_controller.h"
#include "game/factory/box_sale_motion.h"
#include "game/factory/machine_controller.h"
#include "game/state/game_constants.h"
#include "platform/engine/effects.h"
#include "platform/engine/physics.h"
#include "platform/engine/renderable.h"
#include "platform/engine/ui.h"

namespace content {

using engine::GameObject;
using engine::Renderable;
using engine::Shape;

namespace {

// Adds only the collider. Drawing is a separate call, so a part's solid size can differ from its
// drawn size, as it does for products.
engine::BoxCollider* SolidBox(GameObject& o, glm::vec3 size, float friction) {
    auto* c = o.AddComponent<engine::BoxCollider>();
    c->size = size;
    c->friction = friction;
    return c;
}

// One row per machine type. Sizes are in metres, and the crown, base, outlet and price label are
// all placed from the body's height, so changing it moves them along.
struct MachineLook {
    const char* name;
    glm::vec4 body;
    glm::vec4 top;
    Shape topShape;
    glm::vec3 topSize;
    float height;
    Shape bodyShape = Shape::Box;
};

// Higher types stand taller and wear a shinier crown.
const std::array<MachineLook, LevelsData::kMachineTypes> kMachines{{
    {"Mixer",
     {0.62f, 0.66f, 0.72f, 1},
     {0.95f, 0.45f, 0.55f, 1},
     Shape::Cylinder,
     {0.5f, 0.3f, 0.5f},
     1.2f,
     Shape::Box},
    {"Roller",
     {0.40f, 0.62f, 0.85f, 1},
     {1.00f, 0.85f, 0.30f, 1},
     Shape::Cylinder,
     {0.7f, 0.25f, 0.25f},
     1.25f,
     Shape::Cylinder},
    {"Press",
     {0.45f, 0.78f, 0.50f, 1},
     {0.90f, 0.30f, 0.30f, 1},
     Shape::Box,
     {0.6f, 0.25f, 0.6f},
     1.3f,
     Shape::Box},
    {"Glazer",
     {0.95f, 0.65f, 0.30f, 1},
     {0.55f, 0.30f, 0.15f, 1},
     Shape::Sphere,
     {0.55f, 0.55f, 0.55f},
     1.35f,
     Shape::Cylinder},
    {"Wrapper",
     {0.70f, 0.45f, 0.85f, 1},
     {0.95f, 0.95f, 0.95f, 1},
     Shape::Cone,
     {0.55f, 0.5f, 0.55f},
     1.4f,
     Shape::Box},
    {"Chocolatier",
     {0.45f, 0.28f, 0.18f, 1},
     {0.98f, 0.80f, 0.45f, 1},
     Shape::Torus,
     {0.6f, 0.2f, 0.6f},
     1.45f,
     Shape::Cylinder},
    {"Confectionator",
     {0.92f, 0.78f, 0.25f, 1},
     {0.95f, 0.35f, 0.75f, 1},
     Shape::Capsule,
     {0.35f, 0.6f, 0.35f},
     1.5f,
     Shape::Box},
}};

struct ProductLook {
    Shape shape;
    glm::vec4 color;
    glm::vec3 proportions{1.0f};
};
// Each level makes its own sweets, one per machine type.
const std::array<std::array<ProductLook, LevelsData::kMachineTypes>, 4> kProducts{{
    {{
        // Candy Corner: bright candies
        {Shape::Sphere, {0.95f, 0.35f, 0.45f, 1}},                        // gum ball
        {Shape::Cylinder, {1.00f, 0.80f, 0.25f, 1}, {1.0f, 0.5f, 1.0f}},  // lemon drop
        {Shape::Box, {0.55f, 0.85f, 0.45f, 1}},                           // jelly cube
        {Shape::Torus, {0.95f, 0.55f, 0.75f, 1}},                         // candy ring
        {Shape::Capsule, {0.70f, 0.45f, 0.90f, 1}},                       // wrapped candy
        {Shape::Cone, {0.40f, 0.75f, 0.95f, 1}},                          // sugar cone
        {Shape::Sphere, {1.00f, 0.95f, 0.40f, 1}},                        // sherbet ball
    }},
    {{
        // Toffee Works: golds and browns
        {Shape::Box, {0.80f, 0.55f, 0.25f, 1}, {1.0f, 0.5f, 1.0f}},       // toffee slab
        {Shape::Cylinder, {0.92f, 0.70f, 0.35f, 1}, {1.0f, 1.4f, 1.0f}},  // toffee roll
        {Shape::Capsule, {0.62f, 0.36f, 0.18f, 1}},                       // caramel
        {Shape::Sphere, {0.98f, 0.82f, 0.50f, 1}},                        // butterscotch
        {Shape::Torus, {0.70f, 0.42f, 0.20f, 1}},                         // fudge ring
        {Shape::Box, {0.95f, 0.90f, 0.70f, 1}},                           // nougat
        {Shape::Cone, {0.88f, 0.62f, 0.15f, 1}},                          // honeycomb
    }},
    {{
        // Praline Palace: pastel and nut
        {Shape::Sphere, {0.78f, 0.60f, 0.45f, 1}},                        // hazelnut praline
        {Shape::Torus, {0.98f, 0.75f, 0.85f, 1}},                         // rose ring
        {Shape::Cylinder, {0.75f, 0.90f, 0.75f, 1}, {1.0f, 0.6f, 1.0f}},  // pistachio disc
        {Shape::Cone, {0.98f, 0.88f, 0.62f, 1}},                          // almond kiss
        {Shape::Capsule, {0.85f, 0.78f, 0.98f, 1}},                       // violet cream
        {Shape::Sphere, {0.55f, 0.34f, 0.22f, 1}},                        // gianduja
        {Shape::Box, {0.98f, 0.98f, 0.92f, 1}},                           // white praline
    }},
    {{
        // Truffle Tower: dark chocolate and gold
        {Shape::Sphere, {0.30f, 0.18f, 0.12f, 1}},                        // dark truffle
        {Shape::Cone, {0.45f, 0.26f, 0.16f, 1}},                          // truffle peak
        {Shape::Box, {0.22f, 0.13f, 0.09f, 1}},                           // ganache square
        {Shape::Torus, {0.90f, 0.72f, 0.30f, 1}},                         // gold ring
        {Shape::Capsule, {0.60f, 0.12f, 0.25f, 1}},                       // cherry cordial
        {Shape::Sphere, {0.95f, 0.78f, 0.28f, 1}},                        // gold-leaf truffle
        {Shape::Cylinder, {0.15f, 0.10f, 0.08f, 1}, {1.0f, 0.5f, 1.0f}},  // black medallion
    }},
}};

// One row per design, the sweet half before the luxury half. The trim colour is used for both the
// rim band and the ornaments.
struct BoxLook {
    glm::vec4 color;
    glm::vec4 trim;
    Shape ornament;
};
// Sweet designs: bright card with a ribbon; luxury designs: dark with gold.
const std::array<BoxLook, kBoxDesigns> kBoxes{{
    {{0.85f, 0.62f, 0.40f, 1}, {0.95f, 0.30f, 0.35f, 1}, Shape::Box},
    {{0.98f, 0.70f, 0.80f, 1}, {1.00f, 1.00f, 1.00f, 1}, Shape::Sphere},
    {{0.60f, 0.85f, 0.95f, 1}, {0.95f, 0.40f, 0.70f, 1}, Shape::Cylinder},
    {{0.75f, 0.92f, 0.60f, 1}, {0.95f, 0.85f, 0.25f, 1}, Shape::Cone},
    {{1.00f, 0.90f, 0.45f, 1}, {0.40f, 0.55f, 0.95f, 1}, Shape::Torus},
    {{0.85f, 0.70f, 0.98f, 1}, {0.30f, 0.75f, 0.55f, 1}, Shape::Capsule},
    {{0.18f, 0.12f, 0.10f, 1}, {0.90f, 0.75f, 0.30f, 1}, Shape::Torus},
    {{0.35f, 0.05f, 0.12f, 1}, {0.92f, 0.80f, 0.40f, 1}, Shape::Sphere},
    {{0.05f, 0.15f, 0.35f, 1}, {0.85f, 0.85f, 0.90f, 1}, Shape::Cone},
    {{0.10f, 0.25f, 0.15f, 1}, {0.95f, 0.80f, 0.35f, 1}, Shape::Cylinder},
    {{0.25f, 0.10f, 0.35f, 1}, {0.95f, 0.85f, 0.50f, 1}, Shape::Capsule},
    {{0.08f, 0.08f, 0.08f, 1}, {1.00f, 0.84f, 0.00f, 1}, Shape::Box},
}};

// Inside of the tray: 2.5 m across (so the box reads from the far end of the
// line), 1.6 m along it.
constexpr float kTrayHalfX = 1.25f;
// Half sizes, measured from the tray's centre to the inner faces of the walls: 1.25 and 0.8 give
// the 2.5 by 1.6 m inside.
constexpr float kTrayHalfZ = 0.8f;
constexpr float kWall = 0.06f;

}  // namespace

// Levels below 0 use the first table and levels past the last wrap round: level 5 takes table 1,
// Toffee Works. Types wrap in the same way, but the object's name keeps the number as given.
engine::ObjectTemplate ProductTemplate(int type, int level) {
    const auto& sweets = kProducts[static_cast<size_t>(std::max(level, 0)) % kProducts.size()];
    const ProductLook& look = sweets[static_cast<size_t>(type) % sweets.size()];
    // Capturing the reference by value copies the row, so the template carries its own look.
    return {"Product " + std::to_string(type), [look](GameObject& root) {
                root.tag = "Product";
                Draw(root, look.shape, kProductLookSize * look.proportions, look.color);
                // Every sweet gets the same 0.12 m cube as its body, whatever its shape. A torus
                // and a sphere therefore collide alike, and a new look cannot change how products
                // move or pile up.
                auto* col = SolidBox(root, glm::vec3(kProductSize), kProductFriction);
                (void)col;
                auto* rb = root.AddComponent<engine::Rigidbody>();
                rb->mass = kProductMass;
                rb->drag = kProductDrag;
                rb->angularDrag = kProductDrag;
            }};
}

// Only the look wraps round the table; width, studs and extras follow the type as given. The
// product template is captured by value and handed to each machine's controller.
engine::ObjectTemplate MachineTemplate(int type, const engine::ObjectTemplate& product) {
    const MachineLook& look = kMachines[static_cast<size_t>(type) % kMachines.size()];
    return {
        std::string("Machine ") + look.name, [look, product, type](GameObject& root) {
            // Body: the first child; it bounces at each product. Its second child is the outlet.
            GameObject* body = Child(root, "Body", {0.0f, look.height * 0.5f, 0.0f});
            // Higher types stand broader and carry more ornament.
            const float width = 0.72f + 0.05f * static_cast<float>(type);
            // Widths run from 0.72 m for type 0 to 1.02 m for type 6. The body's centre is half
            // its height above the root, so its underside rests at the root's origin.
            Draw(*body, look.bodyShape, {width, look.height, width}, look.body);
            // Made before the outlet, which has to be the body's second child. Half the body plus
            // half the crown puts the crown on the roof: for the Mixer 0.6 + 0.15 = 0.75 m above
            // the body's centre.
            GameObject* top =
                Child(*body, "Top", {0.0f, look.height * 0.5f + look.topSize.y * 0.5f, 0.0f});
            Draw(*top, look.topShape, look.topSize, look.top);
            // The outlet sits over the belt's near edge, 0.3 m above it (the slot stands on the
            // floor at -1).
            GameObject* outlet = Child(*body, "Outlet", {0.0f, 1.3f - look.height * 0.5f, 0.75f});
            // Only the drawn spout is shifted, up and back towards the body; the outlet's own
            // origin stays put. Subtracting half the body's height there keeps it 1.3 m above the
            // root for every machine: 0.6 + 0.7 for the Mixer.
            Draw(*outlet, Shape::Box, {0.22f, 0.06f, 0.55f}, look.top, {0.0f, 0.1f, -0.2f});
            for (int i = 0; i <= type; ++i) {  // one stud per type, so types read at a glance
                // The row starts at -0.3 and steps by 0.1, so the seven studs of type 6 end at 0.3
                // and are centred, while lower types fill it from the left.
                GameObject* stud =
                    Child(*body, "Stud", {-0.3f + 0.1f * static_cast<float>(i), 0.0f, 0.41f});
                Draw(*stud, Shape::Sphere, glm::vec3(0.07f), look.top);
            }
            // The plinth is 0.12 m high with its centre 0.06 m above the body's underside, so both
            // stand on the same level. It juts out 0.06 m on each side.
            GameObject* base = Child(*body, "Base", {0.0f, -look.height * 0.5f + 0.06f, 0.0f});
            // Going through vec3 darkens the colour alone; the alpha stays 1.
            Draw(*base, Shape::Box, {width + 0.12f, 0.12f, width + 0.12f},
                 glm::vec4(glm::vec3(look.body) * 0.7f, 1.0f));
            // The extras add up with the type: types 2 and 3 have the band, type 4 also the
            // chimney, types 5 and 6 the gold corners as well.
            if (type >= 2) {  // a trim band
                GameObject* band = Child(*body, "Band", {0.0f, look.height * 0.15f, 0.0f});
                Draw(*band, look.bodyShape, {width + 0.04f, 0.1f, width + 0.04f}, look.top);
            }
            if (type >= 4) {  // a chimney
                // Its centre is half its 0.5 m height above the roof, so it stands on the body.
                GameObject* chimney =
                    Child(*body, "Chimney", {-width * 0.3f, look.height * 0.5f + 0.25f, -0.2f});
                Draw(*chimney, Shape::Cylinder, {0.14f, 0.5f, 0.14f},
                     glm::vec4(glm::vec3(look.body) * 0.8f, 1.0f));
            }
            if (type >= 5) {  // gold corners
                for (float sx : {-1.0f, 1.0f})
                    for (float sz : {-1.0f, 1.0f}) {
                        GameObject* gem =
                            Child(*body, "Gem",
                                  {sx * width * 0.5f, look.height * 0.5f, sz * width * 0.5f});
                        Draw(*gem, Shape::Sphere, glm::vec3(0.12f), {1.0f, 0.84f, 0.25f, 1});
                    }
            }
            // Price label holder: the second child, hidden until a price shows.
            GameObject* label = Child(root, "PriceLabel", {0.0f, look.height + 0.9f, 0.0f});
            // The text sits on its own child, so switching the holder off hides it while the
            // controller keeps its reference to the text component.
            GameObject* text = Child(*label, "PriceText", glm::vec3(0.0f));
            auto* wt = text->AddComponent<engine::WorldText>();
            wt->height = 0.35f;
            wt->color = {1.0f, 0.95f, 0.3f, 1.0f};
            label->SetActive(false);

            // Added once the body, outlet and price label exist, because the controller works with
            // the finished machine.
            auto* mc = root.AddComponent<MachineController>();
            mc->productPrefab = product;
            mc->priceText = wt;
        }};
}

// Needs an object without children: BoxTemplate takes Decor as child 1, so Tray, Decor and
// Products must be made in that order. Without walls the two colours go unused, and Tray and Decor
// stay empty, but the trigger, controller and product holder are still there.
void BuildBoxCatcher(GameObject& catcher, bool walls, glm::vec4 color, glm::vec4 trim) {
    // The trigger volume: the tray's inside, up to the belt's top.
    auto* trigger = catcher.AddComponent<engine::BoxCollider>();
    // A trigger reports the products that enter it without stopping them; the tray's walls do the
    // stopping. With its centre at 0.45 and a height of 0.9 it spans the space from the tray's
    // floor to 0.9 m above.
    trigger->isTrigger = true;
    trigger->size = {2.0f * kTrayHalfX, 0.9f, 2.0f * kTrayHalfZ};
    trigger->center = {0.0f, 0.45f, 0.0f};
    auto* anim = catcher.AddComponent<engine::Animator>();
    anim->controller = "BoxSale";
    // Switched off so that the sale animation does not run on a box that is still being filled.
    anim->SetEnabled(false);
    catcher.AddComponent<engine::DisplayPose>();
    catcher.AddComponent<BoxSaleMotion>();
    auto* audio = catcher.AddComponent<engine::AudioSource>();
    audio->volume = 0.8f;
    auto* box = catcher.AddComponent<BoxController>();
    box->audiosSource = audio;
    box->biskutFallSound =
        std::make_shared<engine::AudioClip>(engine::AudioClip{"biskut_fall", 0.4f});

    GameObject* tray = Child(catcher, "Tray", glm::vec3(0.0f));
    GameObject* decor = Child(catcher, "Decor", glm::vec3(0.0f));
    // Landed products come to rest here; once still they are one fixed body.
    Child(catcher, "Products", glm::vec3(0.0f))->AddComponent<engine::ColliderPile>();
    if (!walls) return;
    struct Wall {
        const char* name;
        glm::vec3 pos, size;
    };
    // Outer sizes, walls included: 2.62 m across and 1.72 m along. The floor takes both, so it
    // reaches under the walls and leaves no gap at the edges.
    const float w = 2.0f * (kTrayHalfX + kWall), l = 2.0f * (kTrayHalfZ + kWall);
    // Each wall's centre lies half a thickness outside the tray, which puts its inner face exactly
    // at 1.25 or 0.8 m. The floor's top is at 0. With the belt's top at 0.9, the near wall ends
    // 0.3 m below it and the far wall 0.2 m above it.
    const std::array<Wall, 5> parts{{
        {"Floor", {0.0f, -0.05f, 0.0f}, {w, 0.1f, l}},
        {"NearWall", {0.0f, 0.3f, -(kTrayHalfZ + kWall * 0.5f)}, {w, 0.6f, kWall}},
        {"FarWall", {0.0f, 0.55f, kTrayHalfZ + kWall * 0.5f}, {w, 1.1f, kWall}},
        {"LeftWall", {-(kTrayHalfX + kWall * 0.5f), 0.4f, 0.0f}, {kWall, 0.8f, l}},
        {"RightWall", {kTrayHalfX + kWall * 0.5f, 0.4f, 0.0f}, {kWall, 0.8f, l}},
    }};
    for (const Wall& p : parts) {
        GameObject* o = Child(*tray, p.name, p.pos);
        SolidBox(*o, p.size, 0.6f);
        Draw(*o, Shape::Box, p.size, color);
    }
    // A band of trim round the rim.
    GameObject* band = Child(*decor, "Band", {0.0f, 0.62f, kTrayHalfZ + kWall + 0.01f});
    // The strip is 0.02 m thick and centred 0.01 m beyond the far wall's outer face, so it lies
    // against the wall without sinking in. It is decoration only and gets no collider.
    Draw(*band, Shape::Box, {w, 0.12f, 0.02f}, trim);
}

// Run this before the store's cards are shown, since they refer to the pictures by name.
void RegisterBoxPictures() {
    for (int i = 0; i < kBoxDesigns; ++i) {
        const BoxLook& look = kBoxes[static_cast<size_t>(i)];
        // The first half of the designs are sweet, and numbering restarts at the luxury half:
        // design 8 becomes luxuryBox2. The store builds the same names from its card numbers.
        int half = kBoxDesigns / 2;
        std::string name = (i < half ? "sweetBox" : "luxuryBox") + std::to_string(i % half);
        engine::Sprites::Register(name, GiftBoxPicture(look.color, look.trim));
    }
    // The normal card keeps the default look; the selected one differs in its fill alone.
    engine::SpriteLook normal, selected;
    selected.fill = {1.0f, 0.85f, 0.35f, 1};
    engine::Sprites::Register("itemNormal", normal);
    engine::Sprites::Register("itemSelected", selected);
}

// Expects a design from 0 to kBoxDesigns - 1. Names count from 1 while pictures count from 0, so
// design 8 is "Luxury Box 3" and its picture is luxuryBox2.
engine::ObjectTemplate BoxTemplate(int design) {
    const BoxLook& look = kBoxes[static_cast<size_t>(design) % kBoxes.size()];
    bool luxury = design >= kBoxDesigns / 2;
    return {std::string(luxury ? "Luxury Box " : "Sweet Box ") + std::to_string(design % 6 + 1),
            [look, luxury](GameObject& root) {
                // The working part sits on a child at the root's origin, so the sale animation can
                // act on the catcher while the root stays where the box was placed.
                GameObject* catcher = Child(root, "Catcher", glm::vec3(0.0f));
                BuildBoxCatcher(*catcher, true, look.color, look.trim);
                // Child 1 is Decor, by the order in which BuildBoxCatcher makes its children.
                GameObject* decor = catcher->GetChild(1);
                // The design's ornament on the far wall: a bow for sweets, a crest for luxury.
                GameObject* ornament = Child(*decor, "Ornament", {0.0f, 1.25f, kTrayHalfZ + kWall});
                Draw(*ornament, look.ornament,
                     luxury ? glm::vec3(0.35f) : glm::vec3(0.28f, 0.2f, 0.28f), look.trim);
                if (luxury) {
                    // Luxury boxes also get a small ball at each end of the far wall, in line with
                    // the tray's inner sides.
                    for (float x : {-kTrayHalfX, kTrayHalfX}) {
                        GameObject* post = Child(*decor, "Post", {x, 1.0f, kTrayHalfZ + kWall});
                        Draw(*post, Shape::Sphere, glm::vec3(0.12f), look.trim);
                    }
                }
            }};
}

}  // namespace content
