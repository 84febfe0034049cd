#pragma once
// The game's sounds, synthesised at start-up: mono 16-bit samples and a WAV
// wrapper so the mixer can load them like files. Header-only so the unit
// tests can reach it.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace desktop::synth {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<float>;

inline Samples Silence(double seconds) {
    return Samples(static_cast<size_t>(seconds * kRate), 0.0f);
}

// A repeatable noise source so every run sounds the same.
inline float Noise(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
}

// Adds a decaying tone with a few harmonics at `start` seconds.
inline void AddTone(Samples& s, double start, double freq, double seconds, float gain, double decay,
                    double attack = 0.004, double bend = 0.0, int harmonics = 1) {
    size_t first = static_cast<size_t>(start * kRate);
    size_t n = static_cast<size_t>(seconds * kRate);
    double phase = 0.0;
    for (size_t i = 0; i < n && first + i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double f = freq * std::exp(bend * t);
        phase += 2.0 * kPi * f / kRate;
        double env = std::min(1.0, t / attack) * std::exp(-decay * t);
        double v = 0.0;
        for (int h = 1; h <= harmonics; ++h) v += std::sin(phase * h) / (h * h);
        s[first + i] += static_cast<float>(gain * env * v);
    }
}

// Scales to a peak of `peak` and fades the last few milliseconds out.
inline void Finish(Samples& s, float peak = 0.8f, bool fadeTail = true) {
    float m = 0.0f;
    for (float v : s) m = std::max(m, std::abs(v));
    if (m > 0.0f)
        for (float& v : s) v *= peak / m;
    if (fadeTail) {
        size_t fade = std::min<size_t>(s.size(), kRate / 200);
        for (size_t i = 0; i < fade; ++i)
            s[s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
    }
}

// A soft low "plop": a sine falling in pitch, quickly gone.
inline Samples Plop() {
    Samples s = Silence(0.16);
    AddTone(s, 0.0, 520.0, 0.16, 1.0f, 28.0, 0.002, -9.0, 2);
    Finish(s, 0.7f);
    return s;
}

// Two bright notes and a shimmer of coins.
inline Samples Cash() {
    Samples s = Silence(0.6);
    AddTone(s, 0.00, 1318.5, 0.25, 0.6f, 14.0, 0.002, 0.0, 3);
    AddTone(s, 0.08, 1975.5, 0.5, 0.7f, 7.0, 0.002, 0.0, 3);
    uint32_t seed = 7;
    for (size_t i = 0; i < static_cast<size_t>(0.35 * kRate); ++i) {
        double t = static_cast<double>(i) / kRate;
        double env = std::exp(-10.0 * t) * (0.5 + 0.5 * std::sin(2 * kPi * 30 * t));
        s[i] += static_cast<float>(0.12 * env * Noise(seed));
    }
    Finish(s, 0.75f);
    return s;
}

// A short tick for buttons.
inline Samples Click() {
    Samples s = Silence(0.04);
    AddTone(s, 0.0, 1800.0, 0.04, 1.0f, 120.0, 0.0005, -6.0, 1);
    uint32_t seed = 3;
    for (size_t i = 0; i < s.size(); ++i)
        s[i] += static_cast<float>(0.15 * std::exp(-200.0 * static_cast<double>(i) / kRate)) *
                Noise(seed);
    Finish(s, 0.5f);
    return s;
}

// A rising bell arpeggio for a merge.
inline Samples MergeChime() {
    Samples s = Silence(0.9);
    const double notes[] = {783.99, 987.77, 1174.66, 1567.98};
    for (int i = 0; i < 4; ++i)
        AddTone(s, 0.07 * i, notes[i], 0.9 - 0.07 * i, 0.6f, 5.0, 0.003, 0.0, 4);
    Finish(s, 0.7f);
    return s;
}

// A bright pop and a ding: a machine bought.
inline Samples Buy() {
    Samples s = Silence(0.35);
    AddTone(s, 0.0, 420.0, 0.08, 0.8f, 40.0, 0.001, 9.0, 2);
    AddTone(s, 0.05, 1567.98, 0.3, 0.6f, 12.0, 0.002, 0.0, 3);
    Finish(s, 0.7f);
    return s;
}

// A quick rising sweep with a bell on top: the prices go up.
inline Samples Invest() {
    Samples s = Silence(0.5);
    AddTone(s, 0.0, 330.0, 0.3, 0.6f, 6.0, 0.01, 3.5, 3);
    AddTone(s, 0.22, 1318.5, 0.28, 0.5f, 9.0, 0.002, 0.0, 4);
    Finish(s, 0.7f);
    return s;
}

// A short brass-like fanfare: a level bought, or a level opening.
inline Samples Fanfare(double length = 1.1) {
    Samples s = Silence(length);
    const double notes[] = {523.25, 659.25, 783.99, 1046.5};
    for (int i = 0; i < 3; ++i) AddTone(s, 0.11 * i, notes[i], 0.2, 0.6f, 6.0, 0.01, 0.0, 6);
    AddTone(s, 0.33, notes[3], length - 0.33, 0.8f, 2.5, 0.01, 0.0, 6);
    AddTone(s, 0.33, notes[1], length - 0.33, 0.4f, 2.5, 0.01, 0.0, 4);
    Finish(s, 0.75f);
    return s;
}

// A rushing whoosh rising in pitch: a boost starts.
inline Samples Boost() {
    Samples s = Silence(0.6);
    uint32_t seed = 11;
    float low = 0.0f;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double env = std::sin(kPi * t / 0.6);
        double k = 0.02 + 0.25 * t;  // the filter opens as it rises
        low += static_cast<float>(k) * (Noise(seed) - low);
        s[i] = static_cast<float>(env * low);
    }
    AddTone(s, 0.05, 440.0, 0.5, 0.25f, 3.0, 0.05, 1.6, 2);
    Finish(s, 0.6f);
    return s;
}

