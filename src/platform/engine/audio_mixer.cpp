/*
 * Keeps named volume levels in decibels and turns decibels into the linear gain that scales
 * samples. A name must go through Expose before SetFloat or GetFloat accepts it.
 */
#include "platform/engine/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/engine/log.h"

namespace engine {

AudioMixer& AudioMixer::Of(Engine& engine) {
    return engine.Service<AudioMixer>();
}

void AudioMixer::Expose(const std::string& name, float decibels) {
    levels_[name] = std::clamp(decibels, kMinDecibels, kMaxDecibels);
}

bool AudioMixer::SetFloat(const std::string& name, float decibels) {
    auto it = levels_.find(name);
    if (it == levels_.end()) {
        Log::Error("Audio mixer has no exposed level named " + name);
        return false;
    }
    // Clamping would let NaN through, as its comparisons are all false, so NaN becomes the lowest
    // level.
    it->second =
        std::isnan(decibels) ? kMinDecibels : std::clamp(decibels, kMinDecibels, kMaxDecibels);
    return true;
}

bool AudioMixer::GetFloat(const std::string& name, float& decibels) const {
    auto it = levels_.find(name);
    if (it == levels_.end()) return false;
    decibels = it->second;
    return true;
}

float AudioMixer::ToGain(float decibels) {
    // The lowest level means true silence, not a very small gain. Above it, 0 dB gives 1 and each
    // 20 dB less divides the gain by ten.
    if (decibels <= kMinDecibels) return 0.0f;
    return std::pow(10.0f, decibels / 20.0f);
}

}  // namespace engine
