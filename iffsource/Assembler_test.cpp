/*
 * Tests of the script assembler, run through the test helpers: each case compiles IFF source text
 * holding a WCP_ASM block and compares the chunk's bytes, written as hex text, or the "error: "
 * text that comes back instead. A function record is the name hash, a zero long, the parameter
 * count, one marker per parameter, the code length and then the code. The cases cover instruction
 * encodings, constants that take register names, plain-line reading against token reading under
 * both scanner classes, error messages and mnemonic lookup in any case.
 */
#include "iffsource/Assembler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "iff/crc32.h"
#include "iffsource/IffCompilerTesting.h"
#include "scanner/Scanner.h"

namespace vexmar {
namespace {

using namespace std::literals;

using testing::ChunkData;
using testing::HexLong;

// The code bytes of a function whose body is `body`, or the error.
std::string Code(const std::string& body) {
    // The constant `hundred` lets bodies test substitution in operands.
    const std::string data = ChunkData("WCP_ASM { FUNC f { " + body + " } }", "const hundred = 100");
    if (data.starts_with("error: ")) return data;
    // 48 characters of hex text are 16 bytes at three characters each ("XX "): the four longs of
    // hash, zero, parameter count 0 and code length.
    return data.size() > 48 ? data.substr(48) : "";  // after hash, 0, count 0, length
}

TEST(AssemblerTest, AssemblesTheExampleFunction) {
    // Code length 60 (3C) is alloc 8 + movc 12 + if 8 + "{" 4 + goto 8 + "}" 4 + label 8 + return
    // 8. Each word is little-endian, so its first byte is its operand byte count, and "012e" is
    // four characters, so it is stored as the bytes 30 31 32 65 and not hashed.
    EXPECT_EQ(ChunkData("WCP_ASM { FUNC Main 1 { alloc 2; movc v8 5; if v8 { goto \"012e\"; } "
                        "label \"012e\"; return v8; } }"),
              HexLong(NameHash("Main")) +
                  " 00 00 00 00 01 00 00 00 A3 03 10 EB 3C 00 00 00 "
                  "04 74 87 E3 02 00 00 00 08 BB 14 54 08 00 00 00 05 00 00 00 04 5D 99 B2 08 00 00 00 "
                  "00 BB FB 15 04 74 55 69 30 31 32 65 00 77 82 00 04 32 9C F4 30 31 32 65 04 12 04 E3 "
                  "08 00 00 00");
}

TEST(AssemblerTest, FunctionRecords) {
    const std::pair<std::string, std::string> cases[] = {
        {"func f { }", HexLong(NameHash("f")) + " 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"FUNC \"F\" 2 { else }",
         HexLong(NameHash("F")) + " 00 00 00 00 02 00 00 00 A3 03 10 EB A3 03 10 EB 04 00 00 00 00 7D 8E 6E"},
        {"FUNC a { } FUNC b { }", HexLong(NameHash("a")) + " 00 00 00 00 00 00 00 00 00 00 00 00 " +
                                      HexLong(NameHash("b")) + " 00 00 00 00 00 00 00 00 00 00 00 00"},
    };
    // The second case's count of 2 writes the marker A3 03 10 EB twice, and `else` needs no ";",
    // so its body is the single four-byte word ending in 00 (no operands).
    for (const auto& [block, expected] : cases) EXPECT_EQ(ChunkData("WCP_ASM { " + block + " }"), expected) << block;
}

// A constant defined before the first WCP_ASM block takes a register's name
// for good; the other register names keep standing for their registers.
TEST(AssemblerTest, RegisterNamesTakenByConstantsFirst) {
    // The push word 0x75F3CE04 in stream order.
    const std::string push = "04 CE F3 75 ";
    const struct {
        std::string consts, body, expected;
    } cases[] = {
        {"const V8 = 3", "push v8;", push + "03 00 00 00"},
        {"const v31 = 7", "push V31; push v30;", push + "07 00 00 00 " + push + "1E 00 00 00"},
        {"const v1 = 9", "push v10; push v1;", push + "0A 00 00 00 " + push + "09 00 00 00"},
        {"const x = 1", "push V0; push v08;", push + "00 00 00 00 " + push + HexLong(NameHash("v08"))},
        {"const x = 1", "movc v2 -v3;", "08 BB 14 54 02 00 00 00 FD FF FF FF"},
    };
    // The second case shows that a constant named like a register is matched without regard to
    // case; the fourth shows that "v08" is no register name and is hashed.
    for (const auto& c : cases) {
        const std::string data = ChunkData("WCP_ASM { FUNC f { " + c.body + " } }", c.consts);
        // Prints the whole text when it is 48 characters or shorter, so an error text shows in the
        // failure.
        EXPECT_EQ(data.size() > 48 ? data.substr(48) : data, c.expected) << c.consts << "; " << c.body;
    }
}

TEST(AssemblerTest, Instructions) {
    // The `opc` word 0x7D04E60C, whose 0C means three four-byte operands, followed by 1, 2 and 3.
    const std::string opc = "0C E6 04 7D 01 00 00 00 02 00 00 00 03 00 00 00";
    const std::string movc = "08 BB 14 54 08 00 00 00 ";
    // Operands may be split by blanks or commas. `$` reads hex ($10 is 16), and a separate sign
    // joins the constant after it (-100 is 9C FF FF FF). A label of four characters is stored as
    // characters, any other length is hashed. A game call keeps its name hash with the low byte
    // replaced by 4 x the argument count: 3 arguments give 12, 16 give 64.
    const std::pair<std::string, std::string> cases[] = {
        {"op v1 2 3;", opc},
        {"OPC V1, 2, 3;", opc},
        {"movc v8 -5;", movc + "FB FF FF FF"},
        {"movc v8 $10;", movc + "10 00 00 00"},
        {"movc v8 hundred;", movc + "64 00 00 00"},
        {"movc v8 speed;", movc + HexLong(NameHash("speed"))},
        {"movc v8 - hundred;", movc + "9C FF FF FF"},
        {"push v32;", "04 CE F3 75 " + HexLong(NameHash("v32"))},
        {"label \"abc\";", "04 32 9C F4 " + HexLong(NameHash("abc"))},
        {"label \"abcd\";", "04 32 9C F4 61 62 63 64"},
        {"goto \"abcde\";", "04 74 55 69 " + HexLong(NameHash("abcde"))},
        {"goto v1;", "04 74 55 69 " + HexLong(NameHash("v1"))},
        {"else", "00 7D 8E 6E"},
        {"else;", "00 7D 8E 6E"},
        {"if v1; if v2", "04 5D 99 B2 01 00 00 00 04 5D 99 B2 02 00 00 00"},
        {"{ { } }", "00 BB FB 15 00 BB FB 15 00 77 82 00 00 77 82 00"},
        {"xorc v1 v2 3;", "0C 97 B8 93 01 00 00 00 02 00 00 00 03 00 00 00"},
        {"xorv v1 v2 v3;", "0C AA 69 38 01 00 00 00 02 00 00 00 03 00 00 00"},
        {"call Foo 2;", "08 E0 CE F0 " + HexLong(NameHash("Foo")) + " 02 00 00 00"},
        {"Foo;", HexLong(NameHash("Foo") & 0xFFFFFF00)},
        {"Foo v1, 2 bar;", HexLong((NameHash("Foo") & 0xFFFFFF00) | 12) + " 01 00 00 00 02 00 00 00 " +
                               HexLong(NameHash("bar"))},
        {"Foo 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16;",
         HexLong((NameHash("Foo") & 0xFFFFFF00) | 64) +
             " 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 05 00 00 00 06 00 00 00 07 00 00 00 08 00 00 00 "
             "09 00 00 00 0A 00 00 00 0B 00 00 00 0C 00 00 00 0D 00 00 00 0E 00 00 00 0F 00 00 00 10 00 00 00"},
    };
    for (const auto& [body, expected] : cases) EXPECT_EQ(Code(body), expected) << body;
}

// Lines read in one pass give the bytes, errors and places of lines read
// token by token, with either scanner: each case has a form the one pass must
// leave to the tokens, or an error right after lines it takes.
TEST(AssemblerTest, PlainLinesReadAsTokensAre) {
    // Each body either has a form the one-pass reader must hand to the tokens or ends in an error
    // right after lines it takes. The last body is an sv literal so that its embedded NUL stays in
    // the text.
    const std::string_view bodies[] = {
        "movv v1 v2; opv v8 4 v9; alloc 3; call F0 1; push and; return V31;",
        "movv v1  v2; movv\tv1 v2; movv v1,v2; movv v1, v2; movv v1 v2 ;",
        "movv v1 v2\n;\nmovv v3 v4\r\n  ;",
        "movc v1 -5; movc v1 +x; movc v1 $1F; movc v1 1234567890; movc v1 12ab; movc v1 1.5; movc v1 1e+5;",
        "movv v32 v01; push v0; push v10; movv V1 V2; MOVV v1 v2; mOvC v3 007;",
        "push k; push five; push \"v2\"; push v5; movc v1 m;",
        "goto \"016e\"; label abcd; goto \"\"; goto 12; goto \"ab\ncd\"; x",
        "if v8\n{ } if v8; if v8,; if v8\n,\n; if 5 { } if 1.5 { } if 12ab { } else; else\n; else { }",
        "movv v1 v2;// c\nmovv v1 /* c */ v2; movv v1 v2;/* c\n*/ push v1;",
        "movv v1 ##00099 v2; bogus v1 v2 x",
        "movv v1 v2;\n  movv v1 v2 x;",
        "movv v1 v2\n  }",
        "if v1\n{\n  goto \"abc",
        "push v1; /* open",
        "movv v1 v2",
        "if v1",
        "push v1;\0 push v2;"sv,
    };
    constexpr TScannerClass kClasses[] = {TScannerClass::Standard, TScannerClass::Fast};
    // Restored at the end so later tests run with the scanner class they started with.
    const TScannerClass saved = ScannerClass();
    for (const TScannerClass cls : kClasses) {
        SetScannerClass(cls);
        for (const std::string_view body : bodies) {
            const std::string text = "IFF out { const k = 7, m = \"-3\", five = 5, v5 = 9 form TEST { chunk DATA { "
                                     "WCP_ASM { FUNC f {\n" + std::string(body) + "\n} } } } }";
            const testing::TCompileResult plain = testing::CompileSource(text);
            // `false` compiles the same text token by token, the reference the plain pass must
            // match.
            const testing::TCompileResult tokens = testing::CompileSource(text, false);
            const std::string where = (cls == TScannerClass::Fast ? "fast scanner: " : "") + std::string(body);
            EXPECT_EQ(plain.outputs, tokens.outputs) << where;
            EXPECT_EQ(plain.messages, tokens.messages) << where;
            EXPECT_EQ(plain.error, tokens.error) << where;
            EXPECT_EQ(plain.line, tokens.line) << where;
            EXPECT_EQ(plain.column, tokens.column) << where;
            // The first body must compile cleanly, so that this case does not pass merely because
            // both paths fail the same way.
            if (body == bodies[0]) {
                EXPECT_EQ(plain.error, "") << where;
            }
        }
    }
    SetScannerClass(saved);
}

TEST(AssemblerTest, ErrorMessages) {
    const std::pair<std::string, std::string> cases[] = {
        {"WCP_ASM x", "expected {, but found x"},
        {"WCP_ASM { foo }", "expected <func>, but found foo"},
        {"WCP_ASM { FUNC 5 { } }", "expected <name>, but found 5"},
        {"WCP_ASM { FUNC f x }", "expected {, but found x"},
        {"WCP_ASM { FUNC f 99999999999 { } }", "99999999999 is not a valid integer value."},
        {"WCP_ASM { FUNC f 256 { } }", "too many parameters for function f (at most 255)"},
        {"WCP_ASM { FUNC f { push v1 } }", "expected ;, but found }"},
        {"WCP_ASM { FUNC f { movv v8 -5; } }", "expected ;, but found 5"},
        {"WCP_ASM { FUNC f { Foo 1 2", "expected ;, but found "},
        {"WCP_ASM { FUNC f { if v1 { { {", "expected }, but found "},
        {"WCP_ASM { FUNC f { Foo 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17; } }",
         "too many arguments for game function Foo (at most 16)"},
    };
    for (const auto& [values, message] : cases) {
        EXPECT_EQ(ChunkData(values), "error: [error] line 1: " + message) << values;
    }
}

TEST(AssemblerTest, MnemonicsAreFoundInAnyCase) {
    ASSERT_NE(FindInstruction("MovC"), nullptr);
    // `movc` is index 9, the 0x5414BB08 word.
    EXPECT_EQ(FindInstruction("MovC")->Index, 9);
    EXPECT_EQ(FindInstruction("op")->Index, FindInstruction("opc")->Index);
    EXPECT_EQ(FindInstruction("xorc")->Index, 24);
    EXPECT_EQ(FindInstruction("xorv")->Index, 25);
    // Prefixes, longer words, `func`, punctuation and words with embedded NULs must all fail, not
    // match a mnemonic by prefix.
    for (const std::string_view word : {""sv, "o"sv, "mov"sv, "movcc"sv, "func"sv, "{"sv, "MOVCC"sv, "RETURNS"sv,
                                         "op\0"sv, "\0op"sv, "addc\0\0"sv, "zzzzzz"sv}) {
        EXPECT_EQ(FindInstruction(word), nullptr) << ::testing::PrintToString(std::string(word));
    }
}

// Every mnemonic assembles to the same bytes in lower, upper and mixed case.
TEST(AssemblerTest, EveryMnemonicInAnyCaseGivesTheSameBytes) {
    const char* const lines[] = {
        "addc v1 v2 3;", "addv v1 v2 v3;", "alloc 240;", "andv v1 v2 v3;", "call f 2;", "divc v1 v2 3;",
        "divv v1 v2 v3;", "else", "goto \"abcd\";", "if v8", "label \"abcd\";", "movc v8 3;", "movv v8 v9;",
        "mulc v1 v2 3;", "mulv v1 v2 v3;", "op v8 3 v9;", "opc v8 3 4;", "opv v8 3 v9;", "orv v1 v2 v3;",
        "push v8;", "return v8;", "subc v1 v2 3;", "subv v1 v2 v3;", "xorc v1 v2 3;", "xorv v1 v2 v3;",
    };
    for (const std::string line : lines) {
        // A line with no blank or ";" (`else`) gives npos, so min makes the whole line the
        // mnemonic.
        const std::size_t blank = std::min(line.find_first_of(" ;"), line.size());
        const std::string mnemonic = line.substr(0, blank);
        std::string upper = mnemonic;
        std::string mixed = mnemonic;
        for (std::size_t i = 0; i < mnemonic.size(); ++i) {
            upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(mnemonic[i])));
            // Even positions are upper-cased, so "movc" becomes "MoVc".
            if (i % 2 == 0) mixed[i] = upper[i];
        }
        const std::string expected = Code(line);
        ASSERT_FALSE(expected.starts_with("error")) << line << ": " << expected;
        for (const std::string& word : {upper, mixed}) {
            EXPECT_EQ(Code(word + line.substr(blank)), expected) << word;
        }
    }
    // The first 11 characters are the four bytes of the `opv` word 0xD6D5DB0C, checked directly
    // rather than only against the lower-case form.
    EXPECT_EQ(Code("OPV v8 3 v9;").substr(0, 11), "0C DB D5 D6");
}

}  // namespace
}  // namespace vexmar
