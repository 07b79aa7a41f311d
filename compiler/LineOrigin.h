// Where a line of generated IFF source text comes from, so that an error the
// IFF stage finds in it can be traced back to the source that produced it.
#pragma once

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
// their source line for line. A run takes a few bytes (its length and what
// changed from the run before), so the map of a large text takes a fraction
// of one origin a line.
class TLineOriginRuns {
public:
    // Appends the origin of the next line.
    void push_back(const TLineOrigin& origin) {
        if (open_.Length > 0 && lines_ < kMaxLines && Extends(origin)) {
            ++lines_;
            return;
        }
        Start(origin);
    }
    std::size_t size() const { return lines_; }
    bool empty() const { return lines_ == 0; }
    // The origin of line `i` (from 0); unknown past the end.
    TLineOrigin operator[](std::size_t i) const;
    // Appends the origin of every line, in order, to another map: one read
    // of the runs, where reading line by line would search a block a line.
    void AppendTo(TLineOriginRuns& out) const;
    // The runs held, and the bytes they take: what the map costs besides its size.
    std::size_t RunCount() const { return runs_; }
    std::size_t ByteCount() const { return bytes_.size() + blocks_.size() * sizeof(TBlock); }

private:
    // Lines past this many keep no origin: a block names its first line in 32 bits.
    static constexpr std::size_t kMaxLines = UINT32_MAX;

    // A run: `Length` lines from `First`, all with `Origin`, or counting up
    // from its line when `Counts`.
    struct TRun {
        std::size_t First = 0;
        std::size_t Length = 0;
        bool Counts = false;
        TLineOrigin Origin;
        TLineOrigin At(std::size_t line) const;
    };
    // Every kBlockRuns runs a block starts, found by its first line, whose
    // first run is written in full: a line is found by reading one block.
    static constexpr std::size_t kBlockRuns = 64;
    struct TBlock {
        std::uint32_t First;   // line
        std::uint32_t Offset;  // in bytes_
    };

    // The open run takes the next line when it goes on as the run does; a run
    // of one line goes on counting when the next line is the next source line.
    bool Extends(const TLineOrigin& origin) {
        if (origin.FileIndex != open_.Origin.FileIndex || origin.Column != open_.Origin.Column) return false;
        if (origin.Line == nextLine_) {
            ++open_.Length;
            nextLine_ += open_.Counts;
            return true;
        }
        if (open_.Length != 1 || origin.Line != nextLine_ + 1) return false;
        open_.Counts = true;
        ++open_.Length;
        nextLine_ += 2;
        return true;
    }
    // Appends `length` lines of a run read back.
    void PutRun(const TRun& run);
    // Starts a run with the next line, the open one written.
    void Start(const TLineOrigin& origin);
    // Writes the open run, which no line extends any more, into bytes_.
    void Close();
    // Reads the run at `at`, written after `before`.
    TRun Read(std::size_t& at, const TRun& before) const;

    std::vector<std::uint8_t> bytes_;
    std::vector<TBlock> blocks_;
    TRun open_;          // the last run, not written yet
    std::int64_t nextLine_ = 0;  // the line that the open run's next line has
    TRun lastWritten_;   // the run written last, which the next one is written against
    std::size_t runs_ = 0;
    std::size_t lines_ = 0;
};

}  // namespace vexmar
