/*
 * Checks TIffTextWriter by comparing the text it builds with expected lines. It covers block
 * nesting, value and labelled lines, the cap on indentation depth, the line hook, UntoldLines,
 * string quoting and streaming. One test compiles the writer's output with CompileSource to show
 * that a quoted string reads back as its own bytes. Each case writes into a fresh string, except
 * the hook test, which starts from existing text.
 */
#include "iffsource/IffTextWriter.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

#include "iff/IffTesting.h"
#include "iffsource/IffCompilerTesting.h"

namespace vexmar {
namespace {

using fixture::Lines;

TEST(IffTextWriter, WritesBlocksAndValueLines) {
    // A named case: the calls to make and the text they must produce.
    struct Case {
        const char* name;
        std::function<void(TIffTextWriter&)> write;
        std::string text;
    };
    const Case cases[] = {
        {"blocks nest two spaces a level, each closed one level out",
         [](TIffTextWriter& w) {
             w.OpenIff("m.mis");
             w.OpenForm("MISN");
             w.OpenChunk("FUNC");
             w.OpenAsm();
             w.Line("movc v0, 1");
             w.Close();
             w.Close();
             w.Close();
             w.Close();
         },
         Lines({"IFF \"m.mis\"", "{", "  FORM \"MISN\"", "  {", "    CHUNK \"FUNC\"", "    {", "      WCP_ASM",
                "      {", "        movc v0, 1", "      }", "    }", "  }", "}"})},
        {"a numeric chunk id is 8 hex digits; a comment follows the id",
         [](TIffTextWriter& w) {
             // A numeric id always gets 8 hex digits, so 0x1 is written as $00000001.
             w.OpenChunk(0x56A0F92F, "OBJ_PROP_TYPE");
             w.Close();
             w.OpenChunk(0x1);
             w.Close();
         },
         Lines({"CHUNK $56A0F92F // OBJ_PROP_TYPE", "{", "}", "CHUNK $00000001", "{", "}"})},
        {"value lines",
         [](TIffTextWriter& w) {
             w.Long(361);
             w.Long(INT32_MIN);
             w.Long(-1, "counter");
             w.HexLong(0xEB1003A3);
             w.HexLong(0);
             w.Value("byte[4]", "2, 1, 0, 1");
             w.Value("crc32", "FLO_Main");
             w.Value("long", "", "hidden");  // a value left empty keeps its place
             w.Value("float", "1.5", "");
             w.QuotedValue("crc32", "Ship One");
         },
         Lines({"long 361", "long -2147483648", "long -1 // counter", "long $EB1003A3", "long $00000000",
                "byte[4] 2, 1, 0, 1", "crc32 FLO_Main", "long  // hidden", "float 1.5", "crc32 \"Ship One\""})},
        {"strings are quoted as they are",
         [](TIffTextWriter& w) {
             w.CString("");
             w.CString("unit");
             w.CString("a b", "file");
             w.IffHeader("C:\\out dir\\x.iff");
         },
         Lines({"cstring \"\"", "cstring \"unit\"", "cstring \"a b\" // file", "IFF \"C:\\out dir\\x.iff\""})},
        {"pieces, numbers and the label column",
         [](TIffTextWriter& w) {
             // Hex(0x0A, 2) pads to 0A, while Hex without a digit count adds no zeros.
             w.Begin().Put("BYTE [").Decimal(2).Put("] ").Put('$').Hex(0x0A, 2).Put(" $").Hex(0xFF, 2).End();
             // "long 5" is 6 characters, so 24 spaces bring // to column 30. The next line is
             // already longer and gets no padding.
             w.Begin().Put("long ").Decimal(5).EndLabelled("mass");
             w.Begin().Put("cstring \"long enough to pass the column\"").EndLabelled("x");
             // An empty label, like an empty comment, ends the line plainly.
             w.Begin().Put("// size: ").Hex(0x7D0).EndLabelled("");
             w.Begin().Put("long ").Hex(0).End("");
         },
         Lines({"BYTE [2] $0A $FF", "long 5                        //mass",
                "cstring \"long enough to pass the column\"//x", "// size: 7D0", "long 0"})},
        {"a level without a block moves what follows, and closes nothing",
         [](TIffTextWriter& w) {
             w.OpenForm("MED_");
             // Trace: MED_ opens one level and Indent adds a second, so OBJS and its braces stand
             // at 4 spaces. Its Close and the Outdent bring the count back to 0 for the last "}".
             w.Indent();
             w.OpenForm("OBJS");
             w.Close();
             w.Outdent();
             w.Close();
         },
         Lines({"FORM \"MED_\"", "{", "    FORM \"OBJS\"", "    {", "    }", "}"})},
        {"a close with nothing open stays at the margin",
         [](TIffTextWriter& w) {
             // Close with no open block leaves both counts at zero, so the next line has no
             // indentation.
             w.Close();
             w.Line("x");
         },
         Lines({"}", "x"})},
    };
    for (const Case& c : cases) {
        std::string text;
        TIffTextWriter w(text);
        c.write(w);
        EXPECT_EQ(text, c.text) << c.name;
    }
}

// The indentation stops growing after kMaxBlockLevels of forms, so deep
// nesting keeps the text linear, while a chunk still indents its values.
TEST(IffTextWriter, IndentationStopsGrowingAtDepth) {
    std::string text;
    TIffTextWriter w(text);
    // 150 forms exceed kMaxBlockLevels, so from the 101st form on the indentation stays at 202
    // spaces.
    for (int i = 0; i < 150; ++i) w.OpenForm("NEST");
    // The chunk still adds its level: "long 1" stands at 204 spaces, and no line goes past that.
    w.OpenChunk("VERS");
    w.Long(1);
    w.Close();
    const std::string deepest(2 * TIffTextWriter::kMaxBlockLevels, ' ');
    EXPECT_NE(text.find("\r\n" + deepest + "CHUNK \"VERS\"\r\n" + deepest + "{\r\n" + deepest + "  long 1\r\n" +
                        deepest + "}\r\n"),
              std::string::npos);
    EXPECT_EQ(text.find(deepest + "   "), std::string::npos);
    // Closing the forms shrinks the indentation again once fewer than 101 stay open, down to the
    // margin.
    for (int i = 0; i < 150; ++i) w.Close();
    EXPECT_TRUE(text.ends_with("\r\n  }\r\n}\r\n"));
}

TEST(IffTextWriter, TellsTheHookOfEveryLine) {
    std::vector<std::string> seen;
    // The writer appends after whatever the text already holds.
    std::string text = "kept\r\n";
    TIffTextWriter w(text, [&](std::string_view line) { seen.emplace_back(line); });
    w.OpenForm("OBJ_");
    w.Begin().Put("long ").Decimal(5).EndLabelled("mass");
    // A line with an embedded CRLF counts as one line, both for the hook and for Lines.
    w.Line("a\r\nb");
    w.Close();
    // The hook sees indented lines without their line ends; the label line pads its indented 8
    // characters to 30.
    EXPECT_EQ(seen, (std::vector<std::string>{"FORM \"OBJ_\"", "{", "  long 5                      //mass", "  a\r\nb",
                                              "}"}));
    EXPECT_EQ(w.Lines(), 5u);
    EXPECT_TRUE(text.starts_with("kept\r\nFORM"));
}

// Lines written all at once read as Line writes them one by one, at the
// indentation of the block, whole and streamed; the hook hears of none.
TEST(IffTextWriter, UntoldLinesReadAsLines) {
    const std::vector<std::string_view> lines = {"movc v0, 1;", "", "  // note", "jmp @1;"};
    std::size_t textSize = 0;
    for (std::string_view line : lines) textSize += line.size();
    // Block size 0 leaves streaming off, 1 flushes after every line, and 40 flushes every few
    // lines.
    for (const std::size_t blockSize : {std::size_t{0}, std::size_t{1}, std::size_t{40}}) {
        std::string expected, text, streamed;
        std::vector<std::string> told;
        TIffTextWriter byLine(expected);
        TIffTextWriter w(text, [&](std::string_view line) { told.emplace_back(line); });
        if (blockSize > 0) w.StreamTo([&](std::string_view block) { streamed += block; }, blockSize);
        for (TIffTextWriter* out : {&byLine, &w}) {
            out->OpenChunk("FUNC");
            out->OpenAsm();
        }
        for (std::string_view line : lines) byLine.Line(line);
        // The untold lines land inside the chunk and assembly block, at that block's indentation.
        w.UntoldLines(lines, textSize);
        for (TIffTextWriter* out : {&byLine, &w}) out->Close();
        // After Flush a streaming writer has handed everything to the sink, so streamed plus text
        // is the whole output in either mode.
        w.Flush();
        EXPECT_EQ(streamed + text, expected) << blockSize;
        EXPECT_EQ(w.Lines(), byLine.Lines()) << blockSize;
        // Only the lines written through Begin and End reach the hook.
        EXPECT_EQ(told, (std::vector<std::string>{"CHUNK \"FUNC\"", "{", "  WCP_ASM", "  {", "  }"})) << blockSize;
    }
}

TEST(IffTextWriter, StringLiterals) {
    struct Case {
        std::string_view text;
        bool literal;
    };
    // The NUL case is built with an explicit length so the string_view holds one zero byte.
    const Case cases[] = {
        {"", true},         {"spacefli.eng", true}, {"a b", true},      {"\xE9t\xE9", true}, {"a/b*c", true},
        {"say \"hi\"", false}, {"http://x", false},  {"a/*b", false},    {"tab\there", false},
        {std::string_view("\0", 1), false},          {"line\r\n", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsStringLiteral(c.text), c.literal) << c.text;
}

// What the writer quotes reads back as the same text: keywords, spaces, a
// lone "/", bytes above 127 and the empty string.
TEST(IffTextWriter, QuotedStringsCompileBackToTheirBytes) {
    // Texts such as v3, $12 and form would read as a register, a number or a keyword if they were
    // left unquoted.
    const std::string_view texts[] = {"", "unit", "a b", "x/y*z", "\xE9t\xE9", "v3", "$12", "form"};
    for (std::string_view t : texts) {
        ASSERT_TRUE(IsStringLiteral(t)) << t;
        std::string text;
        TIffTextWriter w(text);
        w.OpenIff("out");
        w.OpenForm("TEST");
        w.OpenChunk("DATA");
        w.CString(t);
        w.Close();
        w.Close();
        w.Close();
        const testing::TCompileResult result = testing::CompileSource(text);
        ASSERT_EQ(result.error, "") << text;
        ASSERT_EQ(result.outputs.size(), 1u);
        const std::string& file = result.outputs[0].second;
        // Offset 20 skips the form header and the chunk header; the string must be followed by its
        // NUL.
        EXPECT_EQ(file.substr(20, t.size() + 1), std::string(t) + '\0') << t;
    }
}

TEST(IffTextWriter, StreamsWholeLinesInBlocks) {
    auto write = [](TIffTextWriter& w) {
        w.OpenIff("m.mis");
        w.OpenForm("MISN");
        for (int i = 0; i < 500; ++i) w.Long(i, i % 7 == 0 ? "seventh" : "");
        w.Close();
        w.Close();
    };
    std::string whole;
    TIffTextWriter plain(whole);
    write(plain);
    // Block size 1 flushes at every line end. The largest size exceeds the whole text, so only the
    // final Flush hands that text over.
    for (const std::size_t blockSize : {1, 64, 1000, 100000}) {
        std::string text, streamed;
        std::vector<std::size_t> sizes;
        TIffTextWriter w(text);
        w.StreamTo(
            [&](std::string_view block) {
                EXPECT_TRUE(block.ends_with("\r\n")) << blockSize;
                sizes.push_back(block.size());
                streamed += block;
            },
            blockSize);
        write(w);
        w.Flush();
        EXPECT_EQ(streamed, whole) << blockSize;
        // After Flush the writer's own text is empty.
        EXPECT_EQ(text, "") << blockSize;
        EXPECT_EQ(w.Lines(), plain.Lines());
        // Every block but the last fills the block size.
        for (std::size_t i = 0; i + 1 < sizes.size(); ++i) EXPECT_GE(sizes[i], blockSize);
    }
}

}  // namespace
}  // namespace vexmar
