// What a player sees on a second look: the level's opening celebrated only the
// first time, the settings saying their state, nothing of a screen on the
// first frame, the takings over every layer, the confetti at the box, the
// shop button after a restart during the tutorial, buyers passing each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "content/hud.h"
#include "content/scenes.h"
#include "game/factory/game_controller.h"
#include "game/hud/ui_controller.h"
#include "game/market/min_game_controller.h"
#include "game/scene/level_celebration.h"
#include "game/shell/settings_manager.h"
#include "game/shell/tutorial_manager.h"
#include "game/state/game_constants.h"
#include "platform/engine/effects.h"
#include "platform/engine/engine.h"
#include "platform/engine/frame_stepper.h"
#include "platform/engine/log.h"
#include "platform/engine/navigation.h"
#include "platform/engine/ui.h"
#include "platform/engine/ui_layout.h"

namespace fs = std::filesystem;
using engine::GameObject;

namespace {

using engine::kFrame;  // the runner's 1/60 s frame

// Runs of the real game, one after the other, on one data folder.
struct SecondLookTest : ::testing::Test {
    std::unique_ptr<engine::Engine> e;
    std::unique_ptr<engine::LogCapture> log;
    fs::path dir;
    bool stderrWas = engine::Log::StderrEnabled();

    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        std::string pattern = (fs::temp_directory_path() / "confectory-second-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        Stop();
        fs::remove_all(dir);
        engine::Log::SetStderrEnabled(stderrWas);
    }
    // A new run, up to the first frame of its level scene (nothing of it has run yet).
    void StartToLevel() {
        Stop();
        e = std::make_unique<engine::Engine>();
        log = std::make_unique<engine::LogCapture>();
        e->dataDirectory = dir;
        e->input.screenWidth = 720;
        e->input.screenHeight = 1280;
        content::StartGame(*e);
        for (int i = 0; i < 60 * 10; ++i) {
            e->Step(kFrame);
            if (e->ActiveScene() && e->ActiveScene()->BuildIndex() > 0) return;
        }
        FAIL() << "no level scene within 10 s";
    }
    void Start() {
        StartToLevel();
        Run(0.5);
    }
    void Stop() {
        if (!e) return;
        e->Quit();
        e.reset();
        log.reset();
    }
    void Run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) e->Step(kFrame);
    }
    GameObject* Hud() { return e->ActiveScene()->Find("HUD"); }
    UI_Controller* Ui() { return Hud()->GetComponent<UI_Controller>(); }
    LevelCelebration* Celebration() { return e->FindObjectOfType<LevelCelebration>(true); }
    bool Played(const std::string& clip) {
        for (auto& p : engine::AudioLog::Of(*e).Take())
            if (p.clip == clip) return true;
        return false;
    }
    nlohmann::json SaveFile() {
        std::ifstream in(dir / "data.json");
        return nlohmann::json::parse(in, nullptr, false);
    }
};

// Fanfare, confetti and the "New level!" ribbon the first time a level is
// opened; a plain title card at every later opening.
TEST_F(SecondLookTest, OnlyTheFirstOpeningOfALevelIsCelebrated) {
    struct Opening {
        const char* how;
        bool celebrated;
    };
    auto check = [&](const Opening& o) {
        SCOPED_TRACE(o.how);
        LevelCelebration* c = Celebration();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Celebrated(), o.celebrated);
        EXPECT_EQ(Played("fanfare"), o.celebrated);
        EXPECT_EQ(c->confetti->isPlaying(), o.celebrated);
        EXPECT_TRUE(c->card->ActiveSelf());  // the title card every time
        EXPECT_EQ(c->newBadge->ActiveInHierarchy(), o.celebrated);
    };
    StartToLevel();
    Run(0.2);
    check({"a new game", true});
    GameConstants::Instance().tutorialIndex = 4;
    Stop();
    StartToLevel();
    Run(0.2);
    check({"the next session", false});

    // A bought level is new once; going back to the first is not.
    GameConstants::Instance().totalCash = GameConstants::Instance().GetNextLevelPrice();
    Ui()->NextLevel();
    Run(0.2);
    ASSERT_EQ(e->ActiveScene()->BuildIndex(), 2);
    check({"a level just bought", true});
    Ui()->PreviousLevel();
    Run(0.2);
    ASSERT_EQ(e->ActiveScene()->BuildIndex(), 1);
    check({"Prev level", false});
    Ui()->NextLevel();
    Run(0.2);
    check({"Next level to a level opened before", false});
    Stop();
    EXPECT_EQ(SaveFile()["openedLevel"], 1);
}

