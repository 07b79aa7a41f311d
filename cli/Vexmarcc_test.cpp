/*
 * Tests the console compiler in two ways: in-process through RunVexmarcc, and as a separate
 * program started through the shell. Both compare exit statuses, printed lines and the bytes of
 * the written mission file. The fixture points the configuration, temporary and wine directories
 * into a fresh test directory, so stored path constants and temporary files stay there. TearDown
 * resets the path constants after each test. Table-driven cases pair parameters with an expected
 * status, lines that must appear and texts that must not.
 */
#include "cli/Vexmarcc.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include <sstream>

#include "compiler/comp.h"
#include "compiler/special_path.h"
#include "iff/IffTesting.h"
#include "iff/crc32.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/TestDir.h"

namespace vexmar {
namespace {

// A mission with one variable and one function, with CRLF line ends; OptimizedMission is the file
// expected from it.
const char* const kMission =
    "mission m;\r\nvar flag = 2;\r\nfunction Main;\r\nbegin\r\n  flag := flag + 1;\r\nend;\r\n";

// Concatenates the fixture's 32-bit encoding of each value, in order.
std::string Words(std::initializer_list<std::uint32_t> words) {
    std::string bytes;
    for (std::uint32_t w : words) bytes += fixture::Le32(w);
    return bytes;
}

// The file written for kMission: the mission templates around its one
// optimized function.
std::string OptimizedMission() {
    using fixture::Chunk, fixture::Form, fixture::Z;
    // The hashed names are computed rather than written out, so the expected bytes follow
    // NameHash.
    const std::uint32_t flag = NameHash("flag"), main = NameHash("Main"), objType = NameHash("_ObjType_DO_NOT_MODIFY");
    const std::string typeProperty = Form("PROP", Chunk(objType, fixture::Le32(16)));
    // The whole file is compared byte for byte, so any change in what is generated for kMission
    // shows up as a mismatch.
    return Form("MISN",
                Chunk("VERS", std::string("\x02\x01\x00\x01", 4) + Words({361, 1, 1, 1, 0, 0})) +
                    Form("PLST", typeProperty + typeProperty) + Chunk("FLGS", Words({flag, 0xEB1003A3, 2})) +
                    Chunk("FUNC", Words({main, 0, 0, 72, 0xE3877404, 1, 0xFFC58608, 24, flag, 0x5414BB08, 9, 1,
                                         0xFFC58608, 8, 24, 0x4F48E10C, 8, 8, 9, 0xFFC58608, flag, 8})) +
                    Form("SCTR", Chunk("ID__", Z("e.sec")) + Form("OBJS", "")) +
                    Form("ROOM", Chunk("ID__", Z("cerberus.rom")))) +
           Form("EDTR", Chunk("CRCS", Words({4, objType, NameHash("FLO_Main"), flag, main}) +
                                          Z("_ObjType_DO_NOT_MODIFY") + Z("FLO_Main") + Z("flag") + Z("Main")));
}

class VexmarccTest : public ::testing::Test {
protected:
    // Runs after each test so constants added by one test don't reach the next.
    void TearDown() override { InitPathConstants(); }

    // Runs the driver and returns its output; the status goes to status_.
    std::string Run(std::vector<std::string> params) {
        std::ostringstream out;
        // The one-stream overload is used, so lines meant for standard error also land in the
        // returned text.
        status_ = RunVexmarcc(params, out);
        return out.str();
    }

