#include "content/hud.h"

#include <string>

#include "game/hud/camera_drag.h"
#include "platform/engine/effects.h"
#include "platform/engine/ui.h"
#include "platform/tween/tween.h"

namespace content {

using engine::GameObject;

namespace {

// Portrait phone palette.
constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kInk{0.20f, 0.12f, 0.10f, 1.0f};
constexpr glm::vec4 kPanel{0.12f, 0.10f, 0.16f, 0.72f};
constexpr glm::vec4 kGold{1.00f, 0.84f, 0.25f, 1.0f};
constexpr glm::vec4 kGreen{0.30f, 0.72f, 0.36f, 1.0f};
constexpr glm::vec4 kOrange{0.95f, 0.55f, 0.20f, 1.0f};
constexpr glm::vec4 kBlue{0.25f, 0.52f, 0.90f, 1.0f};
constexpr glm::vec4 kPurple{0.58f, 0.36f, 0.82f, 1.0f};
constexpr glm::vec4 kTeal{0.18f, 0.66f, 0.70f, 1.0f};
constexpr glm::vec4 kGrey{0.45f, 0.45f, 0.50f, 0.92f};
constexpr glm::vec4 kShade{0.0f, 0.0f, 0.0f, 0.55f};
constexpr glm::vec4 kClear{0.0f, 0.0f, 0.0f, 0.0f};

GameObject* Widget(GameObject* parent, const std::string& name, glm::vec2 anchorMin,
                   glm::vec2 anchorMax, glm::vec2 size, glm::vec2 position = {0.0f, 0.0f}) {
    GameObject* obj = parent->CreateChild(name);
    auto* rt = obj->AddComponent<engine::RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->sizeDelta = size;
    rt->anchoredPosition = position;
    return obj;
}

GameObject* At(GameObject* parent, const std::string& name, glm::vec2 anchor, glm::vec2 size,
               glm::vec2 position = {0.0f, 0.0f}) {
    return Widget(parent, name, anchor, anchor, size, position);
}

// Stretches over the whole parent.
GameObject* Cover(GameObject* parent, const std::string& name) {
    return Widget(parent, name, {0, 0}, {1, 1}, {0, 0});
}

engine::Image* Paint(GameObject* obj, glm::vec4 color, float cornerRadius = 0.0f,
                     bool raycast = false) {
    auto* img = obj->AddComponent<engine::Image>();
    img->color = color;
    img->cornerRadius = cornerRadius;
    img->raycastTarget = raycast;
    return img;
}

engine::Text* Write(GameObject* obj, std::string text, float size, glm::vec4 color,
                    bool bold = true) {
    auto* t = obj->AddComponent<engine::Text>();
    t->text = std::move(text);
    t->fontSize = size;
    t->color = color;
    t->bold = bold;
    return t;
}

engine::Text* Caption(GameObject* parent, const std::string& name, std::string text,
                      glm::vec2 anchor, glm::vec2 size, float fontSize, glm::vec4 color,
                      glm::vec2 position = {0, 0}) {
    return Write(At(parent, name, anchor, size, position), std::move(text), fontSize, color);
}

// A rounded button whose tap runs one operation of the HUD.
GameObject* ButtonAt(GameObject* parent, const std::string& name, glm::vec2 anchor, glm::vec2 size,
                     glm::vec2 position, glm::vec4 color, UI_Controller* ui,
                     const std::string& operation) {
    GameObject* obj = At(parent, name, anchor, size, position);
    Paint(obj, color, 18.0f, true);
    obj->AddComponent<engine::Button>()->onClick.Bind(ui, operation);
    return obj;
}

// The "watch an advert" overlay over a purchase button: it covers the button,
// greys it out and reaches the same handler, which then asks for the advert.
GameObject* AdvertOverlay(GameObject* button, const std::string& name, UI_Controller* ui,
                          const std::string& operation) {
    GameObject* overlay = Cover(button, name);
    Paint(overlay, kGrey, 18.0f, true);
    overlay->AddComponent<engine::Button>()->onClick.Bind(ui, operation);
    Caption(overlay, "Label", "Watch ad", {0.5f, 0.5f}, {200, 40}, 26, kWhite, {0, 4});
    Caption(overlay, "Hint", "free", {0.5f, 0.5f}, {200, 30}, 20, kGold, {0, -28});
    return overlay;
}

// A purchase button: label, price text, then its overlay drawn over both.
GameObject* PurchaseButton(GameObject* parent, const std::string& name, const std::string& label,
                           float x, glm::vec4 color, UI_Controller* ui,
                           const std::string& operation, UI_Controller::TextRef& priceText,
                           UI_Controller::ObjectRef& overlay, const std::string& overlayName) {
    GameObject* button =
        ButtonAt(parent, name, {0.5f, 0.0f}, {216, 120}, {x, 180}, color, ui, operation);
    Caption(button, "Label", label, {0.5f, 0.5f}, {210, 44}, 30, kWhite, {0, 20});
    priceText = Caption(button, "Price", "$0", {0.5f, 0.5f}, {210, 40}, 28, kGold, {0, -24});
    overlay = AdvertOverlay(button, overlayName, ui, operation);
    return button;
}

// A boost button: label (child 0), the advert badge that hides while the boost
// runs (child 1), and the timer bar (child 2).
GameObject* BoostButton(GameObject* parent, const std::string& name, const std::string& label,
                        float y, UI_Controller* ui, const std::string& operation,
                        UI_Controller::ImageRef& bar) {
    GameObject* button =
        ButtonAt(parent, name, {1.0f, 0.5f}, {150, 96}, {-90, y}, kTeal, ui, operation);
    Caption(button, "Label", label, {0.5f, 0.5f}, {146, 40}, 26, kWhite, {0, 14});
    GameObject* badge = At(button, "AdBadge", {0.5f, 0.5f}, {96, 30}, {0, -22});
    Paint(badge, kGold, 10.0f);
    Caption(badge, "Text", "Watch ad", {0.5f, 0.5f}, {96, 30}, 18, kInk);
    GameObject* barObj = Widget(button, "TimerBar", {0.0f, 0.0f}, {1.0f, 0.0f}, {-16, 10}, {0, 10});
    engine::Image* fill = Paint(barObj, kGold, 4.0f);
    fill->fillMethod = engine::FillMethod::Horizontal;
    fill->SetFillAmount(0.0f);
    bar = fill;
    return button;
}

// The cash that flies up from the sell button at each sale, then goes.
engine::ObjectTemplate AnimatedCashTemplate() {
    return {"AnimatedCash", [](GameObject& root) {
                auto* rt = root.AddComponent<engine::RectTransform>();
                rt->anchorMin = rt->anchorMax = {0.5f, 0.0f};
                rt->sizeDelta = {240, 60};
                rt->anchoredPosition = {0, 300};
                Write(&root, "+$$$", 44, kGold);
                engine::Handle<engine::RectTransform> rect(rt);
                tween::Tweens::Current().Value(&root, 300.0f, 560.0f, 0.8f, [rect](float y) {
                    if (rect) rect->anchoredPosition.y = y;
                });
                engine::Engine::Current().Destroy(&root, 0.8f);
            }};
}

}  // namespace

UI_Controller* BuildHud(engine::Scene& scene) {
    GameObject* root = scene.CreateObject("HUD");
    root->AddComponent<engine::Canvas>()->referenceResolution = {720.0f, 1280.0f};
    auto* screen = root->AddComponent<engine::RectTransform>();
    screen->anchorMin = {0, 0};
    screen->anchorMax = {1, 1};
    screen->sizeDelta = {0, 0};
    auto* ui = root->AddComponent<UI_Controller>();

    // Drawn first, under every button: a tap anywhere else speeds production up,
    // and a drag pans the camera.
    GameObject* tapArea = Cover(root, "TapArea");
    Paint(tapArea, kClear, 0.0f, true);
    tapArea->AddComponent<engine::Button>()->onClick.Bind(ui, "ScreenTap");
    tapArea->AddComponent<CameraDrag>()->ui = ui;

    // --- top: cash, income, levels -------------------------------------------------
    GameObject* cashPanel = At(root, "CashPanel", {0.5f, 1.0f}, {340, 120}, {0, -86});
    Paint(cashPanel, kPanel, 24.0f);
    ui->totalcashTxt =
        Caption(cashPanel, "TotalCash", "0", {0.5f, 0.5f}, {320, 64}, 56, kGold, {0, 18});
    ui->cashpersecondTxt = Caption(cashPanel, "CashPerSecond", "$ 0.0 / Sec", {0.5f, 0.5f},
                                   {320, 40}, 28, kWhite, {0, -34});

    GameObject* prev = ButtonAt(root, "PreviousLevelBtn", {0.0f, 1.0f}, {150, 84}, {92, -86},
                                kPurple, ui, "PreviousLevel");
    Caption(prev, "Label", "Prev level", {0.5f, 0.5f}, {146, 40}, 26, kWhite);

    GameObject* lock = ButtonAt(root, "NextLevelBtnLock", {1.0f, 1.0f}, {150, 100}, {-92, -86},
                                kPurple, ui, "NextLevel");
    Caption(lock, "Label", "Next level", {0.5f, 0.5f}, {146, 40}, 26, kWhite, {0, 18});
    ui->nextLevelPrice = Caption(lock, "Price", "0", {0.5f, 0.5f}, {146, 36}, 28, kGold, {0, -22});
    ui->nextLevelBtnLock = lock;

    GameObject* unlock = ButtonAt(root, "NextLevelBtnUnlock", {1.0f, 1.0f}, {150, 100}, {-92, -86},
                                  kPurple, ui, "NextLevel");
    Caption(unlock, "Label", "Next level", {0.5f, 0.5f}, {146, 40}, 26, kWhite);
    ui->nextLevelBtnunlock = unlock;

    // --- right: the boosts --------------------------------------------------------
    ui->speedUpBtn =
        BoostButton(root, "SpeedUpBtn", "2x Speed", 170, ui, "DoubleupSpeed", ui->speedUpFillBaar);
    ui->priceUpBtn =
        BoostButton(root, "PriceUpBtn", "2x Price", 50, ui, "DoubleupPrice", ui->priceUpFillBaar);
    ui->autoTapBtn =
        BoostButton(root, "AutoTapBtn", "Auto tap", -70, ui, "AutoTap", ui->autoTapFillBaar);

    // --- middle: the tap hint ----------------------------------------------------------
    GameObject* hint = At(root, "TapToSpeedText", {0.5f, 0.0f}, {520, 56}, {0, 540});
    Write(hint, "Tap to speed up!", 40, kWhite);
    ui->tapToSpeedText = hint;

    // --- bottom: sell, then the three purchases, clear of the banner strip ------------
    GameObject* sell =
        ButtonAt(root, "SellBtn", {0.5f, 0.0f}, {300, 120}, {0, 340}, kGold, ui, "SellProducts");
    Caption(sell, "Label", "Sell", {0.5f, 0.5f}, {290, 50}, 38, kInk, {0, 22});
    ui->sellCashAmountText =
        Caption(sell, "SellCashAmount", "$0", {0.5f, 0.5f}, {290, 44}, 34, kInk, {0, -26});
    ui->sellBtn = sell;
    // Pulses while the box holds more than five seconds' income; the HUD holds it still otherwise.
    tween::Tweens::Current()
        .Scale(sell, {1.08f, 1.08f, 1.0f}, 0.35f)
        .SetLoops(-1, tween::LoopType::Yoyo);

    ui->addmachineBtn =
        PurchaseButton(root, "AddMachineBtn", "Add machine", -234, kGreen, ui, "Add_Machine",
                       ui->addMAchinePriceText, ui->disabledAddMachineBtn, "DisabledAddMachineBtn");
    ui->mergeBtn =
        PurchaseButton(root, "MergeBtn", "Merge", 0, kOrange, ui, "Merge_Machine",
                       ui->mergePriceText, ui->disabledMergeMachineBtn, "DisabledMergeMachineBtn");
    ui->investmentBtn =
        PurchaseButton(root, "InvestmentBtn", "Invest", 234, kBlue, ui, "Investment_Increase",
                       ui->investmentPriceText, ui->disabledInvestmentBtn, "DisabledInvestmentBtn");

    // --- effects --------------------------------------------------------------------------
    GameObject* fxObj = At(root, "Confetti", {0.5f, 0.0f}, {10, 10}, {0, 250});
    auto* fx = fxObj->AddComponent<engine::ParticleSystem>();
    fx->color = kGold;
    fx->duration = 1.2f;
    ui->confetti = fx;
    ui->animatedCash = AnimatedCashTemplate();

    // --- the ad-free offer, opened by the interstitial pacing ------------------------------
    GameObject* popup = Cover(root, "GameplayAdsPopup");
    Paint(popup, kShade, 0.0f, true);
    GameObject* card = At(popup, "Card", {0.5f, 0.5f}, {560, 360});
    Paint(card, kWhite, 28.0f);
    Caption(card, "Title", "No ads for a day?", {0.5f, 0.5f}, {520, 60}, 40, kInk, {0, 100});
    GameObject* close = At(card, "CloseBtn", {0.5f, 0.5f}, {220, 80}, {0, -100});
    Paint(close, kPurple, 18.0f, true);
    Caption(close, "Label", "Close", {0.5f, 0.5f}, {210, 40}, 30, kWhite);
    engine::Handle<GameObject> popupRef(popup);
    close->AddComponent<engine::Button>()->onClick.AddListener([popupRef] {
        if (popupRef) popupRef->SetActive(false);
    });
    popup->SetActive(false);
    ui->gameplayAdsPopup = popup;
    return ui;
}

}  // namespace content
