#pragma once
// The simulator's outputs: a summary table and an SVG plot of its CSV.
#include <string>
#include <vector>

#include "host/headless/simulate.h"

namespace headless {

std::string SummaryTable(const SimResult& r, const SimulateOptions& options, double wallSeconds);
// Cash (log scale) and level over game time, from the CSV the simulator writes.
std::string RenderSvg(const std::string& csv, const SimulateOptions& options);

// Several runs: each measure's spread (quartiles and median, with the extremes).
std::string SpreadTable(const std::vector<RunOutcome>& runs, const SimulateOptions& options);
// The runs' cash and level every 30 s of game time: first quartile, median, third quartile.
std::string SpreadCsv(const std::vector<RunOutcome>& runs);
// The spread CSV drawn: the median with the band between the quartiles.
std::string RenderSpreadSvg(const std::string& spreadCsv, const SimulateOptions& options);

}  // namespace headless
