/*
 * Keeps the playing state of bursts and sounds as game-time stamps and does the main camera's
 * maths. Play stores a time and isPlaying compares it with the engine's clock, so no per-frame
 * update is needed. An AudioSource also reports to the engine's AudioLog, which holds the clips
 * for the host to take and the sources that may be sounding.
 */
#include "platform/engine/effects.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/game_object.h"

namespace engine {

const TypeInfo& ParticleSystem::StaticType() {
    static const TypeInfo type{
        "ParticleSystem", {Op("Play", &ParticleSystem::Play), Op("Stop", &ParticleSystem::Stop)}};
    return type;
}
const TypeInfo& Animator::StaticType() {
    static const TypeInfo type{"Animator"};
    return type;
}
const TypeInfo& AudioSource::StaticType() {
    static const TypeInfo type{"AudioSource",
                               {Op("Play", &AudioSource::Play), Op("Stop", &AudioSource::Stop)}};
    return type;
}
const TypeInfo& Camera::StaticType() {
    static const TypeInfo type{"Camera"};
    return type;
}

// --- particles ------------------------------------------------------------------

void ParticleSystem::Play() {
    ++playCount_;
    stopped_ = false;
    lastPlayNs_ = Engine::Current().GameTimeNs();
}

void ParticleSystem::Stop() {
    stopped_ = true;
}

bool ParticleSystem::isPlaying() const {
    if (stopped_ || lastPlayNs_ < 0) return false;
    // A burst of 1 s played at game time 2 s counts as playing until just before 3 s; while game
    // time stands still it goes on playing.
    return Engine::Current().GameTimeNs() < lastPlayNs_ + SecondsToNs(duration);
}

// --- animator ---------------------------------------------------------------------

void Animator::OnEnable() {
    enabledSinceNs_ = Engine::Current().GameTimeNs();
}

// --- audio ---------------------------------------------------------------------------

AudioLog& AudioLog::Of(Engine& engine) {
    return engine.Service<AudioLog>();
}

void AudioLog::Record(PlayedClip clip) {
    ++total_;
    // The 4097th clip left uncollected drops the oldest 2048 and leaves 2049; total_ still counts
    // the dropped ones.
    played_.push_back(std::move(clip));
    // Nobody collecting: keep the record from growing without bound.
    if (played_.size() > 4096) played_.erase(played_.begin(), played_.begin() + 2048);
}

void AudioLog::Started(AudioSource* source) {
    // The flag keeps a source that plays again from being listed twice; ForEachPlaying clears it
    // when it drops the source.
    if (source->listedSounding) return;
    source->listedSounding = true;
    sounding_.emplace_back(source);
}

std::vector<PlayedClip> AudioLog::Take() {
    std::vector<PlayedClip> out;
    out.swap(played_);
    return out;
}

void AudioSource::Awake() {
    if (playOnAwake) Play();
}

void AudioSource::Play() {
    if (!clip) return;
    Engine& e = Engine::Current();
    // Copied, so a later change of loop has no effect until the next Play.
    looping_ = loop;
    playingUntilNs_ = e.GameTimeNs() + SecondsToNs(clip->length);
    AudioLog::Of(e).Started(this);
    if (!mute)
        AudioLog::Of(e).Record({clip->name, gameObject() ? gameObject()->name : std::string(),
                                volume, false, e.GameTimeNs()});
}

void AudioSource::Stop() {
    playingUntilNs_ = -1;
    looping_ = false;
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot) return;
    Engine& e = Engine::Current();
    // The later end wins, so a short one-shot does not cut off a longer sound still counted as
    // playing.
    playingUntilNs_ = std::max(playingUntilNs_, e.GameTimeNs() + SecondsToNs(oneShot->length));
    AudioLog::Of(e).Started(this);
    if (!mute)
        AudioLog::Of(e).Record({oneShot->name, gameObject() ? gameObject()->name : std::string(),
                                volume * volumeScale, true, e.GameTimeNs()});
}

bool AudioSource::isPlaying() const {
    if (looping_) return true;
    return Engine::Current().GameTimeNs() < playingUntilNs_;
}

// --- camera ---------------------------------------------------------------------------

namespace {
bool IsMainCamera(const Camera* cam) {
    return cam && cam->IsActiveAndEnabled() && cam->gameObject()->CompareTag("MainCamera");
}
}  // namespace

Camera* Camera::main() {
    Engine* e = Engine::CurrentOrNull();
    if (!e) return nullptr;
    // Asked for by every price label: remember the answer while it stays true.
    static thread_local const Engine* cachedFor = nullptr;
    static thread_local Handle<Camera> cached;
    // The remembered camera is tested again on each call, since it may have been disabled or
    // retagged; another engine on this thread forces a new search.
    if (cachedFor == e && IsMainCamera(cached.get())) return cached.get();
    cached.reset();
    cachedFor = e;
    for (Component* c : e->AllComponents())
        if (auto* cam = dynamic_cast<Camera*>(c); IsMainCamera(cam)) {
            cached = cam;
            return cam;
        }
    return nullptr;
}

glm::mat4 Camera::ViewMatrix() const {
    GameObject* go = gameObject();
    glm::vec3 pos = go->Position();
    return glm::lookAtLH(pos, pos + go->Forward(), go->Up());
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearClipPlane, farClipPlane);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world, glm::vec2 screenSize) const {
    GameObject* go = gameObject();
    glm::vec3 local = glm::inverse(go->Rotation()) * (world - go->Position());
    float aspect = screenSize.y > 0.0f ? screenSize.x / screenSize.y : 1.0f;
    float t = std::tan(glm::radians(fieldOfView) * 0.5f);
    // Keeps the divisions below finite for a point in the camera's plane; the z returned is the
    // unclamped one.
    float z = std::abs(local.z) < 1e-6f ? 1e-6f : local.z;
    float nx = local.x / (z * t * aspect);
    float ny = local.y / (z * t);
    // Maps -1..1 to the screen: with a 90 degree view (t = 1) on 800 by 400 pixels, the local
    // point (2, 0, 2) gives nx 0.5 and ny 0, so pixel (600, 200). Behind the camera z is negative
    // and x and y come out mirrored.
    return {(nx + 1.0f) * 0.5f * screenSize.x, (ny + 1.0f) * 0.5f * screenSize.y, local.z};
}

}  // namespace engine
