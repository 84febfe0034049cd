#pragma once
// The game's audio mixer: named levels in decibels that the settings expose
// ("musicVolume", "sfxVolume"). One mixer per engine; the desktop host applies
// the levels to its output groups, the headless runner reports them.
#include <map>
#include <string>

#include "platform/engine/engine.h"

namespace engine {

class AudioMixer {
  public:
    static constexpr float kMinDecibels = -80.0f;
    static constexpr float kMaxDecibels = 20.0f;

    // The mixer of an engine (created on first use, nothing exposed yet).
    static AudioMixer& Of(Engine& engine);

    // Makes a level settable by name, starting at `decibels`.
    void Expose(const std::string& name, float decibels = 0.0f);
    bool IsExposed(const std::string& name) const { return levels_.count(name) != 0; }
    // Sets an exposed level (kept within -80 to 20 dB); false when not exposed.
    bool SetFloat(const std::string& name, float decibels);
    // Reads an exposed level; false when not exposed.
    bool GetFloat(const std::string& name, float& decibels) const;
    // The gain a level stands for (0 at -80 dB, 1 at 0 dB).
    static float ToGain(float decibels);

  private:
    std::map<std::string, float> levels_;
};

}  // namespace engine
