/*
 * Turns taps on the HUD into changes of the shared GameConstants state and brings the widgets back
 * in line with it. A purchase tap asks a gate in hud:: for an offer, which leads to a rewarded
 * advert, a refusal or a cash purchase; the advert and cash routes then meet in the same CheckAnd
 * step. Boosts run as coroutines that change the time scale or the income rate, drain a timer bar
 * and then reverse their change. Start records the camera and environment positions that panning
 * is later bounded by, and LateUpdate catches changes of the sale amount made elsewhere.
 */
#include "game/hud/ui_controller.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "game/ads/ads_manager.h"
#include "game/ads/game_analytics.h"
#include "game/factory/game_controller.h"
#include "game/hud/action_gates.h"
#include "game/hud/score_show.h"
#include "game/shell/tutorial_manager.h"
#include "game/state/game_constants.h"
#include "game/state/progress.h"
#include "game/state/save_data_progress.h"
#include "platform/engine/float_text.h"
#include "platform/engine/log.h"
#include "platform/tween/tween.h"

using engine::Engine;
using engine::GameObject;
using engine::Log;

const engine::TypeInfo& UI_Controller::StaticType() {
    using engine::Field;
    using engine::Op;
    using T = UI_Controller;
    // The table is built once, on the first call, and shared by later calls. InitUI passes one of
    // these operation names to Invoke as a string, so a renamed entry needs the same change there.
    static const engine::TypeInfo type{
        "UI_Controller",
        {Op("UpdateTotalCashText", &T::UpdateTotalCashText),
         Op("UpdateSellCashAmount", &T::UpdateSellCashAmount),
         Op("UpdateAddMachinePrice", &T::UpdateAddMachinePrice),
         Op("UpdateCashPerSecondText", &T::UpdateCashPerSecondText), Op("InitUI", &T::InitUI),
         Op("UpdateButtons", &T::UpdateButtons), Op("Add_Machine", &T::Add_Machine),
         Op("Merge_Machine", &T::Merge_Machine), Op("Investment_Increase", &T::Investment_Increase),
         Op("SellProducts", &T::SellProducts), Op("NextLevel", &T::NextLevel),
         Op("PreviousLevel", &T::PreviousLevel), Op("DoubleupSpeed", &T::DoubleupSpeed),
         Op("DoubleupPrice", &T::DoubleupPrice), Op("AutoTap", &T::AutoTap),
         Op("ZoomCamera", &T::ZoomCamera), Op("ScreenTap", &T::ScreenTap)},
        {Field("nextLevelBtnLock", &T::nextLevelBtnLock),
         Field("nextLevelBtnunlock", &T::nextLevelBtnunlock),
         Field("addmachineBtn", &T::addmachineBtn),
         Field("investmentBtn", &T::investmentBtn),
         Field("sellBtn", &T::sellBtn),
         Field("mergeBtn", &T::mergeBtn),
         Field("tapToSpeedText", &T::tapToSpeedText),
         Field("disabledAddMachineBtn", &T::disabledAddMachineBtn),
         Field("disabledInvestmentBtn", &T::disabledInvestmentBtn),
         Field("disabledMergeMachineBtn", &T::disabledMergeMachineBtn),
         Field("gameplayAdsPopup", &T::gameplayAdsPopup),
         Field("speedUpBtn", &T::speedUpBtn),
         Field("speedUpFillBaar", &T::speedUpFillBaar),
         Field("priceUpBtn", &T::priceUpBtn),
         Field("priceUpFillBaar", &T::priceUpFillBaar),
         Field("autoTapBtn", &T::autoTapBtn),
         Field("autoTapFillBaar", &T::autoTapFillBaar),
         Field("cashpersecondTxt", &T::cashpersecondTxt),
         Field("totalcashTxt", &T::totalcashTxt),
         Field("sellCashAmountText", &T::sellCashAmountText),
         Field("mergePriceText", &T::mergePriceText),
         Field("investmentPriceText", &T::investmentPriceText),
         Field("addMAchinePriceText", &T::addMAchinePriceText),
         Field("nextLevelPrice", &T::nextLevelPrice)}};
    return type;
}

