#include "content/hud.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/widgets.h"
#include "game/factory/game_controller.h"
#include "game/hud/boost_caption.h"
#include "game/hud/camera_drag.h"
#include "game/hud/count_up_text.h"
#include "game/hud/score_show.h"
#include "game/scene/short_screen_layout.h"
#include "game/state/game_constants.h"
#include "platform/engine/effects.h"
#include "platform/engine/ui.h"
#include "platform/engine/ui_layout.h"
#include "platform/tween/tween.h"

namespace content {

using engine::GameObject;

namespace {

// Portrait phone palette.
constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kPanel{0.12f, 0.10f, 0.16f, 0.72f};
constexpr glm::vec4 kGold{1.00f, 0.84f, 0.25f, 1.0f};
// Prices on the coloured buttons: a lighter gold that reads on each of them.
constexpr glm::vec4 kPriceGold{1.00f, 0.88f, 0.40f, 1.0f};
// Button colours deep enough for white labels and gold prices (4.5 : 1 and more).
constexpr glm::vec4 kGreen{0.10f, 0.42f, 0.18f, 1.0f};
constexpr glm::vec4 kOrange{0.60f, 0.27f, 0.03f, 1.0f};
constexpr glm::vec4 kBlue{0.12f, 0.34f, 0.70f, 1.0f};
constexpr glm::vec4 kPurple{0.45f, 0.25f, 0.68f, 1.0f};
constexpr glm::vec4 kTeal{0.05f, 0.36f, 0.40f, 1.0f};
constexpr glm::vec4 kShade{0.0f, 0.0f, 0.0f, 0.55f};
constexpr glm::vec4 kClear{0.0f, 0.0f, 0.0f, 0.0f};
constexpr glm::vec4 kDisabledGrey{0.40f, 0.38f, 0.44f, 1.0f};  // a control out of use here
constexpr glm::vec4 kFilm{0.10f, 0.08f, 0.14f, 0.30f};

// The HUD's grid, in reference pixels: the top row, the boost column on the
// left, the purchase row above the banner strip.
constexpr float kTopRowY = 80.0f;  // centre, from the top
constexpr glm::vec2 kLevelSize{150, 100};
constexpr glm::vec2 kBoostSize{170, 100};
constexpr float kBoostTopY = 330.0f;  // centre of the first boost, from the top
constexpr float kBoostStep = 114.0f;
constexpr glm::vec2 kPurchaseSize{216, 120};
constexpr float kPurchaseY = 196.0f;  // centre, from the bottom

// The small "or watch an advert" mark: a play sign and AD on a gold pill.
GameObject* AdvertMark(GameObject* parent, glm::vec2 at) {
    GameObject* mark = At(parent, "AdMark", {0.5f, 0.5f}, {72, 30}, at);
    Paint(mark, kGold, 15.0f);
    Caption(mark, "Text", "\u25B6 AD", {0.5f, 0.5f}, {68, 28}, 22, kInk);
    return mark;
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

// The "or watch an advert" overlay over a purchase button: a light film over
// the button that keeps its label and price readable, with a small advert
// mark beside the price. It catches the tap and reaches the same handler,
// which then asks for the advert.
GameObject* AdvertOverlay(GameObject* button, const std::string& name, UI_Controller* ui,
                          const std::string& operation) {
    GameObject* overlay = Cover(button, name);
    Paint(overlay, kFilm, 18.0f, true);
    overlay->AddComponent<engine::Button>()->onClick.Bind(ui, operation);
    AdvertMark(overlay, {68, -24});
    return overlay;
}

// A purchase button: label, price text, then its overlay drawn over both.
GameObject* PurchaseButton(GameObject* parent, const std::string& name, const std::string& label,
                           float x, glm::vec4 color, UI_Controller* ui,
                           const std::string& operation, UI_Controller::TextRef& priceText,
                           UI_Controller::ObjectRef& overlay, const std::string& overlayName) {
    GameObject* button =
        ButtonAt(parent, name, {0.5f, 0.0f}, kPurchaseSize, {x, kPurchaseY}, color, ui, operation);
    // The film goes under the texts: it dims the button, never its label or price.
    overlay = AdvertOverlay(button, overlayName, ui, operation);
    Caption(button, "Label", label, {0.5f, 0.5f}, {200, 40}, 24, kWhite, {0, 24});
    priceText = Caption(button, "Price", "$0", {0.5f, 0.5f}, {120, 40}, 26, kPriceGold, {-16, -24});
    return button;
}

// A boost button: label (child 0), the advert mark that hides while the boost
// runs (child 1), and the timer bar (child 2).
GameObject* BoostButton(GameObject* parent, const std::string& name, const std::string& label,
                        const std::string& running, float yFromTop, UI_Controller* ui,
                        const std::string& operation, UI_Controller::ImageRef& bar) {
    GameObject* button = ButtonAt(parent, name, {0.0f, 1.0f}, kBoostSize,
                                  {16 + kBoostSize.x * 0.5f, -yFromTop}, kTeal, ui, operation);
    auto* caption = button->AddComponent<BoostCaption>();
    caption->label = Caption(button, "Label", label, {0.5f, 0.5f}, {162, 34}, 22, kWhite, {0, 18});
    caption->idleText = label;
    caption->runningText = running;
    AdvertMark(button, {0, -16});
    GameObject* barObj = Widget(button, "TimerBar", {0.0f, 0.0f}, {1.0f, 0.0f}, {-20, 10}, {0, 12});
    engine::Image* fill = Paint(barObj, kGold, 4.0f);
    fill->fillMethod = engine::FillMethod::Horizontal;
    fill->SetFillAmount(0.0f);
    bar = fill;
    return button;
}

// A gain as a whole percentage with its sign: 0.28 is "+28%".
std::string Percent(float gain) {
    return "+" + std::to_string(static_cast<int>(std::lround(gain * 100.0f))) + "%";
}

// Where the packing box stands on the screen, in reference pixels.
glm::vec2 BoxOnScreen() {
    // Kept inside the 3D view, clear of its edges and of the rows of buttons
    // (fractions of the view's designed 720 x 1280).
    const engine::UiRect v = engine::ViewRect(engine::Engine::Current());
    const float kx = v.w / 720.0f, ky = v.h / 1280.0f;
    glm::vec2 at{v.x + 360.0f * kx, v.y + 760.0f * ky};
    GameController* gc = GameController::Instance;
    engine::Camera* cam = engine::Camera::main();
    if (!gc || !gc->Box || !cam) return at;
    GameObject* spot = gc->Box->GetChild(0) ? gc->Box->GetChild(0) : gc->Box.get();
    glm::vec3 p = engine::WorldToCanvas(*cam, spot->Position());
    if (p.z > 0.0f)
        at = {std::clamp(p.x, v.x + 140.0f * kx, v.x + 580.0f * kx),
              std::clamp(p.y, v.y + 420.0f * ky, v.y + 1000.0f * ky)};
    return at;
}

// The takings of each sale, rising from the box and fading out.
engine::ObjectTemplate AnimatedCashTemplate() {
    return {
        "AnimatedCash", [](GameObject& root) {
            auto* rt = root.AddComponent<engine::RectTransform>();
            rt->anchorMin = rt->anchorMax = {0.0f, 0.0f};
            rt->sizeDelta = {280, 64};
            const glm::vec2 from = BoxOnScreen() + glm::vec2(0.0f, 70.0f);
            rt->anchoredPosition = from;
            engine::Text* text = Write(
                &root, "+$" + hud::ScoreShow(GameConstants::Instance().sellCashAmount), 48, kGold);
            engine::Handle<engine::RectTransform> rect(rt);
            engine::Handle<engine::Text> label(text);
            tween::Tweens::Current().Value(&root, 0.0f, 1.0f, 0.75f, [rect, label, from](float t) {
                if (rect) rect->anchoredPosition.y = from.y + 170.0f * t;
                if (label) label->color.a = t < 0.6f ? 1.0f : (1.0f - t) / 0.4f;
            });
            engine::Engine::Current().Destroy(&root, 0.75f);
        }};
}

// A denied tap: the control shakes from side to side.
void Shake(GameObject* control) {
    if (!control) return;
    engine::Handle<GameObject> ref(control);
    tween::Tweens::Current().Value(control, 0.0f, 1.0f, 0.22f, [ref](float t) {
        if (ref) ref->localPosition.x = 14.0f * std::sin(t * 6.0f * 3.14159265f) * (1.0f - t);
    });
}

}  // namespace

void AddShortHudLayout(GameObject* hud) {
    auto* compact = hud->AddComponent<ShortScreenLayout>();
    // The left column from Prev level down to the tap hint, over the
    // purchase row and its margin: 710 + 256 + a few.
    compact->minHeight = 970.0f;
    auto place = [&](const char* name, glm::vec2 at) {
        if (GameObject* go = hud->Find(name))
            compact->places.push_back({go, at, std::nullopt, std::nullopt});
    };
    // Columns of 100-pixel steps from the top; Auto tap and Stats go
    // inwards, under the cash panel and clear of the Sell button.
    place("SettingsBtn", {86, -180});
    place("SpeedUpBtn", {16 + kBoostSize.x * 0.5f, -290});
    place("PriceUpBtn", {16 + kBoostSize.x * 0.5f, -400});
    place("AutoTapBtn", {16 + kBoostSize.x * 1.5f + 10, -228});
    place("ShopBtn", {-81, -180});
    place("MarketBtn", {-81, -280});
    place("GoalsBtn", {-81, -380});
    place("StatsBtn", {-81 - 144, -228});
    if (GameObject* hint = hud->Find("TapToSpeedText"))
        compact->places.push_back({hint, std::nullopt, std::nullopt, glm::vec3{0.0f}});
}

void PlayCue(GameObject* hud, const std::string& cue) {
    GameObject* sfx = hud ? hud->Find("Sfx") : nullptr;
    auto* source = sfx ? sfx->GetComponent<engine::AudioSource>() : nullptr;
    if (!source) return;
    source->PlayOneShot(std::make_shared<engine::AudioClip>(engine::AudioClip{cue, 0.5f}));
}

void DenyTap(GameObject* hud, GameObject* control) {
    PlayCue(hud, "denied");
    Shake(control);
}

UI_Controller* BuildHud(engine::Scene& scene) {
    GameObject* root = scene.CreateObject("HUD");
    root->AddComponent<engine::Canvas>()->referenceResolution = {720.0f, 1280.0f};
    Place(root, {0, 0}, {1, 1}, {0, 0});
    auto* ui = root->AddComponent<UI_Controller>();

    // Drawn first, under every button: a tap anywhere else speeds production up,
    // and a drag pans the camera.
    GameObject* tapArea = Cover(root, "TapArea");
    Paint(tapArea, kClear, 0.0f, true);
    tapArea->AddComponent<engine::Button>()->onClick.Bind(ui, "ScreenTap");
    tapArea->AddComponent<CameraDrag>()->ui = ui;

    // --- top: levels either side of the cash -------------------------------------------
    GameObject* cashPanel = At(root, "CashPanel", {0.5f, 1.0f}, {340, 120}, {0, -kTopRowY});
    Paint(cashPanel, kPanel, 24.0f);
    // The exact figure stays on the HUD's text; the panel shows it counting up.
    ui->totalcashTxt =
        Caption(cashPanel, "TotalCash", "0", {0.5f, 0.5f}, {320, 64}, 52, kClear, {0, 18});
    Caption(cashPanel, "ShownCash", "0", {0.5f, 0.5f}, {320, 64}, 52, kGold, {0, 18})
        ->gameObject()
        ->AddComponent<CountUpText>();
    ui->cashpersecondTxt = Caption(cashPanel, "CashPerSecond", hud::kIncomeTextAtStart,
                                   {0.5f, 0.5f}, {320, 40}, 26, kWhite, {0, -34});

    GameObject* prev =
        ButtonAt(root, "PreviousLevelBtn", {0.0f, 1.0f}, kLevelSize,
                 {16 + kLevelSize.x * 0.5f, -kTopRowY}, kPurple, ui, "PreviousLevel");
    Caption(prev, "Label", "Prev level", {0.5f, 0.5f}, {140, 40}, 22, kWhite);
    // The first level has none before it: the control looks out of use there
    // (a tap still says so, with the denied shake).
    if (GameConstants::Instance().selectedLevel <= 0)
        prev->GetComponent<engine::Image>()->color = kDisabledGrey;

    const glm::vec2 nextAt{-16 - kLevelSize.x * 0.5f, -kTopRowY};
    GameObject* lock = ButtonAt(root, "NextLevelBtnLock", {1.0f, 1.0f}, kLevelSize, nextAt, kPurple,
                                ui, "NextLevel");
    Caption(lock, "Label", "Next level", {0.5f, 0.5f}, {140, 36}, 22, kWhite, {0, 20});
    ui->nextLevelPrice =
        Caption(lock, "Price", "0", {0.5f, 0.5f}, {140, 36}, 26, kPriceGold, {0, -20});
    ui->nextLevelBtnLock = lock;

    GameObject* unlock = ButtonAt(root, "NextLevelBtnUnlock", {1.0f, 1.0f}, kLevelSize, nextAt,
                                  kPurple, ui, "NextLevel");
    Caption(unlock, "Label", "Next level", {0.5f, 0.5f}, {140, 40}, 22, kWhite);
    ui->nextLevelBtnunlock = unlock;

    // --- left: the boosts, in a column under the settings ------------------------------
    // Each says what it does to the income at rest: the speed boost adds to
    // the time scale, so it earns 28 % more, not twice as much. While one
    // runs its gain and "income" take two lines, each wide enough for 14 px
    // text in a 480-wide window.
    const std::string speedGain =
        Percent(UI_Controller::kSpeedBoostStep / UI_Controller::kIdleTimeScale);
    const std::string autoGain = Percent(UI_Controller::kAutoTapFactor - 1.0f);
    ui->speedUpBtn = BoostButton(root, "SpeedUpBtn", "Speed " + speedGain, speedGain + "\nincome",
                                 kBoostTopY, ui, "DoubleupSpeed", ui->speedUpFillBaar);
    ui->priceUpBtn = BoostButton(root, "PriceUpBtn", "2x Price", "2x\nincome",
                                 kBoostTopY + kBoostStep, ui, "DoubleupPrice", ui->priceUpFillBaar);
    ui->autoTapBtn = BoostButton(root, "AutoTapBtn", "Auto tap", autoGain + "\nincome",
                                 kBoostTopY + 2 * kBoostStep, ui, "AutoTap", ui->autoTapFillBaar);

    // --- the tap hint, in the left column under the boosts, clear of the machines -----------
    GameObject* hint = At(root, "TapToSpeedText", {0.0f, 1.0f}, {140, 76},
                          {16 + 70, -(kBoostTopY + 3 * kBoostStep - 6)});
    Paint(hint, kPanel, 20.0f);
    Caption(hint, "Text", "Tap to\nspeed up!", {0.5f, 0.5f}, {130, 66}, 22, kWhite);
    ui->tapToSpeedText = hint;

    // --- bottom: sell, then the three purchases, clear of the banner strip ------------
    GameObject* sell =
        ButtonAt(root, "SellBtn", {0.5f, 0.0f}, {300, 110}, {0, 340}, kGold, ui, "SellProducts");
    Caption(sell, "Label", "Sell", {0.5f, 0.5f}, {280, 46}, 36, kInk, {0, 20});
    ui->sellCashAmountText =
        Caption(sell, "SellCashAmount", "$0", {0.5f, 0.5f}, {280, 40}, 30, kInk, {0, -24});
    ui->sellBtn = sell;
    // Pulses while the box holds more than five seconds' income; the HUD holds it still otherwise.
    tween::Tweens::Current()
        .Scale(sell, {1.06f, 1.06f, 1.0f}, 0.35f)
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

    // --- effects and sounds ---------------------------------------------------------------
    // The sale's confetti bursts out of the box; it is moved there at each sale.
    GameObject* fxObj = At(root, "Confetti", {0.0f, 0.0f}, {10, 10}, BoxOnScreen());
    auto* fx = fxObj->AddComponent<engine::ParticleSystem>();
    fx->color = kGold;
    fx->duration = 1.2f;
    ui->confetti = fx;
    ui->animatedCash = AnimatedCashTemplate();
    // The takings float over every other layer of the level (title card, tutorial).
    GameObject* takings = scene.CreateObject("TakingsLayer");
    takings->AddComponent<engine::Canvas>()->sortingOrder = kTakingsLayerOrder;
    Place(takings, {0, 0}, {1, 1}, {0, 0});
    ui->animatedCashLayer = takings;
    root->CreateChild("Sfx")->AddComponent<engine::AudioSource>()->volume = 0.9f;
    engine::Handle<GameObject> hudRef(root), prevRef(prev), lockRef(lock), fxRef(fxObj);
    ui->onCue = [hudRef, prevRef, lockRef, fxRef](const std::string& cue,
                                                  const std::string& handler) {
        if (!hudRef) return;
        if (cue == "sell" && fxRef)
            if (auto* rt = fxRef->GetComponent<engine::RectTransform>())
                rt->anchoredPosition = BoxOnScreen();
        if (cue != "denied") return PlayCue(hudRef.get(), cue);
        DenyTap(hudRef.get(), handler == "PreviousLevel" ? prevRef.get() : lockRef.get());
    };

    // --- the ad-free offer, opened by the interstitial pacing ------------------------------
    GameObject* popup = Cover(root, "GameplayAdsPopup");
    Paint(popup, kShade, 0.0f, true);
    GameObject* card = At(popup, "Card", {0.5f, 0.5f}, {560, 440});
    Paint(card, kWhite, 28.0f);
    Caption(card, "Title", "No ads for a day?", {0.5f, 0.5f}, {520, 60}, 38, kInk, {0, 150});
    GameObject* close = At(card, "CloseBtn", {0.5f, 0.5f}, {220, 80}, {0, -150});
    Paint(close, kPurple, 18.0f, true);
    Caption(close, "Label", "Close", {0.5f, 0.5f}, {200, 40}, 30, kWhite);
    engine::Handle<GameObject> popupRef(popup);
    close->AddComponent<engine::Button>()->onClick.AddListener([popupRef] {
        if (popupRef) popupRef->SetActive(false);
    });
    popup->SetActive(false);
    ui->gameplayAdsPopup = popup;
    return ui;
}

}  // namespace content
