#pragma once
// The level's HUD: money texts, the purchase, sale and level buttons with their
// cash and rewarded-advert paths, interstitial pacing, the timed boosts, and
// the camera's pinch, pan and wheel zoom with the tap forwarding.
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/effects.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ui.h"

class UI_Controller : public engine::Component {
    CONFECTORY_COMPONENT(UI_Controller)
  public:
    using ObjectRef = engine::Handle<engine::GameObject>;
    using TextRef = engine::Handle<engine::Text>;
    using ImageRef = engine::Handle<engine::Image>;

    // --- editor-set scene objects and widgets ---------------------------------
    ObjectRef nextLevelBtnLock;    // buying the next level
    ObjectRef nextLevelBtnunlock;  // moving on to a level already bought
    ObjectRef addmachineBtn;
    ObjectRef investmentBtn;
    ObjectRef sellBtn;
    ObjectRef mergeBtn;
    engine::ObjectTemplate animatedCash;  // copied at each sale, under animatedCashLayer
    ObjectRef animatedCashLayer;          // where the takings float up; the HUD when unset
    ObjectRef tapToSpeedText;
    // Overlays showing while the price is out of reach; a tap asks for an advert.
    ObjectRef disabledAddMachineBtn;
    ObjectRef disabledInvestmentBtn;
    ObjectRef disabledMergeMachineBtn;
    ObjectRef gameplayAdsPopup;
    // Boost buttons: their child 1 hides while the boost runs.
    ObjectRef speedUpBtn;
    ImageRef speedUpFillBaar;
    ObjectRef priceUpBtn;
    ImageRef priceUpFillBaar;
    ObjectRef autoTapBtn;
    ImageRef autoTapFillBaar;
    TextRef cashpersecondTxt;
    TextRef totalcashTxt;
    TextRef sellCashAmountText;  // its parent is the sell button, which pulses
    TextRef mergePriceText;
    TextRef investmentPriceText;
    TextRef addMAchinePriceText;
    TextRef nextLevelPrice;
    // The name the factory's first tests knew this text by.
    TextRef& addMachinePriceText = addMAchinePriceText;

    // --- editor-set values ----------------------------------------------------------
    engine::Handle<engine::ParticleSystem> confetti;
    glm::vec3 cameraMoveOffset{1.0f, 0.0f, 3.0f};  // z bounds the x axis, x bounds z
    float zoomSpeed = 1.0f;
    int32_t adsDelay = 90;  // game seconds between interstitial attempts

    // Presentation the level's content attaches to the handlers: a named cue
    // ("sell", "buy", "merge", "invest", "level", "boost", "denied") and the
    // handler it came from. Raising one changes nothing of the game.
    std::function<void(const std::string& cue, const std::string& handler)> onCue;

    // What the speed and auto-tap boosts do to the time scale (0.5 at rest).
    static constexpr float kSpeedBoostStep = 0.14f;
    static constexpr float kAutoTapFactor = 1.5f;
    static constexpr float kIdleTimeScale = 0.5f;

    // Read by the factory's screen tap and tap speed-up.
    bool isSpeedUp = false;
    bool isAutoTap = false;

    // --- life cycle ---------------------------------------------------------------
    void Awake() override;
    void Start() override;
    void Update() override;      // the pinch
    void LateUpdate() override;  // the sell-button pulse

    // --- money texts ----------------------------------------------------------------
    static std::string ScoreShow(int p_coins);
    void UpdateTotalCashText();
    void UpdateSellCashAmount();
    void UpdateAddMachinePrice();
    void UpdateCashPerSecondText();
    void InitUI();
    void UpdateButtons();

    // --- button handlers ---------------------------------------------------------------
    void Add_Machine();
    void Merge_Machine();
    void Investment_Increase();
    void SellProducts();
    void NextLevel();
    void PreviousLevel();
    void DoubleupSpeed();
    void DoubleupPrice();
    void AutoTap();

    // --- camera and touch ----------------------------------------------------------------
    void MoveCamera(float moveSpeed);
    void MoveEnvironment(float moveSpeed);
    void ZoomCamera();
    void ScreenTap();
    // The next level can be bought or entered from here: false on the last level.
    bool HasNextLevel() const;

    // --- run-time state, read-only ---------------------------------------------------------
    const glm::vec3& CamOrignalPos() const { return camOrignalPos; }
    const glm::vec3& EnvOrignalPos() const { return envOrignalPos; }
    float ZoomInput() const { return zoomInput; }
    bool CanZoom() const { return canzoom; }
    float TuchDistance() const { return tuchDistance; }
    int32_t CashEmmitCount() const { return cashEmmitCount; }
    bool IsSceneLoading() const { return isSceneLoading; }

    // How often the factory-facing refreshes ran.
    int32_t buttonUpdates = 0;
    int32_t cashPerSecondUpdates = 0;
    int32_t sellCashUpdates = 0;

  private:
    void Cue(const char* cue, const char* handler) {
        if (onCue) onCue(cue, handler);
    }
    void UpdateMergePrice();
    void UpdateInvestmentPrice();
    // True when the grant happened (and `price` was taken).
    bool CheckAndAddMachine(int32_t price);
    bool CheckAndMergeMachine(int32_t price);
    void CheckAndInsvest();
    void ShowInterStitialAds();
    void ResetZoomInput();
    void Pan(engine::GameObject* target, const glm::vec3& origin, float moveSpeed);
    engine::Routine AdsTimer();
    engine::Routine ResetSpeed();
    engine::Routine ResetPrice();
    engine::Routine ResetAutoTap();

    glm::vec3 camOrignalPos{0.0f};
    glm::vec3 envOrignalPos{0.0f};
    float zoomInput = 0.0f;
    bool canzoom = false;
    float tuchDistance = 0.0f;
    int32_t cashEmmitCount = 1;
    bool isSceneLoading = false;
    int priceBoostsRunning_ = 0;
    int32_t shownSellCash_ = 0;  // the amount the sell button's text shows
};
