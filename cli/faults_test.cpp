// The console compiler under faults, run as a separate process: a build that
// fails for any reason leaves the earlier version of its output file as it was,
// and builds started at the same time in one directory produce exactly what
// each produces alone.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/TestDir.h"

namespace vexmar {
namespace {

const std::string kCompiler = VEXMAR_BINARY_DIR "/cli/vexmarcc";

const char kMission[] = "mission m;\r\nvar flag = 2;\r\nfunction Main;\r\nbegin\r\n  flag := flag + 1;\r\nend;\r\n";
const char kSmallIffUnit[] = "iff \"m.bin\";\r\n{ FORM \"TEST\" { CHUNK \"DATA\" { long 1 } } }\r\n";
// Output far larger than its IFF source text: the limits below hit the
// output file, not the temporary one.
const char kLargeIffUnit[] = "iff \"m.bin\";\r\n{ FORM \"TEST\" { CHUNK \"DATA\" { file \"big.dat\" } } }\r\n";
constexpr rlim_t kFileSizeLimit = 16 * 1024;
constexpr std::size_t kBigFileSize = 64 * 1024;

enum class TFault {
    None,
    ReadOnlyOutput,  // the output directory cannot be written
    DiskFull,        // writes beyond kFileSizeLimit fail (EFBIG)
    Interrupted,     // the process is killed by a write beyond kFileSizeLimit
};

// A scratch tree that an unprivileged user may read too: "src" (sources),
// "out" (outputs), "tmp" (the TMPDIR of the builds).
class TBuildDir {
public:
    TBuildDir() {
        for (const char* sub : {"src", "out", "tmp"}) std::filesystem::create_directories(dir_.Path() + sub);
        ::chmod(dir_.Path().c_str(), 0755);
        ::chmod((dir_.Path() + "src").c_str(), 0755);
        ::chmod((dir_.Path() + "out").c_str(), 0777);
        ::chmod((dir_.Path() + "tmp").c_str(), 01777);
    }
    std::string Path(const std::string& relative = "") const { return dir_.Path() + relative; }
    void Source(const std::string& name, const std::string& text) const {
        dir_.Write("src/" + name, text);
        ::chmod(Path("src/" + name).c_str(), 0644);
    }
    std::vector<std::string> OutputFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Path("out")))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    TTestDir dir_;
};

