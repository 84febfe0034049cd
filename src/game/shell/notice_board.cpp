/*
 * Keeps the queue of notices and a post counter in session values, and mirrors the front notice
 * into the panel. Post touches only those values; a board catches up in Start or when Update sees
 * the counter differ from its own. Dismiss drops the front notice and redraws at once.
 */
#include "game/shell/notice_board.h"

#include <utility>

#include "platform/engine/engine.h"

const engine::TypeInfo& NoticeBoard::StaticType() {
    static const engine::TypeInfo type{"NoticeBoard",
                                       {engine::Op("Dismiss", &NoticeBoard::Dismiss)},
                                       {engine::Field("panel", &NoticeBoard::panel),
                                        engine::Field("message", &NoticeBoard::message),
                                        engine::Field("okButton", &NoticeBoard::okButton)}};
    return type;
}

void NoticeBoard::Post(std::string text) {
    pending_.Value().push_back(std::move(text));
    posted_ = posted_ + 1;
}

const std::vector<std::string>& NoticeBoard::Pending() {
    return pending_.Value();
}

void NoticeBoard::Awake() {
    // One board for the whole run, over every scene.
    engine::Engine::Current().DontDestroyOnLoad(gameObject());
}

void NoticeBoard::Start() {
    Show();
}

void NoticeBoard::Update() {
    if (shown_ != posted_) Show();
}

void NoticeBoard::Dismiss() {
    auto& pending = pending_.Value();
    // Erasing from an empty vector is undefined, so a dismissal with nothing queued only redraws.
    if (!pending.empty()) pending.erase(pending.begin());
    Show();
}

void NoticeBoard::Show() {
    // A post made while another notice is up redraws the same front text, since new ones join at
    // the back.
    shown_ = posted_;
    const auto& pending = pending_.Value();
    if (message) message->text = pending.empty() ? std::string() : pending.front();
    if (panel) panel->SetActive(!pending.empty());
}
