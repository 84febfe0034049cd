/*
 * Drives three HUD panels: the earnings of the time away, the goals and the statistics. The
 * amounts live in the record and the shared away state, and the panels draw them. Cash from Grant
 * or Claim takes one path: the record changes first, RefreshHud then redraws from it, and SaveSoon
 * asks for a save. Open goals and statistics panels are refreshed on every update, so the helpers
 * write to a widget only when its value differs.
 */
#include "game/hud/progress_panels.h"

#include <algorithm>

#include "game/ads/ads_manager.h"
#include "game/factory/game_controller.h"
#include "game/hud/score_show.h"
#include "game/hud/ui_controller.h"
#include "game/state/game_constants.h"
#include "game/state/save_data_progress.h"
#include "platform/engine/log.h"

namespace {

void SetShowing(const engine::Handle<engine::GameObject>& obj, bool showing) {
    if (engine::GameObject* o = obj.get(); o && o->ActiveSelf() != showing) o->SetActive(showing);
}

// Tests the whole hierarchy, unlike SetShowing, which compares the object's own flag: a panel
// under a hidden parent does not count as showing.
bool Showing(const engine::Handle<engine::GameObject>& obj) {
    engine::GameObject* o = obj.get();
    return o && o->ActiveInHierarchy();
}

void SetText(const engine::Handle<engine::Text>& widget, const std::string& text) {
    if (auto* t = widget.get(); t && t->text != text) t->text = text;
}

// The HUD's money texts and buttons after cash came in from outside a sale.
void RefreshHud() {
    if (GameController* gc = GameController::Instance; gc && gc->UI) {
        gc->UI->UpdateTotalCashText();
        gc->UI->UpdateButtons();
    }
}

// Whole numbers with thousands separators: 1,234,567.
std::string Grouped(int64_t v) {
    std::string digits = std::to_string(v < 0 ? -v : v);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: 1234567 has seven digits,
        // so commas come before index 1 (six left) and index 4 (three left).
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return v < 0 ? "-" + out : out;
}

}  // namespace

// --- Welcome back ------------------------------------------------------------------

const engine::TypeInfo& WelcomeBack::StaticType() {
    using engine::Field;
    using engine::Op;
    using T = WelcomeBack;
    static const engine::TypeInfo type{
        "WelcomeBack",
        {Op("Collect", &T::Collect), Op("CollectDouble", &T::CollectDouble)},
        {Field("panel", &T::panel), Field("awayText", &T::awayText),
         Field("amountText", &T::amountText), Field("collectBtn", &T::collectBtn),
         Field("collectDoubleBtn", &T::collectDoubleBtn)}};
    return type;
}

std::string WelcomeBack::AwayText(int64_t seconds) {
    if (seconds < 60) return std::to_string(seconds < 0 ? 0 : seconds) + " s";
    const int64_t minutes = seconds / 60;
    if (minutes < 60) return std::to_string(minutes) + " min";
    const int64_t hours = minutes / 60;
    // Hours run up to 47 before days take over, and zero minutes are left out: 7200 s gives "2 h".
    // From 48 hours the minutes are dropped: 180000 s is 50 hours, shown as "2 days 2 h".
    if (hours < 48)
        return std::to_string(hours) + " h" +
               (minutes % 60 ? " " + std::to_string(minutes % 60) + " min" : "");
    return std::to_string(hours / 24) + " days " + std::to_string(hours % 24) + " h";
}

void WelcomeBack::Start() {
    progress::AwayStart& away = progress::Away();
    // One offer per run, at the first level start after the save was read.
    if (!away.measured || away.offered) {
        // The panel follows the shared flag, so an offer not yet collected shows again at a later
        // level start.
        SetShowing(panel, away.visible);
        return;
    }
    // Set before the checks below, so an absence that is too short or earned nothing also uses up
    // the run's one offer.
    away.offered = true;
    if (away.seconds < rules.minSeconds) return;
    away.amount = progress::AwayAmount(away.cashPerSecond, away.seconds, rules);
    if (away.amount <= 0) return;
    away.visible = true;
    // This only decides whether the note is added. AwayAmount gets the full seconds together with
    // the rules.
    const bool capped = away.seconds > rules.capSeconds;
    SetText(awayText,
            "You were away " + AwayText(away.seconds) +
                (capped ? "\n(the factory works " + AwayText(rules.capSeconds) + " at most)" : ""));
    SetText(amountText, "+$" + hud::ScoreShow(away.amount));
    SetShowing(panel, true);
    engine::Log::Info("Welcome back: " + std::to_string(away.seconds) + " s away, " +
                      std::to_string(away.amount) + " earned");
}

