#pragma once
// Whole-file text reading and writing, and the per-user data directory.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/result.h"

namespace engine {

bool FileExists(const std::filesystem::path& path);
// A file larger than `maxBytes` is an error, found before it is read; so is an
// I/O error while reading (a read error, never a short text).
Result<std::string> ReadAllText(const std::filesystem::path& path,
                                size_t maxBytes = std::numeric_limits<size_t>::max());
// Creates or replaces the file. Not atomic: a crash midway leaves a partial file.
Status WriteAllText(const std::filesystem::path& path, const std::string& text);
// Writes a temporary file beside the target, flushes it to disk and renames it
// over the target, so the target is always either the old or the new text.
// Success means the directory entry is on disk too. A target that is a
// symbolic link is replaced where it points, the link kept. Errors name the
// target, never the temporary file.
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

// Removes the temporary files WriteAllTextAtomic leaves for `path` when the
// process is killed midway; returns how many. Only for a caller that alone
// writes `path` (see DataDirectoryLock).
int RemoveStaleTemporaries(const std::filesystem::path& path);

// An exclusive lock on a data directory for as long as this lives (flock on a
// lock file inside it), so two games never write one save.
class DataDirectoryLock {
  public:
    // The error names the directory and says it is in use.
    static Result<DataDirectoryLock> Acquire(const std::filesystem::path& dir);
    DataDirectoryLock(DataDirectoryLock&& other) noexcept;
    DataDirectoryLock& operator=(DataDirectoryLock&& other) noexcept;
    DataDirectoryLock(const DataDirectoryLock&) = delete;
    DataDirectoryLock& operator=(const DataDirectoryLock&) = delete;
    ~DataDirectoryLock();

    static constexpr const char* kFileName = ".confectory.lock";

  private:
    explicit DataDirectoryLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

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
