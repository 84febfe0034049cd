/*
 * Builds the market in two halves, an overlay on the HUD and an area in the world, and puts the
 * level's other screens and their buttons on the HUD. BuildMarketScreens is the entry: it builds
 * the market, wires the buttons that show each screen, attaches a MarketView to the overlay and
 * finally reorders the screens. BuildMarket gives one MinGameController the objects of both halves
 * plus templates for buyers, boxes and diamonds, and the promote button calls its SpawnBuyer. Both
 * halves start hidden and are switched together.
 */
#include "content/market.h"

#include "content/build_helpers.h"
#include "content/pictures.h"
#include "content/widgets.h"
#include "game/market/customer_control.h"
#include "game/market/market_view.h"
#include "game/market/min_game_controller.h"
#include "game/market/promote_caption.h"
#include "game/scene/srt_animation.h"
#include "platform/engine/effects.h"
#include "platform/engine/navigation.h"
#include "platform/engine/physics.h"
#include "platform/engine/renderable.h"

namespace content {

using engine::GameObject;

namespace market_ui {

GameObject* Panel(GameObject* parent, const std::string& name, glm::vec2 anchor, glm::vec2 size,
                  glm::vec2 position, glm::vec4 color) {
    GameObject* obj = At(parent, name, anchor, size, position);
    Paint(obj, color, 16.0f, true)->nativeSize = size;
    return obj;
}

engine::Text* Label(GameObject* parent, const std::string& name, const std::string& text,
                    glm::vec2 size, glm::vec2 position, float fontSize) {
    return Caption(parent, name, text, {0.5f, 0.5f}, size, fontSize, kInk, position);
}

// Adds a listener instead of replacing one, and reuses a Button already on the object. The back
// button relies on this: two calls on it make one tap hide both the overlay and the area.
engine::Button* Toggle(GameObject* button, GameObject* target, bool show) {
    auto* b = button->GetComponent<engine::Button>();
    if (!b) b = button->AddComponent<engine::Button>();
    engine::Handle<GameObject> ref(target);
    // The listener outlives this call, so it keeps a Handle and tests it at tap time; a target
    // that is gone by then is skipped instead of being reached through a dangling pointer.
    b->onClick.AddListener([ref, show] {
        if (ref) ref->SetActive(show);
    });
    return b;
}

// Scales the panel up from 0.7 of its size, overshooting a little before it settles. With onStart
// off and onEnable on, activation is what triggers it.
void SpringIn(GameObject* panel) {
    auto* pop = panel->AddComponent<SRT_Animation>();
    pop->type = AnimationType::ScaleFrom;
    pop->value = {0.7f, 0.7f, 1.0f};
    pop->time = 0.2f;
    pop->easeType = SRT_Animation::EaseType::easeOutBack;
    pop->onStart = false;
    pop->onEnable = true;
}

GameObject* Cover(GameObject* parent, const std::string& name, glm::vec4 color) {
    // The qualified name is needed: inside market_ui a plain Cover would find this three-argument
    // function and hide the two-argument helper.
    GameObject* obj = content::Cover(parent, name);
    Paint(obj, color, 0.0f, true);
    return obj;
}

}  // namespace market_ui

namespace {

using namespace market_ui;

// Used for the area's position and again for the camera in BuildMarketScreens, so a change moves
// both together.
constexpr glm::vec3 kMarketOrigin{30.0f, -1.0f, 0.0f};
constexpr int kStalls = 4;
// Four stalls stand at x = 0, 2, 4 and 6, centred on 3. That 3 is written by hand in the ground's
// offset, the exit test and the camera's position, so a new count or spacing must be carried there
// too.
constexpr float kStallSpacing = 2.0f;

// A buyer: walks on its agent, meets the arrival volumes with a small trigger
// body, and has no children (so it is never taken for a stall's volume).
engine::ObjectTemplate BuyerTemplate(glm::vec4 color) {
    return {"Buyer", [color](GameObject& b) {
                auto* agent = b.AddComponent<engine::NavMeshAgent>();
                agent->speed = 1.2f;
                // Buyers halt within 0.05 of their target, well inside the arrival volume, which
                // reaches 0.3 to either side of it.
                agent->stoppingDistance = 0.05f;
                auto* body = b.AddComponent<engine::Rigidbody>();
                body->useGravity = false;
                // Walked by its agent, never pushed: full damping keeps it on the floor.
                body->drag = 1.0e6f;
                auto* col = b.AddComponent<engine::SphereCollider>();
                col->isTrigger = true;
                // Buyers pass through one another: only the stalls' volumes start a visit.
                col->apartGroup = 1;
                col->radius = 0.2f;
                // Height 0.5 is the middle of the arrival volume, which spans 0 to 1, so a buyer
                // standing on the floor overlaps it.
                col->center = {0.0f, 0.5f, 0.0f};
                auto* anim = b.AddComponent<engine::Animator>();
                anim->controller = "BuyerWalk";
                anim->SetBool("hasPath", true);
                b.AddComponent<CustomerControl>()->buyerAnim = anim;
                Draw(b, engine::Shape::Capsule, {0.35f, 1.0f, 0.35f}, color)->offset = {0.0f, 0.5f,
                                                                                        0.0f};
            }};
}

engine::ObjectTemplate ShopBoxTemplate(glm::vec4 color) {
    return {"ShopBox", [color](GameObject& b) {
                Draw(b, engine::Shape::Box, {0.3f, 0.03f, 0.3f}, color);
            }};
}

engine::ObjectTemplate DiamondTemplate() {
    return {
        "Diamonds", [](GameObject& group) {
            // Placed by its position, from the overlay's bottom left (the
            // buyer's point on the screen), and flown by it to the counter.
            auto* rt = group.AddComponent<engine::RectTransform>();
            rt->anchorMin = rt->anchorMax = {0.0f, 0.0f};
            rt->sizeDelta = {120, 60};
            group.AddComponent<engine::Animator>()->controller = "DiamondPop";
            auto* sound = group.AddComponent<engine::AudioSource>();
            sound->clip = std::make_shared<engine::AudioClip>(engine::AudioClip{"diamond", 0.6f});
            sound->playOnAwake = true;
            for (int i = 0; i < 3; ++i) {
                GameObject* icon = group.CreateChild("Diamond " + std::to_string(i + 1));
                // Offsets are -36, 0 and 36, so icons 40 wide overlap by 4 and the row takes 112
                // of the group's 120.
                icon->localPosition = {static_cast<float>(i - 1) * 36.0f, 0.0f, 0.0f};
                icon->AddComponent<engine::RectTransform>()->sizeDelta = {40, 40};
                auto* image = icon->AddComponent<engine::Image>();
                image->sprite = "diamond";
                image->color = {1.0f, 1.0f, 1.0f, 1.0f};
            }
        }};
}

// Indexed by stall; one colour serves the open stall, its boxes and its seller's sparkle. Raising
// kStalls needs more rows here.
const glm::vec4 kStallColors[kStalls] = {{0.95f, 0.55f, 0.6f, 1},
                                         {0.55f, 0.8f, 0.95f, 1},
                                         {0.95f, 0.85f, 0.45f, 1},
                                         {0.7f, 0.6f, 0.9f, 1}};

}  // namespace

GameObject* BuildMarket(engine::Scene& scene, GameObject* hud) {
    engine::Sprites::Register("diamond", DiamondPicture());
    // The overlay: promotion bar and button, the diamonds' target, the way back.
    GameObject* overlay = Cover(hud, "MarketOverlay", {0, 0, 0, 0});
    overlay->GetComponent<engine::Image>()->raycastTarget = false;
    GameObject* barBack =
        Panel(overlay, "PromoBar", {0.5f, 0.0f}, {420, 36}, {0, 330}, {0.2f, 0.2f, 0.25f, 0.9f});
    GameObject* fill =
        Panel(barBack, "PromoFill", {0.5f, 0.5f}, {410, 28}, {0, 0}, {1.0f, 0.6f, 0.2f, 1});
    auto* promo = fill->GetComponent<engine::Image>();
    promo->fillMethod = engine::FillMethod::Horizontal;
    promo->SetFillAmount(0.0f);
    GameObject* promote =
        Panel(overlay, "PromoteBtn", {0.5f, 0.0f}, {300, 110}, {0, 220}, {0.3f, 0.72f, 0.36f, 1});
    auto* caption = promote->AddComponent<PromoteCaption>();
    // The controller receives this same image further down, so the caption and the controller
    // share one fill amount.
    caption->bar = promo;
    caption->label = Label(promote, "Label", PromoteCaption::TextFor(0.0f), {290, 50}, {0, 0}, 38);
    // What the market is, what promoting does, and what the diamonds are.
    GameObject* about = Panel(overlay, "MarketAbout", {0.5f, 1.0f}, {600, 130}, {0, -215},
                              {1.0f, 0.97f, 0.90f, 0.94f});
    about->GetComponent<engine::Image>()->raycastTarget = false;
    Label(about, "Title", "Market", {560, 50}, {0, 32}, 40);
    Label(about, "Text",
          "Four taps on Promote send a buyer to a stall.\nBuyers take a box and thank you with "
          "diamonds.",
          {580, 60}, {0, -26}, 22);
    // The promotion button breathes, inviting taps.
    auto* breathe = promote->AddComponent<SRT_Animation>();
    breathe->type = AnimationType::ScaleTo;
    breathe->value = {1.06f, 1.06f, 1.0f};
    breathe->time = 0.5f;
    breathe->easeType = SRT_Animation::EaseType::easeInOutSine;
    breathe->loopType = SRT_Animation::LoopType::pingPong;
    // The diamonds fly into the counter's icon in the top right corner.
    GameObject* diamondTarget = overlay->CreateChild("DiamondTarget");
    auto* targetRect = diamondTarget->AddComponent<engine::RectTransform>();
    targetRect->anchorMin = targetRect->anchorMax = {1.0f, 1.0f};
    targetRect->anchoredPosition = {-100.0f, -100.0f};
    targetRect->sizeDelta = {60.0f, 60.0f};
    Panel(overlay, "DiamondIcon", {1.0f, 1.0f}, {60, 60}, {-100, -100}, {1, 1, 1, 1})
        ->GetComponent<engine::Image>()
        ->sprite = "diamond";
    GameObject* back = Panel(overlay, "MarketBackBtn", {0.0f, 1.0f}, {160, 80}, {96, -80},
                             {0.78f, 0.62f, 0.95f, 1});
    Label(back, "Label", "Back", {150, 40}, {0, 0}, 30);

    // The area in the world, off to the side of the factory.
    GameObject* area = scene.CreateObject("Market");
    area->localPosition = kMarketOrigin;
    // Spans x from -2 to 8 and z from -3 to 9 in the area. The top lies at -0.03 + 0.025 = -0.005,
    // just under the floor level where stalls and buyers stand.
    Draw(*area, engine::Shape::Box, {10.0f, 0.05f, 12.0f}, {0.8f, 0.85f, 0.7f, 1})->offset = {
        3.0f, -0.03f, 3.0f};
    engine::Engine::BuildScope scope(engine::Engine::Current());
    auto* market = area->AddComponent<MinGameController>();
    market->canvas = overlay;
    market->diamond = DiamondTemplate();
    market->diamondTarget = diamondTarget;
    market->promoFillImage = promo;
    // Every pass appends one entry to shop, shopBox, shopBoxPrefab, miniSaller and target, so
    // index i means the same stall in all five lists. Keep the pushes together, and never skip one
    // for a single stall.
    for (int i = 0; i < kStalls; ++i) {
        const float x = static_cast<float>(i) * kStallSpacing;
        GameObject* stall = area->CreateChild("Stall " + std::to_string(i));
        stall->localPosition = {x, 0.0f, 0.0f};
        Draw(*stall->CreateChild("Open"), engine::Shape::Box, {1.4f, 0.8f, 0.8f}, kStallColors[i])
            ->offset = {0, 0.4f, 0};
        Draw(*stall->CreateChild("Locked"), engine::Shape::Box, {1.4f, 0.8f, 0.8f},
             {0.4f, 0.4f, 0.42f, 1})
            ->offset = {0, 0.4f, 0};
        market->shop.push_back(stall);
        GameObject* stack = stall->CreateChild("Boxes");
        // The stall block is 0.8 high and raised by 0.4, so its top is at 0.8. A box 0.03 thick
        // centred at 0.82 starts at 0.805 and clears it.
        stack->localPosition = {0.0f, 0.82f, 0.0f};
        market->shopBox.push_back(stack);
        market->shopBoxPrefab.push_back(ShopBoxTemplate(kStallColors[i]));
        GameObject* seller = stall->CreateChild("Seller");
        seller->localPosition = {0.0f, 0.0f, -0.6f};
        Draw(*seller, engine::Shape::Capsule, {0.3f, 0.9f, 0.3f}, {0.9f, 0.9f, 0.95f, 1})
            ->offset = {0, 0.45f, 0};
        seller->CreateChild("Sparkle")->AddComponent<engine::ParticleSystem>()->color =
            kStallColors[i];
        market->miniSaller.push_back(seller);
        // Where the buyer stands, inside its arrival volume; the volume's first
        // child is where it walks off to.
        GameObject* target = area->CreateChild("Target " + std::to_string(i));
        target->localPosition = {x, 0.0f, 1.5f};
        market->target.push_back(target);
        GameObject* volume = area->CreateChild("Arrival " + std::to_string(i));
        volume->localPosition = {x, 0.5f, 1.5f};
        auto* trigger = volume->AddComponent<engine::BoxCollider>();
        trigger->isTrigger = true;
        trigger->size = {0.6f, 1.0f, 0.6f};
        GameObject* leave = volume->CreateChild("Leave");
        // Relative to the volume, so -0.5 cancels its height and puts the exit on the floor.
        // Stalls at x 0 and 2 send buyers left, those at 4 and 6 right; stall 0's exit is (-4, 0,
        // 7.5) in the area.
        leave->localPosition = {x < 3.0f ? -4.0f : 4.0f, -0.5f, 6.0f};
    }
    for (int i = 0; i < 2; ++i) {
        GameObject* spawn = area->CreateChild("Spawn " + std::to_string(i));
        spawn->localPosition = {3.0f + static_cast<float>(i) * 2.0f, 0.0f, 8.0f};
        market->spawnPoints.push_back(spawn);
    }
    market->buyerPrefab.push_back(BuyerTemplate({0.3f, 0.5f, 0.9f, 1}));
    market->buyerPrefab.push_back(BuyerTemplate({0.9f, 0.4f, 0.3f, 1}));
    // Bound by name, so renaming SpawnBuyer in the controller means changing this string as well.
    promote->AddComponent<engine::Button>()->onClick.Bind(market, "SpawnBuyer");

    // Opened from the HUD; closing hides both halves.
    Toggle(back, overlay, false);
    Toggle(back, area, false);
    overlay->SetActive(false);
    area->SetActive(false);
    return overlay;
}

namespace {
// Searches root by root, inactive objects included, and returns the first camera tagged
// MainCamera, or null when there is none.
engine::Camera* FindCamera(engine::Scene& scene) {
    for (auto& root : scene.Roots())
        for (auto* cam : root->GetComponentsInChildren<engine::Camera>(true))
            if (cam->gameObject()->CompareTag("MainCamera")) return cam;
    return nullptr;
}
}  // namespace

// The market comes first because the area is then looked up by its name, and the buttons come
// after the screens because each toggle needs its target.
void BuildMarketScreens(engine::Scene& scene, UI_Controller* ui) {
    GameObject* hud = ui->gameObject();
    GameObject* marketOverlay = BuildMarket(scene, hud);
    GameObject* area = scene.Find("Market");

    GameObject* store = BuildStore(hud);
    GameObject* settings = BuildSettings(hud);
    if (ui->gameplayAdsPopup) BuildAdFreePopup(ui->gameplayAdsPopup.get());

    // The second row: settings on the left over the boosts, shop and market on the right.
    GameObject* shopBtn =
        Panel(hud, "ShopBtn", {1.0f, 1.0f}, {130, 90}, {-81, -200}, {0.95f, 0.45f, 0.6f, 1});
    Label(shopBtn, "Label", "Shop", {120, 40}, {0, 0}, 26);
    Toggle(shopBtn, store, true);
    // The column steps down by 104, leaving 14 between buttons 90 high. The Goals and Stats
    // buttons continue it at -408 and -512.
    GameObject* marketBtn =
        Panel(hud, "MarketBtn", {1.0f, 1.0f}, {130, 90}, {-81, -304}, {0.3f, 0.7f, 0.75f, 1});
    Label(marketBtn, "Label", "Market", {120, 40}, {0, 0}, 24);
    Toggle(marketBtn, marketOverlay, true);
    if (area) Toggle(marketBtn, area, true);
    GameObject* settingsBtn =
        Panel(hud, "SettingsBtn", {0.0f, 1.0f}, {140, 90}, {86, -200}, {0.70f, 0.70f, 0.75f, 1});
    Label(settingsBtn, "Label", "Settings", {128, 30}, {0, 0}, 22);
    Toggle(settingsBtn, settings, true);

    BuildTutorial(scene, hud, ui, shopBtn);

    // Opening the market turns the camera to it and puts the factory's controls away.
    if (marketOverlay) {
        auto* view = marketOverlay->AddComponent<MarketView>();
        if (engine::Camera* cam = FindCamera(scene)) view->camera = cam->gameObject();
        // In the world the camera stands at (33, 10, -8.5) and looks at (33, -1, 2.5): 11 down and
        // 11 forward, a 45 degree view centred on the row of stalls.
        view->viewPosition = kMarketOrigin + glm::vec3(3.0f, 11.0f, -8.5f);
        view->lookAt = kMarketOrigin + glm::vec3(3.0f, 0.0f, 2.5f);
        view->ui = ui;
        // BuildProgressScreens later appends the Goals and Stats buttons to this same hidden list,
        // so it must find the view already in place.
        for (auto* h : {&ui->addmachineBtn, &ui->mergeBtn, &ui->investmentBtn, &ui->sellBtn,
                        &ui->tapToSpeedText, &ui->speedUpBtn, &ui->priceUpBtn, &ui->autoTapBtn,
                        &ui->nextLevelBtnLock, &ui->nextLevelBtnunlock})
            view->hidden.push_back(*h);
        for (GameObject* g :
             {shopBtn, marketBtn, settingsBtn, hud->Find("TapArea"), hud->Find("PreviousLevelBtn")})
            if (g) view->hidden.push_back(g);
    }

    // The screens open over everything else of the HUD, the offer popup on top.
    for (GameObject* screen : {marketOverlay, store, settings, ui->gameplayAdsPopup.get()}) {
        while (screen && screen->Parent() && screen->Parent() != hud) screen = screen->Parent();
        if (screen && screen->Parent() == hud) screen->SetSiblingIndex(hud->ChildCount() - 1);
    }
}

}  // namespace content
