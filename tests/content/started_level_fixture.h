// A new game started in a throwaway data folder and played to its first level,
// the tutorial ended, on a 720 x 1280 screen: the starting point of the tests
// that look at a level as a player sees it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "content/scenes.h"
#include "game/shell/tutorial_manager.h"
#include "game/state/game_constants.h"
#include "platform/engine/engine.h"
#include "platform/engine/frame_stepper.h"
#include "platform/engine/log.h"

struct StartedLevelTest : ::testing::Test {
    engine::Engine e;
    engine::LogCapture log;
    std::filesystem::path dir;
    bool stderrWas = engine::Log::StderrEnabled();

    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        std::string pattern =
            (std::filesystem::temp_directory_path() / "confectory-level-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        e.dataDirectory = dir;
        e.input.screenWidth = 720;
        e.input.screenHeight = 1280;
        content::StartGame(e);
        Run(6.0);
        ASSERT_EQ(e.ActiveScene()->BuildIndex(), 1);
        // The first step is on screen: end it, and the tutorial with it.
        if (TutorialManager::Instance) TutorialManager::Instance->UpdateIndex();
        GameConstants::Instance().tutorialIndex = 4;
    }
    void TearDown() override {
        e.Quit();
        std::filesystem::remove_all(dir);
        engine::Log::SetStderrEnabled(stderrWas);
    }
    void Run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) e.Step(engine::kFrame);
    }
};
