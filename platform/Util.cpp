/*
 * Shared text and byte helpers. The ASCII case helpers below serve LowerCase, UpperCase and
 * SameText alike, so none of them depends on the locale; SplitLines is AppendLines into a fresh
 * vector, while NonEmptyLines splits at LF alone.
 */
#include "platform/Util.h"

#include <algorithm>

namespace vexmar {

namespace {

// The cast keeps bytes from 0x80 up, which are negative as a signed char, from counting as blanks,
// so "\xE9" is not trimmed.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

// The result views into text, which must outlive it; all-blank input leaves b at e and gives an
// empty view.
std::string_view TrimView(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    return text.substr(b, e - b);
}

std::string Trim(std::string_view text) { return std::string(TrimView(text)); }

std::string TrimSpacesAndTabs(std::string_view text) {
    const std::size_t b = text.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    // Once b is found, find_last_not_of cannot fail: " \ta\t" gives b 2, last 2, length 1.
    return std::string(text.substr(b, text.find_last_not_of(" \t") - b + 1));
}

std::string LowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = LowerAscii(c);
    return out;
}

std::string UpperCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = UpperAscii(c);
    return out;
}

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

void AppendLines(std::string_view text, std::vector<std::string>& lines) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            return;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
        // A CR directly followed by LF is one ending: "a\r\r\n" yields "a" then "", and a trailing
        // ending adds no empty last line.
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    AppendLines(text, lines);
    return lines;
}

std::vector<std::string> NonEmptyLines(std::string_view text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        // Only LF ends a line here; a lone CR stays inside it, as in "c\rd".
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty()) out.emplace_back(line);
        start = end + 1;
    }
    return out;
}

std::string FormatThousands(std::uint64_t n) {
    const std::string digits = std::to_string(n);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit that has a multiple of three digits after it: for 1234567
        // (7 digits) that is at i 1 and 4, giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string HexText(std::uint64_t value, int minDigits) {
    static const char hex[] = "0123456789ABCDEF";
    // Sixteen nibbles cover any 64-bit value; the do loop yields at least one digit, so zero gives
    // "0".
    char buffer[16];
    int n = 0;
    do {
        buffer[n++] = hex[value & 0xF];
        value >>= 4;
    } while (value != 0);
    std::string text;
    if (minDigits > n) text.assign(static_cast<std::size_t>(minDigits - n), '0');
    while (n > 0) text += buffer[--n];
    return text;
}

std::uint32_t LittleEndian32(std::string_view bytes, std::size_t offset) {
    std::uint32_t value = 0;
    // Counting i down from 3 makes the byte at offset+3 the most significant: 01 02 03 04 reads as
    // 0x04030201.
    for (std::size_t i = 4; i-- > 0;) value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

std::uint32_t BigEndian32(std::string_view bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t extra = 0;
        unsigned int cp = 0;
        // Lead bytes C0 and C1 (always overlong), F5 and above, and lone continuation bytes 80 to
        // BF fall to the else and fail.
        if (c >= 0xC2 && c <= 0xDF) extra = 1, cp = c & 0x1F;
        else if ((c & 0xF0) == 0xE0) extra = 2, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4) extra = 3, cp = c & 0x07;
        else return false;
        // Fewer than extra bytes after the lead byte means a cut-off sequence, as with "\xC3"
        // alone.
        if (s.size() - i <= extra) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // E0 80 AF decodes to 0x2F, below 0x800, so it is overlong; ED A0 80 decodes to the
        // surrogate 0xD800.
        if (extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) return false;
        // F4 90 80 80 decodes to 0x110000, one past the last code point.
        if (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace vexmar
