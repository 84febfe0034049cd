/*
 * Runs the loading screen in game time and watches its bar, its percent text and the scene it
 * opens. The fixture builds a small screen in scene 0 and plain level scenes 1 to 4, with a fresh
 * temporary directory for the save file. The main helper steps the engine until another scene is
 * active and records each change of the bar, from which the tests check count, timing and
 * rounding. The last test looks at the wiring of the real first scene instead.
 */
#include "game/shell/loading_screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "content/scenes.h"
#include "game/state/save_data_progress.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace fs = std::filesystem;

namespace {

// A frame of 1 ms lets the times below be checked to within 0.002 s.
constexpr std::chrono::milliseconds kFrame{1};
constexpr glm::vec2 kBar{400.0f, 30.0f};

// One bar step as the screen showed it.
struct StepSeen {
    // Game time in seconds, read after the frame that changed the bar.
    double at;
    std::string text;
    glm::vec2 size;
};

struct LoadingScreenTest : ::testing::Test {
    engine::Engine engine;
    engine::LogCapture log;
    fs::path dir;
    // Remembered because the switch is shared by the whole process; TearDown puts it back.
    bool stderrWas = engine::Log::StderrEnabled();
    engine::Text* text = nullptr;
    engine::RectTransform* bar = nullptr;

    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        std::string pattern = (fs::temp_directory_path() / "confectory-loading-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX inside the string itself, so the pattern must be
        // writable and dir is taken from it afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        engine.dataDirectory = dir;
        engine.RegisterScene(0, "Loading", [this](engine::Scene& s) { BuildScreen(s); });
        // Levels 0 to 3 become scenes 1 to 4, because the loading screen occupies scene 0.
        for (int level = 0; level < 4; ++level)
            engine.RegisterScene(level + 1, "Level", [](engine::Scene& s) { s.CreateObject("x"); });
    }
    void TearDown() override {
        engine::Log::SetStderrEnabled(stderrWas);
        std::error_code ec;
        // The error_code form does not throw when the directory cannot be removed.
        fs::remove_all(dir, ec);
    }

    void BuildScreen(engine::Scene& s) {
        engine::GameObject* root = s.CreateObject("Screen");
        engine::GameObject* label = root->CreateChild("Percentage");
        text = label->AddComponent<engine::Text>();
        // A text and a bar size that the screen would not produce, so its first write is noticed.
        text->text = "editor";
        engine::GameObject* barObj = root->CreateChild("Bar");
        bar = barObj->AddComponent<engine::RectTransform>();
        bar->sizeDelta = {7.0f, 7.0f};
        auto* image = barObj->AddComponent<engine::Image>();
        auto* screen = root->AddComponent<LoadingScreen>();
        screen->percentageText = text;
        screen->loadingBaar = image;
        screen->imageSize = kBar;
    }

    int ActiveIndex() const { return engine.ActiveScene()->BuildIndex(); }

    // Runs the first scene until another one is active; every change of the
    // bar is one step.
    std::vector<StepSeen> RunUntilSceneChange(double* loadedAt) {
        std::vector<StepSeen> steps;
        glm::vec2 last = bar->sizeDelta;
        // The limit of 20 s of game time ends the loop if the scene does not change.
        while (ActiveIndex() == 0 && engine.GameTime() < 20.0) {
            engine.Step(kFrame);
            // Leaves before touching the bar or text, which belong to the scene just left.
            if (ActiveIndex() != 0) break;
            if (bar->sizeDelta != last) {
                last = bar->sizeDelta;
                steps.push_back({engine.GameTime(), text->text, last});
            }
        }
        *loadedAt = engine.GameTime();
        return steps;
    }
};

}  // namespace

