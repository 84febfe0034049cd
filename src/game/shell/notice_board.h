#pragma once
// Short messages the player has to see once, whatever screen is up (a save
// that could not be read and what became of it, a game that closed
// unexpectedly): shown one at a time in a small panel over everything until
// the player taps OK. Anything in a run may post one, before the board exists too.
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/session.h"
#include "platform/engine/ui.h"

class NoticeBoard : public engine::Component {
    CONFECTORY_COMPONENT(NoticeBoard)
  public:
    // Editor-set.
    engine::Handle<engine::GameObject> panel;
    engine::Handle<engine::Text> message;
    engine::Handle<engine::Button> okButton;

    // Queues a notice for this run's board.
    static void Post(std::string text);
    // The notices not yet dismissed, the one on show first.
    static const std::vector<std::string>& Pending();

    void Awake() override;
    void Start() override;
    void Update() override;
    // The player has read the notice on show: the next one, if any, follows.
    void Dismiss();

  private:
    void Show();
    inline static engine::SessionValue<std::vector<std::string>> pending_;
    inline static engine::SessionValue<int> posted_{0};  // counts posts, so Update sees new ones
    int shown_ = -1;
};
