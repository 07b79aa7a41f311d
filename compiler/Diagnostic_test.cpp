/*
 * Tests both diagnostic line forms over an error, a warning, a note and an error without a file.
 * It also checks that file names are shortened relative to the working directory. Finally, it
 * checks that TDiagnosticWriter prints designed lines when a diagnostic has them, falls back to
 * the tool form otherwise, and counts only errors.
 */
#include "compiler/Diagnostic.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/Paths.h"

namespace vexmar {
namespace {

TEST(Diagnostic, Forms) {
    const std::string cwd = CurrentDir();
    struct Case {
        TDiagnostic d;
        std::string gcc;
        std::string tool;
    } cases[] = {
        {{TSeverity::Error, "m.pas", 3, 7, "bad", ""}, "m.pas:3:7: error: bad", "prog: m.pas: bad"},
        {{TSeverity::Warning, "x.mis", 0, 0, "odd", ""}, "x.mis: warning: odd", "prog: x.mis: warning: odd"},
        {{TSeverity::Note, "m.pas", 2, 0, "see", ""}, "m.pas:2:1: note: see", "prog: m.pas: note: see"},
        {{TSeverity::Error, "", 0, 0, "no file", ""}, "prog: error: no file", "prog: no file"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatGcc(c.d, "prog"), c.gcc);
        EXPECT_EQ(FormatToolClassic(c.d, "prog"), c.tool);
    }
    EXPECT_EQ(DiagnosticFileName(cwd + "src/m.pas"), "src/m.pas");
    // When the working directory is the root, every absolute path lies below it and so loses its
    // leading slash.
    EXPECT_EQ(DiagnosticFileName("/elsewhere/m.pas"), cwd == "/" ? "elsewhere/m.pas" : "/elsewhere/m.pas");
    // Backslash separators come back as forward slashes, here in a relative name.
    EXPECT_EQ(DiagnosticFileName("sub\\m.pas"), "sub/m.pas");
}

TEST(Diagnostic, WriterPrintsTheChosenFormAndCountsErrors) {
    // The error carries a designed line and the warning has none, so the classic writer shows both
    // of its branches.
    const TDiagnostic error{TSeverity::Error, "m.pas", 1, 2, "bad", "[m, 1] ERROR: bad\n"};
    const TDiagnostic warning{TSeverity::Warning, "x.mis", 0, 0, "odd", ""};
    std::ostringstream gcc, classic;
    TDiagnosticWriter g(gcc, "prog", TDiagnosticsFormat::Gcc), c(classic, "prog", TDiagnosticsFormat::Classic);
    // Both writers get the same two diagnostics, so their outputs differ only by format.
    for (auto* w : {&g, &c}) {
        w->Write(error);
        w->Write(warning);
    }
    EXPECT_EQ(gcc.str(), "m.pas:1:2: error: bad\nx.mis: warning: odd\n");
    EXPECT_EQ(classic.str(), "[m, 1] ERROR: bad\nprog: x.mis: warning: odd\n");
    // Only the error is counted; the warning leaves the count alone.
    EXPECT_EQ(g.Errors(), 1);
}

}  // namespace
}  // namespace vexmar
