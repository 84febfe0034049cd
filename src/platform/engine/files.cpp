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
// What a file that is not a regular one is, for error lines.
std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "not a regular file";
}
// A folder's path in one spelling: "a/./b/" as "a/b".
fs::path Normal(const fs::path& p) {
    fs::path n = p.lexically_normal();
    if (!n.has_filename() && n.has_parent_path()) n = n.parent_path();
    return n;
}
Status CheckLockedFolder(const fs::path& dir);
fs::path FolderOf(const fs::path& target);
std::string NotRegularText(mode_t mode, const char* what) {
    return "is " + KindOf(mode) + ", not a regular file; " + what + ", left alone";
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
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::optional<std::string> NotRegularFile(const fs::path& path) {
    if (HeldText(path)) return std::nullopt;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return std::nullopt;
    return KindOf(st.st_mode);
}

Result<std::string> ReadAllText(const fs::path& path, size_t maxBytes) {
    if (auto held = HeldText(path)) {
        if (held->size() > maxBytes)
            return Error{Describe(path, std::to_string(held->size()) + " bytes, more than the " +
                                            std::to_string(maxBytes) + " allowed; not read")};
        return std::move(*held);
    }
    // Never waits on a FIFO; only a regular file is read.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Error{Describe(path, "cannot open for reading: " + ErrnoText())};
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return Error{Describe(path, "read error: " + ErrnoText())};
    if (!S_ISREG(st.st_mode)) return Error{Describe(path, NotRegularText(st.st_mode, "not read"))};
    ::fcntl(fd, F_SETFL, O_RDONLY);
    if (static_cast<uint64_t>(st.st_size) > maxBytes)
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

namespace {
// Writes the whole of `text` to `fd`, going on after interrupted writes.
Status WriteAll(int fd, const std::string& text, const fs::path& target) {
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
    return Status::Ok();
}
}  // namespace

namespace {
// What OpenRegular says when it gives no descriptor.
struct OpenTexts {
    const char* refused;     // a file that is not a regular one: "not written"
    const char* kindPrefix;  // before what it is instead: "" or "the lock file "
    const char* cannot;      // an open that failed: "cannot open for writing: "
    fs::path failedAt;       // where that failure is said to be
};

// A regular file kept open, with what fstat said of it.
struct RegularFile {
    int fd;
    struct stat st;
};

// Opens (creating) `path` with `flags` without following a final link and
// without waiting on a FIFO; only a regular file is kept open. Writes to a
// regular file never block: the descriptor is a plain one from here on.
Result<RegularFile> OpenRegular(const fs::path& path, int flags, const OpenTexts& say) {
    const int fd =
        ::open(path.c_str(), flags | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int err = errno;
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            return Error{Describe(path, say.kindPrefix + NotRegularText(st.st_mode, say.refused))};
        return Error{Describe(say.failedAt, say.cannot + std::string(std::strerror(err)))};
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        std::string why = ErrnoText();
        ::close(fd);
        return Error{Describe(say.failedAt, say.cannot + why)};
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return Error{Describe(path, say.kindPrefix + NotRegularText(st.st_mode, say.refused))};
    }
    ::fcntl(fd, F_SETFL, flags);
    return RegularFile{fd, st};
}

// Opens `path` for appending (see OpenRegular).
Result<int> OpenRegularForAppend(const fs::path& path) {
    auto file = OpenRegular(path, O_WRONLY | O_APPEND,
                            {"not written", "", "cannot open for appending: ", path});
    if (!file) return Error{file.error()};
    return file->fd;
}
}  // namespace

Status WriteAllText(const fs::path& path, const std::string& text) {
    auto file = OpenRegular(path, O_WRONLY, {"not written", "", "cannot open for writing: ", path});
    if (!file) return Error{file.error()};
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{file->fd};
    if (::ftruncate(file->fd, 0) != 0)
        return Error{Describe(path, "cannot empty it: " + ErrnoText())};
    return WriteAll(file->fd, text, path);
}

Status AppendText(const fs::path& path, const std::string& text, uint64_t rotateAt) {
    if (Status s = CheckLockedFolder(FolderOf(path)); !s) return s;
    auto fd = OpenRegularForAppend(path);
    if (!fd) return Error{fd.error()};
    struct stat st {};
    if (::fstat(*fd, &st) == 0 && st.st_size > 0 &&
        static_cast<uint64_t>(st.st_size) + text.size() > rotateAt) {
        // One old copy is kept; only a regular file (or nothing) is replaced there.
        fs::path old = path;
        old += ".1";
        struct stat oldSt {};
        if (::lstat(old.c_str(), &oldSt) == 0 && !S_ISREG(oldSt.st_mode)) {
            ::close(*fd);
            return Error{Describe(old, NotRegularText(oldSt.st_mode, "not rotated"))};
        }
        if (::rename(path.c_str(), old.c_str()) != 0) {
            std::string why = ErrnoText();
            ::close(*fd);
            return Error{Describe(path, "cannot rotate: " + why)};
        }
        ::close(*fd);
        fd = OpenRegularForAppend(path);
        if (!fd) return Error{fd.error()};
    }
    Status s = WriteAll(*fd, text, path);
    ::close(*fd);
    return s;
}

namespace {
Status WriteFd(int fd, const std::string& text, const fs::path& target) {
    if (Status s = WriteAll(fd, text, target); !s) return s;
    if (::fsync(fd) != 0) return Error{Describe(target, "flush to disk failed: " + ErrnoText())};
    return Status::Ok();
}

std::string TemporaryPrefix(const fs::path& target) {
    return "." + target.filename().string() + ".";
}

// The locks this process holds (see DataDirectoryLock), so that a write into
// a locked folder can see that the folder is still the one locked.
std::mutex g_locksMutex;
std::vector<DataDirectoryLock::Held> g_locks;

// Ok unless `dir` is a folder this process locked and its lock file there is
// gone or another one: the folder was removed (and maybe made again by
// someone else) while the game ran. Nothing is then written there.
Status CheckLockedFolder(const fs::path& dir) {
    std::lock_guard lock(g_locksMutex);
    const fs::path want = Normal(dir);
    for (const auto& held : g_locks) {
        if (held.dir != want) continue;
        struct stat st {};
        const fs::path file = held.dir / DataDirectoryLock::kFileName;
        if (::lstat(file.c_str(), &st) != 0 || st.st_dev != held.dev || st.st_ino != held.ino)
            return Error{Describe(held.dir,
                                  "the data directory was removed or replaced while the game ran; "
                                  "nothing is written there (another game may be using it now)")};
    }
    return Status::Ok();
}

fs::path FolderOf(const fs::path& target) {
    return target.parent_path().empty() ? fs::path(".") : target.parent_path();
}
}  // namespace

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
    const fs::path dir = FolderOf(target);
    if (Status s = CheckLockedFolder(dir); !s) return s;
    // Only a regular file is replaced, keeping its permissions.
    mode_t mode = 0644;
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return Error{Describe(path, NotRegularText(st.st_mode, "not replaced"))};
        mode = st.st_mode & 07777;
    } else if (errno != ENOENT && errno != ENOTDIR) {
        return Error{Describe(path, "cannot look at it: " + ErrnoText())};
    }
    std::string pattern = (dir / (TemporaryPrefix(target) + "XXXXXX")).string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return Error{Describe(path, "cannot create a temporary file beside it: " + ErrnoText())};
    fs::path tmp = pattern;
    Status written = WriteFd(fd, text, path);
    if (written.ok() && ::fchmod(fd, mode) != 0)
        written = Error{Describe(path, "cannot keep its permissions: " + ErrnoText())};
    if (::close(fd) != 0 && written.ok())
        written = Error{Describe(path, "close failed: " + ErrnoText())};
    if (!written.ok()) {
        ::unlink(tmp.c_str());
        return written;
    }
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

namespace {
// The n-th backup of a write target already resolved (WriteTarget).
fs::path BackupOfTarget(const fs::path& target, int n) {
    fs::path p = target;
    p += ".backup-" + std::to_string(n);
    return p;
}
}  // namespace

fs::path BackupPath(const fs::path& path, int n) {
    return BackupOfTarget(WriteTarget(path), n);
}

namespace {
// Whether `p` is a regular file (false: nothing there); an error when
// something else is there.
Result<bool> RegularOrNothing(const fs::path& p) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return false;
        return Error{Describe(p, "cannot look at it: " + ErrnoText())};
    }
    if (!S_ISREG(st.st_mode)) return Error{Describe(p, NotRegularText(st.st_mode, "not replaced"))};
    return true;
}
}  // namespace

