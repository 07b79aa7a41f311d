/*
 * Google Test cases for the compiler. Most cases compile a source string through a fresh
 * TTestCompile, then check the returned error text, the logged messages, the symbol table and the
 * generated code, flag and name lists. A default TTestCompile halts, so Run returns the first
 * error's text. One built with false recovers: Run returns an empty string and the errors are
 * collected for Errors(). Finish runs the end-of-unit checks and, for missions and series, the
 * optimizer. Link returns the final text. Each case builds its own compiler because symbols, lists
 * and included units build up on one instance.
 */
#include "compiler/comp.h"

#include <gtest/gtest.h>

#include <random>

#include "compiler/TestCompile.h"
#include "compiler/common.h"
#include "iff/IffStrings.h"
#include "platform/TestDir.h"

namespace vexmar {
namespace {

using Lines = std::vector<std::string>;

// The symbol of a name that must be declared. A missing one fails the test
// without ending it, so the checks after it still run.
const TSymbol& Declared(TSymbolTable& table, const std::string& name) {
    // The returned reference must outlive the call, so a missing name gets a default symbol with
    // static storage rather than a temporary.
    static const TSymbol missing;
    const TSymbol* symbol = table.Find(name);
    if (symbol) return *symbol;
    ADD_FAILURE() << name << " is not declared";
    return missing;
}

TEST(Compiler, DefaultsAndVersion) {
    TCompiler c;
    // Pins the defaults a new compiler starts with, so a changed default shows up here first.
    EXPECT_EQ(TCompiler::GetVersion(), "1.0 V24i");
    EXPECT_EQ(c.Verbosity, 3);
    EXPECT_TRUE(c.LineMarkers && c.HaltOnError && c.Optimize);
    EXPECT_FALSE(c.Quiet);
    EXPECT_EQ(c.LastErrorLine, -1);
    EXPECT_EQ(c.Defines(), Lines{"VER122"});
    EXPECT_EQ(c.Rooms(), Lines{"cerberus.rom"});
    EXPECT_TRUE(c.KillBoard().empty());
    EXPECT_EQ(c.MissionNameId, 1);
    EXPECT_EQ(c.SectorName, "e.sec");
    EXPECT_EQ(c.Background, 1);
}

TEST(Compiler, UnitHeaderSetsKindAndNames) {
    const struct {
        const char* keyword;
        int kind;
        Lines names;
    } cases[] = {
        {"unit", ukUnit, {}},
        {"Mission", ukMission, {"_ObjType_DO_NOT_MODIFY", "FLO_Main"}},
        {"SECTOR", ukSector, {"_ObjType_DO_NOT_MODIFY"}},
        {"series", ukSeries, {"FLO_Main"}},
        {"project", ukProject, {}},
    };
    // Header keywords are matched without regard to case, as "Mission" and "SECTOR" show. Each
    // kind seeds NameList with its own fixed names, and unit and project seed none.
    for (const auto& c : cases) {
        TTestCompile t;
        // ASSERT ends the whole test at the first header that fails, because the checks after it
        // would only repeat the same failure.
        ASSERT_EQ(t.Run(std::string(c.keyword) + " Name1;"), "") << c.keyword;
        EXPECT_EQ(t.C.UnitKind, c.kind);
        EXPECT_EQ(t.C.UnitName, "Name1");
        EXPECT_EQ(t.C.Data.NameList, c.names);
    }
    TTestCompile wrong;
    // Any word other than the unit-kind keywords is refused, and the message still names "unit" as
    // the expected word.
    EXPECT_EQ(wrong.Run("program p;"), "expected \"unit\" but found \"program\"");
}

TEST(Compiler, IffUnitCopiesItsSource) {
    TTestCompile t;
    t.C.SetOutputPath("/out");
    const std::string source = "iff \"dir/x.iff\"\r\nform \"ABCD\" { }\r\n";
    // The CRLF line ends in the source do not appear in the copied ExtraText lines.
    ASSERT_EQ(t.Run(source), "");
    EXPECT_EQ(t.C.UnitKind, ukIff);
    EXPECT_EQ(t.C.UnitName, "dir/x.iff");
    // The IFF header takes the output path plus only the file's base name, so "dir/x.iff" becomes
    // "/out/x.iff". The original header is kept as a comment line, and the rest of the source
    // follows unchanged.
    EXPECT_EQ(t.C.Data.ExtraText, (Lines{"IFF \"/out/x.iff\"", "// iff \"dir/x.iff\"", "form \"ABCD\" { }"}));
}

TEST(Compiler, UnitKindsRefuseDeclarations) {
    const std::pair<const char*, const char*> cases[] = {
        {"sector s; var x;", "global vars not allowed in PROJECT and SECTOR"},
        {"project p; external x;", "external vars not allowed in PROJECT and SECTOR"},
        {"sector s; function f; begin end;", "function not allowed in SECTOR"},
        {"series s; objective o;", "objectives not allowed in PROJET, SECTOR and SERIES"},
        {"unit u; property x;", "Property not supported!"},
        {"unit u; begin", "expected \"<Declaration>\" but found \"begin\""},
    };
    // Each source stops at its first error, because a default TTestCompile halts.
    for (const auto& [source, error] : cases) {
        TTestCompile t;
        EXPECT_EQ(t.Run(source), error) << source;
    }
    TTestCompile enumOk;
    // An ENUM declaration is accepted in a plain unit and still declares its constants.
    EXPECT_EQ(enumOk.Run("unit u; ENUM x const A = 1;"), "");
    EXPECT_NE(enumOk.C.Symbols().Find("A"), nullptr);
}

TEST(Compiler, VariablesAndConstants) {
    TTestCompile t;
    ASSERT_EQ(t.Run("unit u; var x = 5, y; external e; const A = 5; const B = A, D = -3, T = \"a b\";\n"
                    "function f; var static s, l = $10, m; const K = B; begin end;"),
              "");
    // Names are found regardless of case: "B", "x" and, elsewhere, "NINE" all resolve.
    TSymbolTable& table = t.C.Symbols();
    EXPECT_EQ(Declared(table, "x").Value, 5);
    // A global declared without an initializer reads 0.
    EXPECT_EQ(Declared(table, "y").Value, 0);
    EXPECT_EQ(Declared(table, "e").Kind, skExternalVariable);
    // Constants keep their value as text, so B copies A's "5" and the quoted T keeps its inner
    // space without the quotes.
    EXPECT_EQ(Declared(table, "B").Text, "5");
    EXPECT_EQ(Declared(table, "D").Text, "-3");
    EXPECT_EQ(Declared(table, "T").Text, "a b");
    // A function with a body reads Value 1 here. The same holds for c after its forward
    // declaration is replaced, and for FA from an included unit.
    EXPECT_EQ(Declared(table, "f").Value, 1);
    EXPECT_EQ(table.Find("s"), nullptr);  // locals are gone after the unit
    // A static local becomes a global flag named "__", then the function name, "_" and the local's
    // name. That puts s next to the unit's globals in both lists, while the ordinary locals l and
    // m appear in neither.
    EXPECT_EQ(t.C.Data.FlagList, (Lines{"x", "y", "__f_s"}));
    EXPECT_EQ(t.C.Data.NameList, (Lines{"x", "y", "f", "__f_s"}));
    EXPECT_TRUE(t.HasMessage("[u, 2] adding static variable: Symbol:s, Name: S, CRC: C90C2086"));
    // Locals take registers from 24 upward, so l gets 24 and m 25. The "$10" initializer appears
    // as "movc v24 16" in the code.
    EXPECT_TRUE(t.HasMessage("[u, 2] adding local variable: l [reg: 24]"));
    EXPECT_TRUE(t.HasMessage("[u, 2] adding local const K with value 5"));
    EXPECT_TRUE(t.HasMessage("[u, 1] adding external variable: e, CRC: 3DD895D7"));
    // Only the two non-static locals are allocated. Only l has an initializer, so only l gets a
    // movc. K is a constant and takes no register.
    EXPECT_EQ(t.C.Data.CodeLines,
              (Lines{"FUNC f 0", "{", "  //symbol: M, reg: 25", "  //symbol: L, reg: 24", "  alloc 2;",
                     "  movc v24 16;", "}"}));
}

TEST(Compiler, DeclarationErrors) {
    // Each entry pairs a source with the exact first error a halting compiler returns for it.
    const std::pair<const char*, const char*> cases[] = {
        {"unit u; var static s;", "Only local variables can be static!"},
        {"unit u; external e = 1;", "external variables cannot be initialized"},
        {"unit u; function f; var static s = 1; begin end;", "static variables are always initialized to 0"},
        {"unit u; var x = abc;", "\"abc\" is not a valid integer value"},
        {"unit u; var x; function X; begin end;", "identifier \"X\" redeclared"},
        {"unit u; var x; function f; var X; begin end;", "identifier \"X\" redeclared"},
        {"unit u; function f; forward; function g(F); begin end;", "identifier \"F\" redeclared"},
        {"unit u; function f(f); begin end;", "identifier \"F\" redeclared"},
        {"unit u; const c = 1; var C;", "identifier \"C\" redeclared"},
        {"unit u; function f; begin end; function f; begin end;", "function \"f\" already implemented"},
        {"unit u; function f(a); forward; function f; begin end;",
         "parameter list differs from previous declaration"},
        {"unit u; function Nine(a1, a2, a3, a4, a5, a6, a7, a8, a9); begin end;",
         "too many parameters for function Nine (at most 8)"},
        {"unit u; function f; var a1, a2, a3, a4, a5, a6, a7, a8, a9; begin end;", "Expression too complex"},
        {"unit u; function f; var a1, a2, a3, a4, a5, a6, a7, a8; begin a1 := 1 + 2; end;",
         "Expression too complex"},
        // Declared names must read back as names from the generated text.
        {"unit u; var i, end;", "expected \"<Identifier>\" but found \"end\""},
        {"unit u; var );", "expected \"<Identifier>\" but found \")\""},
        {"unit u; var static 5;", "expected \"<Identifier>\" but found \"5\""},
        {"unit u; const \"c\" = 1;", "expected \"<Identifier>\" but found \"c\""},
        {"unit u; function iff; begin end;", "expected \"<Identifier>\" but found \"iff\""},
        {"unit u; function f(a, [); begin end;", "expected \"<Identifier>\" but found \"[\""},
        {"mission m; object ( ; ", "expected \"<Identifier>\" but found \"(\""},
        {"mission m; objective begin hidden: 0;", "expected \"<Identifier>\" but found \"begin\""},
    };
    for (const auto& [source, error] : cases) {
        TTestCompile t;
        EXPECT_EQ(t.Run(source), error) << source;
    }
    TTestCompile wcp;
    // "wcp" ends the declaration without a body and lifts the limit of 8 parameters, so Nine keeps
    // all 9.
    EXPECT_EQ(wcp.Run("unit u; function Nine(a1, a2, a3, a4, a5, a6, a7, a8, a9); wcp;"), "");
    EXPECT_EQ(Declared(wcp.C.Symbols(), "NINE").ParamCount, 9);
}

TEST(Compiler, RegisterExhaustionRecovers) {
    // The false argument makes this compiler recover, so the ninth local is still declared after
    // the error is reported.
    TTestCompile t(false);
    t.Run("unit u;\nfunction f; var a1, a2, a3, a4, a5, a6, a7, a8, a9; begin end;");
    EXPECT_EQ(t.Errors(), Lines{"Expression too complex"});
    // a1 through a9 take registers 24 through 32. The log still shows a9 being added even though
    // the error was recorded.
    EXPECT_TRUE(t.HasMessage("[u, 2] adding local variable: a9 [reg: 32]"));
}

TEST(Compiler, ForwardDeclarationsAreCheckedAtFinish) {
    TTestCompile t(false);
    t.Run("unit u;\nfunction a; forward;\nfunction b(x);\nfunction c;\nfunction c; begin end;\n"
          "var v;");
    EXPECT_TRUE(t.Errors().empty());
    // Bodies that are still missing are only noticed at Finish, so Run alone reports nothing. The
    // errors carry the lines of the forward declarations, 2 and 3.
    t.Finish();
    EXPECT_EQ(t.Errors(), (Lines{"user function a not implemented", "user function b not implemented"}));
    EXPECT_TRUE(t.HasMessage("[u, 2] ERROR: user function a not implemented"));
    EXPECT_TRUE(t.HasMessage("[u, 3] ERROR: user function b not implemented"));
    // The implemented c replaced its forward declaration, at the end.
    const TSymbolTable& table = t.C.Symbols();
    // c is second from the end because var v was declared after it. Its implemented entry took the
    // place of the forward one there, rather than staying at the forward declaration's position.
    EXPECT_EQ(table.RefAt(table.Count() - 2).Text, "c");
    EXPECT_EQ(table.RefAt(table.Count() - 2).Value, 1);

    TTestCompile halt;
    // A halting compiler also passes Run here, and the missing body becomes Finish's returned
    // error instead.
    ASSERT_EQ(halt.Run("unit u; function a; forward;"), "");
    EXPECT_EQ(halt.Finish(), "user function a not implemented");
}

TEST(Compiler, ErrorsHaltOrRecover) {
    const std::string source = "unit u;\nvar x = q;\nfunction f; begin\ny := 1;\nx := 2;\nend;\n";
    TTestCompile halt;
    EXPECT_EQ(halt.Run(source), "\"q\" is not a valid integer value");
    EXPECT_EQ(halt.C.LastErrorLine, 2);

    TTestCompile recover(false);
    EXPECT_EQ(recover.Run(source), "");
    // The undeclared Y is reported as an unexpected statement, because an unknown name cannot
    // start a statement.
    EXPECT_EQ(recover.Errors(),
              (Lines{"\"q\" is not a valid integer value", "expected \"<statement>\" but found \"Y\""}));
    EXPECT_TRUE(recover.HasMessage("[u, 4] recovering from error..."));
    EXPECT_EQ(recover.C.LastErrorLine, 4);
    // Compiling went on after the error.
    EXPECT_EQ(recover.C.Data.CodeLines,
              (Lines{"FUNC f 0", "{", "  movc v8 2;", "  movv x v8;", "}"}));
}

TEST(Compiler, RecoveryKeepsTheNextDeclarations) {
    const struct {
        const char* source;
        Lines errors;
        const char* declared;
    } cases[] = {
        {"sector s; var x; const A = 1;", {"global vars not allowed in PROJECT and SECTOR"}, "A"},
        {"sector s; function f; begin end; const A = 1;", {"function not allowed in SECTOR"}, "A"},
        {"unit u; external e = 1; var x;", {"external variables cannot be initialized"}, "X"},
        {"unit u; function f; var static s = 2; var t; begin t := 1; end; var x;",
         {"static variables are always initialized to 0"}, "X"},
    };
    // Each case puts a valid declaration after the failing one. Finding it proves that recovery
    // resumes at the next declaration instead of dropping the rest of the unit.
    for (const auto& c : cases) {
        TTestCompile t(false);
        t.Run(c.source);
        EXPECT_EQ(t.Errors(), c.errors) << c.source;
        EXPECT_NE(t.C.Symbols().Find(c.declared), nullptr) << c.source;
    }
    TTestCompile sector(false);
    // The refused global still keeps its initial value 4 in the symbol table after the error.
    sector.Run("sector s; var x = 4;");
    EXPECT_EQ(Declared(sector.C.Symbols(), "x").Value, 4);
}

TEST(Compiler, MessagesObeyVerbosityAndQuiet) {
    TTestCompile t;
    // At verbosity 1 the function progress message is shown, but the symbol table size message is
    // not.
    t.C.Verbosity = 1;
    ASSERT_EQ(t.Run("unit u; function f; begin end;"), "");
    EXPECT_TRUE(t.HasMessage("[u, 1] doing user function...f"));
    EXPECT_FALSE(t.HasMessage("[u, 1] size of SymbolTable: 160 uint8s"));
    TTestCompile quiet;
    quiet.C.Quiet = true;
    EXPECT_EQ(quiet.Run("unit u; var x; begin"), "expected \"<Declaration>\" but found \"begin\"");
    // Quiet suppresses every message, even the error, though Run still returns the error's text.
    EXPECT_TRUE(quiet.Messages.empty());
}

// Whatever the text, a compiler that recovers from errors ends without
// crashing and without raising; one that halts raises only ECompiler. Every
// broken text gets an error at its line (all texts here are one line long).
TEST(Compiler, SurvivesBrokenText) {
    // Each of these hand-written texts must produce at least one error. The random texts added
    // after them may compile cleanly.
    std::vector<std::string> sources = {
        "",
        "unit",
        "unit u",
        "unit u; function",
        "unit u; function f(",
        "unit u; function f(a,",
        "unit u; function f; begin",
        "unit u; function f; begin x := (1 +",
        "unit u; function f; var x; begin x := 1 end end end;",
        "unit u; end end begin ; ; ) ( , @ # \"str\" 12abc",
        "unit u; var x = 99999999999999999999; const c = ;",
        "unit u; function f; var x; begin x := 99999999999999999999; x := %12; end;",
        "unit u; function w(a); wcp; function f; begin w(@, w(w(1))); w; end;",
        "unit u; function f; begin for ; inc(; dec(f, ; break if ( then else ; end;",
        "mission m; function f; var x; begin while (x) do begin until (x) do x := x; end",
        "unit u; function f; var x; begin x := " + std::string(10000, '(') + "1" + std::string(10000, ')') + "; end;",
        "unit u; function f; var x; begin " + std::string(3000, '(') + " end;",
        "unit u; function f; var x; begin " + [] {
            std::string s;
            for (int i = 0; i < 2000; ++i) s += "if (x) then ";
            return s + "x := 1; end;";
        }(),
        "unit u; function f; " + [] {
            std::string s;
            for (int i = 0; i < 2000; ++i) s += "begin ";
            return s;
        }(),
    };
    // Index brokenCount splits the list: entries before it are known to be broken, entries from it
    // on are random.
    const std::size_t brokenCount = sources.size();
    // Token soup, reproducible; some of it compiles.
    const char* const words[] = {"unit", "u", ";", "function", "f", "(", ")", ",", "begin", "end", "var",
                                 "const", "x", ":=", "=", "+", "-", "*", "1", "$ff", "if", "then", "else",
                                 "while", "do", "for", "to", "inc", "dec", "break", "result", "@", "#",
                                 "wcp", "forward", "static", "external", "not", "<>", "\"s\"", "1.5"};
    // A fixed seed keeps the token soup the same on every run, so a failure can be reproduced.
    std::mt19937 random(7);
    for (int n = 0; n < 300; ++n) {
        std::string s = "unit u; ";
        // Each random text gets 0 to 59 extra words after its header.
        const int length = static_cast<int>(random() % 60);
        for (int i = 0; i < length; ++i) s += std::string(words[random() % std::size(words)]) + " ";
        sources.push_back(s);
    }
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const std::string& source = sources[i];
        SCOPED_TRACE(source.substr(0, 200));
        const bool broken = i < brokenCount;
        TTestCompile recover(false);
        // Finish must not raise either, since it runs the end-of-unit checks on whatever state
        // recovery left behind.
        EXPECT_NO_THROW({
            recover.Run(source);
            recover.Finish();
        });
        EXPECT_TRUE(!broken || !recover.Errors().empty());
        EXPECT_EQ(recover.C.LastErrorLine, recover.Errors().empty() ? -1 : 1);
        TTestCompile halt;
        std::string error;
        // Run turns a halting error into its returned message. Any exception caught here therefore
        // escaped that path and counts as a failure.
        try {
            error = halt.Run(source);
            // Finish is only called when Run succeeded, because a unit that halted is not checked
            // at the end.
            if (error.empty()) error = halt.Finish();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "raised " << e.what();
        }
        EXPECT_TRUE(!broken || !error.empty());
        EXPECT_EQ(halt.C.LastErrorLine, error.empty() ? -1 : 1) << error;
    }
}

TEST(Compiler, DeepNestingIsAnError) {
    // 10000 parentheses exceed the limit of 256 levels and give a proper error rather than
    // unbounded recursion. The 200 levels in the next case stay under it.
    TTestCompile t;
    EXPECT_EQ(t.Run("unit u; function f; var x; begin x := " + std::string(10000, '(') + "1" +
                    std::string(10000, ')') + "; end;"),
              "nesting too deep (at most 256 levels of parentheses and statements)");
    TTestCompile fine;
    EXPECT_EQ(fine.Run("unit u; function f; var x; begin x := " + std::string(200, '(') + "1" +
                       std::string(200, ')') + "; end;"),
              "");
}

TEST(Compiler, LineEndsOfEveryKindCountLines) {
    // Every line-end style is tried with both scanner classes, and each must count lines the same
    // way.
    for (const char* eol : {"\r\n", "\n", "\r"}) {
        for (TScannerClass scanner : {TScannerClass::Standard, TScannerClass::Fast}) {
            // The scanner class is global state, so it is set before each compiler is built and
            // reset to Standard after the loops so that later tests are not affected.
            SetScannerClass(scanner);
            TTestCompile t;
            const std::string e = eol;
            EXPECT_EQ(t.Run("unit u;" + e + "// note" + e + "function f;" + e + "begin" + e + "zz := 1;" + e + "end;"),
                      "expected \"<statement>\" but found \"ZZ\"");
            EXPECT_EQ(t.C.LastErrorLine, 5);
        }
    }
    SetScannerClass(TScannerClass::Standard);
}

TEST(Compiler, FinishOptimizesMissionsAndLinkReturnsTheText) {
    TTestCompile t;
    ASSERT_EQ(t.Run("mission m; var g = 3; function f; begin g := 5; end;"), "");
    t.C.Finish();
    // For a mission, the optimizer folds "movc v8 5" and "movv g v8" into one "movc g 5".
    EXPECT_EQ(t.C.Data.CodeLines, (Lines{"FUNC f 0", "{", "  movc g 5;", "}"}));
    const std::string text = t.C.Link();
    EXPECT_TRUE(t.HasMessage("[m, 1] now linking it all together..."));
    // The linked text names the output after the unit with the ".mis" extension, and writes each
    // global as a crc32 entry followed by a long and its initial value, here 3.
    EXPECT_NE(text.find("IFF \"m.mis\""), std::string::npos);
    EXPECT_NE(text.find("      crc32 g\r\n      long $EB1003A3\r\n      long 3\r\n"), std::string::npos);

    TTestCompile plain;
    ASSERT_EQ(plain.Run("unit u; var g; function f; begin g := 5; end;"), "");
    plain.C.Finish();
    // The unit keeps the unoptimized five lines: the header, two braces, and the two separate
    // moves through v8.
    EXPECT_EQ(plain.C.Data.CodeLines.size(), 5u);  // units are not optimized
}

TEST(Compiler, FinishOptimizesOnlyMissionsAndSeriesWhenAsked) {
    const Lines optimized{"FUNC f 0", "{", "  movc g 5;", "}"};
    const Lines plain{"FUNC f 0", "{", "  movc v8 5;", "  movv g v8;", "}"};
    const struct {
        const char* header;
        bool optimize;
        // code refers to one of the two Lines defined above, which stay alive for the whole loop.
        const Lines& code;
    } cases[] = {
        {"mission m;", true, optimized}, {"series s;", true, optimized}, {"mission m;", false, plain},
        {"series s;", false, plain},     {"unit u;", true, plain},
    };
    // Only a mission or a series with Optimize set gets the folded move. A unit with Optimize set
    // still keeps the move through v8.
    for (const auto& c : cases) {
        TTestCompile t;
        t.C.Optimize = c.optimize;
        ASSERT_EQ(t.Run(std::string(c.header) + " var g = 3; function f; begin g := 5; end;"), "") << c.header;
        t.C.Finish();
        EXPECT_EQ(t.C.Data.CodeLines, c.code) << c.header << " optimize " << c.optimize;
    }
}

TEST(Paths, SearchPathAndOutputPath) {
    TTestDir dir;
    dir.Write("Lib/x.pas", "unit x;");
    TTestCompile t;
    // Adding a path appends a slash. "LIB\\" names the same folder as "Lib" in another case, so
    // the list keeps a single entry for it. A folder that does not exist is still added, with a
    // hint.
    t.C.AddSearchPath(dir.Path() + "Lib");
    t.C.AddSearchPath(dir.Path() + "LIB\\");
    t.C.AddSearchPath(dir.Path() + "missing");
    EXPECT_EQ(t.C.SearchPath, (Lines{dir.Path() + "Lib/", dir.Path() + "missing/"}));
    EXPECT_TRUE(t.HasMessage("[, 0] " + dir.Path() + "LIB/ added to searchpath"));
    EXPECT_TRUE(t.HasMessage("[, 0] HINT: " + dir.Path() + "missing/ doesn't exist"));
    t.C.SetOutputPath(dir.Path() + "Out");
    // The output path also gets a trailing slash.
    EXPECT_EQ(t.C.OutputPath, dir.Path() + "Out/");
    EXPECT_TRUE(t.HasMessage("[, 0] output path set to " + dir.Path() + "Out/"));
}

TEST(Paths, ResolveFile) {
    TTestDir dir;
    const std::string file = dir.Write("Lib/Unit1.pas", "unit unit1;");
    dir.Write("Other/z.pas", "");
    // The search list mixes a folder that does not exist with "lib", which has no trailing slash
    // and differs in case from the real "Lib".
    const Lines search{dir.Path() + "missing/", dir.Path() + "lib"};
    const struct {
        std::string name;
        bool keep;
        bool found;
        std::string result;
    } cases[] = {
        {file, false, true, file},
        {dir.Path() + "lib/UNIT1.PAS", false, true, file},
        {"sub/unit1.pas", false, true, file},
        {"sub/unit1.pas", true, false, "sub/unit1.pas"},
        {"Other/z.pas", false, false, "z.pas"},
        {dir.Path() + "Other/z.pas", true, true, dir.Path() + "Other/z.pas"},
    };
    for (const auto& c : cases) {
        std::string name = c.name;
        // Without keep, a name that is not found is still cut down to its base name, as
        // "Other/z.pas" becomes "z.pas". With keep, the name is left as given.
        EXPECT_EQ(ResolveFile(name, search, c.keep), c.found) << c.name;
        EXPECT_EQ(name, c.result) << c.name;
    }
}

TEST(Includes, AUnitIsCompiledOnce) {
    TTestDir dir;
    dir.Write("a.pas", "unit a;\nvar ga;\nfunction fa; var i; begin\nwhile (i) do inc(ga); end;");
    TTestCompile t;
    t.C.AddSearchPath(dir.Path());
    // Units are matched by base name without regard to case, so "sub/A" counts as the already
    // included "a".
    t.C.IncludeUnit("a");
    t.C.IncludeUnit("sub/A");
    EXPECT_TRUE(t.HasMessage("[, 0] Including file a"));
    EXPECT_TRUE(t.HasMessage("[, 0] sub/A already included"));
    // The including unit can use ga, which the included unit declared, and adds nothing to
    // FlagList itself.
    ASSERT_EQ(t.Run("unit m;\nfunction fm;\nvar j; begin\nwhile (ga) do inc(j); end;"), "");
    EXPECT_EQ(t.C.Data.FlagList, Lines{"ga"});
    EXPECT_EQ(Declared(t.C.Symbols(), "FA").Value, 1);
    const Lines& code = t.C.Data.CodeLines;
    ASSERT_FALSE(code.empty());
    // The included unit's code comes first, because it was compiled before Run.
    EXPECT_EQ(code.front(), "FUNC fa 0");
    // Labels stay unique across the included unit and the including one.
    EXPECT_NE(std::find(code.begin(), code.end(), "  label \"004w\";"), code.end());
    // The second while loop would get the same label, so it is suffixed "_1" to keep the labels
    // unique.
    EXPECT_NE(std::find(code.begin(), code.end(), "  label \"004w_1\";"), code.end());

    TTestCompile missing;
    missing.C.AddSearchPath(dir.Path());
    // The compiler is set to halt, so the missing unit raises straight out of IncludeUnit, which
    // is called outside Run. The error is still recorded first.
    missing.C.HaltOnError = true;
    EXPECT_THROW(missing.C.IncludeUnit("nothere"), ECompiler);
    EXPECT_EQ(missing.Errors(), Lines{"could not include file nothere - was not found!"});
}

TEST(Includes, ErrorsInAnIncludedUnitNameIt) {
    TTestDir dir;
    dir.Write("bad.pas", "unit bad;\n\nvar x1 = y;");
    TTestCompile t;
    t.C.AddSearchPath(dir.Path());
    EXPECT_THROW(t.C.IncludeUnit("bad"), ECompiler);
    // An error inside an included unit is tagged with that unit's name and its own line, here 3
    // after the blank line.
    EXPECT_TRUE(t.HasMessage("[bad, 3] ERROR: \"y\" is not a valid integer value"));
}

TEST(Includes, StringReferences) {
    TTestDir dir;
    TIffStringList list;
    for (const char* s : {"Hello", "World wide", "third"}) list.Add(s);
    // The three strings are saved in order, so their indexes are 0, 1 and 2.
    list.SaveToFile(dir.Path() + "Lang.eng");
    TTestCompile t;
    t.C.AddSearchPath(dir.Path());
    t.C.IncludeStrings("lang");
    // Names of string files are also matched without regard to case, and the file is registered
    // under the upper-case name LANG.
    t.C.IncludeStrings("LANG");
    EXPECT_TRUE(t.HasMessage("[, 0] LANG already included"));
    const TSymbol* file = t.C.Symbols().Find("LANG");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Kind, skStringFile);
    EXPECT_EQ(file->Text, dir.Path() + "Lang.eng");
    ASSERT_EQ(t.Run("unit u; const K = Lang[\"THIRD\"]; function f; var x; begin x := lang[\"wide*\"]; x := K; end;"),
              "");
    // Lookups ignore case, so "THIRD" finds "third" at index 2, and the constant K keeps "2" as
    // its text.
    EXPECT_EQ(Declared(t.C.Symbols(), "K").Text, "2");
    // The last five code lines end with the closing brace. Dropping that brace leaves the four
    // moves of the two assignments.
    const Lines body(t.C.Data.CodeLines.end() - 5, t.C.Data.CodeLines.end() - 1);
    // "wide*" matches "World wide" as a substring and yields index 1. K then loads 2, and both
    // values go through v8 into x's register 24.
    EXPECT_EQ(body, (Lines{"  movc v8 1;", "  movv v24 v8;", "  movc v8 2;", "  movv v24 v8;"}));
    EXPECT_TRUE(t.HasMessage("[u, 1] loading string \"THIRD\" from " + dir.Path() + "Lang.eng: string #2"));
    EXPECT_TRUE(t.HasMessage("[u, 1] loading substring \"wide*\" from " + dir.Path() + "Lang.eng: string #1"));

