/*
 * Draws the hand and sentence for the step the tutorial is showing, without ever advancing it.
 * Each frame LateUpdate takes the step from GameConstants and the button from TutorialManager,
 * finds the button's rectangle and lays out picture and bubble from a single fingertip point. The
 * y axis grows upward from the bottom left. The direction chosen there is kept in pointingDown_,
 * which Tip needs to know which edge of the picture is the fingertip.
 */
#include "game/shell/tutorial_pointer.h"

#include <algorithm>

#include "game/shell/tutorial_manager.h"
#include "game/state/game_constants.h"
#include "platform/engine/effects.h"

const engine::TypeInfo& TutorialPointer::StaticType() {
    static const engine::TypeInfo type{"TutorialPointer"};
    return type;
}

// The overlay's screen, reference pixels.
glm::vec2 TutorialPointer::Screen() {
    const engine::Input& in = engine::Engine::Current().input;
    return {in.screenWidth > 0 ? static_cast<float>(in.screenWidth) : 720.0f,
            in.screenHeight > 0 ? static_cast<float>(in.screenHeight) : 1280.0f};
}

std::optional<engine::UiRect> TutorialPointer::TargetRect(const engine::GameObject& target) {
    if (auto placed = engine::PlaceWidget(target)) return placed->rect;
    // A world object: where the main camera shows it, a finger's width around.
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return std::nullopt;
    glm::vec3 p = engine::WorldToCanvas(*cam, target.Position());
    // A point at or behind the camera has no usable place on the canvas, so nothing is pointed at.
    if (p.z <= 0.0f) return std::nullopt;
    return engine::UiRect{p.x - 40.0f, p.y - 40.0f, 80.0f, 80.0f};
}

void TutorialPointer::LateUpdate() {
    TutorialManager* tm = TutorialManager::Instance;
    const int32_t step = GameConstants::Instance().tutorialIndex;
    engine::GameObject* target = nullptr;
    // The manager's own hand being active is the signal that a step is open. The upper bound
    // matters because tutorialIndex runs past the last button when the tutorial is done.
    if (tm && tm->hand && tm->hand->gameObject()->ActiveInHierarchy() && step >= 0 &&
        static_cast<size_t>(step) < tm->selectedButton.size())
        target = tm->selectedButton[static_cast<size_t>(step)].get();
    std::optional<engine::UiRect> rect;
    if (target && target->ActiveInHierarchy()) rect = TargetRect(*target);
    // Done before the early return, so that picture and bubble disappear when the step closes.
    if (picture) picture->SetActive(rect.has_value());
    if (bubble) bubble->SetActive(rect.has_value());
    if (!rect || !picture) return;

    // Controls low on the screen are pointed at from above, the others from below.
    // The tip sits well inside, so the hand's tapping bob (down by up to 16
    // pixels) keeps it there.
    const glm::vec2 screen = Screen();
    pointingDown_ = rect->y + rect->h * 0.5f < screen.y * (900.0f / 1280.0f);
    const float tipX = rect->x + rect->w * 0.6f;
    // The minimum keeps the tip inside small controls. For a control at y 460 and 80 high, the tip
    // is at 522 from above (inset 18) or 496 from below (inset 36); at 40 high the insets shrink
    // to 10 and 24.
    const float tipY = pointingDown_ ? rect->y + rect->h - std::min(18.0f, rect->h * 0.25f)
                                     : rect->y + std::min(36.0f, rect->h * 0.6f);
    if (auto* rt = picture->GetComponent<engine::RectTransform>()) {
        rt->anchorMin = rt->anchorMax = {0.0f, 0.0f};
        rt->pivot = {0.5f, 0.5f};
        rt->sizeDelta = kHandSize;
        // The pivot is the picture's centre, so the centre goes half a hand, 60, away from the
        // tip.
        const float half = kHandSize.y * 0.5f;
        rt->anchoredPosition = {tipX, pointingDown_ ? tipY + half : tipY - half};
    }
    if (auto* image = picture->GetComponent<engine::Image>())
        image->sprite = pointingDown_ ? "handDown" : "hand";
    if (sentence && static_cast<size_t>(step) < sentences.size())
        sentence->text = sentences[static_cast<size_t>(step)];
    if (bubble)
        if (auto* rt = bubble->GetComponent<engine::RectTransform>()) {
            rt->anchorMin = rt->anchorMax = {0.0f, 0.0f};
            const float w = rt->sizeDelta.x, h = rt->sizeDelta.y;
            // Keeps the bubble 12 pixels inside both sides: 400 wide on a 720 screen, its centre
            // stays between 212 and 508. The bubble must be at most the screen's width less 24, or
            // the clamp's bounds would cross.
            const float x = std::clamp(tipX, w * 0.5f + 12.0f, screen.x - w * 0.5f - 12.0f);
            // Places the bubble beyond the hand's far end. The gap is 12 above but 28 below, where
            // a bob of 16 still leaves 12.
            const float y = pointingDown_ ? tipY + kHandSize.y + h * 0.5f + 12.0f
                                          : tipY - kHandSize.y - h * 0.5f - 28.0f;
            rt->anchoredPosition = {x, y};
        }
}

std::optional<glm::vec2> TutorialPointer::Tip() const {
    if (!picture || !picture->ActiveInHierarchy()) return std::nullopt;
    auto placed = engine::PlaceWidget(*picture);
    if (!placed) return std::nullopt;
    const engine::UiRect& r = placed->rect;
    return glm::vec2{r.x + r.w * 0.5f, pointingDown_ ? r.y : r.y + r.h};
}
