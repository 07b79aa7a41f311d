/*
 * Tests TBuildRunner with a fake host, editor and build that record each call in logs. They check
 * the order of steps, how the compiler section of the settings file is read, how a failed compile
 * is reported, where Build Iff writes its outputs and how it reports them, and how IFF errors are
 * traced back to their source lines. Two tests use CoreBuildServices to run the real core: one on
 * the bundled example, one on a small IFF source.
 */
#include "ide/BuildRunner.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "compiler/SymbolTable.h"
#include "ide/CoreBackend.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/TestDir.h"

namespace vexmar {
namespace {

// The log keeps the order of busy, show and clear calls apart from the output lines. The view
// starts as "old iff", so a test can see whether a failed compile left it alone.
struct TFakeHost : IBuildHost {
    std::vector<std::string> log;
    std::vector<std::string> output;
    std::string iff = "old iff";
    void SetBusy(bool busy) override { log.push_back(busy ? "busy" : "idle"); }
    void ShowOutput() override { log.push_back("show"); }
    // Clearing also empties the recorded output, so only the current command's lines remain.
    void ClearOutput() override { log.push_back("clear"), output.clear(); }
    void AppendOutput(const std::string& line) override { output.push_back(line); }
    std::string IffText() const override { return iff; }
    void SetIffText(const std::string& text) override { iff = text; }
};

struct TFakeEditor : IBuildEditor {
    // Blank lines and a tab around the text make the trimming visible as "source [mission m;]".
    std::string text = "  \r\nmission m;\r\n \t";
    std::string file = "/src/M.pas";
    bool autoSave = false;
    std::vector<std::string> log;
    int errorLine = 0;
    bool gotSymbols = false;
    std::string Text() const override { return text; }
    std::string FileName() const override { return file; }
    bool AutoSave() const override { return autoSave; }
    // The comma operator records the save and then returns true.
    bool Save() override { return log.push_back("save"), true; }
    void ClearErrorLine() override { log.push_back("unmark"); }
    void ShowErrorLine(int line) override { errorLine = line; }
    void SetSymbols(std::unique_ptr<TSymbolTable> s, const std::vector<std::string>& path) override {
        gotSymbols = s != nullptr;
        std::string dirs;
        for (const std::string& dir : path) dirs += dir;
        log.push_back("symbols " + dirs);
    }
};

// A distinct exception type, stored as the failure when the fake marks its error as the compiler's
// own.
struct TCompilerError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Records the request and the steps a build would run; fails at the step
// named `failAt`, ending the build (as an exception would) or reporting the
// error and going on as far as a build without halting does.
struct TFakeBuild {
    // This is a reference to the runner's vector, so the records outlive each fake, which is
    // created anew for every build.
    std::vector<std::string>& calls;
    std::string failAt;
    bool compilerError = true;
    bool throwIt = true;
    explicit TFakeBuild(std::vector<std::string>& c) : calls(c) {}

    TBuildResult operator()(const TBuildRequest& r) const {
        if (r.Options.OnMessage) calls.push_back("handler");
        calls.push_back("source [" + r.SourceText + "]");
        calls.push_back("settings " + std::to_string(r.Options.Optimize) + std::to_string(r.Options.HaltOnError) +
                        std::to_string(r.Options.Verbosity));
        for (const std::string& dir : r.SearchDirs) calls.push_back("path " + dir);
        calls.push_back("file " + r.FileName);
        TBuildResult result;
        result.Symbols = std::make_unique<TSymbolTable>();
        result.SearchPath = {"/src/"};
        for (const std::string step : {"compile", "finish", "link"}) {
            calls.push_back(step);
            if (step != failAt) continue;
            result.UnitErrorLine = 12;
            if (r.Options.OnMessage) r.Options.OnMessage("[m, 12] ERROR: boom");
            result.Error = TErrorPlace{"m.pas", 12, 0, "boom", compilerError};
            if (throwIt && !compilerError) result.Failure = std::make_exception_ptr(std::runtime_error("other failure"));
            if (throwIt && compilerError) result.Failure = std::make_exception_ptr(TCompilerError("boom"));
            return result;
        }
        result.Success = true;
        result.LinkedText = "IFF linked";
        return result;
    }
};

struct TRunner {
    TTestDir dir;
    TFakeHost host;
    TFakeEditor editor;
    std::vector<std::string> calls;
    // Lets a test configure each fake before it runs; by default it changes nothing.
    std::function<void(TFakeBuild&)> setup = [](TFakeBuild&) {};
    TBuildServices services;
    // The settings file sits in a fresh directory and is absent unless a test writes it, so the
    // defaults apply.
    std::string ini = dir.Path() + "vexmar.ini";

