#include "platform/Files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Paths.h"

namespace vexmar {

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EPlatform("cannot open file " + path);
    std::ostringstream buf;
    buf << in.rdbuf();
    if (in.bad()) throw EPlatform("cannot read file " + path);
    return std::move(buf).str();
}

// The file that a write to `path` replaces: a symlink's target, so that the
// link stays a link.
static std::string ReplacedFile(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(path, ec)) return path;
    std::filesystem::path target = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : target.string();
}

void WriteFileAtomic(const std::string& requested, std::string_view data) {
    const std::string path = ReplacedFile(requested);
    std::string temp = path + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) throw EPlatform("cannot write file " + path);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        out.flush();
        if (!out) {
            out.close();
            std::remove(temp.c_str());
            throw EPlatform("cannot write file " + path);
        }
    }
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) ::chmod(temp.c_str(), st.st_mode & 07777);  // keep the file's mode
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        throw EPlatform("cannot write file " + path + ": " + std::strerror(errno));
    }
}

std::string TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string root = base && *base ? ExcludeTrailingSlash(base) : "/tmp";
    std::string dir = root + "/vexmar-" + std::to_string(::getuid());
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        throw EPlatform("cannot create temporary directory " + dir + ": " + std::strerror(errno));
    struct stat st;
    if (::lstat(dir.c_str(), &st) != 0)
        throw EPlatform("cannot use temporary directory " + dir + ": " + std::strerror(errno));
    if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode))
        throw EPlatform("temporary directory " + dir + " is not a plain directory");
    if (st.st_uid != ::getuid())
        throw EPlatform("temporary directory " + dir + " belongs to another user");
    if ((st.st_mode & 077) != 0)
        throw EPlatform("temporary directory " + dir + " is open to other users");
    return dir + "/";
}

TFileLock::TFileLock(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) throw EPlatform("cannot open " + path + ": " + std::strerror(errno));
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        ::close(fd_);
        throw EPlatform("cannot lock " + path + ": " + std::strerror(errno));
    }
}

void TFileLock::Replace(std::string_view data) {
    if (::ftruncate(fd_, 0) != 0) throw EPlatform(std::string("cannot truncate locked file: ") + std::strerror(errno));
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::pwrite(fd_, data.data() + done, data.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw EPlatform(std::string("cannot write locked file: ") + std::strerror(errno));
        done += static_cast<std::size_t>(n);
    }
}

TFileLock::~TFileLock() {
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
}

}  // namespace vexmar
