// The level scenes as a player sees them, from the shared layout and the main
// camera: controls that never meet, the box and sweets large enough to see,
// each level its own colours, the market's diamonds flying from the buyer to
// the counter, and a denied tap that shakes its control.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "content/scenes.h"
#include "content/started_level_fixture.h"
#include "content/templates_factory.h"
#include "game/factory/game_controller.h"
#include "game/hud/ui_controller.h"
#include "game/market/min_game_controller.h"
#include "game/shell/tutorial_manager.h"
#include "game/shell/tutorial_pointer.h"
#include "game/state/game_constants.h"
#include "platform/engine/effects.h"
#include "platform/engine/engine.h"
#include "platform/engine/frame_stepper.h"
#include "platform/engine/log.h"
#include "platform/engine/renderable.h"
#include "platform/engine/system_links.h"
#include "platform/engine/ui_layout.h"

namespace fs = std::filesystem;
using engine::GameObject;

namespace {

using engine::kFrame;  // the runner's 1/60 s frame
// A portrait screen in pixels; the world points below are projected onto it.
constexpr glm::vec2 kScreen{720.0f, 1280.0f};

// Adds measuring and checking helpers to the started level. The two fault finders return readable
// messages instead of asserting, so a failed comparison with an empty list prints every problem at
// once.
struct PresentationTest : StartedLevelTest {
    GameObject* Hud() { return e.ActiveScene()->Find("HUD"); }
    engine::Camera* Cam() { return engine::Camera::main(); }
    // Projects both ends of a span lying along world x, centred on the point, and returns their
    // horizontal distance on the screen. Depth counts, so the same length gives fewer pixels
    // further from a perspective camera.
    float PixelsAcross(glm::vec3 at, float metres) {
        glm::vec3 a = Cam()->WorldToScreenPoint(at - glm::vec3(metres * 0.5f, 0, 0), kScreen);
        glm::vec3 b = Cam()->WorldToScreenPoint(at + glm::vec3(metres * 0.5f, 0, 0), kScreen);
        return std::abs(b.x - a.x);
    }
    std::vector<std::string> LayoutFaults() {
        std::vector<std::string> faults;
        auto controls = engine::VisibleControls(e, engine::EstimateText);
        for (size_t i = 0; i < controls.size(); ++i) {
            // Starting at i + 1 compares each pair once and never a control with itself.
            for (size_t j = i + 1; j < controls.size(); ++j)
                if (controls[i].rect.Overlaps(controls[j].rect))
                    faults.push_back(controls[i].name + " overlaps " + controls[j].name);
            if (controls[i].textRect && !controls[i].rect.Holds(*controls[i].textRect, 3.0f))
                faults.push_back(controls[i].name + ": '" + controls[i].text + "' does not fit");
        }
        return faults;
    }
    // Taps, the listed buttons and the controls from the one rule: a tap at a
    // control's centre reaches it (or a button that is part of it), and the
    // buttons list has that button at that point.
    std::vector<std::string> TapFaults() {
        std::vector<std::string> faults;
        const auto targets = engine::TapTargets(e);
        const auto buttons = engine::TappableButtons(e);
        // Walks up from the button through its parents, so a button nested in a control counts as
        // that control. A null start gives false.
        auto within = [](const GameObject* go, const GameObject* control) {
            for (; go; go = go->Parent())
                if (go == control) return true;
            return false;
        };
        for (const engine::Control& c : engine::VisibleControls(e, engine::EstimateText)) {
            const glm::vec2 centre{c.rect.x + c.rect.w * 0.5f, c.rect.y + c.rect.h * 0.5f};
            engine::Button* reached = engine::ButtonUnder(targets, centre);
            if (!reached || !within(reached->gameObject(), c.object))
                faults.push_back("a tap on " + c.name + " reaches " +
                                 (reached ? reached->gameObject()->name : "nothing"));
            // Any one button is enough: it must belong to this control and be listed within half a
            // pixel of its centre.
            bool listed = false;
            for (const engine::TapPoint& b : buttons)
                listed |= glm::length(b.point - centre) < 0.5f &&
                          within(b.button->gameObject(), c.object);
            if (!listed) faults.push_back(c.name + " is not in the buttons list at its centre");
        }
        // The other direction: a listed point covered by another button would pass the checks
        // above if that button belonged to the same control.
        for (const engine::TapPoint& b : buttons)
            if (engine::ButtonUnder(targets, b.point) != b.button)
                faults.push_back("the listed point of " + b.name + " reaches another button");
        return faults;
    }
};

TEST_F(PresentationTest, NoScreenHasControlsThatMeetOrTextsThatSpill) {
    GameConstants& gc = GameConstants::Instance();
    // The purchases and machine counts go in before UpdateButtons is called, so that the refresh
    // works from them.
    gc.doubleSpeedBtn = gc.doublePriceBtn = gc.autoTapBtn = true;
    gc.Level().machineCounters = {3, 0, 0, 0, 0, 0, 0};
    UI_Controller* ui = Hud()->GetComponent<UI_Controller>();
    ui->UpdateButtons();
    Hud()->Find("ShopBtn")->SetActive(true);  // as the tutorial's last step leaves it
    Run(0.2);
    EXPECT_EQ(LayoutFaults(), std::vector<std::string>{}) << "factory";
    EXPECT_EQ(TapFaults(), std::vector<std::string>{}) << "factory";
    // An empty screen has no faults either, so this keeps the two checks above from passing on
    // nothing.
    EXPECT_GE(engine::VisibleControls(e, engine::EstimateText).size(), 12u);
    for (const char* screen : {"GameplayAdsPopup", "Store", "Settings", "MarketOverlay"}) {
        GameObject* s = Hud()->Find(screen);
        // Asserted rather than expected, because the next line uses the pointer.
        ASSERT_NE(s, nullptr) << screen;
        s->SetActive(true);
        Run(1.0);  // past the screen's spring-in
        auto controls = engine::VisibleControls(e, engine::EstimateText);
        EXPECT_FALSE(controls.empty()) << screen;
        for (auto& c : controls)  // the factory's controls are under the screen
            EXPECT_NE(c.name, "SellBtn") << screen;
        EXPECT_EQ(LayoutFaults(), std::vector<std::string>{}) << screen;
        EXPECT_EQ(TapFaults(), std::vector<std::string>{}) << screen;
        // Closed again before the next screen opens, so that each one is judged without the
        // previous one lying over it.
        s->SetActive(false);
        Run(0.1);
    }
}

TEST_F(PresentationTest, TheBoxAndTheSweetsReadFromAcrossTheFloor) {
    GameController* gc = GameController::Instance;
    ASSERT_TRUE(gc && gc->Box);
    glm::vec3 box = gc->Box->GetChild(0)->Position();
    // At least 100 of the 720 pixels for a width of 2.5 m at the box.
    EXPECT_GE(PixelsAcross(box, 2.5f), 100.0f);
    // A sweet at the far end of the belt, just before it drops into the box.
    EXPECT_GE(PixelsAcross({0.0f, 0.15f, 13.9f}, content::kProductLookSize), 10.0f);
}

TEST_F(PresentationTest, EachLevelHasItsOwnColoursAndSweets) {
    // Sets drop duplicates, so a size equal to the number of levels means that no two levels share
    // a value.
    std::set<std::tuple<float, float, float>> skies;
    std::set<std::string> decorations;
    std::set<std::tuple<float, float, float>> sweets;
    for (int level = 0; level < content::kLevelCount; ++level) {
        // The level is selected before its scene is loaded, so that state and scene agree while
        // the scene starts up.
        GameConstants::Instance().selectedLevel = level;
        GameConstants::Instance().unlockedLevel = 3;
        e.LoadScene(content::LevelScene(level));
        Run(0.5);
        glm::vec4 sky = Cam()->backgroundColor;
        skies.insert({sky.r, sky.g, sky.b});
        GameObject* deco = e.ActiveScene()->Find("Decoration");
        ASSERT_NE(deco, nullptr);
        decorations.insert(deco->GetChild(0)->GetChild(0)->name);
        // Made from the level's own template just to read its colour.
        GameObject* sweet = e.Instantiate(content::ProductTemplate(0, level), {0, 5, 0},
                                          glm::quat(1, 0, 0, 0), nullptr);
        glm::vec4 c = sweet->GetComponent<engine::Renderable>()->color;
        sweets.insert({c.r, c.g, c.b});
    }
    // Four entries need four levels visited and four different values; one repeated sky would
    // leave three.
    EXPECT_EQ(skies.size(), 4u);
    EXPECT_EQ(decorations.size(), 4u);
    EXPECT_EQ(sweets.size(), 4u);
}

TEST_F(PresentationTest, DiamondsFlyFromTheBuyerOnTheScreenToTheCounter) {
    // Both the overlay and the market itself are switched on, since the flight starts at an object
    // in the world and ends at a widget.
    Hud()->Find("MarketOverlay")->SetActive(true);
    e.ActiveScene()->Find("Market")->SetActive(true);
    Run(0.2);
    GameObject* buyer = e.CreateObject("Buyer");
    buyer->localPosition = {32.0f, -1.0f, 1.5f};
    MinGameController::Instance->GiveDiamonds(buyer, 1);
    GameObject* group = Hud()->Find("MarketOverlay")->Find("Diamonds");
    ASSERT_NE(group, nullptr);
    // Places the widget anew at each call, so every use reads where the group is at that moment.
    auto centre = [&] {
        engine::UiRect r = engine::PlaceWidget(*group)->rect;
        return glm::vec2(r.x + r.w * 0.5f, r.y + r.h * 0.5f);
    };
    // Where the buyer appears on the screen. The group has to start within a pixel of it, which
    // ties the world position to the overlay's coordinates.
    glm::vec3 start = Cam()->WorldToScreenPoint(buyer->Position(), kScreen);
    EXPECT_NEAR(centre().x, start.x, 1.0f);
    EXPECT_NEAR(centre().y, start.y, 1.0f);
    // One second of game time waiting, half a second flying: on its way, then there.
    Run(2.5);
    glm::vec2 mid = centre();
    // More than 20 pixels from the start shows that it has left the buyer; the exact point on the
    // way is not fixed.
    EXPECT_GT(glm::distance(mid, glm::vec2(start)), 20.0f);
    Run(1.0);
    // Into the counter's icon in the top right corner.
    engine::UiRect icon =
        engine::PlaceWidget(*Hud()->Find("MarketOverlay")->Find("DiamondIcon"))->rect;
    EXPECT_NEAR(centre().x, icon.x + icon.w * 0.5f, 1.0f);
    EXPECT_NEAR(centre().y, icon.y + icon.h * 0.5f, 1.0f);
    EXPECT_TRUE(std::any_of(engine::AudioLog::Of(e).Played().begin(),
                            engine::AudioLog::Of(e).Played().end(),
                            [](const engine::PlayedClip& p) { return p.clip == "diamond"; }));
}

TEST_F(PresentationTest, ADeniedTapShakesItsControlAndPlaysTheDeniedSound) {
    // With no cash the next level can't be paid for, so the tap has to be denied.
    GameConstants::Instance().totalCash = 0;
    UI_Controller* ui = Hud()->GetComponent<UI_Controller>();
    GameObject* next = ui->nextLevelBtnLock.get();
    ASSERT_TRUE(next && next->ActiveInHierarchy());
    // Takes the sounds logged so far, so that the first entry read after the click belongs to the
    // click.
    engine::AudioLog::Of(e).Take();
    float widest = 0.0f;
    next->GetComponent<engine::Button>()->Click();
    // Half a second of frames. The widest offset is kept because a swinging control passes through
    // 0, and a single sample could catch it there.
    for (int i = 0; i < 30; ++i) {
        e.Step(kFrame);
        widest = std::max(widest, std::abs(next->localPosition.x));
    }
    EXPECT_GT(widest, 4.0f);
    // Compared exactly: the shake must put the control back where it was, or repeated taps would
    // make it creep.
    EXPECT_EQ(next->localPosition.x, 0.0f);
    auto played = engine::AudioLog::Of(e).Take();
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played.front().clip, "denied");
    // The denied tap must not have moved on to another scene.
    EXPECT_EQ(e.ActiveScene()->BuildIndex(), 1);
}

