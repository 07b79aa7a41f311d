/*
 * Tests the helpers of Files.h on real files in a fresh TTestDir, whose Path ends in "/", with
 * TMPDIR pointed there through TScopedEnv where TempDir is involved. They cover the private
 * temporary directory and its refusals, atomic replacement through symlinks with the mode kept,
 * TAtomicFile with and without Commit, the nameless spool file, in-place writes to FIFOs, the
 * texts of read and directory errors, and reads of FIFOs, empty and large files.
 */
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/Paths.h"
#include "platform/TestDir.h"

namespace vexmar {
namespace {

TEST(Files, TempDirIsPrivate) {
    TTestDir dir;
    // TempDir builds its directory under this test directory, not the system's.
    TScopedEnv env("TMPDIR", dir.Path());
    std::string temp = TempDir();
    EXPECT_EQ(temp, dir.Path() + "vexmar-" + std::to_string(::getuid()) + "/");
    struct stat st;
    ASSERT_EQ(::stat(temp.c_str(), &st), 0);
    // The directory's own mode is checked, whatever the umask.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(TempDir(), temp);  // reused when it is already safe
}

TEST(Files, TempDirRefusesUnsafeDirectories) {
    std::string uid = std::to_string(::getuid());
    {
        TTestDir dir;
        TScopedEnv env("TMPDIR", dir.Path());
        // mkdir's mode is narrowed by the umask, so chmod makes it 0777 for certain.
        ASSERT_EQ(::mkdir((dir.Path() + "vexmar-" + uid).c_str(), 0777), 0);
        ::chmod((dir.Path() + "vexmar-" + uid).c_str(), 0777);
        EXPECT_THROW(TempDir(), EPlatform);
    }
    {
        TTestDir dir;
        TScopedEnv env("TMPDIR", dir.Path());
        ::mkdir((dir.Path() + "elsewhere").c_str(), 0700);
        // The link's target is private and the user's own; only the link itself makes TempDir
        // refuse.
        ASSERT_EQ(::symlink((dir.Path() + "elsewhere").c_str(), (dir.Path() + "vexmar-" + uid).c_str()), 0);
        EXPECT_THROW(TempDir(), EPlatform);
    }
}

TEST(Files, AtomicWriteAndLockedReplace) {
    TTestDir dir;
    std::string path = dir.Path() + "out.bin";
    WriteFileAtomic(path, std::string("a\0b", 3));
    EXPECT_EQ(ReadFileBytes(path), std::string("a\0b", 3));
    {
        TFileLock lock(path);
        // The shorter second text shows that Replace truncates rather than overwriting a prefix.
        lock.Replace("longer text");
        lock.Replace("short");
        EXPECT_EQ(ReadFileBytes(path), "short");
    }
    EXPECT_THROW(ReadFileBytes(dir.Path() + "missing"), EPlatform);
    // A replaced file keeps its mode, and a link stays a link to the new text.
    ::chmod(path.c_str(), 0640);
    ASSERT_EQ(::symlink(path.c_str(), (dir.Path() + "link").c_str()), 0);
    // Written through the link: its target is replaced and the link stays a link.
    WriteFileAtomic(dir.Path() + "link", "via link");
    struct stat st;
    ASSERT_EQ(::lstat((dir.Path() + "link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFileBytes(path), "via link");
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // The sibling cannot be created in a missing directory.
    EXPECT_THROW(WriteFileAtomic(dir.Path() + "no/such/dir/x", "x"), EPlatform);
}

// The new text arrives as a new file: a reader that opened the old one keeps
// reading the old text. A write that fails leaves nothing beside the target.
TEST(Files, AtomicWriteReplacesTheWholeFile) {
    TTestDir dir;
    std::string path = dir.Write("out.bin", "old text");
    std::ifstream reader(path, std::ios::binary);
    WriteFileAtomic(path, "new");
    // The stream opened the old file before the write; the rename gave the name a new file, so the
    // stream still reads the old text.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), {}), "old text");
    EXPECT_EQ(ReadFileBytes(path), "new");

    std::filesystem::create_directories(dir.Path() + "taken/inside");  // the final rename fails
    EXPECT_THROW(WriteFileAtomic(dir.Path() + "taken", "x"), EPlatform);
    std::vector<std::string> names;
    // No ".tmp" sibling is left beside the target after the failure.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"out.bin", "taken"}));
}

TEST(Files, AtomicFileAppearsOnlyWhenCommitted) {
    TTestDir dir;
    const std::string path = dir.Write("out.txt", "old");
    {
        // Scoped, so the destructor runs without Commit.
        TAtomicFile file(path);
        file.Write("new ");
        EXPECT_EQ(ReadFileBytes(path), "old");
    }  // never committed: the old file stays, the sibling goes
    EXPECT_EQ(ReadFileBytes(path), "old");
    TAtomicFile file(path);
    file.Write("new ");
    file.Write("text");
    file.Commit();
    EXPECT_EQ(ReadFileBytes(path), "new text");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) names.push_back(entry.path().filename());
    // Only the target remains: Commit renamed the sibling over it.
    EXPECT_EQ(names, std::vector<std::string>{"out.txt"});
}

TEST(Files, SpoolFileKeepsItsBytesWithoutAName) {
    TTestDir dir;
    TScopedEnv tmp("TMPDIR", dir.Path());
    std::string expected;
    {
        TSpoolFile spool;
        EXPECT_EQ(spool.View(), "");
        for (int i = 0; i < 3000; ++i) {
            // Each block is its index followed by 700 letters, about 2.1 MB in all, more than two
            // of CopyTo's 1 MiB blocks.
            const std::string block = std::to_string(i) + std::string(700, static_cast<char>('a' + i % 26));
            spool.Write(block);
            expected += block;
            if (i == 10) {
                // Mapped here after 11 writes; the later writes must drop this mapping for the
                // final View to see them all.
                EXPECT_EQ(spool.View(), expected);  // a later write maps again
            }
        }
        EXPECT_EQ(spool.Size(), expected.size());
        EXPECT_EQ(spool.View(), expected);
        std::string copied;
        spool.CopyTo([&copied](std::string_view block) { copied += block; });
        EXPECT_EQ(copied, expected);
        // Under this TMPDIR, TempDir is the spool's directory; an empty listing means the spool
        // has no name there.
        for (const auto& entry : std::filesystem::directory_iterator(TempDir())) {
            ADD_FAILURE() << entry.path();
        }
    }
}

// Only regular files are replaced: a FIFO (directly or behind a symlink) is
// written in place and stays a FIFO; one without a reader, a directory and a
// missing directory are errors that say why.
TEST(Files, AtomicWriteReplacesOnlyRegularFiles) {
    TTestDir dir;
    const std::string fifo = dir.Path() + "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink(fifo.c_str(), (dir.Path() + "link").c_str()), 0);
    dir.Write("sub/.keep", "");
    struct Case {
        std::string name;
        bool reader;        // a reader holds the FIFO open
        std::string error;  // empty: written
    } cases[] = {
        {"fifo", true, ""},
        {"link", true, ""},
        {"link", false, "cannot write file " + fifo + ": No such device or address"},
        {"sub", false, "cannot write file " + dir.Path() + "sub: Is a directory"},
        {"none/x.bin", false, "cannot write file " + dir.Path() + "none/x.bin: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened non-blocking, so the open does not wait for a writer; while it is open, the
        // in-place write's open finds a reader.
        const int reader = c.reader ? ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        std::string error;
        try {
            // "link" without a reader fails with ENXIO under the FIFO's own name, because the link
            // is resolved first.
            WriteFileAtomic(dir.Path() + c.name, "bytes");
        } catch (const EPlatform& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error);
        if (reader >= 0) {
            // Zeroed and larger than the five bytes, so the read leaves a terminated string for
            // EXPECT_STREQ.
            char buffer[16] = {};
            EXPECT_EQ(::read(reader, buffer, sizeof buffer), 5);
            EXPECT_STREQ(buffer, "bytes");
            ::close(reader);
        }
        struct stat st;
        // After every case, written or refused, the FIFO and the link keep their kinds.
        ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        ASSERT_EQ(::lstat((dir.Path() + "link").c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
    }
}

TEST(Files, ReadFailuresSayWhy) {
    TTestDir dir;
    // A directory opens read-only and fails only at the check after it, hence "cannot read" rather
    // than "cannot open".
    const std::pair<std::string, std::string> cases[] = {
        {dir.Path() + "none", "cannot open file " + dir.Path() + "none: No such file or directory"},
        {dir.Path(), "cannot read file " + dir.Path() + ": Is a directory"},
    };
    for (const auto& [path, error] : cases) {
        try {
            ReadFileBytes(path);
            ADD_FAILURE() << path << " was read";
        } catch (const EPlatform& e) {
            EXPECT_EQ(std::string(e.what()), error);
        }
    }
    // 100000 bytes, more than one 65536-byte block, read straight into a string of the file's
    // size.
    EXPECT_EQ(ReadFileBytes(dir.Write("f", std::string(100000, 'x'))), std::string(100000, 'x'));
}

// A FIFO has no size to read into: its bytes, several blocks of them, come
// whole all the same, as do an empty file's and a regular file's.
TEST(Files, ReadsFilesOfEverySize) {
    TTestDir dir;
    // 200001 bytes: more than three 65536-byte blocks and not a multiple of the writer's 5000-byte
    // pieces.
    std::string piped(200001, ' ');
    for (std::size_t i = 0; i < piped.size(); ++i) piped[i] = static_cast<char>('a' + i % 26);
    const std::string fifo = dir.Path() + "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        // A blocking open of a FIFO waits for the other end, so this open and the one in
        // ReadFileBytes meet.
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        if (fd < 0) return;
        for (std::size_t at = 0; at < piped.size();) {
            const ssize_t n = ::write(fd, piped.data() + at, std::min<std::size_t>(piped.size() - at, 5000));
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
        ::close(fd);
    });
    // The read ends only when the writer closes its end, after the last piece.
    const std::string read = ReadFileBytes(fifo);
    writer.join();
    EXPECT_EQ(read, piped);
    // An empty regular file has Size 0 and ends at the first block read.
    EXPECT_EQ(ReadFileBytes(dir.Write("empty", "")), "");
    EXPECT_EQ(ReadFileBytes(dir.Write("regular", piped)), piped);
}

TEST(Files, OutputDirectoryMustBeWritable) {
    TTestDir dir;
    const std::string file = dir.Write("file", "");
    // The empty string checks the current directory; messages repeat the path as given, trailing
    // slash included.
    const std::pair<std::string, std::string> cases[] = {
        {dir.Path(), ""},
        {"", ""},
        {dir.Path() + "none/", "cannot write into directory " + dir.Path() + "none/: No such file or directory"},
        {file, "cannot write into directory " + file + ": Not a directory"},
    };
    for (const auto& [path, error] : cases) {
        std::string what;
        try {
            CheckWritableDirectory(path);
        } catch (const EPlatform& e) {
            what = e.what();
        }
        EXPECT_EQ(what, error) << path;
    }
}

}  // namespace
}  // namespace vexmar
