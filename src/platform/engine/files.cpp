#include "platform/engine/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <system_error>

namespace engine {
namespace fs = std::filesystem;

namespace {
std::string Describe(const fs::path& path, const std::string& what) {
    return path.string() + ": " + what;
}
std::string ErrnoText() {
    return std::strerror(errno);
}
}  // namespace

namespace {
// The holders now alive (runs on several threads hold a folder each).
std::mutex g_heldMutex;
std::vector<HeldWrites*> g_held;

HeldWrites* HolderOf(const fs::path& path) {
    for (HeldWrites* h : g_held)
        if (h->Holds(path)) return h;
    return nullptr;
}
}  // namespace

HeldWrites::HeldWrites(const fs::path& dir) : dir_(dir.lexically_normal()) {
    if (!dir_.has_filename()) dir_ = dir_.parent_path();  // "a/b/" as "a/b"
    std::lock_guard lock(g_heldMutex);
    if (!HolderOf(dir_ / "x")) {
        g_held.push_back(this);
        active_ = true;
    }
}

HeldWrites::~HeldWrites() {
    (void)Flush();
}

bool HeldWrites::AnyActive() {
    std::lock_guard lock(g_heldMutex);
    return !g_held.empty();
}

bool HeldWrites::Holds(const fs::path& path) const {
    return path.lexically_normal().parent_path() == dir_;
}

namespace {
// Makes a held file's text from its maker, if it has one (a maker that
// throws stays, so the flush meets the error too).
void Make(std::string& text, std::function<std::string()>& make) {
    if (!make) return;
    text = make();
    make = nullptr;
}
}  // namespace

const std::string* HeldWrites::Find(const fs::path& path) {
    for (File& f : files_)
        if (f.path == path) {
            Make(f.text, f.make);
            return &f.text;
        }
    return nullptr;
}

HeldWrites::File& HeldWrites::Entry(const fs::path& path) {
    ++writes_;
    for (File& f : files_)
        if (f.path == path) return f;
    return files_.emplace_back(File{path, {}, nullptr});
}

void HeldWrites::Put(const fs::path& path, std::string text) {
    File& f = Entry(path);
    f.text = std::move(text);
    f.make = nullptr;
}

void HeldWrites::Put(const fs::path& path, std::function<std::string()> make) {
    File& f = Entry(path);
    f.text.clear();
    f.make = std::move(make);
}

size_t HeldWrites::HeldWriteCount() const {
    std::lock_guard lock(g_heldMutex);
    return writes_;
}

void HeldWrites::Release() {
    std::lock_guard lock(g_heldMutex);
    if (active_) std::erase(g_held, this);
    active_ = false;
}

void HeldWrites::Discard() {
    Release();
    files_.clear();
}

Status HeldWrites::Flush() {
    if (!active_) return Status::Ok();
    Release();
    Status first = Status::Ok();
    for (File& f : files_) {
        Status s = Status::Ok();
        try {
            Make(f.text, f.make);
            s = WriteAllTextAtomic(f.path, f.text);
        } catch (const std::exception& e) {
            s = Error{Describe(f.path, e.what())};
        }
        if (!s.ok() && first.ok()) first = s;
    }
    files_.clear();
    return first;
}

// The held text of `path`, copied out under the lock; empty when not held.
static std::optional<std::string> HeldText(const fs::path& path) {
    std::lock_guard lock(g_heldMutex);
    if (g_held.empty()) return std::nullopt;
    HeldWrites* h = HolderOf(path);
    const std::string* text = nullptr;
    try {
        text = h ? h->Find(path) : nullptr;
    } catch (const std::exception&) {
        // A maker that failed leaves the file as if never written.
    }
    if (!text) return std::nullopt;
    return *text;
}

bool FileExists(const fs::path& path) {
    if (HeldText(path)) return true;
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

Result<std::string> ReadAllText(const fs::path& path, size_t maxBytes) {
    if (auto held = HeldText(path)) {
        if (held->size() > maxBytes)
            return Error{Describe(path, std::to_string(held->size()) + " bytes, more than the " +
                                            std::to_string(maxBytes) + " allowed; not read")};
        return std::move(*held);
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Error{Describe(path, "cannot open for reading: " + ErrnoText())};
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return Error{Describe(path, "read error: " + ErrnoText())};
    if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > maxBytes)
        return Error{Describe(path, std::to_string(st.st_size) + " bytes, more than the " +
                                        std::to_string(maxBytes) + " allowed; not read")};
    std::string text;
    char buf[65536];
    while (true) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Error{Describe(path, "read error: " + ErrnoText())};
        }
        if (n == 0) break;
        if (text.size() + static_cast<size_t>(n) > maxBytes)
            return Error{
                Describe(path, "more than " + std::to_string(maxBytes) + " bytes; not read")};
        text.append(buf, static_cast<size_t>(n));
    }
    return text;
}