TEST_F(LoadingScreenTest, FillsInFortyOneStepsThenOpensTheSavedLevel) {
    engine.LoadSceneNow(0);
    // One frame is enough to load the save data. The directory is empty, so a default record is
    // made.
    engine.Step(kFrame);
    EXPECT_TRUE(SaveDataProgress::IsLoaded());
    EXPECT_TRUE(log.Contains("Data Reset Completed."));
    EXPECT_EQ(text->text, "editor");  // untouched until the first step

    double loadedAt = 0;
    auto steps = RunUntilSceneChange(&loadedAt);
    // Each step adds 0.025. Forty would make exactly 1, but the float sum falls just short, so one
    // more step is needed.
    ASSERT_EQ(steps.size(), 41u);
    EXPECT_NEAR(steps[0].at, 3.0, 0.002);
    EXPECT_EQ(steps[0].text, "03 %");  // 2.5 rounds away from zero
    EXPECT_EQ(steps[1].text, "05 %");
    EXPECT_EQ(steps[3].text, "10 %");
    EXPECT_EQ(steps[39].text, "100 %");
    EXPECT_LT(steps[39].size.x, kBar.x);  // the sum of 40 steps is just below 1
    EXPECT_EQ(steps[40].size.x, kBar.x);  // the 41st clamps it
    // Index 19 is the 20th step: 20 × 0.025 = 0.5, which is 200 of the 400 units.
    EXPECT_NEAR(steps[19].size.x, kBar.x / 2, 0.01f);
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].size.y, kBar.y) << "step " << i + 1;
        if (i > 0) {
            EXPECT_NEAR(steps[i].at - steps[i - 1].at, 0.05, 0.002) << "step " << i + 1;
        }
    }
    // The level opens one interval after the last step: 3.0 + 40 × 0.05 = 5.0 s for step 41, then
    // about 5.05 s.
    EXPECT_NEAR(loadedAt - steps[40].at, 0.05, 0.002);
    EXPECT_EQ(ActiveIndex(), 1);
}

TEST_F(LoadingScreenTest, SavedLevelTwoOpensSceneThree) {
    GameConstants saved;
    saved.selectedLevel = 2;
    saved.unlockedLevel = 2;
    // Written before the scene is loaded, because the screen reads the save in its first frame.
    // The temporary stream closes the file at the end of the statement.
    std::ofstream(dir / "data.json") << ToJson(saved).dump(4);
    engine.LoadSceneNow(0);
    double loadedAt = 0;
    EXPECT_EQ(RunUntilSceneChange(&loadedAt).size(), 41u);
    EXPECT_GT(loadedAt, 5.0);
    EXPECT_TRUE(log.Contains("Data Loaded."));
    // Selected level 2 counts from 0 and scene 0 is the loading screen, so scene 2 + 1 opens.
    EXPECT_EQ(ActiveIndex(), 3);
}

TEST_F(LoadingScreenTest, PercentTextRoundsHalvesUpWithTwoDigits) {
    struct Case {
        float progress;
        const char* text;
    };
    // 0.025 is 2.5 percent and becomes 03, while 0.094 is 9.4 and becomes 09. Just under 1 already
    // shows 100.
    for (Case c :
         {Case{0.0f, "00 %"}, Case{0.025f, "03 %"}, Case{0.05f, "05 %"}, Case{0.094f, "09 %"},
          Case{0.1f, "10 %"}, Case{0.999999f, "100 %"}, Case{1.0f, "100 %"}})
        EXPECT_EQ(LoadingScreen::PercentText(c.progress), c.text) << c.progress;
}

TEST_F(LoadingScreenTest, FirstSceneWiresTheScreenToItsWidgets) {
    engine::Engine first;  // the content's own first scene, on an engine of its own
    first.dataDirectory = dir;
    first.RegisterScene(0, "Loading", [](engine::Scene& s) { content::BuildFirstScene(s); });
    first.LoadSceneNow(0);
    auto* screen = first.FindObjectOfType<LoadingScreen>();
    ASSERT_NE(screen, nullptr);
    const auto& type = LoadingScreen::StaticType();
    // Looks the fields up by name through the type information, so renaming one of them breaks
    // this test.
    for (const char* name : {"percentageText", "loadingBaar"}) {
        const engine::FieldInfo* field = type.FindField(name);
        ASSERT_NE(field, nullptr) << name;
        auto targets = field->get(*screen);
        ASSERT_EQ(targets.size(), 1u);
        EXPECT_NE(targets[0], nullptr) << name;
    }
    // The cast gives null if the field points to another kind of component.
    auto* image = dynamic_cast<engine::Image*>(type.FindField("loadingBaar")->get(*screen)[0]);
    ASSERT_NE(image, nullptr);
    auto* rect = image->gameObject()->GetComponent<engine::RectTransform>();
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->sizeDelta.x, 0.0f);  // empty until the first step
    EXPECT_GT(screen->imageSize.x, 0.0f);
    // The height is full from the start; just the width grows.
    EXPECT_EQ(rect->sizeDelta.y, screen->imageSize.y);
    EXPECT_EQ(screen->waitInSeconds, 3.0f);
}
