// Where a line of generated IFF source text comes from, so that an error the
// IFF stage finds in it can be traced back to the source that produced it.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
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

// The origins of a whole linked text, kept as runs of lines: a source line
// makes several lines that share its origin, and a copied text's lines follow
// their source line for line, so a run stands for many lines and the map of a
// large text takes a fraction of one origin a line.
class TLineOriginRuns {
public:
    // Appends the origin of the next line.
    void push_back(const TLineOrigin& origin) {
        if (lines_ == kMaxLines) return;
        const std::size_t line = lines_++;
        if (!runs_.empty() && Extends(runs_.back(), line, origin)) return;
        runs_.push_back({static_cast<std::uint32_t>(line), 0, origin});
    }
    std::size_t size() const { return lines_; }
    bool empty() const { return lines_ == 0; }
    // The origin of line `i` (from 0); unknown past the end.
    TLineOrigin operator[](std::size_t i) const {
        if (i >= lines_) return {};
        const auto after = std::upper_bound(runs_.begin(), runs_.end(), i,
                                            [](std::size_t line, const TRun& run) { return line < run.First; });
        const TRun& run = *(after - 1);
        TLineOrigin origin = run.Origin;
        if (run.Counts) origin.Line += static_cast<std::int32_t>(i - run.First);
        return origin;
    }
    // The runs held: what the map costs besides its size.
    std::size_t RunCount() const { return runs_.size(); }

private:
    static constexpr std::size_t kMaxLines = (std::size_t{1} << 31) - 1;

    struct TRun {
        std::uint32_t First : 31;  // its first line
        std::uint32_t Counts : 1;  // its lines count up from Origin.Line, else all have Origin
        TLineOrigin Origin;
    };

    // Takes the line into the last run when it goes on as the run does; a run
    // of one line goes on counting when the next line is the next source line.
    static bool Extends(TRun& run, std::size_t line, const TLineOrigin& origin) {
        if (origin.FileIndex != run.Origin.FileIndex || origin.Column != run.Origin.Column) return false;
        const std::int64_t step = static_cast<std::int64_t>(origin.Line) - run.Origin.Line;
        const std::size_t offset = line - run.First;
        if (run.Counts) return step == static_cast<std::int64_t>(offset);
        if (step == 0) return true;
        if (step != 1 || offset != 1) return false;
        run.Counts = 1;
        return true;
    }

    std::vector<TRun> runs_;
    std::size_t lines_ = 0;
};

}  // namespace vexmar
