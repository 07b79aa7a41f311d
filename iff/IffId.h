// Element ids of the IFF container. An id is held as the 32-bit value whose
// little-endian bytes are the four bytes stored in the file: "VERS" is stored as
// 56 45 52 53, and a numeric id (a name hash) is stored as its own little-endian bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/Util.h"

namespace vexmar {

// The id of the first four characters of `text`; fewer than four is a caller error.
inline std::uint32_t IffId(std::string_view text) {
    if (text.size() < 4) throw std::length_error("an IFF id needs four characters: \"" + std::string(text) + "\"");
    return LittleEndian32(text);
}

// The four stored bytes of an id, as characters.
inline std::string IffIdText(std::uint32_t id) {
    std::string text(4, '\0');
    for (std::size_t i = 0; i < 4; ++i) text[i] = static_cast<char>((id >> (8 * i)) & 0xFF);
    return text;
}

inline constexpr std::uint32_t kFormId = 0x4D524F46;  // "FORM"

}  // namespace vexmar
