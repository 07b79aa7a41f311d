// Diagnostics as editors and build tools read them: one gcc-style line per
// error, warning and hint, at the file, line and column of the source, also
// for errors the IFF stage finds in the text a unit was linked into.
#include <gtest/gtest.h>

#include <unistd.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>

#include "cli/Vexmarcc.h"
#include "compiler/CompData.h"
#include "compiler/special_path.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TestDir.h"

namespace vexmar {
namespace {

// Exit status, with standard output and standard error kept apart.
struct TRun {
    int status;
    std::string out;
    std::string err;
};

class DiagnosticsTest : public ::testing::Test {
protected:
    // Works inside the test directory, so sources are named relatively and diagnostics show them
    // that way.
    void SetUp() override {
        here_ = CurrentDir();
        ASSERT_EQ(::chdir(dir_.Path().c_str()), 0);
    }
    void TearDown() override {
        // Restores the working directory and path constants for the next test.
        ASSERT_EQ(::chdir(here_.c_str()), 0);
        InitPathConstants();
    }

    // Uses the three-argument RunVexmarcc so the two streams can be checked separately.
    TRun Run(const std::vector<std::string>& params) {
        std::ostringstream out, err;
        int status = RunVexmarcc(params, out, err);
        return {status, out.str(), err.str()};
    }

