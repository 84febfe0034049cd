#include "content/hud.h"
#include "content/market.h"
#include "game/scene/hide_on_first_run.h"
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

    struct Switch {
        const char* name;
        const char* operation;
        engine::Handle<GameObject> SettingsManager::*bar;
    };
    const Switch switches[3] = {{"Music", "ToggleMusic", &SettingsManager::musicBar},
                                {"Sound", "ToggleSFX", &SettingsManager::sfxBar},
                                {"Vibration", "ToggleVirbrations", &SettingsManager::vibrationBar}};
    for (int i = 0; i < 3; ++i) {
        GameObject* button =
            Panel(card, std::string(switches[i].name) + "Btn", {0.5f, 0.5f}, {400, 100},
                  {0, 150.0f - 130.0f * static_cast<float>(i)}, {0.3f, 0.6f, 0.9f, 1});
        Label(button, "Label", switches[i].name, {380, 50}, {0, 0}, 34);
        button->AddComponent<engine::Button>()->onClick.Bind(settings, switches[i].operation);
        // The off-mark across the switch's icon.
        GameObject* bar = Panel(button, std::string(switches[i].name) + "Bar", {0.5f, 0.5f},
                                {360, 10}, {0, 0}, {0.9f, 0.2f, 0.2f, 1});
        bar->SetActive(false);
        settings->*(switches[i].bar) = bar;
    }
    GameObject* rate =
        Panel(card, "RateUsBtn", {0.5f, 0.5f}, {300, 90}, {0, -250}, {1.0f, 0.84f, 0.25f, 1});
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
        Panel(card, "CloseBtn", {1.0f, 1.0f}, {80, 80}, {-50, -50}, {0.58f, 0.36f, 0.82f, 1});
    Label(close, "Label", "X", {70, 50}, {0, 0}, 36);
    Toggle(close, screen, false);
    return screen;
}

}  // namespace content
