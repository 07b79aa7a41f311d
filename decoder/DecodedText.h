// The pieces every decoded IFF text is made of: bounds-checked reads of the
// file's bytes, the number formats, and the line writer with its indentation
// and label column.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "iffsource/IffTextWriter.h"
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
// Not for NaN or infinities; at most 3 decimals. The Append form adds it to the end of `out`.
void AppendFixedFloat(std::string& out, float value, int minDecimals, int maxDecimals);
std::string FixedFloatText(float value, int minDecimals, int maxDecimals);
// The shortest text that reads back as exactly this float, always with a
// decimal point ("0.1", "1.0", "1.0e+20", "-0.0"); none for NaN and the
// infinities, which have no such text. The Append form adds it to the end of
// `out` and tells whether there was one.
bool AppendExactFloat(std::string& out, float value);
std::optional<std::string> ExactFloatText(float value);
// Bytes 32 to 127.
inline bool IsPrintable(unsigned char c) { return c >= 32 && c <= 127; }
bool IsPrintable(std::string_view text);

// Four bytes taken for text: printable, and not the float 0.7 ("333?").
inline bool IsTextBytes(std::string_view four) { return IsPrintable(four) && four != "333?"; }
// A chunk id is printed in quotes when it is text that reads back as itself
// there; any other id as its hex value.
inline bool IsTextChunkId(std::string_view id) { return IsTextBytes(id) && IsStringLiteral(id); }

// A decoded text: its blocks are written through Out(), the values of a
// chunk by the members below at the chunk's indentation. A label pads the line
// to 30 characters and follows as a "//" comment.
class TDecodedText {
public:
    // Exact: every value in a form that compiles back to its bytes.
    explicit TDecodedText(bool exact = false) : exact_(exact), out_(text_) {}
    TDecodedText(const TDecodedText&) = delete;
    TDecodedText& operator=(const TDecodedText&) = delete;

    bool Exact() const { return exact_; }
    TIffTextWriter& Out() { return out_; }

    // The item as one line, then the label if one is given.
    void Item(std::string_view item, std::string_view label = {});
    void Long(std::int32_t value, std::string_view label = {}, bool hex = false);
    // Between minDecimals and maxDecimals decimals; exact mode prints the
    // shortest exact text. A float without a number text (NaN, infinity)
    // prints as its bits, "long $...".
    void Float(float value, std::string_view label = {}, int minDecimals = 1, int maxDecimals = 2);
    void CString(std::string_view text, std::string_view label = {});
    // "BYTE [n] $xx $xx ... " lines of 16 bytes, the last one shorter.
    void Bytes(std::string_view bytes);

    // Adds the item text of a float to the line Out() is writing: "float 1.0",
    // or "long $..." when it has no number text.
    void PutFloat(float value, int minDecimals, int maxDecimals);

    std::string& Text() { return text_; }

private:
    bool exact_;
    std::string text_;
    TIffTextWriter out_;
};

}  // namespace vexmar
