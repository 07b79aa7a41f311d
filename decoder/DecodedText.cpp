#include "decoder/DecodedText.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace vexmar {

// --- TIffBytes ----------------------------------------------------------------

void TIffBytes::Beyond(std::int64_t offset) const {
    throw EIffDecoder("Read beyond end of file at offset " + HexText(static_cast<std::uint64_t>(offset < 0 ? 0 : offset)));
}

std::uint8_t TIffBytes::Byte(std::int64_t offset) const {
    if (!Has(offset, 1)) Beyond(offset);
    return static_cast<std::uint8_t>(data_[static_cast<std::size_t>(offset)]);
}

std::uint32_t TIffBytes::ULong(std::int64_t offset) const {
    if (!Has(offset, 4)) Beyond(offset);
    return LittleEndian32(data_, static_cast<std::size_t>(offset));
}

std::int32_t TIffBytes::Long(std::int64_t offset) const { return static_cast<std::int32_t>(ULong(offset)); }

std::uint32_t TIffBytes::BigEndian(std::int64_t offset) const {
    if (!Has(offset, 4)) Beyond(offset);
    return BigEndian32(data_, static_cast<std::size_t>(offset));
}

float TIffBytes::Float(std::int64_t offset) const { return std::bit_cast<float>(ULong(offset)); }

std::string_view TIffBytes::Block(std::int64_t offset, std::int64_t count) const {
    if (!Has(offset, count)) Beyond(Has(offset, 0) ? Size() : offset);
    return data_.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(count));
}

bool TIffBytes::HasZero(std::int64_t offset, std::int64_t limit) const {
    if (limit > Size()) limit = Size();
    if (offset < 0 || offset >= limit) return false;
    return std::memchr(data_.data() + offset, 0, static_cast<std::size_t>(limit - offset)) != nullptr;
}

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
// float below 2^24: the float is M / 2^shift with an integer M below 2^24.
std::uint64_t ScaledRounded(float magnitude, std::uint64_t scale) {
    int exponent = 0;
    double fraction = std::frexp(static_cast<double>(magnitude), &exponent);
    auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 24));
    int shift = 24 - exponent;
    std::uint64_t scaled = mantissa * scale;  // below 2^34
    if (shift <= 0) return scaled << -shift;
    if (shift >= 40) return 0;  // below a half: 2 * scaled < 2^35
    std::uint64_t whole = scaled >> shift;
    std::uint64_t rest = scaled - (whole << shift);
    return 2 * rest >= (std::uint64_t{1} << shift) ? whole + 1 : whole;
}

bool ReadsBackAs(const std::string& text, float value) {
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
std::string ShortestText(T value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return {buffer, result.ptr};
}

}  // namespace

std::string FixedFloatText(float value, int minDecimals, int maxDecimals) {
    bool negative = std::signbit(value);
    float magnitude = std::fabs(value);
    std::string whole;
    std::string fraction;
    if (magnitude >= 16777216.0f) {  // 2^24 and above every float is a whole number
        char buffer[64];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(magnitude), std::chars_format::fixed, 0);
        whole.assign(buffer, result.ptr);
    } else {
        std::uint64_t scale = 1;
        for (int i = 0; i < maxDecimals; ++i) scale *= 10;
        std::uint64_t scaled = ScaledRounded(magnitude, scale);
        if (scaled == 0) negative = false;
        whole = std::to_string(scaled / scale);
        fraction = std::to_string(scaled % scale);
        fraction.insert(0, static_cast<std::size_t>(maxDecimals) - fraction.size(), '0');
    }
    while (static_cast<int>(fraction.size()) > minDecimals && fraction.back() == '0') fraction.pop_back();
    if (static_cast<int>(fraction.size()) < minDecimals) fraction.append(static_cast<std::size_t>(minDecimals) - fraction.size(), '0');
    std::string text = negative ? "-" + whole : whole;
    if (!fraction.empty()) text += "." + fraction;
    return text;
}

std::optional<std::string> ExactFloatText(float value) {
    if (!std::isfinite(value)) return std::nullopt;
    std::string text = ShortestText(value);
    // Read as a double first and then narrowed, a text can land on the other
    // float; the double's own shortest text never does.
    if (!ReadsBackAs(text, value)) text = ShortestText(static_cast<double>(value));
    if (!ReadsBackAs(text, value)) return std::nullopt;
    std::size_t exponent = text.find('e');
    if (text.find('.') == std::string::npos) text.insert(exponent == std::string::npos ? text.size() : exponent, ".0");
    return text;
}

bool IsPrintable(std::string_view text) {
    for (char c : text)
        if (!IsPrintable(static_cast<unsigned char>(c))) return false;
    return true;
}

bool IsStringLiteral(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 32 || c == '"') return false;
    return text.find("//") == std::string_view::npos && text.find("/*") == std::string_view::npos;
}

// --- TDecodedText -----------------------------------------------------------------

void TDecodedText::SetLevel(int level) {
    level_ = std::max(level, -1);
    indent_.assign(static_cast<std::size_t>(2 + 2 * std::min(level_, kMaxIndentLevels)), ' ');
}

void TDecodedText::Raw(std::string_view line) {
    text_ += line;
    EndLine();
}

void TDecodedText::Line(std::string_view line) {
    text_ += indent_;
    text_ += line;
    EndLine();
}

void TDecodedText::Item(std::string_view item, std::string_view label) {
    std::size_t lineStart = text_.size();
    text_ += indent_;
    text_ += "  ";
    text_ += item;
    if (!label.empty()) {
        constexpr std::size_t kLabelColumn = 30;
        std::size_t length = text_.size() - lineStart;
        if (length < kLabelColumn) text_.append(kLabelColumn - length, ' ');
        text_ += "//";
        text_ += label;
    }
    EndLine();
}

void TDecodedText::Long(std::int32_t value, std::string_view label, bool hex) {
    Item(hex ? "long $" + HexText(static_cast<std::uint32_t>(value), 8) : "long " + std::to_string(value), label);
}

std::string TDecodedText::FloatItem(float value, int minDecimals, int maxDecimals) const {
    std::optional<std::string> text;
    if (exact_)
        text = ExactFloatText(value);
    else if (std::isfinite(value))
        text = FixedFloatText(value, minDecimals, maxDecimals);
    if (!text) return "long $" + HexText(std::bit_cast<std::uint32_t>(value), 8);
    return "float " + *text;
}

void TDecodedText::Float(float value, std::string_view label) { Item(FloatItem(value, 1, 2), label); }

void TDecodedText::CString(std::string_view text, std::string_view label) {
    std::string item = "cstring \"";
    item += text;
    item += '"';
    Item(item, label);
}

void TDecodedText::Bytes(std::string_view bytes) {
    static const char hex[] = "0123456789ABCDEF";
    for (std::size_t at = 0; at < bytes.size(); at += 16) {
        std::size_t count = std::min<std::size_t>(16, bytes.size() - at);
        std::string item = "BYTE [" + std::to_string(count) + "] ";
        for (std::size_t i = at; i < at + count; ++i) {
            auto b = static_cast<unsigned char>(bytes[i]);
            item += '$';
            item += hex[b >> 4];
            item += hex[b & 0xF];
            item += ' ';
        }
        Item(item);
    }
}

}  // namespace vexmar
