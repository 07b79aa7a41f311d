/*
 * Checks that TCompData links a unit's collected lists into the exact IFF source text of each unit
 * kind, comparing whole expected texts whose line ends are converted to CR LF. Each test fills the
 * public lists directly, builds settings from a TLinkFixture, and calls Generate once, since
 * Generate adds the dummy flag and the default kill board entry. Besides the text, the tests check
 * what Generate leaves behind: the flag and name lists, the shared kill board, the errors passed
 * to the Error routine, and the line origins in LinkedLines. The last tests cover AddIffUnit,
 * PackCodeOrigins against unpacked origins, and JoinLines together with SplitLines.
 */
#include "compiler/CompData.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace vexmar {
namespace {

// Expected texts are written with "\n"; generated text ends every line in CR LF.
std::string Crlf(std::string_view text) {
    // Puts a '\r' before every '\n', so "a\nb\n" becomes "a\r\nb\r\n"; a '\r' already in the text
    // is copied unchanged.
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Owns the room list, kill board, flag values and error log that the settings point to or capture
// through this, so a fixture must outlive every Generate call made with its settings. Rooms starts
// with "cerberus.rom", which every expected mission text writes as its first ROOM form.
struct TLinkFixture {
    TStringList Rooms{"cerberus.rom"};
    TStringList KillBoard;
    std::map<std::string, std::int32_t> Values;
    std::vector<std::string> Errors;

    TLinkSettings Settings(TUnitKind kind, std::string name, std::string outputPath = "") {
        TLinkSettings s;
        s.UnitKind = kind;
        s.UnitName = std::move(name);
        s.OutputPath = std::move(outputPath);
        s.Rooms = &Rooms;
        s.KillBoard = &KillBoard;
        // Names missing from Values give 0, so only flags given a value here get a nonzero initial
        // value, as "Alpha" set to -7 gives "long -7" under FLGS.
        s.FlagValue = [this](const std::string& flag) {
            auto it = Values.find(flag);
            return it == Values.end() ? 0 : it->second;
        };
        // Errors are collected rather than thrown, so Generate goes on past an unknown kind and
        // its returned text can still be compared.
        s.Error = [this](const std::string& text) { Errors.push_back(text); };
        return s;
    }
};

// Twelve lines per objective; the NUMO count in the expected texts is the line count divided by
// 12, so 24 lines give "long 2".
TStringList ObjectiveLines(int objectives) {
    TStringList lines;
    for (int i = 0; i < objectives * 12; ++i) lines.push_back("line" + std::to_string(i));
    return lines;
}

// A full mission: GfProc and MainProc each add one PROP between the two type properties, each flag
// is written as its crc32 plus the fixed long and its value, and the five names are written into
// CRCS as crc32 values first, then as strings. The output path is put before the unit name, and
// ".mis" is added.
TEST(CompDataTest, MissionWithFlagsCodeObjectsAndProcs) {
    TLinkFixture f;
    f.Rooms.push_back("Hangar.rom");
    f.Values["Alpha"] = -7;
    TCompData data;
    data.NameList = {"_ObjType_DO_NOT_MODIFY", "FLO_Main", "Alpha", "Main", "\"Ship A\""};
    data.FlagList = {"Alpha", "_s_Main_1"};
    data.CodeLines = {"FUNC Main 0", "  movc v0 1"};
    data.ObjectLines = {"FORM \"OBJ_\"", "{", "}"};
    data.GfProc = "Init";
    data.MainProc = "Main";
    TLinkSettings s = f.Settings(ukMission, "Mis1", "out/Dir/");
    s.SectorName = "Vega.sec";

    const std::string expected = Crlf(R"(IFF "out/Dir/Mis1.mis"
{
  FORM "MISN"
  {
    CHUNK "VERS"
    {
      byte[4] 2, 1, 0, 1
      long 361
      long 1
      long 1
      long 1
      long 0
      long 0
    }
    FORM "PLST"
    {
      FORM "PROP"
      {
        CHUNK $56A0F92F // OBJ_PROP_TYPE
        {
          long 16
        }
      }
      FORM "PROP"
      {
        CHUNK $59F32AC2
        {
          cstring "Init"
        }
      }
      FORM "PROP"
      {
        CHUNK $164A8982
        {
          cstring "Main"
        }
      }
      FORM "PROP"
      {
        CHUNK $56A0F92F // OBJ_PROP_TYPE
        {
          long 16
        }
      }
    }
    CHUNK "FLGS"
    {
      crc32 Alpha
      long $EB1003A3
      long -7
      crc32 _s_Main_1
      long $EB1003A3
      long 0
    }
    CHUNK "FUNC"
    {
      WCP_ASM
      {
        FUNC Main 0
          movc v0 1
      }
    }
    FORM "SCTR"
    {
      CHUNK "ID__"
      {
        cstring "Vega.sec"
      }
      FORM "OBJS"
      {
        FORM "OBJ_"
        {
        }
      }
    }
    FORM "ROOM"
    {
      CHUNK "ID__"
      {
        cstring "cerberus.rom"
      }
    }
    FORM "ROOM"
    {
      CHUNK "ID__"
      {
        cstring "Hangar.rom"
      }
    }
  }
  FORM "EDTR"
  {
    CHUNK "CRCS"
    {
      long 5
      crc32 _ObjType_DO_NOT_MODIFY
      crc32 FLO_Main
      crc32 Alpha
      crc32 Main
      crc32 "Ship A"
      cstring _ObjType_DO_NOT_MODIFY
      cstring FLO_Main
      cstring Alpha
      cstring Main
      cstring "Ship A"
    }
  }
}
)");
    // Generate leaves the lists in place, and a non-empty FlagList gets no dummy flag, so all
    // three sizes stay as they were set.
    EXPECT_EQ(data.Generate(s), expected);
    EXPECT_EQ(data.FlagList.size(), 2u);
    EXPECT_EQ(data.NameList.size(), 5u);
    EXPECT_EQ(data.CodeLines.size(), 2u);
    EXPECT_TRUE(f.KillBoard.empty());  // no objectives: the kill board is untouched
    EXPECT_TRUE(f.Errors.empty());
}

// No globals, no code, no procs, no objects, no output path: the dummy flag is
// written and listed, the property list holds just the two type properties.
TEST(CompDataTest, BareMission) {
    // Only the two type names are given, so the dummy flag is the third entry of CRCS, after the
    // names that were already there.
    TLinkFixture f;
    TCompData data;
    data.NameList = {"_ObjType_DO_NOT_MODIFY", "FLO_Main"};
    const std::string expected = Crlf(R"(IFF "m.mis"
{
  FORM "MISN"
  {
    CHUNK "VERS"
    {
      byte[4] 2, 1, 0, 1
      long 361
      long 1
      long 1
      long 1
      long 0
      long 0
    }
    FORM "PLST"
    {
      FORM "PROP"
      {
        CHUNK $56A0F92F // OBJ_PROP_TYPE
        {
          long 16
        }
      }
      FORM "PROP"
      {
        CHUNK $56A0F92F // OBJ_PROP_TYPE
        {
          long 16
        }
      }
    }
    CHUNK "FLGS"
    {
      crc32 must_have_at_least_one_flag
      long $EB1003A3
      long 0
    }
    CHUNK "FUNC"
    {
      WCP_ASM
      {
      }
    }
    FORM "SCTR"
    {
      CHUNK "ID__"
      {
        cstring "e.sec"
      }
      FORM "OBJS"
      {
      }
    }
    FORM "ROOM"
    {
      CHUNK "ID__"
      {
        cstring "cerberus.rom"
      }
    }
  }
  FORM "EDTR"
  {
    CHUNK "CRCS"
    {
      long 3
      crc32 _ObjType_DO_NOT_MODIFY
      crc32 FLO_Main
      crc32 must_have_at_least_one_flag
      cstring _ObjType_DO_NOT_MODIFY
      cstring FLO_Main
      cstring must_have_at_least_one_flag
    }
  }
}
)");
    // An empty output path leaves the file name bare: "m.mis".
    EXPECT_EQ(data.Generate(f.Settings(ukMission, "m")), expected);
    EXPECT_EQ(data.FlagList, TStringList{"must_have_at_least_one_flag"});
}

// The searched text runs from the PLST opening to the start of FLGS, so a match proves that a
// single proc puts exactly its own PROP between the two type properties and nothing else.
TEST(CompDataTest, OneProcCommandAddsOneProperty) {
    const std::string typeProp =
        "      FORM \"PROP\"\r\n      {\r\n        CHUNK $56A0F92F // OBJ_PROP_TYPE\r\n"
        "        {\r\n          long 16\r\n        }\r\n      }\r\n";
    auto prop = [](std::string chunk, std::string value) {
        return "      FORM \"PROP\"\r\n      {\r\n        CHUNK " + chunk + "\r\n        {\r\n"
               "          cstring \"" + value + "\"\r\n        }\r\n      }\r\n";
    };
    struct Case {
        std::string GfProc, MainProc, Props;
    } cases[] = {
        {"G", "", prop("$59F32AC2", "G")},
        {"", "M", prop("$164A8982", "M")},
    };
    for (const Case& c : cases) {
        TLinkFixture f;
        TCompData data;
        data.GfProc = c.GfProc;
        data.MainProc = c.MainProc;
        std::string text = data.Generate(f.Settings(ukMission, "m"));
        std::string list = "    FORM \"PLST\"\r\n    {\r\n" + typeProp + c.Props + typeProp +
                           "    }\r\n    CHUNK \"FLGS\"\r\n";
        EXPECT_NE(text.find(list), std::string::npos) << c.GfProc << c.MainProc;
    }
}

// A sector uses the MED_ template with type 30 and the Background setting as its space background,
// has no FLGS or FUNC chunks, and writes ExtraText after the closing brace of the IFF block.
TEST(CompDataTest, Sector) {
    TLinkFixture f;
    TCompData data;
    data.NameList = {"_ObjType_DO_NOT_MODIFY", "Nav1"};
    data.ObjectLines = {"FORM \"OBJ_\"", "{", "}"};
    data.ExtraText = {"// tail"};
    TLinkSettings s = f.Settings(ukSector, "Sec", "o/");
    s.Background = 12;
    const std::string expected = Crlf(R"(IFF "o/Sec.sec"
{
  FORM "MED_"
  {
    CHUNK "VERS"
    {
      long 92417
      long 256
      long 256
      long 256
      long 0
      long 0
    }
    FORM "PLST"
    {
      FORM "PROP"
      {
        CHUNK $56A0F92F // OBJ_PROP_TYPE
        {
          long 30
        }
      }
      FORM "PROP"
      {
        CHUNK $A971779D // OBJ_PROP_SPACE_BACKGROUND
        {
          long 12
        }
      }
    }
      FORM "OBJS"
      {
        FORM "OBJ_"
        {
        }
      }
  }
  FORM "EDTR"
  {
    CHUNK "CRCS"
    {
      long 2
      crc32 _ObjType_DO_NOT_MODIFY
      crc32 Nav1
      cstring _ObjType_DO_NOT_MODIFY
      cstring Nav1
    }
  }
}
// tail
)");
    EXPECT_EQ(data.Generate(s), expected);
    EXPECT_TRUE(data.FlagList.empty());  // a sector has no flags, not even the dummy
}

// A series gets the dummy flag too, but its name table is written before it.
TEST(CompDataTest, SeriesWithoutGlobals) {
    // The series PLST holds only the "MCP" property even though MainProc is empty. CRCS counts 1
    // because the names are written before the dummy flag is appended to NameList.
    TLinkFixture f;
    TCompData data;
    data.NameList = {"FLO_Main"};
    data.CodeLines = {"FUNC FLO_Main 0"};
    const std::string expected = Crlf(R"(IFF "s.srs"
{
  FORM "SERS"
  {
    CHUNK "VERS"
    {
      byte[4] 2, 1, 0, 1
      long 361
      long 1
      long 1
      long 1
      long 0
      long 0
    }
    FORM "PLST"
    {
      FORM "PROP"
      {
        CHUNK $164A8982
        {
          cstring "MCP"
        }
      }
    }
    CHUNK "FLGS"
    {
      crc32 must_have_at_least_one_flag
      long $EB1003A3
      long 0
    }
    CHUNK "FUNC"
    {
      WCP_ASM
      {
        FUNC FLO_Main 0
      }
    }
  }
  FORM "EDTR"
  {
    CHUNK "CRCS"
    {
      long 1
      crc32 FLO_Main
      cstring FLO_Main
    }
  }
}
)");
    EXPECT_EQ(data.Generate(f.Settings(ukSeries, "s")), expected);
    EXPECT_EQ(data.FlagList, TStringList{"must_have_at_least_one_flag"});
    // The dummy flag is still appended to NameList after the text is made, as the second entry.
    EXPECT_EQ(data.NameList, (TStringList{"FLO_Main", "must_have_at_least_one_flag"}));
}

// The fixed PLTS block that every expected objectives block carries between MOBJ and KLBD; its
// numbers are compared as written.
const char* const kPilotLists = R"(    FORM "PLTS"
    {
      CHUNK "SQDN"
      {
        long 2
        long 1
        long 4
        long 6
        long 10
        long 12
        long 13
        long 16
        long 22
        long 27
        long 29
        long 31
        long 33
        long 34
        long 36
        long 41
        long 42
        long 43
        long 44
        long 45
        long 48
        long 52
        long 56
        long 57
        long 61
        long 62
        long 65
        long 70
        long 71
        long 138
        long 139
        long 141
        long 145
        long 146
        long 148
      }
      CHUNK "SQDN"
      {
        long 1
      }
      CHUNK "SQDN"
      {
        long 4
        long 107
        long 108
        long 109
        long 110
        long 112
        long 113
        long 114
        long 115
        long 116
      }
    }
)";

// With objective lines, a second IFF block named output path, unit name and ".iff" follows the
// closed .mis block. It holds NAME from MissionNameId, MOBJ with NUMO and the objective lines, the
// pilot lists and the kill board, and ExtraText comes after it.
TEST(CompDataTest, ObjectivesBlockFollowsTheMissionAndPrecedesExtraText) {
    TLinkFixture f;
    TCompData data;
    data.ObjectiveLines = ObjectiveLines(2);
    data.ExtraText = {"IFF \"x.iff\"", "{", "}"};
    TLinkSettings s = f.Settings(ukMission, "Op", "out/");
    s.MissionNameId = 42;
    std::string objectives;
    for (const std::string& line : data.ObjectiveLines) objectives += "      " + line + "\n";
    const std::string expected = Crlf(R"(IFF "out/Op.iff"
{
  FORM "MISN"
  {
    CHUNK "NAME"
    {
      long 42
    }
    FORM "MOBJ"
    {
      CHUNK "NUMO"
      {
        long 2
      }
)" + objectives + "    }\n" + kPilotLists + R"(    FORM "KLBD"
    {
      CHUNK "PLST"
      {
        long 1
      }
    }
  }
}
IFF "x.iff"
{
}
)");
    std::string text = data.Generate(s);
    // Only the text from the .iff block on is compared whole; the part before it is checked only
    // for how it ends.
    std::size_t start = text.find("IFF \"out/Op.iff\"");
    ASSERT_NE(start, std::string::npos);
    EXPECT_EQ(text.substr(start), expected);
    EXPECT_TRUE(text.substr(0, start).ends_with("  }\r\n}\r\n"));  // the .mis block is closed
    // The empty shared kill board receives the default entry "1", the same entry written into
    // KLBD.
    EXPECT_EQ(f.KillBoard, TStringList{"1"});
}

// A non-empty kill board is written as given, while 11 objectives (132 lines) with an empty board
// give NUMO 11 and the default "1". The last objective line, numbered Objectives*12-1, is followed
// directly by the closing brace of MOBJ.
TEST(CompDataTest, KillBoardAndObjectiveCount) {
    struct Case {
        int Objectives;
        TStringList Board;
        std::string Numo, Written;
    } cases[] = {
        {1, {"3", "-1"}, "        long 1\r\n", "        long 3\r\n        long -1\r\n"},
        {11, {}, "        long 11\r\n", "        long 1\r\n"},
    };
    for (const Case& c : cases) {
        TLinkFixture f;
        f.KillBoard = c.Board;
        TCompData data;
        data.ObjectiveLines = ObjectiveLines(c.Objectives);
        std::string text = data.Generate(f.Settings(ukMission, "m"));
        EXPECT_NE(text.find("CHUNK \"NUMO\"\r\n      {\r\n" + c.Numo), std::string::npos);
        EXPECT_NE(text.find("      line" + std::to_string(c.Objectives * 12 - 1) + "\r\n    }\r\n"),
                  std::string::npos);
        EXPECT_NE(text.find("CHUNK \"PLST\"\r\n      {\r\n" + c.Written + "      }\r\n"),
                  std::string::npos);
    }
}

// With no shared lists, the default kill board entry is still written, and no ROOM forms appear.
TEST(CompDataTest, KillBoardWithoutSharedList) {
    TLinkFixture f;
    TCompData data;
    data.ObjectiveLines = ObjectiveLines(1);
    TLinkSettings s = f.Settings(ukMission, "m");
    s.KillBoard = nullptr;
    s.Rooms = nullptr;
    std::string text = data.Generate(s);
    EXPECT_NE(text.find("CHUNK \"PLST\"\r\n      {\r\n        long 1\r\n      }\r\n"),
              std::string::npos);
    EXPECT_EQ(text.find("FORM \"ROOM\""), std::string::npos);
}

// No objective lines: no .iff block, no pilot lists or KLBD, and the kill board is left untouched.
TEST(CompDataTest, MissionWithoutObjectivesHasNoIffBlock) {
    TLinkFixture f;
    TCompData data;
    std::string text = data.Generate(f.Settings(ukMission, "m"));
    EXPECT_EQ(text.find(".iff"), std::string::npos);
    EXPECT_EQ(text.find("PLTS"), std::string::npos);
    EXPECT_EQ(text.find("KLBD"), std::string::npos);
    EXPECT_TRUE(f.KillBoard.empty());
}

// Kinds without a template of their own give just their ExtraText; an
// impossible kind is reported and gives its ExtraText as well.
TEST(CompDataTest, KindsWithoutTemplate) {
    // Unit, project and iff kinds return just their ExtraText joined with CR LF, and an empty line
    // still gets its CR LF. Kinds 9 and -1 report "unknown unit type: N" and return ExtraText too.
    // FlagList stays empty in every case, so the dummy flag belongs only to the mission and series
    // templates.
    struct Case {
        int Kind;
        TStringList Extra;
        std::string Text, Error;
    } cases[] = {
        {ukUnit, {}, "", ""},
        {ukProject, {}, "", ""},
        {ukIff, {}, "", ""},
        {ukProject, {"IFF \"a\"", "{", "}"}, "IFF \"a\"\r\n{\r\n}\r\n", ""},
        {ukUnit, {""}, "\r\n", ""},
        {9, {}, "", "unknown unit type: 9"},
        {-1, {"x"}, "x\r\n", "unknown unit type: -1"},
    };
    for (const Case& c : cases) {
        TLinkFixture f;
        TCompData data;
        data.ExtraText = c.Extra;
        data.NameList = {"FLO_Main"};
        EXPECT_EQ(data.Generate(f.Settings(static_cast<TUnitKind>(c.Kind), "u")), c.Text) << c.Kind;
        EXPECT_EQ(f.Errors, c.Error.empty() ? TStringList{} : TStringList{c.Error}) << c.Kind;
        EXPECT_TRUE(data.FlagList.empty());
    }
}

// An Error routine that throws makes the exception leave Generate with the reported text. With no
// Error routine, the same kind gives an empty text and no exception.
TEST(CompDataTest, UnknownKindRaisesThroughTheErrorRoutine) {
    TCompData data;
    TLinkSettings s;
    s.UnitKind = static_cast<TUnitKind>(6);
    s.Error = [](const std::string& text) { throw std::runtime_error(text); };
    EXPECT_THROW(
        {
            try {
                data.Generate(s);
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "unknown unit type: 6");
                throw;
            }
        },
        std::runtime_error);
    s.Error = nullptr;
    EXPECT_EQ(data.Generate(s), "");
}

