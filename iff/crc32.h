// The name hash: the 32-bit value by which the games identify property chunks,
// script functions, flags and every name used as an operand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vexmar {

// CRC-32 over the reflected polynomial $EDB88320, starting at 0 and without a
// final inversion. Bytes are hashed as given: no case folding, no length limit.
std::uint32_t NameHash(const void* data, std::size_t length);
std::uint32_t NameHash(std::string_view text);

}  // namespace vexmar
