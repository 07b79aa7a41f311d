/*
 * Tests for the float formatters, the line writer and the bounds-checked reads. Fixed-decimal
 * output is checked against a table and against a reference that rounds the same values another
 * way, with frexp and ldexp. Exact output is read back through from_chars for random bit patterns.
 * The writer tests compare whole texts built with fixture::Lines, including the label column and
 * the 16-byte BYTE lines. The read tests expect EIffDecoder messages that name the offset where
 * the read leaves the data.
 */
#include "decoder/DecodedText.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <functional>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "iff/IffTesting.h"

namespace vexmar {
namespace {

using fixture::Lines;

TEST(DecodedText, FixedFloatFormats) {
    struct Case {
        float value;
        int minDecimals, maxDecimals;
        const char* text;
    };
    // Where rounding depends on the stored value lying just above or below a tie, the case notes
    // that value. 99999999.0f is itself stored as 100000000, so the text shows the float and not
    // the literal. 3e38f prints every digit of its integer part.
    const Case cases[] = {
        {1.0f, 1, 2, "1.0"},
        {0.7f, 1, 2, "0.7"},
        {0.125f, 1, 2, "0.13"},    // an exact half rounds away from zero
        {-0.125f, 1, 2, "-0.13"},
        {0.375f, 1, 2, "0.38"},
        {0.115f, 1, 2, "0.12"},    // stored as 0.1150000020...
        {1.005f, 1, 2, "1.0"},     // stored as 1.0049999952...
        {123.456f, 1, 2, "123.46"},
        {-0.001f, 1, 2, "0.0"},    // rounds to zero: no sign
        {-0.0f, 1, 2, "0.0"},
        {1e-45f, 1, 2, "0.0"},
        {99999999.0f, 1, 2, "100000000.0"},
        {16777215.0f, 1, 2, "16777215.0"},
        {3e38f, 1, 2, "300000000549775575777803994281145270272.0"},
        {-2.5f, 1, 2, "-2.5"},
        {1.0f, 2, 3, "1.00"},
        {0.0625f, 2, 3, "0.063"},
        {1.2345f, 2, 3, "1.235"},  // stored as 1.2345000505...
        {0.0005f, 2, 3, "0.001"},
        {-0.0004f, 2, 3, "0.00"},
    };
    // The streamed value tells which case failed.
    for (const Case& c : cases)
        EXPECT_EQ(FixedFloatText(c.value, c.minDecimals, c.maxDecimals), c.text) << c.value;
}

// The rounding as frexp and ldexp tell it, digit for digit: the formatter
// reads the bits instead and must give the same texts.
std::string FixedFloatReference(float value, int minDecimals, int maxDecimals) {
    // scale is 10 to the power maxDecimals: 100 for two decimals, 1 for none.
    std::uint64_t scale = 1;
    for (int i = 0; i < maxDecimals; ++i) scale *= 10;
    const float magnitude = std::fabs(value);
    // Magnitudes of 2^24 and above give an empty text, and the stride test skips them, so only
    // fractional-capable floats are compared.
    if (magnitude >= 16777216.0f) return "";
    int exponent = 0;
    // frexp splits the magnitude into a fraction in [0.5, 1) times 2^exponent. Scaling the
    // fraction by 2^24 gives the float's mantissa as an exact integer. For 0.125 the fraction is
    // 0.5, the exponent -2 and the mantissa 8388608.
    const double fraction = std::frexp(static_cast<double>(magnitude), &exponent);
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 24));
    // The magnitude equals mantissa / 2^shift, so magnitude times scale equals scaled >> shift
    // before rounding.
    const int shift = 24 - exponent;
    // The mantissa is below 2^24 and scale is at most 1000, so the product stays under 2^34.
    std::uint64_t scaled = mantissa * scale;
    if (shift <= 0) {
        scaled <<= -shift;
    } else if (shift >= 40) {
        scaled = 0;
    } else {
        // This is half away from zero on the magnitude. For 0.125 at two decimals, 838860800 >> 26
        // leaves 12 with a remainder of exactly half of 2^26, so the result is 13, giving "0.13".
        const std::uint64_t whole = scaled >> shift, rest = scaled - (whole << shift);
        scaled = 2 * rest >= (std::uint64_t{1} << shift) ? whole + 1 : whole;
    }
    // Adding scale keeps leading zeros: 13 % 100 + 100 is 113, which gives "13". With no decimals,
    // scale is 1 and the substring is empty.
    std::string digits = std::to_string(scaled % scale + scale).substr(1);
    while (static_cast<int>(digits.size()) > minDecimals && digits.back() == '0') digits.pop_back();
    // The sign is added only when the rounded value is non-zero, so -0.001 prints "0.0".
    std::string text = (std::signbit(value) && scaled != 0 ? "-" : "") + std::to_string(scaled / scale);
    return digits.empty() ? text : text + "." + digits;
}