Status RotateBackups(const fs::path& path, int keep) {
    {
        std::lock_guard lock(g_heldMutex);
        if (!g_held.empty() && HolderOf(path)) return Status::Ok();
    }
    const fs::path target = WriteTarget(path);
    if (Status s = CheckLockedFolder(FolderOf(target)); !s) return s;
    auto current = RegularOrNothing(target);
    if (!current) return Error{current.error()};
    if (!*current || keep < 1) return Status::Ok();
    for (int i = 1; i <= keep; ++i)
        if (auto b = RegularOrNothing(BackupOfTarget(target, i)); !b) return Error{b.error()};
    for (int i = keep - 1; i >= 1; --i) {
        const fs::path from = BackupOfTarget(target, i);
        const fs::path to = BackupOfTarget(target, i + 1);
        if (::rename(from.c_str(), to.c_str()) != 0 && errno != ENOENT)
            return Error{Describe(from, "cannot rotate: " + ErrnoText())};
    }
    const fs::path newest = BackupOfTarget(target, 1);
    ::unlink(newest.c_str());  // the one backup of 1, when `keep` is 1
    if (::link(target.c_str(), newest.c_str()) == 0) return Status::Ok();
    // No hard links here: a copy.
    auto text = ReadAllText(target);
    if (!text) return Error{text.error()};
    return WriteAllTextAtomic(newest, *text);
}