namespace {

GameConstants& State() {
    return GameConstants::Instance();
}

// An unset or vanished object is skipped, so a refresh such as UpdateButtons runs to its end even
// in a scene that lacks some of the controls. SetText treats its widgets the same way.
void SetShowing(const UI_Controller::ObjectRef& obj, bool showing) {
    if (GameObject* o = obj.get()) o->SetActive(showing);
}

void SetText(const UI_Controller::TextRef& widget, std::string text) {
    if (auto* t = widget.get()) t->text = std::move(text);
}

// Child 1 of a boost button hides while its boost runs.
void SetBoostChild(const UI_Controller::ObjectRef& button, bool showing) {
    if (GameObject* b = button.get())
        if (GameObject* c = b->GetChild(1)) c->SetActive(showing);
}

int MachineTypeCount() {
    return hud::MachineTypes(GameController::Instance);
}

void Haptic() {
    if (GameController::Instance)
        GameController::Instance->DoHyptics(services::HapticKind::Selection);
}

// Keeps the projection valid: a field of view must stay strictly between 0 and 180 degrees.
float ClampFieldOfView(float fov) {
    return std::clamp(fov, 1.0f, 179.0f);
}

std::string FloatText(float v) {
    return engine::ShortestText(v);
}

std::string Fixed2(float v) {
    return engine::FixedText(static_cast<double>(v), 2);
}

// The offer popup waits until the first-run tutorial is over (a scene without
// a tutorial counts as done).
bool TutorialDone() {
    return !TutorialManager::Instance || TutorialManager::Instance->IsTutorialDone();
}

// A boost's timer bar: fill to 1, then every 0.25 s of game time lower it by
// 0.01 until it is empty (101 steps in single precision).
float BarFill(const UI_Controller::ImageRef& bar, float fallback) {
    // The image's own value wins over the coroutine's copy, so boosts that share a bar also share
    // its countdown. Without an image the fallback carries the countdown, and the boost still
    // ends.
    auto* image = bar.get();
    return image ? image->FillAmount() : fallback;
}

float SetBarFill(const UI_Controller::ImageRef& bar, float value) {
    // Clamping makes the last step land on exactly 0, which ends the loops that test for a fill
    // above 0. The kept value is returned so that a boost without a bar can go on counting from
    // it.
    float kept = std::clamp(value, 0.0f, 1.0f);
    if (auto* image = bar.get()) image->SetFillAmount(kept);
    return kept;
}

}  // namespace

// --- life cycle -------------------------------------------------------------------------

void UI_Controller::Awake() {
    // The rate is held in shared state and not in this component, so a value left there is cleared
    // before Start builds the texts.
    State().Level().cashPerSecond = 0.0f;
}

void UI_Controller::Start() {
    // The banner follows the level's advert flags, so they are decided first.
    if (GameController::Instance) GameController::Instance->DecideAdvertFlags();
    if (AdsManager::Instance) AdsManager::Instance->ShowBannerAds();
    // The positions are taken before any panning, because Pan uses them as the fixed centre of its
    // bounds. Taking them again later would let the view creep away from its starting place.
    if (engine::Camera* cam = engine::Camera::main())
        camOrignalPos = cam->gameObject()->localPosition;
    if (GameController* gc = GameController::Instance)
        envOrignalPos = gc->gameObject()->localPosition;
    InitUI();
    StartCoroutine(AdsTimer());
}

void UI_Controller::Update() {
    const engine::Input& in = Engine::Current().input;
    // Lifting a finger ends the pinch. It also lets Pan work again, since Pan refuses to move
    // while canzoom is set.
    if (in.touchCount() < 2) {
        canzoom = false;
        return;
    }
    float d = glm::distance(in.GetTouch(0).position, in.GetTouch(1).position);
    // The first frame with two fingers only records their distance. Without this the zoom would
    // jump by the difference from the previous pinch's last distance.
    if (!canzoom) {
        tuchDistance = d;
        canzoom = true;
        return;
    }
    // Spreading the fingers gives a negative input and so a narrower view, which zooms in. From
    // 200 to 250 apart the input is -50, and at zoomSpeed 1 the field of view shrinks by 0.5
    // degrees.
    zoomInput = tuchDistance - d;
    tuchDistance = d;
    if (engine::Camera* cam = engine::Camera::main())
        cam->fieldOfView = ClampFieldOfView(cam->fieldOfView + zoomInput * 0.01f * zoomSpeed);
}

