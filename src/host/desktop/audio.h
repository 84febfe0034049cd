#pragma once
// Plays the engine's audio: one-shot effects on the effects channels and the
// looping music pad on its own channel. With no sound device it stays muted.
#include <SDL_mixer.h>

#include <map>
#include <string>

#include "platform/engine/engine.h"

namespace desktop {

class Audio {
  public:
    Audio() = default;
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Opens the device and synthesises the sounds; false (muted) on failure.
    bool Open();
    bool IsOpen() const { return open_; }
    // Plays what the engine's sources asked for since the last call.
    void Update(engine::Engine& engine);
    void PauseAll(bool paused);

  private:
    void PlayEffect(const std::string& sound, float volume, uint64_t nowTicks);

    bool open_ = false;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::map<std::string, uint64_t> lastPlayed_;
    std::map<std::string, bool> warned_;
    bool musicOn_ = false;
};

}  // namespace desktop