TEST(DecodedText, FixedFloatMatchesTheExactRounding) {
    // These are zero, negative zero and a few hand-picked edge patterns.
    std::vector<std::uint32_t> patterns = {0, 0x80000000u, 1, 0x007FFFFFu, 0x00800000u, 0x4B7FFFFFu, 0xCB7FFFFFu};
    // Every float in a stride over all patterns, and values on and beside a
    // tie of the last decimal.
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 4099) patterns.push_back(static_cast<std::uint32_t>(bits));
    // i/8 + 1/16 is an odd multiple of 1/16, and times 1000 it always ends in .5, a tie at three
    // decimals. d steps one bit below and one bit above it.
    for (int i = -3000; i <= 3000; ++i)
        for (int d : {-1, 0, 1}) {
            const auto tie = std::bit_cast<std::uint32_t>(static_cast<float>(i) / 8.0f + 0.0625f);
            patterns.push_back(tie + static_cast<std::uint32_t>(d));
        }
    for (std::uint32_t bits : patterns) {
        const float value = std::bit_cast<float>(bits);
        // Skip what the reference does not cover: NaN, the infinities and magnitudes from 2^24 up.
        if (!std::isfinite(value) || std::fabs(value) >= 16777216.0f) continue;
        // {0, 0} rounds to a whole number and writes no decimal point.
        for (auto [least, most] : {std::pair{1, 2}, std::pair{2, 3}, std::pair{0, 3}, std::pair{0, 0}})
            ASSERT_EQ(FixedFloatText(value, least, most), FixedFloatReference(value, least, most)) << bits;
    }
}