void UI_Controller::LateUpdate() {
    TextRef& label = sellCashAmountText;
    // A handle without a label ends the whole step: the sell button is found through the label's
    // parent, so there would be nothing to pulse either.
    if (!label) return;
    // Whatever changed the box's worth, the sell button shows it by the end of the frame.
    if (shownSellCash_ != State().sellCashAmount) UpdateSellCashAmount();
    GameObject* button = label->gameObject()->Parent();
    if (!button) return;
    tween::TweenRef pulse = tween::Tweens::Of(Engine::Current()).FirstOf(button);
    if (!pulse.IsActive()) return;
    const GameConstants& gc = State();
    // The button pulses once the waiting sale is worth more than five seconds of income at the
    // stored rate. At a rate of 10 it rests at 50 and pulses from 51. The comparison is made every
    // frame, so the pulse stops again after a sale.
    pulse.SetPlaying(gc.Level().cashPerSecond * 5.0f < static_cast<float>(gc.sellCashAmount));
}

// --- money texts ----------------------------------------------------------------------------

std::string UI_Controller::ScoreShow(int p_coins) {
    return hud::ScoreShow(p_coins);
}

void UI_Controller::UpdateTotalCashText() {
    GameConstants& gc = State();
    SetText(totalcashTxt, ScoreShow(gc.totalCash));

    // One milestone towards the level price per refresh: 1/4, 1/3, 1/2, 1/1.
    LevelsData& level = gc.Level();
    // The counter picks the divisor: 0 gives k = 4, and 3 gives k = 1. With a price of 1000 and
    // 600 cash, successive refreshes pass 250, 333 and 500, then stop at k = 1 until the cash
    // exceeds 1000. Testing k >= 1 first keeps the division away from zero once the counter
    // reaches 4.
    int32_t k = 4 - level.userProgressCounter;
    int32_t price = gc.GetNextLevelPrice();
    if (k >= 1 && price / k < gc.totalCash) {
        game_analytics::SendCashMilestone(k);
        level.userProgressCounter = OneMore(level.userProgressCounter);
        return;
    }
    // Past the last milestone the counter no longer moves, so this event goes out at each refresh
    // that finds more cash than the price.
    if (k < 1 && price < gc.totalCash) game_analytics::SendCashAboveLevelPrice();
}

void UI_Controller::UpdateSellCashAmount() {
    ++sellCashUpdates;
    // LateUpdate compares this copy with the live amount, so it is stored together with the text.
    // If it were left stale, the label would be rebuilt every frame.
    shownSellCash_ = State().sellCashAmount;
    SetText(sellCashAmountText, "$" + ScoreShow(shownSellCash_));
}

void UI_Controller::UpdateAddMachinePrice() {
    SetText(addMAchinePriceText, "$" + ScoreShow(State().GetAddMachineCash()));
}

void UI_Controller::UpdateMergePrice() {
    SetText(mergePriceText, "$" + ScoreShow(State().GetMergeMachinePrice()));
}

void UI_Controller::UpdateInvestmentPrice() {
    SetText(investmentPriceText, "$" + ScoreShow(State().GetInvestmentCash()));
}

void UI_Controller::UpdateCashPerSecondText() {
    ++cashPerSecondUpdates;
    // The text depends on both the time scale and the level's rate, so whoever changes either
    // calls this afterwards. A rate of 10 reads "$ 10.0/Sec" at scale 0.5 and "$ 12.8/Sec" at
    // 0.64.
    SetText(cashpersecondTxt,
            hud::IncomeText(engine::Time::timeScale(), State().Level().cashPerSecond));
}

bool UI_Controller::HasNextLevel() const {
    return hud::NextLevelOffer(State()).shown;
}