Result<fs::path> RenameNoReplace(const fs::path& from, const fs::path& to,
                                 bool numberBeforeExtension) {
    for (int n = 1; n < 1000; ++n) {
        fs::path name = to;
        if (n > 1 && numberBeforeExtension) {
            name = to.parent_path() / to.stem();
            name += "-" + std::to_string(n);
            name += to.extension();
        } else if (n > 1) {
            name += "-" + std::to_string(n);
        }
        // A hard link never replaces what is there; then the old name goes.
        if (::link(from.c_str(), name.c_str()) == 0) {
            if (::unlink(from.c_str()) != 0) {
                std::string why = ErrnoText();
                ::unlink(name.c_str());
                return Error{Describe(from, "cannot rename it: " + why)};
            }
            return name;
        }
        if (errno == EEXIST) continue;
        // No hard links here: a rename, to a name that was free a moment ago.
        struct stat st {};
        if (::lstat(name.c_str(), &st) == 0) continue;
        if (::rename(from.c_str(), name.c_str()) != 0)
            return Error{Describe(from, "cannot rename it: " + ErrnoText())};
        return name;
    }
    return Error{Describe(from, "cannot rename it: every name is taken")};
}

Result<fs::path> MoveAside(const fs::path& path, const std::string& suffix) {
    const fs::path target = WriteTarget(path);
    if (Status s = CheckLockedFolder(FolderOf(target)); !s) return Error{s.error()};
    fs::path aside = target;
    aside += suffix;
    auto moved = RenameNoReplace(target, aside);
    if (!moved) return Error{moved.error()};
    return *moved;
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

namespace {
// Opens and locks `dir`'s lock file; `why` says what is in use when it is taken.
Result<DataDirectoryLock::Held> LockFolder(const fs::path& dir, const std::string& inUse) {
    const fs::path file = dir / DataDirectoryLock::kFileName;
    auto lockFile = OpenRegular(file, O_RDWR,
                                {"refused", "the lock file ", "cannot open the lock file: ", dir});
    if (!lockFile) return Error{lockFile.error()};
    const auto [fd, st] = *lockFile;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        std::string why =
            errno == EWOULDBLOCK ? inUse : "cannot lock the data directory: " + ErrnoText();
        ::close(fd);
        return Error{Describe(dir, why)};
    }
    return DataDirectoryLock::Held{Normal(dir), fd, st.st_dev, st.st_ino};
}
}  // namespace

