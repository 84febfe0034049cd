// `confectory-window`: the game window, started by `confectory` (which reads
// and checks the command line) so that the headless commands never load the
// window's libraries. Installed in libexec/confectory (beside `confectory` in a
// build tree); not meant to be run by hand.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "host/desktop/desktop.h"
#include "host/guarded_main.h"
#include "platform/engine/assets.h"
#include "platform/engine/files.h"
#include "platform/engine/log.h"

namespace fs = std::filesystem;

namespace {

int Main(int argc, char** argv) {
    CLI::App app{"The Confectory game window; start it as `confectory`."};
    desktop::Options options;
    std::string dataDir;
    std::optional<std::string> screenshot;
    app.add_option("--data-dir", dataDir)->required();
    std::string stateDir;
    app.add_option("--state-dir", stateDir);
    std::string assets;
    app.add_option("--assets", assets);
    app.add_option("--width", options.width)->required();
    app.add_option("--height", options.height)->required();
    std::string configDir;
    app.add_option("--config-dir", configDir);
    app.add_option("--screenshot", screenshot);
    app.add_option("--after", options.screenshotAfter);
    app.add_flag("--in-level", options.screenshotInLevel);
    app.add_option("--seed", options.seed);
    bool verbose = false;
    app.add_flag("--verbose", verbose);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }
    if (verbose) engine::Log::SetStderrLevel(engine::LogLevel::Info);
    if (!assets.empty()) engine::UseAssetsDirectory(assets);
    options.dataDir = dataDir;
    options.configDir = configDir;
    if (screenshot) options.screenshot = fs::path(*screenshot);
    if (auto st = engine::PrepareDataDirectory(options.dataDir); !st.ok()) {
        std::cerr << "confectory: " << st.error() << '\n';
        return 2;
    }
    auto lock = engine::DataDirectoryLock::Acquire(options.dataDir);
    if (!lock) {
        std::cerr << "confectory: " << lock.error() << "; nothing was read or saved\n";
        return 1;
    }
    // The analytics records are a convenience: without their folder the game
    // plays on and says so.
    if (!stateDir.empty()) {
        options.stateDir = stateDir;
        if (auto st = engine::PrepareDataDirectory(options.stateDir, "state directory"); !st.ok())
            engine::Log::Error(st.error() + "; the analytics records are not kept");
    }
    return desktop::Run(options);
}

}  // namespace

int main(int argc, char** argv) {
    return host::GuardedMain(Main, argc, argv);
}
