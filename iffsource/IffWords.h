// Word comparisons and name keys of the IFF source compiler, inline because
// the compiler applies them to nearly every token it reads.
#pragma once

#include <cstdint>
#include <string_view>

#include "iff/crc32.h"

namespace vexmar {

constexpr char LowerWordChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Byte for byte equal; tokens are short, so a loop beats a call to memcmp.
constexpr bool SameBytes(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

// Equal without regard to the case of ASCII letters.
constexpr bool SameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerWordChar(a[i]) != LowerWordChar(b[i])) return false;
    }
    return true;
}

// The name hash of the word with its ASCII letters lowered, without making
// the lowered copy.
constexpr std::uint32_t LowerNameHash(std::string_view text) { return FoldedNameHash(text, LowerWordChar); }

}  // namespace vexmar