void UI_Controller::InitUI() {
    GameConstants& gc = State();
    SetText(cashpersecondTxt, hud::kIncomeTextAtStart);
    SetText(nextLevelPrice, ScoreShow(gc.GetNextLevelPrice()));
    // This counts as an ordinary refresh, so opening a level with enough cash can already send a
    // milestone.
    UpdateTotalCashText();
    UpdateMergePrice();
    UpdateInvestmentPrice();
    UpdateAddMachinePrice();
    UpdateSellCashAmount();
    UpdateButtons();
    Invoke("UpdateCashPerSecondText", 1.0f);
    // The last level has no level after it: neither next-level control is offered.
    const bool hasNext = hud::NextLevelOffer(gc).shown;
    // The two controls exclude each other. With level 2 selected and 2 unlocked the next level has
    // to be bought; with level 1 selected and 2 unlocked it is already owned and only has to be
    // entered.
    SetShowing(nextLevelBtnLock, hasNext && gc.selectedLevel >= gc.unlockedLevel);
    SetShowing(nextLevelBtnunlock, hasNext && gc.selectedLevel < gc.unlockedLevel);
}

void UI_Controller::UpdateButtons() {
    ++buttonUpdates;
    GameConstants& gc = State();
    // Each overlay sits on its button, so it shows exactly when the gate asks for an advert.
    const hud::Offer merge = hud::MergeOffer(gc, GameController::Instance);
    const hud::Offer add = hud::AddMachineOffer(gc, GameController::Instance);
    // The button and its overlay are set separately: shown says whether the action is offered at
    // all, cashShort whether the overlay covers it. Both come from one offer, so they reflect the
    // same state.
    SetShowing(mergeBtn, merge.shown);
    SetShowing(disabledMergeMachineBtn, merge.cashShort);
    SetShowing(addmachineBtn, add.shown);
    SetShowing(disabledAddMachineBtn, add.cashShort);
    SetShowing(disabledInvestmentBtn, hud::InvestmentOffer(gc).cashShort);
    SetShowing(speedUpBtn, hud::BoostOffer(gc, hud::Boost::Speed, isSpeedUp).shown);
    // Price boosts are counted because they may overlap, so the gate is told that one is running
    // while the count is above zero. The other two boosts use a plain flag.
    SetShowing(priceUpBtn, hud::BoostOffer(gc, hud::Boost::Price, priceBoostsRunning_ > 0).shown);
    SetShowing(autoTapBtn, hud::BoostOffer(gc, hud::Boost::AutoTap, isAutoTap).shown);
}

// --- purchases ---------------------------------------------------------------------------------

void UI_Controller::Add_Machine() {
    GameConstants& gc = State();
    // The count is read before this tap adds anything, so on the first level the flag is raised by
    // a tap made with seven or more machines, even if that tap then buys nothing.
    if (gc.GetMachineCount() > 6 && gc.selectedLevel == 0) gc.doubleSpeedBtn = true;
    const hud::Offer offer = hud::AddMachineOffer(gc, GameController::Instance);
    if (offer.AsksForAdvert()) {
        if (!AdsManager::Instance) return;
        // The callback may run long after this method returns, so it captures a handle that can be
        // tested instead of a bare this pointer.
        engine::Handle<UI_Controller> self(this);
        AdsManager::Instance->ShowRewardedAds([self] {
            // A reward that arrives after the level scene has gone grants nothing.
            if (!self) return;
            Log::Info("Rewarded Video Completed ... !");
            // The advert has paid, so the price is 0. The grant can still be refused, for example
            // when the slots filled up while the advert played, and then no event is sent.
            bool granted = self->CheckAndAddMachine(0);
            if (State().doubleSpeedBtn) State().autoTapBtn = true;
            if (granted) game_analytics::SendMachineAddedByReward();
        });
        return;
    }
    if (offer.cashShort) return;
    // With every slot taken the grant step refuses (and says so) at no cost.
    if (CheckAndAddMachine(offer.price)) game_analytics::SendMachineAddedWithCash();
}

void UI_Controller::Merge_Machine() {
    const hud::Offer offer = hud::MergeOffer(State(), GameController::Instance);
    if (offer.AsksForAdvert()) {
        if (!AdsManager::Instance) return;
        engine::Handle<UI_Controller> self(this);
        AdsManager::Instance->ShowRewardedAds([self] {
            if (!self) return;
            Log::Info("Rewarded Video Completed ... !");
            if (self->CheckAndMergeMachine(0)) game_analytics::SendMachineMergedByReward();
        });
        return;
    }
    if (offer.cashShort) return;
    if (CheckAndMergeMachine(offer.price)) game_analytics::SendMachineMergedWithCash();
}

