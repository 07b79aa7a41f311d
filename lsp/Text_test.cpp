#include "lsp/Text.h"

#include <gtest/gtest.h>

namespace vexmar::lsp {
namespace {

// "é" is two bytes and one UTF-16 unit, "😀" four bytes and two units, a tab
// one byte and one unit.
TEST(TPositions, Utf16AndBytesConvertBothWays) {
    const std::string line = "\tx := \"é😀\"; y";
    const struct {
        std::size_t Bytes;
        std::int32_t Units;
    } cases[] = {{0, 0}, {1, 1}, {7, 7}, {9, 8}, {13, 10}, {14, 11}, {line.size(), 14}};
    for (const auto& c : cases) {
        EXPECT_EQ(Utf16Length(line, c.Bytes), c.Units) << c.Bytes;
        EXPECT_EQ(ByteOffsetOfUtf16(line, c.Units), c.Bytes) << c.Units;
    }
    EXPECT_EQ(ByteOffsetOfUtf16(line, 9), 9u);      // inside the surrogate pair: the character's start
    EXPECT_EQ(ByteOffsetOfUtf16(line, 500), line.size());
    EXPECT_EQ(Utf16Length("\xff\xfe", 2), 2);       // malformed bytes count one each
}

TEST(TLineIndex, EveryLineEndCountsAsTheScannerCountsIt) {
    const std::string text = "a\r\nbb\rccc\n\nd";
    TLineIndex index(text);
    ASSERT_EQ(index.LineCount(), 5);
    EXPECT_EQ(index.Line(text, 1), "bb");
    EXPECT_EQ(index.Line(text, 2), "ccc");
    EXPECT_EQ(index.Line(text, 4), "d");
    EXPECT_EQ(index.Offset(text, {2, 1}), 7u);
    EXPECT_EQ(index.Offset(text, {9, 0}), text.size());
    EXPECT_EQ(index.PositionOf(text, 7), (TPosition{2, 1}));
}

TEST(ApplyEdit, IncrementalChangesOfTheEditor) {
    const struct {
        TRange Range;
        const char* NewText;
        const char* Expected;
    } cases[] = {
        {{{0, 4}, {0, 4}}, "X", "one X\ttwo\r\nthré😀e\n"},
        {{{1, 3}, {1, 6}}, "", "one \ttwo\r\nthre\n"},          // "é" and the emoji's two units
        {{{0, 8}, {1, 0}}, " ", "one \ttwo thré😀e\n"},          // across a CR LF
        {{{2, 0}, {2, 0}}, "end;", "one \ttwo\r\nthré😀e\nend;"}, // at the end
        {{{5, 0}, {9, 9}}, "!", "one \ttwo\r\nthré😀e\n!"},      // past the end
    };
    for (const auto& c : cases) {
        std::string text = "one \ttwo\r\nthré😀e\n";
        ApplyEdit(text, c.Range, c.NewText);
        EXPECT_EQ(text, c.Expected) << c.NewText;
    }
}

TEST(RangeOfPlace, TheTokenAtTheColumnOrTheWholeLine) {
    const std::string text = "unit u;\n\tfoo := 12 + é;\n  bar  \n";
    TLineIndex index(text);
    const struct {
        std::int32_t Line, Column;
        TRange Expected;
    } cases[] = {
        {2, 2, {{1, 1}, {1, 4}}},    // identifier after a tab
        {2, 9, {{1, 8}, {1, 10}}},   // number
        {2, 6, {{1, 5}, {1, 6}}},    // one character
        {2, 14, {{1, 13}, {1, 14}}}, // a two-byte character: one unit
        {3, 0, {{2, 2}, {2, 5}}},    // no column: the line without blanks
        {0, 0, {{0, 0}, {0, 7}}},    // no line: the first
        {99, 4, {{3, 0}, {3, 0}}},   // past the end: the last (empty) line
    };
    for (const auto& c : cases) EXPECT_EQ(RangeOfPlace(text, index, c.Line, c.Column), c.Expected) << c.Line << ":" << c.Column;
}

}  // namespace
}  // namespace vexmar::lsp
