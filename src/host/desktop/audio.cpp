/*
 * Synthesises every sound once on opening, loads each into SDL_mixer as an in-memory WAV, and from
 * then on turns what the engine's sources play into mixer channels. Open has to succeed before
 * anything is heard; without it the chunk map stays empty and the other calls return early. Each
 * Update starts the newly played clips as effects, then works out afresh from the looping sources
 * whether music should run and how loud, fading it only when that answer changes.
 */
#include "host/desktop/audio.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "host/desktop/synth.h"
#include "platform/engine/audio_mixer.h"
#include "platform/engine/effects.h"
#include "platform/engine/log.h"

namespace desktop {

namespace {
constexpr int kMusicChannel = 0;
constexpr int kMusicGroup = 1;
constexpr int kEffectsGroup = 2;
constexpr int kChannels = 16;
}  // namespace

Audio::~Audio() {
    // A failed Open has already released what it started, so nothing is left to undo.
    if (!open_) return;
    // Channels stop first, so none is still playing a chunk when it is freed.
    Mix_HaltChannel(-1);
    for (auto& [name, chunk] : chunks_) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool Audio::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::Log::Info(std::string("audio: no sound device, muted (") + SDL_GetError() + ")");
        return false;
    }
    if (Mix_OpenAudio(synth::kRate, AUDIO_S16SYS, 2, 1024) != 0) {
        engine::Log::Info(std::string("audio: cannot open the mixer, muted (") + Mix_GetError() +
                          ")");
        // The destructor skips a mixer that never opened, so the subsystem is released here.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    open_ = true;
    Mix_AllocateChannels(kChannels);
    Mix_ReserveChannels(1);  // the music channel is never taken for an effect
    Mix_GroupChannel(kMusicChannel, kMusicGroup);
    Mix_GroupChannels(1, kChannels - 1, kEffectsGroup);
    const std::pair<const char*, synth::Samples> sounds[] = {
        {"plop", synth::Plop()},        {"cash", synth::Cash()},
        {"click", synth::Click()},      {"merge", synth::MergeChime()},
        {"music", synth::MusicPad()},   {"sell", synth::Cash()},
        {"buy", synth::Buy()},          {"invest", synth::Invest()},
        {"level", synth::Fanfare(0.8)}, {"fanfare", synth::Fanfare()},
        {"boost", synth::Boost()},      {"denied", synth::Denied()},
        {"diamond", synth::Sparkle()},
    };
    for (const auto& [name, samples] : sounds) {
        std::vector<uint8_t> wav = synth::Wav(samples);
        SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
        // The 1 makes the loader close rw, even on failure. The chunk holds its own converted
        // samples, so wav may go at the end of the pass.
        Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (chunk)
            chunks_[name] = chunk;
        else
            engine::Log::Error(std::string("audio: cannot load the sound '") + name +
                               "': " + Mix_GetError());
    }
    return true;
}

void Audio::PauseAll(bool paused) {
    if (!open_) return;
    if (paused)
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}

void Audio::PlayEffect(const std::string& sound, float volume, uint64_t nowTicks) {
    auto it = chunks_.find(sound);
    if (it == chunks_.end()) return;
    // Many products landing at once sound like one, not a roar.
    auto& last = lastPlayed_[sound];
    // In milliseconds, per sound: with plays asked for at 1000, 1030 and 1045, the second is
    // dropped and the third is heard, since a dropped one leaves last at 1000.
    if (last != 0 && nowTicks - last < 40) return;
    last = nowTicks;
    int channel = Mix_PlayChannel(-1, it->second, 0);
    // With all 15 effects channels busy, the longest-playing effect is cut off for the new one.
    if (channel < 0) channel = Mix_PlayChannel(Mix_GroupOldest(kEffectsGroup), it->second, 0);
    if (channel >= 0)
        Mix_Volume(channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

void Audio::Update(engine::Engine& engine) {
    // Taken even when muted, so requests do not wait in the log.
    auto played = engine::AudioLog::Of(engine).Take();
    if (!open_) return;
    uint64_t now = SDL_GetTicks64();
    // The settings switch the mixer's two levels between 0 dB and -80 dB.
    auto& mixer = engine::AudioMixer::Of(engine);
    float db = 0.0f;
    // A level the mixer does not have counts as full volume.
    const float musicGain =
        mixer.GetFloat("musicVolume", db) ? engine::AudioMixer::ToGain(db) : 1.0f;
    const float sfxGain = mixer.GetFloat("sfxVolume", db) ? engine::AudioMixer::ToGain(db) : 1.0f;
    for (const engine::PlayedClip& p : played) {
        std::string sound = synth::SoundFor(p.clip);
        if (sound == "music") continue;  // the looping sources below keep it going
        if (sound.empty()) {
            if (!warned_[p.clip])
                engine::Log::Info("audio: no sound for the clip '" + p.clip + "', using a click");
            warned_[p.clip] = true;
            sound = "click";
        }
        if (sfxGain > 0.0f) PlayEffect(sound, p.volume * sfxGain, now);
    }
    // Music plays while some enabled looping source is playing.
    float musicVolume = -1.0f;
    // The loudest such source sets the level; -1 means none, while a source at volume 0 keeps the
    // music running silently.
    engine::AudioLog::Of(engine).ForEachPlaying([&](engine::AudioSource& src) {
        if (!src.IsActiveAndEnabled() || !src.loop || src.mute || !src.clip) return;
        musicVolume = std::max(musicVolume, src.volume);
    });
    if (musicVolume >= 0.0f && musicGain <= 0.0f)
        musicVolume = -1.0f;  // music switched off
    else if (musicVolume >= 0.0f)
        musicVolume *= musicGain;
    if (musicVolume >= 0.0f) {
        if (!musicOn_ && chunks_.count("music"))
            Mix_FadeInChannel(kMusicChannel, chunks_["music"], -1, 800);
        musicOn_ = true;
        // Set every frame to follow the source and settings: 0.5 gives 0.5 * 0.6 * 128, so 38,
        // where an effect would get 64.
        Mix_Volume(kMusicChannel,
                   static_cast<int>(std::clamp(musicVolume, 0.0f, 1.0f) * 0.6f * MIX_MAX_VOLUME));
    } else if (musicOn_) {
        Mix_FadeOutChannel(kMusicChannel, 400);
        musicOn_ = false;
    }
}

}  // namespace desktop
