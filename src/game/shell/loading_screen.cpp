#include "game/shell/loading_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/shell/crash_notes.h"
#include "game/state/game_constants.h"
#include "game/state/save_data_progress.h"
#include "platform/engine/engine.h"

const engine::TypeInfo& LoadingScreen::StaticType() {
    static const engine::TypeInfo type{
        "LoadingScreen",
        {},
        {engine::Field("percentageText", &LoadingScreen::percentageText),
         engine::Field("loadingBaar", &LoadingScreen::loadingBaar)}};
    return type;
}

void LoadingScreen::Start() {
    SaveDataProgress::LoadData();
    crash_notes::ReportEarlierCrash();
    StartCoroutine(LoadScene());
}

std::string LoadingScreen::PercentText(float progress) {
    // lround rounds halves away from zero.
    long percent = std::lround(progress * 100.0f);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02ld %%", percent);
    return buf;
}

engine::Routine LoadingScreen::LoadScene() {
    // Accumulated step by step on purpose: after 40 steps the sum is just below
    // 1, so a 41st step clamps it and the scene loads on the pass after.
    float progress = 0.0f;
    co_await engine::WaitSeconds{waitInSeconds};
    while (true) {
        if (progress >= 1.0f) {
            engine::Engine::Current().LoadScene(GameConstants::Instance().selectedLevel + 1);
            co_return;
        }
        progress = std::clamp(progress + 0.025f, 0.0f, 1.0f);
        if (auto* text = percentageText.get()) text->text = PercentText(progress);
        if (auto* bar = loadingBaar.get())
            if (auto* rect = bar->gameObject()->GetComponent<engine::RectTransform>())
                rect->SetSizeWithCurrentAnchors(imageSize.x * progress, imageSize.y);
        co_await engine::WaitSeconds{0.05f};
    }
}