    TRunner() {
        services.Build = [this](const TBuildRequest& request) {
            TFakeBuild build(calls);
            setup(build);
            return build(request);
        };
    }
    // A new runner on each call reads the settings file again.
    bool Compile() { return TBuildRunner(host, services, ini).Compile(editor); }
};

// With no settings file the defaults read as "011": Optimize 0, HaltOnError 1, Verbosity 1. The
// editor saves before its error line is cleared, and it receives the fake's search path "/src/".
TEST(BuildRunner, CompileRunsTheStepsInOrderWithTheCompileDefaults) {
    TRunner r;
    r.editor.autoSave = true;
    EXPECT_TRUE(r.Compile());
    std::vector<std::string> expected{
        "handler", "source [mission m;]", "settings 011", "path /src/", "path $compiler$\\lib",
        "file /src/M.pas", "compile", "finish", "link"};
    EXPECT_EQ(r.calls, expected);
    EXPECT_EQ(r.host.log, (std::vector<std::string>{"busy", "show", "clear", "idle"}));
    EXPECT_EQ(r.editor.log, (std::vector<std::string>{"save", "unmark", "symbols /src/"}));
    EXPECT_EQ(r.host.iff, "IFF linked");
    EXPECT_TRUE(r.editor.gotSymbols);
}

// calls[2] is the settings record, after "handler" and the source. Verbosity 255 is accepted, but
// 256 fails before any build runs, so the output holds only the range error.
TEST(BuildRunner, CompileReadsTheCompilerSection) {
    struct {
        const char* ini;
        const char* settings;
        bool ok;
    } cases[] = {
        {"[compiler]\nverbosity=3\noptimization=1\nhaltonerror=0\n", "settings 103", true},
        {"[compiler]\nverbosity=255\n", "settings 01255", true},
        {"[compiler]\nverbosity=256\n", "", false},
    };
    for (const auto& c : cases) {
        TRunner r;
        r.dir.Write("vexmar.ini", c.ini);
        EXPECT_EQ(r.Compile(), c.ok) << c.ini;
        if (c.ok) EXPECT_EQ(r.calls[2], c.settings);
        else EXPECT_EQ(r.host.output, std::vector<std::string>{"Range check error"});
    }
}

TEST(BuildRunner, FailedCompileMarksTheLineAndKeepsTheViewAndSymbols) {
    struct {
        const char* what;
        const char* failAt;
        bool compilerError;
        bool throwIt;
        std::vector<std::string> output;
        const char* lastCall;
    } cases[] = {
        {"compiler error", "compile", true, true, {"[m, 12] ERROR: boom"}, "compile"},
        {"other exception", "finish", false, true, {"[m, 12] ERROR: boom", "other failure"}, "finish"},
        {"error without halting is not linked", "finish", true, false, {"[m, 12] ERROR: boom"}, "finish"},
        {"error while linking", "link", true, false, {"[m, 12] ERROR: boom"}, "link"},
    };
    for (const auto& c : cases) {
        TRunner r;
        r.setup = [&](TFakeBuild& f) {
            f.failAt = c.failAt;
            f.compilerError = c.compilerError;
            f.throwIt = c.throwIt;
        };
        EXPECT_FALSE(r.Compile()) << c.what;
        EXPECT_EQ(r.host.output, c.output) << c.what;
        EXPECT_EQ(r.calls.back(), c.lastCall) << c.what;
        EXPECT_EQ(r.editor.errorLine, 12) << c.what;
        EXPECT_EQ(r.host.iff, "old iff") << c.what;
        EXPECT_FALSE(r.editor.gotSymbols) << c.what;
        EXPECT_EQ(r.host.log.back(), "idle") << c.what;
    }
}

// Five real compiles of the bundled example, keeping the slowest time. The 50 ms bound is skipped
// under AddressSanitizer, which slows the run.
TEST(BuildRunner, CompilesTheBundledExampleQuickly) {
    TTestDir dir;
    TFakeHost host;
    TFakeEditor editor;
    editor.text = ReadFileBytes(VEXMAR_SOURCE_DIR "/examples/demo.pas");
    editor.file = VEXMAR_SOURCE_DIR "/examples/demo.pas";
    TBuildRunner runner(host, CoreBuildServices(), dir.Path() + "vexmar.ini");
    double worst = 0;
    for (int i = 0; i < 5; ++i) {
        auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(runner.Compile(editor));
        worst = std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::printf("compile of the bundled example: at most %.2f ms\n", worst);
    EXPECT_EQ(host.iff.substr(0, 4), "IFF ");
    EXPECT_TRUE(editor.gotSymbols);
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(worst, 50.0);
#endif
}

// The service hands over three outputs and then throws; the exception reaches the caller and the
// files already written remain. "m.mis" and "u.sec" go beside the source in src/, an absolute path
// is kept as given, and sizes print with separators, as in "1,234". BuildIff never shows or clears
// the output window.
TEST(BuildRunner, BuildIffWritesBesideTheSourceAndReportsSizes) {
    TTestDir dir;
    TFakeHost host;
    host.iff = "IFF text\r\n";
    std::string seenInput;
    TBuildServices services;
    services.BuildIff = [&](const std::string& text, const TMessageProc& msg, const TOutputProc& out) {
        seenInput = text;
        msg("compiling");
        out(std::string(1234, 'x'), "m.mis");
        out("ab", dir.Path() + "sub/o.iff");
        out("abc", "u.sec");
        throw std::runtime_error("[error] line 9: late failure");
    };
    ::mkdir((dir.Path() + "src").c_str(), 0700);
    ::mkdir((dir.Path() + "sub").c_str(), 0700);
    TBuildRunner runner(host, services, dir.Path() + "vexmar.ini");
    EXPECT_THROW(runner.BuildIff(dir.Path() + "src/M.pas"), std::runtime_error);
    EXPECT_EQ(seenInput, "IFF text\r\n");
    EXPECT_EQ(ReadFileBytes(dir.Path() + "src/m.mis"), std::string(1234, 'x'));
    EXPECT_EQ(ReadFileBytes(dir.Path() + "sub/o.iff"), "ab");
    EXPECT_EQ(host.output, (std::vector<std::string>{
                               "compiling", "******* " + dir.Path() + "src/m.mis (1,234 bytes) *******",
                               "******* " + dir.Path() + "sub/o.iff (2 bytes) *******",
                               "******* " + dir.Path() + "src/u.sec (3 bytes) *******"}));
    EXPECT_EQ(host.log, (std::vector<std::string>{"busy", "idle"}));
}

// An error that Build Iff finds in the text of the last compile names and
// marks the source line that produced it; in an edited text it cannot.
TEST(BuildRunner, BuildIffErrorMarksTheSourceLineThatProducedIt) {
    TTestDir dir;
    TFakeHost host;
    TFakeEditor editor;
    editor.file = dir.Path() + "h.pas";
    editor.text = "iff \"h.iff\"\n{\n  FORM \"TEST\"\n  {\n    CHUNK \"DATA\"\n    {\n      long zz\n    }\n  }\n}\n";
    TBuildServices services = CoreBuildServices();
    ASSERT_TRUE(TBuildRunner(host, services, dir.Path() + "vexmar.ini").Compile(editor));
    EXPECT_THROW(TBuildRunner(host, services, dir.Path() + "vexmar.ini").BuildIff(editor.file, &editor), std::exception);
    EXPECT_EQ(editor.errorLine, 7);
    EXPECT_EQ(host.output.back(), "IFF source line 8 was produced by " + editor.file + ", line 7");

    editor.errorLine = 0;
    // Adding a line makes the view differ from the stored compile text, so the error can no longer
    // be traced.
    host.iff = "// edited\r\n" + host.iff;
    EXPECT_THROW(TBuildRunner(host, services, dir.Path() + "vexmar.ini").BuildIff(editor.file, &editor), std::exception);
    EXPECT_EQ(editor.errorLine, 0);
    EXPECT_EQ(host.output.back().find("IFF source line"), std::string::npos);
}

// An untitled source name has no directory part, so the output lands in the current directory; the
// old directory is restored and getcwd's buffer freed.
TEST(BuildRunner, BuildIffOfAnUntitledSourceWritesIntoTheCurrentDirectory) {
    TTestDir dir;
    char* old = ::getcwd(nullptr, 0);
    ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
    TFakeHost host;
    TBuildServices services;
    services.BuildIff = [](const std::string&, const TMessageProc&, const TOutputProc& out) { out("x", "t.mis"); };
    // The service writes only "t.mis" and does not throw, so BuildIff returns normally.
    TBuildRunner(host, services, dir.Path() + "vexmar.ini").BuildIff("Untitled0.pas");
    EXPECT_EQ(ReadFileBytes(dir.Path() + "t.mis"), "x");
    EXPECT_EQ(::chdir(old), 0);
    std::free(old);
}

}  // namespace
}  // namespace vexmar
