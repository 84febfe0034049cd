// Windows of 480 x 480 and more, portrait and landscape: the overlay takes
// the window's shape (desktop::FitUi) and the 3D view its 9:16 strip. On
// every screen each visible control's text is at least 14 window pixels
// high, the controls stay inside the window and apart, and every text shows
// whole inside the window.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "content/scenes.h"
#include "content/started_level_fixture.h"
#include "game/factory/game_controller.h"
#include "game/hud/boost_caption.h"
#include "game/hud/progress_panels.h"
#include "game/hud/ui_controller.h"
#include "game/shell/tutorial_manager.h"
#include "game/state/game_constants.h"
#include "host/desktop/layout.h"
#include "platform/engine/effects.h"
#include "platform/engine/engine.h"
#include "platform/engine/frame_stepper.h"
#include "platform/engine/log.h"
#include "platform/engine/ui_layout.h"

namespace fs = std::filesystem;
using engine::GameObject;

namespace {

// Show gives the running game a window's shape without restarting it. Faults calls Show, steps a
// few frames and gathers what is wrong as lines of text, using SmallestText and TextsOff to walk
// the object tree. The tests compare that list with an empty one, so a failure prints every fault
// found at that size rather than the first.
struct WindowSizesTest : StartedLevelTest {
    // The smallest text of a control, in window pixels at `uiScale` window
    // pixels per reference pixel.
    static float SmallestText(const GameObject& go, float uiScale) {
        // 1e9 stands for "no showing text here". It is returned unscaled, so a caller can tell it
        // from a real size: Faults ignores anything from 1e8 up.
        float smallest = 1e9f;
        // Stopping here also leaves out the children, which cannot show under an inactive parent.
        if (!go.ActiveSelf()) return smallest;
        if (auto* t = go.GetComponent<engine::Text>();
            t && t->Enabled() && !t->text.empty() && t->color.a > 0.0f) {
            if (auto at = engine::PlaceWidget(go)) {
                const float size = t->fontSize * at->scale.y;
                engine::UiRect free{0, 0, 0, 0};
                // The text is measured against an empty rect and then against the widget's own.
                // The ratio of the two heights tells how far the text is shrunk to fit: 40 high on
                // its own and 30 in its rect counts as three quarters of the font size.
                const float whole =
                    engine::TextBox(t->text, size, t->bold, t->align, free, engine::EstimateText).h;
                const float fitted = engine::TextBox(t->text, size, t->bold, t->align, at->rect,
                                                     engine::EstimateText)
                                         .h;
                // The guard on whole avoids dividing by zero for text that measures no height; its
                // font size is then taken as it is.
                smallest = std::min(smallest, size * (whole > 0 ? fitted / whole : 1.0f) * uiScale);
            }
        }
        for (auto& c : go.Children()) smallest = std::min(smallest, SmallestText(*c, uiScale));
        return smallest;
    }
    // The host's part: the overlay's screen and the 3D view for a window.
    desktop::UiFit Show(int windowW, int windowH) {
        // This only sets the input the engine reads, so at least one frame has to run before the
        // layout can be measured at the new size.
        const desktop::UiFit fit = desktop::FitUi(windowW, windowH);
        e.input.screenWidth = static_cast<int>(fit.canvas.x);
        e.input.screenHeight = static_cast<int>(fit.canvas.y);
        e.input.view = {fit.view.x, fit.view.y, fit.view.w, fit.view.h};
        return fit;
    }
    // Every showing text of a canvas that lies outside `screen`.
    static void TextsOff(const GameObject& go, const engine::UiRect& screen,
                         std::vector<std::string>& faults) {
        if (!go.ActiveSelf()) return;
        if (auto* t = go.GetComponent<engine::Text>();
            t && t->Enabled() && !t->text.empty() && t->color.a > 0.0f)
            if (auto at = engine::PlaceWidget(go)) {
                // The box of the text itself is tested, not its widget's rect. Both it and screen
                // are in the overlay's units, not in window pixels.
                const engine::UiRect box =
                    engine::TextBox(t->text, t->fontSize * at->scale.y, t->bold, t->align, at->rect,
                                    engine::EstimateText);
                if (!screen.Holds(box)) faults.push_back(go.name + " text is off the window");
            }
        // A panel's card shows whole.
        if (go.name == "Card")
            if (auto at = engine::PlaceWidget(go); at && !screen.Holds(at->rect))
                faults.push_back("a card is off the window");
        for (auto& c : go.Children()) TextsOff(*c, screen, faults);
    }
    std::vector<std::string> Faults(int windowW, int windowH) {
        // The fit is kept because the checks below need its canvas size and the area that canvas
        // covers in the window.
        const desktop::UiFit fit = Show(windowW, windowH);
        Run(0.05);
        std::vector<std::string> faults;
        const desktop::Rect& area = fit.canvasArea;
        // Window pixels per overlay unit. A canvas 1280 high drawn 640 pixels high gives 0.5, so
        // text of size 28 comes to 14 pixels and just passes.
        const float k = area.h / fit.canvas.y;
        auto controls = engine::VisibleControls(e, engine::EstimateText);
        for (size_t i = 0; i < controls.size(); ++i) {
            const auto& c = controls[i];
            const float px = SmallestText(*c.object, k);
            if (px < 14.0f && px < 1e8f) {
                char line[160];
                std::snprintf(line, sizeof line, "%s: text %.1f px", c.name.c_str(), px);
                faults.push_back(line);
            }
            // Control rects are in overlay units; scaling by k and adding the area's corner turns
            // them into window pixels. The right and bottom edges get half a pixel of slack for
            // rounding.
            const float x0 = area.x + c.rect.x * k, y0 = area.y + c.rect.y * k;
            if (x0 < 0 || y0 < 0 || x0 + c.rect.w * k > static_cast<float>(windowW) + 0.5f ||
                y0 + c.rect.h * k > static_cast<float>(windowH) + 0.5f)
                faults.push_back(c.name + " is off the window");
            if (c.textColor && engine::ContrastRatio(*c.textColor, *c.fill) < 4.5f)
                faults.push_back(c.name + " text does not stand out");
            // Starting after i compares each pair once and no control with itself.
            for (size_t j = i + 1; j < controls.size(); ++j)
                if (c.rect.Overlaps(controls[j].rect))
                    faults.push_back(c.name + " overlaps " + controls[j].name);
        }
        // The controls above do not cover plain captions and cards, so every active root canvas of
        // every loaded scene is walked as well, against the overlay's full size.
        for (engine::Scene* scene : e.LoadedScenes())
            for (auto& root : scene->Roots())
                if (auto* canvas = root->GetComponent<engine::Canvas>();
                    canvas && root->ActiveSelf())
                    TextsOff(*root, {0, 0, fit.canvas.x, fit.canvas.y}, faults);
        return faults;
    }
};

TEST_F(WindowSizesTest, TextStaysReadableAndControlsApartInEveryWindow) {
    GameConstants& gc = GameConstants::Instance();
    // These flags and counters are set before UpdateButtons is called, so that the buttons are
    // refreshed from them and the factory is measured with its boosts showing.
    gc.doubleSpeedBtn = gc.doublePriceBtn = gc.autoTapBtn = true;
    gc.Level().machineCounters = {3, 0, 0, 0, 0, 0, 0};
    e.ActiveScene()->Find("HUD")->Find("ShopBtn")->SetActive(true);
    e.ActiveScene()
        ->Find("HUD")
        ->GetComponent<UI_Controller>()
        ->UpdateButtons();  // the boosts show
    Run(0.2);
    struct Size {
        int w, h;
    };
    for (const char* screen : {"", "GameplayAdsPopup", "Store", "Settings", "MarketOverlay",
                               "GoalsPanel", "StatsPanel", "WelcomeBackPanel"}) {
        // s stays null for the factory itself, so nothing is opened or closed around its sizes.
        GameObject* s = *screen ? e.ActiveScene()->Find("HUD")->Find(screen) : nullptr;
        if (s) {
            // The screen is opened once and stays open through all nine sizes, so its layout must
            // also follow a window that changes shape while it shows.
            s->SetActive(true);
            Run(1.0);
        }
        for (Size size :
             {Size{720, 1280}, Size{480, 854}, Size{540, 960}, Size{480, 1000}, Size{480, 480},
              Size{1280, 720}, Size{1920, 1080}, Size{1000, 1000}, Size{1366, 768}})
            EXPECT_EQ(Faults(size.w, size.h), std::vector<std::string>{})
                << (*screen ? screen : "factory") << " at " << size.w << "x" << size.h;
        if (s) {
            // Closed before the next one opens, or the controls of two screens would be reported
            // as overlapping.
            s->SetActive(false);
            Run(0.1);
        }
    }
    // A running boost's label, in the place of its idle one.
    for (engine::Component* c : e.AllComponents())
        if (auto* caption = dynamic_cast<BoostCaption*>(c)) {
            engine::Text* label = caption->label.get();
            ASSERT_NE(label, nullptr);
            const std::string idle = label->text;
            // The text is swapped, measured and put back with no frame run in between, so no
            // component can update the label meanwhile.
            label->text = caption->runningText;
            // 2/3 is 480 / 720, the scale of a 720-unit overlay in a 480-pixel window. The label
            // therefore needs a fitted size of about 21 units to reach 14 pixels.
            const float px = SmallestText(*label->gameObject(), 2.0f / 3.0f);
            EXPECT_GE(px, 14.0f) << caption->runningText << " in a 480-wide window";
            label->text = idle;
        }
}

// A screen too short for every goal shows them a page at a time: each row
// on exactly one page, the page buttons taking the player there and back.
TEST_F(WindowSizesTest, GoalsComeAPageAtATimeOnAShortScreen) {
    GameObject* hud = e.ActiveScene()->Find("HUD");
    auto* goals = hud->GetComponent<GoalsPanel>();
    ASSERT_NE(goals, nullptr);
    struct Case {
        int w, h;
        size_t pages;
    };
    for (Case c : {Case{720, 1280, 1}, Case{1280, 720, 2}, Case{480, 480, 3}}) {
        // The size is set before Open, and frames run after it, so the rows are counted as paged
        // for this window.
        Show(c.w, c.h);
        goals->Open();
        Run(0.1);
        std::vector<int> seen(goals->rows.size(), 0);
        size_t pages = 0;
        // Each pass counts the rows of one page, then clicks on. With three pages the button is
        // clicked twice, and the third pass finds it hidden and stops.
        for (;;) {
            ++pages;
            for (size_t i = 0; i < goals->rows.size(); ++i)
                seen[i] += goals->rows[i]->ActiveInHierarchy() ? 1 : 0;
            EXPECT_EQ(Faults(c.w, c.h), std::vector<std::string>{}) << "page " << pages;
            auto* next = goals->nextPageBtn.get();
            // The limit on pages ends the loop at the sixth page if the next button never hides,
            // so the test fails on the count instead of hanging.
            if (!next->ActiveInHierarchy() || pages > 5) break;
            next->GetComponent<engine::Button>()->Click();
            Run(0.1);
        }
        EXPECT_EQ(pages, c.pages) << c.w << "x" << c.h;
        // A 0 in seen is a row no page showed, a 2 a row shown on two pages.
        EXPECT_EQ(seen, std::vector<int>(goals->rows.size(), 1)) << c.w << "x" << c.h;
        // The loop has ended on the last page, so there is a way back exactly when there was more
        // than one page.
        EXPECT_EQ(goals->previousPageBtn->ActiveInHierarchy(), c.pages > 1);
        // Back to the first page, where there is no way further back.
        for (size_t back = 1; back < c.pages; ++back) {
            goals->previousPageBtn->GetComponent<engine::Button>()->Click();
            Run(0.1);
        }
        EXPECT_TRUE(goals->rows[0]->ActiveInHierarchy());
        EXPECT_FALSE(goals->previousPageBtn->ActiveInHierarchy());
        if (c.pages > 1) {
            const std::string first = "1/" + std::to_string(c.pages);
            EXPECT_NE(goals->title->text.find(first), std::string::npos) << goals->title->text;
        }
        goals->Close();
        Run(0.1);
    }
}

// The takings of a sale and its confetti stand over the packing box as the
// 3D view shows it, in every window: the view is a strip of the overlay's
// screen in a landscape one.
TEST_F(WindowSizesTest, TakingsAndConfettiStandOverTheBoxInEveryWindow) {
    GameController* gc = GameController::Instance;
    ASSERT_TRUE(gc && gc->Box);
    auto* ui = e.ActiveScene()->Find("HUD")->GetComponent<UI_Controller>();
    ASSERT_NE(ui, nullptr);
    // The box's world position is read once; only its place on the screen changes with the window.
    const glm::vec3 box = gc->Box->GetChild(0)->Position();
    struct Size {
        int w, h;
    };
    for (Size size : {Size{720, 1280}, Size{1280, 720}, Size{480, 480}, Size{1920, 1080}}) {
        const desktop::UiFit fit = Show(size.w, size.h);
        Run(0.1);
        GameConstants::Instance().sellCashAmount = 40;
        ui->SellProducts();
        // The point is projected for the view's own size, so p counts from the view's corner.
        // Adding that corner gives overlay coordinates: a view starting at x 400 with p.x at 200
        // puts the box at 600.
        const glm::vec3 p =
            engine::Camera::main()->WorldToScreenPoint(box, {fit.view.w, fit.view.h});
        const glm::vec2 boxAt{fit.view.x + p.x, fit.view.y + p.y};
        const engine::UiRect view{fit.view.x, fit.view.y, fit.view.w, fit.view.h};
        auto centre = [](const engine::UiRect& r) {
            return glm::vec2(r.x + r.w * 0.5f, r.y + r.h * 0.5f);
        };
        const glm::vec2 fx = centre(engine::PlaceWidget(*ui->confetti->gameObject())->rect);
        GameObject* takings = nullptr;  // this sale's: the last one
        // The loop keeps the last match, so takings of an earlier window's sale still in the layer
        // would not be measured by mistake.
        for (auto& child : e.ActiveScene()->Find("TakingsLayer")->Children())
            if (child->name == "AnimatedCash") takings = child.get();
        ASSERT_NE(takings, nullptr) << size.w << "x" << size.h;
        const glm::vec2 cash = centre(engine::PlaceWidget(*takings)->rect);
        const std::string at = std::to_string(size.w) + "x" + std::to_string(size.h);
        EXPECT_LT(glm::distance(fx, boxAt), 60.0f) << at;
        EXPECT_LT(std::abs(cash.x - boxAt.x), 60.0f) << at;
        EXPECT_GT(cash.y, boxAt.y) << at;  // rising from it
        EXPECT_LT(cash.y - boxAt.y, 200.0f) << at;
        // In a landscape window the overlay is wider than the 3D view, so being on the screen is
        // not enough: both must lie within the strip.
        EXPECT_TRUE(view.Contains(fx) && view.Contains(cash)) << at;
        Run(2.0);  // the takings go
    }
}

}  // namespace
