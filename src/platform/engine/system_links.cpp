/*
 * Admits only store page links and passes them to the opener installed for the current run, or to
 * a per-run list when there is none. The mutable state is one LinkState in the session, so calls
 * that touch it need an engine on this thread, while the link and identifier checks depend on
 * their argument alone. Recorded links can be read whole or taken in batches.
 */
#include "platform/engine/system_links.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include "platform/engine/log.h"
#include "platform/engine/session.h"

namespace engine {

namespace {

// The run's opener and what the recording opener was given.
struct LinkState {
    SystemLinks::Opener opener;
    std::vector<std::string> recorded;
    // Index of the first recorded link not yet returned by TakeRecorded; the list itself is not
    // trimmed, so Recorded still shows everything.
    size_t taken = 0;
    bool storePages = true;
};

LinkState& State() {
    return Session::Current().Get<LinkState>();
}

bool Record(const std::string& url) {
    State().recorded.push_back(url);
    return true;
}

// The cast matters: a negative char passed to isalpha is undefined behaviour.
bool IsNameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}
bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

}  // namespace

bool SystemLinks::IsPackageIdentifier(const std::string& id) {
    if (id.empty() || id.size() > 255) return false;
    int names = 0;
    size_t i = 0;
    for (;;) {
        // One name: a letter, then letters, digits or '_'.
        if (i >= id.size() || !IsNameStart(id[i])) return false;
        ++i;
        while (i < id.size() && IsNameChar(id[i])) ++i;
        ++names;
        // "com.game" ends here with two names and passes, "com" ends with one and fails, and
        // "com." fails at the top because no letter follows the dot.
        if (i == id.size()) return names >= 2;
        if (id[i] != '.') return false;
        ++i;
    }
}

bool SystemLinks::IsStorePageLink(const std::string& url) {
    const std::string prefix = kStorePagePrefix;
    return url.size() > prefix.size() && url.compare(0, prefix.size(), prefix) == 0 &&
           IsPackageIdentifier(url.substr(prefix.size()));
}

std::string SystemLinks::StorePageLink(const std::string& packageIdentifier) {
    return kStorePagePrefix + packageIdentifier;
}

bool SystemLinks::OpenURL(const std::string& url) {
    if (!IsStorePageLink(url)) {
        Log::Error("Refused to open a link that is not a store page link");
        return false;
    }
    // Works on a copy, so an opener that installs another one does not destroy the function being
    // run.
    Opener opener = State().opener;
    if (!opener) return Record(url);
    return opener(url);
}

void SystemLinks::SetOpener(Opener opener) {
    State().opener = std::move(opener);
}

void SystemLinks::UseRecordingOpener() {
    // An empty opener is what sends OpenURL to Record.
    SetOpener(nullptr);
}

bool SystemLinks::DesktopOpener(const std::string& url) {
    // Fork twice so the opener is adopted by init and never left as a zombie;
    // exec directly, so the link is one argument and no shell reads it.
    pid_t child = fork();
    if (child < 0) {
        Log::Error("Could not start the link opener");
        return false;
    }
    if (child == 0) {
        pid_t grandchild = fork();
        if (grandchild == 0) {
            execlp("xdg-open", "xdg-open", url.c_str(), static_cast<char*>(nullptr));
            // Reached only when exec fails. _exit skips the exit handlers and buffered output
            // inherited from the parent, which would otherwise run or be written twice.
            _exit(127);
        }
        _exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    pid_t waited = -1;
    // A signal can interrupt the wait before the child is reaped, so EINTR means try again.
    do {
        waited = waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        Log::Error("Could not start the link opener");
        return false;
    }
    return true;
}

void SystemLinks::SetStorePagesAvailable(bool available) {
    State().storePages = available;
}

bool SystemLinks::StorePagesAvailable() {
    return State().storePages;
}

const std::vector<std::string>& SystemLinks::Recorded() {
    return State().recorded;
}

std::vector<std::string> SystemLinks::TakeRecorded() {
    LinkState& s = State();
    std::vector<std::string> out(s.recorded.begin() + static_cast<std::ptrdiff_t>(s.taken),
                                 s.recorded.end());
    s.taken = s.recorded.size();
    return out;
}

}  // namespace engine