TEST_F(PresentationTest, RateUsWithoutAStoreAppIsDeniedVisibly) {
    // With store pages unavailable the button has nothing to open. The second half of the test
    // switches them on and repeats the same click.
    engine::SystemLinks::SetStorePagesAvailable(false);
    GameObject* settings = Hud()->Find("Settings");
    settings->SetActive(true);
    Run(0.5);
    GameObject* rate = settings->Find("RateUsBtn");
    ASSERT_NE(rate, nullptr);
    engine::AudioLog::Of(e).Take();
    rate->GetComponent<engine::Button>()->Click();
    // Two frames give the shake time to carry the button off its resting x of 0.
    e.Step(kFrame);
    e.Step(kFrame);
    EXPECT_NE(rate->localPosition.x, 0.0f);
    auto played = engine::AudioLog::Of(e).Take();
    EXPECT_TRUE(std::any_of(played.begin(), played.end(),
                            [](const engine::PlayedClip& p) { return p.clip == "denied"; }));
    engine::SystemLinks::SetStorePagesAvailable(true);
    rate->GetComponent<engine::Button>()->Click();
    // Taken afresh, so only sounds since the previous take are searched for the denied one.
    played = engine::AudioLog::Of(e).Take();
    EXPECT_TRUE(std::none_of(played.begin(), played.end(),
                             [](const engine::PlayedClip& p) { return p.clip == "denied"; }));
}

