// The `confectory` command: the headless sub-commands `script` (scenario
// runner) and `simulate` (balance bot), and with none the game window, which
// lives in `confectory-window` (installed in ../libexec/confectory from this
// executable, beside it in a build tree) so that the headless commands load
// no window, graphics or sound libraries. Bullet comes in the physics module
// beside it, loaded when the first physics world is made (physics_module.cpp).
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "content/level_data.h"
#include "host/companion_files.h"
#include "host/guarded_main.h"
#include "host/headless/cli_checks.h"
#include "host/headless/runner.h"
#include "host/headless/simulate.h"
#include "host/physics_module.h"
#include "platform/engine/assets.h"
#include "platform/engine/files.h"
#include "platform/engine/log.h"

// The installed documents' folder relative to the same.
#ifndef CONFECTORY_DOCS_FROM_PROGRAM
#define CONFECTORY_DOCS_FROM_PROGRAM "../share/doc/confectory"
#endif

namespace fs = std::filesystem;

namespace {

int RunScriptCommand(const std::string& file, const std::optional<std::string>& dataDir,
                     uint64_t seed) {
    std::optional<engine::TempDirectory> temp;
    fs::path dir;
    if (dataDir) {
        dir = *dataDir;
    } else {
        temp.emplace();
        if (temp->path().empty()) {
            std::cerr << "confectory: cannot create a temporary data directory\n";
            return 1;
        }
        dir = temp->path();
    }
    if (auto st = engine::PrepareDataDirectory(dir); !st.ok()) {
        std::cerr << "confectory: --data-dir: " << st.error() << '\n';
        return 2;
    }
    std::ifstream fileIn;
    std::istream* in = &std::cin;
    std::string name = file;
    if (file != "-") {
        std::error_code ec;
        if (fs::is_directory(file, ec)) {
            std::cerr << "confectory: script '" << file << "' is a directory, not a script\n";
            return 2;
        }
        fileIn.open(file);
        if (!fileIn) {
            std::cerr << "confectory: cannot open script '" << file << "'\n";
            return 2;
        }
        in = &fileIn;
    } else {
        name = "<stdin>";
    }
    // A throwaway folder is this run's alone (made just now, under a name
    // nobody else is given): it needs no lock file.
    std::optional<engine::Result<engine::DataDirectoryLock>> lock;
    if (!temp) {
        lock.emplace(engine::DataDirectoryLock::Acquire(dir));
        if (!*lock) {
            std::cerr << "confectory: " << lock->error() << "; nothing was read or saved\n";
            return 1;
        }
    }
    headless::RunnerOptions options;
    options.dataDir = dir;
    options.seed = seed;
    int status;
    {
        // A throwaway folder is gone at the end: what the game saves there
        // stays in memory (the script reads it back all the same).
        std::optional<engine::HeldWrites> held;
        if (temp) held.emplace(dir);
        {
            headless::Runner runner(options);
            status = runner.RunScript(*in, name, std::cout, std::cerr);
        }
        if (held) held->Discard();
    }
    return status;
}

bool ParseWindow(const std::string& text, int& w, int& h) {
    char x = 0;
    char tail = 0;
    return std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &tail) == 3 &&
           (x == 'x' || x == 'X') && w >= 90 && h >= 160 && w <= 8192 && h <= 8192;
}

