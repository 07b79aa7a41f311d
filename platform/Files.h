// File access helpers: whole-file reads, atomic replacement, the private
// temporary directory and the build lock.
#pragma once

#include <string>
#include <string_view>

namespace vexmar {

// Reads a whole file; throws EPlatform when it cannot be read.
std::string ReadFileBytes(const std::string& path);
// Writes `data` to a sibling file, then renames it over `path`, so that readers
// never see a half-written file. Throws EPlatform on failure.
void WriteFileAtomic(const std::string& path, std::string_view data);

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
