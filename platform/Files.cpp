/*
 * POSIX file helpers whose failures throw EPlatform with a message of the form "cannot ACTION
 * PATH: REASON". ReadFileBytes reads through TFileReader. WriteFileAtomic is TAtomicFile's Write
 * then Commit, which fill a sibling file and rename it over the target, or buffer the bytes for a
 * device or FIFO and write them in place. TSpoolFile keeps a nameless file in the directory from
 * TempDir, which checks that directory's owner and mode, and TFileLock holds an flock for its
 * lifetime.
 */
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/Paths.h"

namespace vexmar {

// generic_category gives the system's text for the number, as the tests expect ("No such file or
// directory").
std::string SystemReason(int error) { return std::error_code(error, std::generic_category()).message(); }

namespace {

// Closes a descriptor when it goes out of scope.
class TDescriptor {
public:
    explicit TDescriptor(int fd) : fd_(fd) {}
    ~TDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    int Get() const { return fd_; }
    // Closes now; the error number of a failed close, or 0.
    int Close() {
        // fd_ becomes -1 before close returns, so the destructor never closes it a second time,
        // even after a failed close.
        const int result = ::close(std::exchange(fd_, -1));
        return result == 0 ? 0 : errno;
    }

private:
    int fd_;
};

// `what` ends in a space: ("cannot write file ", "/a/b", ENOENT) gives "cannot write file /a/b: No
// such file or directory".
[[noreturn]] void Fail(const char* what, const std::string& path, int error) {
    throw EPlatform(std::string(what) + path + ": " + SystemReason(error));
}

// Writes all of `data`; the error number of a failed write, or 0.
int WriteAll(int fd, std::string_view data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        // A write interrupted by a signal is retried; after a short write the loop goes on with
        // the rest.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        // A write that takes nothing would loop forever, so it counts as an I/O error.
        if (n == 0) return EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// The file that a write to `path` replaces: a symlink's target, so that the
// link stays a link.
std::string ReplacedFile(const std::string& path) {
    std::error_code ec;
    // Any error, such as a missing path, counts as no link, and the path is used as given.
    if (!std::filesystem::is_symlink(path, ec)) return path;
    // weakly_canonical follows the link chain; if that fails, the link's own name is returned.
    std::filesystem::path target = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : target.string();
}

// A device or FIFO takes the bytes as they come. A FIFO without a reader is
// an error rather than a wait without end.
void WriteInPlace(const std::string& path, std::string_view data) {
    // O_NONBLOCK makes opening a FIFO without a reader fail at once with ENXIO instead of waiting;
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    TDescriptor fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.Get() < 0) Fail("cannot write file ", path, errno);
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    // The writes themselves should block until taken, so non-blocking mode is turned off again; if
    // F_GETFL fails it stays on.
    if (flags >= 0) ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);
    if (const int error = WriteAll(fd.Get(), data)) Fail("cannot write file ", path, error);
    if (const int error = fd.Close()) Fail("cannot write file ", path, error);
}

}  // namespace

TFileReader::TFileReader(const std::string& path) : path_(path), fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (fd_ < 0) Fail("cannot open file ", path_, errno);
    struct stat st;
    // Opening a directory read-only succeeds, so a directory is caught here and reported as
    // "cannot read" with EISDIR.
    const int error = ::fstat(fd_, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    if (error != 0) {
        ::close(fd_);
        Fail("cannot read file ", path_, error);
    }
    // Only a regular file has a usable size; for a pipe or device Size stays 0 and ReadFileBytes
    // reads in blocks.
    if (S_ISREG(st.st_mode)) size_ = static_cast<std::size_t>(st.st_size);
}

TFileReader::~TFileReader() { ::close(fd_); }

std::size_t TFileReader::Read(char* buffer, std::size_t room) {
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, room);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) Fail("cannot read file ", path_, errno);
    }
}

