#include "platform/engine/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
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

bool FileExists(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

Result<std::string> ReadAllText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Error{Describe(path, "cannot open for reading: " + ErrnoText())};
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad()) return Error{Describe(path, "read failed")};
    return out.str();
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
Status WriteFd(int fd, const std::string& text, const fs::path& tmp) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Error{Describe(tmp, "write failed: " + ErrnoText())};
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) return Error{Describe(tmp, "flush to disk failed: " + ErrnoText())};
    return Status::Ok();
}
}  // namespace

Status WriteAllTextAtomic(const fs::path& path, const std::string& text) {
    fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    std::string pattern = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) return Error{Describe(path, "cannot create temporary file: " + ErrnoText())};
    fs::path tmp = pattern;
    Status written = WriteFd(fd, text, tmp);
    if (::close(fd) != 0 && written.ok())
        written = Error{Describe(tmp, "close failed: " + ErrnoText())};
    if (!written.ok()) {
        ::unlink(tmp.c_str());
        return written;
    }
    ::chmod(tmp.c_str(), 0644);
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        std::string why = ErrnoText();
        ::unlink(tmp.c_str());
        return Error{Describe(path, "cannot replace: " + why)};
    }
    // Make the rename itself durable.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return Status::Ok();
}

fs::path DefaultDataDirectory() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return fs::path(xdg) / "confectory";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "confectory";
    return fs::current_path() / "confectory-data";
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
