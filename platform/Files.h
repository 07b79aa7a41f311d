// File access helpers: whole-file reads, atomic replacement, the private
// temporary directory and the build lock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vexmar {

// The system's text for an error number ("Permission denied").
std::string SystemReason(int error);

// Reads a whole file; throws EPlatform "cannot open file PATH: REASON" or
// "cannot read file PATH: REASON" (a directory: "Is a directory").
std::string ReadFileBytes(const std::string& path);
// A file opened for reading in parts, for callers that read it straight into
// their own buffer. Raises EPlatform in ReadFileBytes' words.
class TFileReader {
public:
    explicit TFileReader(const std::string& path);
    ~TFileReader();
    TFileReader(const TFileReader&) = delete;
    TFileReader& operator=(const TFileReader&) = delete;

    // The size at opening; 0 when it is no regular file (a pipe).
    std::size_t Size() const { return size_; }
    // Up to `room` bytes into `buffer`; 0 at the end of the file.
    std::size_t Read(char* buffer, std::size_t room);

private:
    std::string path_;
    int fd_;
    std::size_t size_ = 0;
};
// Replaces a regular file (or creates one): writes `data` to a sibling file,
// then renames it over `path`, so that readers never see a half-written file.
// A symlink is followed and stays a link. Any other existing target (a device
// such as /dev/null, a FIFO) is written in place, never replaced by a file; a
// directory is refused. Throws EPlatform "cannot write file PATH: REASON".
void WriteFileAtomic(const std::string& path, std::string_view data);
// A file written piece by piece that readers see whole or not at all, with the
// rules of WriteFileAtomic: the pieces go to a sibling file that Commit renames
// over the target; a device or FIFO target gets them all at Commit. Without
// Commit (an error on the way) the sibling is removed and the target stays as
// it was. Throws EPlatform "cannot write file PATH: REASON".
class TAtomicFile {
public:
    explicit TAtomicFile(const std::string& path);
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    void Write(std::string_view data);
    void Commit();

private:
    [[noreturn]] void Abandon(int error);
    std::string path_;     // the file replaced (a symlink's target)
    std::string sibling_;  // empty when the target is written in place
    std::string inPlace_;  // the bytes for a device or FIFO target
    int fd_ = -1;
    bool keepMode_ = false;
    unsigned mode_ = 0;
};

// A temporary file that no name leads to, in the private temporary directory:
// a long text is written to it in blocks and read back through a mapping or
// copied out, without lying whole in memory. It vanishes with the object.
// Throws EPlatform "cannot write file DIR: REASON".
class TSpoolFile {
public:
    TSpoolFile();
    ~TSpoolFile();
    TSpoolFile(const TSpoolFile&) = delete;
    TSpoolFile& operator=(const TSpoolFile&) = delete;

    void Write(std::string_view data);
    std::uint64_t Size() const { return size_; }
    // The whole contents, mapped read-only; valid until the next Write.
    std::string_view View();
    // Hands the contents to `sink` in blocks, one after another.
    void CopyTo(const std::function<void(std::string_view)>& sink) const;

private:
    void Unmap();
    std::string dir_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    void* map_ = nullptr;
    std::size_t mapped_ = 0;
};

// Whether both names lead to one existing file (symlinks followed), told by
// the file's identity, not by the names.
bool SameFile(const std::string& a, const std::string& b);

// Throws EPlatform "cannot write into directory DIR: REASON" unless `dir`
// (empty: the current directory) is a directory that this process may create
// files in.
void CheckWritableDirectory(const std::string& dir);

// The user's private temporary directory ($TMPDIR or /tmp, + "/vexmar-" + uid),
// created with mode 0700, ending in "/". Refuses (EPlatform) a directory that is a
// symlink, belongs to another user or is open to others.
std::string TempDir();

// Exclusive advisory lock on a file, held for the object's lifetime; builds
// started at the same time run one after another on the shared temporary file.
class TFileLock {
public:
    explicit TFileLock(const std::string& path);
    ~TFileLock();
    // Replaces the locked file's contents through the held descriptor (a rename
    // would swap the file under the lock).
    void Replace(std::string_view data);
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace vexmar