void UI_Controller::Investment_Increase() {
    GameConstants& gc = State();
    const hud::Offer offer = hud::InvestmentOffer(gc);
    if (offer.AsksForAdvert()) {
        if (!AdsManager::Instance) return;
        engine::Handle<UI_Controller> self(this);
        AdsManager::Instance->ShowRewardedAds([self] {
            if (!self) return;
            Log::Info("Rewarded Video Completed ... !");
            // The flag is raised before CheckAndInsvest so that the UpdateButtons call inside it
            // already sees the new value.
            State().doublePriceBtn = true;
            self->CheckAndInsvest();
            game_analytics::SendInvestmentByReward();
        });
        return;
    }
    if (offer.cashShort) return;
    // CheckAndInsvest takes no price and cannot refuse, so the cash is deducted here. It has to
    // happen first, because the refresh and the save inside that step must see the reduced total.
    gc.totalCash -= offer.price;
    CheckAndInsvest();
    game_analytics::SendInvestmentWithCash();
}

// The grant steps charge `price` only when they grant something: a tap that
// finds every slot taken, or nothing to merge, costs nothing.
bool UI_Controller::CheckAndAddMachine(int32_t price) {
    // AddMachine's outcome is read from the machine count, so the count must be taken before the
    // call. With no GameController the count stays the same and the result is false.
    const int32_t before = State().GetMachineCount();
    if (GameController::Instance) GameController::Instance->AddMachine();
    const bool granted = State().GetMachineCount() != before;
    if (granted) {
        State().totalCash -= price;
        State().stats.machinesBought = progress::AddStat(State().stats.machinesBought, 1);
    }
    // The cue and the refreshes follow a refused grant too; only the charge, the statistic and the
    // save depend on success. The charge comes earlier, so the cash text shows the reduced total.
    Cue("buy", "Add_Machine");
    UpdateTotalCashText();
    UpdateAddMachinePrice();
    UpdateButtons();
    if (granted) SaveDataProgress::SaveSoon();
    return granted;
}

bool UI_Controller::CheckAndMergeMachine(int32_t price) {
    GameController* gc = GameController::Instance;
    // The flag must be up on entry, because the test after MergeMachine takes a lowered flag as
    // proof that a merge began. Without this check, a tap during a running merge would be charged.
    if (!gc || !gc->canMergeMachines) return false;
    LevelsData& level = State().Level();
    const auto& counters = level.machineCounters;
    // The highest type with three machines; the last type never merges.
    for (int type = MachineTypeCount() - 2; type >= 0; --type) {
        // The counter list may be shorter than the number of types, so the index is checked before
        // the read. With three types and counters 3, 2, 4 the last type is left out, type 1 has
        // too few, and type 0 is merged. One call starts at most one merge.
        if (static_cast<size_t>(type) >= counters.size() ||
            counters[static_cast<size_t>(type)] <= 2)
            continue;
        gc->MergeMachine(type);
        // A merge that starts holds the flag down until its animation ends.
        const bool granted = !gc->canMergeMachines;
        if (granted) {
            State().totalCash -= price;
            State().stats.machinesMerged = progress::AddStat(State().stats.machinesMerged, 1);
        }
        Cue("merge", "Merge_Machine");
        UpdateMergePrice();
        UpdateTotalCashText();
        if (granted) SaveDataProgress::SaveSoon();
        return granted;
    }
    return false;
}

void UI_Controller::CheckAndInsvest() {
    Haptic();
    Cue("invest", "Investment_Increase");
    LevelsData& level = State().Level();
    // The old step is the divisor below, so it must not be zero. A rate of 30 at step 3 becomes 10
    // per step and then 40 at step 4.
    int32_t p = level.investment_pointer;
    // Rescale the rate from the old step to the new one, as each product's value is.
    level.cashPerSecond = level.cashPerSecond / static_cast<float>(p);
    level.investment_pointer = OneMore(p);
    // The multiplier is read back from the field, so the rate agrees with whatever step OneMore
    // stored.
    level.cashPerSecond = level.cashPerSecond * static_cast<float>(level.investment_pointer);
    UpdateTotalCashText();
    UpdateInvestmentPrice();
    UpdateButtons();
    UpdateCashPerSecondText();
    SaveDataProgress::SaveSoon();
}

