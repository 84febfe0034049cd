#include "game/shell/settings_manager.h"

#include <algorithm>
#include <cmath>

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
         engine::Op("RateUs", &SettingsManager::RateUs),
         engine::Op("SetMusicVolume", &SettingsManager::SetMusicVolume, 0, kSteps),
         engine::Op("SetSfxVolume", &SettingsManager::SetSfxVolume, 0, kSteps)},
        {engine::Field("musicBar", &SettingsManager::musicBar),
         engine::Field("sfxBar", &SettingsManager::sfxBar),
         engine::Field("vibrationBar", &SettingsManager::vibrationBar),
         engine::Field("musicState", &SettingsManager::musicState),
         engine::Field("sfxState", &SettingsManager::sfxState),
         engine::Field("vibrationState", &SettingsManager::vibrationState)}};
    return type;
}

namespace {
void Show(const engine::Handle<engine::GameObject>& mark, bool visible) {
    if (mark) mark->SetActive(visible);
}

void Say(const engine::Handle<engine::Text>& text, bool on) {
    if (auto* t = text.get()) t->text = on ? "On" : "Off";
}

void Light(const std::vector<engine::Handle<engine::Image>>& steps, int lit, glm::vec4 on,
           glm::vec4 off) {
    for (size_t i = 0; i < steps.size(); ++i)
        if (auto* image = steps[i].get()) image->color = static_cast<int>(i) < lit ? on : off;
}
}  // namespace

float SettingsManager::StepLevel(int step) {
    if (step <= 0) return kOff;
    if (step >= kSteps) return kOn;
    // 20 log10 of the gain, rounded to a tenth of a decibel.
    const double db = 20.0 * std::log10(static_cast<double>(step) / kSteps);
    return static_cast<float>(std::round(db * 10.0) / 10.0);
}

int SettingsManager::LevelStep(float decibels) {
    if (decibels == kOff || !(decibels > kOff)) return 0;
    if (!(decibels < kOn)) return kSteps;
    const double gain = std::pow(10.0, static_cast<double>(decibels) / 20.0);
    return std::clamp(static_cast<int>(std::lround(gain * kSteps)), 1, kSteps);
}

// What the screen shows follows the record: each switch says whether it is on,
// and each slider is lit up to its level.
void SettingsManager::ShowState() {
    const GameConstants& gc = GameConstants::Instance();
    Show(musicBar, gc.musicVol == kOff);
    Show(sfxBar, gc.sfxVol == kOff);
    Show(vibrationBar, !gc.canVibrate);
    Say(musicState, gc.musicVol != kOff);
    Say(sfxState, gc.sfxVol != kOff);
    Say(vibrationState, gc.canVibrate);
    Light(musicSteps, LevelStep(gc.musicVol), stepLit, stepDark);
    Light(sfxSteps, LevelStep(gc.sfxVol), stepLit, stepDark);
}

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
    ShowState();
}

// A mixer switch: off (-80 dB) goes on (0 dB), anything else goes off; the
// level is stored and its off-mark follows.
void SettingsManager::ToggleLevel(const char* parameter, float& stored,
                                  const engine::Handle<engine::GameObject>& mark) {
    const float level = stored == kOff ? kOn : kOff;
    SetLevel(parameter, level);
    stored = level;
    Show(mark, stored == kOff);
    ShowState();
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
    ShowState();
}

// A slider step sets the channel's level and stores it; step 0 is off, as the switch.
void SettingsManager::SetMusicVolume(int step) {
    GameConstants::Instance().musicVol = StepLevel(step);
    SetLevel("musicVolume", GameConstants::Instance().musicVol);
    ShowState();
}

void SettingsManager::SetSfxVolume(int step) {
    GameConstants::Instance().sfxVol = StepLevel(step);
    SetLevel("sfxVolume", GameConstants::Instance().sfxVol);
    ShowState();
}

void SettingsManager::RateUs() {
    // The identifier is read at run time; the link opener refuses anything
    // that is not a well-formed store page link.
    engine::SystemLinks::OpenURL(
        engine::SystemLinks::StorePageLink(engine::Engine::Current().packageIdentifier));
}