std::string ReadFileBytes(const std::string& path) {
    TFileReader file(path);
    // A regular file is read straight into a string of its size. Once that is
    // full, or for a file of no known size (a pipe), reads go through a block
    // on the stack until the end, so that a file of the size it had is never
    // copied into a larger string.
    std::string data(file.Size(), '\0');
    std::size_t size = 0;
    char block[65536];
    for (;;) {
        const bool direct = size < data.size();
        // Example: a 100000-byte file fills `data` directly, then one read into `block` returns 0
        // and ends the loop; a pipe starts with an empty `data`, so every read goes through
        // `block` and is appended.
        const std::size_t n = direct ? file.Read(data.data() + size, data.size() - size) : file.Read(block, sizeof block);
        if (n == 0) break;
        if (direct) {
            size += n;
        } else {
            data.resize(size);
            data.append(block, n);
            size = data.size();
        }
    }
    data.resize(size);  // a file that became shorter while it was read
    return data;
}

void WriteFileAtomic(const std::string& path, std::string_view data) {
    TAtomicFile file(path);
    file.Write(data);
    file.Commit();
}

// --- TAtomicFile ------------------------------------------------------------

TAtomicFile::TAtomicFile(const std::string& requested) : path_(ReplacedFile(requested)) {
    // An empty name is reported as ENOENT, with "\"\"" standing for the path in the message.
    if (path_.empty()) Fail("cannot write file ", "\"\"", ENOENT);
    struct stat st;
    const bool exists = ::stat(path_.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) Fail("cannot write file ", path_, EISDIR);
    // sibling_ stays empty, which Write and Commit take as the sign to buffer the bytes and write
    // them in place.
    if (exists && !S_ISREG(st.st_mode)) return;  // written in place at Commit
    // The mode is kept only for an existing file; a new one gets 0666 less the umask from open.
    keepMode_ = exists;
    mode_ = st.st_mode & 07777;
    // The sibling lies in the target's directory, so the rename at Commit stays on one file
    // system; the process id keeps two processes from sharing one sibling.
    sibling_ = path_ + ".tmp" + std::to_string(::getpid());
    // O_NOFOLLOW refuses a symlink at the sibling's name; O_TRUNC empties a leftover file of that
    // name.
    fd_ = ::open(sibling_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd_ < 0) {
        const int error = errno;
        sibling_.clear();
        Fail("cannot write file ", path_, error);
    }
}

// Reached without Commit, this removes the sibling and leaves the target as it was.
TAtomicFile::~TAtomicFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!sibling_.empty()) ::unlink(sibling_.c_str());
}

void TAtomicFile::Abandon(int error) {
    // Both fields are reset before the throw, so the destructor neither closes nor unlinks again.
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    if (!sibling_.empty()) ::unlink(std::exchange(sibling_, {}).c_str());
    Fail("cannot write file ", path_, error);
}

void TAtomicFile::Write(std::string_view data) {
    if (sibling_.empty()) {
        inPlace_.append(data);
        return;
    }
    if (const int error = WriteAll(fd_, data)) Abandon(error);
}

void TAtomicFile::Commit() {
    if (sibling_.empty()) return WriteInPlace(path_, inPlace_);
    // A deferred write error may show only at close, so it is checked before the rename makes the
    // file visible.
    const int closed = ::close(std::exchange(fd_, -1));
    if (closed != 0) Abandon(errno);
    if (keepMode_) ::chmod(sibling_.c_str(), mode_);  // keep the file's mode
    // rename replaces the target's name in one step: a reader sees the old file or the new one,
    // never a mix.
    if (std::rename(sibling_.c_str(), path_.c_str()) != 0) Abandon(errno);
    // The sibling's name now leads to the target, so the destructor must not unlink it.
    sibling_.clear();
}

// --- TSpoolFile -------------------------------------------------------------

TSpoolFile::TSpoolFile() : dir_(TempDir()) {
    // O_TMPFILE creates a file with no name in the directory, so nothing is left to remove.
    fd_ = ::open(dir_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ >= 0) return;
    // A file system without unnamed files: a named one, unlinked at once.
    std::string name = dir_ + "spool-XXXXXX";
    // mkostemp fills in the XXXXXX and creates the file; the name is dropped at once, so the file
    // lives only while fd_ is open.
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) Fail("cannot write file ", dir_, errno);
    ::unlink(name.c_str());
}