// The celebration's confetti bursts out of the packing box, and so does the
// sale's; the takings float in a layer over the title card and the tutorial.
TEST_F(SecondLookTest, ConfettiAtTheBoxAndTheTakingsOverEveryLayer) {
    Start();
    GameConstants::Instance().tutorialIndex = 4;
    GameController* gc = GameController::Instance;
    ASSERT_TRUE(gc && gc->Box);
    const glm::vec3 box = gc->Box->GetChild(0)->Position();
    const glm::vec3 burst = Celebration()->confetti->gameObject()->Position();
    EXPECT_LT(glm::distance(glm::vec2(burst.x, burst.z), glm::vec2(box.x, box.z)), 0.5f);

    GameConstants::Instance().sellCashAmount = 40;
    Ui()->SellProducts();
    auto* cam = engine::Camera::main();
    const glm::vec3 boxOnScreen = cam->WorldToScreenPoint(box, {720.0f, 1280.0f});
    auto fx = engine::PlaceWidget(*Ui()->confetti->gameObject());
    ASSERT_TRUE(fx);
    const glm::vec2 at{fx->rect.x + fx->rect.w * 0.5f, fx->rect.y + fx->rect.h * 0.5f};
    EXPECT_LT(glm::distance(at, glm::vec2(boxOnScreen)), 60.0f)
        << "confetti at " << at.x << "," << at.y << ", box at " << boxOnScreen.x << ","
        << boxOnScreen.y;
    auto sell = engine::PlaceWidget(*Ui()->sellBtn);
    EXPECT_FALSE(sell->rect.Contains(at)) << "the confetti is behind the Sell button";

    GameObject* takings = e->ActiveScene()->Find("AnimatedCash");
    ASSERT_NE(takings, nullptr);
    auto placed = engine::PlaceWidget(*takings);
    ASSERT_TRUE(placed);
    const int order = placed->canvas->GetComponent<engine::Canvas>()->sortingOrder;
    for (auto& root : e->ActiveScene()->Roots())
        for (auto* canvas : root->GetComponentsInChildren<engine::Canvas>(true))
            if (canvas->gameObject() != placed->canvas) {
                EXPECT_LT(canvas->sortingOrder, order) << canvas->gameObject()->name;
            }
}

// A new level scene's first frame is drawn before its components first run:
// the settings screen, which must run at level start, shows nothing then.
TEST_F(SecondLookTest, TheFirstFrameOfALevelShowsNoSettingsScreen) {
    StartToLevel();
    for (const auto& c : engine::VisibleControls(*e, engine::EstimateText))
        for (const char* settingsControl : {"MusicBtn", "SoundBtn", "VibrationBtn", "RateUsBtn"})
            EXPECT_NE(c.name, settingsControl) << "on the first frame";
    GameObject* screen = Hud()->Find("Settings");
    ASSERT_NE(screen, nullptr);
    auto* shade = screen->GetComponent<engine::Image>();
    EXPECT_FALSE(screen->ActiveInHierarchy() && shade && shade->Enabled());
    Run(0.1);
    EXPECT_FALSE(screen->ActiveSelf());
    // Opened later, it shows whole.
    screen->SetActive(true);
    Run(0.5);
    EXPECT_TRUE(shade->Enabled());
    bool music = false;
    for (const auto& c : engine::VisibleControls(*e, engine::EstimateText))
        music |= c.name == "MusicBtn";
    EXPECT_TRUE(music);
}

