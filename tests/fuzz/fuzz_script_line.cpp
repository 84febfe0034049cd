// libFuzzer target: one line of a scenario script, run by the real runner on
// a live game. A line either runs or is a script error; anything else (a
// crash, an internal error, a sanitizer report) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "host/headless/runner.h"
#include "platform/engine/files.h"
#include "platform/engine/log.h"

namespace {

struct NullBuffer : std::streambuf {
    int overflow(int c) override { return c; }
};

struct Harness {
    engine::TempDirectory dir{"confectory-fuzz"};
    std::unique_ptr<headless::Runner> runner;
    int lines = 0;

    headless::Runner& Get() {
        // A fresh game now and then, so one input's state does not steer all the rest.
        if (!runner || ++lines % 500 == 0) {
            runner.reset();
            headless::RunnerOptions options;
            options.dataDir = dir.path();
            runner = std::make_unique<headless::Runner>(options);
            runner->RunFrames(6 * 60);  // the level is on screen
        }
        return *runner;
    }
};

// Time commands can ask for days of frames: valid, but not what this target is for.
bool TakesLong(const std::string& line) {
    for (const char* word : {"wait", "frames", "quit"})
        if (line.find(word) != std::string::npos) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness* harness = [] {
        engine::Log::SetStderrEnabled(false);
        return new Harness();
    }();
    std::string line(reinterpret_cast<const char*>(data), size);
    if (line.find('\n') != std::string::npos || TakesLong(line)) return 0;
    NullBuffer buffer;
    std::ostream out(&buffer);
    headless::Runner& runner = harness->Get();
    try {
        runner.Execute(line, out);
        runner.Frame();
    } catch (const headless::ScriptError&) {
        // a bad line, reported as such: fine
    }
    (void)runner.logCapture().Take();
    return 0;
}