TEST(DecodedText, ExactFloatTexts) {
    struct Case {
        float value;
        const char* text;  // nullptr: no number text
    };
    const Case cases[] = {
        {0.1f, "0.1"},          {1.0f, "1.0"},        {0.0f, "0.0"},          {-2.5f, "-2.5"},
        {1e20f, "1.0e+20"},     {1.5e-7f, "1.5e-07"}, {1e-45f, "1.0e-45"},    {123456792.0f, "123456792.0"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {-0.0f, "-0.0"},        {std::numeric_limits<float>::infinity(), nullptr},
        {std::numeric_limits<float>::quiet_NaN(), nullptr},
    };
    // value_or turns a missing text into "none", so the failure shows instead of throwing.
    for (const Case& c : cases) {
        std::optional<std::string> text = ExactFloatText(c.value);
        if (c.text)
            EXPECT_EQ(text.value_or("none"), c.text);
        else
            EXPECT_FALSE(text) << *text;
    }
}

// Every finite float's text reads back as the same bits, read as a float or as
// a double that is then narrowed.
TEST(DecodedText, ExactFloatTextsReadBack) {
    // A fixed seed keeps the 200000 patterns the same on every run.
    std::mt19937 random(7);
    for (int i = 0; i < 200000; ++i) {
        auto bits = static_cast<std::uint32_t>(random());
        float value = std::bit_cast<float>(bits);
        std::optional<std::string> text = ExactFloatText(value);
        if (!std::isfinite(value)) {
            EXPECT_FALSE(text);
            continue;
        }
        ASSERT_TRUE(text);
        // A decimal point is required even for whole values, such as "1.0".
        ASSERT_NE(text->find('.'), std::string::npos) << *text;
        double asDouble = 0;
        std::from_chars(text->data(), text->data() + text->size(), asDouble);
        // Comparing bits rather than values also tells 0.0 from -0.0 and catches a text that lands
        // on a neighbouring float.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(asDouble)), bits) << *text;
    }
}

TEST(DecodedText, LineWriters) {
    TDecodedText out;
    out.Out().OpenIff("x");
    out.Out().OpenForm("MISN");
    out.Out().OpenChunk("DATA");
    // The label column counts from the start of the line, indentation included.
    out.Long(5, "mass");
    // hex = true prints the 32-bit pattern, -1 as eight F digits.
    out.Long(-1, "end", true);
    // The default of 1 to 2 decimals rounds the tie 0.125 up to 0.13.
    out.Float(0.125f, "a label that is long");
    out.CString("abc");
    // A line already past the column gets "//" directly after it, with no space.
    out.CString("long enough to pass the column", "x");
    // NaN has no number text, so it is printed as a long of its bits.
    out.Float(std::numeric_limits<float>::quiet_NaN(), "nan");
    // With minDecimals 2, the whole value 1.0 keeps two zeros.
    out.Float(1.0f, {}, 2, 3);
    // Each Close ends one open block, three in all for CHUNK, FORM and IFF.
    out.Out().Close();
    out.Out().Close();
    out.Out().Close();
    EXPECT_EQ(out.Text(), Lines({
                              "IFF \"x\"",
                              "{",
                              "  FORM \"MISN\"",
                              "  {",
                              "    CHUNK \"DATA\"",
                              "    {",
                              "      long 5                  //mass",
                              "      long $FFFFFFFF          //end",
                              "      float 0.13              //a label that is long",
                              "      cstring \"abc\"",
                              "      cstring \"long enough to pass the column\"//x",
                              "      long $7FC00000          //nan",
                              "      float 1.00",
                              "    }",
                              "  }",
                              "}",
                          }));
}

TEST(DecodedText, ByteDump) {
    std::string bytes;
    // i * 13 for i below 20 stays at most 247, so each value fits one byte.
    for (int i = 0; i < 20; ++i) bytes += static_cast<char>(i * 13);
    TDecodedText out;
    out.Out().OpenIff("x");
    out.Out().OpenChunk("CMAP");
    // Twenty bytes give one full line of 16 and one of 4, and each byte is followed by a space.
    out.Bytes(bytes);
    // Empty input writes no line at all.
    out.Bytes({});
    EXPECT_EQ(out.Text(), Lines({
                              "IFF \"x\"",
                              "{",
                              "  CHUNK \"CMAP\"",
                              "  {",
                              "    BYTE [16] $00 $0D $1A $27 $34 $41 $4E $5B $68 $75 $82 $8F $9C $A9 $B6 $C3 ",
                              "    BYTE [4] $D0 $DD $EA $F7 ",
                          }));
}

TEST(DecodedText, ReadsStayInsideTheData) {
    // Eight bytes with a zero byte at offset 2.
    const TIffBytes bytes(std::string_view("ab\0cdefg", 8));
    EXPECT_EQ(bytes.CString(0), "ab");
    // Bytes 4 to 7 read little-endian: offset 4 is the low byte.
    EXPECT_EQ(bytes.Long(4), 0x67666564);
    struct Case {
        std::function<void()> read;
        const char* message;
    };
    // Long(5) has only 3 bytes left and reports its start. CString(3) finds no zero before the end
    // and reports 8. CString(0, 2) stops at its limit 2. Block(6, 4) reports 8, the end of the
    // data.
    const Case cases[] = {
        {[&] { bytes.Long(5); }, "Read beyond end of file at offset 5"},
        {[&] { bytes.CString(3); }, "Read beyond end of file at offset 8"},  // no zero byte before the end
        {[&] { bytes.CString(0, 2); }, "Read beyond end of file at offset 2"},
        {[&] { bytes.Block(6, 4); }, "Read beyond end of file at offset 8"},
        {[&] { bytes.Byte(8); }, "Read beyond end of file at offset 8"},
    };
    for (const Case& c : cases) {
        try {
            c.read();
            // Reaching this line means the read did not throw.
            ADD_FAILURE() << c.message;
        } catch (const EIffDecoder& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

}  // namespace
}  // namespace vexmar