// The visible flag makes the payout happen once. If Collect is tapped before a pending advert
// reports its reward, the later Grant(2) finds the flag cleared and pays nothing.
void WelcomeBack::Grant(int64_t times) {
    progress::AwayStart& away = progress::Away();
    if (!away.visible) return;
    // Widened before multiplying, so 1,500,000,000 doubled gives 3,000,000,000, which would not
    // fit in 32 bits.
    const int64_t cash = static_cast<int64_t>(away.amount) * times;
    GameConstants& record = GameConstants::Instance();
    record.totalCash = AddMoney(record.totalCash, cash);
    progress::CountEarned(record, cash);
    away.visible = false;
    SetShowing(panel, false);
    RefreshHud();
    SaveDataProgress::SaveSoon();
}

void WelcomeBack::Collect() {
    Grant(1);
}

void WelcomeBack::CollectDouble() {
    if (!progress::Away().visible || !AdsManager::Instance) return;
    // The callback holds a handle instead of a bare this, because the advert may finish after the
    // panel is gone; a null handle then grants nothing.
    engine::Handle<WelcomeBack> self(this);
    AdsManager::Instance->ShowRewardedAds([self] {
        if (self) self->Grant(2);
    });
}

// --- goals ---------------------------------------------------------------------------

const engine::TypeInfo& GoalsPanel::StaticType() {
    using engine::Field;
    using engine::Op;
    using T = GoalsPanel;
    static const engine::TypeInfo type{
        "GoalsPanel",
        {Op("Open", &T::Open), Op("Close", &T::Close), Op("Claim", &T::Claim, 0, 63),
         Op("NextPage", &T::NextPage), Op("PreviousPage", &T::PreviousPage)},
        {Field("panel", &T::panel), Field("openBtn", &T::openBtn), Field("mark", &T::mark),
         Field("goalTexts", &T::goalTexts), Field("claimTexts", &T::claimTexts),
         Field("claimBtns", &T::claimBtns)}};
    return type;
}

void GoalsPanel::Update() {
    // Runs with the panel closed too, since the mark on the open button depends on the result.
    const bool claimable = progress::RefreshGoals(goals, GameConstants::Instance());
    SetShowing(mark, claimable);
    if (Showing(panel)) Show();
}

// With the default sizes, a 600 high screen leaves 600 - 200 - 190 = 210 for rows, so four rows of
// 50 fit. At least one row is returned however small the screen, which keeps the division in
// LayOutPage valid; zero comes back only when there are no rows, and LayOutPage leaves before
// that.
size_t GoalsPanel::RowsPerPage() const {
    const float screen = static_cast<float>(engine::Engine::Current().input.screenHeight);
    const float room = screen - 2.0f * screenMargin - cardChrome;
    if (rows.empty() || room >= rowHeight * static_cast<float>(rows.size())) return rows.size();
    return std::max<size_t>(1, static_cast<size_t>(std::max(0.0f, room) / rowHeight));
}

void GoalsPanel::LayOutPage() {
    if (rows.empty()) return;
    const size_t perPage = RowsPerPage();
    // Rounds up so a part-filled last page counts: 10 rows at 4 a page make 3 pages.
    const size_t pages = (rows.size() + perPage - 1) / perPage;
    // NextPage raises page_ without a check and relies on this clamp. It also pulls the page back
    // when a taller screen leaves fewer pages.
    page_ = std::min(page_, pages - 1);
    // Show comes through here on every update while the panel is open, so an unchanged layout is
    // skipped. laidOutPage_ starts at the largest size_t, which no real page matches, so the first
    // layout always runs.
    if (perPage == laidOutPerPage_ && page_ == laidOutPage_) return;
    laidOutPerPage_ = perPage;
    laidOutPage_ = page_;
    const size_t first = page_ * perPage;
    for (size_t i = 0; i < rows.size(); ++i) {
        engine::GameObject* row = rows[i].get();
        if (!row) continue;
        const bool on = i >= first && i < first + perPage;
        row->SetActive(on);
        // Positions count from the page's first row: at four rows a page, row 5 is second on page
        // index 1 and sits at -96 - 50 = -146. The test of on also keeps i - first from wrapping
        // below zero.
        if (auto* rt = row->GetComponent<engine::RectTransform>(); rt && on)
            rt->anchoredPosition.y = firstRowY - rowHeight * static_cast<float>(i - first);
    }
    // Sized for a full page even when the last one holds fewer rows, so the card keeps its height
    // while paging: four rows give 190 + 200 = 390.
    if (card)
        if (auto* rt = card->GetComponent<engine::RectTransform>())
            rt->sizeDelta.y = cardChrome + rowHeight * static_cast<float>(perPage);
    // Each page button shows only where there is a page that way.
    SetShowing(previousPageBtn, page_ > 0);
    SetShowing(nextPageBtn, page_ + 1 < pages);
    SetText(title, pages > 1
                       ? titleText + "  " + std::to_string(page_ + 1) + "/" + std::to_string(pages)
                       : titleText);
}

