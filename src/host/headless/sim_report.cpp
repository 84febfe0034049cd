#include "host/headless/sim_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

namespace headless {
namespace {

std::string Clock(double seconds) {
    if (seconds < 0) return "not reached";
    char buf[32];
    int s = static_cast<int>(seconds);
    std::snprintf(buf, sizeof buf, "%d:%02d:%02d", s / 3600, (s / 60) % 60, s % 60);
    return buf;
}

struct Sample {
    double t, cash, level;
};

std::vector<Sample> ParseCsv(const std::string& csv) {
    std::vector<Sample> out;
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        double t = 0, cash = 0, sell = 0, rate = 0, level = 0;
        if (std::sscanf(line.c_str(), "%lf,%lf,%lf,%lf,%lf", &t, &cash, &sell, &rate, &level) == 5)
            out.push_back({t, cash, level});
    }
    return out;
}

}  // namespace

std::string SummaryTable(const SimResult& r, const SimulateOptions& o, double wall) {
    std::ostringstream s;
    char buf[160];
    s << "strategy " << o.strategy << (o.ads ? " with adverts" : " without adverts")
      << (o.fast ? ", economy only" : ", full simulation") << ", seed " << o.seed << "\n\n";
    s << "| measure                         | value        "
         "|\n|---------------------------------|--------------|\n";
    auto row = [&](const char* k, const std::string& v) {
        std::snprintf(buf, sizeof buf, "| %-31s | %12s |\n", k, v.c_str());
        s << buf;
    };
    for (int l = 1; l < 4; ++l) {
        std::string k = "level " + std::to_string(l + 1) + " opened at";
        row(k.c_str(), Clock(r.levelReachedAt[l]));
    }
    row("machines bought", std::to_string(r.added));
    row("merges", std::to_string(r.merged));
    row("investments", std::to_string(r.invested));
    row("levels bought", std::to_string(r.levelsBought));
    row("sales", std::to_string(r.sales));
    row("rewarded adverts watched", std::to_string(r.rewardedWatched));
    row("interstitials closed", std::to_string(r.interstitialsClosed));
    row("longest wait for a purchase", Clock(r.longestWaitForPurchase));
    row("longest stall (none affordable)", Clock(r.longestStall));
    row("cash earned by sales", std::to_string(r.totalEarned));
    row("cash at the end", std::to_string(r.finalCash));
    row("level at the end", std::to_string(r.finalLevel + 1));
    row("game time", Clock(r.gameSeconds));
    std::snprintf(buf, sizeof buf, "%.2f s", wall);
    row("wall time", buf);
    std::snprintf(buf, sizeof buf, "%.0f", wall > 0 ? r.gameSeconds / wall : 0.0);
    row("game seconds per wall second", buf);
    row("live scene objects at the end", std::to_string(r.liveObjects));
    return s.str();
}

std::string RenderSvg(const std::string& csv, const SimulateOptions& o) {
    auto samples = ParseCsv(csv);
    const double W = 900, H = 500, L = 80, R = 70, T = 50, B = 60;
    double tMax = samples.empty() ? 1 : std::max(1.0, samples.back().t);
    double cashMax = 10;
    for (auto& s : samples) cashMax = std::max(cashMax, s.cash);
    double decades = std::ceil(std::log10(cashMax));
    auto x = [&](double t) { return L + (W - L - R) * t / tMax; };
    auto yCash = [&](double c) {
        return H - B - (H - T - B) * std::log10(std::max(1.0, c)) / decades;
    };
    auto yLevel = [&](double lv) { return H - B - (H - T - B) * lv / 3.0; };
    std::ostringstream s;
    s << "<svg xmlns='http://www.w3.org/2000/svg' width='" << W << "' height='" << H
      << "' font-family='sans-serif' font-size='12'>\n<rect width='100%' height='100%' "
         "fill='white'/>\n";
    s << "<text x='" << W / 2
      << "' y='24' text-anchor='middle' font-size='16'>Confectory: " << o.strategy
      << (o.ads ? " with adverts" : "") << (o.fast ? " (economy only)" : "") << "</text>\n";
    for (int d = 0; d <= decades; ++d) {
        double y = yCash(std::pow(10.0, d));
        s << "<line x1='" << L << "' x2='" << W - R << "' y1='" << y << "' y2='" << y
          << "' stroke='#ddd'/><text x='" << L - 6 << "' y='" << y + 4 << "' text-anchor='end'>1e"
          << d << "</text>\n";
    }
    double hours = tMax / 3600.0;
    double step = hours > 48 ? 24 : hours > 12 ? 2 : hours > 3 ? 1 : 0.25;
    for (double h = 0; h <= hours + 1e-9; h += step) {
        double xx = x(h * 3600);
        s << "<line x1='" << xx << "' x2='" << xx << "' y1='" << T << "' y2='" << H - B
          << "' stroke='#eee'/><text x='" << xx << "' y='" << H - B + 18
          << "' text-anchor='middle'>" << h << " h</text>\n";
    }
    for (int lv = 0; lv <= 3; ++lv)
        s << "<text x='" << W - R + 8 << "' y='" << yLevel(lv) + 4 << "' fill='#c0392b'>level "
          << lv + 1 << "</text>\n";
    s << "<polyline fill='none' stroke='#2e86c1' stroke-width='1.5' points='";
    for (auto& p : samples) s << x(p.t) << ',' << yCash(p.cash) << ' ';
    s << "'/>\n<polyline fill='none' stroke='#c0392b' stroke-width='2' points='";
    double prev = samples.empty() ? 0 : samples.front().level;
    for (auto& p : samples) {
        s << x(p.t) << ',' << yLevel(prev) << ' ' << x(p.t) << ',' << yLevel(p.level) << ' ';
        prev = p.level;
    }
    s << "'/>\n<rect x='" << L << "' y='" << T << "' width='" << W - L - R << "' height='"
      << H - T - B << "' fill='none' stroke='#333'/>\n";
    s << "<text x='" << L << "' y='" << H - 12
      << "' fill='#2e86c1'>cash (log scale)</text><text x='" << L + 140 << "' y='" << H - 12
      << "' fill='#c0392b'>level</text><text x='" << W - R << "' y='" << H - 12
      << "' text-anchor='end'>game time</text>\n</svg>\n";
    return s.str();
}

}  // namespace headless
