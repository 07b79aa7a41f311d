#include "decoder/DecodeCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "iff/IffTesting.h"
#include "iffsource/IffCompiler.h"
#include "platform/Files.h"
#include "platform/TestDir.h"

namespace vexmar {
namespace {

using namespace fixture;
using namespace std::string_literals;

const char* const kSuggestion = "; decode with -x for an exact text";

// Decodes in either mode and checks the text against the file.
std::string Warning(const std::string& file, bool exact, const std::string& sideFileDir) {
    TIffDecodeSettings settings;
    settings.Exact = exact;
    settings.SideFileDir = sideFileDir;
    return DecodeCheckWarning(CheckDecodedText(DecodeIff(file, "x.iff", settings), file), exact);
}

TEST(DecodeCheck, WarnsWhereTheTextLosesBytes) {
    const std::string exactFile =
        Form("MISN", Chunk("VERS", Le32(5)) + Chunk("NAME", Z("abcdef")) + Form("SUB_", Chunk("EMPT", "")));
    const std::string differs = "the text does not rebuild the same bytes: the first difference is at offset ";
    struct Case {
        const char* name;
        std::string file;
        std::string warning;       // default mode, without the suggestion; empty: none
        std::string exactWarning;  // -x
    };
    const Case cases[] = {
        {"values that guess right", exactFile, "", ""},
        {"a large chunk through its side file", Form("PICT", Chunk("BIGC", std::string(2001, 'q'))), "", ""},
        {"version bytes 2 1 0 1 print as float 0.0", Form("MISN", Chunk("VERS", "\x02\x01\x00\x01"s) + Chunk("NEXT", "")),
         differs + "14, in chunk \"VERS\" at offset C", ""},
        // The chunk's size field differs first; the outer form's size, which
        // only follows from it, does not count.
        {"trailing bytes of fewer than 4 are dropped",
         Form("MISN", Chunk("VERS", Le32(5)) + Form("SUB_", Chunk("TAIL", Le32(7) + "ab"))),
         differs + "2B, in chunk \"TAIL\" at offset 24 (it builds 48 bytes, the file has 50)", ""},
        {"a chunk id printed as hex", Form("MISN", Chunk(0x56A0F92F, Le32(0x3F800001))),
         differs + "14, in chunk $56A0F92F at offset C", ""},
        {"bytes after the last element", exactFile + std::string(4, '\0'),
         differs + "3C, outside every element (it builds 60 bytes, the file has 64)",
         differs + "3C, outside every element (it builds 60 bytes, the file has 64)"},
    };
    TTestDir dir;
    for (const Case& c : cases) {
        EXPECT_EQ(Warning(c.file, false, dir.Path()), c.warning.empty() ? "" : c.warning + kSuggestion) << c.name;
        EXPECT_EQ(Warning(c.file, true, dir.Path()), c.exactWarning) << c.name;
    }
}

TEST(DecodeCheck, TextsThatDoNotBuildTheFile) {
    TDecodeCheck check = CheckDecodedText("IFF \"x\" { FORM \"MISN\" { CHUNK \"VERS\" { long 1 } } }", Form("MISN", ""));
    EXPECT_EQ(DecodeCheckWarning(check, true),
              "the text does not rebuild the same bytes: the first difference is at offset C, at the end of the file "
              "(it builds 24 bytes, the file has 12)");

    check = CheckDecodedText("IFF \"x\" { FORM \"MISN\" { CHUNK \"VERS\" { long x } } }", "FORM");
    EXPECT_FALSE(check.Same);
    EXPECT_EQ(DecodeCheckWarning(check, true), "the text does not build: [error] line 1: x is not a valid integer value.");
    // A missing side file is one too: nothing is built in its place.
    check = CheckDecodedText("IFF \"x\" { FORM \"PICT\" { CHUNK \"BIGC\" { file \"/nonexistent/_BIGC_C\" } } }", "FORM");
    EXPECT_EQ(check.BuildError, "[error] line 1: Couldn't find file /nonexistent/_BIGC_C");
}

// The error of the whole text, compiled as it is.
std::string WholeTextError(std::string_view text) {
    try {
        TIffCompiler compiler;
        compiler.OnOutput = [](const std::string&, const std::string&) {};
        compiler.CompileText(text);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// A text long enough that the check first tries its start: a chunk of
// 60,000 value lines, some of them replaced.
std::string LongText(const std::vector<std::pair<std::size_t, std::string>>& replaced) {
    std::vector<std::string> lines = {"IFF \"x.iff\"", "{", "  FORM \"MISN\"", "  {", "    CHUNK \"DATA\"", "    {"};
    lines.resize(lines.size() + 60000, "      long 7");
    for (const auto& [at, line] : replaced) lines[at] = line;
    for (const char* end : {"    }", "  }", "}"}) lines.push_back(end);
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// The start of a text tells its build error only where the rest cannot change
// it; everywhere the check reports what the whole text gives.
TEST(DecodeCheck, ALongTextFailsAsAWhole) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::size_t, std::string>> replaced;
    };
    std::vector<Case> cases = {
        {"a quote left open after the error", {{10, "      cstring \" !\"#$%&'()*<\""}}},
        {"a string that closes far on", {{10, "      cstring \"abc"}, {30000, "      long 1\""}}},
        {"a string that never closes", {{10, "      cstring \"abc"}}},
        {"a comment that closes far on", {{10, "      /* long 1"}, {30000, "      */"}}},
        {"a line number set by the text", {{8, "      ##00001 long 1"}, {20, "      long x"}}},
        {"an error far on", {{50000, "      long x"}}},
        {"no error", {}},
    };
    // Errors and open strings around the end of the first part tried.
    for (std::size_t at = 4670; at < 4700; at += 3) {
        cases.push_back({"an error near the cut", {{at, "      long x"}}});
        cases.push_back({"a string opened near the cut", {{at, "      cstring \"abc"}}});
        cases.push_back({"an error after a string opened near the cut", {{at, "      cstring \"a"}, {at + 2, "\" long x"}}});
    }
    for (const Case& c : cases) {
        const std::string text = LongText(c.replaced);
        ASSERT_GT(text.size(), std::size_t{8} << 16);
        const std::string error = WholeTextError(text);
        const std::string at = c.replaced.empty() ? "" : std::to_string(c.replaced[0].first);
        const TDecodeCheck check = CheckDecodedText(text, "FORM");
        EXPECT_EQ(check.BuildError, error) << c.name << " " << at;
        EXPECT_EQ(check.Same, false) << c.name << " " << at;
    }
}

// The check builds in memory: no output file, no temporary text.
TEST(DecodeCheck, WritesNoFile) {
    TTestDir dir;
    TScopedEnv tmp("TMPDIR", dir.Path() + "tmp");
    std::string file = Form("MISN", Chunk("VERS", "\x02\x01\x00\x01"s));
    EXPECT_FALSE(CheckDecodedText("IFF \"" + dir.Path() + "out.mis\" { FORM \"MISN\" { } }", file).Same);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(DecodeCheck, ElementAtOffset) {
    // MISN form 0..2D: VERS at C (data 14..17), SUB_ form at 18 (header to 23),
    // ODD_ chunk at 24 (data 2C, pad byte 2D).
    const std::string file = Form("MISN", Chunk("VERS", Le32(1)) + Form("SUB_", Chunk("ODD_", "a")));
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "form \"MISN\" at offset 0"},    {0xB, "form \"MISN\" at offset 0"}, {0xC, "chunk \"VERS\" at offset C"},
        {0x17, "chunk \"VERS\" at offset C"}, {0x1B, "form \"SUB_\" at offset 18"}, {0x24, "chunk \"ODD_\" at offset 24"},
        {0x2D, "chunk \"ODD_\" at offset 24"}, {0x2E, ""},                         {-1, ""},
    };
    for (auto [offset, element] : cases) EXPECT_EQ(ElementAtOffset(file, offset), element) << offset;
    EXPECT_EQ(ElementAtOffset(std::string(8, '\0'), 2), "");
}

TEST(DecodeCheck, FirstDifference) {
    const std::string file = Form("MISN", Chunk("VERS", Le32(1)));
    struct Case {
        const char* name;
        std::string built;
        std::int64_t offset;
    };
    const Case cases[] = {
        {"equal", file, -1},
        {"longer", file + "xx", 0x18},
        {"shorter", file.substr(0, 20), 0x14},  // the chunk is cut short
        {"another form type", Form("MISX", Chunk("VERS", Le32(1))), 0xB},
        {"only the form size", "FORM" + Be32(99) + file.substr(8), 7},
        {"not IFF at all", "junk", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(FirstDifference(file, c.built), c.offset) << c.name;
}

}  // namespace
}  // namespace vexmar
