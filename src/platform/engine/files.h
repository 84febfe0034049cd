#pragma once
// Whole-file text reading and writing, and the per-user data directory.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/result.h"

namespace engine {

// Whether anything is at `path` (links followed): a folder, a FIFO or a device
// count too, so that reading it says what it is rather than passing it over.
bool FileExists(const std::filesystem::path& path);
// What is at `path` (links followed) when it is there and not a regular file:
// "a directory", "a FIFO", "a character device"...; nothing otherwise.
std::optional<std::string> NotRegularFile(const std::filesystem::path& path);
// A file larger than `maxBytes` is an error, found before it is read; so is an
// I/O error while reading (a read error, never a short text), and anything
// that is not a regular file (never waited on: a FIFO is not opened for long).
Result<std::string> ReadAllText(const std::filesystem::path& path,
                                size_t maxBytes = std::numeric_limits<size_t>::max());
// Creates or replaces the file. Not atomic: a crash midway leaves a partial file.
// Only a regular file is written: not through a final symbolic link, never a
// FIFO, device or folder (an error, and it is left alone).
Status WriteAllText(const std::filesystem::path& path, const std::string& text);
// Appends `text` to the file at `path`, created (0644) when missing. Only a
// regular file is written: a symbolic link, a FIFO (never waited on), a device
// or a folder there is an error naming the path, and is left alone. When the
// file would grow past `rotateAt` bytes it is first renamed to `path` + ".1"
// (replacing the old copy there) and a new one is begun.
Status AppendText(const std::filesystem::path& path, const std::string& text,
                  uint64_t rotateAt = std::numeric_limits<uint64_t>::max());
// Writes a temporary file beside the target, flushes it to disk and renames it
// over the target, so the target is always either the old or the new text.
// Success means the directory entry is on disk too. A target that is a
// symbolic link is replaced where it points, the link kept. The new file
// keeps the old one's permissions (0644 for a new one). Anything but a regular
// file there (a FIFO, a device, a folder) is an error and is left alone; so is
// a data directory whose lock (DataDirectoryLock) has been removed or replaced
// since it was taken. Errors name the target, never the temporary file.
Status WriteAllTextAtomic(const std::filesystem::path& path, const std::string& text);
// The same for a text that costs something to make: where `path` is held
// (HeldWrites, below) `make` runs only when the text is read back or written
// out, so a held file written many times makes its text once; elsewhere it
// runs at once. `make` must own everything it reads.
Status WriteAllTextAtomic(const std::filesystem::path& path, std::function<std::string()> make);

// While one lives, atomic writes of files inside `dir` are held in memory
// instead of going to disk (a throwaway data folder that is written many
// times a second): the writer's code and text are the same, reads and
// existence checks see the held text, and Flush (or the end of this) writes
// each held file once, atomically. Several may live at once (runs on several
// threads), each for its own folder; the first for a folder holds it.
class HeldWrites {
  public:
    explicit HeldWrites(const std::filesystem::path& dir);
    ~HeldWrites();
    HeldWrites(const HeldWrites&) = delete;
    HeldWrites& operator=(const HeldWrites&) = delete;
    // Writes what is held to disk and stops holding; the first error, if any.
    Status Flush();
    // Stops holding and drops what is held (a folder about to be removed).
    void Discard();
    size_t HeldWriteCount() const;
    // Whether any folder is held now.
    static bool AnyActive();

    // Internal: the file functions ask here first (under the holders' lock).
    bool Holds(const std::filesystem::path& path) const;
    // The held text, made now if it was held as a maker (nullptr: not held).
    const std::string* Find(const std::filesystem::path& path);
    void Put(const std::filesystem::path& path, std::string text);
    void Put(const std::filesystem::path& path, std::function<std::string()> make);

