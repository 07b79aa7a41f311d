// The end of a run of spaces, found a block at a time: generated and
// prepared texts are indented with long runs of them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vexmar {

// Index of the first byte from `at` on that is not a space, or `end`. Blocks
// are read only while they lie wholly before `end`.
inline std::size_t SpaceRunEnd(const char* s, std::size_t at, std::size_t end) {
#if defined(__SSE2__)
  const __m128i spaces = _mm_set1_epi8(' ');
  while (at + 16 <= end) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
    const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, spaces))) & 0xFFFFu;
    if (other != 0) return at + static_cast<std::size_t>(std::countr_zero(other));
    at += 16;
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kSpaces = 0x2020202020202020u;
    while (at + sizeof(std::uint64_t) <= end) {
      std::uint64_t word;
      std::memcpy(&word, s + at, sizeof word);
      if (word != kSpaces) return at + static_cast<std::size_t>(std::countr_zero(word ^ kSpaces)) / 8;
      at += sizeof word;
    }
  }
  while (at < end && s[at] == ' ') ++at;
  return at;
}

}  // namespace vexmar