// Backslashes in the name become "/", and an output path keeps only the part after the name's last
// "\" or "/". CR LF, LF and a lone CR all end source lines, and each line is rejoined with CR LF.
// An empty source still gives the "// " line.
TEST(CompDataTest, IffUnit) {
    struct Case {
        std::string Name, OutputPath, Source, Text;
    } cases[] = {
        {"x.iff", "", "iff x.iff;\r\nIFF body\r\n", "IFF \"x.iff\"\r\n// iff x.iff;\r\nIFF body\r\n"},
        {"Sub\\Dir\\X.iff", "", "iff\nb\n\nc", "IFF \"Sub/Dir/X.iff\"\r\n// iff\r\nb\r\n\r\nc\r\n"},
        {"Sub\\Dir/X.iff", "/out/O/", "h\rb", "IFF \"/out/O/X.iff\"\r\n// h\r\nb\r\n"},
        {"x.iff", "o/", "", "IFF \"o/x.iff\"\r\n// \r\n"},
    };
    for (const Case& c : cases) {
        TCompData data;
        data.SourceText = c.Source;
        data.AddIffUnit(c.Name, c.OutputPath);
        TLinkFixture f;
        EXPECT_EQ(data.Generate(f.Settings(ukIff, c.Name)), c.Text) << c.Name;
    }
}

