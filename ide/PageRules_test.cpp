/*
 * Runs table-driven checks of the page rules. Each case prints its input when it fails, so a
 * failing row can be identified.
 */
#include "ide/PageRules.h"

#include <gtest/gtest.h>

namespace vexmar {
namespace {

// The cases cover a directory with and without a trailing slash, dot segments, backslash
// separators, an absolute name that ignores the directory, and an empty name that stays empty.
TEST(PageRules, FullFileNames) {
    struct {
        const char* name;
        const char* dir;
        const char* full;
    } cases[] = {
        {"work/demo.pas", "/home/u/", "/home/u/work/demo.pas"},
        {"demo.pas", "/home/u", "/home/u/demo.pas"},
        {"./a/../demo.pas", "/home/u/", "/home/u/demo.pas"},
        {"..\\lib\\x.pas", "/home/u/src/", "/home/u/lib/x.pas"},
        {"/abs/./y.pas", "/home/u/", "/abs/y.pas"},
        {"", "/home/u/", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FullFileName(c.name, c.dir), c.full) << c.name;
}

TEST(PageRules, MarginFitsTheLargestLineNumber) {
    struct {
        int lines;
        int digits;
        int width;  // with digits 8 pixels wide
    } cases[] = {{0, 1, 30}, {9, 1, 30}, {999, 3, 32}, {9999, 4, 40}, {49971, 5, 48}, {100000, 6, 56}};
    for (const auto& c : cases) {
        EXPECT_EQ(LineNumberDigits(c.lines), c.digits) << c.lines;
        EXPECT_EQ(LineNumberMarginWidth(c.lines, 8), c.width) << c.lines;
    }
}

TEST(PageRules, TypedCharactersDriveTheParameterHint) {
    struct {
        const char* typed;
        THintKey key;
    } cases[] = {{"(", THintKey::Open}, {")", THintKey::Close}, {";", THintKey::Close}, {"*", THintKey::None},
                 {"8", THintKey::None}, {"9", THintKey::None},  {"", THintKey::None},  {"((", THintKey::None}};
    for (const auto& c : cases) EXPECT_EQ(HintKeyFor(c.typed), c.key) << c.typed;
}

TEST(PageRules, BlockWordsFindTheirPartners) {
    // The "end" after "//" sits at 27, and the quoted "end" sits at 41. Both must be ignored for
    // the outer "begin" at 0 to pair with the final "end" at 74.
    const std::string text =
        "begin\n"                    // 0
        "  if a then begin // end\n"  // 6: inner begin at 18
        "    s := \"end\";\n"          // 31
        "  end;\n"                   // 47: end at 49
        "  repeat x until y;\n"      // 54: repeat at 56, until at 65
        "end.\n";                    // 74: end at 74
    auto pair = [&](std::size_t caret) { return MatchBlockWord(text, caret); };
    struct {
        std::size_t caret;
        std::size_t word, partner;
    } cases[] = {{0, 0, 74}, {3, 0, 74}, {5, 0, 74}, {74, 74, 0}, {18, 18, 49}, {50, 49, 18}, {58, 56, 65}, {66, 65, 56}};
    for (const auto& c : cases) {
        auto p = pair(c.caret);
        ASSERT_TRUE(p) << c.caret;
        EXPECT_EQ(p->Word.Start, c.word) << c.caret;
        EXPECT_EQ(p->Partner.Start, c.partner) << c.caret;
    }
    // Caret 8 is on "if", which is no block word. Caret 41 is inside the string and caret 28 is
    // inside the comment.
    for (std::size_t none : {std::size_t{8}, std::size_t{41}, std::size_t{28}}) EXPECT_FALSE(pair(none)) << none;
    EXPECT_FALSE(MatchBlockWord("begin\n  x;\n", 2)) << "an unclosed begin has no partner";
    // "object" opens a block: the first line is 22 bytes and the second is 8, so the closing "end"
    // starts at 30.
    auto object = MatchBlockWord("object Nav1(NAVPOINT)\n  a: 1;\nend;\n", 1);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->Partner.Start, 30u);
}

}  // namespace
}  // namespace vexmar