Result<DataDirectoryLock> DataDirectoryLock::Acquire(const fs::path& dir,
                                                     const std::string& saveName) {
    DataDirectoryLock lock;
    auto own = LockFolder(dir, "another Confectory game is using this data directory");
    if (!own) return Error{own.error()};
    lock.held_.push_back(*own);
    // The save may be a link into another folder: what is locked is where it is written.
    const fs::path save = dir / saveName;
    const fs::path target = WriteTarget(save);
    const fs::path targetDir = FolderOf(target);
    std::error_code ec;
    if (target != save && !fs::equivalent(targetDir, dir, ec) && fs::is_directory(targetDir, ec)) {
        auto other =
            LockFolder(targetDir, "another Confectory game is using its save " + target.string() +
                                      " (through another data directory)");
        if (!other) {
            lock.Release();
            return Error{Describe(dir, other.error())};
        }
        lock.held_.push_back(*other);
    }
    {
        std::lock_guard guard(g_locksMutex);
        for (const Held& h : lock.held_) g_locks.push_back(h);
    }
    return lock;
}

Status DataDirectoryLock::StillHeld() const {
    for (const Held& h : held_)
        if (Status s = CheckLockedFolder(h.dir); !s) return s;
    return Status::Ok();
}

void DataDirectoryLock::Release() {
    std::lock_guard guard(g_locksMutex);
    for (const Held& h : held_) {
        std::erase_if(g_locks, [&](const Held& g) { return g.fd == h.fd; });
        ::close(h.fd);  // closing the last descriptor releases the lock
    }
    held_.clear();
}

DataDirectoryLock::DataDirectoryLock(DataDirectoryLock&& other) noexcept
    : held_(std::move(other.held_)) {
    other.held_.clear();
}

DataDirectoryLock& DataDirectoryLock::operator=(DataDirectoryLock&& other) noexcept {
    if (this != &other) {
        Release();
        held_ = std::move(other.held_);
        other.held_.clear();
    }
    return *this;
}

DataDirectoryLock::~DataDirectoryLock() {
    Release();
}

namespace {
// The game's folder under the base directory `xdgVariable` names, else under
// `homeRelative` in the home folder, else `fallback` in the working folder.
// A relative value is not a base directory: the base directory rules say to
// ignore it.
fs::path UserFolder(const char* xdgVariable, const fs::path& homeRelative, const char* fallback) {
    if (const char* xdg = std::getenv(xdgVariable); xdg && *xdg == '/')
        return fs::path(xdg) / "confectory";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / homeRelative / "confectory";
    return fs::current_path() / fallback;
}
}  // namespace

fs::path DefaultDataDirectory() {
    return UserFolder("XDG_DATA_HOME", fs::path(".local") / "share", "confectory-data");
}

fs::path DefaultConfigDirectory() {
    return UserFolder("XDG_CONFIG_HOME", ".config", "confectory-config");
}

fs::path DefaultStateDirectory() {
    return UserFolder("XDG_STATE_HOME", fs::path(".local") / "state", "confectory-state");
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
