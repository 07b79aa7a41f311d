/*
 * Tests the IFF decoder, which turns binary IFF bytes into a bracketed text. Each test builds
 * input bytes with the fixture helpers (Form, Chunk, Le32, F32, Z, Be32) and decodes them through
 * Decoded or DecodeIff with a TIffDecodeSettings. It then checks one of four things: the whole
 * text, the notes that exact mode gathers, the message of the error thrown, or the side files
 * written for large chunks. The side-file tests decode several times into one TTestDir, so later
 * decodes see the files that earlier ones wrote.
 */
#include "decoder/iffd.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "iff/IffTesting.h"
#include "iff/IffReader.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TestDir.h"

namespace vexmar {
namespace {

using namespace fixture;

// Apart from Exact, all settings keep their defaults. The file name is always "x.iff", so every
// expected text opens with IFF "x.iff". Notes are passed on only when a test asks for them.
std::string Decoded(std::string_view data, bool exact = false, std::vector<std::string>* notes = nullptr) {
    TIffDecodeSettings settings;
    settings.Exact = exact;
    return DecodeIff(data, "x.iff", settings, notes);
}

// The text of a file: the IFF block around the given lines.
std::string FileText(std::initializer_list<std::string_view> lines) {
    // Lines ends each line with CRLF, matching the decoder's output, as the "\r\n" checks further
    // down show.
    return Lines({"IFF \"x.iff\"", "{"}) + Lines(lines) + Lines({"}"});
}

// A single decode expectation; the name is streamed into the failure message to tell the cases
// apart.
struct TDecodeCase {
    const char* name;
    std::string data;
    std::string text;
};

TEST(IffDecoder, ElementsAndValues) {
    // The bytes 0 to 19 fill one 16-byte BYTE row and leave a 4-byte row, so the CMAP case shows
    // how a dump wraps.
    std::string bytes20;
    for (int i = 0; i < 20; ++i) bytes20 += static_cast<char>(i);
    // Ids that cannot be quoted print as $ and the id bytes read little-endian. For example,
    // "A\"BC" is 41 22 42 43, which gives $43422241, and "\x01/ab"-style ids work the same way. In
    // the guessing case, 1e8f prints as long $4CBEBC20 while -99999992.0f stays a float, and the
    // trailing "xyz" is dropped in normal mode.
    const TDecodeCase cases[] = {
        {"no elements", "", FileText({})},
        {"zero bytes where an id should start", std::string(8, '\0'), FileText({})},
        {"chunk ids",
         Form("MISN", Chunk("VERS", Le32(5)) + Chunk(0x56A0F92F, "") + Chunk("333?", "") + Chunk("A\"BC", "") +
                          Chunk("a//b", "")),
         FileText({
             "  FORM \"MISN\"", "  {",
             "    CHUNK \"VERS\"", "    {", "      long 5", "    }",
             "    CHUNK $56A0F92F", "    {", "    }",
             "    CHUNK $3F333333", "    {", "    }",  // "333?" is the float 0.7
             "    CHUNK $43422241", "    {", "    }",  // a quote cannot stand in a quoted id
             "    CHUNK $622F2F61", "    {", "    }",  // nor can a comment
             "  }",
         })},
        {"nesting: an empty last chunk stays inside its form, forms follow each other",
         Form("OUTR", Form("INNR", Chunk("EMPT", "")) + Chunk("LAST", Le32(7))) + Form("TWO_", ""),
         FileText({
             "  FORM \"OUTR\"", "  {",
             "    FORM \"INNR\"", "    {",
             "      CHUNK \"EMPT\"", "      {", "      }",
             "    }",
             "    CHUNK \"LAST\"", "    {", "      long 7", "    }",
             "  }",
             "  FORM \"TWO_\"", "  {", "  }",
         })},
        {"guessing rules",
         Form("DATA", Chunk("GESS", Le32(5) + F32(1.0f) + Z("ABCDEF") + Le32(0xEB1003A3) + F32(0.7f) +
                                        Le32(static_cast<std::uint32_t>(-999999)) + Le32(1000000) + Le32(0x7FC00000) +
                                        F32(1e8f) + F32(-99999992.0f) + "xyz")),
         FileText({
             "  FORM \"DATA\"", "  {", "    CHUNK \"GESS\"", "    {",
             "      long 5",
             "      float 1.0",
             "      cstring \"ABCDEF\"",
             "      long $EB1003A3",
             "      float 0.7",
             "      long -999999",
             "      float 0.0",  // 1000000 is a tiny float
             "      long $7FC00000",
             "      long $4CBEBC20",
             "      float -99999992.0",
             "    }", "  }",  // the last three bytes are not a whole value
         })},
        {"a string's zero byte must lie inside the chunk",
         Form("DATA", Chunk("NOZR", "WXYZab") + Chunk("NEXT", Le32(1))),
         FileText({
             "  FORM \"DATA\"", "  {",
             "    CHUNK \"NOZR\"", "    {", "      long $5A595857", "    }",
             "    CHUNK \"NEXT\"", "    {", "      long 1", "    }",
             "  }",
         })},
        {"the pad byte ends a string", Form("DATA", Chunk("ODDS", "ABCDEFG")),
         FileText({"  FORM \"DATA\"", "  {", "    CHUNK \"ODDS\"", "    {", "      cstring \"ABCDEFG\"", "    }", "  }"})},
        {"byte dumps of CMAP and PXLS", Form("PICT", Chunk("CMAP", bytes20) + Chunk("PXLS", "\x01\x02\x03")),
         FileText({
             "  FORM \"PICT\"", "  {",
             "    CHUNK \"CMAP\"", "    {",
             "      BYTE [16] $00 $01 $02 $03 $04 $05 $06 $07 $08 $09 $0A $0B $0C $0D $0E $0F ",
             "      BYTE [4] $10 $11 $12 $13 ",
             "    }",
             "    CHUNK \"PXLS\"", "    {", "      BYTE [3] $01 $02 $03 ", "    }",
             "  }",
         })},
    };
    // Every case here runs in normal, non-exact mode.
    for (const TDecodeCase& c : cases) EXPECT_EQ(Decoded(c.data), c.text) << c.name;
}

TEST(IffDecoder, ExactModeTexts) {
    // Unlike normal mode, exact mode keeps a short tail as a BYTE dump: "ab" becomes BYTE [2]. The
    // four spaces 0x20202020 have no zero byte inside the chunk, so they print as a float instead
    // of a cstring.
    const TDecodeCase cases[] = {
        {"floats with every digit they need, odd ends as bytes",
         Form("DATA", Chunk("GESS", F32(0.1f) + F32(0.125f) + F32(-0.0f) + "WXYZab")),
         FileText({
             "  FORM \"DATA\"", "  {", "    CHUNK \"GESS\"", "    {",
             "      float 0.1", "      float 0.125", "      float -0.0", "      long $5A595857",
             "      BYTE [2] $61 $62 ",
             "    }", "  }",
         })},
        {"a string needs its zero byte inside the stored data and a text that reads back",
         Form("DATA", Chunk("ODDS", "AB\"Z" + Le32(0) + Z("ABCD") + Le32(0x20202020))),
         FileText({
             "  FORM \"DATA\"", "  {", "    CHUNK \"ODDS\"", "    {",
             "      long $5A224241", "      long 0", "      cstring \"ABCD\"", "      float 1.3563156e-19",
             "    }", "  }",
         })},
    };
    // The same comparison as above, with Exact set.
    for (const TDecodeCase& c : cases) EXPECT_EQ(Decoded(c.data, true), c.text) << c.name;
}

TEST(IffDecoder, ExactModeNotesWhatCannotBeRebuilt) {
    // Layout: the FORM header takes 12 bytes, the ODDS chunk 8 + 3 plus one pad byte, then SUB_
    // with its 12-byte header and an 8-byte empty chunk, for 44 bytes (0x2C) in all. That is why
    // trailing bytes are noted at offset 2C.
    std::string good = Form("MISN", Chunk("ODDS", "abc") + Form("SUB_", Chunk("EMPT", "")));
    std::string badPad = good;
    // 12 + 8 + 3 = 23 = 0x17, which is the pad byte after the odd-sized "abc".
    badPad[12 + 8 + 3] = 'x';
    std::string tooLong = Form("MISN", Chunk("VERS", Le32(1)));
    // Byte 7 is the low byte of the big-endian size. The real size is 4 + 8 + 4 = 16; 20 puts the
    // claimed end at 8 + 20 = 28 = 0x1C.
    tooLong[7] = 20;  // the form claims 4 bytes more than it holds
    std::string overlapping = Form("OUTR", Form("INNR", Chunk("DATA", Le32(1))));
    // The inner form starts at 12 (0xC) and its 12-byte header ends at 24, which is exactly the
    // outer end 8 + 16. Its own contents therefore run past the outer form.
    overlapping[7] = 16;  // the outer form ends right after the inner form's header
    struct Case {
        const char* name;
        std::string data;
        std::vector<std::string> notes;
    };
    // The odd-size case claims 15, which counts "MISN" and the chunk without the chunk's pad byte.
    const Case cases[] = {
        {"a well-formed file", good, {}},
        {"bytes after the last element", good + std::string(4, '\0'), {"bytes after the last element at offset 2C"}},
        {"a pad byte that is not zero", badPad, {"a pad byte that is missing or not zero at offset 17"}},
        {"a form longer than its contents", tooLong,
         {"a form size that does not match its contents, ending at offset 1C"}},
        {"a form running past the form it is in", overlapping,
         {"a form that runs past the end of the form it is in at offset C"}},
        {"a chunk outside every form", Chunk("VERS", Le32(1)), {"a chunk outside every form at offset 0"}},
        {"a form id without text", Form(std::string("\x01\x02\x03\x04"), ""), {"a form id that has no text at offset 0"}},
        {"a form of odd size", "FORM" + Be32(15) + "MISN" + Chunk("ODDS", "abc"), {"a form of odd size at offset 0"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> notes;
        Decoded(c.data, true, &notes);
        // The notes are compared as a whole list, so a well-formed file must give no note at all.
        EXPECT_EQ(notes, c.notes) << c.name;
    }
    // A side file that lies where the text cannot name it.
    TTestDir dir;
    // The quote in this directory name cannot appear in a quoted file path. A limit of 4 pushes
    // the 6-byte chunk into a side file named from its id and its offset C.
    const std::string sideDir = dir.Path() + "say \"hi\"/";
    std::filesystem::create_directories(sideDir);
    TIffDecodeSettings settings;
    settings.Exact = true;
    settings.MaxDecodeSize = 4;
    settings.SideFileDir = sideDir;
    std::vector<std::string> notes;
    DecodeIff(Form("MISN", Chunk("BIGC", "123456")), "x.iff", settings, &notes);
    EXPECT_EQ(notes, std::vector<std::string>{"a side file path that cannot be written in quotes: " + sideDir + "_BIGC_C"});
}

// Each case must throw a std::runtime_error whose message matches exactly. Offsets are in hex; for
// example, the data after a chunk header at C starts at 0x14, so a 4-byte body ends the file at
// 0x18.
TEST(IffDecoder, BadInputGivesOneClearError) {
    struct Case {
        const char* name;
        std::string data;
        const char* message;
    };
    const Case cases[] = {
        {"form header cut short", "FORM\0\0", "EIffReader_ErrorInForm: Error in Form \"FORM\" at offset 0"},
        {"chunk header cut short", Form("MISN", "VERS\0\0"), "EIffReader_ErrorInChunk: Error in Chunk \"VERS\" at offset C"},
        {"values past the end", Form("MISN", "VERS" + Be32(100) + "abcd"), "Read beyond end of file at offset 18"},
        {"a byte dump past the end", Form("MISN", "CMAP" + Be32(100) + "abcd"), "Read beyond end of file at offset 18"},
        {"a side file past the end", Form("MISN", "VERS" + Be32(5000) + "abcd"), "Read beyond end of file at offset 18"},
        {"a record read past the end", Form("MISS", Chunk("DATA", Le32(1))), "Read beyond end of file at offset 18"},
    };
    TTestDir dir;
    for (const Case& c : cases) {
        TIffDecodeSettings settings;
        // The 5000-byte case is expected to take the side-file route, which writes into this
        // directory.
        settings.SideFileDir = dir.Path();
        try {
            DecodeIff(c.data, "x", settings);
            // Reaching this line means no exception was thrown, which is itself a failure.
            ADD_FAILURE() << c.name;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message) << c.name;
        }
    }
}

// Any bytes decode to text or to one of the decoder's errors, in either mode.
TEST(IffDecoder, AnyBytesDecodeOrFailCleanly) {
    // This input mixes strings, an empty form, a nested form and long chunks, so prefixes and
    // mutations reach many decoder paths.
    std::string rich =
        Form("SHIP", Chunk("BASE", Z("ship")) + Form("PSYS", "") + Form("ENGN", Chunk("POWR", std::string(24, '\1')))) +
        Form("MISS", Chunk("DATA", std::string(100, 'a')) + Chunk("TEXT", Z("abcde") + Z("x")));
    std::mt19937 random(11);
    std::vector<std::string> inputs;
    // Every prefix, from the empty string up to the whole input.
    for (std::size_t n = 0; n <= rich.size(); ++n) inputs.push_back(rich.substr(0, n));
    for (int i = 0; i < 300; ++i) {
        std::string mutated = rich;
        // The fixed seed 11 makes the four overwritten bytes the same on every run.
        for (int k = 0; k < 4; ++k) mutated[random() % mutated.size()] = static_cast<char>(random());
        inputs.push_back(mutated);
        std::string junk(random() % 64, '\0');
        // About one byte in four is zero, to imitate short ids and sizes after the "FORM" tag.
        for (char& c : junk) c = static_cast<char>(random() % 4 == 0 ? 0 : random());
        inputs.push_back("FORM" + junk);
    }
    TTestDir dir;
    for (std::size_t i = 0; i < inputs.size(); ++i)
        for (bool exact : {false, true}) {
            const std::string& input = inputs[i];
            TIffDecodeSettings settings;
            settings.Exact = exact;
            // Prefixes use a 64-byte inline limit so that cut-short long chunks, such as the
            // 100-byte DATA, take the side-file path; mutated and junk inputs use 1024.
            settings.MaxDecodeSize = i <= rich.size() ? 64 : 1024;  // side files for the cut-short copies
            settings.SideFileDir = dir.Path();
            try {
                std::string text = DecodeIff(input, "x", settings);
                // Whatever bytes came in, a text must begin with its header line.
                EXPECT_EQ(text.substr(0, 9), "IFF \"x\"\r\n");
            } catch (const EIffReader&) {
            } catch (const EIffDecoder&) {
            }
        }
}

// Deep nesting indents up to a fixed depth, so the text stays linear in the
// file even for a file of nothing but form headers.
TEST(IffDecoder, IndentationStopsGrowingAtDepth) {
    std::string nested = Chunk("VERS", Le32(1));
    for (int i = 0; i < 150; ++i) nested = Form("NEST", nested);
    std::string text = Decoded(nested);
    // 2 + 2 * 100 = 202 spaces: the indentation stops growing 100 levels below the top block,
    // although the nesting is 150 deep.
    std::string deepest(2 + 2 * 100, ' ');
    EXPECT_NE(text.find("\r\n" + deepest + "CHUNK \"VERS\"\r\n" + deepest + "{\r\n" + deepest + "  long 1\r\n"),
              std::string::npos);
    // The chunk's items sit at 204 spaces, so no line may be indented further.
    EXPECT_EQ(text.find(deepest + "   "), std::string::npos);  // items are the deepest lines
    // The outermost closing braces are at depths below the cap, so they keep their normal
    // indentation.
    EXPECT_TRUE(text.ends_with(Lines({"      }", "    }", "  }", "}"})));

    std::string headers;
    // 20000 headers of 12 bytes each, every one claiming 0xFFFFFFF0 bytes. Because the indentation
    // is capped, each header adds bounded text, which keeps the output under 60 bytes per input
    // byte.
    for (int i = 0; i < 20000; ++i) headers += "FORM" + Be32(0xFFFFFFF0) + "NEST";
    EXPECT_LT(Decoded(headers).size(), 60 * headers.size());
}

TEST(IffDecoder, LargeChunksGoToSideFiles) {
    TTestDir dir;
    std::string big(2001, 'q');
    std::string other(2001, 'r');
    TIffDecodeSettings settings;
    settings.SideFileDir = dir.Path();
    // The lambda captures settings by reference, so the limit changed later applies to later
    // calls.
    auto text = [&](const std::string& data, const char* id) {
        return DecodeIff(Form("PICT", Chunk(id, data)), "x.iff", settings);
    };
    auto expected = [&](const char* id, const std::string& file) {
        return FileText({"  FORM \"PICT\"", "  {", std::string("    CHUNK ") + id, "    {", "      // offset: C",
                         "      // size: 7D2", "      file \"" + dir.Path() + file + "\"", "    }", "  }"});
    };
    // The size line reads 7D2 = 2002, which is the 2001 bytes plus the pad byte. The file name
    // joins the id with the chunk offset C, which is 12, just after the FORM header.
    EXPECT_EQ(text(big, "BIGC"), expected("\"BIGC\"", "_BIGC_C"));
    EXPECT_EQ(ReadFileBytes(dir.Path() + "_BIGC_C"), big);  // the stored bytes, not the pad byte
    // Other bytes at the same place of another file do not replace a side file
    // that an earlier text refers to; the same bytes reuse it.
    EXPECT_EQ(text(other, "BIGC"), expected("\"BIGC\"", "_BIGC_C_1"));
    EXPECT_EQ(ReadFileBytes(dir.Path() + "_BIGC_C_1"), other);
    EXPECT_EQ(text(big, "BIGC"), expected("\"BIGC\"", "_BIGC_C"));
    // An id that is no plain file name gives its hex digits.
    EXPECT_EQ(text(big, "\x01/ab"), expected("$62612F01", "_62612F01_C"));
    // At the limit a chunk stays inline.
    settings.MaxDecodeSize = 2002;
    // A limit of 2002 equals the padded size shown above, so the chunk stays inline.
    EXPECT_EQ(text(big, "BIGC").find("file"), std::string::npos);
}

TEST(IffDecoder, SideFilesLiveInThePrivateTempDir) {
    TTestDir dir;
    // With no SideFileDir set, the side file goes to TempDir(). The 1026-byte chunk is expected to
    // exceed the default limit.
    TScopedEnv tmp("TMPDIR", dir.Path());
    std::string text = Decoded(Form("PICT", Chunk("BIGC", std::string(1026, 'q'))));
    std::string expectedPath = TempDir() + "_BIGC_C";
    // The private temp dir must lie under the TMPDIR set above.
    EXPECT_EQ(expectedPath.rfind(dir.Path(), 0), 0u);
    EXPECT_NE(text.find("file \"" + expectedPath + "\""), std::string::npos) << text;
}

TEST(IffDecoder, FilesAndTheirNames) {
    TTestDir dir;
    std::string input = dir.Write("m.iff", Form("MISN", Chunk("VERS", Le32(3))));
    // Decode writes the text to the output path, and the IFF header line names the input path.
    Decode(input, input + ".pas", 1024);
    EXPECT_EQ(ReadFileBytes(input + ".pas"),
              Lines({"IFF \"" + input + "\"", "{", "  FORM \"MISN\"", "  {", "    CHUNK \"VERS\"", "    {", "      long 3",
                     "    }", "  }", "}"}));
    EXPECT_TRUE(IsBinaryIff("FORM"));
    EXPECT_FALSE(IsBinaryIff("FOR"));
    // Only the exact 4 bytes "FORM" count; case matters, and shorter input is refused.
    EXPECT_FALSE(IsBinaryIff("form...."));
    EXPECT_THROW(DecodeIffFile(dir.Path() + "missing.iff", {}), EPlatform);
}

}  // namespace
}  // namespace vexmar
