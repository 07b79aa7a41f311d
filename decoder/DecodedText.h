// The pieces every decoded IFF text is made of: bounds-checked reads of the
// file's bytes, the number formats, and the line writer with its indentation
// and label column.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/Util.h"

namespace vexmar {

// A decode that cannot go on (a value lies past the end of the file).
class EIffDecoder : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file's bytes, read at absolute offsets. Every read checks the bounds and
// raises EIffDecoder "Read beyond end of file at offset X" instead of reading
// outside the data.
class TIffBytes {
public:
    explicit TIffBytes(std::string_view data) : data_(data) {}

    std::int64_t Size() const { return static_cast<std::int64_t>(data_.size()); }
    bool Has(std::int64_t offset, std::int64_t count) const {
        return offset >= 0 && count >= 0 && offset <= Size() - count;
    }
    std::uint8_t Byte(std::int64_t offset) const;
    std::int32_t Long(std::int64_t offset) const;  // little-endian
    std::uint32_t ULong(std::int64_t offset) const;
    std::uint32_t BigEndian(std::int64_t offset) const;
    float Float(std::int64_t offset) const;  // IEEE single, little-endian
    std::string_view Block(std::int64_t offset, std::int64_t count) const;
    // The zero-terminated string at offset, without its zero byte; the zero byte
    // must lie before `limit` (the end of the file at most).
    std::string_view CString(std::int64_t offset, std::int64_t limit) const;
    std::string_view CString(std::int64_t offset) const { return CString(offset, Size()); }
    // True when a zero byte lies in [offset, limit).
    bool HasZero(std::int64_t offset, std::int64_t limit) const;

private:
    [[noreturn]] void Beyond(std::int64_t offset) const;
    std::string_view data_;
};

// A float with between minDecimals and maxDecimals decimals ("0.0#" is 1, 2),
// rounded half away from zero on the exact value; a result of zero has no sign.
// Not for NaN or infinities.
std::string FixedFloatText(float value, int minDecimals, int maxDecimals);
// The shortest text that reads back as exactly this float, always with a
// decimal point ("0.1", "1.0", "1.0e+20", "-0.0"); none for NaN and the
// infinities, which have no such text.
std::optional<std::string> ExactFloatText(float value);
// Bytes 32 to 127.
inline bool IsPrintable(unsigned char c) { return c >= 32 && c <= 127; }
bool IsPrintable(std::string_view text);
// True when "\"" + text + "\"" reads back as this very text: no control
// characters, no double quote, and nothing that opens a comment.
bool IsStringLiteral(std::string_view text);

// Four bytes taken for text: printable, and not the float 0.7 ("333?").
inline bool IsTextBytes(std::string_view four) { return IsPrintable(four) && four != "333?"; }
// A chunk id is printed in quotes when it is text that reads back as itself
// there; any other id as its hex value.
inline bool IsTextChunkId(std::string_view id) { return IsTextBytes(id) && IsStringLiteral(id); }

// The lines of a decoded text, joined with CR LF. Items inside a chunk begin
// with the indentation and two more spaces; a label pads the line to 30
// characters and follows as a "//" comment.
class TDecodedText {
public:
    // Exact: every value in a form that compiles back to its bytes.
    explicit TDecodedText(bool exact = false) : exact_(exact) {}

    bool Exact() const { return exact_; }
    // Two spaces more or less per form level. Beyond kMaxIndentLevels the
    // indentation stays put, so a file of nothing but nested form headers cannot
    // make the text grow with the square of its size.
    static constexpr int kMaxIndentLevels = 100;
    void Indent() { SetLevel(level_ + 1); }
    void Outdent() { SetLevel(level_ - 1); }
    const std::string& Indentation() const { return indent_; }

    // A line at column 0.
    void Raw(std::string_view line);
    // Indentation + line.
    void Line(std::string_view line);
    // Indentation + two spaces + item, then the label if one is given.
    void Item(std::string_view item, std::string_view label = {});

    void Long(std::int32_t value, std::string_view label = {}, bool hex = false);
    // "0.0#"; exact mode prints the shortest exact text. A float without a
    // number text (NaN, infinity) prints as its bits, "long $...".
    void Float(float value, std::string_view label = {});
    void CString(std::string_view text, std::string_view label = {});
    // "BYTE [n] $xx $xx ... " lines of 16 bytes, the last one shorter.
    void Bytes(std::string_view bytes);

    // The item text of a float: "float 1.0", or "long $..." when it has no number text.
    std::string FloatItem(float value, int minDecimals, int maxDecimals) const;

    std::string& Text() { return text_; }

private:
    void EndLine() { text_ += "\r\n"; }
    void SetLevel(int level);

    bool exact_;
    int level_ = 0;
    std::string indent_ = "  ";
    std::string text_;
};

}  // namespace vexmar
