/*
 * Turns the results of simulated runs into text tables, a CSV of quartiles and SVG charts, all
 * returned as strings. A single run goes through SummaryTable, and its CSV of samples through
 * RenderSvg. Several runs go through SpreadTable, and through SpreadCsv, whose output is the input
 * RenderSpreadSvg expects. Both charts end in Plot, which draws a band only where the quartiles
 * differ. The CSV column orders tie writers and readers together, so a change to one must be made
 * in the other. Samples must be in rising time order, because both Plot and SpreadCsv rely on it.
 */
#include "host/headless/sim_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <vector>

namespace headless {
namespace {

// Drops fractions of a second and lets the hours grow past 24: 3725.9 gives "1:02:05" and 90000
// gives "25:00:00". The value must be finite and fit an int, so callers turn infinity into a
// negative number first.
std::string Clock(double seconds) {
    // A negative time marks a level the run never got to.
    if (seconds < 0) return "not reached";
    char buf[32];
    int s = static_cast<int>(seconds);
    std::snprintf(buf, sizeof buf, "%d:%02d:%02d", s / 3600, (s / 60) % 60, s % 60);
    return buf;
}

// Days, hours and minutes of the wall clock: "2 d 03:15".
std::string Days(double seconds) {
    if (seconds < 0) return "not reached";
    char buf[40];
    // Whole seconds, in a wider type than Clock uses. 184500 s is 2 days, 3 hours and 15 minutes;
    // the seconds left over are not shown.
    auto s = static_cast<long long>(seconds);
    std::snprintf(buf, sizeof buf, "%lld d %02lld:%02lld", s / 86400, (s / 3600) % 24,
                  (s / 60) % 60);
    return buf;
}

// The three of the five CSV columns that the charts need.
struct Sample {
    double t, cash, level;
};

// Reads the samples of one run by column position, not by header name. Text with only a header, or
// none at all, gives an empty list.
std::vector<Sample> ParseCsv(const std::string& csv) {
    std::vector<Sample> out;
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        double t = 0, cash = 0, sell = 0, rate = 0, level = 0;
        // A line counts only if all five numbers were read, so blank or cut-off lines are skipped.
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
    // The value arrives as a std::string, so a caller may pass `buf` itself: the text is copied
    // into a temporary before this lambda overwrites the buffer.
    auto row = [&](const char* k, const std::string& v) {
        std::snprintf(buf, sizeof buf, "| %-31s | %12s |\n", k, v.c_str());
        s << buf;
    };
    // Levels count from 0 in the results and from 1 in the table. The loop starts at index 1, the
    // second level, and so prints levels 2 to 4.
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
    row("goals claimed", std::to_string(r.goalsClaimed));
    row("cash from goals", std::to_string(r.goalRewards));
    row("sessions", std::to_string(r.sessions));
    row("welcome panels collected", std::to_string(r.awayCollected));
    row("cash earned while away", std::to_string(r.awayEarned));
    for (int l = 1; l < 4; ++l) {
        std::string k = "level " + std::to_string(l + 1) + " on the wall clock";
        row(k.c_str(), Days(r.levelReachedOnDay[l]));
    }
    row("wall clock, first start to end", Days(r.calendarSeconds));
    std::snprintf(buf, sizeof buf, "%.1f s", r.player.reaction);
    row("player: seconds between looks", buf);
    std::snprintf(buf, sizeof buf, "%.0f %%", r.player.watchChance * 100.0);
    row("player: adverts watched", o.ads ? buf : "none offered");
    std::snprintf(buf, sizeof buf, "x %.2f", r.player.returnFactor);
    row("player: time between sessions", buf);
    row("cash at the end", std::to_string(r.finalCash));
    row("level at the end", std::to_string(r.finalLevel + 1));
    row("game time", Clock(r.gameSeconds));
    std::snprintf(buf, sizeof buf, "%.2f s", wall);
    row("wall time", buf);
    // A wall time of zero prints 0 instead of dividing by it.
    std::snprintf(buf, sizeof buf, "%.0f", wall > 0 ? r.gameSeconds / wall : 0.0);
    row("game seconds per wall second", buf);
    row("live scene objects at the end", std::to_string(r.liveObjects));
    return s.str();
}

namespace {

// One point of a plot: cash between lo and hi (lo == hi for one run) and the level.
struct PlotPoint {
    // Points are built by listing the values in this order, so a reordering here must be repeated
    // where they are pushed.
    double t, cashLo, cash, cashHi, level;
};

// Draws cash on a log scale and the level on a linear one over the same time axis. The margins
// leave an area of 750 by 390, and y grows downwards, hence the subtractions from H - B.
std::string Plot(const std::vector<PlotPoint>& samples, const SimulateOptions& o,
                 const std::string& title) {
    const double W = 900, H = 500, L = 80, R = 70, T = 50, B = 60;
    // The last sample is taken as the latest. The floor of 1 keeps x() from dividing by zero when
    // there are no samples or all are at time 0.
    double tMax = samples.empty() ? 1 : std::max(1.0, samples.back().t);
    // Starting at 10 gives at least one decade, so yCash never divides by zero. A peak of 2500 has
    // a logarithm of about 3.4 and gets an axis of 4 decades, up to 10000.
    double cashMax = 10;
    for (auto& p : samples) cashMax = std::max(cashMax, p.cashHi);
    double decades = std::ceil(std::log10(cashMax));
    auto x = [&](double t) { return L + (W - L - R) * t / tMax; };
    auto yCash = [&](double c) {
        // Cash below 1 is drawn on the bottom line, as the logarithm of 0 is minus infinity. With
        // 4 decades, 100 lands at 440 - 390 * 2 / 4 = 245.
        return H - B - (H - T - B) * std::log10(std::max(1.0, c)) / decades;
    };
    // Level index 0 sits on the bottom edge and index 3 on the top one.
    auto yLevel = [&](double lv) { return H - B - (H - T - B) * lv / 3.0; };
    std::ostringstream s;
    s << "<svg xmlns='http://www.w3.org/2000/svg' width='" << W << "' height='" << H
      << "' font-family='sans-serif' font-size='12'>\n<rect width='100%' height='100%' "
         "fill='white'/>\n";
    s << "<text x='" << W / 2 << "' y='24' text-anchor='middle' font-size='16'>" << title
      << o.strategy << (o.ads ? " with adverts" : "") << (o.fast ? " (economy only)" : "")
      << "</text>\n";
    for (int d = 0; d <= decades; ++d) {
        double y = yCash(std::pow(10.0, d));
        s << "<line x1='" << L << "' x2='" << W - R << "' y1='" << y << "' y2='" << y
          << "' stroke='#ddd'/><text x='" << L - 6 << "' y='" << y + 4 << "' text-anchor='end'>1e"
          << d << "</text>\n";
    }
    double hours = tMax / 3600.0;
    // Hours between the vertical lines, widened for longer runs: a 10 h run gets one every hour, a
    // 60 h run one a day.
    double step = hours > 48 ? 24 : hours > 12 ? 2 : hours > 3 ? 1 : 0.25;
    // The small tolerance keeps the last line when rounding leaves h just above the end.
    for (double h = 0; h <= hours + 1e-9; h += step) {
        double xx = x(h * 3600);
        s << "<line x1='" << xx << "' x2='" << xx << "' y1='" << T << "' y2='" << H - B
          << "' stroke='#eee'/><text x='" << xx << "' y='" << H - B + 18
          << "' text-anchor='middle'>" << h << " h</text>\n";
    }
    for (int lv = 0; lv <= 3; ++lv)
        s << "<text x='" << W - R + 8 << "' y='" << yLevel(lv) + 4 << "' fill='#c0392b'>level "
          << lv + 1 << "</text>\n";
    bool band = std::any_of(samples.begin(), samples.end(),
                            [](const PlotPoint& p) { return p.cashLo != p.cashHi; });
    if (band) {
        // The quartiles' band: along the third quartile, back along the first.
        s << "<polygon fill='#aed6f1' stroke='none' points='";
        for (auto& p : samples) s << x(p.t) << ',' << yCash(p.cashHi) << ' ';
        for (auto it = samples.rbegin(); it != samples.rend(); ++it)
            s << x(it->t) << ',' << yCash(it->cashLo) << ' ';
        s << "'/>\n";
    }
    s << "<polyline fill='none' stroke='#2e86c1' stroke-width='1.5' points='";
    for (auto& p : samples) s << x(p.t) << ',' << yCash(p.cash) << ' ';
    s << "'/>\n<polyline fill='none' stroke='#c0392b' stroke-width='2' points='";
    // The level is drawn as steps: each sample adds a point at the old level and one at the new,
    // both at its own time. Joining the samples directly would slope the line between levels.
    double prev = samples.empty() ? 0 : samples.front().level;
    for (auto& p : samples) {
        s << x(p.t) << ',' << yLevel(prev) << ' ' << x(p.t) << ',' << yLevel(p.level) << ' ';
        prev = p.level;
    }
    s << "'/>\n<rect x='" << L << "' y='" << T << "' width='" << W - L - R << "' height='"
      << H - T - B << "' fill='none' stroke='#333'/>\n";
    s << "<text x='" << L << "' y='" << H - 12 << "' fill='#2e86c1'>"
      << (band ? "cash (log scale): median, band from first to third quartile" : "cash (log scale)")
      << "</text><text x='" << (band ? L + 400 : L + 140) << "' y='" << H - 12
      << "' fill='#c0392b'>level" << (band ? " (median)" : "") << "</text><text x='" << W - R
      << "' y='" << H - 12 << "' text-anchor='end'>game time</text>\n</svg>\n";
    return s.str();
}

// The value below which a fraction q of the sorted values lie, between neighbours.
double Quantile(const std::vector<double>& sorted, double q) {
    // Must come first: size() - 1 would wrap around on an empty list.
    if (sorted.empty()) return 0;
    // A fractional position in the list. For 10, 20, 30, 40 and q = 0.25 it is 0.75, which gives
    // 10 + 0.75 * 10 = 17.5.
    double h = q * static_cast<double>(sorted.size() - 1);
    auto lo = static_cast<size_t>(std::floor(h));
    // Stays on the last element when q is 1 or there is a single value.
    size_t hi = std::min(lo + 1, sorted.size() - 1);
    double f = h - static_cast<double>(lo);
    // Never reached is infinite: a quantile that leans on it is never reached too.
    if (f == 0 || std::isinf(sorted[lo])) return sorted[lo];
    // Here only the upper neighbour can be infinite. Two infinite ones have returned above, as
    // their difference would be NaN. For times 100, 200 and never, the median is 200 and the third
    // quartile is never.
    if (std::isinf(sorted[hi])) return sorted[hi];
    return sorted[lo] + f * (sorted[hi] - sorted[lo]);
}

struct Spread {
    double min, q1, median, q3, max;
};
// Takes its own copy, since it has to sort and callers keep their order.
Spread SpreadOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // No values give zeros; front() and back() need at least one element.
    if (v.empty()) return {0, 0, 0, 0, 0};
    return {v.front(), Quantile(v, 0.25), Quantile(v, 0.5), Quantile(v, 0.75), v.back()};
}

}  // namespace

// The same cash goes in as low, middle and high, so Plot finds no band and draws a plain line.
std::string RenderSvg(const std::string& csv, const SimulateOptions& o) {
    std::vector<PlotPoint> points;
    for (auto& p : ParseCsv(csv)) points.push_back({p.t, p.cash, p.cash, p.cash, p.level});
    return Plot(points, o, "Confectory: ");
}

std::string SpreadTable(const std::vector<RunOutcome>& runs, const SimulateOptions& o) {
    std::ostringstream s;
    char buf[200];
    s << "strategy " << o.strategy << (o.ads ? " with adverts" : " without adverts")
      << (o.fast ? ", economy only" : ", full simulation") << ", " << runs.size() << " runs (seeds";
    // Lists at most eight seeds, to keep the heading short; the number of runs is printed in full.
    for (size_t i = 0; i < runs.size() && i < 8; ++i) s << ' ' << runs[i].seed;
    if (runs.size() > 8) s << " ...";
    s << ")\n\n";
    s << "| measure                         |          min |   1st quart. |       median |   3rd "
         "quart. |          max |\n|---------------------------------|--------------|-----------"
         "---|--------------|--------------|--------------|\n";
    enum class Kind { Clock, Count };
    // `get` picks one number from a run's result, and the row shows how that number spreads over
    // the runs. Each row is sorted on its own, so a column does not describe one particular run.
    auto row = [&](const std::string& name, Kind kind, auto get) {
        std::vector<double> v;
        v.reserve(runs.size());
        for (auto& r : runs) v.push_back(get(r.result));
        Spread sp = SpreadOf(std::move(v));
        auto text = [&](double x) {
            // Turns infinity back into the negative mark that Clock prints as "not reached";
            // converting infinity to an int would be undefined.
            if (kind == Kind::Clock) return Clock(std::isinf(x) ? -1 : x);
            char n[32];
            std::snprintf(n, sizeof n, "%.0f", x);
            return std::string(n);
        };
        std::snprintf(buf, sizeof buf, "| %-31s | %12s | %12s | %12s | %12s | %12s |\n",
                      name.c_str(), text(sp.min).c_str(), text(sp.q1).c_str(),
                      text(sp.median).c_str(), text(sp.q3).c_str(), text(sp.max).c_str());
        s << buf;
    };
    // Infinity sorts after every real time, so runs that missed a level push the quartiles later.
    // Left at their negative mark, they would sort first and look like the fastest.
    const double never = std::numeric_limits<double>::infinity();
    for (int l = 1; l < 4; ++l)
        row("level " + std::to_string(l + 1) + " opened at", Kind::Clock,
            [l, never](const SimResult& r) {
                return r.levelReachedAt[l] < 0 ? never : r.levelReachedAt[l];
            });
    // Takes a pointer to a member, so counters of different integer types share one path through
    // double.
    auto count = [&](const char* name, auto member) {
        row(name, Kind::Count,
            [member](const SimResult& r) { return static_cast<double>(r.*member); });
    };
    count("machines bought", &SimResult::added);
    count("merges", &SimResult::merged);
    count("investments", &SimResult::invested);
    count("levels bought", &SimResult::levelsBought);
    count("sales", &SimResult::sales);
    count("rewarded adverts watched", &SimResult::rewardedWatched);
    count("interstitials closed", &SimResult::interstitialsClosed);
    row("longest wait for a purchase", Kind::Clock,
        [](const SimResult& r) { return r.longestWaitForPurchase; });
    row("longest stall (none affordable)", Kind::Clock,
        [](const SimResult& r) { return r.longestStall; });
    count("cash earned by sales", &SimResult::totalEarned);
    count("goals claimed", &SimResult::goalsClaimed);
    count("cash earned while away", &SimResult::awayEarned);
    for (int l = 1; l < 4; ++l)
        row("level " + std::to_string(l + 1) + " on the wall clock (h)", Kind::Clock,
            [l, never](const SimResult& r) {
                return r.levelReachedOnDay[l] < 0 ? never : r.levelReachedOnDay[l];
            });
    row("player: seconds between looks", Kind::Count,
        [](const SimResult& r) { return r.player.reaction; });
    row("player: % of adverts watched", Kind::Count,
        [](const SimResult& r) { return r.player.watchChance * 100.0; });
    count("cash at the end", &SimResult::finalCash);
    row("level at the end", Kind::Count,
        [](const SimResult& r) { return static_cast<double>(r.finalLevel + 1); });
    row("game time", Kind::Clock, [](const SimResult& r) { return r.gameSeconds; });
    count("live scene objects at the end", &SimResult::liveObjects);
    return s.str();
}

// Puts runs sampled at their own times on a common 30 s grid, then writes the quartiles across the
// runs for each grid time.
std::string SpreadCsv(const std::vector<RunOutcome>& runs) {
    std::vector<std::vector<Sample>> samples;
    double tMax = 0;
    for (auto& r : runs) {
        samples.push_back(ParseCsv(r.csv));
        if (!samples.back().empty()) tMax = std::max(tMax, samples.back().back().t);
    }
    std::ostringstream s;
    s << "game_seconds,cash_q1,cash_median,cash_q3,level_q1,level_median,level_q3\n";
    // One position per run, kept between grid times. Since time only rises, it moves forward only
    // and each run is walked once.
    std::vector<size_t> at(samples.size(), 0);
    // Stops at the last multiple of 30 not past the longest run: with 100 s the rows are 0, 30, 60
    // and 90.
    for (double g = 0; g <= tMax; g += 30.0) {
        // Each run's latest sample at or before this time.
        std::vector<double> cash, level;
        for (size_t i = 0; i < samples.size(); ++i) {
            auto& run = samples[i];
            while (at[i] + 1 < run.size() && run[at[i] + 1].t <= g) ++at[i];
            // A run counts from its first sample on. One that ended early keeps counting with its
            // last sample, so it still weighs in the later quartiles.
            if (run.empty() || run[at[i]].t > g) continue;
            cash.push_back(run[at[i]].cash);
            level.push_back(run[at[i]].level);
        }
        if (cash.empty()) continue;
        // Cash and level are ranked separately, so the two medians in a row may come from
        // different runs.
        Spread c = SpreadOf(cash), l = SpreadOf(level);
        char buf[200];
        std::snprintf(buf, sizeof buf, "%.0f,%.1f,%.1f,%.1f,%.2f,%.2f,%.2f\n", g, c.q1, c.median,
                      c.q3, l.q1, l.median, l.q3);
        s << buf;
    }
    return s.str();
}

// Reads the rows SpreadCsv wrote. The level's quartiles are parsed to reach and check the columns,
// but only its median is drawn.
std::string RenderSpreadSvg(const std::string& spreadCsv, const SimulateOptions& o) {
    std::vector<PlotPoint> points;
    std::istringstream in(spreadCsv);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        double t, c1, c2, c3, l1, l2, l3;
        // The variables start without values, so a point is added only when all seven were read.
        if (std::sscanf(line.c_str(), "%lf,%lf,%lf,%lf,%lf,%lf,%lf", &t, &c1, &c2, &c3, &l1, &l2,
                        &l3) == 7)
            points.push_back({t, c1, c2, c3, l2});
    }
    return Plot(points, o, "Confectory, spread of the runs: ");
}

}  // namespace headless
