/*
 * Installs scripted services in the runner's engine and lets a script steer them: adverts, the
 * analytics dependency status and remote config values. Commands change the services, and dump
 * members take out what they recorded. A frame hook gives the services a turn after each frame,
 * and a pause source lets them hold the game still. All of these closures share ownership of one
 * services object.
 */
#include <memory>

#include "host/headless/bindings.h"
#include "host/headless/runner.h"
#include "platform/services/local.h"

namespace headless {
namespace {

// The count includes the subcommand: `ads fill on` arrives as `fill` and `on`, so that form
// expects 2.
void Expect(const Runner::Args& args, size_t count, const char* usage) {
    if (args.size() != count) throw ScriptError(std::string("usage: ") + usage);
}

services::AdFormat ParseFormat(const std::string& word) {
    services::AdFormat f;
    if (!services::ParseAdFormat(word, f))
        throw ScriptError("unknown advert format '" + word +
                          "' (expected banner, mrec, interstitial, rewarded or appopen)");
    return f;
}

// Picks the action by the first word. Words and numbers are checked before the service is called,
// so a malformed line changes nothing. A false result from the service becomes a script error.
void AdsCommand(services::ScriptedServices& s, const Runner::Args& args) {
    if (args.empty())
        throw ScriptError(
            "usage: ads fill on|off | reward | close | display-fail | "
            "revenue FORMAT NETWORK VALUE | click FORMAT NETWORK");
    const std::string& what = args[0];
    if (what == "fill") {
        Expect(args, 2, "ads fill on|off");
        if (args[1] != "on" && args[1] != "off")
            throw ScriptError("expected on or off, got '" + args[1] + "'");
        s.ads.SetFill(args[1] == "on");
    } else if (what == "reward") {
        Expect(args, 1, "ads reward");
        // Asked first, so that no advert at all and an advert of the wrong format get different
        // messages.
        if (!s.ads.OnScreen()) throw ScriptError("ads reward: no full-screen advert is on screen");
        if (!s.ads.GrantReward())
            throw ScriptError("ads reward: the advert on screen is not a rewarded advert");
    } else if (what == "close") {
        Expect(args, 1, "ads close");
        if (!s.ads.Close()) throw ScriptError("ads close: no full-screen advert is on screen");
    } else if (what == "display-fail") {
        Expect(args, 1, "ads display-fail");
        s.ads.FailNextDisplay();
    } else if (what == "revenue") {
        Expect(args, 4, "ads revenue FORMAT NETWORK VALUE");
        auto format = ParseFormat(args[1]);
        double value = Runner::ParseNumber(args[3]);
        s.ads.ReportRevenue(format, args[2], value);
    } else if (what == "click") {
        Expect(args, 3, "ads click FORMAT NETWORK");
        s.ads.ReportClick(ParseFormat(args[1]), args[2]);
    } else {
        throw ScriptError("unknown ads command '" + what + "'");
    }
}

}  // namespace

void BindServices(Runner& runner) {
    // Owned by the runner's commands and hooks: it lives as long as they do.
    std::shared_ptr<services::ScriptedServices> s = services::InstallScripted(runner.engine());

    runner.AddCommand("ads", [s](Runner&, const Runner::Args& args) { AdsCommand(*s, args); });
    runner.AddCommand("analytics", [s](Runner&, const Runner::Args& args) {
        if (args.size() != 2 || args[0] != "deps")
            throw ScriptError("usage: analytics deps STATUS");
        // The word `available` is translated to the service's own constant; other words are passed
        // on as the status itself.
        s->eventAnalytics.SetDependencyStatus(
            args[1] == "available" ? services::DependencyStatus::kAvailable : args[1]);
    });
    runner.AddCommand("remote", [s](Runner&, const Runner::Args& args) {
        Expect(args, 2, "remote KEY VALUE");
        s->remoteConfig.SetRemoteValue(args[0], args[1]);
    });
    runner.AddCommand("remote-fetch", [s](Runner&, const Runner::Args& args) {
        Expect(args, 1, "remote-fetch success|error|throttled|pending|canceled");
        services::FetchScript outcome;
        if (!services::ParseFetchScript(args[0], outcome))
            throw ScriptError("unknown fetch outcome '" + args[0] +
                              "' (expected success, error, throttled, pending or canceled)");
        s->remoteConfig.SetFetchOutcome(outcome);
    });

    // The second function takes the same records and throws them away, for when the runner drains
    // instead of dumping. The ads and haptics members below work the same way.
    runner.AddDumpMember(
        "analytics", [s](Runner&) { return Json(s->TakeAnalytics()); },
        [s](Runner&) { (void)s->TakeAnalytics(); });
    runner.AddDumpMember(
        "ads", [s](Runner&) { return Json(s->TakeAds()); }, [s](Runner&) { (void)s->TakeAds(); });
    runner.AddDumpMember(
        "haptics", [s](Runner&) { return Json(s->TakeHaptics()); },
        [s](Runner&) { (void)s->TakeHaptics(); });

    // One switch covers both the analytics log and the record of advert calls.
    runner.AddRecordsSwitch([s](bool keep) {
        s->analyticsLog.SetKept(keep);
        s->ads.Calls().SetKept(keep);
    });
    runner.AddFrameHook([s](Runner&) { s->AfterFrame(); });
    // Asked before a frame is stepped; while it returns true, the runner steps that frame as
    // paused.
    runner.AddPauseSource([s] { return s->Paused(); });
}

}  // namespace headless
