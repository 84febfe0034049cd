/*
 * Start decides once whether this level lies beyond the opened mark and drives the effects and the
 * badge from that; Update then counts the card's time down.
 */
#include "game/scene/level_celebration.h"

#include "game/state/game_constants.h"
#include "platform/engine/engine.h"

const engine::TypeInfo& LevelCelebration::StaticType() {
    static const engine::TypeInfo type{"LevelCelebration"};
    return type;
}

void LevelCelebration::Start() {
    GameConstants& gc = GameConstants::Instance();
    // With openedLevel at 5, selecting 3 gives false, while 6 gives true and raises the mark to 6.
    celebrated_ = gc.selectedLevel > gc.openedLevel;
    // Noted in the record; it reaches the save file with the next write.
    if (celebrated_) {
        gc.openedLevel = gc.selectedLevel;
        if (confetti) confetti->Play();
        if (fanfare) fanfare->Play();
    }
    if (newBadge) newBadge->SetActive(celebrated_);
    if (card) card->SetActive(true);
}

void LevelCelebration::Update() {
    if (!card || !card->ActiveSelf()) return;
    // Unscaled time, so the card still goes while game time is paused.
    shown_ += engine::Time::unscaledDeltaTime();
    if (shown_ >= seconds) card->SetActive(false);
}