  private:
    struct File {
        std::filesystem::path path;
        std::string text;
        std::function<std::string()> make;  // set: the text is not made yet
    };
    File& Entry(const std::filesystem::path& path);
    void Release();
    std::filesystem::path dir_;
    bool active_ = false;
    std::vector<File> files_;
    size_t writes_ = 0;
};

// Where a write to `path` lands: the file a symbolic link names (followed to
// the end), else `path` itself.
std::filesystem::path WriteTarget(const std::filesystem::path& path);

// Rolling copies of the file a write to `path` lands on (see WriteTarget):
// TARGET.backup-1 (the newest) to TARGET.backup-`keep`. Rotate moves each one
// up a place, the oldest out, and makes the file as it is now the newest
// (a hard link, or a copy where links are not possible). Only regular files
// are moved or replaced; nothing happens to a path whose writes are held.
std::filesystem::path BackupPath(const std::filesystem::path& path, int n);
Status RotateBackups(const std::filesystem::path& path, int keep);

// Renames `from` to `to`, or to `to` with "-2", "-3"... (at the end, or
// before the extension) when that name is taken: nothing is ever replaced.
// The name it took.
Result<std::filesystem::path> RenameNoReplace(const std::filesystem::path& from,
                                              const std::filesystem::path& to,
                                              bool numberBeforeExtension = false);

// Renames the file a write to `path` lands on to TARGET + `suffix` (a number
// appended when that name is taken: nothing is ever replaced); the new name.
Result<std::filesystem::path> MoveAside(const std::filesystem::path& path,
                                        const std::string& suffix);

// Removes the temporary files WriteAllTextAtomic leaves for `path` when the
// process is killed midway; returns how many. Only for a caller that alone
// writes `path` (see DataDirectoryLock).
int RemoveStaleTemporaries(const std::filesystem::path& path);

// The save's name in a data directory.
inline constexpr const char* kSaveFileName = "data.json";

// An exclusive lock on a data directory for as long as this lives (flock on a
// lock file inside it), so two games never write one save.
class DataDirectoryLock {
  public:
    // The error names the directory and says it is in use. The lock file must
    // be a regular file (a symbolic link there is refused). When `dir`'s
    // save (`saveName` in it) is a link to a file in another folder, that
    // folder is locked too: two data directories sharing one save are one game.
    static Result<DataDirectoryLock> Acquire(const std::filesystem::path& dir,
                                             const std::string& saveName = kSaveFileName);
    DataDirectoryLock(DataDirectoryLock&& other) noexcept;
    DataDirectoryLock& operator=(DataDirectoryLock&& other) noexcept;
    DataDirectoryLock(const DataDirectoryLock&) = delete;
    DataDirectoryLock& operator=(const DataDirectoryLock&) = delete;
    ~DataDirectoryLock();

    static constexpr const char* kFileName = ".confectory.lock";

    // Ok while every folder locked still holds the very lock file taken (a
    // folder removed, or removed and made again, is an error naming it).
    Status StillHeld() const;

    // One locked folder: its lock file's descriptor and identity.
    struct Held {
        std::filesystem::path dir;
        int fd = -1;
        dev_t dev = 0;
        ino_t ino = 0;
    };

  private:
    DataDirectoryLock() = default;
    void Release();
    std::vector<Held> held_;
};

// The per-user folders below follow the base directory rules: an XDG_*
// variable that is empty or not an absolute path is ignored.

// The per-user settings folder: $XDG_CONFIG_HOME/confectory, else
// ~/.config/confectory.
std::filesystem::path DefaultConfigDirectory();

// The per-user data directory: an explicit override, else
// $XDG_DATA_HOME/confectory, else ~/.local/share/confectory.
std::filesystem::path DefaultDataDirectory();

// Where records that only the player's tools read (the analytics files) are
// kept: $XDG_STATE_HOME/confectory, else ~/.local/state/confectory.
std::filesystem::path DefaultStateDirectory();

// Makes sure `dir` exists and is a writable directory; the error says what is
// wrong, calling the directory `what`.
Status PrepareDataDirectory(const std::filesystem::path& dir,
                            const std::string& what = "data directory");

// A new, empty directory under the system's temporary folder, removed with
// everything in it when this goes away (hermetic headless runs). path() is
// empty when it could not be made.
class TempDirectory {
  public:
    explicit TempDirectory(const std::string& prefix = "confectory");
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace engine