void UI_Controller::SellProducts() {
    GameConstants& gc = State();
    if (!hud::SellOffer(gc).grants) return;
    Cue("sell", "SellProducts");
    // The number of pieces grows with how many seconds of income the sale holds. A rate of 9.7
    // gives c = 9, and a box of 250 gives 2 * (250 / 10) = 50. Adding 1 avoids a division by zero
    // at a rate of 0, and 64-bit arithmetic leaves room for the addition and the doubling.
    int64_t c = static_cast<int64_t>(gc.Level().cashPerSecond);
    int64_t count = c + 1 > 0 ? 2 * (gc.sellCashAmount / (c + 1)) : 100;
    // Small sales still show five pieces: a box of 15 at the same rate gives 2, which is raised to
    // 5.
    cashEmmitCount = static_cast<int32_t>(std::clamp<int64_t>(count, 5, 100));
    if (auto* fx = confetti.get()) {
        fx->burstCount = cashEmmitCount;
        fx->Play();
    }
    if (animatedCash)
        Engine::Current().Instantiate(animatedCash,
                                      animatedCashLayer ? animatedCashLayer.get() : gameObject());
    if (GameController::Instance) GameController::Instance->Sell();
    gc.totalCash = AddMoney(gc.totalCash, gc.sellCashAmount);
    progress::CountSale(gc, gc.sellCashAmount);
    // The amount is cleared only after the confetti count, the total and the sale statistic have
    // used it. The refreshes below must come after the clearing, or the button would show the sold
    // amount again.
    gc.sellCashAmount = 0;
    UpdateSellCashAmount();
    UpdateTotalCashText();
    UpdateButtons();
    SaveDataProgress::SaveSoon();
}

// --- levels ------------------------------------------------------------------------------------

void UI_Controller::NextLevel() {
    Haptic();
    // The old scene can still receive taps after a load was requested. Without this check a second
    // tap would advance, and perhaps pay for, another level.
    if (isSceneLoading) return;
    GameConstants& gc = State();
    const hud::Offer offer = hud::NextLevelOffer(gc);
    // No level follows the last one; the control is not offered there.
    if (!offer.shown) return;
    if (gc.selectedLevel < gc.unlockedLevel) {
        // Entering an owned level costs nothing and leaves unlockedLevel alone. Scene numbers run
        // one ahead of level numbers, so level 0 is scene 1.
        gc.selectedLevel += 1;
        Engine::Current().LoadScene(gc.selectedLevel + 1);
        isSceneLoading = true;
        SaveDataProgress::SaveSoon();
        return;
    }
    if (offer.cashShort) {
        Log::Info("Not enough Cash");
        Cue("denied", "NextLevel");
        return;
    }
    // Cash, selected level and unlocked level change together before the save, so the saved state
    // cannot hold a paid level that is still locked.
    gc.totalCash -= offer.price;
    gc.selectedLevel += 1;
    gc.unlockedLevel += 1;
    Engine::Current().LoadScene(gc.selectedLevel + 1);
    isSceneLoading = true;
    Cue("level", "NextLevel");
    game_analytics::SendLevelCompleted();
    SaveDataProgress::SaveSoon();
}

void UI_Controller::PreviousLevel() {
    Haptic();
    GameConstants& gc = State();
    if (gc.selectedLevel <= 0) {
        Cue("denied", "PreviousLevel");
        return;
    }
    // unlockedLevel stays as it is, so NextLevel leads back here without a second payment.
    gc.selectedLevel -= 1;
    Engine::Current().LoadScene(gc.selectedLevel + 1);
    isSceneLoading = true;
    SaveDataProgress::SaveSoon();
}

// --- interstitial pacing
// --------------------------------------------------------------------------

