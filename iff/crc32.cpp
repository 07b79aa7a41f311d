/*
 * Computes the name hash one byte at a time from kNameHashTable, starting at zero with no final
 * inversion; the string_view form hashes the view's bytes.
 */
#include "iff/crc32.h"

namespace vexmar {

std::uint32_t NameHash(const void* data, std::size_t length) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::uint32_t h = 0;
    for (std::size_t i = 0; i < length; ++i) h = kNameHashTable[(h ^ bytes[i]) & 0xFF] ^ (h >> 8);
    return h;
}

std::uint32_t NameHash(std::string_view text) { return NameHash(text.data(), text.size()); }

}  // namespace vexmar