    // Declared before the environment members, which read its path when they are built.
    TTestDir dir_;
    // Keeps stored constants in a configuration directory inside dir_.
    TScopedEnv config_{"VEXMAR_CONFIG_DIR", dir_.Path() + "config"};
    TScopedEnv tmp_{"TMPDIR", dir_.Path()};
    TScopedEnv wine_{"WINEPREFIX", dir_.Path() + "wine"};
    int status_ = -1;
};

// -x after the file name is reported but doesn't stop the build, so the status stays esDone.
TEST_F(VexmarccTest, CompilesAMissionIntoItsFile) {
    std::string source = dir_.Write("src/m.pas", kMission);
    dir_.Write("out/.keep", "");
    std::string out = Run({source, "-o" + dir_.Path() + "out", "-x"});
    EXPECT_EQ(status_, esDone) << out;
    // Options are examined before the banner.
    EXPECT_EQ(out.rfind("Invalid option: \"-x\"\n** Vexmar 1.0 V24i **\n", 0), 0u) << out;
    // The mission is named m, so its file is m.mis in the -o directory.
    std::string mis = ReadFileBytes(dir_.Path() + "out/m.mis");
    EXPECT_EQ(mis, OptimizedMission());
    for (const std::string& line : std::vector<std::string>{"output to: " + dir_.Path() + "out/",
                                                   dir_.Path() + "src/ (SourceDir) added to searchpath",
                                                   "compiling " + source + "...",
                                                   "[m, 6] now linking it all together...",
                                                   "******* " + dir_.Path() + "out/m.mis ******* (" + std::to_string(mis.size()) + " bytes)"})
        EXPECT_NE(out.find(line + "\n"), std::string::npos) << line << "\n" << out;
}

// The cases cover several outcomes. -p* stops before the banner, and constant options end the run
// without a banner. A missing source fails without "couldn't compile", and -rpc of an unknown name
// fails. /S hides compiler progress while the driver's lines stay, and -lsp lists the source
// directory at index 0.
TEST_F(VexmarccTest, OutcomesAndStatuses) {
    std::string good = dir_.Write("m.pas", kMission);
    std::string bad = dir_.Write("bad.pas", "mission m;\nvar x\n");
    // Each expected line must appear as a whole line; absent texts must not appear anywhere.
    struct Case {
        std::vector<std::string> params;
        int status;
        std::vector<std::string> lines;   // expected lines
        std::vector<std::string> absent;  // texts that must not appear
    } cases[] = {
        {{}, esUsage, {"Usage: vexmarcc <filename> [options]", "       -s               keep silent)"}, {"output to"}},
        {{good, "-p*"}, esUsage, {"Invalid option: \"-p*\""}, {"** Vexmar", "compiling"}},
        {{"-lpc"}, esDone, {"Now listing path constants:"}, {"** Vexmar"}},
        {{dir_.Path() + "nowhere/q.pas", "-o" + dir_.Path()}, esFailed, {"q.pas not found!"}, {"couldn't compile"}},
        {{bad, "-o" + dir_.Path()}, esFailed, {"couldn't compile " + bad}, {"*******"}},
        {{"-rpcnone"}, esFailed, {"none could not be deleted!"}, {"** Vexmar"}},
        {{good, "/S", "-o" + dir_.Path()}, esDone, {"compiling " + good + "..."}, {"now linking"}},
        {{good, "-lsp", "-o" + dir_.Path()}, esDone, {"Now listing search pathes:", "0: " + dir_.Path()}, {}},
    };
    // Each case starts a new driver, so no option carries over from the previous case.
    for (const Case& c : cases) {
        std::string out = Run(c.params);
        SCOPED_TRACE(out);
        EXPECT_EQ(status_, c.status);
        for (const std::string& line : c.lines) EXPECT_NE(out.find(line + "\n"), std::string::npos) << line;
        for (const std::string& text : c.absent) EXPECT_EQ(out.find(text), std::string::npos) << text;
    }
}

// Each option reaches the build: -asp the search path, -nln the line
// numbers, -p- the optimizer (which shortens kMission's function).
TEST_F(VexmarccTest, OptionsReachTheBuild) {
    // The included unit lives only in inc/, so it is found only when -asp names that folder.
    dir_.Write("inc/extra.pas", "unit extra;\r\nvar e;\r\n");
    // substr(12) drops "mission m;\r\n" from kMission, so the include becomes the second line of
    // the source.
    std::string source = dir_.Write("src/m.pas", "mission m;\r\n#INCLUDE extra;\r\n" + std::string(kMission).substr(12));
    const std::string out = dir_.Path() + "out/";
    const std::string asp = "-asp" + dir_.Path() + "inc";
    struct Case {
        std::vector<std::string> options;
        int status;
        std::vector<std::string> lines;
    } cases[] = {
        {{asp}, esDone, {"[m, 7] now linking it all together...", "******* " + out + "m.mis ******* (396 bytes)"}},
        {{asp, "-nln"}, esDone, {"[m, 1] now linking it all together...", "******* " + out + "m.mis ******* (396 bytes)"}},
        {{asp, "-p-"}, esDone, {"[m, 7] now linking it all together...", "******* " + out + "m.mis ******* (420 bytes)"}},
        {{}, esFailed, {"[m, 2] ERROR: could not include file extra - was not found!"}},
    };
    // out/ must exist, because the output directory is checked before compiling starts.
    dir_.Write("out/.keep", "");
    for (const Case& c : cases) {
        std::vector<std::string> params{source, "-o" + out};
        params.insert(params.end(), c.options.begin(), c.options.end());
        std::string printed = Run(params);
        SCOPED_TRACE(printed);
        EXPECT_EQ(status_, c.status);
        for (const std::string& line : c.lines) EXPECT_NE(printed.find(line + "\n"), std::string::npos) << line;
    }
}

TEST_F(VexmarccTest, StoredPathConstants) {
    // As the first parameter, -apc ends the run with esDone before the banner, and a successful
    // store prints nothing, so the output is empty.
    EXPECT_EQ(Run({"-apcart=/data/art/"}), "");
    EXPECT_EQ(status_, esDone);
    // The stored directory keeps its trailing slash.
    EXPECT_EQ(TRegistryStore().ReadValue(kVexmarKey, "art").value_or(""), "/data/art/");
    std::string listed = Run({"-lpc"});
    // The listing shows the name between dollar signs, and the directory without its trailing
    // slash.
    EXPECT_NE(listed.find("$art$: /data/art\n"), std::string::npos) << listed;
    // Deleting prints its own line and ends the run, again without the banner.
    EXPECT_EQ(Run({"-rpcart"}), "art deleted!\n");
    EXPECT_EQ(status_, esDone);
}

TEST_F(VexmarccTest, FileNameIsNotTakenForAnOption) {
    // "post.pas" would otherwise read as the option "o" with the argument "st.pas".
    dir_.Write("post.pas", kMission);
    // The source must be named relative to the working directory, so the test moves there and
    // back.
    std::string here = CurrentDir();
    ASSERT_EQ(::chdir(dir_.Path().c_str()), 0);
    std::string out = Run({"post.pas"});
    ASSERT_EQ(::chdir(here.c_str()), 0);
    EXPECT_EQ(status_, esDone) << out;
    // With no -o the output goes to the directory the driver started in, named after the mission
    // m.
    EXPECT_TRUE(FileExists(dir_.Path() + "m.mis")) << out;
}

}  // namespace
}  // namespace vexmar

