#pragma once
// Whole-file text reading and writing, and the per-user data directory.
#include <filesystem>
#include <string>

#include "platform/engine/result.h"

namespace engine {

bool FileExists(const std::filesystem::path& path);
Result<std::string> ReadAllText(const std::filesystem::path& path);
// Creates or replaces the file. Not atomic: a crash midway leaves a partial file.
Status WriteAllText(const std::filesystem::path& path, const std::string& text);
// Writes a temporary file beside the target, flushes it to disk and renames it
// over the target, so the target is always either the old or the new text.
Status WriteAllTextAtomic(const std::filesystem::path& path, const std::string& text);

// The per-user data directory: an explicit override, else
// $XDG_DATA_HOME/confectory, else ~/.local/share/confectory.
std::filesystem::path DefaultDataDirectory();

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
