#pragma once
// The HUD's panels around the factory: "Welcome back" with the earnings of
// the time away, the goals with their rewards, and the statistics.
#include <cstdint>
#include <string>
#include <vector>

#include "game/state/progress.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ui.h"

// Shows once per run, at the first level start after at least the rules'
// minimum time away, what the factory made meanwhile.
class WelcomeBack : public engine::Component {
    CONFECTORY_COMPONENT(WelcomeBack)
  public:
    using ObjectRef = engine::Handle<engine::GameObject>;
    using TextRef = engine::Handle<engine::Text>;

    ObjectRef panel;
    TextRef awayText;
    TextRef amountText;
    ObjectRef collectBtn;
    ObjectRef collectDoubleBtn;
    progress::AwayRules rules;  // the designers' (assets/progress.json)

    void Start() override;
    // Adds the amount shown and closes the panel.
    void Collect();
    // After a rewarded advert watched to its reward: twice the amount.
    void CollectDouble();

    // "2 h 5 min", "45 min", "30 s".
    static std::string AwayText(int64_t seconds);

  private:
    void Grant(int64_t times);
};

// The goals: progress kept in the record as play goes on, a mark on the HUD's
// button while a reward waits, the reward taken by a tap on the goal's row.
class GoalsPanel : public engine::Component {
    CONFECTORY_COMPONENT(GoalsPanel)
  public:
    using ObjectRef = engine::Handle<engine::GameObject>;
    using TextRef = engine::Handle<engine::Text>;

    ObjectRef panel;
    ObjectRef openBtn;
    ObjectRef mark;  // on the open button while a reward can be claimed
    std::vector<TextRef> goalTexts;
    std::vector<TextRef> claimTexts;
    std::vector<ObjectRef> claimBtns;  // one per goal, in the goals' order
    std::vector<progress::GoalDef> goals;

    // Pages, on a screen too short for every row: the rows (one per goal),
    // their card, its title and the two page buttons. A screen tall enough
    // shows them all with no page buttons.
    std::vector<ObjectRef> rows;
    ObjectRef card, previousPageBtn, nextPageBtn;
    TextRef title;
    float rowHeight = 50.0f;
    float firstRowY = -96.0f;     // the first row's anchored position
    float cardChrome = 190.0f;    // the card's height without the rows
    float screenMargin = 100.0f;  // kept clear above and below the card (the banner strip)
    std::string titleText = "Goals";

    void Update() override;
    void Open();
    void Close();
    // Takes goal `index`'s reward when it is done and not yet taken.
    void Claim(int index);
    void NextPage();
    void PreviousPage();
    // The rows one page holds on the current screen (all of them when they fit).
    size_t RowsPerPage() const;

  private:
    void Show();
    void LayOutPage();
    size_t page_ = 0;
    size_t laidOutPerPage_ = 0, laidOutPage_ = static_cast<size_t>(-1);
};

// The statistics of the whole game so far.
class StatsPanel : public engine::Component {
    CONFECTORY_COMPONENT(StatsPanel)
  public:
    using ObjectRef = engine::Handle<engine::GameObject>;
    using TextRef = engine::Handle<engine::Text>;

    ObjectRef panel;
    ObjectRef openBtn;
    TextRef statsText;

    void Update() override;
    void Open();
    void Close();

    // The panel's lines, one "name: value" a line.
    static std::string StatsText(const progress::Stats& stats);
};
