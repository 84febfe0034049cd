#include "game/shell/settings_manager.h"

#include "game/state/game_constants.h"
#include "platform/engine/engine.h"
#include "platform/engine/system_links.h"

const engine::TypeInfo& SettingsManager::StaticType() {
    static const engine::TypeInfo type{
        "SettingsManager",
        {engine::Op("InitSettings", &SettingsManager::InitSettings),
         engine::Op("ToggleMusic", &SettingsManager::ToggleMusic),
         engine::Op("ToggleSFX", &SettingsManager::ToggleSFX),
         engine::Op("ToggleVirbrations", &SettingsManager::ToggleVirbrations),
         engine::Op("RateUs", &SettingsManager::RateUs)},
        {engine::Field("musicBar", &SettingsManager::musicBar),
         engine::Field("sfxBar", &SettingsManager::sfxBar),
         engine::Field("vibrationBar", &SettingsManager::vibrationBar)}};
    return type;
}

namespace {
void Show(const engine::Handle<engine::GameObject>& mark, bool visible) {
    if (mark) mark->SetActive(visible);
}
}  // namespace

void SettingsManager::Awake() {
    Instance = this;
}

void SettingsManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void SettingsManager::Start() {
    InitSettings();
}

void SettingsManager::SetLevel(const char* parameter, float decibels) {
    if (mixer) mixer->SetFloat(parameter, decibels);
}

void SettingsManager::InitSettings() {
    const GameConstants& gc = GameConstants::Instance();
    SetLevel("musicVolume", gc.musicVol);
    SetLevel("sfxVolume", gc.sfxVol);
    Show(musicBar, gc.musicVol == kOff);
    Show(sfxBar, gc.sfxVol == kOff);
    Show(vibrationBar, !gc.canVibrate);
}

// A mixer switch: off (-80 dB) goes on (0 dB), anything else goes off; the
// level is stored and its off-mark follows.
void SettingsManager::ToggleLevel(const char* parameter, float& stored,
                                  const engine::Handle<engine::GameObject>& mark) {
    const float level = stored == kOff ? kOn : kOff;
    SetLevel(parameter, level);
    stored = level;
    Show(mark, stored == kOff);
}

void SettingsManager::ToggleMusic() {
    ToggleLevel("musicVolume", GameConstants::Instance().musicVol, musicBar);
}

void SettingsManager::ToggleSFX() {
    ToggleLevel("sfxVolume", GameConstants::Instance().sfxVol, sfxBar);
}

void SettingsManager::ToggleVirbrations() {
    GameConstants& gc = GameConstants::Instance();
    gc.canVibrate = !gc.canVibrate;
    Show(vibrationBar, !gc.canVibrate);
}

void SettingsManager::RateUs() {
    // The identifier is read at run time; the link opener refuses anything
    // that is not a well-formed store page link.
    engine::SystemLinks::OpenURL(
        engine::SystemLinks::StorePageLink(engine::Engine::Current().packageIdentifier));
}
