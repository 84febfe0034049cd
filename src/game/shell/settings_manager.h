#pragma once
// The settings screen: music and sound-effect switches on the mixer's levels,
// the vibration switch, and the rate-us link to the game's store page.
#include "platform/engine/audio_mixer.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/session.h"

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

    static constexpr float kOn = 0.0f;
    static constexpr float kOff = -80.0f;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void InitSettings();
    void ToggleMusic();
    void ToggleSFX();
    void ToggleVirbrations();
    void RateUs();

  private:
    void SetLevel(const char* parameter, float decibels);
    void ToggleLevel(const char* parameter, float& stored,
                     const engine::Handle<engine::GameObject>& mark);
};