// Two low buzzing notes, the second lower: that does nothing here.
inline Samples Denied() {
    Samples s = Silence(0.3);
    AddTone(s, 0.0, 220.0, 0.12, 0.7f, 8.0, 0.003, 0.0, 7);
    AddTone(s, 0.14, 164.8, 0.16, 0.7f, 8.0, 0.003, 0.0, 7);
    Finish(s, 0.55f);
    return s;
}

// A glittering run of high notes: diamonds paid out.
inline Samples Sparkle() {
    Samples s = Silence(0.7);
    const double notes[] = {2093.0, 2637.0, 3136.0, 2637.0, 3520.0};
    for (int i = 0; i < 5; ++i) AddTone(s, 0.06 * i, notes[i], 0.4, 0.5f, 10.0, 0.001, 0.0, 2);
    Finish(s, 0.55f);
    return s;
}

// A gentle chord pad that loops without a click: every partial and the slow
// swell complete whole cycles over the loop.
inline Samples MusicPad(double seconds = 8.0) {
    Samples s = Silence(seconds);
    const double chord[] = {130.81, 196.00, 261.63, 329.63, 392.00};  // C major, spread
    for (size_t ci = 0; ci < 5; ++ci) {
        for (double detune : {-0.6, 0.6}) {
            double f = std::round((chord[ci] + detune) * seconds) / seconds;
            double swell =
                std::round((0.25 + 0.0625 * static_cast<double>(ci)) * seconds) / seconds;
            for (size_t i = 0; i < s.size(); ++i) {
                double t = static_cast<double>(i) / kRate;
                double env = 0.6 + 0.4 * std::sin(2 * kPi * swell * t + static_cast<double>(ci));
                s[i] += static_cast<float>(
                    env * (std::sin(2 * kPi * f * t) + 0.2 * std::sin(4 * kPi * f * t)));
            }
        }
    }
    Finish(s, 0.35f, false);
    return s;
}

// A RIFF/WAVE file image of mono 16-bit samples.
inline std::vector<uint8_t> Wav(const Samples& s) {
    std::vector<uint8_t> out;
    out.reserve(44 + s.size() * 2);
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v & 0xFF));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
    };
    uint32_t dataBytes = static_cast<uint32_t>(s.size() * 2);
    tag("RIFF");
    u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(dataBytes);
    for (float v : s) {
        float c = std::clamp(v, -1.0f, 1.0f);
        u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
    }
    return out;
}

// Which of our sounds a clip name asks for ("" when none fits).
inline std::string SoundFor(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto has = [&](const char* w) { return name.find(w) != std::string::npos; };
    // The game's own cue names first.
    static const char* const kCues[] = {"sell",  "buy",    "merge",   "invest", "level",
                                        "boost", "denied", "diamond", "fanfare"};
    for (const char* cue : kCues)
        if (name == cue) return name;
    if (has("music") || has("theme") || has("bgm") || has("loop")) return "music";
    if (has("merge") || has("chime") || has("upgrade") || has("level")) return "merge";
    if (has("cash") || has("sell") || has("coin") || has("money") || has("buy")) return "cash";
    if (has("fall") || has("drop") || has("plop") || has("box") || has("land")) return "plop";
    if (has("click") || has("tap") || has("button") || has("ui")) return "click";
    return "";
}

}  // namespace desktop::synth
