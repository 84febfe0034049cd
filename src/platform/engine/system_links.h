#pragma once
// Opening a link with the system. Only store-page links of the form
// "market://details?id=" + a package identifier are accepted; anything else is
// refused with a log line, so no outside text ever reaches the system opener.
#include <functional>
#include <string>
#include <vector>

namespace engine {

class SystemLinks {
  public:
    static constexpr const char* kStorePagePrefix = "market://details?id=";

    // Hands the link to the installed opener. False when refused or not opened.
    static bool OpenURL(const std::string& url);
    // "market://details?id=" followed by a well-formed package identifier.
    static bool IsStorePageLink(const std::string& url);
    // Dot-separated names, each a letter followed by letters, digits or '_', at least two.
    static bool IsPackageIdentifier(const std::string& id);
    static std::string StorePageLink(const std::string& packageIdentifier);

    // The run's opener: returns whether it opened the link. The default records the
    // link and opens nothing (tests, the headless runner); the desktop host
    // installs DesktopOpener.
    using Opener = std::function<bool(const std::string&)>;
    static void SetOpener(Opener opener);
    static void UseRecordingOpener();
    // Starts xdg-open with the link as its one argument (no shell), detached.
    static bool DesktopOpener(const std::string& url);

    // Whether store pages can be shown here at all: a desktop has no store app,
    // so its controls that lead there say so instead of doing nothing.
    static void SetStorePagesAvailable(bool available);
    static bool StorePagesAvailable();

    // Links the recording opener was given, oldest first.
    static const std::vector<std::string>& Recorded();
    // The links recorded since the previous call.
    static std::vector<std::string> TakeRecorded();
};

}  // namespace engine