// Starts vexmarcc on src/NAME with the output directory "out", in the source
// directory, its lines going to log/NAME.txt.
// With `asUser`, a superuser runs it as an ordinary user (permissions do not
// bind the superuser).
pid_t StartCompiler(const TBuildDir& dir, const std::string& name, TFault fault = TFault::None, bool asUser = false) {
    std::filesystem::create_directories(dir.Path("log"));
    const std::string log = dir.Path("log/" + name + ".txt");
    std::vector<std::string> args = {kCompiler, dir.Path("src/" + name), "-o" + dir.Path("out")};
    std::vector<std::string> env = {"TMPDIR=" + dir.Path("tmp"), "VEXMAR_CONFIG_DIR=" + dir.Path("config"),
                                    "WINEPREFIX=" + dir.Path("wine"), "PATH=/usr/bin:/bin"};
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    for (std::string& e : env) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    const std::string cwd = dir.Path("src");

    pid_t pid = ::fork();
    if (pid != 0) return pid;
    FILE* out = std::fopen(log.c_str(), "w");
    if (!out || ::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::dup2(::fileno(out), 1);
    ::dup2(::fileno(out), 2);
    if (fault == TFault::DiskFull || fault == TFault::Interrupted) {
        rlimit limit{kFileSizeLimit, kFileSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, fault == TFault::DiskFull ? SIG_IGN : SIG_DFL);
    }
    if (asUser && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(126);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
}

int Wait(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// A file's bytes, or a note that it is missing.
std::string Contents(const std::string& path) {
    return std::filesystem::exists(path) ? ReadFileBytes(path) : "(" + path + " is missing)";
}

std::string Log(const TBuildDir& dir, const std::string& name) { return Contents(dir.Path("log/" + name + ".txt")); }

// Whether an ordinary user may read a file there; a superuser's test tree may
// lie below directories closed to others.
bool ReadableAsUser(const std::string& path) {
    if (::geteuid() != 0) return true;
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(::setgid(65534) == 0 && ::setuid(65534) == 0 && ::access(path.c_str(), R_OK) == 0 ? 0 : 1);
    return Wait(pid) == 0;
}

struct TFaultCase {
    const char* name;
    const char* output;  // in "out"
    const char* good;    // the source of the earlier version
    std::string bad;     // the source of the failing build
    TFault fault;
    const char* report;  // a part of what the failing build prints
};

TEST(Faults, AFailedBuildLeavesTheEarlierOutputAsItWas) {
    const TFaultCase cases[] = {
        {"syntax error", "m.mis", kMission, "mission m;\r\nvar flag = ;\r\n", TFault::None,
         "couldn't compile"},
        {"missing include", "m.mis", kMission, "mission m;\r\n#INCLUDE nothere;\r\n", TFault::None,
         "could not include file nothere - was not found!"},
        {"read-only output directory", "m.mis", kMission, std::string(kMission) + "var other;\r\n",
         TFault::ReadOnlyOutput, "out/: Permission denied\ncouldn't compile"},
        {"disk full", "m.bin", kSmallIffUnit, kLargeIffUnit, TFault::DiskFull, "/m.bin: File too large\ncouldn't compile"},
        {"interrupted while writing", "m.bin", kSmallIffUnit, kLargeIffUnit, TFault::Interrupted, ""},
    };
    for (const TFaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        TBuildDir dir;
        dir.Source("big.dat", std::string(kBigFileSize, 'x'));
        dir.Source("m.pas", c.good);
        // The earlier version belongs to the user of the failing build, who may
        // write to it: only the directory is read-only.
        const bool asUser = c.fault == TFault::ReadOnlyOutput;
        if (asUser && !ReadableAsUser(dir.Path("src/m.pas"))) {
            std::printf("skipped \"%s\": an ordinary user cannot reach %s\n", c.name, dir.Path().c_str());
            continue;
        }
        ASSERT_EQ(Wait(StartCompiler(dir, "m.pas", TFault::None, asUser)), 0) << Log(dir, "m.pas");
        const std::string earlier = ReadFileBytes(dir.Path("out/") + c.output);
        const std::vector<std::string> files = dir.OutputFiles();

        dir.Source("m.pas", c.bad);
        if (c.fault == TFault::ReadOnlyOutput) ::chmod(dir.Path("out").c_str(), 0555);
        const int status = Wait(StartCompiler(dir, "m.pas", c.fault, asUser));
        ::chmod(dir.Path("out").c_str(), 0777);

        if (c.fault == TFault::Interrupted) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status << Log(dir, "m.pas");
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << Log(dir, "m.pas");
            EXPECT_NE(Log(dir, "m.pas").find(c.report), std::string::npos) << Log(dir, "m.pas");
            // Nothing half-written is left beside the output either.
            EXPECT_EQ(dir.OutputFiles(), files);
        }
        EXPECT_EQ(Contents(dir.Path("out/") + c.output), earlier);
    }
}

// A mission whose compile takes long enough for two builds to overlap.
std::string LargeMission(const std::string& name, int functions) {
    std::string text = "mission " + name + ";\r\nconst " + name + "Step = " + std::to_string(name.size()) + ";\r\n";
    for (int i = 0; i < functions; ++i) {
        std::string n = std::to_string(i);
        text += "var g" + n + " = " + n + ";\r\nfunction F" + n + "(a);\r\nvar i;\r\nbegin\r\n"
                "  for i := 1 to a do\r\n    g" + n + " := g" + n + " + i * " + name + "Step;\r\n"
                "  result := g" + n + ";\r\nend;\r\n";
    }
    return text;
}

TEST(Faults, SimultaneousBuildsInOneDirectoryWriteWhatEachWritesAlone) {
    TBuildDir dir;
    // Of the same size, so that both reach the temporary file at about the same time.
    dir.Source("alpha.pas", LargeMission("alpha", 300));
    dir.Source("bravo.pas", LargeMission("bravo", 300));
    // Each alone.
    ASSERT_EQ(Wait(StartCompiler(dir, "alpha.pas")), 0) << Log(dir, "alpha.pas");
    ASSERT_EQ(Wait(StartCompiler(dir, "bravo.pas")), 0) << Log(dir, "bravo.pas");
    const std::string alpha = ReadFileBytes(dir.Path("out/alpha.mis"));
    const std::string bravo = ReadFileBytes(dir.Path("out/bravo.mis"));

    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        std::filesystem::remove(dir.Path("out/alpha.mis"));
        std::filesystem::remove(dir.Path("out/bravo.mis"));
        pid_t a = StartCompiler(dir, "alpha.pas");
        pid_t b = StartCompiler(dir, "bravo.pas");
        EXPECT_EQ(Wait(a), 0) << Log(dir, "alpha.pas");
        EXPECT_EQ(Wait(b), 0) << Log(dir, "bravo.pas");
        EXPECT_TRUE(Contents(dir.Path("out/alpha.mis")) == alpha);
        EXPECT_TRUE(Contents(dir.Path("out/bravo.mis")) == bravo);
        EXPECT_EQ(dir.OutputFiles(), (std::vector<std::string>{"alpha.mis", "bravo.mis"}));
    }
}

}  // namespace
}  // namespace vexmar
