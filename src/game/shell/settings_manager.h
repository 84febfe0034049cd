#pragma once
// The settings screen: music and sound-effect switches on the mixer's levels,
// the vibration switch, and the rate-us link to the game's store page.
#include <vector>

#include "platform/engine/audio_mixer.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/session.h"
#include "platform/engine/ui.h"

class SettingsManager : public engine::Component {
    CONFECTORY_COMPONENT(SettingsManager)
  public:
    // The run's one SettingsManager (none outside a level that has one).
    inline static engine::SessionPointer<SettingsManager> Instance;

    // Editor-set: the off-marks over the switches' icons, and the game's mixer.
    engine::Handle<engine::GameObject> musicBar;
    engine::Handle<engine::GameObject> sfxBar;
    engine::Handle<engine::GameObject> vibrationBar;
    engine::AudioMixer* mixer = nullptr;
    // Optional: the switches' state texts ("On", "Off") and the volume
    // sliders' steps, lit up to the stored level (kSteps each).
    engine::Handle<engine::Text> musicState;
    engine::Handle<engine::Text> sfxState;
    engine::Handle<engine::Text> vibrationState;
    std::vector<engine::Handle<engine::Image>> musicSteps;
    std::vector<engine::Handle<engine::Image>> sfxSteps;
    glm::vec4 stepLit{1.0f};
    glm::vec4 stepDark{0.5f};

    static constexpr float kOn = 0.0f;
    static constexpr float kOff = -80.0f;
    // The volume sliders: step k of kSteps is a gain of k / kSteps (0 is off).
    static constexpr int kSteps = 5;
    static float StepLevel(int step);      // decibels
    static int LevelStep(float decibels);  // the nearest step, 0 only when off

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void InitSettings();
    void ToggleMusic();
    void ToggleSFX();
    void ToggleVirbrations();
    void RateUs();
    void SetMusicVolume(int step);
    void SetSfxVolume(int step);

  private:
    void ShowState();
    void SetLevel(const char* parameter, float decibels);
    void ToggleLevel(const char* parameter, float& stored,
                     const engine::Handle<engine::GameObject>& mark);
};
