/*
 * Checks the mixer's named levels: one mixer per engine, names refused until they are exposed, and
 * decibel values limited in range and converted to gain.
 */
#include "platform/engine/audio_mixer.h"

#include <gtest/gtest.h>

using engine::AudioMixer;

TEST(AudioMixerTest, ExposedLevelsAreSetAndReadInDecibels) {
    engine::Engine e;
    AudioMixer& mixer = AudioMixer::Of(e);
    EXPECT_EQ(&AudioMixer::Of(e), &mixer);
    float level = 1.0f;
    EXPECT_FALSE(mixer.GetFloat("musicVolume", level));
    EXPECT_FALSE(mixer.SetFloat("musicVolume", -80.0f));
    mixer.Expose("musicVolume");
    ASSERT_TRUE(mixer.GetFloat("musicVolume", level));
    EXPECT_FLOAT_EQ(level, 0.0f);
    struct Case {
        float set, read;
    };
    // The last two cases lie outside the range: -200 reads back as -80 and 40 as 20, yet SetFloat
    // still returns true.
    for (Case c : {Case{-80, -80}, Case{-20, -20}, Case{-200, -80}, Case{40, 20}}) {
        EXPECT_TRUE(mixer.SetFloat("musicVolume", c.set));
        mixer.GetFloat("musicVolume", level);
        EXPECT_FLOAT_EQ(level, c.read) << c.set;
    }
    EXPECT_FLOAT_EQ(AudioMixer::ToGain(-80.0f), 0.0f);
    EXPECT_FLOAT_EQ(AudioMixer::ToGain(0.0f), 1.0f);
}
