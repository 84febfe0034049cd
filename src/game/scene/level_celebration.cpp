#include "game/scene/level_celebration.h"

#include "platform/engine/engine.h"

const engine::TypeInfo& LevelCelebration::StaticType() {
    static const engine::TypeInfo type{"LevelCelebration"};
    return type;
}

void LevelCelebration::Start() {
    if (confetti) confetti->Play();
    if (fanfare) fanfare->Play();
    if (card) card->SetActive(true);
}

void LevelCelebration::Update() {
    if (!card || !card->ActiveSelf()) return;
    shown_ += engine::Time::unscaledDeltaTime();
    if (shown_ >= seconds) card->SetActive(false);
}
