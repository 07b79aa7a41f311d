/*
 * Reads little-endian numbers, big-endian words and zero-terminated strings out of a file's bytes,
 * throwing EIffDecoder when a read runs past the data. It also writes the decoded text's values:
 * longs, floats, cstrings and rows of bytes. A float goes out either rounded to at most three
 * decimals from its exact binary value, or in exact mode as a shortest text that reads back to the
 * same bits. A float with no such text is written as a hex long of its bits. TDecodedText writes
 * through out_, which appends to text_; PutFloat also appends to text_ directly and cuts it back.
 */
#include "decoder/DecodedText.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace vexmar {

// --- TIffBytes ----------------------------------------------------------------

void TIffBytes::Beyond(std::int64_t offset) const {
    // A negative offset is reported as 0.
    throw EIffDecoder("Read beyond end of file at offset " + HexText(static_cast<std::uint64_t>(offset < 0 ? 0 : offset)));
}

std::uint8_t TIffBytes::Byte(std::int64_t offset) const {
    if (!Has(offset, 1)) Beyond(offset);
    return static_cast<std::uint8_t>(data_[static_cast<std::size_t>(offset)]);
}

std::uint32_t TIffBytes::ULong(std::int64_t offset) const {
    if (!Has(offset, 4)) Beyond(offset);
    // p[3] is widened before its shift, since p[3] << 24 on a promoted int overflows for bytes of
    // 0x80 and up; bytes 01 00 00 80 give 0x80000001.
    const auto* p = reinterpret_cast<const unsigned char*>(data_.data()) + offset;
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::int32_t TIffBytes::Long(std::int64_t offset) const { return static_cast<std::int32_t>(ULong(offset)); }

std::uint32_t TIffBytes::BigEndian(std::int64_t offset) const {
    if (!Has(offset, 4)) Beyond(offset);
    return BigEndian32(data_, static_cast<std::size_t>(offset));
}

float TIffBytes::Float(std::int64_t offset) const { return std::bit_cast<float>(ULong(offset)); }

std::string_view TIffBytes::Block(std::int64_t offset, std::int64_t count) const {
    // A block that starts inside the data but runs past it is reported at the data's end; one that
    // starts outside is reported at its start.
    if (!Has(offset, count)) Beyond(Has(offset, 0) ? Size() : offset);
    return data_.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(count));
}

// True when a zero byte lies in [offset, limit), with limit cut to the data's end; a negative or
// empty range has none.
bool TIffBytes::HasZero(std::int64_t offset, std::int64_t limit) const {
    if (limit > Size()) limit = Size();
    if (offset < 0 || offset >= limit) return false;
    return std::memchr(data_.data() + offset, 0, static_cast<std::size_t>(limit - offset)) != nullptr;
}

// Returns the bytes up to, not including, the first zero before limit; with no zero there it
// throws at limit.
std::string_view TIffBytes::CString(std::int64_t offset, std::int64_t limit) const {
    if (limit > Size()) limit = Size();
    if (offset < 0 || offset >= limit) Beyond(offset < 0 ? 0 : limit);
    const char* begin = data_.data() + offset;
    const void* zero = std::memchr(begin, 0, static_cast<std::size_t>(limit - offset));
    if (!zero) Beyond(limit);
    return {begin, static_cast<std::size_t>(static_cast<const char*>(zero) - begin)};
}

// --- Number texts ---------------------------------------------------------------

namespace {

// round(magnitude * 10^decimals), half away from zero, on the exact value of a
// float below 2^24: the float is M / 2^shift with an integer M below 2^24,
// taken from its bits (a subnormal has no hidden bit).
std::uint64_t ScaledRounded(float magnitude, std::uint64_t scale) {
    // Example with 0.1f and scale 1000: bits 0x3DCCCCCD give biased 123, mantissa 13421773 and
    // shift 27. Then scaled is 13421773000, whole is 100 and rest is 200, which is below half of
    // 2^27, so the result is 100.
    const auto bits = std::bit_cast<std::uint32_t>(magnitude);
    const int biased = static_cast<int>(bits >> 23);
    const std::uint64_t mantissa = (bits & 0x7FFFFFu) | (biased != 0 ? 0x800000u : 0u);
    const int shift = biased != 0 ? 150 - biased : 149;
    std::uint64_t scaled = mantissa * scale;  // below 2^34
    // Below 2^24 the biased exponent is at most 150, so shift is at least 0 here. It is 0 only for
    // values in [2^23, 2^24).
    if (shift <= 0) return scaled << -shift;
    if (shift >= 40) return 0;  // below a half: 2 * scaled < 2^35
    std::uint64_t whole = scaled >> shift;
    std::uint64_t rest = scaled - (whole << shift);
    return 2 * rest >= (std::uint64_t{1} << shift) ? whole + 1 : whole;
}

// A text passes only when it parses whole both as a float and as a double narrowed to float, and
// both give value's exact bits. The bit comparison also tells -0.0 from 0.0.
bool ReadsBackAs(std::string_view text, float value) {
    const char* end = text.data() + text.size();
    float asFloat = 0;
    double asDouble = 0;
    auto f = std::from_chars(text.data(), end, asFloat);
    auto d = std::from_chars(text.data(), end, asDouble);
    return f.ec == std::errc() && f.ptr == end && d.ec == std::errc() && d.ptr == end &&
           std::bit_cast<std::uint32_t>(asFloat) == std::bit_cast<std::uint32_t>(value) &&
           std::bit_cast<std::uint32_t>(static_cast<float>(asDouble)) == std::bit_cast<std::uint32_t>(value);
}

template <typename T>
std::string_view ShortestText(char (&buffer)[64], T value) {
    // With no format, std::to_chars writes the shortest text that round-trips in the value's own
    // type.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return {buffer, static_cast<std::size_t>(result.ptr - buffer)};
}

}  // namespace