TSpoolFile::~TSpoolFile() {
    Unmap();
    if (fd_ >= 0) ::close(fd_);
}

void TSpoolFile::Unmap() {
    if (map_) ::munmap(map_, mapped_);
    map_ = nullptr;
    mapped_ = 0;
}

// The mapping has the old length, so it is dropped; the next View maps the grown file afresh.
// Bytes are appended at the descriptor's offset, which CopyTo's pread leaves alone.
void TSpoolFile::Write(std::string_view data) {
    Unmap();
    if (const int error = WriteAll(fd_, data)) Fail("cannot write file ", dir_, error);
    size_ += data.size();
}

std::string_view TSpoolFile::View() {
    // mmap refuses a length of 0, so an empty spool returns an empty view without mapping.
    if (size_ == 0) return {};
    if (!map_) {
        void* map = ::mmap(nullptr, static_cast<std::size_t>(size_), PROT_READ, MAP_SHARED, fd_, 0);
        if (map == MAP_FAILED) Fail("cannot read file ", dir_, errno);
        map_ = map;
        mapped_ = static_cast<std::size_t>(size_);
    }
    return {static_cast<const char*>(map_), mapped_};
}

void TSpoolFile::CopyTo(const std::function<void(std::string_view)>& sink) const {
    std::string block(std::size_t{1} << 20, '\0');
    std::uint64_t at = 0;
    while (at < size_) {
        const ssize_t n = ::pread(fd_, block.data(), block.size(), static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        // Reaching the end before size_ bytes means the file got shorter; that is reported as EIO.
        if (n <= 0) Fail("cannot read file ", dir_, n < 0 ? errno : EIO);
        sink(std::string_view(block.data(), static_cast<std::size_t>(n)));
        at += static_cast<std::uint64_t>(n);
    }
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first, second;
    // If either name fails to resolve, the answer is false; matching device and inode numbers mean
    // one file.
    if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0) return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

void CheckWritableDirectory(const std::string& dir) {
    // Messages name `dir` as given, even when it is empty; only the system calls use ".".
    const std::string path = dir.empty() ? "." : dir;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) Fail("cannot write into directory ", dir, errno);
    if (!S_ISDIR(st.st_mode)) Fail("cannot write into directory ", dir, ENOTDIR);
    // Creating a file needs both write and search permission on the directory.
    if (::access(path.c_str(), W_OK | X_OK) != 0) Fail("cannot write into directory ", dir, errno);
}

std::string TempDir() {
    const char* base = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp.
    std::string root = base && *base ? ExcludeTrailingSlash(base) : "/tmp";
    std::string dir = root + "/vexmar-" + std::to_string(::getuid());
    // EEXIST is accepted: an existing directory of that name goes through the same checks below as
    // a new one.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        throw EPlatform("cannot create temporary directory " + dir + ": " + std::strerror(errno));
    struct stat st;
    // lstat, not stat, so a symlink at that name is seen as a link and refused rather than
    // followed.
    if (::lstat(dir.c_str(), &st) != 0)
        throw EPlatform("cannot use temporary directory " + dir + ": " + std::strerror(errno));
    if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode))
        throw EPlatform("temporary directory " + dir + " is not a plain directory");
    if (st.st_uid != ::getuid())
        throw EPlatform("temporary directory " + dir + " belongs to another user");
    // Any group or other permission bit refuses the directory, e.g. mode 0750 or 0777.
    if ((st.st_mode & 077) != 0)
        throw EPlatform("temporary directory " + dir + " is open to other users");
    return dir + "/";
}

TFileLock::TFileLock(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) throw EPlatform("cannot open " + path + ": " + std::strerror(errno));
    // LOCK_EX waits until every other holder has released the lock; only an interrupt is retried.
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        ::close(fd_);
        throw EPlatform("cannot lock " + path + ": " + std::strerror(errno));
    }
}

void TFileLock::Replace(std::string_view data) {
    // Truncating first drops the tail of longer old contents: "short" written after "longer text"
    // leaves "short".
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
