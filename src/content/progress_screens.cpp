/*
 * Builds the HUD's progress screens: the welcome-back panel, the goals list and the statistics.
 * For each one, a component is added to the HUD, a hidden modal card is laid out, and the
 * component is given the texts and buttons it works with; the buttons call its operations by name.
 * BuildProgressScreens expects the market screens to exist already, since it looks up their
 * MarketView and places its own buttons beside the market button.
 */
#include "content/progress_screens.h"

#include <optional>
#include <string>

#include "content/level_data.h"
#include "content/widgets.h"
#include "game/hud/progress_panels.h"
#include "game/market/market_view.h"

namespace content {

using engine::GameObject;

namespace {

constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kShade{0.0f, 0.0f, 0.0f, 0.55f};
constexpr glm::vec4 kCard{1.0f, 0.97f, 0.92f, 1.0f};
constexpr glm::vec4 kGold{1.00f, 0.84f, 0.25f, 1.0f};
constexpr glm::vec4 kGreen{0.10f, 0.42f, 0.18f, 1.0f};  // deep enough for white text
constexpr glm::vec4 kPurple{0.45f, 0.25f, 0.68f, 1.0f};
constexpr glm::vec4 kAmber{0.98f, 0.70f, 0.26f, 1.0f};
constexpr glm::vec4 kSlate{0.50f, 0.56f, 0.72f, 1.0f};
constexpr glm::vec4 kRed{0.80f, 0.12f, 0.15f, 1.0f};

// A button that runs one operation of `target`, with a label.
GameObject* OpButton(GameObject* parent, const std::string& name, glm::vec2 anchor, glm::vec2 size,
                     glm::vec2 at, glm::vec4 color, engine::Component* target,
                     const std::string& operation, const std::string& label, float fontSize,
                     glm::vec4 labelColor, std::optional<double> argument = std::nullopt) {
    GameObject* b = At(parent, name, anchor, size, at);
    Paint(b, color, 16.0f, true);
    // The optional argument travels with the binding; the goals' claim buttons use it to tell one
    // shared Claim operation which row was tapped.
    b->AddComponent<engine::Button>()->onClick.Bind(target, operation, argument);
    Caption(b, "Label", label, {0.5f, 0.5f}, size - glm::vec2(8, 4), fontSize, labelColor);
    return b;
}

// A full-screen shade that catches every tap, with a card in the middle.
GameObject* Modal(GameObject* hud, const std::string& name, glm::vec2 cardSize, GameObject** card) {
    // Returns the screen, already inactive, and writes the card through the pointer without a
    // check, so callers must pass a valid address.
    GameObject* screen = Cover(hud, name);
    Paint(screen, kShade, 0.0f, true);
    *card = At(screen, "Card", {0.5f, 0.5f}, cardSize);
    Paint(*card, kCard, 28.0f, true);
    screen->SetActive(false);
    return screen;
}

void BuildWelcome(GameObject* hud, const ProgressRules& rules) {
    GameObject* card = nullptr;
    GameObject* screen = Modal(hud, "WelcomeBackPanel", {600, 560}, &card);
    // Sits on the HUD, not on the panel, so that hiding the panel does not deactivate the
    // component that has to show it.
    auto* welcome = hud->AddComponent<WelcomeBack>();
    welcome->rules = rules.away;
    welcome->panel = screen;
    Caption(card, "Title", "Welcome back!", {0.5f, 0.5f}, {560, 64}, 44, kInk, {0, 200});
    welcome->awayText = Caption(card, "Away", "", {0.5f, 0.5f}, {560, 90}, 26, kInk, {0, 110});
    Caption(card, "Made", "Your factory made", {0.5f, 0.5f}, {560, 40}, 26, kInk, {0, 30});
    welcome->amountText = Caption(card, "Amount", "", {0.5f, 0.5f}, {560, 70}, 56,
                                  {0.80f, 0.55f, 0.05f, 1.0f}, {0, -30});
    welcome->collectBtn = OpButton(card, "CollectBtn", {0.5f, 0.5f}, {240, 96}, {-132, -190},
                                   kGreen, welcome, "Collect", "Collect", 30, kWhite);
    GameObject* twice = OpButton(card, "CollectDoubleBtn", {0.5f, 0.5f}, {240, 96}, {132, -190},
                                 kPurple, welcome, "CollectDouble", "Collect x2", 30, kWhite);
    // Child 0 is the label, the first thing OpButton creates under the button, so this must run on
    // that order. Raising it by 14 makes room for the mark, which covers -41 to -11 of a button
    // reaching down to -48.
    twice->GetChild(0)->GetComponent<engine::RectTransform>()->anchoredPosition = {0, 14};
    GameObject* mark = At(twice, "AdMark", {0.5f, 0.5f}, {72, 30}, {0, -26});
    Paint(mark, kGold, 15.0f);
    Caption(mark, "Text", "\u25B6 AD", {0.5f, 0.5f}, {68, 28}, 22, kInk);
    welcome->collectDoubleBtn = twice;
}

void BuildGoals(GameObject* hud, const ProgressRules& rules, MarketView* view) {
    auto* goals = hud->AddComponent<GoalsPanel>();
    goals->goals = rules.goals;
    GameObject* open = OpButton(hud, "GoalsBtn", {1.0f, 1.0f}, {130, 90}, {-81, -408}, kAmber,
                                goals, "Open", "Goals", 26, kInk);
    GameObject* mark = At(open, "ClaimMark", {1.0f, 1.0f}, {28, 28}, {-18, -18});
    Paint(mark, kRed, 15.0f);
    Caption(mark, "Text", "!", {0.5f, 0.5f}, {26, 26}, 20, kWhite);
    mark->SetActive(false);
    goals->openBtn = open;
    goals->mark = mark;

    const float rowHeight = 50.0f;
    const float rows = static_cast<float>(rules.goals.size());
    // Clear of the banner strip at the bottom and the cash at the top.
    const glm::vec2 cardSize{690, 190 + rows * rowHeight};
    GameObject* card = nullptr;
    GameObject* screen = Modal(hud, "GoalsPanel", cardSize, &card);
    card->GetComponent<engine::RectTransform>()->anchoredPosition = {0, 20};
    goals->panel = screen;
    goals->card = card;
    goals->rowHeight = rowHeight;
    goals->cardChrome = 190.0f;
    goals->title = Caption(card, "Title", "Goals", {0.5f, 1.0f}, {600, 60}, 40, kInk, {0, -44});
    // Row i fills index i of goalTexts, claimTexts, claimBtns and rows, and its claim button
    // passes the same i, so the lists must stay in step with the order of rules.goals.
    for (size_t i = 0; i < rules.goals.size(); ++i) {
        const float y = -96.0f - rowHeight * static_cast<float>(i);
        GameObject* row =
            At(card, "Goal " + std::to_string(i), {0.5f, 1.0f}, {650, rowHeight - 6}, {0, y});
        Paint(row, {0.93f, 0.88f, 0.80f, 1.0f}, 10.0f);
        // The text covers 10 to 480 of the 650 wide row and the claim button starts at 495, so
        // widening either soon makes them meet.
        engine::Text* text =
            Caption(row, "Text", "", {0.0f, 0.5f}, {470, rowHeight - 8}, 18, kInk, {245, 0});
        text->align = engine::TextAlign::Left;
        text->bold = false;
        goals->goalTexts.emplace_back(text);
        GameObject* claim =
            OpButton(row, "ClaimBtn", {1.0f, 0.5f}, {150, rowHeight - 12}, {-80, 0}, kGreen, goals,
                     "Claim", "", 22, kWhite, static_cast<double>(i));
        goals->claimTexts.emplace_back(claim->GetChild(0)->GetComponent<engine::Text>());
        goals->claimBtns.emplace_back(claim);
        goals->rows.emplace_back(row);
    }
    OpButton(card, "CloseBtn", {0.5f, 0.0f}, {220, 64}, {0, 48}, kPurple, goals, "Close", "Close",
             28, kWhite);
    // On a screen too short for every row, the goals come a page at a time.
    goals->previousPageBtn = OpButton(card, "PreviousPageBtn", {0.5f, 0.0f}, {150, 64}, {-225, 48},
                                      kSlate, goals, "PreviousPage", "< Back", 26, kInk);
    goals->nextPageBtn = OpButton(card, "NextPageBtn", {0.5f, 0.0f}, {150, 64}, {225, 48}, kSlate,
                                  goals, "NextPage", "More >", 26, kInk);
    goals->previousPageBtn->SetActive(false);
    goals->nextPageBtn->SetActive(false);
    // Puts the opening button among the things hidden with the market; without a view there is
    // nothing to register with.
    if (view) view->hidden.emplace_back(open);
}

void BuildStats(GameObject* hud, MarketView* view) {
    auto* stats = hud->AddComponent<StatsPanel>();
    GameObject* open = OpButton(hud, "StatsBtn", {1.0f, 1.0f}, {130, 90}, {-81, -512}, kSlate,
                                stats, "Open", "Stats", 26, kInk);
    stats->openBtn = open;
    GameObject* card = nullptr;
    GameObject* screen = Modal(hud, "StatsPanel", {600, 560}, &card);
    stats->panel = screen;
    Caption(card, "Title", "Statistics", {0.5f, 0.5f}, {560, 60}, 40, kInk, {0, 220});
    engine::Text* text = Caption(card, "Text", "", {0.5f, 0.5f}, {520, 320}, 26, kInk, {0, 20});
    text->align = engine::TextAlign::Left;
    text->bold = false;
    stats->statsText = text;
    OpButton(card, "CloseBtn", {0.5f, 0.0f}, {220, 72}, {0, 56}, kPurple, stats, "Close", "Close",
             28, kWhite);
    if (view) view->hidden.emplace_back(open);
}

}  // namespace

// Call this after BuildMarketScreens. Run earlier, it would find neither the overlay nor the
// market button, and would silently skip both the hiding and the reordering.
void BuildProgressScreens(UI_Controller* ui) {
    GameObject* hud = ui->gameObject();
    const ProgressRules& rules = ProgressRulesOf();
    MarketView* view = nullptr;
    if (GameObject* market = hud->Find("MarketOverlay")) view = market->GetComponent<MarketView>();
    BuildGoals(hud, rules, view);
    BuildStats(hud, view);
    // The two buttons stand with the shop and market buttons, under the
    // screens that open over the HUD; the panels go over everything.
    if (GameObject* market = hud->Find("MarketBtn")) {
        // Both buttons go to the same index, Stats first, so Goals then pushes it down by one.
        // With the market button at 10, Stats lands on 11, then Goals takes 11 and Stats ends at
        // 12.
        const int at = market->GetSiblingIndex() + 1;
        if (GameObject* b = hud->Find("StatsBtn")) b->SetSiblingIndex(at);
        if (GameObject* b = hud->Find("GoalsBtn")) b->SetSiblingIndex(at);
    }
    // Built last, so its panel is added after the goals and statistics panels and lies above them.
    BuildWelcome(hud, rules);
}

}  // namespace content
