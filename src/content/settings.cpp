#include "content/hud.h"
#include "content/market.h"
#include "game/scene/hide_on_first_run.h"
#include "game/scene/short_screen_layout.h"
#include "game/shell/settings_manager.h"
#include "platform/engine/system_links.h"

namespace content {

using engine::GameObject;
using namespace market_ui;

GameObject* BuildSettings(GameObject* hud) {
    engine::AudioMixer& mixer = engine::AudioMixer::Of(engine::Engine::Current());
    if (!mixer.IsExposed("musicVolume")) mixer.Expose("musicVolume", 0.0f);
    if (!mixer.IsExposed("sfxVolume")) mixer.Expose("sfxVolume", 0.0f);

    // The component sits on the screen, which is active at level start so that
    // the stored settings reach the mixer on the first frame, and then puts
    // itself away until the Settings button opens it.
    GameObject* screen = Cover(hud, "Settings", {0.0f, 0.0f, 0.0f, 0.6f});
    engine::Engine::BuildScope scope(engine::Engine::Current());
    auto* settings = screen->AddComponent<SettingsManager>();
    settings->mixer = &mixer;
    screen->AddComponent<HideOnFirstRun>();
    GameObject* card =
        Panel(screen, "Card", {0.5f, 0.5f}, {560, 700}, {0, 0}, {0.98f, 0.92f, 0.85f, 1});
    SpringIn(card);
    Label(card, "Title", "Settings", {500, 60}, {0, 280}, 44);
    // On a short screen the card is 640 high, clear of the banner strip.
    auto* compact = screen->AddComponent<ShortScreenLayout>();
    compact->minHeight = 780.0f;
    compact->places.push_back({card, glm::vec2{0, 32}, glm::vec2{560, 640}, std::nullopt});

    // Each switch says whether its setting is on; music and sound have a
    // volume slider under their switch, one step per tap.
    struct Switch {
        const char* name;
        const char* operation;
        engine::Handle<GameObject> SettingsManager::*bar;
        engine::Handle<engine::Text> SettingsManager::*state;
        const char* sliderOperation;  // null: no slider
        std::vector<engine::Handle<engine::Image>> SettingsManager::*steps;
        float y;
    };
    const Switch switches[3] = {
        {"Music", "ToggleMusic", &SettingsManager::musicBar, &SettingsManager::musicState,
         "SetMusicVolume", &SettingsManager::musicSteps, 190},
        {"Sound", "ToggleSFX", &SettingsManager::sfxBar, &SettingsManager::sfxState, "SetSfxVolume",
         &SettingsManager::sfxSteps, 20},
        {"Vibration", "ToggleVirbrations", &SettingsManager::vibrationBar,
         &SettingsManager::vibrationState, nullptr, nullptr, -150}};
    settings->stepLit = {0.20f, 0.45f, 0.80f, 1};
    settings->stepDark = {0.80f, 0.76f, 0.72f, 1};
    for (const Switch& sw : switches) {
        GameObject* button = Panel(card, std::string(sw.name) + "Btn", {0.5f, 0.5f}, {400, 84},
                                   {0, sw.y}, {0.3f, 0.6f, 0.9f, 1});
        Label(button, "Label", sw.name, {230, 50}, {-70, 0}, 34);
        settings->*(sw.state) = Label(button, "State", "On", {120, 50}, {130, 0}, 34);
        button->AddComponent<engine::Button>()->onClick.Bind(settings, sw.operation);
        // The off-mark across the switch's name.
        GameObject* bar = Panel(button, std::string(sw.name) + "Bar", {0.5f, 0.5f}, {220, 8},
                                {-70, 0}, {0.75f, 0.1f, 0.1f, 1});
        bar->SetActive(false);
        settings->*(sw.bar) = bar;
        if (!sw.sliderOperation) continue;
        for (int step = 1; step <= SettingsManager::kSteps; ++step) {
            const float x = -152.0f + 76.0f * static_cast<float>(step - 1);
            GameObject* stepObj =
                Panel(card, std::string(sw.name) + "Volume" + std::to_string(step), {0.5f, 0.5f},
                      {64, 44}, {x, sw.y - 82}, settings->stepDark);
            stepObj->AddComponent<engine::Button>()->onClick.Bind(settings, sw.sliderOperation,
                                                                  step);
            (settings->*(sw.steps)).push_back(stepObj->GetComponent<engine::Image>());
        }
    }
    GameObject* rate =
        Panel(card, "RateUsBtn", {0.5f, 0.5f}, {300, 84}, {0, -262}, {1.0f, 0.84f, 0.25f, 1});
    Label(rate, "Label", "Rate us", {290, 40}, {0, 0}, 32);
    auto* rateButton = rate->AddComponent<engine::Button>();
    rateButton->onClick.Bind(settings, "RateUs");
    // Where no store app can show the page (a desktop), the tap is refused visibly.
    engine::Handle<GameObject> rateRef(rate), hudRef(hud);
    rateButton->onClick.AddListener([rateRef, hudRef] {
        if (!engine::SystemLinks::StorePagesAvailable() && rateRef)
            DenyTap(hudRef.get(), rateRef.get());
    });
    GameObject* close =
        Panel(card, "CloseBtn", {1.0f, 1.0f}, {80, 80}, {-50, -50}, {0.78f, 0.62f, 0.95f, 1});
    Label(close, "Label", "X", {70, 50}, {0, 0}, 36);
    compact->places.push_back({close, glm::vec2{-44, -44}, std::nullopt, std::nullopt});
    Toggle(close, screen, false);
    return screen;
}

}  // namespace content