engine::Routine UI_Controller::AdsTimer() {
    for (;;) {
        // The wait comes first, so the first attempt is made one full delay after Start. The delay
        // is read anew in each round, so a changed adsDelay takes effect from the next wait.
        co_await engine::WaitSeconds{static_cast<float>(adsDelay)};
        ShowInterStitialAds();
    }
}

void UI_Controller::ShowInterStitialAds() {
    if (!AdsManager::Instance) return;
    AdsManager::Instance->ShowInterstitialAds();
    // The flags and the tutorial hold back only the offer popup; the interstitial request above is
    // made whatever they say.
    if (GameConstants::canShowAds && GameConstants::canShowInterStitials && TutorialDone())
        SetShowing(gameplayAdsPopup, true);
}

// --- boosts
// ------------------------------------------------------------------------------------------

// Each boost's gate says whether a tap asks for the advert; its reward starts the boost.
void UI_Controller::DoubleupSpeed() {
    if (!hud::BoostOffer(State(), hud::Boost::Speed, isSpeedUp).AsksForAdvert() ||
        !AdsManager::Instance)
        return;
    engine::Handle<UI_Controller> self(this);
    AdsManager::Instance->ShowRewardedAds([self] {
        if (!self) return;
        self->StartCoroutine(self->ResetSpeed());
        self->Cue("boost", "DoubleupSpeed");
        game_analytics::SendSpeedUpByReward();
    });
}

void UI_Controller::DoubleupPrice() {
    if (!hud::BoostOffer(State(), hud::Boost::Price, priceBoostsRunning_ > 0).AsksForAdvert() ||
        !AdsManager::Instance)
        return;
    engine::Handle<UI_Controller> self(this);
    AdsManager::Instance->ShowRewardedAds([self] {
        if (!self) return;
        self->StartCoroutine(self->ResetPrice());
        self->Cue("boost", "DoubleupPrice");
        game_analytics::SendPriceUpByReward();
    });
}

void UI_Controller::AutoTap() {
    if (!hud::BoostOffer(State(), hud::Boost::AutoTap, isAutoTap).AsksForAdvert() ||
        !AdsManager::Instance)
        return;
    engine::Handle<UI_Controller> self(this);
    AdsManager::Instance->ShowRewardedAds([self] {
        if (!self) return;
        SetShowing(self->tapToSpeedText, false);
        self->StartCoroutine(self->ResetAutoTap());
        self->Cue("boost", "AutoTap");
        game_analytics::SendAutoTapByReward();
    });
}

engine::Routine UI_Controller::ResetSpeed() {
    SetBoostChild(speedUpBtn, false);
    isSpeedUp = true;
    // The step is added to the current scale, not set as a fixed value, so a scale already changed
    // by another boost is kept. From rest, 0.5 becomes 0.64.
    engine::Time::SetTimeScale(engine::Time::timeScale() + kSpeedBoostStep);
    UpdateCashPerSecondText();
    float fill = SetBarFill(speedUpFillBaar, 1.0f);
    // About 101 waits of 0.25 make some 25 seconds of game time. Game time runs slower than real
    // time here, so at scale 0.64 the bar takes about 39 real seconds.
    while (BarFill(speedUpFillBaar, fill) > 0.0f) {
        co_await engine::WaitSeconds{0.25f};
        fill = SetBarFill(speedUpFillBaar, BarFill(speedUpFillBaar, fill) - 0.01f);
    }
    isSpeedUp = false;
    engine::Time::SetTimeScale(engine::Time::timeScale() - kSpeedBoostStep);
    SetBoostChild(speedUpBtn, true);
    UpdateCashPerSecondText();
}

engine::Routine UI_Controller::ResetPrice() {
    float fill = SetBarFill(priceUpFillBaar, 1.0f);
    SetBoostChild(priceUpBtn, false);
    // Overlapping price boosts share one doubling: the multiplier is 2 while
    // any of them runs, so the rate doubles with the first and halves with the
    // last, and always equals what the machines make.
    if (priceBoostsRunning_++ == 0) {
        State().Level().cashPerSecond *= 2.0f;
        if (GameController::Instance) GameController::Instance->price_2xMultiplyer = 2;
    }
    UpdateCashPerSecondText();
    // A second price boost refills the shared bar, and both coroutines then lower it, each by 0.01
    // per wait. Each leaves its loop when it next finds the bar empty, and the count decides which
    // of them ends the doubling.
    while (BarFill(priceUpFillBaar, fill) > 0.0f) {
        co_await engine::WaitSeconds{0.25f};
        fill = SetBarFill(priceUpFillBaar, BarFill(priceUpFillBaar, fill) - 0.01f);
    }
    if (--priceBoostsRunning_ == 0) {
        State().Level().cashPerSecond *= 0.5f;
        if (GameController::Instance) GameController::Instance->price_2xMultiplyer = 1;
        SetBoostChild(priceUpBtn, true);
    }
    UpdateCashPerSecondText();
}

