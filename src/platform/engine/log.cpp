/*
 * Sends log lines to stderr and to the registered sinks, with one shared state behind a mutex.
 * Write picks the receivers under the lock and calls them after releasing it, on the writing
 * thread. A capture is one such sink: it registers itself when built, collects lines under its own
 * mutex and unregisters when destroyed.
 */
#include "platform/engine/log.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "platform/engine/safe_json.h"
#include "platform/engine/session.h"

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    // Keyed by the id AddSink returned; ids count up and the map is ordered, so sinks run in order
    // of registration.
    std::map<int, std::pair<Log::Sink, const Session*>> sinks;
    int nextId = 1;
    bool stderrEnabled = true;
    LogLevel stderrLevel = LogLevel::Error;
};

LogState& State() {
    // Built on first use, so logging works even from other static initializers.
    static LogState state;
    return state;
}

}  // namespace

std::string_view ToString(LogLevel level) {
    return level == LogLevel::Error ? "error" : "info";
}

void Log::Info(std::string text) {
    Write(LogLevel::Info, std::move(text));
}
void Log::Error(std::string text) {
    Write(LogLevel::Error, std::move(text));
}

void Log::Write(LogLevel level, std::string text) {
    // A line may quote outside bytes: it stays valid UTF-8 for every sink.
    if (!IsValidUtf8(text)) text = EscapeBytes(text, false);
    LogLine line{level, std::move(text)};
    // Copied so that the calls run without the lock: a sink may then log, or add and remove sinks,
    // without deadlocking on the mutex.
    std::vector<Sink> sinks;
    bool toStderr;
    const Session* run = Session::CurrentOrNull();
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        toStderr = s.stderrEnabled && level >= s.stderrLevel;
        // A null session takes lines from every run; a sink bound to a session gets just those
        // written while it is the current one.
        for (auto& [id, sink] : s.sinks)
            if (!sink.second || sink.second == run) sinks.push_back(sink.first);
    }
    if (toStderr) {
        std::fprintf(stderr, "[%s] %s\n", level == LogLevel::Error ? "error" : "info",
                     line.text.c_str());
    }
    for (auto& sink : sinks) sink(line);
}

int Log::AddSink(Sink sink, const Session* only) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.sinks.emplace(id, std::make_pair(std::move(sink), only));
    return id;
}

void Log::RemoveSink(int id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(id);
}

void Log::SetStderrEnabled(bool enabled) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.stderrEnabled = enabled;
}

bool Log::StderrEnabled() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.stderrEnabled;
}

void Log::SetStderrLevel(LogLevel least) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.stderrLevel = least;
}

LogLevel Log::StderrLevel() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.stderrLevel;
}

LogCapture::LogCapture(const Session* only) {
    sinkId_ = Log::AddSink(
        [this](const LogLine& line) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        },
        only);
}

LogCapture::~LogCapture() {
    Log::RemoveSink(sinkId_);
}

std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<LogLine> LogCapture::Take() {
    std::lock_guard lock(mutex_);
    std::vector<LogLine> out;
    // Reading and emptying happen under one lock, so no line added in between is lost.
    out.swap(lines_);
    return out;
}

bool LogCapture::Contains(std::string_view text) const {
    return Count(text) > 0;
}

// Counts lines whose whole text is equal; a part of a line does not match.
int LogCapture::Count(std::string_view text) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                          [&](const LogLine& l) { return l.text == text; }));
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace engine
