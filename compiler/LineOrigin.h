// Where a line of generated IFF source text comes from, so that an error the
// IFF stage finds in it can be traced back to the source that produced it.
#pragma once

#include <cstdint>
#include <vector>

namespace vexmar {

struct TLineOrigin {
    // Column of a line copied unchanged from its source: the text's own
    // columns are the source's.
    static constexpr std::int32_t kSameColumns = -1;

    std::int32_t FileIndex = -1;  // in FileNames(); -1 when unknown
    std::int32_t Line = 0;        // 1-based; 0 when unknown
    std::int32_t Column = 0;      // 1-based; 0 when unknown, or kSameColumns
};

// One origin per line of a list of generated lines.
using TLineOrigins = std::vector<TLineOrigin>;

}  // namespace vexmar
