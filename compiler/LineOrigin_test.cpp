#include "compiler/LineOrigin.h"

#include <gtest/gtest.h>
#include <climits>
#include <vector>

namespace vexmar {
namespace {

constexpr std::int32_t kSame = TLineOrigin::kSameColumns;

// Every line reads back the origin it was given, and lines that share an
// origin or follow their source line for line take no more runs than asked.
TEST(LineOriginRuns, KeepsEveryLinesOrigin) {
    struct Case {
        const char* name;
        std::vector<TLineOrigin> origins;
        std::size_t runs;
    } cases[] = {
        {"lines of one source line", {{0, 5, 3}, {0, 5, 3}, {0, 5, 3}, {0, 5, 3}}, 1},
        {"a copied text", {{2, 1, kSame}, {2, 2, kSame}, {2, 3, kSame}, {2, 4, kSame}}, 1},
        {"a line with line ends of its own", {{0, 7, 4}, {0, 8, 0}, {0, 9, 0}, {0, 3, 4}}, 3},
        {"back a line", {{0, 5, 0}, {0, 4, 0}, {0, 4, 0}}, 2},
        {"a gap ends the counting", {{0, 1, 0}, {0, 2, 0}, {0, 4, 0}, {0, 5, 0}}, 2},
        {"a repeat ends the counting", {{0, 1, 0}, {0, 2, 0}, {0, 2, 0}, {0, 2, 0}}, 2},
        {"another file, another column", {{0, 5, 1}, {1, 5, 1}, {1, 5, 2}, {1, 6, 2}}, 3},
        {"unknown origins", {{}, {}, {}, {0, 1, 0}}, 2},
        {"the last lines a file may have", {{0, INT_MAX - 1, 0}, {0, INT_MAX, 0}, {0, INT_MIN, 0}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLineOriginRuns runs;
        for (const TLineOrigin& origin : c.origins) runs.push_back(origin);
        ASSERT_EQ(runs.size(), c.origins.size());
        for (std::size_t i = 0; i < c.origins.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(runs[i].FileIndex, c.origins[i].FileIndex);
            EXPECT_EQ(runs[i].Line, c.origins[i].Line);
            EXPECT_EQ(runs[i].Column, c.origins[i].Column);
        }
        EXPECT_EQ(runs[c.origins.size()].Line, 0);  // past the end: unknown
        EXPECT_EQ(runs.RunCount(), c.runs);
    }
}

// A long map as a unit makes it (several lines a source line, copied texts,
// jumps to other files and back) reads back line for line across its blocks,
// in under two bytes a line (one origin a line takes eight).
TEST(LineOriginRuns, LongMapReadsBackInLittleRoom) {
    std::vector<TLineOrigin> origins;
    for (std::int32_t line = 1; origins.size() < 20000; ++line) {
        for (int i = 0; i < 1 + line % 4; ++i) origins.push_back({0, line, 0});
        if (line % 50 == 0)
            for (std::int32_t copied = 1; copied <= 5; ++copied) origins.push_back({1, copied, kSame});
        if (line % 70 == 0) origins.push_back({2, 100000 - line, 3});
    }
    TLineOriginRuns runs;
    for (const TLineOrigin& origin : origins) runs.push_back(origin);
    ASSERT_EQ(runs.size(), origins.size());
    for (std::size_t i = 0; i < origins.size(); ++i) {
        const TLineOrigin origin = runs[i];
        ASSERT_TRUE(origin.FileIndex == origins[i].FileIndex && origin.Line == origins[i].Line &&
                    origin.Column == origins[i].Column)
            << "line " << i;
    }
    EXPECT_LT(runs.ByteCount(), 2 * origins.size());
}

// A map appended to another, empty or not, reads back line for line after
// what that one held, across the blocks of both.
TEST(LineOriginRuns, AppendsToAnotherMap) {
    std::vector<TLineOrigin> origins;
    for (std::int32_t line = 1; origins.size() < 5000; ++line) {
        for (int i = 0; i < 1 + line % 3; ++i) origins.push_back({line % 7 == 0 ? 1 : 0, line, line % 5 == 0 ? kSame : 0});
        if (line % 40 == 0) origins.push_back({});
    }
    for (const std::size_t before : {std::size_t{0}, std::size_t{1}, std::size_t{130}}) {
        SCOPED_TRACE(before);
        for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{64}, origins.size()}) {
            SCOPED_TRACE(count);
            TLineOriginRuns from, to;
            for (std::size_t i = 0; i < count; ++i) from.push_back(origins[i]);
            for (std::size_t i = 0; i < before; ++i) to.push_back({2, static_cast<std::int32_t>(1000 + i / 2), 0});
            from.AppendTo(to);
            ASSERT_EQ(to.size(), before + count);
            for (std::size_t i = 0; i < count; ++i) {
                const TLineOrigin origin = to[before + i];
                ASSERT_TRUE(origin.FileIndex == origins[i].FileIndex && origin.Line == origins[i].Line &&
                            origin.Column == origins[i].Column)
                    << "line " << i;
            }
            if (before > 0) {
                EXPECT_EQ(to[before - 1].Line, static_cast<std::int32_t>(1000 + (before - 1) / 2));
            }
        }
    }
}

}  // namespace
}  // namespace vexmar