// Each switch says whether it is on; the sliders set and show the volume, and
// the levels are kept in the save for the next run.
TEST_F(SecondLookTest, SettingsShowTheirStateAndTheVolumesAreKept) {
    Start();
    SettingsManager* s = SettingsManager::Instance;
    ASSERT_NE(s, nullptr);
    GameConstants& gc = GameConstants::Instance();
    auto lit = [](const std::vector<engine::Handle<engine::Image>>& steps, glm::vec4 on) {
        int n = 0;
        for (auto& step : steps) n += step->color == on;
        return n;
    };
    EXPECT_EQ(s->musicState->text, "On");
    EXPECT_EQ(s->sfxState->text, "On");
    EXPECT_EQ(s->vibrationState->text, "On");
    EXPECT_EQ(lit(s->musicSteps, s->stepLit), SettingsManager::kSteps);
    struct Step {
        int step;
        float decibels;
        const char* state;
    };
    const Step steps[] = {
        {1, -14.0f, "On"}, {3, -4.4f, "On"}, {5, 0.0f, "On"}, {0, -80.0f, "Off"}, {2, -8.0f, "On"}};
    for (const Step& st : steps) {
        SCOPED_TRACE(st.step);
        s->SetMusicVolume(st.step);
        EXPECT_FLOAT_EQ(gc.musicVol, st.decibels);
        EXPECT_EQ(s->musicState->text, st.state);
        EXPECT_EQ(lit(s->musicSteps, s->stepLit), st.step);
        s->SetSfxVolume(st.step);
        EXPECT_FLOAT_EQ(gc.sfxVol, st.decibels);
        EXPECT_EQ(lit(s->sfxSteps, s->stepLit), st.step);
    }
    s->ToggleVirbrations();
    EXPECT_EQ(s->vibrationState->text, "Off");
    s->ToggleSFX();
    EXPECT_EQ(s->sfxState->text, "Off");
    EXPECT_EQ(lit(s->sfxSteps, s->stepLit), 0);
    s->SetSfxVolume(4);
    Stop();
    nlohmann::json save = SaveFile();
    EXPECT_FLOAT_EQ(save["musicVol"].get<float>(), -8.0f);
    EXPECT_FLOAT_EQ(save["sfxVol"].get<float>(), SettingsManager::StepLevel(4));
    Start();
    s = SettingsManager::Instance;
    EXPECT_EQ(lit(s->musicSteps, s->stepLit), 2);
    EXPECT_EQ(lit(s->sfxSteps, s->stepLit), 4);
    EXPECT_EQ(s->vibrationState->text, "Off");
}

// The shop button, hidden from the tutorial's first step to its fourth, is
// hidden the same in a run that starts part way through.
TEST_F(SecondLookTest, ShopButtonAfterARestartDuringTheTutorial) {
    struct Case {
        int tutorialIndex;
        std::vector<int32_t> machines;
        bool shopShowing;
    };
    const Case cases[] = {{1, {1, 0, 0, 0, 0, 0, 0}, false},
                          {2, {1, 0, 0, 0, 0, 0, 0}, false},
                          {3, {2, 0, 0, 0, 0, 0, 0}, false},
                          {3, {3, 0, 0, 0, 0, 0, 0}, true},
                          {4, {3, 0, 0, 0, 0, 0, 0}, true}};
    Start();
    Stop();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tutorialIndex);
        nlohmann::json save = SaveFile();
        save["tutorialIndex"] = c.tutorialIndex;
        save["totalCash"] = 0;
        save["sellCashAmount"] = 0;
        save["levelData"][0]["machineCounters"] = c.machines;
        std::ofstream(dir / "data.json") << save.dump();
        Start();
        GameObject* shop = Hud()->Find("ShopBtn");
        ASSERT_NE(shop, nullptr);
        EXPECT_EQ(shop->ActiveInHierarchy(), c.shopShowing);
        Stop();
    }
}

// Two buyers that meet walk on: neither takes the other for a stall.
TEST_F(SecondLookTest, BuyersPassThroughEachOther) {
    Start();
    auto* market = e->FindObjectOfType<MinGameController>(true);
    ASSERT_TRUE(market && market->buyerPrefab.size() >= 2);
    log->Take();
    const glm::vec3 spot = market->spawnPoints[0]->Position() + glm::vec3(0.0f, 0.0f, 1.0f);
    GameObject* a = e->Instantiate(market->buyerPrefab[0], spot, glm::quat(1, 0, 0, 0), nullptr);
    GameObject* b = e->Instantiate(market->buyerPrefab[1], spot + glm::vec3(0.1f, 0, 0),
                                   glm::quat(1, 0, 0, 0), nullptr);
    Run(0.5);
    for (auto& line : log->Take()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    for (GameObject* buyer : {a, b})
        EXPECT_TRUE(buyer->GetComponent<engine::Animator>()->GetBool("hasPath")) << buyer->name;
}

}  // namespace

