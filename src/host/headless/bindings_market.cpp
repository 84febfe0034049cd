#include "host/headless/bindings.h"
#include "host/headless/runner.h"
#include "platform/engine/audio_mixer.h"
#include "platform/engine/effects.h"
#include "platform/engine/system_links.h"

namespace headless {

namespace {

Json Level(engine::AudioMixer& mixer, const char* name) {
    float decibels = 0.0f;
    if (!mixer.GetFloat(name, decibels)) return 0.0f;  // not exposed yet: the mixer's own 0 dB
    return decibels;
}

}  // namespace

void BindMarket(Runner& runner) {
    // A run never opens links: a new run's opener records what the game asked to open.
    runner.AddDumpMember(
        "audio",
        [](Runner& r) {
            engine::AudioMixer& mixer = engine::AudioMixer::Of(r.engine());
            Json played = Json::array();
            for (const auto& clip : engine::AudioLog::Of(r.engine()).Take())
                played.push_back(clip.clip);
            return Json{{"musicVolume", Level(mixer, "musicVolume")},
                        {"sfxVolume", Level(mixer, "sfxVolume")},
                        {"played", played}};
        },
        [](Runner& r) { (void)engine::AudioLog::Of(r.engine()).Take(); });
    runner.AddDumpMember(
        "links",
        [](Runner&) {
            Json opened = Json::array();
            for (const auto& link : engine::SystemLinks::TakeRecorded()) opened.push_back(link);
            return opened;
        },
        [](Runner&) { (void)engine::SystemLinks::TakeRecorded(); });
}

}  // namespace headless
