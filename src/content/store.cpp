/*
 * Builds the shop screen on the HUD and wires it to one StoreManager, which receives the pictures,
 * tabs, panels and item buttons through its fields and the taps through operations bound by name.
 * BoxItem makes the cards of both box panels; the gift cards of the third are built in place.
 * Index order ties the two sides together: the card bound with i is stored at position i of its
 * list. Alongside the normal places, a second set for short screens goes to ShortScreenLayout. The
 * finished screen is returned switched off.
 */
#include "content/market.h"
#include "content/templates_factory.h"
#include "game/market/store_manager.h"
#include "game/scene/short_screen_layout.h"

namespace content {

using engine::GameObject;
using namespace market_ui;

namespace {

// Cards in each box panel. RegisterBoxPictures draws sweetBox0 to 5 and luxuryBox0 to 5, so a
// larger count would ask for names it does not register.
constexpr int kItems = 6;
const glm::vec4 kCard{1.0f, 1.0f, 1.0f, 1.0f};
const glm::vec4 kAdOverlay{0.1f, 0.1f, 0.15f, 0.75f};

// An item button at grid cell i whose tap calls `operation` with i; its advert
// overlay (with the counter as first child) is returned.
GameObject* BoxItem(GameObject* panel, StoreManager* store, const std::string& operation, int i,
                    const std::string& picture) {
    // The quotient gives the row and the remainder the column: item 4 is row 1, column 1, so it
    // sits at x 0, y -90.
    const int row = i / 3;  // three cards a row
    const glm::vec2 at{-170.0f + 170.0f * static_cast<float>(i % 3),
                       90.0f - 180.0f * static_cast<float>(row)};
    GameObject* button =
        Panel(panel, "Item " + std::to_string(i), {0.5f, 0.5f}, {150, 160}, at, kCard);
    button->AddComponent<engine::Button>()->onClick.Bind(store, operation, i);
    GameObject* icon = Panel(button, "Picture", {0.5f, 0.5f}, {110, 110}, {0, 8}, kCard);
    icon->GetComponent<engine::Image>()->sprite = picture;
    // The picture lies over the middle of the button; not being a raycast target, it lets taps
    // there through to the button.
    icon->GetComponent<engine::Image>()->raycastTarget = false;
    GameObject* overlay = Panel(button, "AdBtn", {0.5f, 0.5f}, {150, 160}, {0, 0}, kAdOverlay);
    // A tap on the overlay reaches the same handler as the item itself.
    overlay->AddComponent<engine::Button>()->onClick.Bind(store, operation, i);
    // Must be made before the Unlock text to stay the overlay's first child.
    Label(overlay, "Counter", "0/2", {140, 40}, {0, -50}, 28)->color = {1, 1, 1, 1};
    // What unlocks it, above the count of adverts watched.
    Label(overlay, "Unlock",
          "Watch " + std::to_string(StoreManager::kAdsPerBox) + "\nadverts\nto unlock", {140, 100},
          {0, 18}, 24)
        ->color = {1, 1, 1, 1};
    return overlay;
}

}  // namespace

GameObject* BuildStore(GameObject* hud) {
    RegisterBoxPictures();
    GameObject* screen = Cover(hud, "Store", {0.0f, 0.0f, 0.0f, 0.6f});
    screen->GetComponent<engine::Image>()->raycastTarget = true;
    // Lives until the function returns, so the store's fields are all filled and the screen is
    // switched off within this scope.
    engine::Engine::BuildScope scope(engine::Engine::Current());
    auto* store = screen->AddComponent<StoreManager>();
    GameObject* card =
        Panel(screen, "Card", {0.5f, 0.5f}, {680, 1100}, {0, 0}, {0.98f, 0.92f, 0.85f, 1});
    SpringIn(card);

    engine::Text* title = Label(card, "Title", "Shop", {400, 60}, {0, 500}, 44);
    engine::Text* about = Label(
        card, "About", "Packing boxes and days without adverts,\nunlocked by watching adverts",
        {620, 70}, {0, -415}, 24);
    // On a screen too short for the card (a landscape or square window) the
    // card is 640 high and stands clear of the banner strip: the picture of
    // the chosen box small beside the title, the rest moved up.
    auto* compact = screen->AddComponent<ShortScreenLayout>();
    compact->minHeight = 1140.0f;
    compact->places.push_back({card, glm::vec2{0, 32}, glm::vec2{680, 640}, std::nullopt});
    compact->places.push_back({title->gameObject(), glm::vec2{0, 282}, std::nullopt, std::nullopt});
    compact->places.push_back(
        {about->gameObject(), glm::vec2{0, -286}, std::nullopt, std::nullopt});

    GameObject* preview = Panel(card, "SelectedItem", {0.5f, 0.5f}, {240, 240}, {0, 330}, kCard);
    store->selectedItemRender = preview->GetComponent<engine::Image>();
    store->spacialGiftRenders =
        Panel(card, "GiftPicture", {0.5f, 0.5f}, {240, 240}, {0, 330}, {1, 0.85f, 0.3f, 1});
    // Both pictures take the same place. They shrink by scale, not by size: 240 wide shows as 108.
    for (GameObject* picture : {preview, store->spacialGiftRenders.get()})
        compact->places.push_back(
            {picture, glm::vec2{-255, 262}, std::nullopt, glm::vec3{0.45f, 0.45f, 1.0f}});
    for (int i = 0; i < kItems; ++i) {
        store->sweetRenders.push_back({"sweetBox" + std::to_string(i), {240, 240}});
        store->luxuaryRenders.push_back({"luxuryBox" + std::to_string(i), {260, 260}});
    }
    store->selectedBtnBg = {"itemSelected", {150, 160}};
    store->normalBtnBg = {"itemNormal", {150, 160}};

    // The three arrays run in parallel, so a tab's label, operation and rectangle share index t.
    // The operations are looked up by name and keep StoreManager's spelling.
    const char* tabs[3] = {"Sweet", "Luxury", "Special"};
    const char* tabOps[3] = {"SetSweetPanelBtns", "SetLuxuaryPanelBtns", "SetSpacialPanelBtns"};
    engine::RectTransform* tabRects[3] = {};
    for (int t = 0; t < 3; ++t) {
        GameObject* tab =
            Panel(card, std::string(tabs[t]) + "Tab", {0.5f, 0.5f}, {490, 220},
                  {-220.0f + 220.0f * static_cast<float>(t), 120}, {0.95f, 0.6f, 0.7f, 1});
        // Replaces the size just given to Panel, so each tab starts at the closed height
        // StoreManager defines. At 0.4 scale the label's text size of 70 reads as 28.
        tab->GetComponent<engine::RectTransform>()->sizeDelta = {StoreManager::kTabWidth,
                                                                 StoreManager::kClosedTabHeight};
        tab->localScale = {0.4f, 0.4f, 1.0f};
        Label(tab, "Label", tabs[t], {480, 80}, {0, 0}, 70);
        tab->AddComponent<engine::Button>()->onClick.Bind(store, tabOps[t]);
        tabRects[t] = tab->GetComponent<engine::RectTransform>();
        compact->places.push_back({tab, glm::vec2{-220.0f + 220.0f * static_cast<float>(t), 170},
                                   std::nullopt, std::nullopt});
    }
    store->sweetBtn = tabRects[0];
    store->luxuaryBtn = tabRects[1];
    store->spacialBtn = tabRects[2];

    GameObject* sweet =
        Panel(card, "SweetPanel", {0.5f, 0.5f}, {640, 400}, {0, -150}, {0, 0, 0, 0});
    GameObject* luxury =
        Panel(card, "LuxuryPanel", {0.5f, 0.5f}, {640, 400}, {0, -150}, {0, 0, 0, 0});
    GameObject* special =
        Panel(card, "SpecialPanel", {0.5f, 0.5f}, {640, 400}, {0, -150}, {0, 0, 0, 0});
    // The cards reach 170 above and below the panel's centre. Moved to -60 they span 110 down to
    // -230, which clears the About text, whose upper edge is then at -251.
    for (GameObject* panel : {sweet, luxury, special})
        compact->places.push_back({panel, glm::vec2{0, -60}, std::nullopt, std::nullopt});
    store->sweetPanelBtns = sweet;
    store->luxuaryPanelBtns = luxury;
    store->spacialPanelBtns = special;
    // Both lists hold the overlays, not the item buttons, and both panels count from 0: luxury
    // card 2 passes 2, not its design number 8.
    for (int i = 0; i < kItems; ++i) {
        store->sweetAdBtns.push_back(
            BoxItem(sweet, store, "SelectSweetBtn", i, "sweetBox" + std::to_string(i)));
        store->luxuaryAdBtns.push_back(
            BoxItem(luxury, store, "SelectLuxuaryBtn", i, "luxuryBox" + std::to_string(i)));
    }
    for (int i = 0; i < 2; ++i) {
        GameObject* gift = Panel(special, "Gift " + std::to_string(i), {0.5f, 0.5f}, {280, 300},
                                 {-150.0f + 300.0f * static_cast<float>(i), 0}, kCard);
        gift->AddComponent<engine::Button>()->onClick.Bind(store, "SelectSpacialBtn", i);
        // Gift 0 reads 7 days for 5 adverts, gift 1 reads 14 days for 10. These figures are text
        // only; none of them is passed to the store.
        Label(gift, "Days", std::to_string(7 * (i + 1)) + " days without ads", {260, 40}, {0, 80},
              24);
        GameObject* counter =
            Panel(gift, "AdBtn", {0.5f, 0.5f}, {200, 70}, {0, -90}, {0.3f, 0.72f, 0.36f, 1});
        Label(counter, "Counter", "0/" + std::to_string(5 * (i + 1)), {190, 40}, {0, 0}, 28);
        Label(gift, "Unlock", "Watch " + std::to_string(5 * (i + 1)) + " adverts", {260, 40},
              {0, 20}, 24);
        // Here the whole gift card goes into the list, not its AdBtn, so the counter lies one
        // level deeper than in the box lists.
        store->spacialAdBtns.push_back(gift);
    }
    GameObject* close =
        Panel(card, "CloseBtn", {1.0f, 1.0f}, {90, 90}, {-60, -60}, {0.78f, 0.62f, 0.95f, 1});
    Label(close, "Label", "X", {80, 60}, {0, 0}, 40);
    compact->places.push_back({close, glm::vec2{-50, -50}, glm::vec2{80, 80}, std::nullopt});
    Toggle(close, screen, false);
    // Starts closed at once, unlike the Settings screen, which has to be active on the first
    // frame.
    screen->SetActive(false);
    return screen;
}

}  // namespace content
