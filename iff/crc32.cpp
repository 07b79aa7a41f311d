#include "iff/crc32.h"

#include <array>

namespace vexmar {

namespace {

constexpr std::array<std::uint32_t, 256> MakeTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kTable = MakeTable();

}  // namespace

std::uint32_t NameHash(const void* data, std::size_t length) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::uint32_t h = 0;
    for (std::size_t i = 0; i < length; ++i) h = kTable[(h ^ bytes[i]) & 0xFF] ^ (h >> 8);
    return h;
}

std::uint32_t NameHash(std::string_view text) { return NameHash(text.data(), text.size()); }

}  // namespace vexmar
