/*
 * Tests for TIffStringList: the exact bytes SaveToFile writes and loading them back, how the TEXT
 * chunk is split into strings, and which reader errors damaged files raise while the list stays as
 * it was. They also cover IndexOf against FindString. LanguageFile builds the test files in memory
 * and can leave out the LANG form, the INFO chunk or the TEXT chunk.
 */
#include "iff/IffStrings.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "iff/IffReader.h"
#include "iff/IffTesting.h"
#include "iff/IffWriter.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TestDir.h"

namespace vexmar {
namespace {

using namespace std::string_literals;

using fixture::Be32;
using fixture::Le32;

// A string file whose TEXT chunk holds `text` exactly.
std::string LanguageFile(std::string_view text, bool withLang = true, bool withInfo = true, bool withText = true) {
    // Each INFO text is written as 4 bytes, already even, so loading reads 't1' and 't2' and skips
    // one pad byte after each.
    TIffWriter w("", wmMemory);
    w.OpenForm("DATA");
    // A form type other than LANG, for the missing-form case.
    w.OpenForm(withLang ? "LANG" : "LINGO");
    if (withInfo) {
        w.OpenChunk(IffId("INFO"));
        w.Write("t1\0\0", 4);
        w.WriteLong(1);
        w.WriteLong(2);
        w.Write("t2\0\0", 4);
        w.WriteLong(3);
        // A count of 99 differs from the real one; loading uses the number of strings it reads
        // instead.
        w.WriteLong(99);
        w.CloseChunk();
    }
    if (withText) {
        w.OpenChunk(IffId("TEXT"));
        w.Write(text.data(), text.size());
        w.CloseChunk();
    }
    w.CloseForm();
    w.CloseForm();
    return w.Memory();
}

TEST(IffStringList, SaveWritesTheLayoutAndLoadsBack) {
    TTestDir dir;
    TIffStringList list;
    list.InfoText1 = "abc";  // 4 bytes with its zero: already even
    list.InfoNumber1 = 10;
    list.InfoNumber2 = -2;
    list.InfoText2 = "ab";  // 3 bytes: one more zero
    list.InfoNumber3 = 0x01020304;
    for (const char* s : {"Hello", "", "World wide", "x"}) list.Add(s);
    std::string path = dir.Path() + "strings.eng";
    list.SaveToFile(path);

    // INFO is six 4-byte fields, 24 bytes. 0xFFFFFFFE is -2 as 32 bits, and the last number is the
    // list's count, 4.
    std::string info = "abc\0"s + Le32(10) + Le32(0xFFFFFFFE) + "ab\0\0"s +
                       Le32(0x01020304) + Le32(4);
    // The empty second string is just its zero byte: 6 + 1 + 11 + 2 = 20.
    std::string text = "Hello\0\0World wide\0x\0"s;
    ASSERT_EQ(info.size(), 24u);
    ASSERT_EQ(text.size(), 20u);
    // LANG's size is 4 type bytes plus 32 for INFO and 28 for TEXT, 64. DATA's size adds its own
    // type and the 8-byte LANG header: 76.
    std::string lang = "LANG" + ("INFO" + Be32(24) + info) + ("TEXT" + Be32(20) + text);
    EXPECT_EQ(ReadFileBytes(path), "FORM" + Be32(4 + 8 + static_cast<std::uint32_t>(lang.size())) + "DATA" + "FORM" +
                                       Be32(static_cast<std::uint32_t>(lang.size())) + lang);

    TIffStringList loaded;
    loaded.LoadFromFile(path);
    EXPECT_EQ(loaded.Strings(), list.Strings());
    EXPECT_EQ(loaded.InfoText1, "abc");
    EXPECT_EQ(loaded.InfoNumber1, 10);
    EXPECT_EQ(loaded.InfoNumber2, -2);
    EXPECT_EQ(loaded.InfoText2, "ab");
    EXPECT_EQ(loaded.InfoNumber3, 0x01020304);

    // The second load adds the same four strings after the first four, so index 6 holds the second
    // 'World wide'.
    loaded.LoadFromFile(path);  // loading appends
    EXPECT_EQ(loaded.Count(), 8);
    EXPECT_EQ(loaded[6], "World wide");
    EXPECT_THROW(loaded.LoadFromFile(dir.Path() + "missing.eng"), EPlatform);
}

TEST(IffStringList, TextEndsAtTheStoredSize) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> expected;
    };
    // The 'trimmed' text is 19 bytes, an odd count, so a pad byte follows it, and the load leaves
    // that byte out. In 'one\0two', 7 bytes, the unterminated 'two' ends at the zero pad byte
    // inside the rounded size.
    const Case cases[] = {
        {"trimmed", "  padded \t\r\n\0\0last\0"s, {"padded", "", "last"}},
        {"odd data: the pad byte is no string", "a\0\0"s, {"a", ""}},
        {"even data ending in an empty string", "ab\0\0"s, {"ab", ""}},
        {"unterminated last string ends at the pad byte", "one\0two"s, {"one", "two"}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TIffStringList list;
        list.LoadFromStream(LanguageFile(c.text));
        EXPECT_EQ(list.Strings(), c.expected);
        // Every load reads INFO's 't2' after skipping the pad byte behind 't1' and the two
        // numbers.
        EXPECT_EQ(list.InfoText2, "t2");
    }
}

// The file up to two data bytes of its TEXT chunk.
std::string CutAfterText(const std::string& file) { return file.substr(0, file.find("TEXT") + 10); }

TEST(IffStringList, MissingPartsRaiseReaderErrors) {
    struct Case {
        std::string file;
        const char* message;
    };
    // The last case cuts the file two data bytes into TEXT, so 'on' has no zero byte before the
    // data ends.
    const Case cases[] = {
        {LanguageFile("a", false), "TIffReader: Form (LANG) doesn't exist!"},
        {LanguageFile("a", true, false), "TIffReader[Form: LANG]: Chunk (INFO) doesn't exist!"},
        {LanguageFile("a", true, true, false), "TIffReader[Form: LANG]: Chunk (TEXT) doesn't exist!"},
        {CutAfterText(LanguageFile("one\0two"s)), "TIffReader: Read beyond end of chunk!"},
    };
    for (const Case& c : cases) {
        TIffStringList list;
        list.Add("kept");
        list.InfoText1 = "kept";
        try {
            list.LoadFromStream(c.file);
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const EIffReader& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // Each load fails before it changes the list, so the earlier entry and INFO text stay.
        EXPECT_EQ(list.Strings(), std::vector<std::string>{"kept"});
        EXPECT_EQ(list.InfoText1, "kept");
    }
}

TEST(IffStringList, Lookups) {
    TIffStringList list;
    for (const char* s : {"Alpha Wing", "Bravo", "alpha", "Charlie Squadron"}) list.Add(s);
    struct Case {
        const char* text;
        int indexOf;
        int find;
    };
    // IndexOf needs the whole entry: 'alpha' matches entry 2 exactly, while FindString finds it
    // first inside 'Alpha Wing'. The query is not trimmed, so 'wing ' with its trailing blank
    // matches nothing.
    const Case cases[] = {
        {"alpha", 2, 0}, {"ALPHA WING", 0, 0}, {"bravo", 1, 1}, {"SQUAD", -1, 3}, {"delta", -1, -1}, {"wing ", -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(list.IndexOf(c.text), c.indexOf) << c.text;
        EXPECT_EQ(FindString(list, c.text), c.find) << c.text;
    }
    list.Add("Delta");  // entries added after a lookup are found too
    EXPECT_EQ(list.IndexOf("DELTA"), 4);

    std::string stream;
    try {
        list.SaveToStream(stream);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "TIffStringList.SaveToStream not implemented");
    }
}

}  // namespace
}  // namespace vexmar
