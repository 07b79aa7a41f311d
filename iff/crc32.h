// The name hash: the 32-bit value by which the games identify property chunks,
// script functions, flags and every name used as an operand.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vexmar {

namespace crc32detail {
constexpr std::array<std::uint32_t, 256> MakeTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        table[n] = c;
    }
    return table;
}
}  // namespace crc32detail

// The byte table of the name hash, for callers that fold bytes on the way in.
inline constexpr std::array<std::uint32_t, 256> kNameHashTable = crc32detail::MakeTable();

// CRC-32 over the reflected polynomial $EDB88320, starting at 0 and without a
// final inversion. Bytes are hashed as given: no case folding, no length limit.
std::uint32_t NameHash(const void* data, std::size_t length);
std::uint32_t NameHash(std::string_view text);

// The name hash of the text with each byte mapped by `fold` (a case folding)
// on the way in, without making the folded copy.
template <class TFold>
constexpr std::uint32_t FoldedNameHash(std::string_view text, TFold fold) {
    std::uint32_t h = 0;
    for (const char c : text) h = kNameHashTable[(h ^ static_cast<unsigned char>(fold(c))) & 0xFF] ^ (h >> 8);
    return h;
}

}  // namespace vexmar
