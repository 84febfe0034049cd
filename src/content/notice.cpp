#include "content/scenes.h"
#include "content/widgets.h"
#include "game/shell/notice_board.h"
#include "platform/engine/ui.h"

namespace content {

namespace {
constexpr glm::vec4 kCard{1.00f, 0.97f, 0.90f, 0.97f};
constexpr glm::vec4 kShade{0.0f, 0.0f, 0.0f, 0.45f};
constexpr glm::vec4 kOk{0.30f, 0.62f, 0.36f, 1.0f};
constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
}  // namespace

// The notice board: a card over everything (its own canvas, above the loading
// screen) with the message and an OK control; hidden while nothing is posted.
void BuildNoticeBoard(engine::Scene& scene) {
    engine::GameObject* root = scene.CreateObject("Notice Board");
    root->AddComponent<engine::Canvas>()->sortingOrder = 200;
    Place(root, {0, 0}, {1, 1}, {0, 0});

    engine::GameObject* panel = Cover(root, "Notice");
    Paint(panel, kShade, 0.0f, true);  // the game behind waits for the OK
    engine::GameObject* card = At(panel, "Card", {0.5f, 0.5f}, {660, 420});
    Paint(card, kCard, 24.0f, true);
    engine::Text* message =
        Write(At(card, "Message", {0.5f, 0.5f}, {620, 280}, {0, 50}), "", 26, kInk, false);
    engine::GameObject* ok = At(card, "OK", {0.5f, 0.0f}, {220, 76}, {0, 64});
    Paint(ok, kOk, 18.0f, true);
    Caption(ok, "Label", "OK", {0.5f, 0.5f}, {200, 60}, 34, kWhite);

    auto* board = root->AddComponent<NoticeBoard>();
    board->panel = panel;
    board->message = message;
    board->okButton = ok->AddComponent<engine::Button>();
    board->okButton->onClick.Bind(board, "Dismiss");
    panel->SetActive(false);
}

}  // namespace content