    TTestDir dir_;
    TScopedEnv config_{"VEXMAR_CONFIG_DIR", dir_.Path() + "config"};
    TScopedEnv tmp_{"TMPDIR", dir_.Path()};
    TScopedEnv wine_{"WINEPREFIX", dir_.Path() + "wine"};
    std::string here_;
};

// Matches file:line:column: severity: message and captures each part; lines without a place don't
// match.
const std::regex kGccLine(R"(^(.+):(\d+):(\d+): (error|warning|note): (.+)$)");

// One bad source, with the place, severity and message expected in the gcc form and the prefix of
// its classic line.
struct TBadSource {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // the first one is compiled
    std::string file;                                         // expected place
    int line;
    int column;
    std::string severity;
    std::string message;
    std::string classic;  // the designed line that reports it
};

TEST_F(DiagnosticsTest, EveryPlaceIsReadableInTheGccFormAndTheDesignedOutputStays) {
    // Columns count characters from 1. In "var a = 99999999999;" the number starts at 9, two tabs
    // put "nothing" at 3, and in the object line "2" is the 19th character, after the comment.
    const TBadSource cases[] = {
        {"scanner: a number beyond 32 bits",
         {{"m.pas", "mission m;\nvar a = 99999999999;\n"}},
         "m.pas", 2, 9, "error", "\"99999999999\" is not a valid integer value", "[m, 2] ERROR: "},
        {"declaration level",
         {{"m.pas", "mission m;\nvar a;\n   bogus;\n"}},
         "m.pas", 3, 4, "error", "expected \"<Declaration>\" but found \"bogus\"", "[m, 3] ERROR: "},
        {"statement after tabs, a tab is one column",
         {{"m.pas", "mission m;\nfunction Main;\nbegin\n\t\tnothing := 1;\nend;\n"}},
         "m.pas", 4, 3, "error", "expected \"<statement>\" but found \"NOTHING\"", "[m, 4] ERROR: "},
        {"object after a comment on its line",
         {{"m.pas", "mission m;\nobject o(NAVPOINT)\n  x: 1; /* c */ y 2;\n"}},
         "m.pas", 3, 19, "error", "expected \":\" but found \"2\"", "[m, 3] ERROR: "},
        {"directive",
         {{"m.pas", "mission m;\nvar a;\n  #ENDIF\n"}},
         "m.pas", 3, 4, "error", "#Endif without #Ifdef", "[m, 3] ERROR: "},
        {"a hint is a note",
         {{"m.pas", "mission m;\n #BOGUS;\nfunction Main;\nbegin\nend;\n"}},
         "m.pas", 2, 3, "note", "BOGUS is not a valid command", "[m, 2] HINT: "},
        {"error inside an included unit names that unit",
         {{"m.pas", "mission m;\n#INCLUDE part;\n"}, {"part.pas", "unit part;\n\n   bogus;\n"}},
         "part.pas", 3, 4, "error", "expected \"<Declaration>\" but found \"bogus\"", "[part, 3] ERROR: "},
        {"an object coordinate",
         {{"m.pas", "mission m;\nvar f;\nobject o(NAVPOINT)\n  x: 0;\n  y:  CY;\n  z: 0;\nend;\n"}},
         "m.pas", 5, 7, "error", "\"CY\" is not a valid floating point value", "[m, 5] ERROR: "},
        {"IFF stage: an iff unit keeps its columns",
         {{"h.pas", "iff \"h.iff\"\n{\n  FORM \"TEST\"\n  {\n    CHUNK \"DATA\"\n    {\n      long  zz\n    }\n  }\n}\n"}},
         "h.pas", 7, 13, "error", "zz is not a valid integer value.", "[error] line "},
    };
    for (const TBadSource& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [name, text] : c.files) dir_.Write(name, text);
        const std::string source = c.files.front().first;
        // The same source is compiled in both forms, the gcc one first.
        TRun gcc = Run({source, "--diagnostics=gcc", "-s"});
        TRun classic = Run({source, "-s"});
        // The files are removed so that a later case doesn't find an earlier case's unit.
        for (const auto& [name, text] : c.files) std::remove((dir_.Path() + name).c_str());

        // The first line with a place (the program's own notes have none).
        std::smatch m;
        std::istringstream lines(gcc.err);
        std::string first;
        // Skips lines until the first one that carries a place.
        while (std::getline(lines, first) && !std::regex_match(first, m, kGccLine)) {
        }
        // m stays empty if no line matched.
        ASSERT_FALSE(m.empty()) << gcc.err;
        EXPECT_EQ(m[1], c.file);
        EXPECT_EQ(std::stoi(m[2]), c.line);
        EXPECT_EQ(std::stoi(m[3]), c.column);
        EXPECT_EQ(m[4], c.severity);
        EXPECT_NE(m[5].str().find(c.message), std::string::npos) << m[5];
        // Progress stays on standard output, the diagnostics leave it.
        EXPECT_NE(gcc.out.find("compiling " + source + "..."), std::string::npos);
        // In the gcc form no designed diagnostic line reaches standard output.
        EXPECT_EQ(gcc.out.find("ERROR"), std::string::npos) << gcc.out;
        EXPECT_EQ(gcc.out.find("HINT"), std::string::npos) << gcc.out;
        EXPECT_EQ(gcc.out.find("[error]"), std::string::npos) << gcc.out;
        // The designed form on standard output alone, with the message.
        EXPECT_EQ(classic.err, "");
        EXPECT_EQ(classic.status, gcc.status);
        EXPECT_NE(classic.out.find(c.classic), std::string::npos) << classic.out;
        // The classic output carries the same message text as the gcc line.
        EXPECT_NE(classic.out.find(m[5].str()), std::string::npos) << classic.out;
    }
}

// An error that the IFF stage finds: in the gcc form at the source place with
// the temporary text's line as a note; in the designed form one added line
// after the designed ones. Here in an iff unit that a mission includes.
TEST_F(DiagnosticsTest, IffStageErrorsNameTheSourceLineThatProducedThem) {
    dir_.Write("m.pas", "mission m;\n#INCLUDE h;\nvar f;\nfunction Main;\nbegin\n  f := 1;\nend;\n");
    dir_.Write("h.pas", "iff \"h.iff\"\n{\n  FORM \"TEST\"\n  {\n    CHUNK \"DATA\"\n    {\n   long zz\n    }\n  }\n}\n");
    TRun gcc = Run({"--diagnostics=gcc", "m.pas", "-s"});
    std::smatch m;
    // The error is placed in h.pas and followed by a note on a temporary text file, whose name,
    // line and column are captured.
    ASSERT_TRUE(std::regex_search(gcc.err, m, std::regex(R"(\nh\.pas:7:9: error: zz is not a valid integer value\.\n(.+_vexmar\.txt):(\d+):(\d+): note: )")))
        << gcc.err;
    const int textLine = std::stoi(m[2]);
    // Reads the temporary text back to check that the noted line is the one holding the bad value.
    const std::vector<std::string> text = SplitLines(ReadFileBytes(m[1]));
    ASSERT_LE(static_cast<std::size_t>(textLine), text.size());
    const std::string& failing = text[static_cast<std::size_t>(textLine) - 1];
    EXPECT_EQ(failing, "   long zz");
    // The temporary line equals the source line, so the column is 9 there too.
    EXPECT_EQ(std::stoi(m[3]), 9);

    TRun classic = Run({"m.pas", "-s"});
    // The classic form prints the IFF stage's own line with the temporary text's line number.
    const std::string designed = "[error] line " + m[2].str() + ": zz is not a valid integer value.\n";
    const std::size_t first = classic.out.find(designed);
    ASSERT_NE(first, std::string::npos) << classic.out;
    EXPECT_EQ(classic.out.substr(classic.out.find("\n", first + designed.size()) + 1),
              "couldn't compile m.pas\nIFF source line " + m[2].str() + " was produced by h.pas, line 7\n");
}

}  // namespace
}  // namespace vexmar

