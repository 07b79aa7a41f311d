/*
 * Drives the preprocessor through TTestCompile and checks what its directives leave behind: which
 * conditional parts were compiled (seen as the globals in FlagList), the messages and errors with
 * their lines, the settings each command stores on the compiler, what an #INCLUDE shares, and the
 * nested builds that #FILE starts. The table-driven tests make a fresh TTestCompile per case, so
 * no define or setting carries from one case to the next. TFileBuild adds a scratch tree with
 * redirected environment and collects output reports and the unit's own writes in one ordered
 * list, so the tests can check that nested builds are saved before the unit's own output.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "compiler/TestCompile.h"
#include "compiler/build.h"
#include "compiler/special_path.h"
#include "iff/IffStrings.h"
#include "platform/Files.h"
#include "platform/TestDir.h"
#include "platform/Util.h"

namespace vexmar {
namespace {

// The separator is chosen by whether anything was written yet, so an empty list gives "" and {"a",
// "c"} gives "a,c", the form the expected strings in the tables use.
std::string Joined(const TStringList& list) {
    std::string out;
    for (const std::string& s : list) out += (out.empty() ? "" : ",") + s;
    return out;
}

// Which parts were compiled shows in the global variables declared.
TEST(Preprocessor, ConditionalParts) {
    // source is appended after "mission t; "; globals is the expected FlagList joined by Joined.
    // The cases expect VER122 to be defined before the source starts, and names and directive
    // words to match without regard to case.
    struct Case {
        const char* source;
        const char* globals;
    } cases[] = {
        {"#IFDEF VER122 var a; #ENDIF", "a"},
        {"#UNDEF VER122 #IFDEF VER122 var a; #ELSE var b; #ENDIF", "b"},
        {"#DEFINE Debug #ifdef debug var a; #endif", "a"},
        {"#IFNDEF X var a; #ELSE var b; #ENDIF var c;", "a,c"},
        {"#IFNDEF VER122 var a; #ELSE var b; #ENDIF", "b"},
        // A skipped part does not carry out its directives.
        {"#IFDEF X #DEFINE Y #ENDIF #IFDEF Y var a; #ENDIF", ""},
        {"#IFDEF X #IFDEF VER122 var a; #UNDEF VER122 #ENDIF #IFDEF VER122 var b; #ENDIF", "b"},
        {"#IFDEF A #ENDIF #IFDEF B #ENDIF var a;", "a"},
        // A name defined twice stays defined after one #UNDEF.
        {"#DEFINE X #DEFINE X #UNDEF x #IFDEF X var a; #ENDIF", "a"},
        {"#DEFINE X #UNDEF X #IFDEF X var a; #ENDIF", ""},
        {"#DEFINE X #undef x #IFDEF X var a; #ENDIF", ""},
        // Directive words in any case end a skipped part.
        {"#IFDEF X var a; #else var b; #endif var c;", "b,c"},
        {"#IFDEF VER122 var a; #Else var b; #EndIf var c;", "a,c"},
        // Directive points inside bodies.
        {"var g; function f; begin #IFDEF VER122 g := 1; #ELSE h := 2; #ENDIF end; "
         "function k; begin g := 1; #IFDEF Q zz; #ENDIF end; #IFDEF VER122 var b; #ENDIF",
         "g,b"},
    };
    // An IfdefState of 0 after each run means every opened part was closed again, including parts
    // opened inside function bodies.
    for (const Case& k : cases) {
        TTestCompile t;
        EXPECT_EQ(t.Run(std::string("mission t; ") + k.source), "") << k.source;
        EXPECT_EQ(Joined(t.C.Data.FlagList), k.globals) << k.source;
        EXPECT_EQ(t.C.IfdefState, 0) << k.source;
    }
}

TEST(Preprocessor, SkippedTokensAreReported) {
    TTestCompile t;
    ASSERT_EQ(t.Run("unit t;\n#IFDEF X\nvar a;\n#ELSE\nvar b;\n#ELSE\n\"s\" c\n#ENDIF"), "");
    for (const char* line : {"[t, 3] Ifdef skipped: \"var\"", "[t, 3] Ifdef skipped: \"a\"",
                             "[t, 3] Ifdef skipped: \";\"", "[t, 7] Ifdef_else skipped: \"s\"",
                             "[t, 7] Ifdef_else skipped: \"c\""})
        EXPECT_TRUE(t.HasMessage(line)) << line;
    EXPECT_EQ(Joined(t.C.Data.FlagList), "b");
}

// Errors, their texts and lines; a source ending inside a skipped part stops there.
TEST(Preprocessor, Errors) {
    struct Case {
        const char* source;
        const char* error;
        int line;
    } cases[] = {
        {"#IFDEF VER122\n#IFDEF B\n#ENDIF\n#ENDIF", "Nested #IfDefs aren't allowed", 2},
        {"var a;\n#ELSE", "#Else without #Ifdef", 2},
        {"#ENDIF", "#Endif without #Ifdef", 1},
        {"#IFDEF VER122 #ENDIF\n#ENDIF", "#Endif without #Ifdef", 2},
        {"#IFDEF X\nvar a;\n", "missing #ENDIF", 1},
        {"#IFDEF X #ENDIF\n#IFDEF VER122\n#ELSE\nvar a; #ELSE", "missing #ENDIF", 3},
        {"#NAME: %101;", "expected \"<integer value>\" but found \"%101\"", 1},
        {"#NAME: -1;", "expected \"<integer value>\" but found \"-1\"", 1},
        {"#NAME: $FFFFFFFF;", "expected \"<integer value>\" but found \"$FFFFFFFF\"", 1},
        {"#NAME: abc;", "expected \"<integer value>\" but found \"abc\"", 1},
        {"#BACKGROUND: x1;", "\"x1\" is not a valid integer value", 1},
        {"#ADDPATHCONSTANT(\"nx\", \"/no/such/dir\");", "Path to add does not exists (/no/such/dir)", 1},
        {"#FILE \"no_such_file.pas\";", "could not compile file no_such_file.pas - was not found!", 1},
        {"#INCLUDE no_such_unit;", "could not include file no_such_unit - was not found!", 1},
        {"var a;\n#ERROR(\"stop here\");", "stop here", 2},
        {"const C = \"boom\";\n#error(C);", "boom", 2},
        {"#SETKILLBOARD(1 2);", "expected \")\" but found \"2\"", 1},
        // Values written between quotes in the linked text must be able to stand there.
        {"#SECTOR: \xe1\";", "expected \"<string value>\" but found \"\xe1\"\"", 1},
        {"#SETROOMS(\"a.rom\", \xe1\");", "expected \"<string value>\" but found \"\xe1\"\"", 1},
        {"#GFPROC: \xe1\";", "expected \"<string value>\" but found \"\xe1\"\"", 1},
        {"#MAINPROC: \xe1\";", "expected \"<string value>\" but found \"\xe1\"\"", 1},
    };
    for (const Case& k : cases) {
        TTestCompile t;
        // Run returns the text of the error that ended the compilation, compared whole with the
        // expected text.
        EXPECT_EQ(t.Run(std::string("unit t;\n") + k.source), k.error) << k.source;
        EXPECT_EQ(t.C.LastErrorLine, k.line + 1) << k.source;
    }
}

// With this setup the errors are collected and the run goes on: Run returns "", Errors() lists "x"
// and "missing #ENDIF" in that order, the unknown #FOO is no error, a and b are declared, and c
// inside the unclosed part is not.
TEST(Preprocessor, RecoveryGoesOn) {
    TTestCompile t(false);
    ASSERT_EQ(t.Run("unit t; #ERROR(\"x\"); var a; #FOO 1; var b; #IFDEF Q var c;"), "");
    EXPECT_EQ(t.Errors(), (std::vector<std::string>{"x", "missing #ENDIF"}));
    EXPECT_EQ(Joined(t.C.Data.FlagList), "a,b");
}

// The state each command leaves; messages it must report.
TEST(Preprocessor, CommandEffects) {
    using Getter = std::function<std::string(TCompiler&)>;
    // Each getter reads one piece of compiler state as text, so one table can cover integers,
    // strings and lists.
    const Getter nameId = [](TCompiler& c) { return std::to_string(c.MissionNameId); };
    const Getter killBoard = [](TCompiler& c) { return Joined(c.KillBoard()); };
    // A null message means no message is checked for that case.
    struct Case {
        const char* source;
        Getter get;
        const char* expected;
        const char* message;
    } cases[] = {
        {"#name: 42;", nameId, "42", nullptr},
        {"const N = 7; #NAME: N;", nameId, "7", nullptr},
        {"#NAME: $10;", nameId, "16", nullptr},
        {"#SECTOR: \"abc.sec\";", [](TCompiler& c) { return c.SectorName; }, "abc.sec", nullptr},
        {"#Background: %101;", [](TCompiler& c) { return std::to_string(c.Background); }, "5", nullptr},
        {"#SETKILLBOARD(3, 4); var a; #SETKILLBOARD(5);", killBoard, "5", nullptr},
        {"const K = 2; #SETKILLBOARD($10, K, -3);", killBoard, "16,2,-3", nullptr},
        {"#SETROOMS(\"a.rom\", \"b.rom\");", [](TCompiler& c) { return Joined(c.Rooms()); }, "a.rom,b.rom",
         nullptr},
        {"#GFPROC: \"gf\";", [](TCompiler& c) { return c.Data.GfProc; }, "gf", "[t, 1] HINT: gf"},
        {"#MAINPROC: \"mp\";", [](TCompiler& c) { return c.Data.MainProc; }, "mp", "[t, 1] HINT: mp"},
        {"#HINT(\"hello\");", [](TCompiler& c) { return Joined(c.Data.FlagList); }, "", "[t, 1] HINT: hello"},
        {"#SetOutputPath(\"/x/Out\");", [](TCompiler& c) { return c.OutputPath; }, "/x/Out/",
         "[t, 1] output path set to /x/Out/"},
        {"#ADDTOSEARCHPATH(\"/x/lib\");", [](TCompiler& c) { return Joined(c.SearchPath); }, "/x/lib/",
         "[t, 1] HINT: /x/lib/ doesn't exist"},
        {"#FOO 1 2; var a;", [](TCompiler& c) { return Joined(c.Data.FlagList); }, "a",
         "[t, 1] HINT: FOO is not a valid command"},
        {"#foo", [](TCompiler& c) { return Joined(c.Data.FlagList); }, "", "[t, 1] HINT: FOO is not a valid command"},
    };
    // Worked values from the table: "$10" is read as hexadecimal 16 and "%101" as binary 5.
    // #SETKILLBOARD accepts negative numbers, and a later call replaces the earlier list ("3,4"
    // then "5" leaves "5"). The output and search paths gain a trailing slash.
    for (const Case& k : cases) {
        TTestCompile t;
        EXPECT_EQ(t.Run(std::string("mission t; ") + k.source), "") << k.source;
        EXPECT_EQ(k.get(t.C), k.expected) << k.source;
        if (k.message) {
            EXPECT_TRUE(t.HasMessage(k.message)) << k.source;
        }
    }
}

// Sector and room names appear as cstring lines of the linked text. GFPROC and MAINPROC each
// appear as the first cstring of their chunk; the MAINPROC chunk uses the same id as the MAIN
// property of the properties table. Once rooms are set, "cerberus.rom" must not appear.
TEST(Preprocessor, SettingsReachTheLinkedText) {
    TTestCompile t;
    ASSERT_EQ(t.Run("mission t; #SECTOR: \"abc.sec\"; #SETROOMS(\"r1.rom\", \"r2.rom\"); "
                    "#GFPROC: \"gf\"; #MAINPROC: \"mp\";"),
              "");
    const std::string text = t.C.Link();
    for (const char* part : {"cstring \"abc.sec\"", "cstring \"r1.rom\"", "cstring \"r2.rom\"",
                             "CHUNK $59F32AC2\r\n        {\r\n          cstring \"gf\"",
                             "CHUNK $164A8982\r\n        {\r\n          cstring \"mp\""})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    EXPECT_EQ(text.find("cerberus.rom"), std::string::npos);
}

// Defines, rooms and the kill board are shared with an included unit; the
// unit's own settings are not.
TEST(Preprocessor, IncludedUnitShares) {
    // The expected values trace both directions. MAIN flows into inc, so i is declared. FROMINC
    // flows back, so a is declared. inc's #UNDEF VER122 also flows back, so b is not declared. The
    // kill board and rooms take inc's values. NAME, SECTOR, BACKGROUND, GFPROC and MAINPROC keep
    // the values the main unit has without setting them.
    TTestDir dir;
    dir.Write("inc.pas",
              "unit inc; #IFDEF MAIN var i; #ENDIF #DEFINE FROMINC #UNDEF VER122 #SETKILLBOARD(9); "
              "#SETROOMS(\"r.rom\"); #NAME: 77; #SECTOR: \"x.sec\"; #BACKGROUND: 4; #GFPROC: \"g\"; "
              "#MAINPROC: \"m\";");
    TTestCompile t;
    t.C.AddSearchPath(dir.Path());
    ASSERT_EQ(t.Run("mission t; #DEFINE MAIN #INCLUDE inc; #IFDEF FROMINC var a; #ENDIF "
                    "#IFDEF VER122 var b; #ENDIF"),
              "");
    EXPECT_EQ(Joined(t.C.Data.FlagList), "i,a");
    EXPECT_EQ(Joined(t.C.KillBoard()), "9");
    EXPECT_EQ(Joined(t.C.Rooms()), "r.rom");
    EXPECT_EQ(t.C.MissionNameId, 1);
    EXPECT_EQ(t.C.SectorName, "e.sec");
    EXPECT_EQ(t.C.Background, 1);
    EXPECT_EQ(t.C.Data.GfProc, "");
    EXPECT_EQ(t.C.Data.MainProc, "");
}

// Each name of the list is loaded in turn; string references serve as values.
TEST(Preprocessor, IncludeAndStringsLists) {
    // Both string files hold "A", "B", "C". A reference yields the string's zero-based index in
    // its list, so two["C"] gives 2 and one["B"] gives 1. List names match without regard to case
    // ("Two", "U2") and are registered in upper case as skStringFile symbols.
    TTestDir dir;
    for (const char* name : {"one.eng", "two.eng"}) {
        TIffStringList list;
        for (const char* s : {"A", "B", "C"}) list.Add(s);
        list.SaveToFile(dir.Path() + name);
    }
    dir.Write("u1.pas", "unit u1; var a;");
    dir.Write("u2.pas", "unit u2; var b;");
    TTestCompile t;
    t.C.AddSearchPath(dir.Path());
    ASSERT_EQ(t.Run("mission t; #STRINGS one, Two; #INCLUDE u1, U2; #NAME: two[\"C\"]; #SETROOMS(one[\"B\"]);"),
              "");
    for (const char* name : {"ONE", "TWO"}) {
        const TSymbol* file = t.C.Symbols().Find(name);
        ASSERT_NE(file, nullptr) << name;
        EXPECT_EQ(file->Kind, skStringFile) << name;
    }
    EXPECT_EQ(Joined(t.C.Data.FlagList), "a,b");
    EXPECT_EQ(t.C.MissionNameId, 2);
    EXPECT_EQ(Joined(t.C.Rooms()), "1");
}

// The constant's name and its $...$ marker match without regard to case. The directory loses its
// trailing slash when stored, so "$preproctestdir$\\x.pas" is expected to become the directory
// with "x.pas" directly below it.
TEST(Preprocessor, PathConstantAdded) {
    TTestDir dir;
    TTestCompile t;
    ASSERT_EQ(t.Run("unit t; #ADDPATHCONSTANT(\"PreprocTestDir\", \"" + dir.Path() + "\");"), "");
    EXPECT_EQ(ExpandPathConstants("$preproctestdir$\\x.pas"), dir.Path() + "x.pas");
}

// A scratch tree for builds: sources in src/, outputs in out/, the temporary
// file and the configuration kept inside it.
struct TFileBuild {
    // Members are built in declaration order, so dir exists before tmp and config point TMPDIR and
    // the configuration directory into it; both hold only for the lifetime of the object.
    TTestDir dir;
    TScopedEnv tmp{"TMPDIR", dir.Path()};
    TScopedEnv config{"VEXMAR_CONFIG_DIR", dir.Path() + "config"};
    TTestCompile t;
    // Each report is the full message, prefix included; each own write is "own " followed by the
    // saved file name.
    std::vector<std::string> written;  // "** ... **" reports and the unit's own writes, in order

    TFileBuild() {
        std::filesystem::create_directories(dir.Path() + "out");
        // The handler replaces the default one, so it still feeds t.Messages (which HasMessage
        // reads) and additionally keeps each "] ** " report in written.
        t.C.OnMessage = [this](const std::string& m) {
            t.Messages.push_back(m);
            if (m.find("] ** ") != std::string::npos) written.push_back(m);
        };
        // These calls happen with no file being compiled, which is why the tests expect their
        // messages with the "[, 0]" prefix.
        t.C.SetOutputPath(Out());
        t.C.AddSearchPath(Src());
    }
    std::string Src() const { return dir.Path() + "src/"; }
    std::string Out() const { return dir.Path() + "out/"; }
    void Write(const std::string& name, const std::string& text) { dir.Write("src/" + name, text); }
    // Compiles src/name; returns the error raised, empty when none.
    std::string Compile(const std::string& name) {
        t.C.SetSource(ReadFileBytes(Src() + name));
        t.C.SetFileName(Src() + name);
        try {
            t.C.Compile();
        } catch (const ECompiler& e) {
            return e.what();
        }
        return {};
    }
    // The unit's own second stage, as its owner runs it.
    void BuildOwn() {
        t.C.Finish();
        CompileLinkedText(
            t.C.Link(), nullptr, [this](const std::string& stream, const std::string& name) {
                SaveOutputFile(name, stream);
                written.push_back("own " + name);
            });
    }
};

// Expected trace: during Compile, #FILE builds a.pas to a.mis and sub/b.pas to b.srs, following
// each source's kind, and reports each with its size in thousands format. Only then does BuildOwn
// write m.mis. b's own directory is added to the search path while b builds, so its #INCLUDE c is
// found. Afterwards the search path is back to src/ alone. The nested build saw MAIN (x declared),
// but FROMA did not flow back, so bad is not declared, and the main unit's FlagList holds only the
// placeholder flag.
TEST(Preprocessor, FileBuildsBeforeTheUnitsOwnOutput) {
    TFileBuild b;
    b.Write("a.pas", "mission a; #IFDEF MAIN var x; #ENDIF #DEFINE FROMA");
    b.Write("sub/b.pas", "series b; #INCLUDE c;");  // c is found through b's own directory
    b.Write("sub/c.pas", "unit c; var y;");
    b.Write("m.pas", "mission m; #DEFINE MAIN #FILE \"a.pas\", \"sub/b.pas\"; #IFDEF FROMA var bad; #ENDIF");
    ASSERT_EQ(b.Compile("m.pas"), "");
    b.BuildOwn();

    ASSERT_EQ(b.written.size(), 3u);
    const std::string a = b.Out() + "a.mis", s = b.Out() + "b.srs";
    EXPECT_EQ(b.written[0], "[m, 1] ** " + a + " ** (" + FormatThousands(std::filesystem::file_size(a)) +
                                " bytes)");
    EXPECT_EQ(b.written[1], "[m, 1] ** " + s + " ** (" + FormatThousands(std::filesystem::file_size(s)) +
                                " bytes)");
    EXPECT_EQ(b.written[2], "own " + b.Out() + "m.mis");
    for (const std::string& line :
         {"[m, 1] compiling file " + b.Src() + "a.pas", "[, 0] " + b.Src() + " added to searchpath",
          "[, 0] output path set to " + b.Out(), "[, 0] " + b.Src() + "sub/ added to searchpath",
          std::string("[b, 1] Including file c")})
        EXPECT_TRUE(b.t.HasMessage(line)) << line;
    // The nested build saw a copy of the defines; its own did not flow back.
    EXPECT_TRUE(std::any_of(b.t.Messages.begin(), b.t.Messages.end(),
                            [](const std::string& m) { return m.starts_with("[a, 1] adding global variable: x,"); }));
    EXPECT_EQ(Joined(b.t.C.Data.FlagList), "must_have_at_least_one_flag");
    EXPECT_EQ(b.t.C.SearchPath, (std::vector<std::string>{b.Src()}));
}

// With Quiet set, #FILE in the main source and in an included unit writes nothing, and the missing
// file raises no error; the rest of the source still compiles, so z is declared.
TEST(Preprocessor, FileSkippedWhenQuiet) {
    TFileBuild b;
    b.Write("a.pas", "mission a;");
    b.Write("inc.pas", "unit inc; #FILE \"a.pas\";");
    b.Write("m.pas", "mission m; #FILE \"a.pas\", \"missing.pas\"; #INCLUDE inc; var z;");
    b.t.C.Quiet = true;
    ASSERT_EQ(b.Compile("m.pas"), "");
    EXPECT_FALSE(std::filesystem::exists(b.Out() + "a.mis"));
    EXPECT_EQ(Joined(b.t.C.Data.FlagList), "z");
}

// Builds that would never end, and errors inside a nested build, stop the
// compilation with their text.
TEST(Preprocessor, FileBuildErrors) {
    // The cases expect recursion through #FILE to be caught: directly, through a cycle a to b to
    // a, through a file named in other case ("M.PAS" is reported as m.pas), and through an
    // included unit. A syntax error in a nested build ends the outer compilation with that error's
    // text. In every case out/ must stay empty.
    struct Case {
        std::vector<std::pair<const char*, const char*>> files;
        const char* error;  // "%s" stands for the source directory
    } cases[] = {
        {{{"m.pas", "mission m; #FILE \"m.pas\";"}},
         "could not compile file %sm.pas - it is already being compiled!"},
        {{{"m.pas", "mission m; #FILE \"a.pas\";"},
          {"a.pas", "mission a; #FILE \"b.pas\";"},
          {"b.pas", "mission b; #FILE \"a.pas\";"}},
         "could not compile file %sa.pas - it is already being compiled!"},
        {{{"m.pas", "mission m; #FILE \"a.pas\";"}, {"a.pas", "mission a; #FILE \"M.PAS\";"}},
         "could not compile file %sm.pas - it is already being compiled!"},
        {{{"m.pas", "mission m; #INCLUDE inc;"}, {"inc.pas", "unit inc; #FILE \"m.pas\";"}},
         "could not compile file %sm.pas - it is already being compiled!"},
        {{{"m.pas", "mission m; #FILE \"a.pas\";"}, {"a.pas", "mission a; junk"}},
         "expected \"<Declaration>\" but found \"junk\""},
    };
    for (const Case& k : cases) {
        TFileBuild b;
        for (const auto& [name, text] : k.files) b.Write(name, text);
        std::string error = k.error;
        // Only the first "%s" is replaced, with the source directory including its trailing slash.
        if (auto at = error.find("%s"); at != std::string::npos) error.replace(at, 2, b.Src());
        EXPECT_EQ(b.Compile("m.pas"), error) << k.files.back().second;
        EXPECT_TRUE(std::filesystem::is_empty(b.Out())) << k.files.back().second;
    }
}

}  // namespace
}  // namespace vexmar
