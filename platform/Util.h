// Small helpers for text and bytes that every layer shares: trimming, letter
// case, line splitting, number texts, byte-order reads and the UTF-8 check.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexmar {

// Without leading and trailing blanks: spaces and control characters (every
// byte up to 32).
std::string_view TrimView(std::string_view text);
std::string Trim(std::string_view text);
// Without leading and trailing spaces and tabs only; other control
// characters stay.
std::string TrimSpacesAndTabs(std::string_view text);

// ASCII letters only: other bytes stay as they are, whatever the locale.
std::string LowerCase(std::string_view s);
std::string UpperCase(std::string_view s);
// ASCII comparison without regard to case.
bool SameText(std::string_view a, std::string_view b);

// Lines ended by CR LF, LF or a lone CR, appended to `lines`; empty lines
// count, and a final line needs no ending.
void AppendLines(std::string_view text, std::vector<std::string>& lines);
std::vector<std::string> SplitLines(std::string_view text);
// The lines of a LF-separated list, each without a trailing CR, empty ones
// left out.
std::vector<std::string> NonEmptyLines(std::string_view text);

// "#,##0": thousands separated by ",".
std::string FormatThousands(std::uint64_t n);
// Upper-case hexadecimal digits, at least `minDigits` of them (zeros in front)
// and at least one.
std::string HexText(std::uint64_t value, int minDigits = 0);

// The 32-bit value of the four bytes at `offset`; the caller has checked
// that they are there.
std::uint32_t LittleEndian32(std::string_view bytes, std::size_t offset = 0);
std::uint32_t BigEndian32(std::string_view bytes, std::size_t offset = 0);

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

}  // namespace vexmar
