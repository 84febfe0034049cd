#pragma once
// Presentation components that hold state for a host back end: particle
// bursts, animation controllers, audio sources and the main camera. The
// engine runs none of them itself; the desktop host draws and plays them, the
// headless runner reads what they recorded.
#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/engine.h"

namespace engine {

// A burst of particles at the object's placement.
class ParticleSystem final : public Component {
    CONFECTORY_COMPONENT(ParticleSystem)
  public:
    int burstCount = 30;      // particles per Play, for the renderer
    float duration = 1.0f;    // game seconds a burst lasts
    float startSize = 0.1f;   // metres
    float startSpeed = 2.0f;  // metres per second
    glm::vec4 color{1.0f};

    void Play();
    void Stop();
    bool isPlaying() const;
    int PlayCount() const { return playCount_; }
    // Game time of the last Play, in nanoseconds (-1: never played).
    int64_t LastPlayNs() const { return lastPlayNs_; }

  private:
    int playCount_ = 0;
    int64_t lastPlayNs_ = -1;
    bool stopped_ = true;
};

// An animation controller with named boolean flags. Switching the component
// off and on (SetEnabled) stops and starts its animation.
class Animator : public Component {
    CONFECTORY_COMPONENT(Animator)
  public:
    std::string controller;  // name of the animation the host plays while enabled

    void SetBool(const std::string& name, bool value) { flags_[name] = value; }
    bool GetBool(const std::string& name) const {
        auto it = flags_.find(name);
        return it != flags_.end() && it->second;
    }
    const std::map<std::string, bool>& Flags() const { return flags_; }
    // Game time at which it was last switched on (-1: never).
    int64_t EnabledSinceNs() const { return enabledSinceNs_; }
    void OnEnable() override;

  private:
    std::map<std::string, bool> flags_;
    int64_t enabledSinceNs_ = -1;
};

// A sound asset, by name; the host maps names to files.
struct AudioClip {
    std::string name;
    float length = 0.5f;  // seconds
};

class AudioSource final : public Component {
    CONFECTORY_COMPONENT(AudioSource)
  public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = false;

    void Awake() override;
    void Play();
    void Stop();
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1.0f);
    bool isPlaying() const;

    // Internal: on the engine's list of sources that may be sounding.
    bool listedSounding = false;

  private:
    int64_t playingUntilNs_ = -1;
    bool looping_ = false;
};

// What was played, in order, for the host to play and the runner to report.
struct PlayedClip {
    std::string clip;
    std::string source;  // the source's object name
    float volume = 1.0f;
    bool oneShot = false;
    int64_t gameNs = 0;
};

// The engine's record of played clips (created on first use per engine).
class AudioLog {
  public:
    static AudioLog& Of(Engine& engine);
    void Record(PlayedClip clip);
    const std::vector<PlayedClip>& Played() const { return played_; }
    // The clips played since the previous call.
    std::vector<PlayedClip> Take();
    size_t TotalPlayed() const { return total_; }
    // The sources that may be sounding: one joins when it plays and leaves
    // when found silent or destroyed, so a host asking each frame what plays
    // walks these, not every component. Calls `fn` on each that is playing.
    void Started(AudioSource* source);
    template <typename Fn>
    void ForEachPlaying(Fn&& fn);

  private:
    std::vector<PlayedClip> played_;
    size_t total_ = 0;
    std::vector<Handle<AudioSource>> sounding_;
};

template <typename Fn>
void AudioLog::ForEachPlaying(Fn&& fn) {
    size_t kept = 0;
    for (size_t i = 0; i < sounding_.size(); ++i) {
        AudioSource* src = sounding_[i].get();
        if (!src) continue;
        if (!src->isPlaying()) {
            src->listedSounding = false;
            continue;
        }
        if (kept != i) sounding_[kept] = sounding_[i];
        ++kept;
        fn(*src);
    }
    sounding_.resize(kept);
}

// A perspective camera; the main one carries the tag "MainCamera".
class Camera final : public Component {
    CONFECTORY_COMPONENT(Camera)
  public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.1f;
    float farClipPlane = 200.0f;
    glm::vec4 backgroundColor{0.55f, 0.75f, 0.95f, 1.0f};

    // The first enabled camera tagged "MainCamera", or nullptr.
    static Camera* main();
    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix(float aspect) const;
    // Screen pixels from the bottom-left corner; z is the distance in front.
    glm::vec3 WorldToScreenPoint(const glm::vec3& world, glm::vec2 screenSize) const;
};

}  // namespace engine
