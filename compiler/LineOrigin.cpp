/*
 * Stores per-line origins as runs compressed into a byte stream. push_back grows the open run in
 * memory, and Start closes it; Close then writes its length, a tag byte and the differences from
 * the run written before, as seven-bit varints with zigzag for signed values. Every kBlockRuns
 * runs, a block records its first line and byte offset and encodes its first run against a default
 * run, so operator[] searches for a block and decodes forward from it. AppendTo decodes every
 * block in order and feeds each run to the target through PutRun, then the open run.
 */
#include "compiler/LineOrigin.h"

#include <algorithm>

namespace vexmar {

namespace {

// What a run's tag byte says changed from the run before.
enum : std::uint8_t { kCounts = 1, kOtherFile = 2, kOtherColumn = 4 };

void PutNumber(std::vector<std::uint8_t>& out, std::uint64_t value) {
    // Seven bits a byte, low bits first, with the high bit set on all bytes but the last: 300
    // gives 0xAC 0x02.
    for (; value >= 0x80; value >>= 7) out.push_back(static_cast<std::uint8_t>(value | 0x80));
    out.push_back(static_cast<std::uint8_t>(value));
}

std::uint64_t TakeNumber(const std::vector<std::uint8_t>& in, std::size_t& at) {
    std::uint64_t value = 0;
    // Stops at the end of the bytes or after ten bytes, so a truncated stream yields the bits read
    // so far.
    for (int shift = 0; at < in.size() && shift < 64; shift += 7) {
        const std::uint8_t byte = in[at++];
        value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if (!(byte & 0x80)) break;
    }
    return value;
}

// A signed difference as an unsigned number, small for small differences.
std::uint64_t Zigzag(std::int64_t value) {
    // Maps 0, -1, 1, -2, 2 to 0, 1, 2, 3, 4; the arithmetic right shift gives all ones for
    // negatives.
    return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}

std::int64_t Unzigzag(std::uint64_t value) {
    return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
}

}  // namespace

TLineOrigin TLineOriginRuns::TRun::At(std::size_t line) const {
    TLineOrigin origin = Origin;
    if (Counts) origin.Line += static_cast<std::int32_t>(line - First);
    return origin;
}

void TLineOriginRuns::Start(const TLineOrigin& origin) {
    // Past kMaxLines lines, new lines are dropped and size stops growing.
    if (lines_ == kMaxLines) return;
    if (open_.Length > 0) Close();
    open_ = {lines_, 1, false, origin};
    // nextLine_ is the line a repeat would carry; the line after it starts counting.
    nextLine_ = origin.Line;
    ++runs_;
    ++lines_;
}

void TLineOriginRuns::Close() {
    // runs_ already includes the open run, so this is the number of runs bytes_ holds.
    const std::size_t written = runs_ - 1;  // runs before the open one
    TRun before;
    if (written % kBlockRuns == 0) {
        blocks_.push_back({static_cast<std::uint32_t>(open_.First), static_cast<std::uint32_t>(bytes_.size())});
    } else {
        before = lastWritten_;
    }
    const std::uint8_t tag = (open_.Counts ? kCounts : 0) |
                             (open_.Origin.FileIndex != before.Origin.FileIndex ? kOtherFile : 0) |
                             (open_.Origin.Column != before.Origin.Column ? kOtherColumn : 0);
    PutNumber(bytes_, open_.Length);
    bytes_.push_back(tag);
    PutNumber(bytes_, Zigzag(static_cast<std::int64_t>(open_.Origin.Line) - before.Origin.Line));
    if (tag & kOtherFile) PutNumber(bytes_, Zigzag(open_.Origin.FileIndex));
    if (tag & kOtherColumn) PutNumber(bytes_, Zigzag(open_.Origin.Column));
    lastWritten_ = open_;
}

TLineOriginRuns::TRun TLineOriginRuns::Read(std::size_t& at, const TRun& before) const {
    TRun run;
    // Runs are contiguous, so each run starts where the one before ended.
    run.First = before.First + before.Length;
    run.Length = static_cast<std::size_t>(TakeNumber(bytes_, at));
    const std::uint8_t tag = at < bytes_.size() ? bytes_[at++] : 0;
    run.Counts = tag & kCounts;
    run.Origin = before.Origin;
    run.Origin.Line = static_cast<std::int32_t>(before.Origin.Line + Unzigzag(TakeNumber(bytes_, at)));
    if (tag & kOtherFile) run.Origin.FileIndex = static_cast<std::int16_t>(Unzigzag(TakeNumber(bytes_, at)));
    if (tag & kOtherColumn) run.Origin.Column = static_cast<std::int16_t>(Unzigzag(TakeNumber(bytes_, at)));
    return run;
}

TLineOrigin TLineOriginRuns::operator[](std::size_t i) const {
    if (i >= lines_) return {};
    // The open run is not in bytes_, so its lines are answered from it directly.
    if (i >= open_.First) return open_.At(i);
    // The last block that starts at or before the line.
    const auto block = std::upper_bound(blocks_.begin(), blocks_.end(), i,
                                        [](std::size_t line, const TBlock& b) { return line < b.First; }) - 1;
    std::size_t at = block->Offset;
    TRun run;
    run.First = block->First;  // a block's first run follows an empty run at its first line
    for (;;) {
        run = Read(at, run);
        // Ends on the run that holds i, or at the end of the bytes, where the last run read
        // answers.
        if (i < run.First + run.Length || at >= bytes_.size()) return run.At(i);
    }
}

void TLineOriginRuns::PutRun(const TRun& run) {
    if (run.Length == 0) return;
    push_back(run.Origin);
    // The lines of one origin after the first all go on as the open run
    // does when it goes on with that origin: they are counted at once.
    const std::size_t rest = std::min(run.Length - 1, kMaxLines - lines_);
    // A repeating run whose origin equals a repeating open run's takes the rest by length alone;
    // otherwise each line goes through push_back.
    if (!run.Counts && !open_.Counts && open_.Origin.Line == run.Origin.Line && open_.Origin.FileIndex == run.Origin.FileIndex &&
        open_.Origin.Column == run.Origin.Column) {
        open_.Length += rest;
        // rest is capped, so lines_ never passes kMaxLines.
        lines_ += rest;
        return;
    }
    for (std::size_t line = run.First + 1; line < run.First + run.Length; ++line) push_back(run.At(line));
}

void TLineOriginRuns::AppendTo(TLineOriginRuns& out) const {
    const auto put = [&out](const TRun& run) { out.PutRun(run); };
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
        // A block's runs end at the next block's offset, or at the end of bytes_.
        const std::size_t end = b + 1 < blocks_.size() ? blocks_[b + 1].Offset : bytes_.size();
        std::size_t at = blocks_[b].Offset;
        TRun run;
        run.First = blocks_[b].First;
        while (at < end) {
            run = Read(at, run);
            put(run);
        }
    }
    // The open run comes last; an empty one is skipped by PutRun.
    put(open_);
}

}  // namespace vexmar
