#pragma once
// `confectory simulate`: a bot plays headless through the same game code.
#include <cstdint>
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace headless {

struct SimulateOptions {
    std::string strategy = "greedy";
    double hours = 1.0;
    bool ads = false;
    bool fast = false;
    std::optional<std::string> dataDir;
    std::optional<std::string> outDir;
    uint64_t seed = 1;
};

void AddSimulateOptions(CLI::App& app, SimulateOptions& options);
int RunSimulate(const SimulateOptions& options);

}  // namespace headless