engine::Routine UI_Controller::ResetAutoTap() {
    isAutoTap = true;
    // From rest, 0.5 becomes 0.75, so a rate of 10 reads "$ 15.0/Sec". The text is refreshed only
    // after the scale has changed.
    engine::Time::SetTimeScale(engine::Time::timeScale() * kAutoTapFactor);
    UpdateCashPerSecondText();
    SetBoostChild(autoTapBtn, false);
    float fill = SetBarFill(autoTapFillBaar, 1.0f);
    while (BarFill(autoTapFillBaar, fill) > 0.0f) {
        co_await engine::WaitSeconds{0.25f};
        fill = SetBarFill(autoTapFillBaar, BarFill(autoTapFillBaar, fill) - 0.01f);
    }
    isAutoTap = false;
    engine::Time::SetTimeScale(engine::Time::timeScale() / kAutoTapFactor);
    SetBoostChild(autoTapBtn, true);
    // AutoTap hid this hint when the reward arrived; it returns once tapping by hand matters
    // again.
    SetShowing(tapToSpeedText, true);
    UpdateCashPerSecondText();
}

// --- camera and touch
// ------------------------------------------------------------------------------

void UI_Controller::Pan(GameObject* target, const glm::vec3& origin, float moveSpeed) {
    // During a pinch the fingers also move the pointer axes, so panning is held off. The null
    // check lets MoveCamera and MoveEnvironment pass on a missing target.
    if (canzoom || !target) return;
    const engine::Input& in = Engine::Current().input;
    glm::vec3 p = target->localPosition;
    float v = in.GetAxis("Mouse Y");
    float h = in.GetAxis("Mouse X");
    // Vertical dragging moves x and horizontal dragging moves z the opposite way, while the height
    // stays. With the default offset and an origin of 0, x stays within -3 and 3 and z within -1
    // and 1. Negative offsets would turn the clamp bounds around, so they must not be used.
    float x = glm::clamp(p.x + v * moveSpeed, origin.x - cameraMoveOffset.z,
                         origin.x + cameraMoveOffset.z);
    float z = glm::clamp(p.z - h * moveSpeed, origin.z - cameraMoveOffset.x,
                         origin.z + cameraMoveOffset.x);
    target->localPosition = {x, p.y, z};
}

void UI_Controller::MoveCamera(float moveSpeed) {
    engine::Camera* cam = engine::Camera::main();
    Pan(cam ? cam->gameObject() : nullptr, camOrignalPos, moveSpeed);
}

void UI_Controller::MoveEnvironment(float moveSpeed) {
    GameController* gc = GameController::Instance;
    Pan(gc ? gc->gameObject() : nullptr, envOrignalPos, moveSpeed);
}

void UI_Controller::ZoomCamera() {
    float s = Engine::Current().input.GetAxis("Mouse ScrollWheel");
    // The vector serves only the log line; the zoom below uses the wheel value itself.
    glm::vec3 f = glm::vec3(0.0f, 0.0f, 1.0f) * s;
    Log::Info(FloatText(s) + "   ->" + "(" + Fixed2(f.x) + ", " + Fixed2(f.y) + ", " + Fixed2(f.z) +
              ")");
    if (engine::Camera* cam = engine::Camera::main())
        cam->fieldOfView = ClampFieldOfView(cam->fieldOfView + s * zoomSpeed);
}

void UI_Controller::ScreenTap() {
    if (GameController::Instance) GameController::Instance->ScreenTap();
}

void UI_Controller::ResetZoomInput() {
    canzoom = false;
}
