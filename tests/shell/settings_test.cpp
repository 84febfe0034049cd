/*
 * Drives the settings screen through an engine and compares three things: the value stored in
 * GameConstants, the level read back from the mixer, and whether the matching mark is showing. The
 * fixture exposes both mixer levels before a screen exists; Open then builds the screen and steps
 * one frame so that the stored settings take effect. A test that needs particular stored values at
 * that point writes them before calling Open. The last test covers the store link, read from what
 * SystemLinks recorded.
 */
#include <gtest/gtest.h>

#include "game/shell/settings_manager.h"
#include "game/state/game_constants.h"
#include "platform/engine/engine.h"
#include "platform/engine/frame_stepper.h"
#include "platform/engine/system_links.h"

namespace {

using engine::kFrame;  // the runner's 1/60 s frame

struct SettingsTest : ::testing::Test {
    engine::Engine e;
    engine::AudioMixer* mixer = nullptr;
    SettingsManager* settings = nullptr;

    void SetUp() override {
        mixer = &engine::AudioMixer::Of(e);
        // Both levels are exposed at 5 rather than at the default 0, so a later reading of 0 shows
        // that the screen wrote the level.
        mixer->Expose("musicVolume", 5.0f);
        mixer->Expose("sfxVolume", 5.0f);
    }

    // The screen with every off-mark showing, as the editor leaves it; it applies
    // the stored settings on its first frame.
    void Open() {
        GameObject* screen = e.CreateObject("Settings");
        settings = screen->AddComponent<SettingsManager>();
        settings->musicBar = screen->CreateChild("MusicBar");
        settings->sfxBar = screen->CreateChild("SfxBar");
        settings->vibrationBar = screen->CreateChild("VibrationBar");
        settings->mixer = mixer;
        e.Step(kFrame);
    }
    float Level(const char* name) const {
        // 99 is above the highest level the mixer reads back, so it cannot be mistaken for a real
        // one if GetFloat leaves v alone.
        float v = 99.0f;
        mixer->GetFloat(name, v);
        return v;
    }
    using GameObject = engine::GameObject;
};

}  // namespace

TEST_F(SettingsTest, ANewGameShowsNoMarkAndBothLevelsAtZero) {
    Open();
    EXPECT_EQ(SettingsManager::Instance, settings);
    EXPECT_FLOAT_EQ(Level("musicVolume"), 0.0f);
    EXPECT_FLOAT_EQ(Level("sfxVolume"), 0.0f);
    EXPECT_FALSE(settings->musicBar->ActiveSelf());
    EXPECT_FALSE(settings->sfxBar->ActiveSelf());
    EXPECT_FALSE(settings->vibrationBar->ActiveSelf());
}

TEST_F(SettingsTest, StoredSettingsAreAppliedOnTheFirstFrame) {
    struct Case {
        float music, sfx;
        bool vibrate;
        bool musicMark, sfxMark, vibrationMark;
    };
    const Case cases[] = {
        {-80, -80, false, true, true, true},
        {0, -20, true, false, false, false},  // an in-between level passes through unmarked
    };
    for (const Case& c : cases) {
        GameConstants& gc = GameConstants::Instance();
        gc.musicVol = c.music;
        gc.sfxVol = c.sfx;
        gc.canVibrate = c.vibrate;
        // Each pass adds another screen to the same engine. Open points settings at the new one,
        // so the checks below read the newest screen's marks.
        Open();
        EXPECT_FLOAT_EQ(Level("musicVolume"), c.music);
        EXPECT_FLOAT_EQ(Level("sfxVolume"), c.sfx);
        EXPECT_EQ(settings->musicBar->ActiveSelf(), c.musicMark);
        EXPECT_EQ(settings->sfxBar->ActiveSelf(), c.sfxMark);
        EXPECT_EQ(settings->vibrationBar->ActiveSelf(), c.vibrationMark);
    }
}

TEST_F(SettingsTest, SwitchesToggleTheStoredValueTheLevelAndTheMark) {
    Open();
    GameConstants& gc = GameConstants::Instance();
    settings->ToggleMusic();
    EXPECT_FLOAT_EQ(gc.musicVol, -80.0f);
    EXPECT_FLOAT_EQ(Level("musicVolume"), -80.0f);
    EXPECT_TRUE(settings->musicBar->ActiveSelf());
    settings->ToggleMusic();
    EXPECT_FLOAT_EQ(gc.musicVol, 0.0f);
    EXPECT_FLOAT_EQ(Level("musicVolume"), 0.0f);
    EXPECT_FALSE(settings->musicBar->ActiveSelf());
    EXPECT_FLOAT_EQ(gc.sfxVol, 0.0f);  // the other channel is left alone

    // An in-between level counts as on: from -20 the switch goes to -80 and shows the mark.
    gc.sfxVol = -20.0f;
    settings->ToggleSFX();
    EXPECT_FLOAT_EQ(gc.sfxVol, -80.0f);
    EXPECT_FLOAT_EQ(Level("sfxVolume"), -80.0f);
    EXPECT_TRUE(settings->sfxBar->ActiveSelf());

    settings->ToggleVirbrations();
    EXPECT_FALSE(gc.canVibrate);
    EXPECT_TRUE(settings->vibrationBar->ActiveSelf());
    settings->ToggleVirbrations();
    EXPECT_TRUE(gc.canVibrate);
    EXPECT_FALSE(settings->vibrationBar->ActiveSelf());
}

TEST_F(SettingsTest, RateUsOpensTheStorePageOfThePackage) {
    Open();
    e.packageIdentifier = "com.example.sweets";
    settings->RateUs();
    EXPECT_EQ(engine::SystemLinks::TakeRecorded(),
              std::vector<std::string>{"market://details?id=com.example.sweets"});
    // A malformed identifier never reaches the opener.
    e.packageIdentifier = "com.example.sweets --new-window";
    // The earlier TakeRecorded emptied the record, so an empty result here means that this call
    // added nothing.
    settings->RateUs();
    EXPECT_TRUE(engine::SystemLinks::TakeRecorded().empty());
}