// Both decimal counts are clamped to 0..3, since ScaledRounded's bound holds only for scales up to
// 1000. For example, 2.5f with minimum 1 and maximum 3 scales to 2500, which gives "2" and "500",
// trimmed to "2.5".
void AppendFixedFloat(std::string& out, float value, int minDecimals, int maxDecimals) {
    constexpr int kMaxDecimals = 3;  // the rounding's range
    minDecimals = std::clamp(minDecimals, 0, kMaxDecimals);
    maxDecimals = std::clamp(maxDecimals, 0, kMaxDecimals);
    bool negative = std::signbit(value);
    float magnitude = std::fabs(value);
    char whole[64];
    char* wholeEnd = whole;
    char fraction[kMaxDecimals];
    int decimals = 0;
    if (magnitude >= 16777216.0f) {  // 2^24 and above every float is a whole number
        wholeEnd = std::to_chars(whole, whole + sizeof whole, static_cast<double>(magnitude), std::chars_format::fixed, 0).ptr;
    } else {
        std::uint64_t scale = 1;
        for (int i = 0; i < maxDecimals; ++i) scale *= 10;
        std::uint64_t scaled = ScaledRounded(magnitude, scale);
        // A value that rounds to zero loses its sign, so -0.0004 with three decimals prints "0"
        // and not "-0".
        if (scaled == 0) negative = false;
        wholeEnd = std::to_chars(whole, whole + sizeof whole, scaled / scale).ptr;
        std::uint64_t rest = scaled % scale;
        decimals = maxDecimals;
        // Digits are filled from the last one: rest 50 with three decimals gives "050".
        for (int i = decimals - 1; i >= 0; --i, rest /= 10) fraction[i] = static_cast<char>('0' + rest % 10);
    }
    while (decimals > minDecimals && fraction[decimals - 1] == '0') --decimals;
    while (decimals < minDecimals) fraction[decimals++] = '0';
    if (negative) out += '-';
    out.append(whole, wholeEnd);
    if (decimals > 0) {
        out += '.';
        out.append(fraction, static_cast<std::size_t>(decimals));
    }
}

std::string FixedFloatText(float value, int minDecimals, int maxDecimals) {
    std::string text;
    AppendFixedFloat(text, value, minDecimals, maxDecimals);
    return text;
}

bool AppendExactFloat(std::string& out, float value) {
    // Infinity and NaN have no number text here; PutFloat then writes their bits.
    if (!std::isfinite(value)) return false;
    char buffer[64];
    std::string_view text = ShortestText(buffer, value);
    // Read as a double first and then narrowed, a text can land on the other
    // float; the double's own shortest text never does.
    if (!ReadsBackAs(text, value)) text = ShortestText(buffer, static_cast<double>(value));
    if (!ReadsBackAs(text, value)) return false;
    if (text.find('.') != std::string_view::npos) {
        out.append(text);
        return true;
    }
    // A shortest text with no '.' gets ".0" before any exponent, so "3" becomes "3.0" and still
    // reads as a float.
    const std::size_t exponent = std::min(text.find('e'), text.size());
    out.append(text.substr(0, exponent));
    out.append(".0");
    out.append(text.substr(exponent));
    return true;
}

std::optional<std::string> ExactFloatText(float value) {
    std::string text;
    if (!AppendExactFloat(text, value)) return std::nullopt;
    return text;
}

bool IsPrintable(std::string_view text) {
    for (char c : text)
        if (!IsPrintable(static_cast<unsigned char>(c))) return false;
    return true;
}

// --- TDecodedText -----------------------------------------------------------------

void TDecodedText::Item(std::string_view item, std::string_view label) { out_.Begin().Put(item).EndLabelled(label); }

void TDecodedText::Long(std::int32_t value, std::string_view label, bool hex) {
    out_.BeginValue("long");
    if (hex)
        out_.Hex32(static_cast<std::uint32_t>(value));
    else
        out_.Decimal(value);
    out_.EndLabelled(label);
}

// Non-finite values, and exact-mode values with no read-back text, fall through to the end. There
// the "float " already put is cut away and the bits go out as a hex long.
void TDecodedText::PutFloat(float value, int minDecimals, int maxDecimals) {
    const std::size_t start = text_.size();
    out_.Put("float ");
    if (exact_) {
        if (AppendExactFloat(text_, value)) return;
    } else if (std::isfinite(value)) {
        AppendFixedFloat(text_, value, minDecimals, maxDecimals);
        return;
    }
    text_.resize(start);  // no number text: its bits
    out_.Put("long ").Hex32(std::bit_cast<std::uint32_t>(value));
}

void TDecodedText::Float(float value, std::string_view label, int minDecimals, int maxDecimals) {
    out_.Begin();
    PutFloat(value, minDecimals, maxDecimals);
    out_.EndLabelled(label);
}

void TDecodedText::CString(std::string_view text, std::string_view label) {
    out_.BeginValue("cstring").Quoted(text).EndLabelled(label);
}

// Writes rows of at most 16 bytes, each as "BYTE[n] " followed by "$hh " per byte. For example, 40
// bytes give rows of 16, 16 and 8, and empty input writes nothing.
void TDecodedText::Bytes(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size(); at += 16) {
        std::size_t count = std::min<std::size_t>(16, bytes.size() - at);
        out_.BeginValue("BYTE").Put('[').Decimal(static_cast<std::int64_t>(count)).Put("] ");
        for (std::size_t i = at; i < at + count; ++i) out_.Put('$').Hex(static_cast<unsigned char>(bytes[i]), 2).Put(' ');
        out_.End();
    }
}

}  // namespace vexmar