Status WriteAllText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return Error{Describe(path, "cannot open for writing: " + ErrnoText())};
    out << text;
    out.flush();
    if (!out) return Error{Describe(path, "write failed")};
    return Status::Ok();
}

namespace {
Status WriteFd(int fd, const std::string& text, const fs::path& target) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Error{Describe(target, "write failed: " + ErrnoText())};
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) return Error{Describe(target, "flush to disk failed: " + ErrnoText())};
    return Status::Ok();
}

// Where a write to `path` lands: the file a symbolic link names (followed to
// the end), else `path` itself.
fs::path WriteTarget(const fs::path& path) {
    std::error_code ec;
    fs::path target = path;
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(target, ec)); ++hops) {
        fs::path next = fs::read_symlink(target, ec);
        if (ec) break;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return target;
}

std::string TemporaryPrefix(const fs::path& target) {
    return "." + target.filename().string() + ".";
}
}  // namespace

Status WriteAllTextAtomic(const fs::path& path, std::function<std::string()> make) {
    {
        std::lock_guard lock(g_heldMutex);
        if (HeldWrites* h = g_held.empty() ? nullptr : HolderOf(path)) {
            h->Put(path, std::move(make));
            return Status::Ok();
        }
    }
    return WriteAllTextAtomic(path, make());
}

Status WriteAllTextAtomic(const fs::path& path, const std::string& text) {
    {
        std::lock_guard lock(g_heldMutex);
        if (HeldWrites* h = g_held.empty() ? nullptr : HolderOf(path)) {
            h->Put(path, text);
            return Status::Ok();
        }
    }
    const fs::path target = WriteTarget(path);
    fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::string pattern = (dir / (TemporaryPrefix(target) + "XXXXXX")).string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return Error{Describe(path, "cannot create a temporary file beside it: " + ErrnoText())};
    fs::path tmp = pattern;
    Status written = WriteFd(fd, text, path);
    if (::close(fd) != 0 && written.ok())
        written = Error{Describe(path, "close failed: " + ErrnoText())};
    if (!written.ok()) {
        ::unlink(tmp.c_str());
        return written;
    }
    ::chmod(tmp.c_str(), 0644);
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        std::string why = ErrnoText();
        ::unlink(tmp.c_str());
        return Error{Describe(path, "cannot replace: " + why)};
    }
    // The rename is only durable once the directory is on disk.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return Error{Describe(path, "cannot open its folder to flush it: " + ErrnoText())};
    int synced = ::fsync(dfd);
    std::string why = synced != 0 ? ErrnoText() : std::string();
    ::close(dfd);
    if (synced != 0) return Error{Describe(path, "flush of its folder to disk failed: " + why)};
    return Status::Ok();
}

int RemoveStaleTemporaries(const fs::path& path) {
    const fs::path target = WriteTarget(path);
    const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const std::string prefix = TemporaryPrefix(target);
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // mkstemp's six characters after the prefix.
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::error_code kind;
        if (!fs::is_regular_file(fs::symlink_status(it->path(), kind))) continue;
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

Result<DataDirectoryLock> DataDirectoryLock::Acquire(const fs::path& dir) {
    const fs::path file = dir / kFileName;
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return Error{Describe(dir, "cannot open the lock file: " + ErrnoText())};
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        std::string why = errno == EWOULDBLOCK
                              ? "another Confectory game is using this data directory"
                              : "cannot lock the data directory: " + ErrnoText();
        ::close(fd);
        return Error{Describe(dir, why)};
    }
    return DataDirectoryLock(fd);
}

DataDirectoryLock::DataDirectoryLock(DataDirectoryLock&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

DataDirectoryLock& DataDirectoryLock::operator=(DataDirectoryLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

DataDirectoryLock::~DataDirectoryLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

fs::path DefaultDataDirectory() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return fs::path(xdg) / "confectory";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "confectory";
    return fs::current_path() / "confectory-data";
}

fs::path DefaultConfigDirectory() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return fs::path(xdg) / "confectory";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".config" / "confectory";
    return fs::current_path() / "confectory-config";
}

fs::path DefaultStateDirectory() {
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg)
        return fs::path(xdg) / "confectory";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "state" / "confectory";
    return fs::current_path() / "confectory-state";
}

Status PrepareDataDirectory(const fs::path& dir, const std::string& what) {
    std::error_code ec;
    if (fs::exists(dir, ec)) {
        if (!fs::is_directory(dir, ec)) return Error{Describe(dir, what + " is not a directory")};
    } else {
        fs::create_directories(dir, ec);
        if (ec) return Error{Describe(dir, "cannot create " + what + ": " + ec.message())};
    }
    if (::access(dir.c_str(), W_OK | X_OK) != 0)
        return Error{Describe(dir, what + " is not writable: " + ErrnoText())};
    return Status::Ok();
}

TempDirectory::TempDirectory(const std::string& prefix) {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
}

TempDirectory::~TempDirectory() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
}

}  // namespace engine
