/*
 * Compiles IFF source text with TIffCompiler and checks the bytes of each output, mostly through
 * the CompileSource and ChunkData helpers, which collect the outputs, messages and error of one
 * compile. Values are expected low byte first, while form and chunk headers carry big-endian
 * sizes. Several tests run under both scanner classes. They switch the class through
 * SetScannerClass and put the saved class back afterwards, so that later tests see the class they
 * started with. The file tests work in a fresh temporary directory, which TearDown removes.
 */
#include "iffsource/IffCompiler.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>

#include "iff/crc32.h"
#include "iffsource/IffCompilerTesting.h"

namespace vexmar {
namespace {

using testing::ChunkData;
using testing::CompileSource;
using testing::Hex;
using testing::HexLong;

// One case for ChunkData: the values of a single chunk and the bytes they must write.
struct TValueCase {
    std::string prelude;  // const and type sections before the form
    // The chunk body: value forms, each a type with an optional [count], followed by its values.
    std::string values;
    std::string expected;  // chunk data in hex
};

// Worked example: "long $EB1003A3" writes A3 03 10 EB, low byte first. A count of 0 or -1 writes
// nothing, so "byte[0] word[-1] long[2] 1, 2" gives only the two longs. A sign may stand apart
// from its number, as in "long + 7" and "double - 2.5".
TEST(IffCompilerTest, ValuesWriteTheirBytes) {
    // crc32 takes its name as written, so a constant named abc leaves "crc32 abc" unchanged. With
    // "type int = long, INT = byte" the first alias wins, and "Int 5" writes four bytes. An empty
    // WCP_ASM block writes nothing, and cstring "" writes only its 00 terminator. After WCP_ASM,
    // v3 is the constant 3, so cstring v3 writes "3".
    const TValueCase cases[] = {
        {"", "byte[4] 2, 1, 0, 1", "02 01 00 01"},
        {"", "byte[4] 2 1 0 1", "02 01 00 01"},
        {"", "byte[0] word[-1] long[2] 1, 2", "01 00 00 00 02 00 00 00"},
        {"", "long $EB1003A3", "A3 03 10 EB"},
        {"", "long -1 long $FFFFFFFF", "FF FF FF FF FF FF FF FF"},
        {"", "long -2147483648 long 2147483647 long + 7", "00 00 00 80 FF FF FF 7F 07 00 00 00"},
        {"", "word 65535 word $102 byte 255", "FF FF 02 01 FF"},
        {"", "float 1 float -0.5 float 1.5E+3", "00 00 80 3F 00 00 00 BF 00 80 BB 44"},
        {"", "double 1 double - 2.5", "00 00 00 00 00 00 F0 3F 00 00 00 00 00 00 04 C0"},
        {"", "crc32 abc crc32 ABC", "D0 98 65 CA " + HexLong(NameHash("ABC"))},
        {"", "cstring hello cstring \"a b\"", "68 65 6C 6C 6F 00 61 20 62 00"},
        // Quoted signs are strings: neither a count nor a separator.
        {"", "cstring \"[\" cstring[2] \"a\" \",\"", "5B 00 61 00 2C 00"},
        // Constants: case-insensitive, the first definition wins, one level only.
        {"const Speed = 100, SPEED = 7", "long speed", "64 00 00 00"},
        {"const half = 0.5", "float HALF double half", "00 00 00 3F 00 00 00 00 00 00 E0 3F"},
        {"const title = \"Hi you\"", "cstring Title", "48 69 20 79 6F 75 00"},
        {"const a = b, b = c", "cstring a", "62 00"},
        {"const n = 2", "byte[n] 7 8", "07 08"},
        {"const abc = x", "crc32 abc", "D0 98 65 CA"},
        // Type aliases.
        {"type int = long, INT = byte", "Int 5", "05 00 00 00"},
        {"type real = Float", "ReAl 1 dOuBlE 1 Wcp_Asm { } BYTE 1 CString \"\"", "00 00 80 3F 00 00 00 00 00 00 F0 3F 01 00"},
        // Registers are constants from the first WCP_ASM block on.
        {"", "cstring v3", "76 33 00"},
        {"", "WCP_ASM { } cstring v3", "33 00"},
    };
    // The message shows both prelude and values, so a failing case can be told apart from the
    // rest.
    for (const TValueCase& c : cases) {
        EXPECT_EQ(ChunkData(c.values, c.prelude), c.expected) << c.prelude << " | " << c.values;
    }
}

// Integer values read in one pass give the bytes, errors and places of
// values read token by token, with either scanner: each case has a form the
// one pass must leave to the tokens, at its start or after values it takes.
TEST(IffCompilerTest, PlainValuesReadAsTokensAre) {
    // Seventy values, 0 to 69000 in steps of 1000, so one form holds a run of numbers longer than
    // the other bodies before a byte form follows.
    std::string many = "long[70]";
    for (int i = 0; i < 70; ++i) many += " " + std::to_string(i * 1000);
    // Only the first body must compile. The rest mix valid runs with spacing, line breaks,
    // comments, constants, quoted values, overflows and malformed numbers, the cases that decide
    // where a value run stops or fails.
    const std::string bodies[] = {
        "byte[4] 2, 1, 0, 1 word 65535 word 1 long 7",
        many + " byte 1",
        "long 7} form",
        "long[4] 0, -0, $7FFF0000, limit long[3] - 5, -$10, +7 long $ffffffff",
        "long [2] 1, 2 long\n[2] 1 2 long \n [2] 1, 2 long[ 2] 1 2 long[2 ] 1 2",
        "long[2] 1\n, 2 long[2] 1 \n,2 long[2] 1  ,2 long[2] 1 ,2 long[3] 1,2 ,3, long 4\n,",
        "long[2] 1e5, 2 long[2] 12ab 3 long 1.5 long[2] $1E+5 long 0x1",
        "long[3] 1, k, 2 long -k long[2] 1 \"2\" long[2] 1\t2 long[0] byte 1 long[007] 1 2 3 4 5 6 7",
        "long 5// c\nlong 5 /* c */ , 6 long[2] 5/* c */6",
        "int 5 int[2] 1, 2",
        "long[2] 1,, 2",
        "byte[3] 1, 256, 2",
        "word[2] 65535, 65536",
        "byte -1",
        "long[2] 2147483647, 2147483648",
        "long -2147483648 long 99999999999",
        "long[99999] 1",
        "long[3] 1, 2",
        "long[3] 1, 2 }",
        "float[4] 1.5, -0.25, 0.125, half double 2.5e-3 double[2] 1E+300 -1e-5 float 1.5E+3 float - 1 double 7",
        "float[3] 1, 1.5.5, 2",
        "float 1e",
        "float $10",
        "double 1e400",
        "float[2] 1e39 2",
        "double 1x",
        "crc32 item0 crc32 \"a b\" crc32[2] x, \"y\" crc32 k crc32 5 crc32 and crc32 \"\" crc32 \"a\nb\"",
        "cstring \"item 0\" cstring[2] \"a\", \"b\" cstring \"limit\" cstring hello cstring \"\" cstring \"a\nb\"",
        "crc32 \"a\"\"b\"",
        "cstring \"x\"y",
        "cstring and",
        "cstring \"open",
        "float \"open",
    };
    constexpr TScannerClass kClasses[] = {TScannerClass::Standard, TScannerClass::Fast};
    // The scanner class is set through a free setter, so the class in force before the test is
    // saved and restored at the end. Only EXPECT checks run in between, so the restore is reached
    // even when cases fail.
    const TScannerClass saved = ScannerClass();
    for (const TScannerClass cls : kClasses) {
        SetScannerClass(cls);
        for (const std::string& body : bodies) {
            // Every body sits in the same chunk, with the constants limit, k and half and the
            // alias int available, and on a line of its own so the line numbers of errors are
            // compared too.
            const std::string text = "IFF out { const limit = 1000, k = 7, half = 0.5 type int = long form TEST { chunk DATA {\n" +
                                     body + "\n} } }";
            const testing::TCompileResult plain = CompileSource(text);
            // The false argument selects the token-by-token read that the one pass is compared
            // with. Both reads must agree on outputs, messages, error, line and column.
            const testing::TCompileResult tokens = CompileSource(text, false);
            const std::string where = (cls == TScannerClass::Fast ? "fast scanner: " : "") + body;
            EXPECT_EQ(plain.outputs, tokens.outputs) << where;
            EXPECT_EQ(plain.messages, tokens.messages) << where;
            EXPECT_EQ(plain.error, tokens.error) << where;
            EXPECT_EQ(plain.line, tokens.line) << where;
            EXPECT_EQ(plain.column, tokens.column) << where;
            // Comparing addresses singles out the first body, the one case that must succeed, so
            // that two equal errors cannot hide a body that both reads reject.
            if (&body == &bodies[0]) {
                EXPECT_EQ(plain.error, "") << where;
            }
        }
    }
    SetScannerClass(saved);
}

// A bare or quoted id gives its letters in order, and a longer quoted id keeps only its first
// four. An id given as $ hex or decimal is written low byte first, so 1 becomes 01 00 00 00.
TEST(IffCompilerTest, ChunkIdsAreNamesOrNumbers) {
    const std::pair<std::string, std::string> cases[] = {
        {"$56A0F92F", "2F F9 A0 56"}, {"\"VERS\"", "56 45 52 53"},   {"VERS", "56 45 52 53"},
        {"\"VERSION\"", "56 45 52 53"}, {"1", "01 00 00 00"},
    };
    for (const auto& [id, expected] : cases) {
        const auto result = CompileSource("IFF o { form TEST { chunk " + id + " { } } }");
        ASSERT_EQ(result.outputs.size(), 1u) << id << ": " << result.error;
        // Bytes 12 to 15 are the chunk id: they follow the FORM tag, the form's 4-byte size and
        // its form type.
        EXPECT_EQ(Hex(result.outputs[0].second.substr(12, 4)), expected) << id;
    }
}

// Worked sizes: the outer size 0x26 = 38 is MISS (4), plus ODD1 (8 + 3 data + 1 pad), plus the
// empty INNR form (8 + 4), plus EVEN (8 + 2). The ODD1 size field says 3 and leaves out its pad,
// and the form id MISSION is cut to MISS.
TEST(IffCompilerTest, WritesNestedFormsAndPadsOddChunks) {
    const auto result = CompileSource(
        "IFF out { form \"MISSION\" { chunk ODD1 { byte[3] 1 2 3 } form INNR { } chunk EVEN { word 1 } } }");
    ASSERT_EQ(result.outputs.size(), 1u) << result.error;
    EXPECT_EQ(Hex(result.outputs[0].second),
              "46 4F 52 4D 00 00 00 26 4D 49 53 53 "
              "4F 44 44 31 00 00 00 03 01 02 03 00 "
              "46 4F 52 4D 00 00 00 04 49 4E 4E 52 "
              "45 56 45 4E 00 00 00 02 01 00");
}

// Three IFF blocks give three outputs in order, and "TRE flat" gives none. Keywords ignore case,
// and a backslash in a file name becomes "/". The constant k, defined in the second block, is
// still known in the third.
TEST(IffCompilerTest, EachIffBlockIsOneOutput) {
    const auto result = CompileSource(
        "// outputs\r\nIFF a { form AAAA { } } TRE flat\r\n"
        "IFF \"dir\\b.mis\" { const k = 9 form BBBB { } }\r\n"
        "iff c { form CCCC { chunk DATA { long K } } }");
    ASSERT_EQ(result.error, "");
    ASSERT_EQ(result.outputs.size(), 3u);
    EXPECT_EQ(result.outputs[0].first, "a");
    EXPECT_EQ(result.outputs[1].first, "dir/b.mis");
    EXPECT_EQ(result.outputs[2].first, "c");
    // Offset 20 skips the 12-byte form header and the 8-byte chunk header, leaving the long 9.
    EXPECT_EQ(Hex(result.outputs[2].second.substr(20)), "09 00 00 00");

    // A text of nothing but comments and blanks gives neither an output nor an error.
    const auto empty = CompileSource("  // nothing\r\n/* at all */ ");
    EXPECT_EQ(empty.error, "");
    EXPECT_TRUE(empty.outputs.empty());
}

// A text handed over is freed once read, and compiles as the same text
// held by the caller: the same outputs, the same error at the same line.
TEST(IffCompilerTest, ATextHandedOverCompilesAsOneHeld) {
    const char* const texts[] = {
        "// outputs\r\nIFF a { form AAAA { } }\r\niff c { const k = 9 form CCCC { chunk DATA { long K } } }",
        "IFF a { form AAAA { } }\r\nIFF b {\r\n form TEST {\r\n  chunk DATA {\r\n   byte 300 } } }",
        "IFF o {\r\n form TEST {\r\n /* x } }\r\n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const auto held = CompileSource(text);
        testing::TCompileResult handed;
        // These are the same callbacks CompileSource sets up, filling a result of the same shape.
        // OnOutput receives the stream first and the name second, and the pair is stored the other
        // way round.
        TIffCompiler compiler;
        compiler.OnMessage = [&](int, const std::string& line) { handed.messages.push_back(line); };
        compiler.OnOutput = [&](const std::string& stream, const std::string& name) {
            handed.outputs.emplace_back(name, stream);
        };
        std::string owned = text;
        try {
            // The text is moved in, and a thrown EIffCompiler is caught so the error compares with
            // what CompileSource reports.
            compiler.CompileAndRelease(std::move(owned));
        } catch (const EIffCompiler& e) {
            handed.error = e.what();
        }
        // A capacity equal to a fresh string's shows the buffer was released, not only cleared,
        // and this holds for the error cases as well.
        EXPECT_TRUE(owned.empty());
        EXPECT_EQ(owned.capacity(), std::string().capacity());
        EXPECT_EQ(handed.outputs, held.outputs);
        EXPECT_EQ(handed.messages, held.messages);
        EXPECT_EQ(handed.error, held.error);
    }
}

// The byte 300 error in block b comes after block a was handed to OnOutput, so a stays among the
// outputs.
TEST(IffCompilerTest, ErrorInALaterBlockKeepsEarlierOutputs) {
    const auto result = CompileSource("IFF a { form AAAA { } } IFF b { form BBBB { chunk DATA { byte 300 } } }");
    EXPECT_EQ(result.error, "[error] line 1: value doesn't fit into a byte");
    ASSERT_EQ(result.outputs.size(), 1u);
    EXPECT_EQ(result.outputs[0].first, "a");
}

// Some points these messages show: a filename may not be 5 or unit, and letter ids shorter than
// four are rejected. A bad type is echoed in upper case, while a stray keyword in a form is echoed
// in lower case. An alias of an alias is no type, a minus before a constant name fails, and
// /dev/zero or a directory counts as not found.
TEST(IffCompilerTest, ErrorMessages) {
    const std::string chunk = "IFF o { form TEST { chunk DATA { ";
    const std::pair<std::string, std::string> cases[] = {
        {"foo", "expected IFF, TRE or FLAT, but found foo"},
        {"IFF 5 { }", "expected <filename>, but found 5"},
        {"IFF unit { }", "expected <filename>, but found unit"},
        {"IFF o form", "expected {, but found form"},
        {"IFF o { chunk", "expected CONST, TYPE or FORM, but found chunk"},
        {"IFF o {", "expected CONST, TYPE or FORM, but found "},
        {"IFF o { const x 5 }", "expected =, but found 5"},
        {"IFF o { const 5 = 5 }", "expected <name>, but found 5"},
        {"IFF o { type int = 5 }", "expected <name>, but found 5"},
        {"IFF o { form ABC { } }", "expected <name>, but found ABC"},
        {"IFF o { form TEST { chunk AB { } } }", "expected <name>, but found AB"},
        {"IFF o { form TEST { LONG 5 } }", "expected form or chunk, but found long"},
        {"IFF o { form TEST {", "expected form or chunk, but found "},
        {"IFF o { form TEST { chunk $123456789 { } } }", "$123456789 is not a valid integer value."},
        {chunk + "bogus 1", "expected <type>, but found BOGUS"},
        {chunk + "longs 1", "expected <type>, but found LONGS"},
        {chunk + "lon 1", "expected <type>, but found LON"},
        {chunk + "wcp_asmx 1", "expected <type>, but found WCP_ASMX"},
        {"IFF o { type int = long, int2 = int form TEST { chunk DATA { int2 5", "expected <type>, but found INT"},
        {chunk + "long 1 2", "expected <type>, but found 2"},
        {chunk + "long 1", "expected <type>, but found "},
        {chunk + "\"}\" }", "expected CONST, TYPE or FORM, but found "},
        {chunk + "byte 256", "value doesn't fit into a byte"},
        {chunk + "byte -1", "value doesn't fit into a byte"},
        {chunk + "word 65536", "value doesn't fit into a word"},
        {chunk + "word -1", "value doesn't fit into a word"},
        {chunk + "long 2147483648", "2147483648 is not a valid integer value."},
        {chunk + "long -2147483649", "-2147483649 is not a valid integer value."},
        {chunk + "long 1.5", "1.5 is not a valid integer value."},
        {chunk + "long %101", "%101 is not a valid integer value."},
        {chunk + "long abc", "abc is not a valid integer value."},
        {chunk + "long \"5\"", "5 is not a valid integer value."},
        {"IFF o { const speed = 5 form TEST { chunk DATA { long -speed", "-speed is not a valid integer value."},
        {chunk + "float abc", "abc) is not a valid floating point value."},
        {chunk + "float 1e39", "1e39 is not a valid floating point value."},
        {chunk + "double 1e999", "1e999 is not a valid floating point value."},
        {chunk + "float 1.2.3", "1.2.3 is not a valid floating point value."},
        {chunk + "float {", "{ is not a valid floating point value."},
        {chunk + "cstring 5", "expected <string>, but found 5"},
        {chunk + "cstring end", "expected <string>, but found end"},
        {chunk + "crc32", "expected <name>, but found "},
        {chunk + "byte[2 1", "expected ], but found 1"},
        {chunk + "byte[x] 1", "x is not a valid integer value."},
        {chunk + "file \"/nonexistent/x.bin\"", "Couldn't find file /nonexistent/x.bin"},
        {"IFF o { form TEST { file \"/nonexistent/x.bin\"", "Couldn't find file /nonexistent/x.bin"},
        {"IFF o { form TEST { file \"/dev/zero\"", "Couldn't find file /dev/zero"},
        {"IFF o { form TEST { file \"/tmp\"", "Couldn't find file /tmp"},
    };
    // Each case must also leave no output, since every one of them fails in its first block.
    for (const auto& [source, message] : cases) {
        const auto result = CompileSource(source);
        EXPECT_EQ(result.error, "[error] line 1: " + message) << source;
        EXPECT_TRUE(result.outputs.empty()) << source;
    }
}

// Line numbers count both CRLF and LF line ends and the lines inside comments. The error arrives
// as two messages: the error itself, then a line naming the TIffCompiler method that raised it.
TEST(IffCompilerTest, ErrorsNameTheirLineAndPlace) {
    const std::pair<std::string, int> cases[] = {
        {"IFF o {\r\n form TEST {\r\n  chunk DATA {\r\n   byte 300 } } }", 4},
        {"IFF o {\n form TEST {\n  chunk DATA {\n   byte 300 } } }", 4},
        {"/* one\r\n two */\r\n// three\r\nIFF o {\r\n byte", 5},
    };
    const TScannerClass saved = ScannerClass();
    for (TScannerClass scannerClass : {TScannerClass::Standard, TScannerClass::Fast}) {
        SetScannerClass(scannerClass);
        for (const auto& [source, line] : cases) {
            const auto result = CompileSource(source);
            EXPECT_TRUE(result.error.starts_with("[error] line " + std::to_string(line) + ": ")) << result.error;
            ASSERT_EQ(result.messages.size(), 2u);
            EXPECT_EQ(result.messages[0], result.error);
            EXPECT_TRUE(result.messages[1].starts_with("  raised in TIffCompiler::")) << result.messages[1];
        }
    }
    SetScannerClass(saved);
}

// A comment or string that runs to the end of the text is an error at its
// line; a byte order mark before the text is no text.
TEST(IffCompilerTest, UnterminatedCommentsAndStringsAndByteOrderMarks) {
    // The byte order mark case compiles to one output with no error; the other cases must leave no
    // output.
    const std::pair<std::string, std::string> cases[] = {
        {"IFF o {\r\n form TEST {\r\n /* x } }\r\n", "[error] line 3: unterminated comment"},
        {"IFF o {\r\n form TEST {\r\n  chunk DATA {\r\n   cstring \"x } } }\r\n", "[error] line 4: unterminated string"},
        {"\xEF\xBB\xBFIFF o { form TEST { } }", ""},
    };
    const TScannerClass saved = ScannerClass();
    for (TScannerClass scannerClass : {TScannerClass::Standard, TScannerClass::Fast}) {
        SetScannerClass(scannerClass);
        for (const auto& [source, error] : cases) {
            const auto result = CompileSource(source);
            EXPECT_EQ(result.error, error) << source;
            EXPECT_EQ(result.outputs.size(), error.empty() ? 1u : 0u) << source;
        }
    }
    SetScannerClass(saved);
}

// Gives each file test its own directory made by mkdtemp. mkdtemp fills in the XXXXXX of the
// pattern in place, so the pattern then holds the path.
class IffCompilerFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "iffcompiler-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    // remove_all deletes the directory together with every file the test wrote.
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // Writes the bytes to a file under the test directory and returns its path; the temporary
    // stream closes the file before the return.
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string dir_;
};

// File names may use either separator and another letter case than on disk.
TEST_F(IffCompilerFileTest, CompilesAFileAndCopiesFiles) {
    Write("data.bin", "abc");
    // The directory with backslashes, so paths can be written as Windows writes them.
    std::string windowsDir = dir_;
    std::replace(windowsDir.begin(), windowsDir.end(), '/', '\\');
    // The form copies DATA.BIN, which differs in case from data.bin on disk and is reached through
    // backslashes. The chunk copies the same file by its plain path.
    const std::string source = Write("src.txt", "IFF \"" + windowsDir + "\\out.iff\" { form TEST { file \"" + windowsDir +
                                                    "\\DATA.BIN\" chunk DATA { file \"" + dir_ + "/data.bin\" } } }");
    TIffCompiler compiler;
    compiler.SetInputFile(source);
    std::vector<std::pair<std::string, std::string>> outputs;
    compiler.OnOutput = [&](const std::string& stream, const std::string& name) { outputs.emplace_back(name, stream); };
    // Trace: the form size 0x13 = 19 is TEST (4), plus the copied abc (3), plus the DATA chunk's
    // 8-byte header, its 3 bytes and 1 pad.
    compiler.Compile();
    ASSERT_EQ(outputs.size(), 1u);
    // The output name given with backslashes comes back with slashes.
    EXPECT_EQ(outputs[0].first, dir_ + "/out.iff");
    // The copied file leaves the form's size odd; the chunk gets its pad byte.
    EXPECT_EQ(Hex(outputs[0].second),
              "46 4F 52 4D 00 00 00 13 54 45 53 54 61 62 63 "
              "44 41 54 41 00 00 00 03 61 62 63 00");
}

// SetInputFile throws at once for a file that does not exist; FAIL fails the test if it returns
// instead.
TEST_F(IffCompilerFileTest, MissingInputAndMissingCallback) {
    TIffCompiler compiler;
    try {
        compiler.SetInputFile(dir_ + "/none.txt");
        FAIL();
    } catch (const EIffCompiler& e) {
        EXPECT_EQ(std::string(e.what()), dir_ + "/none.txt doesn't exist");
    }
    compiler.SetInputFile(Write("src.txt", "IFF o\r\n{\r\n}"));
    try {
        compiler.Compile();
        FAIL();
    } catch (const EIffCompiler& e) {
        EXPECT_EQ(std::string(e.what()), "[error] line 3: Output callback not assigned!");
    }
}

// Any text ends in outputs or one error: deep nesting, cut-off texts, stray bytes.
TEST(IffCompilerTest, HostileTextsEndCleanly) {
    std::string deep = "IFF o { ";
    for (int i = 0; i < 20000; ++i) deep += "form DEEP { ";
    for (int i = 0; i < 20000; ++i) deep += "} ";
    deep += "}";
    const auto result = CompileSource(deep);
    EXPECT_EQ(result.error, "");
    ASSERT_EQ(result.outputs.size(), 1u);
    EXPECT_EQ(result.outputs[0].second.size(), 20000u * 12);

    // A text that uses constants, an alias, counts, floats, crc32, strings and a WCP_ASM function.
    const std::string full = "IFF o { const c = 5 type t = long form TEST { chunk DATA { t[2] c, -3 float 1.5 crc32 x "
                             "cstring \"s\" WCP_ASM { FUNC f 1 { if v1 { Foo 1, 2; } else; movc v2 -c; } } } } }";
    ASSERT_EQ(CompileSource(full).error, "");
    for (std::size_t cut = 0; cut < full.size(); ++cut) {
        const auto partial = CompileSource(std::string_view(full).substr(0, cut));
        EXPECT_TRUE(partial.outputs.empty() && (cut == 0 || partial.error.starts_with("[error] line 1: ")))
            << cut << ": " << partial.error;
    }
    // The length of 13 keeps the NUL inside the text.
    EXPECT_TRUE(CompileSource(std::string("IFF o {\0 form", 13)).error.starts_with("[error]"));
    // Control bytes and bytes above 127 where a keyword is expected.
    EXPECT_TRUE(CompileSource("IFF o { \x01\xFF\x80 }").error.starts_with("[error]"));
}

// IffIntValue accepts a signed decimal within int32, or $ with up to 8 hex digits read as two's
// complement, so $FFFFFFFF is -1 and $80000000 is INT32_MIN. A minus may come before $, but no
// sign may follow it. Any space, trailing character, exponent, dot or % prefix fails.
TEST(IffCompilerTest, NumberConversions) {
    const std::pair<std::string, std::optional<std::int32_t>> ints[] = {
        {"0", 0}, {"+12", 12}, {"-12", -12}, {"$ff", 255}, {"-$10", -16}, {"$FFFFFFFF", -1},
        {"$80000000", INT32_MIN}, {"-2147483648", INT32_MIN}, {"2147483648", std::nullopt},
        {"$", std::nullopt}, {"$123456789", std::nullopt}, {"", std::nullopt}, {"-", std::nullopt},
        {"1e3", std::nullopt}, {"%101", std::nullopt}, {"$-5", std::nullopt}, {"+-5", std::nullopt},
        {"999999999", 999999999}, {"0000000012", 12}, {"2147483647", INT32_MAX}, {"12345678a", std::nullopt},
        {"1 ", std::nullopt}, {"9.5", std::nullopt}, {"$0", 0}, {"$aBcD0123", static_cast<std::int32_t>(0xABCD0123)},
        {"$12345678", 0x12345678}, {"$1G", std::nullopt}, {"$ 1", std::nullopt}, {"$+1", std::nullopt},
    };
    for (const auto& [text, value] : ints) EXPECT_EQ(IffIntValue(text), value) << text;
    // A float needs a dot, not a comma; inf and values beyond float range give nullopt.
    EXPECT_EQ(IffFloatValue("1.5e-3"), 1.5e-3f);
    EXPECT_EQ(IffDoubleValue("-0.25"), -0.25);
    EXPECT_EQ(IffFloatValue("1,5"), std::nullopt);
    EXPECT_EQ(IffFloatValue("inf"), std::nullopt);
    EXPECT_EQ(IffFloatValue("1e39"), std::nullopt);
}

}  // namespace
}  // namespace vexmar
