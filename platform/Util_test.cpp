/*
 * Table-driven checks of the shared helpers, each case giving an input and what every related
 * routine must return for it.
 */
#include "platform/Util.h"

#include <gtest/gtest.h>

namespace vexmar {
namespace {

TEST(Util, Trimming) {
    struct {
        std::string text;
        std::string blanks;  // Trim: every byte up to the space
        std::string spaces;  // TrimSpacesAndTabs: spaces and tabs only
    } cases[] = {
        {"\r\n\t x y \x01", "x y", "\r\n\t x y \x01"},
        {" \t a\tb \t", "a\tb", "a\tb"},
        {"\t\r\n", "", "\r\n"},
        {"", "", ""},
        {"\xE9", "\xE9", "\xE9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Trim(c.text), c.blanks) << c.text;
        EXPECT_EQ(TrimView(c.text), c.blanks) << c.text;
        EXPECT_EQ(TrimSpacesAndTabs(c.text), c.spaces) << c.text;
    }
}

TEST(Util, LetterCaseIsAsciiOnly) {
    // Accented bytes pass through both conversions unchanged, and SameText does not fold them.
    EXPECT_EQ(UpperCase("Mission_1 \xE9t\xE9"), "MISSION_1 \xE9T\xE9");
    EXPECT_EQ(LowerCase("SECTOR.Pas \xC9"), "sector.pas \xC9");
    EXPECT_TRUE(SameText("MiSSion", "mission"));
    EXPECT_FALSE(SameText("\xE9", "\xC9"));
}

// SplitLines ends lines at CR, LF or CR LF, NonEmptyLines only at LF, so a lone CR stays inside
// NonEmptyLines' lines, as "c\rd", "\rb" and "a\r" show.
TEST(Util, Lines) {
    struct {
        std::string text;
        std::vector<std::string> lines;
        std::vector<std::string> nonEmpty;
    } cases[] = {
        {"", {}, {}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}, {"a", "b", "c\rd"}},
        {"a\n\rb", {"a", "", "b"}, {"a", "\rb"}},
        {"a\r\r\n", {"a", ""}, {"a\r"}},
        {"\n\nx\r\n", {"", "", "x"}, {"x"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitLines(c.text), c.lines) << c.text;
        EXPECT_EQ(NonEmptyLines(c.text), c.nonEmpty) << c.text;
    }
    // AppendLines adds after what the vector already holds.
    std::vector<std::string> lines{"kept"};
    AppendLines("x\r\ny", lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"kept", "x", "y"}));
}

TEST(Util, NumberTexts) {
    struct {
        std::uint64_t n;
        const char* text;
    } counts[] = {{0, "0"},           {999, "999"},         {1000, "1,000"},
                  {100000, "100,000"}, {123456, "123,456"}, {1234567, "1,234,567"}};
    for (const auto& c : counts) EXPECT_EQ(FormatThousands(c.n), c.text);
    struct {
        std::uint64_t value;
        int digits;
        const char* text;
    } hex[] = {{0, 0, "0"},          {0, 4, "0000"},         {0xABC, 2, "ABC"},
               {0xFF, 8, "000000FF"}, {~std::uint64_t{0}, 0, "FFFFFFFFFFFFFFFF"}};
    // All bits set fill sixteen digits, and minDigits pads only when it exceeds the digits needed:
    // 0xABC with 2 still gives "ABC".
    for (const auto& c : hex) EXPECT_EQ(HexText(c.value, c.digits), c.text);
}

TEST(Util, ByteOrder) {
    const std::string bytes("\x01\x02\x03\x04\xFF\xFE\xFD\xFC", 8);
    EXPECT_EQ(LittleEndian32(bytes), 0x04030201u);
    EXPECT_EQ(BigEndian32(bytes), 0x01020304u);
    // Offset 4 reads the second half, whose bytes from 0xFC up check that each byte is taken
    // unsigned.
    EXPECT_EQ(LittleEndian32(bytes, 4), 0xFCFDFEFFu);
    EXPECT_EQ(BigEndian32(bytes, 4), 0xFFFEFDFCu);
}

TEST(Util, Utf8Check) {
    struct {
        std::string bytes;
        bool utf8;
    } cases[] = {
        {"plain", true},           {"caf\xC3\xA9", true},  {"\xE2\x82\xAC \xF0\x9F\x98\x80", true},
        {"caf\xE9", false},        {"\xC3", false},         {"\xC0\xAF", false},
        {"\xE0\x80\xAF", false}, {"\xED\xA0\x80", false}, {"\xF4\x90\x80\x80", false},
        {std::string("a\0b", 3), true},
    };
    // The length-given string keeps its zero byte, which counts as plain ASCII.
    for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.utf8) << c.bytes;
}

}  // namespace
}  // namespace vexmar
