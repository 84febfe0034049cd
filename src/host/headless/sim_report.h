#pragma once
// The simulator's outputs: a summary table and an SVG plot of its CSV.
#include <string>

#include "host/headless/simulate.h"

namespace headless {

std::string SummaryTable(const SimResult& r, const SimulateOptions& options, double wallSeconds);
// Cash (log scale) and level over game time, from the CSV the simulator writes.
std::string RenderSvg(const std::string& csv, const SimulateOptions& options);

}  // namespace headless
