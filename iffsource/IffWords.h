// Word comparisons and name keys of the IFF source compiler, inline because
// the compiler applies them to nearly every token it reads.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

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

namespace iffwords {

constexpr std::array<std::uint32_t, 256> MakeHashTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        table[n] = c;
    }
    return table;
}

inline constexpr std::array<std::uint32_t, 256> kHashTable = MakeHashTable();

}  // namespace iffwords

// The name hash of the word with its ASCII letters lowered, without making
// the lowered copy.
constexpr std::uint32_t LowerNameHash(std::string_view text) {
    std::uint32_t h = 0;
    for (const char c : text) {
        h = iffwords::kHashTable[(h ^ static_cast<unsigned char>(LowerWordChar(c))) & 0xFF] ^ (h >> 8);
    }
    return h;
}

}  // namespace vexmar