void GoalsPanel::NextPage() {
    ++page_;
    LayOutPage();
}

void GoalsPanel::PreviousPage() {
    // page_ is unsigned, so lowering it from 0 would wrap to a huge value that the clamp turns
    // into the last page.
    if (page_ > 0) --page_;
    LayOutPage();
}

void GoalsPanel::Show() {
    LayOutPage();
    const auto views = progress::ViewGoals(goals, GameConstants::Instance());
    // Views are matched to widgets by index, so the widget lists must keep the goals' order. Each
    // list is checked separately and may be shorter than the goals. Rows on other pages are filled
    // too, so turning a page needs no new text.
    for (size_t i = 0; i < views.size(); ++i) {
        const progress::GoalView& v = views[i];
        if (i < goalTexts.size())
            SetText(goalTexts[i],
                    v.def->text + "   " + Grouped(v.progress) + " / " + Grouped(v.def->target));
        std::string label = v.claimed ? "Done" : "$" + hud::ScoreShow(v.def->reward);
        if (i < claimTexts.size()) SetText(claimTexts[i], label);
        // The button responds only between reaching the goal and taking its reward.
        if (i < claimBtns.size())
            if (engine::GameObject* b = claimBtns[i].get())
                if (auto* button = b->GetComponent<engine::Button>())
                    button->interactable = v.done && !v.claimed;
    }
}

void GoalsPanel::Open() {
    SetShowing(panel, true);
    // Fills the rows at once instead of waiting for the next update.
    Show();
}

void GoalsPanel::Close() {
    SetShowing(panel, false);
}

void GoalsPanel::Claim(int index) {
    // A refused claim ends here, with no redraw or save. goals is indexed only after ClaimGoal has
    // accepted the index.
    if (!progress::ClaimGoal(goals, index, GameConstants::Instance())) return;
    engine::Log::Info("Goal claimed: " + goals[static_cast<size_t>(index)].id);
    RefreshHud();
    if (Showing(panel)) Show();
    SaveDataProgress::SaveSoon();
}

// --- statistics ------------------------------------------------------------------------

const engine::TypeInfo& StatsPanel::StaticType() {
    using engine::Field;
    using engine::Op;
    using T = StatsPanel;
    static const engine::TypeInfo type{"StatsPanel",
                                       {Op("Open", &T::Open), Op("Close", &T::Close)},
                                       {Field("panel", &T::panel), Field("openBtn", &T::openBtn),
                                        Field("statsText", &T::statsText)}};
    return type;
}

std::string StatsPanel::StatsText(const progress::Stats& s) {
    // Whole minutes only: 7500 s is 125 minutes, shown as "2 h 5 min", and anything below 60 s
    // shows as "0 h 0 min".
    const int64_t minutes = s.secondsPlayed / 60;
    return "Cash earned in all: $" + Grouped(s.cashEarned) +
           "\nBoxes sold: " + Grouped(s.boxesSold) +
           "\nMachines bought: " + Grouped(s.machinesBought) +
           "\nMachines merged: " + Grouped(s.machinesMerged) +
           "\nAdverts watched: " + Grouped(s.advertsWatched) +
           "\nTime played: " + Grouped(minutes / 60) + " h " + std::to_string(minutes % 60) +
           " min" + "\nBest box: $" + Grouped(s.bestBox);
}

void StatsPanel::Update() {
    // The text is built only while the panel shows, so Open fills it itself.
    if (Showing(panel)) SetText(statsText, StatsText(GameConstants::Instance().stats));
}

void StatsPanel::Open() {
    SetShowing(panel, true);
    SetText(statsText, StatsText(GameConstants::Instance().stats));
}

void StatsPanel::Close() {
    SetShowing(panel, false);
}