namespace vexmar {
namespace {

using namespace std::literals;

struct TProcess {
    int status;
    std::string out;
    std::string err;
};

// Runs a shell command line in `dir` with its two output streams kept apart.
TProcess RunIn(const std::string& dir, const std::string& commandLine) {
    const std::string out = dir + ".stdout", err = dir + ".stderr";
    // Standard output and standard error are redirected to two files named after dir, read back
    // and removed; the status is -1 for an abnormal exit.
    const int raw = std::system(("cd '" + dir + "' && " + commandLine + " >'" + out + "' 2>'" + err + "'").c_str());
    TProcess p{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFileBytes(out), ReadFileBytes(err)};
    std::remove(out.c_str());
    std::remove(err.c_str());
    return p;
}

// The built programs under the build directory.
const std::string kVexmarcc = std::string(VEXMAR_BINARY_DIR) + "/cli/vexmarcc";
const std::string kVexmarIff = std::string(VEXMAR_BINARY_DIR) + "/cli/vexmar-iff";

TEST(CommandLineHabits, HelpVersionAndUsageErrors) {
    TTestDir dir;
    // Status 2 is the usage status. --help wins even after a file name, and problems with the
    // shared options go to standard error with the program name.
    struct Case {
        std::string args;
        int status;
        std::string outStart;  // standard output begins with this
        std::string errStart;  // standard error begins with this
    } cases[] = {
        {kVexmarcc + " --help", 0, "Usage: vexmarcc <filename> [options]\n", ""},
        {kVexmarcc + " -h", 0, "Usage: vexmarcc <filename> [options]\n", ""},
        {kVexmarcc + " m.pas --help", 0, "Usage: vexmarcc <filename> [options]\n", ""},
        {kVexmarcc + " --version", 0, "vexmarcc (Vexmar) 1.0 V24i\n", ""},
        {kVexmarcc + " m.pas --diagnostics=xml", 2, "", "vexmarcc: unknown diagnostics format \"xml\""},
        {kVexmarcc + " m.pas --depfile=", 2, "", "vexmarcc: --depfile= needs a file name"},
        {kVexmarIff + " --help", 0, "usage: vexmar-iff decode FILE...", ""},
        {kVexmarIff + " --version", 0, "vexmar-iff (Vexmar) 1.0 V24i\n", ""},
        {kVexmarIff + " build --depfile=x.d x.txt", 2, "", "vexmar-iff: unknown option --depfile=x.d"},
    };
    for (const Case& c : cases) {
        TProcess p = RunIn(dir.Path(), c.args);
        SCOPED_TRACE(c.args + "\n" + p.out + p.err);
        EXPECT_EQ(p.status, c.status);
        // rfind at 0 tests a prefix, so an empty expected start matches any text.
        EXPECT_EQ(p.out.rfind(c.outStart, 0), 0u);
        EXPECT_EQ(p.err.rfind(c.errStart, 0), 0u);
    }
    // The help text also lists the shared options.
    EXPECT_NE(RunIn(dir.Path(), kVexmarcc + " --help").out.find("--diagnostics=gcc"), std::string::npos);
}

// Quiet: nothing on standard output on success; on failure the designed
// lines go to standard error. vexmar-iff likewise, with gcc lines on request.
TEST(CommandLineHabits, QuietAndTheIffTool) {
    TTestDir dir;
    dir.Write("m.pas", "mission m;\nvar f;\nfunction Main;\nbegin\n  f := 1;\nend;\n");
    dir.Write("bad.pas", "mission m;\n  nonsense;\n");
    dir.Write("t.txt", "IFF \"t.iff\"\n{\n  FORM \"TEST\"\n  {\n    CHUNK \"DATA\" { long 1 }\n  }\n}\n");
    dir.Write("u.txt", "IFF \"u.iff\"\n{\n  FORM \"TEST\"\n  {\n    CHUNK \"DATA\" {   long x }\n  }\n}\n");

    // With --quiet, a successful build prints nothing on either stream yet writes m.mis.
    TProcess ok = RunIn(dir.Path(), kVexmarcc + " --quiet m.pas");
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out + ok.err, "");
    EXPECT_TRUE(FileExists(dir.Path() + "m.mis"));

    // On failure the designed lines move to standard error and standard output stays empty.
    TProcess bad = RunIn(dir.Path(), kVexmarcc + " bad.pas --quiet");
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, "");
    EXPECT_NE(bad.err.find("[m, 2] ERROR: expected \"<Declaration>\" but found \"nonsense\"\n"), std::string::npos);
    EXPECT_NE(bad.err.find("couldn't compile bad.pas\n"), std::string::npos) << bad.err;

