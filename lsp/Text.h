// The text of an open document as the editor and the compiler each see it:
// lines, positions in UTF-16 code units (what the editor counts) and byte
// columns (what the compiler counts, a tab being one column), and edits of a
// range.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexmar::lsp {

// A place in the editor's terms: 0-based line and UTF-16 character.
struct TPosition {
    std::int32_t Line = 0;
    std::int32_t Character = 0;
    bool operator==(const TPosition&) const = default;
};

struct TRange {
    TPosition Start;
    TPosition End;
    bool operator==(const TRange&) const = default;
};

// UTF-16 code units of the first `bytes` bytes of a line (bytes past its end
// count as if the line were longer). Malformed bytes count one unit each.
std::int32_t Utf16Length(std::string_view line, std::size_t bytes);
// The byte offset in a line of a UTF-16 position; the line's length when the
// position lies past its end, the start of a character when it lies inside one.
std::size_t ByteOffsetOfUtf16(std::string_view line, std::int32_t character);

// Line starts of a text: LF, CR LF and a lone CR each end a line, as the
// compiler's scanner counts them.
class TLineIndex {
public:
    explicit TLineIndex(std::string_view text);
    std::int32_t LineCount() const { return static_cast<std::int32_t>(starts_.size()); }
    // A line without its line end; empty past the last line.
    std::string_view Line(std::string_view text, std::int32_t line) const;
    // Byte offset in the text of an editor position, clamped to the text.
    std::size_t Offset(std::string_view text, TPosition pos) const;
    // The editor position of a byte offset in the text.
    TPosition PositionOf(std::string_view text, std::size_t offset) const;

private:
    std::vector<std::size_t> starts_;
};

// Replaces a range of the text (the editor's incremental change).
void ApplyEdit(std::string& text, const TRange& range, std::string_view newText);

// The editor range of a compiler place (1-based line and byte column; column
// 0 for a place without one): the identifier, number or single character
// starting at the column, or the line's text without its leading blanks.
TRange RangeOfPlace(std::string_view text, const TLineIndex& index, std::int32_t line, std::int32_t column);

// The identifier at or just before an editor position, and where it starts
// and ends in the line (bytes); empty when there is none.
struct TWordAt {
    std::string Word;
    std::size_t Begin = 0;
    std::size_t End = 0;
};
TWordAt WordAt(std::string_view line, std::size_t byte);

bool IsIdentifierChar(unsigned char c);

}  // namespace vexmar::lsp
