// Where a line of generated IFF source text comes from, so that an error the
// IFF stage finds in it can be traced back to the source that produced it.
#pragma once

#include <cstdint>
#include <climits>
#include <vector>

namespace vexmar {

// Eight bytes, one per generated line: a file index or column that does not
// fit is kept as unknown.
struct TLineOrigin {
    // Column of a line copied unchanged from its source: the text's own
    // columns are the source's.
    static constexpr std::int32_t kSameColumns = -1;

    TLineOrigin() = default;
    TLineOrigin(std::int32_t fileIndex, std::int32_t line, std::int32_t column = 0)
        : Line(line), FileIndex(Narrow(fileIndex, -1)), Column(Narrow(column, 0)) {}

    std::int32_t Line = 0;        // 1-based; 0 when unknown
    std::int16_t FileIndex = -1;  // in FileNames(); -1 when unknown
    std::int16_t Column = 0;      // 1-based; 0 when unknown, or kSameColumns

private:
    static std::int16_t Narrow(std::int32_t value, std::int16_t unknown) {
        return value >= INT16_MIN && value <= INT16_MAX ? static_cast<std::int16_t>(value) : unknown;
    }
};

// One origin per line of a list of generated lines.
using TLineOrigins = std::vector<TLineOrigin>;

}  // namespace vexmar