namespace vexmar {
namespace {

// Exit status, or -1 when the program couldn't be started or didn't exit normally, with both
// streams merged in output.
struct TProcessResult {
    int status;
    std::string output;
};

TProcessResult RunProgram(const std::string& commandLine) {
    TProcessResult result{-1, ""};
    // 2>&1 merges standard error into the captured text.
    FILE* pipe = ::popen((commandLine + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) result.output.append(buf, n);
    int raw = ::pclose(pipe);
    // Only a normal exit yields a status; a signal gives -1.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

// The program as users run it: a copy without lib/ beside it, so the missing
// standard-unit folder is hinted even when silent.
TEST(VexmarccProcess, StatusesAndLines) {
    TTestDir dir;
    std::string program = dir.Path() + "bin/vexmarcc";
    dir.Write("bin/.keep", "");
    // Copies the built program to bin/, so the $compiler$ constant points at a folder that holds
    // no lib/.
    std::filesystem::copy_file(std::string(VEXMAR_BINARY_DIR) + "/cli/vexmarcc", program);
    std::string source = dir.Write("m.pas", kMission);
    // The environment prefix keeps configuration and temporary files inside the test directory.
    std::string env = "VEXMAR_CONFIG_DIR=" + dir.Path() + "config TMPDIR=" + dir.Path() + " ";
    // -S is upper-case and still silences, yet the hint about the missing lib/ folder is printed.
    struct Case {
        std::string args;
        int status;
        std::vector<std::string> lines;
    } cases[] = {
        {"", esUsage, {"Usage: vexmarcc <filename> [options]"}},
        {source + " -p*", esUsage, {"Invalid option: \"-p*\""}},
        {"-lpc", esDone, {"$compiler$: " + dir.Path() + "bin"}},
        {source + " -S -o" + dir.Path(),
         esDone,
         {"[, 0] HINT: " + dir.Path() + "bin/lib/ doesn't exist", "******* " + dir.Path() + "m.mis ******* ("}},
        {dir.Path() + "gone/x.pas", esFailed, {"x.pas not found!"}},
    };
    for (const Case& c : cases) {
        TProcessResult r = RunProgram(env + program + " " + c.args);
        SCOPED_TRACE(c.args + "\n" + r.output);
        EXPECT_EQ(r.status, c.status);
        for (const std::string& line : c.lines) EXPECT_NE(r.output.find(line), std::string::npos) << line;
    }
}

// Sources and command lines that must fail, or succeed, with a clear word, run
// as users run the program. Each line in `lines` must appear exactly once.
TEST(VexmarccProcess, SourceAndCommandLineFaults) {
    TTestDir dir;
    const std::string program = std::string(VEXMAR_BINARY_DIR) + "/cli/vexmarcc";
    // Each command runs from the test directory, so relative names such as out and src.pas resolve
    // there.
    const std::string env = "cd " + dir.Path() + " && VEXMAR_CONFIG_DIR=" + dir.Path() + "config TMPDIR=" + dir.Path() + " ";
    struct Case {
        std::string source;  // written to src.pas (or the file that `args` starts with) when not empty
        std::string args;    // after the program
        int status;
        std::vector<std::string> lines;
        std::vector<std::string> absent;
    } cases[] = {
        // A comment or string without its end loses no source silently.
        {"mission m;\r\nfunction Main;\r\nbegin\r\nend;\r\n/* function Lost;\r\nbegin\r\nend;\r\n",
         "src.pas -oout", esFailed, {"[m, 5] ERROR: unterminated comment"}, {"m.mis"}},
        {"mission m;\r\nconst a = 1;\r\n\r\nconst c = \"lost;\r\nfunction Main;\r\nbegin\r\nend;\r\n", "src.pas -oout",
         esFailed, {"[m, 4] ERROR: unterminated string"}, {"expected"}},
        // Declared names and coordinates that the IFF stage could not read back.
        {"mission m;\r\nvar i, end;\r\nfunction Main;\r\nbegin\r\nend;\r\n", "src.pas -oout", esFailed,
         {"[m, 2] ERROR: expected \"<Identifier>\" but found \"end\""}, {"[error]"}},
        {"mission m;\r\nvar );\r\n", "src.pas -oout", esFailed, {"[m, 2] ERROR: expected \"<Identifier>\" but found \")\""},
         {"[error]"}},
        {"mission m;\r\nobject o (Ship)\r\n  x: 1; y: $10; z: 0;\r\nend;\r\n", "src.pas -oout", esFailed,
         {"[m, 3] ERROR: \"$10\" is not a valid floating point value"}, {"[error]"}},
        // An error of the IFF stage is printed once.
        {"iff \"m.bin\";\r\n{ FORM \"TEST\" { CHUNK \"DATA\" { long x } } }\r\n", "src.pas -oout", esFailed,
         {"[error] line 3: x is not a valid integer value.", "couldn't compile src.pas"}, {}},
        // A byte order mark before the header.
        {"\xEF\xBB\xBF" + std::string(kMission), "src.pas -oout", esDone, {"******* out/m.mis *******"}, {"ERROR"}},
        // A source is never replaced by its own output.
        {"mission src;\r\nfunction Main;\r\nbegin\r\nend;\r\n", "src.mis -o.", esFailed,
         {"cannot write file ./src.mis: the output would overwrite the source", "couldn't compile src.mis"}, {"*******"}},
        {"iff \"selfout.pas\";\r\n{ FORM \"TEST\" { } }\r\n", "selfout.pas -o.", esFailed,
         {"the output would overwrite the source"}, {"*******"}},
        // Empty parameters and arguments.
        {kMission, "src.pas \"\" -oout", esDone, {"Invalid option: \"\"", "******* out/m.mis *******"}, {"basic_string"}},
        {kMission, "src.pas -o", esUsage, {"Invalid option: \"-o\" (the output path is empty)"}, {"compiling"}},
        {kMission, "src.pas \"-o \"", esUsage, {"Invalid option: \"-o \" (the output path is empty)"}, {"compiling"}},
        {"", "-apcnoequals", esUsage, {"Invalid option: \"-apcnoequals\" (expected -apc<name=path>)"}, {}},
        {kMission, "src.pas -apc=/tmp", esUsage, {"Invalid option: \"-apc=/tmp\" (the constant has no name)"}, {"compiling"}},
        // Failures say why, and an output directory that cannot take the outputs stops the build before it starts.
        {kMission, "src.pas -onone", esFailed,
         {"cannot write into directory none/: No such file or directory", "couldn't compile src.pas"}, {"compiling"}},
    };
    for (const Case& c : cases) {
        // out/ is emptied and recreated for each case, so no file left by an earlier case counts.
        std::filesystem::remove_all(dir.Path() + "out");
        std::filesystem::create_directories(dir.Path() + "out");
        // The source file name is the first word of args, e.g. src.mis for "src.mis -o.".
        const std::string file = c.args.substr(0, c.args.find(' '));
        if (!c.source.empty()) dir.Write(file, c.source);
        const TProcessResult r = RunProgram(env + program + " " + c.args);
        SCOPED_TRACE(c.args + "\n" + r.output);
        EXPECT_EQ(r.status, c.status);
        if (!c.source.empty()) {
            // No run may alter its own source, including those that would have written over it.
            EXPECT_EQ(ReadFileBytes(dir.Path() + file), c.source) << "the source was changed";
        }
        // None of these command lines may store a constant, not even the refused -apc forms.
        EXPECT_FALSE(FileExists(dir.Path() + "config/registry.ini")) << "a constant was stored";
        for (const std::string& line : c.lines) {
            const std::size_t at = r.output.find(line);
            EXPECT_NE(at, std::string::npos) << line;
            if (at != std::string::npos) {
                // Searching again from one past the first hit checks that the line appears only
                // once.
                EXPECT_EQ(r.output.find(line, at + 1), std::string::npos) << "twice: " << line;
            }
        }
        for (const std::string& text : c.absent) EXPECT_EQ(r.output.find(text), std::string::npos) << text;
    }
}

// Chains of included units and of #FILE builds longer than the limit end in
// the error at the deepest unit, on a small stack too, even where that unit
// holds the deepest expression allowed.
TEST(VexmarccProcess, DeepUnitChainsEndInAnError) {
#if defined(__SANITIZE_ADDRESS__)
    const int stackKb = 4096;  // sanitizer frames are several times larger
#else
    // A small stack, so deep recursion over nested units would crash instead of ending in the
    // error.
    const int stackKb = 1024;
#endif
    TTestDir dir;
    const std::string program = std::string(VEXMAR_BINARY_DIR) + "/cli/vexmarcc";
    // An expression nested 250 parentheses deep, placed in every unit.
    const std::string deep = std::string(250, '(') + "1" + std::string(250, ')');
    // Four more files than the limit let the chain pass it. Each u unit includes the next, and
    // each f mission builds the next with #FILE.
    for (int k = 0; k < TCompiler::kMaxUnitNesting + 4; ++k) {
        const std::string n = std::to_string(k), next = std::to_string(k + 1);
        const std::string body = "function F" + n + ";\r\nvar x;\r\nbegin\r\n  x := " + deep + ";\r\nend;\r\n";
        dir.Write("u" + n + ".pas", (k == 0 ? "mission u" : "unit u") + n + ";\r\n" + body + "#INCLUDE u" + next + ";\r\n");
        dir.Write("f" + n + ".pas", "mission f" + n + ";\r\n" + body + "#FILE \"f" + next + ".pas\";\r\n");
    }
    const std::string deepest = std::to_string(TCompiler::kMaxUnitNesting);
    for (const char* head : {"u", "f"}) {
        // ulimit -s applies the stack size to the shell that starts the program.
        const TProcessResult r = RunProgram("cd " + dir.Path() + " && ulimit -s " + std::to_string(stackKb) +
                                            " && VEXMAR_CONFIG_DIR=" + dir.Path() + "config TMPDIR=" + dir.Path() + " " +
                                            program + " " + head + "0.pas -s -o.");
        // Only the last 2000 characters are traced, since the run prints many lines.
        SCOPED_TRACE(r.output.substr(r.output.size() > 2000 ? r.output.size() - 2000 : 0));
        EXPECT_EQ(r.status, esFailed);
        EXPECT_NE(r.output.find("[" + std::string(head) + deepest + ", 7] ERROR: nesting too deep (at most " + deepest +
                                " levels of included units and #FILE builds)"),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace vexmar
