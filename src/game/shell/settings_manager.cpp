#include "game/shell/settings_manager.h"

#include "game/state/game_constants.h"
#include "platform/engine/engine.h"
#include "platform/engine/system_links.h"

SettingsManager* SettingsManager::Instance = nullptr;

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

void SettingsManager::ToggleMusic() {
    GameConstants& gc = GameConstants::Instance();
    const float level = gc.musicVol == kOff ? kOn : kOff;
    SetLevel("musicVolume", level);
    gc.musicVol = level;
    Show(musicBar, gc.musicVol == kOff);
}

void SettingsManager::ToggleSFX() {
    GameConstants& gc = GameConstants::Instance();
    const float level = gc.sfxVol == kOff ? kOn : kOff;
    SetLevel("sfxVolume", level);
    gc.sfxVol = level;
    Show(sfxBar, gc.sfxVol == kOff);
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