TEST_F(PresentationTest, TheShownCashCountsUpToASaleAndDropsAtOnceOnAPurchase) {
    engine::Text* shown = Hud()->Find("ShownCash")->GetComponent<engine::Text>();
    GameConstants& gc = GameConstants::Instance();
    gc.totalCash = 0;
    // A second to let the shown amount settle at 0, so that the count upwards starts from a known
    // value.
    Run(1.0);
    EXPECT_EQ(shown->text, "0");
    gc.totalCash = 1000;
    Run(0.2);
    // Copied, because the widget's text goes on changing while the test runs.
    const std::string midway = shown->text;
    // After 0.2 s the text must be neither the old amount nor the final one, which rules out a
    // jump as well as a counter that has not moved.
    EXPECT_NE(midway, "0");
    EXPECT_NE(midway, "1k");
    Run(1.0);
    EXPECT_EQ(shown->text, "1k");
    gc.totalCash = 100;
    // One frame is all a drop gets: counting down from 1000 to 100 would still show a value in
    // between.
    e.Step(kFrame);
    EXPECT_EQ(shown->text, "100");
}

}  // namespace

// The tutorial's hand is a picture the game holds, not one the host invents:
// its parts lie inside the hand's rectangle and the finger ends where the
// pointer says the fingertip is, pointing up or down.
TEST_F(PresentationTest, TheTutorialHandIsTheGamesPictureAndItsFingerEndsAtTheTip) {
    for (const char* name : {"hand", "handDown"}) {
        const engine::SpriteLook* look = engine::Sprites::Find(name);
        ASSERT_NE(look, nullptr) << name;
        EXPECT_FALSE(look->filled) << name;
        EXPECT_GE(look->parts.size(), 6u) << name;
        for (const engine::SpritePart& p : look->parts) {
            // A part's box holds fractions of the picture: x and y are its low corner, z and w its
            // high one. All of them within 0..1 keep the part inside the rectangle.
            EXPECT_GE(p.box.x, 0.0f) << name;
            EXPECT_GE(p.box.y, 0.0f) << name;
            EXPECT_LE(p.box.z, 1.0f) << name;
            EXPECT_LE(p.box.w, 1.0f) << name;
        }
    }
    // Set back to the first step before the scene loads, so that the tutorial begins from there.
    GameConstants::Instance().tutorialIndex = 0;
    e.LoadScene(content::LevelScene(0));
    Run(2.0);
    TutorialPointer* pointer = nullptr;
    // Searches every component for a live pointer; if there were several, the last one found would
    // be used.
    for (engine::Component* c : e.AllComponents())
        if (auto* p = dynamic_cast<TutorialPointer*>(c); p && p->IsAlive()) pointer = p;
    ASSERT_NE(pointer, nullptr);
    std::optional<glm::vec2> tip = pointer->Tip();
    // Asserted because the tip is dereferenced further down.
    ASSERT_TRUE(tip.has_value()) << "the first step shows its hand";
    auto placed = engine::PlaceWidget(*pointer->picture);
    ASSERT_TRUE(placed.has_value());
    const engine::UiRect r = placed->rect;
    const auto* image = pointer->picture->GetComponent<engine::Image>();
    const engine::SpriteLook* look = engine::Sprites::Find(image->sprite);
    ASSERT_NE(look, nullptr);
    // The two pictures point opposite ways, so the name decides which edge of a part counts as its
    // end.
    const bool down = image->sprite == "handDown";
    // The finger: the part reaching furthest towards the tip, drawn in skin.
    float nearest = 1e9f;
    for (const engine::SpritePart& p : look->parts) {
        // Leaves only parts in the picture's main fill colour and without corners of their own.
        if (p.color != look->fill || p.corners) continue;
        const float x0 = r.x + r.w * p.box.x, x1 = r.x + r.w * p.box.z;
        // y grows upwards here: a hand pointing down ends at its low edge, one pointing up at its
        // high edge, each pushed outwards by the part's grow. With r.y = 100, r.h = 200, box.w =
        // 0.9 and grow.y = 2 the upper end is at 282.
        const float end = down ? r.y + r.h * p.box.y - p.grow.y : r.y + r.h * p.box.w + p.grow.y;
        // A part that doesn't stand over or under the tip can't be the finger, however near its
        // end is in height.
        if (tip->x < x0 || tip->x > x1) continue;
        nearest = std::min(nearest, std::abs(end - tip->y));
    }
    // If no part qualified, nearest is still 1e9 and the check fails, so a picture without a
    // finger can't pass.
    EXPECT_LE(nearest, 4.0f) << "no finger of the " << image->sprite << " picture ends at the tip";
}
