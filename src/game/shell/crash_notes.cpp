/*
 * Looks for a crash note in the data directory, reads it, renames it to a time-stamped name, logs
 * its text and trims the older kept notes. The notice to the player comes last and depends on the
 * rename. File errors end up in the log or are passed over, so a failed step does not stop the
 * later ones.
 */
#include "game/shell/crash_notes.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "game/shell/notice_board.h"
#include "platform/engine/engine.h"
#include "platform/engine/files.h"
#include "platform/engine/log.h"
#include "platform/engine/safe_json.h"
#include "platform/engine/wall_clock.h"
#include "platform/services/local.h"

namespace crash_notes {
namespace fs = std::filesystem;

namespace {

constexpr size_t kNoteMaxBytes = size_t{64} * 1024;
constexpr const char* kKeptPrefix = "crash_note-";

// When the note was written, as a file name's stamp.
std::string Stamp(const fs::path& note) {
    // The file's modification time, or the current time when it cannot be read.
    struct stat st {};
    const std::time_t when = ::stat(note.c_str(), &st) == 0 ? st.st_mtime : std::time(nullptr);
    return engine::WallClock::FileStamp(std::chrono::system_clock::from_time_t(when));
}

// The kept notes beyond the newest kCrashNotesKept go (their names sort by time).
void Prune(const fs::path& dir) {
    std::vector<fs::path> kept;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code kind;
        // symlink_status looks at the entry itself, so a link with a matching name is neither
        // counted nor removed.
        if (name.rfind(kKeptPrefix, 0) == 0 && it->path().extension() == ".txt" &&
            fs::is_regular_file(fs::symlink_status(it->path(), kind)))
            kept.push_back(it->path());
    }
    if (kept.size() <= kCrashNotesKept) return;
    std::sort(kept.begin(), kept.end());
    // With 7 notes kept and a limit of 5, indexes 0 and 1 go, which are the oldest after the sort.
    for (size_t i = 0; i + kCrashNotesKept < kept.size(); ++i) fs::remove(kept[i], ec);
}

}  // namespace

void ReportEarlierCrash() {
    engine::Engine* e = engine::Engine::CurrentOrNull();
    if (!e || e->dataDirectory.empty()) return;
    const fs::path note = e->dataDirectory / services::kCrashNoteFile;
    if (!engine::FileExists(note)) return;
    if (auto kind = engine::NotRegularFile(note)) {
        engine::Log::Error(note.string() + ": is " + *kind + ", not a crash note; left alone");
        return;
    }
    // Read before the rename, while `note` still names the file; a failed read puts its error in
    // place of the text, and the note is still moved.
    auto text = engine::ReadAllText(note, kNoteMaxBytes);
    const std::string body = text ? *text : "(not readable: " + text.error() + ")";
    auto kept = engine::RenameNoReplace(
        note, e->dataDirectory / (std::string(kKeptPrefix) + Stamp(note) + ".txt"), true);
    // The name comes from the rename's result; if that failed, the note is still under its first
    // name.
    std::string where = kept ? kept->filename().string() : note.filename().string();
    if (!kept) engine::Log::Error("Crash note not kept: " + kept.error());
    std::string oneLine = body;
    while (!oneLine.empty() && oneLine.back() == '\n') oneLine.pop_back();
    // Inner line breaks become bars so that the whole note fits one log entry: "a\nb\n" is logged
    // as "a|b".
    std::replace(oneLine.begin(), oneLine.end(), '\n', '|');
    engine::Log::Error("The last run closed unexpectedly (crash note " + where +
                       "): " + engine::EscapeBytes(oneLine));
    Prune(e->dataDirectory);
    // Only a note that moved is told of: the next start would tell it again.
    if (kept)
        NoticeBoard::Post(
            "The game closed unexpectedly last time.\nYour progress up to the last save is "
            "kept.\n(A note about it is in\n" +
            where + ")");
}

}  // namespace crash_notes