namespace {

// Every control's text stands out at least 4.5 : 1 from what is drawn behind
// it, on every screen and in every state: affordable and not (the film of an
// unaffordable control included), boosts at rest and running, the title card,
// the tutorial's step, each screen of the HUD.
TEST_F(SecondLookTest, EveryControlsTextStandsOutFromItsFill) {
    StartToLevel();
    std::vector<std::string> faults;
    int checked = 0;
    auto check = [&](const std::string& state) {
        for (const auto& c : engine::VisibleControls(*e, engine::EstimateText)) {
            if (!c.textColor) continue;
            ++checked;
            const float ratio = engine::ContrastRatio(*c.textColor, *c.fill);
            if (ratio < 4.5f)
                faults.push_back(state + ": " + c.name + " '" + c.text + "' " +
                                 std::to_string(ratio).substr(0, 4) + ":1");
        }
    };
    Run(0.3);
    check("new game, title card and tutorial");
    Run(3.0);
    GameConstants& gc = GameConstants::Instance();
    if (TutorialManager::Instance) TutorialManager::Instance->UpdateIndex();
    gc.tutorialIndex = 4;
    gc.doubleSpeedBtn = gc.doublePriceBtn = gc.autoTapBtn = true;
    gc.Level().machineCounters = {3, 0, 0, 0, 0, 0, 0};
    for (int32_t cash : {0, 1000000}) {
        gc.totalCash = cash;
        Ui()->UpdateButtons();
        Hud()->Find("ShopBtn")->SetActive(true);
        Run(0.2);
        check(cash ? "factory, everything affordable" : "factory, nothing affordable");
    }
    Ui()->speedUpBtn->GetChild(1)->SetActive(false);  // as while the boost runs
    Run(0.1);
    check("a boost running");
    for (const char* screen : {"GameplayAdsPopup", "Store", "Settings", "MarketOverlay",
                               "WelcomeBackPanel", "GoalsPanel", "StatsPanel"}) {
        GameObject* s = Hud()->Find(screen);
        if (!s) s = e->ActiveScene()->Find(screen);
        ASSERT_NE(s, nullptr) << screen;
        s->SetActive(true);
        Run(1.0);
        check(screen);
        s->SetActive(false);
        Run(0.1);
    }
    EXPECT_GT(checked, 40);
    EXPECT_EQ(faults, std::vector<std::string>{});
}

}  // namespace

namespace {

// The store and the market say what they are; each locked item what unlocks
// it; promotion its progress and what it does; the diamonds what they are.
TEST_F(SecondLookTest, StoreAndMarketExplainThemselves) {
    Start();
    auto texts = [&](const char* screen) {
        std::vector<std::string> all;
        GameObject* s = Hud()->Find(screen);
        for (auto* t : s->GetComponentsInChildren<engine::Text>(true)) all.push_back(t->text);
        return all;
    };
    auto has = [](const std::vector<std::string>& all, const std::string& part) {
        for (auto& t : all)
            if (t.find(part) != std::string::npos) return true;
        return false;
    };
    const auto store = texts("Store");
    const auto market = texts("MarketOverlay");
    const struct {
        const std::vector<std::string>* screen;
        const char* says;
    } cases[] = {{&store, "Shop"},
                 {&store, "Watch 2\nadverts"},
                 {&store, "Watch 5 adverts"},
                 {&store, "Watch 10 adverts"},
                 {&store, "without adverts"},
                 {&market, "Market"},
                 {&market, "Promote 0/4"},
                 {&market, "send a buyer"},
                 {&market, "diamonds"}};
    for (const auto& c : cases) EXPECT_TRUE(has(*c.screen, c.says)) << c.says;

    // Each tap on Promote shows its progress, and a full bar says it sends a buyer.
    Hud()->Find("MarketOverlay")->SetActive(true);
    Run(0.2);
    GameObject* promote = Hud()->Find("PromoteBtn");
    auto* label = promote->Find("Label")->GetComponent<engine::Text>();
    const char* shown[] = {"Promote 1/4", "Promote 2/4", "Promote 3/4", "Send a buyer!",
                           "Promote 0/4"};
    for (const char* want : shown) {
        promote->GetComponent<engine::Button>()->Click();
        Run(0.1);
        EXPECT_EQ(label->text, want);
    }
}

}  // namespace

namespace {

// Prev level does nothing on the first level and looks it: grey there, the
// level colour on the others.
TEST_F(SecondLookTest, PrevLevelLooksOutOfUseOnTheFirstLevel) {
    auto prevFill = [&] {
        return Hud()->Find("PreviousLevelBtn")->GetComponent<engine::Image>()->color;
    };
    auto saturation = [](glm::vec4 c) {
        const float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
        return hi > 0.0f ? (hi - lo) / hi : 0.0f;
    };
    Start();
    GameConstants::Instance().tutorialIndex = 4;
    EXPECT_LT(saturation(prevFill()), 0.2f) << "first level";
    GameConstants::Instance().totalCash = GameConstants::Instance().GetNextLevelPrice();
    Ui()->NextLevel();
    Run(0.3);
    ASSERT_EQ(e->ActiveScene()->BuildIndex(), 2);
    EXPECT_GT(saturation(prevFill()), 0.4f) << "second level";
}

}  // namespace
