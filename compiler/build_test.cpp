#include "compiler/build.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <vector>

#include "compiler/CompData.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TestDir.h"

namespace vexmar {
namespace {

TEST(Build, CompilesTheSavedTemporaryFile) {
    TTestDir dir;
    TScopedEnv env("TMPDIR", dir.Path());
    std::vector<std::pair<std::string, std::string>> outputs;
    CompileLinkedText("IFF \"a.bin\"\n{\n  FORM \"MISN\"\n  {\n    CHUNK \"NAME\"\n    {\n      byte 7\n    }\n  }\n}\n",
                      nullptr, [&](const std::string& stream, const std::string& name) {
                          outputs.emplace_back(name, stream);
                      });
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(outputs[0].first, "a.bin");
    EXPECT_EQ(outputs[0].second, std::string("FORM\0\0\0\x0eMISNNAME\0\0\0\x01\x07\0", 22));
    // The temporary file keeps the text with CR LF line ends.
    EXPECT_EQ(ReadFileBytes(TempIffSourceName()).substr(0, 11), "IFF \"a.bin\"");
    EXPECT_NE(ReadFileBytes(TempIffSourceName()).find("\r\n{\r\n"), std::string::npos);
}

// The temporary file holds the text with CR LF after every line whatever its
// line ends were, and the binary file does not depend on them.
TEST(Build, TemporaryFileHasCrLfLineEnds) {
    struct Case {
        const char* name;
        std::string eol;
        std::string last;  // after the closing brace
    } cases[] = {
        {"CR LF", "\r\n", "\r\n"}, {"LF", "\n", "\n"}, {"lone CR", "\r", "\r"},
        {"no final line end", "\r\n", ""}, {"mixed", "\r\n", "\n\r\n\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTestDir dir;
        TScopedEnv env("TMPDIR", dir.Path());
        const std::string text = "IFF \"a.bin\"" + c.eol + "{" + c.eol + "  FORM \"MISN\"" + c.eol + "  {" + c.eol +
                                 "    CHUNK \"NAME\" { byte 7 }" + c.eol + "  }" + c.eol + "}" + c.last;
        std::string output;
        CompileLinkedText(text, nullptr, [&](const std::string& stream, const std::string&) { output = stream; });
        EXPECT_EQ(output, std::string("FORM\0\0\0\x0eMISNNAME\0\0\0\x01\x07\0", 22));
        EXPECT_EQ(ReadFileBytes(TempIffSourceName()), JoinLines(SplitLines(text)));
    }
}

// Once a unit is read to its end, the scanner's text goes and the place where
// reading ended stays, as the end-of-unit checks and the link report it; a
// unit not read to its end (an iff unit) keeps its text.
TEST(Build, ReleasedScannerKeepsWhereReadingEnded) {
    struct Case {
        const char* name;
        std::string source;
        bool released;
    } cases[] = {
        {"last line with code", "mission m;\nfunction Main; begin end;", true},
        {"blank lines and blanks after", "mission m;\nvar a;\n\n   \t ", true},
        {"line comment after", "mission m;\r\nvar a; // done\r\n", true},
        {"block comment over lines after", "mission m;\nvar a; /* one\n two */   ", true},
        {"iff unit", "iff \"a.bin\"\nIFF \"a.bin\" { }", false},
        {"open comment at the end", "mission m;\nvar a; /* one\n two", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCompiler compiler;
        compiler.HaltOnError = false;
        compiler.Quiet = true;
        compiler.SetSource(c.source);
        compiler.SetFileName("m.pas");
        compiler.Compile();
        const std::string source = compiler.Scanner().Source();
        const std::int32_t line = compiler.Scanner().Line(), column = compiler.Scanner().TokenColumn();
        compiler.ReleaseScannerText();
        TScanner& scanner = compiler.Scanner();
        EXPECT_EQ(scanner.Source().size() < source.size(), c.released);
        for (int peek = 0; peek < 2; ++peek) {
            EXPECT_EQ(scanner.Line(), line);
            EXPECT_EQ(scanner.TokenColumn(), column);
            if (!c.released) continue;
            EXPECT_EQ(scanner.PeekView(), "");
            EXPECT_EQ(scanner.TokenKind(), tkEndOfText);
        }
    }
}

TEST(Build, SaveOutputFileFindsDirectoryInAnyCase) {
    TTestDir dir;
    dir.Write("Out/keep", "");
    SaveOutputFile(dir.Path() + "OUT\\m.mis", "data");
    EXPECT_EQ(ReadFileBytes(dir.Path() + "Out/m.mis"), "data");
    EXPECT_THROW(SaveOutputFile(dir.Path() + "missing/m.mis", "x"), EPlatform);
}

// Every file below the directory, by its path relative to it.
std::set<std::string> FilesBelow(const std::string& dir) {
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        if (entry.is_regular_file()) files.insert(std::filesystem::relative(entry.path(), dir).string());
    return files;
}

// One unit built from its text to each stage: what comes back, and that a
// build in memory leaves no file behind (no temporary text, no output, no
// `#FILE` build).
TEST(Build, BuildUnitResults) {
    const std::string main = "function Main; var i; begin i := ga; end;";
    struct Case {
        const char* name;
        std::string source;
        TBuildStage stage;
        bool inMemory;
        bool halt;
        bool success;
        bool linked;             // the linked text came back
        const char* errorFile;   // the error's file name; "" for no error
        std::int32_t errorLine;
        std::int32_t errorColumn;
        std::set<std::string> written;  // files made besides the sources
        bool keepText = true;
        bool keepSymbols = true;
    } cases[] = {
        {"in memory", "mission m; #INCLUDE inc; #FILE \"f.pas\";\n" + main, TBuildStage::LinkedText, true, true,
         true, true, "", 0, 0, {}},
        {"in memory, outputs asked", "mission m; #INCLUDE inc;\n" + main, TBuildStage::Outputs, true, true, true,
         true, "", 0, 0, {}},
        {"symbols only", "mission m; #INCLUDE inc;\n" + main, TBuildStage::Symbols, false, true, true, false, "", 0,
         0, {}},
        {"outputs", "mission m; #INCLUDE inc;\n" + main, TBuildStage::Outputs, false, true, true, true, "", 0, 0,
         {"out/m.mis", "_vexmar.txt"}},
        // Freed once the IFF stage has read it: the same files, no text back.
        {"outputs, linked text released", "mission m; #INCLUDE inc;\n" + main, TBuildStage::Outputs, false, true, true,
         false, "", 0, 0, {"out/m.mis", "_vexmar.txt"}, false},
        // The symbol table is freed before the IFF stage: the same files, no table back.
        {"outputs, only the files kept", "mission m; #INCLUDE inc;\n" + main, TBuildStage::Outputs, false, true, true,
         false, "", 0, 0, {"out/m.mis", "_vexmar.txt"}, false, false},
        {"error in an included unit", "mission m;\n#INCLUDE bad;\n" + main, TBuildStage::LinkedText, true, true,
         false, false, "bad.pas", 3, 10, {}},
        // Recovering, the last error is the one that follows at the ";".
        {"error in the unit, recovering", "mission m; #INCLUDE inc;\n" + main + "\nvar a a;", TBuildStage::LinkedText,
         true, false, false, false, "m.pas", 3, 8, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTestDir dir;
        TScopedEnv env("TMPDIR", dir.Path());
        dir.Write("inc.pas", "unit inc;\nvar ga;");
        dir.Write("bad.pas", "unit bad;\n\nvar x1 = y;");
        dir.Write("f.pas", "mission f;\nfunction Main; begin end;");
        dir.Write("out/keep", "");
        const std::set<std::string> sources = FilesBelow(dir.Path());
        TBuildRequest r;
        r.SourceText = c.source;
        r.FileName = dir.Path() + "m.pas";
        r.SearchDirs = {dir.Path()};
        r.Options.OutputPath = dir.Path() + "out/";
        r.Options.InMemory = c.inMemory;
        r.Options.HaltOnError = c.halt;
        r.Stage = c.stage;
        r.KeepLinkedText = c.keepText;
        r.KeepSymbols = c.keepSymbols;
        r.OnOutput = [&](const std::string& stream, const std::string& name) { SaveOutputFile(name, stream); };
        const TBuildResult result = BuildUnit(r);

        EXPECT_EQ(result.Success, c.success);
        EXPECT_EQ(result.LinkedText.find("IFF \"") == 0, c.linked) << result.LinkedText;
        EXPECT_EQ(result.SearchPath, std::vector<std::string>{dir.Path()});
        ASSERT_EQ(result.Symbols != nullptr, c.keepSymbols);
        // The snapshot holds what the included unit declared.
        if (c.keepSymbols) {
            EXPECT_EQ(result.Symbols->IndexOf("GA") >= 0, c.errorFile != std::string("bad.pas"));
        }
        if (*c.errorFile) {
            ASSERT_TRUE(result.Error);
            EXPECT_EQ(result.Error->File, dir.Path() + c.errorFile);
            EXPECT_EQ(result.Error->Line, c.errorLine);
            EXPECT_EQ(result.Error->Column, c.errorColumn) << result.Error->Message;
            EXPECT_TRUE(result.Error->Reported);
        } else {
            EXPECT_FALSE(result.Error) << result.Error->Message;
        }
        // The temporary text lies in the private temporary directory.
        std::set<std::string> expected;
        for (const std::string& f : c.written)
            expected.insert(f == "_vexmar.txt" ? std::filesystem::relative(TempIffSourceName(), dir.Path()).string() : f);
        std::set<std::string> written;
        for (const std::string& f : FilesBelow(dir.Path()))
            if (!sources.count(f)) written.insert(f);
        EXPECT_EQ(written, expected);
    }
}

}  // namespace
}  // namespace vexmar
