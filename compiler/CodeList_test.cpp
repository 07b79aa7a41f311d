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
    EXPECT_EQ(list.TextSize(), 16u);
    EXPECT_FALSE(list.HasLineEnd());
    for (const char* end : {"\r", "\n"}) EXPECT_TRUE((TCodeList{"a", std::string("b") + end}).HasLineEnd()) << end[0];
    EXPECT_EQ(Lines(list.end() - 2, list.end()), (Lines{"a", "bc"}));
    list.Release();
    EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace vexmar