    TTestCompile missing;
    missing.C.AddSearchPath(dir.Path());
    missing.C.IncludeStrings("lang");
    // A string that is in no entry of the file is an error, and the message names the file's full
    // path.
    EXPECT_EQ(missing.Run("unit u; function f; var x; begin x := lang[\"nope\"]; end;"),
              "nope was not found in \"" + dir.Path() +
                  "Lang.eng\" and adding strings is not supported and this message is pretty long");
}

}  // namespace
// A unit name stands between quotes as the output file's name in the linked
// text: one that cannot is refused at the header instead of breaking the text.
TEST(Compiler, AUnitNameThatCannotStandInQuotesIsRefused) {
    TTestCompile t;
    // A header whose name cannot be read as an identifier fails with the identifier error, while
    // an ordinary name like m01a passes.
    EXPECT_NE(t.Run("mission\x8c\";").find("<Identifier>"), std::string::npos);
    TTestCompile plain;
    EXPECT_EQ(plain.Run("mission m01a;"), "");
}

// A text that ends in an open comment or string, compiled while recovering
// from errors: the scanner's fault is reported once as the unit's error and
// nothing escapes (recovery must not read the open comment a second time).
TEST(Compiler, AnOpenCommentOrStringWhileRecoveringIsOneError) {
    // Each source ends inside an open string or comment, with or without a valid header before it.
    const struct {
        const char* source;
        const char* message;
    } cases[] = {
        {"\"/*", "unterminated string"},
        {"/*", "unterminated comment"},
        {"mission m;\r\n/* open", "unterminated comment"},
        {"mission m;\r\nvar x;\r\n\"open", "unterminated string"},
    };
    for (const auto& c : cases) {
        TTestCompile t(false);
        // A recovering Run returns an empty string. The errors are counted from the messages
        // instead.
        EXPECT_EQ(t.Run(c.source), "") << c.source;
        // Only messages that are errors and also carry this case's text are counted, so each
        // scanner fault must appear exactly once.
        const auto errors = std::count_if(t.Messages.begin(), t.Messages.end(), [&](const std::string& m) {
            return m.find("ERROR: ") != std::string::npos && m.find(c.message) != std::string::npos;
        });
        EXPECT_EQ(errors, 1) << c.source;
    }
    // Finish reports a function without a body and skips on: the open
    // comment at the end is still one error, and nothing escapes.
    TTestCompile t(false);
    // P has neither a body nor forward. The open comment after it ends the text while the
    // declaration is still being read.
    EXPECT_EQ(t.Run("mission m;\r\nfunction P;\r\n/* open"), "");
    // Finish returns nothing while recovering. Counting the comment error after it makes sure
    // Finish did not report the same fault again.
    EXPECT_EQ(t.Finish(), "");
    EXPECT_EQ(std::count_if(t.Messages.begin(), t.Messages.end(),
                            [](const std::string& m) { return m.find("ERROR: unterminated comment") != std::string::npos; }),
              1);
}

}  // namespace vexmar