int Main(int argc, char** argv) {
    CLI::App app{
        "Confectory: an idle sweets factory.\n"
        "With no sub-command it opens the game window."};
    app.set_version_flag("--version", std::string("confectory ") + CONFECTORY_VERSION);
    {
        // Where the documents are: installed beside the program, or in the
        // sources for a build tree.
        const fs::path& self = engine::ProgramFile();
        const fs::path docs =
            (self.parent_path() / CONFECTORY_DOCS_FROM_PROGRAM).lexically_normal();
        std::error_code ec;
        app.footer(
            "Every option is in the manual, man 6 confectory. The documents (README.md, "
            "scenarios.md for the script language) are in " +
            (!self.empty() && fs::is_directory(docs, ec)
                 ? docs.string()
                 : std::string("the sources' README.md and docs/")) +
            ".");
    }

    std::optional<std::string> dataDir;
    uint64_t seed = 1;
    std::string window = "720x1280";
    std::optional<std::string> screenshot;
    double after = 3.0;
    auto* topDataDir =
        app.add_option("--data-dir", dataDir, "per-user data directory (where data.json lives)");
    auto* topSeed = app.add_option("--seed", seed, "seed of the game's random numbers")
                        ->check(headless::SeedNumber());
    auto* windowOption =
        app.add_option("--window", window, "window size WIDTHxHEIGHT (default 720x1280)");
    auto* screenshotOption =
        app.add_option("--screenshot", screenshot, "write a PNG of the window to FILE, then exit");
    bool verbose = false;
    app.add_flag("--verbose", verbose,
                 "write info lines (start-up, adverts, saves) to standard error too");
    auto* afterOption =
        app.add_option("--after", after,
                       "seconds of real time before the screenshot, 0.01 to 3600 (default 3)")
            ->check(headless::DecimalIn(0.01, 3600));
    bool inLevel = false;
    auto* inLevelOption = app.add_flag(
        "--in-level", inLevel,
        "count --after from the first frame of a level, not from the start (at most 120 s wait)");

    auto* script =
        app.add_subcommand("script", "run a scenario script headless (see docs/scenarios.md)");
    std::string scriptFile;
    std::optional<std::string> scriptDataDir;
    uint64_t scriptSeed = 1;
    script->add_option("FILE", scriptFile, "script file, or - for standard input")->required();
    auto* scriptDataDirOption = script->add_option(
        "--data-dir", scriptDataDir, "data directory (default: a new empty temporary one)");
    auto* scriptSeedOption =
        script->add_option("--seed", scriptSeed, "seed of the game's random numbers (default 1)")
            ->check(headless::SeedNumber());
    script->add_flag("--verbose", verbose, "write info lines to standard error too");

    headless::SimulateOptions sim;
    auto* simulate =
        app.add_subcommand("simulate", "play headless with a bot, as fast as the machine allows");
    headless::AddSimulateOptions(*simulate, sim);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }

    // Standard error carries warnings and errors; info lines only on request
    // (a script's dumps hold every line either way).
    if (verbose) engine::Log::SetStderrLevel(engine::LogLevel::Info);

    // The designer files come with the game: without them it cannot start.
    if (const auto& designer = content::LoadDesignerData(); !designer) {
        std::cerr << "confectory: " << designer.error() << '\n';
        return 1;
    }

    // Options given before a sub-command count for it; given on both sides,
    // or meaning nothing to it, they are refused rather than ignored.
    if (*script || *simulate) {
        const char* sub = *script ? "script" : "simulate";
        for (auto* o : {windowOption, screenshotOption, afterOption, inLevelOption})
            if (o->count() > 0) {
                std::cerr << "confectory: " << o->get_name() << " is for the game window, not for `"
                          << sub << "`\n";
                return 2;
            }
        CLI::App* subApp = *script ? script : simulate;
        for (auto* o : {topDataDir, topSeed})
            if (o->count() > 0 && subApp->get_option(o->get_name())->count() > 0) {
                std::cerr << "confectory: " << o->get_name()
                          << " is given twice (before and after `" << sub << "`)\n";
                return 2;
            }
        // The physics module is loaded only when a world is first needed: a
        // broken installation is told before anything runs.
        if (host::PhysicsModule().empty()) {
            std::cerr << "confectory: the physics module " << host::ExpectedPhysicsModule().string()
                      << " is missing: the installation is incomplete\n";
            return 1;
        }
        if (*script) {
            if (topDataDir->count() > 0) scriptDataDir = dataDir;
            if (topSeed->count() > 0) scriptSeed = seed;
            (void)scriptDataDirOption;
            (void)scriptSeedOption;
            return RunScriptCommand(scriptFile, scriptDataDir, scriptSeed);
        }
        if (topDataDir->count() > 0) sim.dataDir = dataDir;
        if (topSeed->count() > 0) sim.seed = seed;
        return headless::RunSimulate(sim);
    }

    int w = 0, h = 0;
    if (!ParseWindow(window, w, h)) {
        std::cerr << "confectory: --window: expected WIDTHxHEIGHT like 720x1280, got '" << window
                  << "'\n";
        return 2;
    }
    const fs::path dir = dataDir ? fs::path(*dataDir) : engine::DefaultDataDirectory();
    // The analytics records go to the per-user state folder; a game given its
    // own data directory keeps them there instead, so that one run's files
    // stay together (and a test's never reach the player's folders).
    const fs::path stateDir = dataDir ? dir : engine::DefaultStateDirectory();
    // The window's place is remembered the same way: in the per-user config
    // folder, or with a data directory given, beside its files.
    const fs::path configDir = dataDir ? dir : engine::DefaultConfigDirectory();
    // Without --window the game chooses: the last run's place, else a window
    // fitted to the display.
    if (windowOption->count() == 0) w = h = 0;
    // The window program is found from the real file of this one, wherever
    // the installation was moved to.
    const fs::path& self = engine::ProgramFile();
    const fs::path windowExe =
        self.empty() ? fs::path() : host::CompanionFile(self, "confectory-window");
    if (windowExe.empty()) {
        std::cerr << "confectory: this build has no game window ("
                  << host::InstalledCompanion(self, "confectory-window").string()
                  << " is missing; SDL2 may not have been found when it was built).\n"
                     "Headless commands: confectory script FILE, confectory simulate --strategy "
                     "greedy --hours 1\n";
        return 1;
    }
    std::vector<std::string> args{windowExe.string(), "--data-dir",      dir.string(),
                                  "--width",          std::to_string(w), "--height",
                                  std::to_string(h),  "--seed",          std::to_string(seed)};
    args.insert(args.end(), {"--state-dir", stateDir.string()});
    args.insert(args.end(), {"--config-dir", configDir.string()});
    // The assets were found above: the window program, elsewhere, uses the same.
    if (const auto& assets = engine::AssetsDirectory(); assets)
        args.insert(args.end(), {"--assets", assets->string()});
    if (verbose) args.emplace_back("--verbose");
    if (screenshot) {
        args.insert(args.end(), {"--screenshot", *screenshot, "--after", std::to_string(after)});
        if (inLevel) args.emplace_back("--in-level");
    }
    std::vector<char*> argvOut;
    argvOut.reserve(args.size() + 1);
    for (auto& a : args) argvOut.push_back(a.data());
    argvOut.push_back(nullptr);
    ::execv(windowExe.c_str(), argvOut.data());
    std::cerr << "confectory: cannot start " << windowExe.string() << ": " << std::strerror(errno)
              << '\n';
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    return host::GuardedMain(Main, argc, argv);
}
