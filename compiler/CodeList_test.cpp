/*
 * Checks TCodeList against plain string vectors: inserts at every position, including past the end
 * and into itself, appends of pieces and whole lists, copies and moves, and in-place rewriting.
 * Each case ends by appending again, so the recorded ends must still match the end of the text.
 */
#include "compiler/CodeList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexmar {
namespace {

using Lines = std::vector<std::string>;

TEST(CodeList, InsertsKeepEveryLineWhole) {
    struct TCase {
        const char* Name;
        std::size_t At;
        Lines Inserted;
        Lines Expected;
    };
    // Position 9 lies past the four lines and is clamped to an append; an empty insertion leaves
    // the list unchanged.
    const TCase cases[] = {
        {"before the first", 0, {"x", ""}, {"x", "", "FUNC f 0", "{", "  movc v8 1;", "}"}},
        {"in the middle", 2, {"  alloc 2;"}, {"FUNC f 0", "{", "  alloc 2;", "  movc v8 1;", "}"}},
        {"after the last", 4, {"tail"}, {"FUNC f 0", "{", "  movc v8 1;", "}", "tail"}},
        {"past the end", 9, {"tail"}, {"FUNC f 0", "{", "  movc v8 1;", "}", "tail"}},
        {"nothing", 1, {}, {"FUNC f 0", "{", "  movc v8 1;", "}"}},
    };
    for (const TCase& c : cases) {
        TCodeList list{"FUNC f 0", "{", "  movc v8 1;", "}"};
        list.insert(c.At, c.Inserted);
        EXPECT_EQ(list, c.Expected) << c.Name;
        list.push_back("after");  // appending still ends where the text ends
        EXPECT_EQ(list.back(), "after") << c.Name;
    }
}

TEST(CodeList, AppendsPiecesAndLists) {
    TCodeList list;
    list.Append("  ", {"movv ", "v8", " v9;"});
    list.push_back("");
    TCodeList other{"a", "bc"};
    list.Append(other);
    EXPECT_EQ(list, (Lines{"  movv v8 v9;", "", "a", "bc"}));
    // The total is 13 + 0 + 1 + 2 = 16 bytes, with no line ends counted.
    EXPECT_EQ(list.TextSize(), 16u);
    EXPECT_FALSE(list.HasLineEnd());
    // The \r or \n is part of the line's own text, which is what HasLineEnd looks for.
    for (const char* end : {"\r", "\n"}) EXPECT_TRUE((TCodeList{"a", std::string("b") + end}).HasLineEnd()) << end[0];
    EXPECT_EQ(Lines(list.end() - 2, list.end()), (Lines{"a", "bc"}));
    list.Release();
    EXPECT_TRUE(list.empty());
}

// Every length of piece takes its own way of copying: each must give the
// bytes of the piece, nothing more, with the text around it intact.
TEST(CodeList, PiecesOfEveryLengthArriveWhole) {
    std::string all;
    // Eighty distinct printable characters, so any byte copied to the wrong place changes the
    // text.
    for (int i = 0; i < 80; ++i) all += static_cast<char>('!' + i);
    TCodeList list;
    Lines expected;
    // The lengths lie on each side of every branch boundary in Put: 0, 1–3, 4–7, 8–15, 16–32 and
    // more than 32.
    for (std::size_t n : {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 24, 31, 32, 33, 80}) {
        const std::string_view piece = std::string_view(all).substr(0, n);
        // Mixes a literal piece, sized when the code is compiled, with a string piece, sized at
        // run time.
        list.AppendLine("  ", piece, "|", std::string(piece));
        list.Append("", {piece, "|"});
        expected.push_back("  " + std::string(piece) + "|" + std::string(piece));
        expected.push_back(std::string(piece) + "|");
    }
    EXPECT_EQ(list, expected);
}

TEST(CodeList, InsertsAListOfLines) {
    struct TCase {
        const char* Name;
        std::size_t At;
        Lines Expected;
    };
    const TCase cases[] = {
        {"at the start", 0, {"p1", "p2", "a", "bb"}},
        {"between", 1, {"a", "p1", "p2", "bb"}},
        {"at the end", 2, {"a", "bb", "p1", "p2"}},
    };
    for (const TCase& c : cases) {
        TCodeList list{"a", "bb"};
        list.insert(c.At, TCodeList{"p1", "p2"});
        EXPECT_EQ(list, c.Expected) << c.Name;
        list.insert(1, list);
        EXPECT_EQ(list.size(), 2 * c.Expected.size()) << c.Name;
        EXPECT_EQ(list[1], c.Expected[0]) << c.Name;
        EXPECT_EQ(list.back(), c.Expected.back()) << c.Name;
    }
}

TEST(CodeList, CopiesAndMovesKeepTheLines) {
    TCodeList list{"FUNC f 0", "{", "}"};
    TCodeList copy(list);
    copy.push_back("more");
    TCodeList moved(std::move(copy));
    EXPECT_TRUE(copy.empty());
    // Assigning into a moved-from list must work, and clearing the source afterwards must not
    // touch the copy.
    copy = moved;
    moved.clear();
    EXPECT_EQ(list, (Lines{"FUNC f 0", "{", "}"}));
    EXPECT_EQ(copy, (Lines{"FUNC f 0", "{", "}", "more"}));
    EXPECT_TRUE(moved.empty());
    moved.push_back("x");
    EXPECT_EQ(moved, Lines{"x"});
}

// A list rewritten in place keeps the lines written, shortened or whole, and
// reads and grows as any list afterwards, also when its room shrank; the
// lines written before a move elsewhere are copied whole.
TEST(CodeList, RewritesInPlace) {
    // With 20000 lines, more than 64 KB of space is left beyond the rewritten text, so Finish
    // shrinks the buffer; with 3 lines it does not.
    for (const std::size_t count : {std::size_t{3}, std::size_t{20000}}) {
        TCodeList list;
        Lines kept;
        for (std::size_t i = 0; i < count; ++i) list.push_back("  movv v" + std::to_string(i) + " v0;");
        TCodeList::TRewrite rewrite(list);
        TCodeList elsewhere;
        for (std::size_t i = 0; i < count; ++i) {
            const std::string_view line = rewrite.Read(i);
            // Of each three lines, the first is kept whole, the second is dropped, and the third
            // loses its two-space indent.
            if (i % 3 == 1) continue;
            const std::string_view written = i % 3 == 0 ? line : line.substr(2);
            ASSERT_TRUE(rewrite.Fits(written.size(), line.data() + line.size()));
            rewrite.Write(written);
            kept.emplace_back(written);
            if (i == 0) rewrite.CopyTo(elsewhere);
        }
        rewrite.Finish();
        // Appending after Finish must start at the end of the kept text, even when the buffer has
        // been shrunk.
        list.push_back("  pop v1;");
        kept.push_back("  pop v1;");
        EXPECT_EQ(list, kept) << count;
        EXPECT_EQ(elsewhere, Lines{"  movv v0 v0;"}) << count;
    }
}

}  // namespace
}  // namespace vexmar
