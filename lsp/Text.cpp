/*
 * Converts between byte offsets in UTF-8 text and the protocol's line and UTF-16 character
 * positions, applies ranged edits, and finds the range of a place or the word at a byte.
 * TLineIndex records the start byte of each line, counting \r\n, a lone \r and \n as one break
 * each. Offset and PositionOf then walk a single line with CharSize, which treats a malformed byte
 * as one byte and one unit, so any input can be walked.
 */
#include "lsp/Text.h"

#include <algorithm>

namespace vexmar::lsp {
namespace {

// Bytes of the UTF-8 sequence that starts with `lead`, and the UTF-16 units
// its character takes; a malformed lead byte is one byte, one unit.
struct TCharSize {
    std::size_t Bytes;
    std::int32_t Units;
};

TCharSize CharSize(std::string_view s, std::size_t i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // UTF-8 lead-byte patterns select 1 to 4 bytes; any other byte, a stray continuation byte
    // included, counts as one.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    if (i + n > s.size()) return {1, 1};
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return {1, 1};
    // Only 4-byte sequences lie outside the Basic Multilingual Plane and take a surrogate pair of
    // two units.
    return {n, n == 4 ? 2 : 1};
}

}  // namespace

bool IsIdentifierChar(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::int32_t Utf16Length(std::string_view line, std::size_t bytes) {
    std::int32_t units = 0;
    std::size_t i = 0;
    const std::size_t end = std::min(bytes, line.size());
    while (i < end) {
        const TCharSize cs = CharSize(line, i);
        i += cs.Bytes;
        units += cs.Units;
    }
    // Bytes past the line's end count one unit each, so a column beyond the line maps past the
    // line instead of being clamped.
    return units + static_cast<std::int32_t>(bytes > line.size() ? bytes - line.size() : 0);
}

std::size_t ByteOffsetOfUtf16(std::string_view line, std::int32_t character) {
    std::size_t i = 0;
    std::int32_t units = 0;
    while (i < line.size()) {
        const TCharSize cs = CharSize(line, i);
        // The walk stops before a character that would pass the target, so a position inside a
        // surrogate pair lands on the pair's first byte, and one past the end yields the line's
        // length.
        if (units + cs.Units > character) break;
        units += cs.Units;
        i += cs.Bytes;
    }
    return i;
}

TLineIndex::TLineIndex(std::string_view text) {
    starts_.push_back(0);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // For \r\n the walk steps onto the \n, so the pair adds only one line start.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        if (text[i] == '\n' || text[i] == '\r') starts_.push_back(i + 1);
    }
}

std::string_view TLineIndex::Line(std::string_view text, std::int32_t line) const {
    if (line < 0 || line >= LineCount()) return {};
    std::size_t b = starts_[line];
    std::size_t e = b;
    while (e < text.size() && text[e] != '\n' && text[e] != '\r') ++e;
    return text.substr(b, e - b);
}

std::size_t TLineIndex::Offset(std::string_view text, TPosition pos) const {
    if (pos.Line < 0) return 0;
    // Lines past the end map to the text's end, and negative lines to 0.
    if (pos.Line >= LineCount()) return text.size();
    return starts_[pos.Line] + ByteOffsetOfUtf16(Line(text, pos.Line), std::max(0, pos.Character));
}

TPosition TLineIndex::PositionOf(std::string_view text, std::size_t offset) const {
    offset = std::min(offset, text.size());
    // upper_bound finds the first line start after the offset, so the line before it holds the
    // offset.
    const auto it = std::upper_bound(starts_.begin(), starts_.end(), offset);
    const std::int32_t line = static_cast<std::int32_t>(it - starts_.begin()) - 1;
    return {line, Utf16Length(Line(text, line), offset - starts_[line])};
}

void ApplyEdit(std::string& text, const TRange& range, std::string_view newText) {
    const TLineIndex index(text);
    std::size_t b = index.Offset(text, range.Start);
    // An end before the start becomes an empty range at the start, so the edit only inserts.
    std::size_t e = std::max(b, index.Offset(text, range.End));
    text.replace(b, e - b, newText);
}

TRange RangeOfPlace(std::string_view text, const TLineIndex& index, std::int32_t line, std::int32_t column) {
    // line and column are 1-based, and the line is clamped into the text. For example, column 9 on
    // "var a = 99999999999;" gives b=8 and e=19; with no identifier there, one character is taken;
    // a column off the line takes the whole line without its leading and trailing whitespace and
    // control bytes.
    const std::int32_t l = std::clamp(line - 1, 0, std::max(0, index.LineCount() - 1));
    const std::string_view s = index.Line(text, l);
    std::size_t b = 0;
    std::size_t e = s.size();
    if (column > 0 && static_cast<std::size_t>(column - 1) < s.size()) {
        b = static_cast<std::size_t>(column - 1);
        e = b;
        while (e < s.size() && IsIdentifierChar(static_cast<unsigned char>(s[e]))) ++e;
        if (e == b) e = b + CharSize(s, b).Bytes;
    } else {
        while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
        while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    }
    return {{l, Utf16Length(s, b)}, {l, Utf16Length(s, e)}};
}

// Extends from the byte in both directions over identifier bytes; at a byte between words, the
// word is empty and both ends are equal.
TWordAt WordAt(std::string_view line, std::size_t byte) {
    byte = std::min(byte, line.size());
    std::size_t b = byte;
    while (b > 0 && IsIdentifierChar(static_cast<unsigned char>(line[b - 1]))) --b;
    std::size_t e = byte;
    while (e < line.size() && IsIdentifierChar(static_cast<unsigned char>(line[e]))) ++e;
    return {std::string(line.substr(b, e - b)), b, e};
}

}  // namespace vexmar::lsp
