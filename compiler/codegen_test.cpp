/*
 * Checks the code generator by compiling small units through TTestCompile and comparing the
 * emitted listing line by line. Most statement tests wrap their source in one function f after a
 * shared header of globals, a constant, wcp functions and user functions, then strip the
 * function's frame so only body lines are compared. Other tests cover operator codes, error texts
 * and error recovery, register placement of locals, temporaries and the result, loop labels, wcp
 * argument registers and the bytes of a linked mission.
 */
#include <gtest/gtest.h>

#include "compiler/TestCompile.h"
#include "compiler/build.h"
#include "iff/crc32.h"
#include "platform/TestDir.h"

namespace vexmar {
namespace {

using Lines = std::vector<std::string>;

// Declarations shared by the statement tables: x v24, a v25, b v26, so the
// first stack temporary is v27.
const char* const kHeader =
    "unit t;\n"
    "var g;\n"
    "const C = 7;\n"
    "function W0; wcp;\n"
    "function W1(p); wcp;\n"
    "function W2(p, q); wcp;\n"
    "function W9(p1, p2, p3, p4, p5, p6, p7, p8, p9); wcp;\n"
    "function P(u, v); begin end;\n"
    "function Q; begin end;\n";

// The body lines of the last function: its code without the FUNC line, the
// braces, the symbol comments and the alloc line.
Lines BodyOf(const Lines& code) {
    // start ends at the index of the last line beginning "FUNC ", so only the final function of
    // the listing is returned; with no such line it stays 0.
    std::size_t start = 0;
    for (std::size_t i = 0; i < code.size(); ++i)
        if (code[i].rfind("FUNC ", 0) == 0) start = i;
    Lines body;
    // Starting two lines past FUNC skips the opening brace, and stopping before the last line
    // drops the closing brace; symbol comments and the alloc line are filtered out so that only
    // emitted instructions are compared.
    for (std::size_t i = start + 2; i + 1 < code.size(); ++i)
        if (code[i].rfind("  //symbol", 0) != 0 && code[i].rfind("  alloc", 0) != 0) body.push_back(code[i]);
    return body;
}

// Compiles statements as the body of function f with locals x, a and b and keeps the compiler for
// inspection; error holds what Run returns, and halt is handed to TTestCompile, which the recovery
// tests set false so compiling goes on past errors.
struct Body {
    TTestCompile t;
    std::string error;
    explicit Body(const std::string& statements, bool halt = true) : t(halt) {
        error = t.Run(std::string(kHeader) + "function f; var x, a, b; begin\n" + statements + "\nend;\n");
    }
    Lines Code() const { return BodyOf(t.C.Data.CodeLines); }
};

// Body lines sit inside the function's braces with two leading spaces, so expected tables are
// written without them and indented here.
Lines Indented(Lines lines) {
    for (auto& l : lines) l = "  " + l;
    return lines;
}

// The cases trace the operand scheme: the left operand is evaluated into v8 and parked in the next
// free temporary (v27, or v28 while v27 is still held), the right one is evaluated and moved to
// v9, the left is restored to v8 and the result stays in v8. Unary minus is 0 minus the operand,
// comparisons read their result from v1, and wcp arguments take v15, v14 and so on, while an @
// reference is written by name and takes none.
TEST(CodeGen, ExpressionsAndStatements) {
    struct Case {
        const char* source;
        Lines expected;
    } cases[] = {
        {"x := -5;", {"movc v8 5;", "movc v9 0;", "subv v8 v9 v8;", "movv v24 v8;"}},
        {"x := $10 + %11;",
         {"movc v8 16;", "movv v27 v8;", "movc v8 3;", "movv v9 v8;", "movv v8 v27;", "addv v8 v8 v9;",
          "movv v24 v8;"}},
        {"x := not 1 = 2;",
         {"movc v8 1;", "movv v27 v8;", "movc v8 2;", "movv v9 v8;", "movv v8 v27;", "opv v8 0 v9;",
          "movv v8 v1;", "opc v8 0 0;", "movv v8 v1;", "movv v24 v8;"}},
        {"x := -a * b;",
         {"movv v8 v25;", "movv v27 v8;", "movv v8 v26;", "movv v9 v8;", "movv v8 v27;", "mulv v8 v8 v9;",
          "movc v9 0;", "subv v8 v9 v8;", "movv v24 v8;"}},
        {"x := a * -b;",
         {"movv v8 v25;", "movv v27 v8;", "movv v8 v26;", "movc v9 0;", "subv v8 v9 v8;", "movv v9 v8;",
          "movv v8 v27;", "mulv v8 v8 v9;", "movv v24 v8;"}},
        {"x := a + b * 2;",
         {"movv v8 v25;", "movv v27 v8;", "movv v8 v26;", "movv v28 v8;", "movc v8 2;", "movv v9 v8;",
          "movv v8 v28;", "mulv v8 v8 v9;", "movv v9 v8;", "movv v8 v27;", "addv v8 v8 v9;", "movv v24 v8;"}},
        {"g := (C);", {"movc v8 7;", "movv g v8;"}},
        {"inc(x);", {"movc v8 1;", "addv v24 v24 v8;"}},
        {"dec(g, a);", {"movv v8 v25;", "subv g g v8;"}},
        {"P(1, 2);", {"movc v8 1;", "push v8;", "movc v8 2;", "push v8;", "call P 2;"}},
        {"P(1 2,);", {"movc v8 1;", "push v8;", "movc v8 2;", "push v8;", "call P 2;"}},
        {"x := Q;", {"call Q 0;", "movv v8 v0;", "movv v24 v8;"}},
        {"W0;", {"W0;"}},
        {"x := W1(a);", {"movv v8 v25;", "movv v15 v8;", "W1 v15;", "movv v8 v0;", "movv v24 v8;"}},
        {"W2(1, W0);", {"movc v8 1;", "movv v15 v8;", "W0;", "movv v8 v0;", "movv v14 v8;", "W2 v15 v14;"}},
        {"W2(@g, C);", {"movc v8 7;", "movv v15 v8;", "W2 g v15;"}},
        {"if (a) then x := 1 else begin x := 2; end",
         {"movv v8 v25;", "if v8", "{", "  movc v8 1;", "  movv v24 v8;", "}", "else", "{", "  movc v8 2;",
          "  movv v24 v8;", "}"}},
        {";", {}},
    };
    // $10 and %11 read as 16 and 3, C is replaced by its value 7, and P(1 2,) compiles like P(1,
    // 2), so commas between user-call arguments may be left out or trail.
    for (const Case& c : cases) {
        Body b(c.source);
        EXPECT_EQ(b.error, "") << c.source;
        EXPECT_EQ(b.Code(), Indented(c.expected)) << c.source;
    }
}

// With a single local a in v24, the first stack temporary is v25, one past the locals.
TEST(CodeGen, LeftOperandWaitsInTheFirstFreeRegister) {
    TTestCompile t;
    ASSERT_EQ(t.Run("unit t; function f; var a; begin a := a + 2; end;"), "");
    EXPECT_EQ(BodyOf(t.C.Data.CodeLines), Indented({"movv v8 v24;", "movv v25 v8;", "movc v8 2;", "movv v9 v8;",
                                                   "movv v8 v25;", "addv v8 v8 v9;", "movv v24 v8;"}));
}

// Every operator shares the same operand prologue and only the tail differs: comparison codes are
// 0 for =, 2 for < and 4 for >; <> and aint both compile as equality followed by opc v8 0 0 on the
// v1 result, and keyword operators match in any case.
TEST(CodeGen, BinaryOperators) {
    const std::pair<const char*, Lines> cases[] = {
        {"=", {"opv v8 0 v9;", "movv v8 v1;"}},
        {"<", {"opv v8 2 v9;", "movv v8 v1;"}},
        {">", {"opv v8 4 v9;", "movv v8 v1;"}},
        {"<>", {"opv v8 0 v9;", "movv v8 v1;", "opc v8 0 0;", "movv v8 v1;"}},
        {"aint", {"opv v8 0 v9;", "movv v8 v1;", "opc v8 0 0;", "movv v8 v1;"}},
        {"+", {"addv v8 v8 v9;"}},
        {"-", {"subv v8 v8 v9;"}},
        {"Or", {"orv v8 v8 v9;"}},
        {"xor", {"xorv v8 v8 v9;"}},
        {"*", {"mulv v8 v8 v9;"}},
        {"/", {"divv v8 v8 v9;"}},
        {"AND", {"andv v8 v8 v9;"}},
    };
    for (const auto& [op, tail] : cases) {
        Body b(std::string("x := a ") + op + " b;");
        Lines expected{"movv v8 v25;", "movv v27 v8;", "movv v8 v26;", "movv v9 v8;", "movv v8 v27;"};
        expected.insert(expected.end(), tail.begin(), tail.end());
        expected.push_back("movv v24 v8;");
        EXPECT_EQ(b.Code(), Indented(expected)) << op;
    }
}

// Run returns the text of the error. <= is no operator, so the parenthesis check meets it; :=-
// scans as one token; an unknown name is reported upper-cased in statement position but as written
// in an expression. The last three show wcp argument registers colliding: W1's own argument goes
// to v15 where W2's first waits, a + b uses v9 which holds argument 7 of W9, and argument 9 is
// evaluated in v8 where argument 8 sits.
TEST(CodeGen, ErrorsNameTheMistake) {
    const std::pair<const char*, const char*> cases[] = {
        {"if (a <= b) then x := 1;", "expected \")\" but found \"<=\""},
        {"x :=-1;", "expected \":=\" but found \":=-\""},
        {"break;", "break is not allowed here"},
        {"x := a mod b;", "mod not implemented!"},
        {"inc(result);", "expected \"<Identifier>\" but found \"result\""},
        {"C := 1;", "cannot assign to constant"},
        {"inc(C);", "cannot modify a constant"},
        {"inc(Q);", "I don't think you want to assign a value to a function?"},
        {"y := 1;", "expected \"<statement>\" but found \"Y\""},
        {"x := y;", "expected \"<symbol>\" but found \"y\""},
        {"for g := 1 to 2 do x := 1;", "for loop variable must be a local variable or parameter"},
        {"x := P;", "expected \"(\" but found \";\""},
        {"Q();", "expected \";\" but found \"(\""},
        {"W2(1 2);", "expected \",\" but found \"2\""},
        {"x := 1.5;", "'1.5' is not a valid integer value"},
        {"x := 99999999999;", "'99999999999' is not a valid integer value"},
        {"W2(1, W1(2));", "argument 2 of the call of W2 overwrites v15, which holds an earlier argument"},
        {"W9(1, 2, 3, 4, 5, 6, 7, a + b, 9);",
         "argument 8 of the call of W9 overwrites v9, which holds an earlier argument"},
        {"W9(1, 2, 3, 4, 5, 6, 7, 8, 9);",
         "argument 9 of the call of W9 overwrites v8, which holds an earlier argument"},
    };
    for (const auto& [source, error] : cases) {
        TTestCompile t;
        EXPECT_EQ(t.Run(std::string(kHeader) + "function f; var x, a, b; begin\n" + source + "\nend;"), error)
            << source;
    }
}

// A compiler that recovers skips to the next ";" from an error inside an
// operand; the operators around it then see that ";", not the token they saw
// before the error.
TEST(CodeGen, ARecoveringCompilerGoesOnAfterTheErrorsSemicolon) {
    struct Case {
        const char* source;
        Lines expected;
        std::vector<std::string> errors;
    } cases[] = {
        {"x := a mod b + 1; x := 2;",
         {"movv v8 v25;", "movv v27 v8;", "movv v8 v26;", "movv v9 v8;", "movv v8 v27;", "movv v24 v8;", "movc v8 2;",
          "movv v24 v8;"},
         {"mod not implemented!"}},
        {"x := 1 + a mod b * 2 = 3; x := 4;",
         {"movc v8 1;", "movv v27 v8;", "movv v8 v25;", "movv v28 v8;", "movv v8 v26;", "movv v9 v8;", "movv v8 v28;",
          "movv v9 v8;", "movv v8 v27;", "addv v8 v8 v9;", "movv v24 v8;", "movc v8 4;", "movv v24 v8;"},
         {"mod not implemented!"}},
        {"x := (a mod b) - 1; x := 5;",
         {"movv v8 v25;", "movv v27 v8;", "movv v8 v26;", "movv v9 v8;", "movv v8 v27;", "movv v24 v8;"},
         {"mod not implemented!", "expected \")\" but found \";\""}},
    };
    // In the first two cases the pending + and * see the ";" left by the first skip and finish the
    // assignment with whatever v8 holds; in the third the missing ")" is a second error whose skip
    // to the next ";" swallows x := 5, so its code never appears.
    for (const Case& c : cases) {
        Body b(c.source, false);
        EXPECT_EQ(b.Code(), Indented(c.expected)) << c.source;
        EXPECT_EQ(b.t.Errors(), c.errors) << c.source;
    }
}

TEST(CodeGen, ErrorMessageCarriesUnitAndLine) {
    Body b("x := 1;\n\nx := zz;");
    EXPECT_EQ(b.error, "expected \"<symbol>\" but found \"zz\"");
    EXPECT_TRUE(b.t.HasMessage("[t, 13] ERROR: expected \"<symbol>\" but found \"zz\""));
    EXPECT_EQ(b.t.C.LastErrorLine, 13);
}

// Parameters take v16 and v17, the local S v24, RESULT v25 and the temporary __ST0 v26, giving
// three registers above the parameters; the result is zeroed first, symbol comments list the
// newest declaration first, and the function returns RESULT's register.
TEST(CodeGen, FunctionBodyListing) {
    TTestCompile t;
    ASSERT_EQ(t.Run("unit t;\nfunction Add(a, b); var s; begin result := 0; s := a + b; result := s; end;"), "");
    EXPECT_EQ(t.C.Data.CodeLines, (Lines{
                                      "FUNC Add 2",
                                      "{",
                                      "  //symbol: __ST0, reg: 26",
                                      "  //symbol: RESULT, reg: 25",
                                      "  //symbol: S, reg: 24",
                                      "  //symbol: B, reg: 17",
                                      "  //symbol: A, reg: 16",
                                      "  alloc 3;",
                                      "  movc v25 0;",
                                      "  movc v8 0;",
                                      "  movv v25 v8;",
                                      "  movv v8 v16;",
                                      "  movv v26 v8;",
                                      "  movv v8 v17;",
                                      "  movv v9 v8;",
                                      "  movv v8 v26;",
                                      "  addv v8 v8 v9;",
                                      "  movv v24 v8;",
                                      "  movv v8 v24;",
                                      "  movv v25 v8;",
                                      "  return v25;",
                                      "}",
                                  }));
    EXPECT_TRUE(t.HasMessage("[t, 2] function used 3 registers"));
}

// The initializer of c is emitted before that of a, the reverse of declaration order, and b
// without one emits nothing.
TEST(CodeGen, InitialValuesComeLastDeclaredFirst) {
    TTestCompile t;
    ASSERT_EQ(t.Run("unit t; function f; var a = 1, b, c = -2; begin a := c; end;"), "");
    EXPECT_EQ(t.C.Data.CodeLines,
              (Lines{"FUNC f 0", "{", "  //symbol: C, reg: 26", "  //symbol: B, reg: 25", "  //symbol: A, reg: 24",
                     "  alloc 3;", "  movc v26 -2;", "  movc v24 1;", "  movv v8 v26;", "  movv v24 v8;", "}"}));
}

// An empty body without parameters gets a single movc v8 0 and a warning; with a parameter the
// listing holds only its symbol comment.
TEST(CodeGen, EmptyBodyWarns) {
    TTestCompile t;
    ASSERT_EQ(t.Run("unit t;\nfunction e; begin end;"), "");
    EXPECT_EQ(t.C.Data.CodeLines, (Lines{"FUNC e 0", "{", "  movc v8 0;", "}"}));
    EXPECT_TRUE(t.HasMessage("[t, 2] WARNING: Empty function body (e)"));
    TTestCompile withParameter;
    ASSERT_EQ(withParameter.Run("unit t; function e(p); begin end;"), "");
    EXPECT_EQ(withParameter.C.Data.CodeLines, (Lines{"FUNC e 1", "{", "  //symbol: P, reg: 16", "}"}));
}

// The for loop's limit takes __ST0 at v27 after x, a and b; RESULT is then placed past both the
// three locals and that temporary at v28, and the next temporary, counting RESULT as a fourth
// local, lands at 24 + 4 + 1 = 29.
TEST(CodeGen, ResultStaysClearOfExistingTemporaries) {
    Body b("for x := 1 to 3 do inc(x); result := x; g := a + b;");
    ASSERT_EQ(b.error, "");
    const Lines& code = b.t.C.Data.CodeLines;
    auto has = [&](const std::string& l) { return std::find(code.begin(), code.end(), l) != code.end(); };
    EXPECT_TRUE(has("  //symbol: __ST0, reg: 27"));
    EXPECT_TRUE(has("  //symbol: RESULT, reg: 28"));
    EXPECT_TRUE(has("  //symbol: __ST1, reg: 29"));
    EXPECT_TRUE(has("  return v28;"));
}

// Labels take the line number, 011 here, with w for a loop head, f for a for loop's test and e for
// the exit. While exits from its else branch, until from its then branch, and break becomes goto
// e. The for loop keeps its limit in a temporary, tests x > limit with opv code 4 into v1 and
// steps with addc.
TEST(CodeGen, Loops) {
    Body w("while (a) do inc(x);\nuntil (b) do begin break; end;");
    ASSERT_EQ(w.error, "");
    EXPECT_EQ(w.Code(), Indented({
                            "label \"011w\";", "movv v8 v25;", "if v8", "{", "  movc v8 1;", "  addv v24 v24 v8;",
                            "}", "else", "{", "  goto \"011e\";", "}", "goto \"011w\";", "label \"011e\";",
                            "label \"012w\";", "movv v8 v26;", "if v8", "{", "  goto \"012e\";", "}", "else", "{",
                            "  goto \"012e\";", "}", "goto \"012w\";", "label \"012e\";",
                        }));
    Body f("for x := a to 9 do break;");
    ASSERT_EQ(f.error, "");
    EXPECT_EQ(f.Code(), Indented({
                            "movv v8 v25;", "movv v24 v8;", "movc v8 9;", "movv v27 v8;", "label \"011f\";",
                            "opv v24 4 v27;", "if v1", "{", "  goto \"011e\";", "}", "else", "{",
                            "  goto \"011e\";", "}", "addc v24 v24 1;", "goto \"011f\";", "label \"011e\";",
                        }));
}

// Loops starting on one line share its number, so a per-line count appends _1, _2 to all labels
// after the first loop's; substr(8) drops the two-space indent and "label ".
TEST(CodeGen, LoopsOnOneLineGetDistinctLabels) {
    Body b("while (a) do inc(x); for x := 1 to 2 do inc(x); while (b) do inc(x);");
    ASSERT_EQ(b.error, "");
    Lines labels;
    for (const std::string& l : b.Code())
        if (l.rfind("  label", 0) == 0) labels.push_back(l.substr(8));
    EXPECT_EQ(labels, (Lines{"\"011w\";", "\"011e\";", "\"011f_1\";", "\"011e_1\";", "\"011w_2\";", "\"011e_2\";"}));
}

// An @ reference passes the name itself and takes no register, and Finish then reports Later as
// never implemented. With @Q as argument 8, argument 9 gets v8, the next register below the v15 to
// v9 of arguments 1 to 7, and only that use warns.
TEST(CodeGen, WcpCalls) {
    Body refs("W2(x, @Later);");
    ASSERT_EQ(refs.error, "");
    EXPECT_EQ(refs.Code(), Indented({"movv v8 v24;", "movv v15 v8;", "W2 v15 Later;"}));
    EXPECT_EQ(refs.t.Finish(), "user function Later not implemented");

    Body eight("W9(1, 2, 3, 4, 5, 6, 7, @Q, 8);");
    ASSERT_EQ(eight.error, "");
    const Lines code = eight.Code();
    EXPECT_EQ(code.back(), "  W9 v15 v14 v13 v12 v11 v10 v9 Q v8;");
    EXPECT_TRUE(eight.t.HasMessage("[t, 11] warning: using v8 for wcp function call"));
    EXPECT_FALSE(eight.t.HasMessage("[t, 11] warning: using v9 for wcp function call"));
}

// A game function may carry the name of an assembler word: its call is
// written so that the assembler reads it as a call, with the same bytes as any
// other name (the name hash, low byte 4 x the argument count).
TEST(CodeGen, GameFunctionsNamedLikeAssemblerWordsBuild) {
    // TMPDIR points into the test directory for the whole test, so any temporary files of the
    // builds stay there.
    TTestDir dir;
    TScopedEnv env("TMPDIR", dir.Path());
    for (const char* name : {"Call", "Push", "Return", "Label", "Goto", "Alloc", "movc", "Op", "XORV", "Other"}) {
        SCOPED_TRACE(name);
        const std::string n = name;
        TTestCompile t;
        ASSERT_EQ(t.Run("mission m;\nfunction " + n + "(a, b, c); wcp;\nfunction " + n +
                        "0; wcp;\nfunction Main;\nbegin\n  " + n + "(1, 2, 3);\n  " + n + "0;\nend;\n"),
                  "");
        ASSERT_EQ(t.Finish(), "");
        std::string mis;
        ASSERT_NO_THROW(CompileLinkedText(t.C.Link(), nullptr,
                                          [&](const std::string& stream, const std::string&) { mis = stream; }));
        // Encodes a 32-bit word little-endian, the byte order in which the stream is searched.
        auto word = [](std::uint32_t w) {
            return std::string{static_cast<char>(w), static_cast<char>(w >> 8), static_cast<char>(w >> 16),
                               static_cast<char>(w >> 24)};
        };
        // The call word keeps the upper three bytes of the name hash with 4 x 3 arguments = 12 in
        // the low byte, followed by the argument registers v15, v14 and v13; the zero-argument
        // function's word has a low byte of 0.
        const std::string call = word((NameHash(n) & 0xFFFFFF00u) | 12) + word(15) + word(14) + word(13);
        EXPECT_NE(mis.find(call), std::string::npos);
        EXPECT_NE(mis.find(word(NameHash(n + "0") & 0xFFFFFF00u)), std::string::npos);
    }
}

// The nested if indents its body two more spaces inside the inner braces; Indent is shared state
// of TCompiler and must be empty again once the build has ended.
TEST(CodeGen, IndentFollowsBraces) {
    Body b("if (a) then if (b) then x := 1;");
    ASSERT_EQ(b.error, "");
    EXPECT_EQ(b.Code(), Indented({"movv v8 v25;", "if v8", "{", "  movv v8 v26;", "  if v8", "  {",
                                  "    movc v8 1;", "    movv v24 v8;", "  }", "}"}));
    EXPECT_EQ(TCompiler::Indent(), "");
}

}  // namespace
}  // namespace vexmar
