#include "platform/SpaceRun.h"

#include <gtest/gtest.h>

#include <string>

namespace vexmar {
namespace {

// Runs of every length around the block sizes, from every start in a block,
// ended by a non-space or by the end given; the byte past the end is a space,
// so a block read beyond the end would run on.
TEST(SpaceRunEnd, StopsAtTheFirstOtherByteOrTheEnd) {
    for (std::size_t start = 0; start < 17; ++start) {
        for (std::size_t run = 0; run <= 40; ++run) {
            for (const char stop : {'x', '\t', '\0'}) {
                std::string text(start, 'a');
                text.append(run, ' ');
                text += stop;
                text.append(40, ' ');
                EXPECT_EQ(SpaceRunEnd(text.data(), start, text.size()), start + run)
                    << "start " << start << ", run " << run;
                const std::size_t end = start + run / 2;
                EXPECT_EQ(SpaceRunEnd(text.data(), start, end), end) << "start " << start << ", end " << end;
            }
        }
    }
}

}  // namespace
}  // namespace vexmar
