#include "iff/crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

namespace vexmar {
namespace {

TEST(NameHash, KnownNames) {
    struct Case {
        std::string_view text;
        std::uint32_t hash;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 0xCA6598D0},
        {"_ObjType_DO_NOT_MODIFY", 0x56A0F92F},
        {"FLO_Main", 0x164A8982},
        {"FLO_Event4", 0x8373E907},
        {"BriefingName", 0x8F034255},
    };
    for (const Case& c : cases) EXPECT_EQ(NameHash(c.text), c.hash) << c.text;
    EXPECT_NE(NameHash("ABC"), NameHash("abc"));
}

// Differs from the common CRC-32 only in the start value and the final inversion,
// which the zlib form undoes with a start of $FFFFFFFF and a final xor.
TEST(NameHash, AgreesWithZlibOnRandomBuffers) {
    std::mt19937 random(12345);
    for (std::size_t length : {1u, 2u, 7u, 255u, 256u, 1000u, 65537u}) {
        std::string buffer(length, '\0');
        for (char& c : buffer) c = static_cast<char>(random());
        const auto* bytes = reinterpret_cast<const Bytef*>(buffer.data());
        std::uint32_t expected = static_cast<std::uint32_t>(::crc32(0xFFFFFFFFul, bytes, static_cast<uInt>(length))) ^ 0xFFFFFFFFu;
        EXPECT_EQ(NameHash(buffer), expected) << length;
        EXPECT_EQ(NameHash(buffer.data(), buffer.size()), expected) << length;
    }
}

}  // namespace
}  // namespace vexmar
