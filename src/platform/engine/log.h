#pragma once
// The engine's log: plain lines at two levels. Sinks receive every line; the
// standard-error sink is on by default and passes errors only (info lines
// too once verbose), tests and the runner add captures.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Session;

// In rising order of importance (the standard-error sink compares them).
enum class LogLevel { Info, Error };

std::string_view ToString(LogLevel level);

struct LogLine {
    LogLevel level;
    std::string text;
    bool operator==(const LogLine&) const = default;
};

class Log {
  public:
    using Sink = std::function<void(const LogLine&)>;

    static void Info(std::string text);
    static void Error(std::string text);
    static void Write(LogLevel level, std::string text);

    // Returns an id for RemoveSink. A sink given a session receives only the
    // lines written in that run (on its thread or its services' workers).
    static int AddSink(Sink sink, const Session* only = nullptr);
    static void RemoveSink(int id);
    // The standard-error sink (on unless switched off, e.g. by a quiet runner).
    static void SetStderrEnabled(bool enabled);
    static bool StderrEnabled();
    // The least level the standard-error sink writes: Error by default (a
    // quiet program), Info for --verbose. Captures always get every line.
    static void SetStderrLevel(LogLevel least);
    static LogLevel StderrLevel();
};

// Collects every log line written while it lives (or only those of one run).
// Thread-safe.
class LogCapture {
  public:
    explicit LogCapture(const Session* only = nullptr);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> Lines() const;
    // Returns the lines collected since the previous call and forgets them.
    std::vector<LogLine> Take();
    bool Contains(std::string_view text) const;
    int Count(std::string_view text) const;
    void Clear();

  private:
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
    int sinkId_;
};

}  // namespace engine