// The code's origins packed into runs trace every line of the linked text as
// the origins themselves do: across many runs, with lines of other files
// between, and for a list whose lines hold line ends (left unpacked).
TEST(CompDataTest, PackedCodeOriginsTraceTheLinkedText) {
    // Every ninth code line comes from file 1 and the rest from file 0. Three lines in a row share
    // one source line (10 + i/3), and every eleventh line has column 2, so 3000 lines make many
    // runs.
    struct Case {
        const char* name;
        std::size_t lines;
        const char* lineEnd;  // put into the code's fifth line
    } cases[] = {{"a few lines", 3, ""}, {"many runs", 3000, ""}, {"a line with a line end", 300, "\r\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCompData unpacked;
        for (std::size_t i = 0; i < c.lines; ++i) {
            const auto line = static_cast<std::int32_t>(i);
            unpacked.CodeLines.push_back("  movc v" + std::to_string(i) + (i == 4 ? c.lineEnd : "") + " 1;");
            unpacked.CodeOrigins.push_back({line % 9 == 0 ? 1 : 0, 10 + line / 3, line % 11 == 0 ? 2 : 0});
        }
        // The copy is made before packing, so both objects link identical lists and differ only in
        // how their origins are stored.
        TCompData packed = unpacked;
        packed.PackCodeOrigins();
        // A line holding its own line end keeps CodeOrigins unpacked; otherwise they move into
        // runs and CodeOrigins is emptied.
        EXPECT_EQ(packed.CodeOrigins.empty(), std::string(c.lineEnd).empty());
        TLinkFixture f;
        TLinkSettings s = f.Settings(ukMission, "m");
        s.Header = {0, 1};
        ASSERT_EQ(packed.Generate(s), unpacked.Generate(s));
        const TLineOriginRuns& want = unpacked.LinkedLines.Origins;
        const TLineOriginRuns& got = packed.LinkedLines.Origins;
        ASSERT_EQ(got.size(), want.size());
        std::size_t ofOtherFile = 0;
        for (std::size_t i = 0; i < want.size(); ++i) {
            ASSERT_TRUE(got[i].FileIndex == want[i].FileIndex && got[i].Line == want[i].Line &&
                        got[i].Column == want[i].Column)
                << "line " << i;
            ofOtherFile += got[i].FileIndex == 1;
        }
        // (lines + 8) / 9 counts the i below lines with i % 9 == 0: 3 gives 1, 300 gives 34, 3000
        // gives 334.
        EXPECT_EQ(ofOtherFile, (c.lines + 8) / 9) << "every code line of the other file is traced to it";
    }
}

// Each of CR LF, LF and CR ends one line, and a final line end makes no empty last line. So
// "a\n\rb" has an empty middle line, and "a\r\r\n" ends with an empty line. JoinLines writes CR LF
// after every line and turns an empty list into "".
TEST(CompDataTest, JoinAndSplitLines) {
    struct Case {
        std::string Text;
        TStringList Lines;
        std::string Joined;
    } cases[] = {
        {"", {}, ""},
        {"a", {"a"}, "a\r\n"},
        {"a\r\n", {"a"}, "a\r\n"},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}, "a\r\nb\r\nc\r\nd\r\n"},
        {"\r\n\r\n", {"", ""}, "\r\n\r\n"},
        {"a\n\rb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
        {"\r", {""}, "\r\n"},
        {"a\r\r\n", {"a", ""}, "a\r\n\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitLines(c.Text), c.Lines) << c.Text;
        EXPECT_EQ(JoinLines(c.Lines), c.Joined) << c.Text;
    }
}

}  // namespace
}  // namespace vexmar