    TProcess built = RunIn(dir.Path(), kVexmarIff + " build t.txt --quiet");
    EXPECT_EQ(built.status, 0);
    EXPECT_EQ(built.out + built.err, "");
    EXPECT_TRUE(FileExists(dir.Path() + "t.iff"));

    TProcess gcc = RunIn(dir.Path(), kVexmarIff + " --diagnostics=gcc build u.txt");
    EXPECT_EQ(gcc.status, 1);
    EXPECT_EQ(gcc.err, "u.txt:5:27: error: x is not a valid integer value.\n");
    // Without the gcc form the tool puts its name and the file before the designed line.
    TProcess classic = RunIn(dir.Path(), kVexmarIff + " build u.txt");
    EXPECT_EQ(classic.err, "vexmar-iff: u.txt: [error] line 5: x is not a valid integer value.\n");

    // Decoding this file fails, and the gcc line then carries only the file name and an offset,
    // with no line or column.
    dir.Write("short.mis", "FORM\0\0\0\x0cMISNVERS\0\0\0\x09"s);
    TProcess binary = RunIn(dir.Path(), kVexmarIff + " decode short.mis --diagnostics=gcc");
    EXPECT_EQ(binary.status, 1);
    EXPECT_EQ(binary.err, "short.mis: error: Read beyond end of file at offset 14\n");
}

// make reads the rule back: the mission is built again when a unit it
// includes changes, and not when nothing changed.
TEST(CommandLineHabits, DepfileDrivesMake) {
    TTestDir dir;
    dir.Write("m.pas", "mission m;\n#INCLUDE part, h;\nfunction Main;\nbegin\n  counter := 1;\nend;\n");
    dir.Write("part.pas", "unit part;\nvar counter;\n");
    dir.Write("h.pas", "iff \"h.iff\"\n{\n  FORM \"TEST\"\n  {\n    CHUNK \"DATA\" { file \"blob.bin\" }\n  }\n}\n");
    dir.Write("blob.bin", "1234");
    // The Makefile builds out/m.mis and includes the depfile when it exists, so make learns the
    // included inputs from the first build.
    dir.Write("Makefile", "out/m.mis: m.pas\n\t" + kVexmarcc + " m.pas -oout --quiet --depfile=m.d\n-include m.d\n");
    dir.Write("out/.keep", "");

    // Times in the past, so that the changes below are older than the builds.
    namespace fs = std::filesystem;
    // All times are set ten minutes back, so the stamps chosen below stay in the past and in a
    // known order.
    const auto t0 = fs::file_time_type::clock::now() - std::chrono::minutes(10);
    auto setTime = [&](const std::string& name, int seconds) {
        fs::last_write_time(dir.Path() + name, t0 + std::chrono::seconds(seconds));
    };
    for (const char* name : {"m.pas", "part.pas", "h.pas", "blob.bin"}) setTime(name, 0);

    TProcess first = RunIn(dir.Path(), "make");
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    // The rule lists both outputs as targets and every input, including the blob file that the iff
    // unit reads.
    EXPECT_EQ(ReadFileBytes(dir.Path() + "m.d"), "out/m.mis out/h.iff: \\\n m.pas \\\n part.pas \\\n h.pas \\\n blob.bin\n");
    EXPECT_EQ(RunIn(dir.Path(), "make -q").status, 0);  // up to date

    // part.pas is made newer than m.mis, so make -q reports with status 1 that a rebuild is
    // needed.
    setTime("out/m.mis", 10);
    setTime("part.pas", 20);
    EXPECT_EQ(RunIn(dir.Path(), "make -q").status, 1);  // the included unit changed
    ASSERT_EQ(RunIn(dir.Path(), "make").status, 0);
    EXPECT_EQ(RunIn(dir.Path(), "make -q").status, 0);

    // A failed build leaves the rule of the last good one.
    dir.Write("part.pas", "unit part;\nvar ;\n");
    // The broken unit is stamped newer than the output, so make must try to rebuild and the build
    // fails.
    setTime("out/m.mis", 30);
    setTime("part.pas", 40);
    EXPECT_NE(RunIn(dir.Path(), "make").status, 0);
    EXPECT_EQ(ReadFileBytes(dir.Path() + "m.d"), "out/m.mis out/h.iff: \\\n m.pas \\\n part.pas \\\n h.pas \\\n blob.bin\n");
}

}  // namespace
}  // namespace vexmar
