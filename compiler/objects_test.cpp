/*
 * Tests how object and objective declarations compile. Each case compiles a small unit through
 * TTestCompile and compares what it collects: Data.ObjectLines, Data.ObjectiveLines, NameList,
 * CodeLines, the symbol table or the error texts. A harness built with no argument halts and
 * returns the first error's text from Run. One built with false keeps going and collects every
 * error, so the same sources check both paths. Later checks call Finish, which reports what is
 * still missing at the end of the unit, such as unimplemented procedures or forward objects. The
 * last test links a mission and compiles the linked text into byte images through TIffCompiler.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "compiler/TestCompile.h"
#include "compiler/properties.h"
#include "iff/crc32.h"
#include "iffsource/IffCompiler.h"

namespace vexmar {
namespace {

using Lines = std::vector<std::string>;

// A mission unit with the given declarations after its header line.
std::string Mission(const std::string& declarations) { return "mission m;\n" + declarations; }

// Concatenates the lines, each followed by "\n", so that find can search across all the generated
// code; {"a", "b"} gives "a\nb\n".
std::string Joined(const Lines& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

// Each property keyword must map to a chunk id equal to NameHash of the paired name. The lookup
// ignores case, as "event_4" and "Brief_Name" show. WING has no table entry, which is why Property
// reports it by name before it calls FindProperty.
TEST(Objects, PropertyIdsAreTheGamesNameHashes) {
    const std::pair<const char*, const char*> cases[] = {
        {"MAIN", "FLO_Main"},        {"DEATH", "FLO_Death"},       {"EVENT_0", "FLO_Event0"},
        {"EVENT_1", "FLO_Event1"},   {"EVENT_2", "FLO_Event2"},    {"EVENT_3", "FLO_Event3"},
        {"event_4", "FLO_Event4"},   {"EVENT_5", "FLO_Event5"},    {"EVENT_6", "FLO_Event6"},
        {"EVENT_7", "FLO_Event7"},   {"COLOR", "BriefingData"},    {"Brief_Name", "BriefingName"},
    };
    for (const auto& [keyword, gameName] : cases) {
        const TProperty* p = FindProperty(keyword);
        ASSERT_NE(p, nullptr) << keyword;
        EXPECT_EQ(p->Id, NameHash(gameName)) << keyword;
    }
    EXPECT_EQ(kObjPropTypeId, NameHash("_ObjType_DO_NOT_MODIFY"));
    EXPECT_EQ(FindProperty("WING"), nullptr);
    // ChunkIdText writes an id as "$" followed by eight hex digits, the same form as the "CHUNK
    // $..." lines the other tests expect.
    EXPECT_EQ(ChunkIdText(0x0164A89A), "$0164A89A");
}

// The FORM "OBJ_" text of a single object, as it stands in ObjectLines.
TEST(Objects, HeaderTypeAndName) {
    // Each case gives the TYPE text, type number and COMN name expected for one declaration. The
    // TYPE text is the type's fixed text when it has one, otherwise the OBJ model string,
    // otherwise empty, as the SHIP case without OBJ shows.
    const struct {
        const char* declaration;
        const char* typeText;
        int typeNumber;
        const char* gameName;
        // A sign written as its own token is joined to the number, so "z: + 7" is expected as "+7"
        // and "z: - 1" as "-1".
        const char* coordinates;  // the three float lines
    } cases[] = {
        {"object A(LIGHT) OBJ: \"x\"; x: 1; y: 2; z: 3; end;", "LIGHT", 3, "A", "1 2 3"},
        {"object C(camera) x: 0; y: 0; z: 0; end;", "PROGCAM", 25, "C", "0 0 0"},
        {"object S(SHIP) x: 0; y: 0; z: 0; end;", "", 20, "S", "0 0 0"},
        {"object S(Capship) obj: \"tigershark\"; x: 0; y: 0; z: 0; end;", "tigershark", 26, "S", "0 0 0"},
        {"const M = \"bigboat\"; object S(CLUSTER) OBJ: M; X: 0; Y: 0; Z: 0; END;", "bigboat", 29, "S", "0 0 0"},
        {"object S(SHIP) as \"Alpha 1\" x: 0; y: 0; z: 0; end;", "", 20, "Alpha 1", "0 0 0"},
        {"object P(NAVPOINT) x: -10.5; y: 5; z: + 7; end;", "NAVPOINT", 21, "P", "-10.5 5 +7"},
        {"object G(ghost) x: 1.5E+3; y: 16; z: - 1; end;", "GHOST", 27, "G", "1.5E+3 16 -1"},
    };
    for (const auto& c : cases) {
        TTestCompile t;
        // The halting harness returns "" only when no error was raised, so the expected lines are
        // compared only after a clean compile.
        ASSERT_EQ(t.Run(Mission(c.declaration)), "") << c.declaration;
        std::string coordinates = c.coordinates;
        Lines floats;
        // Splits the space-separated coordinates into "float" lines. std::min turns npos into the
        // size, so "1 2 3" yields "1", "2" and "3", and the loop stops with start at size + 1.
        for (std::size_t start = 0; start <= coordinates.size();) {
            const std::size_t space = std::min(coordinates.find(' ', start), coordinates.size());
            floats.push_back("    float " + coordinates.substr(start, space - start));
            start = space + 1;
        }
        const Lines expected{
            "FORM \"OBJ_\"",
            "{",
            "  CHUNK \"TYPE\"",
            "  {",
            std::string("    cstring \"") + c.typeText + "\"",
            "  }",
            "  CHUNK \"COMN\"",
            "  {",
            std::string("    crc32 \"") + c.gameName + "\"",
            floats[0],
            floats[1],
            floats[2],
            "  }",
            "  FORM \"PLST\"",
            "  {",
            "    FORM \"PROP\"",
            "    {",
            "      CHUNK $56A0F92F // OBJ_PROP_TYPE",
            "      {",
            "        long " + std::to_string(c.typeNumber),
            "      }",
            "    }",
            "  }",
            "}",
        };
        // ObjectLines holds just this object because each unit here declares only one. The text
        // ends with the type number inside the OBJ_PROP_TYPE property.
        EXPECT_EQ(t.C.Data.ObjectLines, expected) << c.declaration;
    }
}

// An empty fixed text marks the types whose TYPE text comes from the OBJ model string instead.
// Among these keywords, CAMERA is the only one whose fixed text differs from its own name.
TEST(Objects, EveryTypeKeyword) {
    const std::map<std::string, std::pair<int, std::string>> types{
        {"SHIP", {20, ""}},           {"CAPSHIP", {26, ""}},          {"PLAYER", {19, ""}},
        {"NAVPOINT", {21, "NAVPOINT"}}, {"ABSTART", {23, "ABSTART"}}, {"ABCPOINT", {5, "ABCPOINT"}},
        {"JUMPPOINT", {9, "JUMPPOINT"}}, {"HBODY", {24, "HBODY"}},    {"LIGHT", {3, "LIGHT"}},
        {"ACAPMISS", {28, ""}},       {"CLUSTER", {29, ""}},          {"SYSTEM", {31, "SYSTEM"}},
        {"CAMERA", {25, "PROGCAM"}},  {"DEBRSFLD", {14, "DEBRSFLD"}}, {"GHOST", {27, "GHOST"}},
        {"CARGO", {22, "CARGO"}},
    };
    for (const auto& [keyword, expected] : types) {
        const TObjectType* type = FindObjectType(keyword);
        ASSERT_NE(type, nullptr) << keyword;
        EXPECT_EQ(type->Number, expected.first) << keyword;
        EXPECT_EQ(type->FixedText, expected.second) << keyword;
    }
    // An unknown keyword gives null, which CompileObject reports as a mismatch against "<object
    // type>".
    EXPECT_EQ(FindObjectType("boat"), nullptr);
}

// Each case adds one property to a SHIP at zero coordinates and checks the PROP form written after
// the header. Values are read as constants, so K becomes 7 and F becomes 2.25. Integers the IFF
// source reads as written, like $FF, are kept, while %101 is rewritten as 5.
TEST(Objects, PropertyChunks) {
    const struct {
        const char* property;
        const char* chunk;
        Lines values;
    } cases[] = {
        {"pilot: 3;", "$DB4529D3 // OBJ_PROP_PILOT", {"long 3"}},
        {"Targstr: -2;", "$12E9F423 // OBJ_PROP_TARGET_STRING", {"long -2"}},
        {"NAME: K;", "$C0182354 // OBJ_PROP_NAME", {"long 7"}},
        {"DIRECTION: 1, -2, $FF;", "$DB9BFB6D // OBJ_PROP_DIRECTION", {"long 1", "long -2", "long $FF"}},
        {"LIGHTCOLOR: 1, 0.5, F;", "$8D4A2E9F // OBJ_PROP_LIGHT_COLOR", {"float 1", "float 0.5", "float 2.25"}},
        // The binary notation is written in decimal, which the IFF source reads.
        {"LIGHTTYPE: %101;", "$440950ED // OBJ_PROP_LIGHT_TYPE", {"long 5"}},
        {"LENSFLARE: 1;", "$3915DCFD // OBJ_PROP_LENS_FLARE", {"long 1"}},
        {"BODY: 4;", "$6C16661E // OBJ_PROP_HBODY_OBJ", {"long 4"}},
        {"RADIUS: 1.5E+3;", "$8D12CACF // OBJ_PROP_RADIUS", {"float 1.5E+3"}},
        {"ACTIONSPHERE: 0;", "$214E3DDF // OBJ_PROP_ACTIONSPHERE", {"long 0"}},
        {"UNKNOWN2: -1.5;", "$228C6B96 // OBJ_PROP_UNKNOWN2", {"float -1.5"}},
        {"UNKNOWN5: 1, 2, 3;", "$7498C4FE // OBJ_PROP_UNKNOWN5", {"long 1", "long 2", "long 3"}},
        {"UNKNOWN6: 4, 5, 6;", "$A1867673 // OBJ_PROP_UNKNOWN6", {"long 4", "long 5", "long 6"}},
        {"COLOR: 2, 0.1, 0.2, 0.3;", "$7CD3CF30 // OBJ_PROP_BRIEF_COLOR",
         {"long 2", "float 0.1", "float 0.2", "float 0.3"}},
        {"BRIEF_NAME: 9;", "$8F034255 // OBJ_PROP_BRIEF_NAME", {"long 9"}},
        {"NAVDATA: 2, 5000;", "$7CEB526F // OBJ_PROP_NAV_DATA",
         {"long 2 // number", "long 0", "long 5000 // diameter", "long 60"}},
        {"ABSDATA: 1, 3, 800;", "$E2D9FD86 // OBJ_PROP_ABSTART_DATA",
         {"long 1 // number", "long 3 // count", "long 556", "long 800 // diameter", "long 10", "long 22",
          "long 5"}},
        {"ABCDATA: 1, 2;", "$BA4BEF19 // OBJ_PROP_ABCPOINT_DATA", {"long 1 // ABS number", "long 2 // ABCP number"}},
        {"main: \"Go\";", "$164A8982 // OBJ_PROP_PROG_MAIN", {"cstring Go"}},
        {"DEATH: \"Go\";", "$7C851FAA // OBJ_PROP_PROG_DEATH", {"cstring Go"}},
        {"BRIEF: \"Go\";", "$DED3032D // OBJ_PROP_PROG_BRIEF", {"cstring Go"}},
        {"EVENT_H: \"Go\";", "$3F524DD3 // OBJ_PROP_EVENTH", {"cstring Go"}},
        {"EVENT_0: \"Go\";", "$841E2D1E // OBJ_PROP_EVENT0", {"cstring Go"}},
        {"EVENT_4: \"Go\";", "$8373E907 // OBJ_PROP_EVENT4", {"cstring Go"}},
        {"event_7: \"Go\";", "$1A7AB8BD // OBJ_PROP_EVENT7", {"cstring Go"}},
    };
    // Fixed lines such as the "long 0" and "long 60" of NAVDATA come from the property table, not
    // from the source, so two written values give four lines.
    for (const auto& c : cases) {
        TTestCompile t;
        // Go is declared forward so that the program properties name a known function and
        // DeclareProcedure adds no symbol.
        const std::string source = Mission("const K = 7, F = 2.25;\nfunction Go; forward;\n"
                                           "object A(SHIP) x: 0; y: 0; z: 0;\n") +
                                   c.property + "\nend;\n";
        ASSERT_EQ(t.Run(source), "") << c.property;
        // The property's lines are followed by the closing braces of the PROP form, the PLST form
        // and the OBJ_ form.
        Lines expected{"    FORM \"PROP\"", "    {", std::string("      CHUNK ") + c.chunk, "      {"};
        for (const std::string& v : c.values) expected.push_back("        " + v);
        expected.insert(expected.end(), {"      }", "    }", "  }", "}"});
        const Lines& lines = t.C.Data.ObjectLines;
        // The first 22 lines are the object header up to the end of the OBJ_PROP_TYPE form, as in
        // HeaderTypeAndName. A bare object adds only the two closing braces, giving the 24 lines
        // ForwardDeclarations expects.
        ASSERT_EQ(lines.size(), 22 + expected.size()) << c.property;
        EXPECT_EQ(Lines(lines.begin() + 22, lines.end()), expected) << c.property;
    }
}

// The value lines of a text, in order, without their indentation.
Lines ValueLines(const Lines& lines) {
    // Keeps only lines that carry a value or a numbered chunk id, with leading spaces removed, so
    // braces, FORM lines and named chunks drop out. rfind at position 0 is a starts-with test.
    Lines values;
    for (const std::string& l : lines) {
        const std::string t = l.substr(l.find_first_not_of(' '));
        if (t.rfind("CHUNK $", 0) == 0 || t.rfind("long", 0) == 0 || t.rfind("float", 0) == 0 ||
            t.rfind("cstring", 0) == 0)
            values.push_back(t);
    }
    return values;
}

// The expected values show that VER122 is defined for this compile and BAR is not, and that
// "#ifdef foo" matches FOO from #DEFINE regardless of case. Directives may stand before any item,
// since DirectivePoints runs before each one.
TEST(Objects, DirectivePointsAndSourceOrder) {
    TTestCompile t;
    ASSERT_EQ(t.Run(Mission("object A(SHIP)\n"
                            "#IFDEF VER122\n OBJ: \"yes\";\n#ELSE\n OBJ: \"no\";\n#ENDIF\n"
                            "#DEFINE FOO\n x: 1;\n"
                            "#IFNDEF FOO\n y: 9;\n#ENDIF\n y: 2;\n z: 3;\n"
                            "#ifdef foo\n name: 5;\n pilot: 1;\n#endif\n"
                            "#IFDEF BAR\n pilot: 2;\n#ENDIF\n"
                            " pilot: 3;\n"
                            "end;\n"
                            "objective O\n#IFDEF VER122\n hidden: 1;\n#ELSE\n hidden: 2;\n#ENDIF\n"
                            " type: 0;\n#DEFINE X\n text: 0;\n#IFDEF X\n status: 4;\n#ENDIF\n counter: 0;\nend;\n")),
              "");
    // From the object only these remain, in source order: OBJ "yes", y 2 (y: 9 is skipped under
    // #IFNDEF FOO), the NAME and first PILOT inside #ifdef foo, and the last PILOT.
    EXPECT_EQ(ValueLines(t.C.Data.ObjectLines),
              (Lines{"cstring \"yes\"", "float 1", "float 2", "float 3", "CHUNK $56A0F92F // OBJ_PROP_TYPE",
                     "long 20", "CHUNK $C0182354 // OBJ_PROP_NAME", "long 5", "CHUNK $DB4529D3 // OBJ_PROP_PILOT",
                     "long 1", "CHUNK $DB4529D3 // OBJ_PROP_PILOT", "long 3"}));
    // The objective takes hidden 1 from the VER122 branch and status 4 from the #IFDEF X block.
    // Text is written twice, as string1 and string2, and three zero longs close the chunk.
    EXPECT_EQ(ValueLines(t.C.Data.ObjectiveLines),
              (Lines{"long 1 // hidden", "long 0 // type", "long 0 // string1", "long 0 // string2",
                     "long 4 // status", "long 0 // counter", "long 0", "long 0", "long 0"}));
}

// Each program property names a procedure. If no symbol of that name exists, it is added as a user
// function, so Finish reports it when no body follows. An existing var of the same name keeps it
// from being declared.
TEST(Objects, ProgramPropertiesDeclareTheirProcedures) {
    const struct {
        const char* declarations;
        const char* finishError;
    } cases[] = {
        // Never implemented: reported at the end with the property's line.
        {"object A(SHIP) x: 0; y: 0; z: 0;\n main: \"GoMain\";\nend;", "user function GoMain not implemented"},
        {"object A(SHIP) x: 0; y: 0; z: 0;\n main: \"GoMain\";\nend;\n"
         "function GoMain; begin end;",
         ""},
        {"object A(SHIP) x: 0; y: 0; z: 0;\n event_1: \"GoMain\"; death: \"GoMain\";\nend;\n"
         "function GoMain; begin end;",
         ""},
        // A known name is left as it is.
        {"var GoMain;\nobject A(SHIP) x: 0; y: 0; z: 0;\n main: \"GoMain\";\nend;", ""},
    };
    for (const auto& c : cases) {
        TTestCompile t;
        ASSERT_EQ(t.Run(Mission(c.declarations)), "") << c.declarations;
        // Finish returns the first error text found at the end of the unit, or "" when nothing is
        // missing.
        EXPECT_EQ(t.Finish(), c.finishError) << c.declarations;
        if (*c.finishError) {
            ASSERT_EQ(t.Errors().size(), 1u);
            EXPECT_TRUE(t.HasMessage("[m, 3] ERROR: user function GoMain not implemented"));
        }
    }
    TTestCompile t;
    ASSERT_EQ(t.Run(Mission("object A(SHIP) x: 0; y: 0; z: 0;\n main: \"GoMain\";\nend;")), "");
    // Symbols are found under the upper-case name, but Text keeps the spelling written in the
    // property.
    const TSymbol* s = t.C.Symbols().Find("GOMAIN");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Kind, skUserFunction);
    EXPECT_EQ(s->Value, 0);
    EXPECT_EQ(s->Text, "GoMain");
    EXPECT_EQ(s->Line, 3);
    EXPECT_EQ(s->FileIndex, FileNames().Intern("test.pas"));
}

// An object's symbol Text is its `as` name in quotes when one is given, otherwise its identifier
// (Nav1 here). That Text is appended to NameList.
TEST(Objects, SymbolsAndNameList) {
    TTestCompile t;
    ASSERT_EQ(t.Run(Mission("object S(SHIP) as \"Alpha 1\" x: 0; y: 0; z: 0; end;\n"
                            "object Nav1(NAVPOINT) x: 0; y: 0; z: 0; end;\n"
                            "function f; var r; begin r := S; r := Nav1; end;")),
              "");
    const TSymbol* s = t.C.Symbols().Find("s");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Kind, skObject);
    EXPECT_EQ(s->Value, 1);
    EXPECT_EQ(s->Text, "\"Alpha 1\"");
    // NameList holds the two entries present before any declaration, then each object's Text and
    // the function f, in declaration order.
    EXPECT_EQ(t.C.Data.NameList, (Lines{"_ObjType_DO_NOT_MODIFY", "FLO_Main", "\"Alpha 1\"", "Nav1", "f"}));
    // The constant reader puts the object's value in place of its name.
    const std::string code = Joined(t.C.Data.CodeLines);
    // Both references compile to a constant move of the object's Text, quoted for S and bare for
    // Nav1.
    EXPECT_NE(code.find("movc v8 \"Alpha 1\";"), std::string::npos) << code;
    EXPECT_NE(code.find("movc v8 Nav1;"), std::string::npos) << code;
}

// A forward declaration adds an skObject symbol with Value 0. The full declaration removes it and
// adds one with Value 1, so a single object symbol remains.
TEST(Objects, ForwardDeclarations) {
    {
        TTestCompile t;
        ASSERT_EQ(t.Run(Mission("object A;\nobject A(SHIP) x: 0; y: 0; z: 0; end;")), "");
        EXPECT_TRUE(t.HasMessage("[m, 2] adding object forward declaration: A"));
        int objects = 0;
        for (int i = 0; i < t.C.Symbols().Count(); ++i) objects += t.C.Symbols().RefAt(i).Kind == skObject;
        EXPECT_EQ(objects, 1);
        EXPECT_EQ(t.C.Symbols().Find("A")->Value, 1);
        EXPECT_EQ(t.Finish(), "");
        // Nothing written for the forward declaration; one NameList entry.
        EXPECT_EQ(t.C.Data.ObjectLines.size(), 24u);
        EXPECT_EQ(t.C.Data.NameList, (Lines{"_ObjType_DO_NOT_MODIFY", "FLO_Main", "A"}));
    }
    {
        TTestCompile t;
        ASSERT_EQ(t.Run(Mission("\nobject Lost;")), "");
        EXPECT_TRUE(t.C.Data.ObjectLines.empty());
        EXPECT_EQ(t.Finish(), "object LOST not implemented");
        EXPECT_TRUE(t.HasMessage("[m, 3] ERROR: object LOST not implemented"));
    }
    {
        // A full declaration is not given way to.
        TTestCompile t;
        // The first declaration has Value 1, so the later forward declaration does not remove it
        // and AddSymbol reports the name as redeclared.
        EXPECT_EQ(t.Run(Mission("object A(SHIP) x: 0; y: 0; z: 0; end;\nobject A;")),
                  "identifier \"A\" redeclared");
    }
}

// Each objective's symbol Text is its index: the count of ObjectiveLines before it divided by the
// 12 lines of one MOBJ chunk. O1 gets 0, O2 gets 12/12 = 1 and O3 gets 24/12 = 2.
TEST(Objects, Objectives) {
    TTestCompile t;
    ASSERT_EQ(t.Run(Mission("const T = 4;\n"
                            "objective O1 hidden: 0; type: 1; text: 10; status: 0; counter: 0; end;\n"
                            "objective O2 HIDDEN: 1; TYPE: T; TEXT: 11; STATUS: 2; COUNTER: 3; END;\n"
                            "objective O3 hidden: 0; type: 1; text: %11; status: -1; counter: $A; end;\n"
                            "function f; var r; begin r := O3; end;")),
              "");
    const int numbers[] = {0, 1, 2};
    const char* names[] = {"O1", "O2", "O3"};
    for (int i = 0; i < 3; ++i) {
        const TSymbol* s = t.C.Symbols().Find(names[i]);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Kind, skObjective);
        EXPECT_EQ(s->Text, std::to_string(numbers[i]));
    }
    const Lines& lines = t.C.Data.ObjectiveLines;
    // Three objectives of 12 lines each. The slice from 12 to 24 is O2, whose type T is read as
    // the constant 4.
    ASSERT_EQ(lines.size(), 36u);
    EXPECT_EQ(Lines(lines.begin() + 12, lines.begin() + 24),
              (Lines{"CHUNK \"MOBJ\"", "{", "  long 1 // hidden", "  long 4 // type", "  long 11 // string1",
                     "  long 11 // string2", "  long 2 // status", "  long 3 // counter", "  long 0", "  long 0",
                     "  long 0", "}"}));
    // In O3, index 28 is 24 + 4: the string1 line after CHUNK, "{", hidden and type. %11 is
    // written in decimal as 3.
    EXPECT_EQ(lines[28], "  long 3 // string1");
    // Index 31 is counter. $A stays as written because the IFF source reads that form.
    EXPECT_EQ(lines[31], "  long $A // counter");
    // r := O3 compiles to a move of O3's index 2.
    EXPECT_NE(Joined(t.C.Data.CodeLines).find("movc v8 2;"), std::string::npos);
    // Objectives are not names of the editor table.
    EXPECT_EQ(t.C.Data.NameList, (Lines{"_ObjType_DO_NOT_MODIFY", "FLO_Main", "f"}));
}

// In a series unit the object still compiles without error, but Link writes no OBJ_ form for it.
TEST(Objects, SeriesObjectsAreNotWritten) {
    TTestCompile t;
    ASSERT_EQ(t.Run("series s;\nobject A(SHIP) x: 0; y: 0; z: 0; pilot: 1; end;"), "");
    ASSERT_EQ(t.Finish(), "");
    EXPECT_EQ(t.C.Link().find("OBJ_"), std::string::npos);
}

// Every error text, first with HaltOnError (the exception's text), then
// recovering: the same first error, and the compilation reaches the end.
TEST(Objects, ErrorTexts) {
    // "or1" shows the sign token "or" joined to the next token before the float check. "$10" and
    // "1e39" are refused because a coordinate must pass IffFloatValue as written.
    const struct {
        const char* source;
        const char* error;
    } cases[] = {
        {"mission m; object A(BOAT) x: 0; y: 0; z: 0; end;", "expected \"<object type>\" but found \"BOAT\""},
        {"mission m; object A(SHIP) x: 0; y: 0; z: 0; speed: 1; end;", "expected \"<property>\" but found \"speed\""},
        {"mission m; object A(SHIP) x: 0; y: 0; z: 0; 5; end;", "expected \"<property>\" but found \"5\""},
        {"mission m; object A(SHIP) x: 0; y: 0; z: 0; wing: 1; end;", "WING not supported!"},
        {"mission m; property p;", "Property not supported!"},
        {"sector s; objective O hidden: 0; type: 0; text: 0; status: 0; counter: 0; end;",
         "objectives not allowed in PROJET, SECTOR and SERIES"},
        {"series s; objective O hidden: 0; type: 0; text: 0; status: 0; counter: 0; end;",
         "objectives not allowed in PROJET, SECTOR and SERIES"},
        {"project p; objective O hidden: 0; type: 0; text: 0; status: 0; counter: 0; end;",
         "objectives not allowed in PROJET, SECTOR and SERIES"},
        {"mission m; object A(SHIP) x: 0; y: 0; z: 0; pilot: abc; end;", "\"abc\" is not a valid integer value"},
        {"mission m; object A(SHIP) x: 0; y: 0; z: 0; pilot: 1.5; end;", "\"1.5\" is not a valid integer value"},
        {"mission m; object A(SHIP) x: 0; y: 0; z: 0; radius: r; end;",
         "\"r\" is not a valid floating point value"},
        {"mission m; object A(SHIP) x: 0; y: 0; z: 0; color: 1, 2, q, 4; end;",
         "\"q\" is not a valid floating point value"},
        // Coordinates are copied into the text as float values, which must read back.
        {"mission m; const MYCONST = 5; object P(NAVPOINT) x: 0; y: MYCONST; z: 0; end;",
         "\"MYCONST\" is not a valid floating point value"},
        {"mission m; object G(ghost) x: $10; y: 0; z: 0; end;", "\"$10\" is not a valid floating point value"},
        {"mission m; object G(ghost) x: 0; y: 0; z: or 1; end;", "\"or1\" is not a valid floating point value"},
        {"mission m; object G(ghost) x: 0; y: 1e39; z: 0; end;", "\"1e39\" is not a valid floating point value"},
        {"mission m; object A(SHIP) x: 0; y: 0; z: 0; direction: 1, 2; end;",
         "expected \",\" but found \";\""},
        {"mission m; object A(SHIP) x: 0; y: 0; z: 0; pilot 1; end;", "expected \":\" but found \"1\""},
        {"mission m; object A(SHIP) x: 0; y: 0; z: 0; pilot: 1 end;", "expected \";\" but found \"end\""},
        {"mission m; object A(SHIP) y: 0; z: 0; end;", "expected \"x\" but found \"y\""},
        {"mission m; object A(SHIP) OBJ: \"a\"; x: 0; z: 0; end;", "expected \"y\" but found \"z\""},
        // A model string that names a declared symbol is replaced by its value,
        // which may not be writable as a string.
        {"mission m; object Transport(CAPSHIP) as \"Rhino\" OBJ: \"transport\"; x: 0; y: 0; z: 0; end;",
         "OBJ: \"transport\" is replaced by the value of TRANSPORT, \"Rhino\", which cannot stand in a string; "
         "give TRANSPORT another name"},
        {"mission m; object R(SHIP) as \"Rhino\" x: 0; y: 0; z: 0; end; const K = R;\n"
         "object Q(CAPSHIP) OBJ: K; x: 0; y: 0; z: 0; end;",
         "OBJ: \"K\" is replaced by the value of K, \"Rhino\", which cannot stand in a string; give K another name"},
        {"mission m; object A SHIP x: 0; y: 0; z: 0; end;", "expected \"(\" but found \"SHIP\""},
        {"mission m; object A(SHIP x: 0; y: 0; z: 0; end;", "expected \")\" but found \"x\""},
        {"mission m; object A(SHIP) x: 0; y: 0; z: 0;", "expected \"end\" but found \"\""},
        {"mission m; object A(SHIP) x: 0; y: 0; z: 0; end", "expected \";\" but found \"\""},
        {"mission m; object A(SHIP) x: 0; y: 0; z: 0; end; object A(SHIP) x: 0; y: 0; z: 0; end;",
         "identifier \"A\" redeclared"},
        {"mission m; objective O type: 0; hidden: 0; text: 0; status: 0; counter: 0; end;",
         "expected \"hidden\" but found \"type\""},
        {"mission m; objective O hidden: q; type: 0; text: 0; status: 0; counter: 0; end;",
         "\"q\" is not a valid integer value"},
        {"mission m; objective O hidden: 0; type: 0; text: 0; status: 0; counter: 0; x: 1; end;",
         "expected \"end\" but found \"x\""},
        {"mission m; objective O hidden: 0; type: 0; text: 0; status: 0; counter: 0;",
         "expected \"end\" but found \"\""},
    };
    // Each source runs twice. The halting run returns the error text from Run. The recovering run
    // returns "" and must collect the same text as its first error.
    for (const auto& c : cases) {
        TTestCompile halting;
        EXPECT_EQ(halting.Run(c.source), c.error) << c.source;
        TTestCompile recovering(false);
        EXPECT_EQ(recovering.Run(c.source), "") << c.source;
        ASSERT_FALSE(recovering.Errors().empty()) << c.source;
        EXPECT_EQ(recovering.Errors()[0], c.error) << c.source;
    }
}

// A recovering compiler drops the faulty item only: the rest of the object,
// the next objective and the declarations after them are read in step.
TEST(Objects, RecoveryResumesAtTheNextItem) {
    // Each faulty property is dropped at its ";" through Resync, so name: 5 is still written.
    // Objective O, with a bad type, is still written with its other items, so P gets index 1, and
    // var g after them is declared.
    TTestCompile t(false);
    ASSERT_EQ(t.Run(Mission("object A(SHIP) x: 0; y: 0; z: 0;\n"
                            "  pilot: abc;\n  speed: 4;\n  wing: 1;\n  name: 5;\nend;\n"
                            "objective O hidden: 0; type: x; text: 1; status: 0; counter: 0; end;\n"
                            "objective P hidden: 0; type: 0; text: 2; status: 0; counter: 0; end;\n"
                            "var g;")),
              "");
    // Only four errors are expected: no fault causes a second error in the items after it.
    EXPECT_EQ(t.Errors(), (Lines{"\"abc\" is not a valid integer value", "expected \"<property>\" but found \"speed\"",
                                 "WING not supported!", "\"x\" is not a valid integer value"}));
    const std::string objects = Joined(t.C.Data.ObjectLines);
    EXPECT_NE(objects.find("long 5"), std::string::npos);
    EXPECT_EQ(objects.find("abc"), std::string::npos);
    // 24 lines are two full MOBJ chunks, O's included.
    EXPECT_EQ(t.C.Data.ObjectiveLines.size(), 24u);
    EXPECT_EQ(t.C.Symbols().Find("P")->Text, "1");
    EXPECT_NE(t.C.Symbols().Find("G"), nullptr);
}

// Every prefix of a mission with objects and objectives compiles to an end,
// halting or recovering, without a fault.
TEST(Objects, TruncatedSourcesEndCleanly) {
    const std::string source = Mission(
        "object A;\nobject A(SHIP) as \"Alpha 1\" OBJ: \"x\"; x: -1; y: or 2; z: 3;\n"
        " pilot: 1; navdata: 1, 2; main: \"Go\"; color: 1, 0.5, 0.5, 0.5;\nend;\n"
        "objective O hidden: 0; type: 1; text: 2; status: 0; counter: 0; end;\n"
        "function Go; begin end;\n");
    // Up to the end of its body the object declared forward is missing.
    const std::size_t bodyFrom = source.find("object A;") + 9;
    // The first "end;" closes the object body, and 9 is the length of "object A;". For prefixes
    // ending between these points, A is declared only forward, so Finish must report it.
    const std::size_t bodyTo = source.find("end;") + 4;
    for (std::size_t n = 0; n <= source.size(); ++n) {
        const std::string prefix = source.substr(0, n);
        SCOPED_TRACE(prefix);
        // The prefix's line count is one more than its newlines; it is the highest line an error
        // may name.
        const int lines = 1 + static_cast<int>(std::count(prefix.begin(), prefix.end(), '\n'));
        for (bool halt : {true, false}) {
            TTestCompile t(halt);
            std::string error = t.Run(prefix);
            // When Run finds no error, Finish reports what is still missing, such as the forward
            // object or the procedure Go.
            if (error.empty()) error = t.Finish();
            const bool reported = !t.Errors().empty();
            // When halting, an error text is returned exactly when an error was collected.
            EXPECT_TRUE(!halt || reported == !error.empty());
            EXPECT_TRUE(reported || n <= bodyFrom || n >= bodyTo) << "halt " << halt;
            if (reported) {
                EXPECT_GE(t.C.LastErrorLine, 1);
                EXPECT_LE(t.C.LastErrorLine, lines);
            } else {
                // Without errors, LastErrorLine must keep its starting value. TErrorWatch puts the
                // saved value back whenever no error was raised while it watched, so its INT32_MIN
                // marker is never left behind.
                EXPECT_EQ(t.C.LastErrorLine, -1);
            }
        }
    }
}

// The byte image of a linked mission with an object and an objective.
TEST(Objects, GoldenMissionFiles) {
    // Compiles a mission with one object and one objective, links it into the text of two IFF
    // files, then compiles that text and compares both the text and the bytes.
    TTestCompile t;
    ASSERT_EQ(t.Run("mission m;\n"
                    "const MODEL = \"tigershark\";\n"
                    "object A(SHIP) as \"Alpha 1\"\n"
                    "  OBJ: MODEL;\n"
                    "  x: -10.5;\n"
                    "  y: 0;\n"
                    "  z: 2000;\n"
                    "  pilot: 3;\n"
                    "end;\n"
                    "objective Kill\n"
                    "  hidden: 0;\n"
                    "  type: 1;\n"
                    "  text: 12;\n"
                    "  status: 2;\n"
                    "  counter: 5;\n"
                    "end;\n"),
              "");
    ASSERT_EQ(t.Finish(), "");
    const std::string linked = t.C.Link();
    const Lines expected{
        "IFF \"m.mis\"",
        "{",
        "  FORM \"MISN\"",
        "  {",
        "    CHUNK \"VERS\"",
        "    {",
        "      byte[4] 2, 1, 0, 1",
        "      long 361",
        "      long 1",
        "      long 1",
        "      long 1",
        "      long 0",
        "      long 0",
        "    }",
        "    FORM \"PLST\"",
        "    {",
        "      FORM \"PROP\"",
        "      {",
        "        CHUNK $56A0F92F // OBJ_PROP_TYPE",
        "        {",
        "          long 16",
        "        }",
        "      }",
        "      FORM \"PROP\"",
        "      {",
        "        CHUNK $56A0F92F // OBJ_PROP_TYPE",
        "        {",
        "          long 16",
        "        }",
        "      }",
        "    }",
        "    CHUNK \"FLGS\"",
        "    {",
        "      crc32 must_have_at_least_one_flag",
        "      long $EB1003A3",
        "      long 0",
        "    }",
        "    CHUNK \"FUNC\"",
        "    {",
        "      WCP_ASM",
        "      {",
        "      }",
        "    }",
        "    FORM \"SCTR\"",
        "    {",
        "      CHUNK \"ID__\"",
        "      {",
        "        cstring \"e.sec\"",
        "      }",
        "      FORM \"OBJS\"",
        "      {",
        "        FORM \"OBJ_\"",
        "        {",
        "          CHUNK \"TYPE\"",
        "          {",
        "            cstring \"tigershark\"",
        "          }",
        "          CHUNK \"COMN\"",
        "          {",
        "            crc32 \"Alpha 1\"",
        "            float -10.5",
        "            float 0",
        "            float 2000",
        "          }",
        "          FORM \"PLST\"",
        "          {",
        "            FORM \"PROP\"",
        "            {",
        "              CHUNK $56A0F92F // OBJ_PROP_TYPE",
        "              {",
        "                long 20",
        "              }",
        "            }",
        "            FORM \"PROP\"",
        "            {",
        "              CHUNK $DB4529D3 // OBJ_PROP_PILOT",
        "              {",
        "                long 3",
        "              }",
        "            }",
        "          }",
        "        }",
        "      }",
        "    }",
        "    FORM \"ROOM\"",
        "    {",
        "      CHUNK \"ID__\"",
        "      {",
        "        cstring \"cerberus.rom\"",
        "      }",
        "    }",
        "  }",
        "  FORM \"EDTR\"",
        "  {",
        "    CHUNK \"CRCS\"",
        "    {",
        "      long 4",
        "      crc32 _ObjType_DO_NOT_MODIFY",
        "      crc32 FLO_Main",
        "      crc32 \"Alpha 1\"",
        "      crc32 must_have_at_least_one_flag",
        "      cstring _ObjType_DO_NOT_MODIFY",
        "      cstring FLO_Main",
        "      cstring \"Alpha 1\"",
        "      cstring must_have_at_least_one_flag",
        "    }",
        "  }",
        "}",
        "IFF \"m.iff\"",
        "{",
        "  FORM \"MISN\"",
        "  {",
        "    CHUNK \"NAME\"",
        "    {",
        "      long 1",
        "    }",
        "    FORM \"MOBJ\"",
        "    {",
        "      CHUNK \"NUMO\"",
        "      {",
        "        long 1",
        "      }",
        "      CHUNK \"MOBJ\"",
        "      {",
        "        long 0 // hidden",
        "        long 1 // type",
        "        long 12 // string1",
        "        long 12 // string2",
        "        long 2 // status",
        "        long 5 // counter",
        "        long 0",
        "        long 0",
        "        long 0",
        "      }",
        "    }",
        "    FORM \"PLTS\"",
        "    {",
        "      CHUNK \"SQDN\"",
        "      {",
        "        long 2",
        "        long 1",
        "        long 4",
        "        long 6",
        "        long 10",
        "        long 12",
        "        long 13",
        "        long 16",
        "        long 22",
        "        long 27",
        "        long 29",
        "        long 31",
        "        long 33",
        "        long 34",
        "        long 36",
        "        long 41",
        "        long 42",
        "        long 43",
        "        long 44",
        "        long 45",
        "        long 48",
        "        long 52",
        "        long 56",
        "        long 57",
        "        long 61",
        "        long 62",
        "        long 65",
        "        long 70",
        "        long 71",
        "        long 138",
        "        long 139",
        "        long 141",
        "        long 145",
        "        long 146",
        "        long 148",
        "      }",
        "      CHUNK \"SQDN\"",
        "      {",
        "        long 1",
        "      }",
        "      CHUNK \"SQDN\"",
        "      {",
        "        long 4",
        "        long 107",
        "        long 108",
        "        long 109",
        "        long 110",
        "        long 112",
        "        long 113",
        "        long 114",
        "        long 115",
        "        long 116",
        "      }",
        "    }",
        "    FORM \"KLBD\"",
        "    {",
        "      CHUNK \"PLST\"",
        "      {",
        "        long 1",
        "      }",
        "    }",
        "  }",
        "}",
    };
    std::string expectedText;
    // The linked text uses "\r\n" line ends, so the expected lines are joined the same way.
    for (const std::string& l : expected) expectedText += l + "\r\n";
    ASSERT_EQ(linked, expectedText);

    std::map<std::string, std::string> files;
    TIffCompiler iff;
    // OnOutput receives each compiled stream with its file name, and the map stores the streams by
    // name.
    iff.OnOutput = [&](const std::string& stream, const std::string& name) { files[name] = stream; };
    iff.CompileText(linked);
    ASSERT_EQ(files.size(), 2u);

    // le32 gives the four bytes of a 32-bit value low byte first, the order used by the integer
    // fields of the expected bytes.
    auto le32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
    };
    using namespace std::string_literals;
    // FORM "OBJ_" (size 108): TYPE (11 bytes and a pad byte), COMN (16),
    // PLST (52) with the type and pilot properties (16 each).
    const std::string object = "FORM\0\0\0\x6cOBJ_"s
                               "TYPE\0\0\0\x0btigershark\0\0"s
                               "COMN\0\0\0\x10"s + le32(NameHash("Alpha 1")) +
                               "\0\0\x28\xc1"s "\0\0\0\0"s "\0\0\xfa\x44"s
                               "FORM\0\0\0\x34PLST"s
                               "FORM\0\0\0\x10PROP" "\x2f\xf9\xa0\x56" "\0\0\0\x04" "\x14\0\0\0"s
                               "FORM\0\0\0\x10PROP" "\xd3\x29\x45\xdb" "\0\0\0\x04" "\x03\0\0\0"s;
    const std::string& mis = files["m.mis"];
    ASSERT_GE(mis.size(), 12u);
    EXPECT_EQ(mis.substr(0, 4), "FORM");
    // Offset 8 skips the 4-byte "FORM" tag and the 4-byte size to reach the form type.
    EXPECT_EQ(mis.substr(8, 4), "MISN");
    // The objects form of the sector holds exactly this one object.
    const std::string objs = "FORM\0\0\0\x78OBJS"s + object;
    EXPECT_NE(mis.find(objs), std::string::npos);
    // The CRCS chunk holds a count of 4, four name hashes, then the four names, each ended by a
    // zero byte. Its size 0x58 is 4 + 16 + (23 + 9 + 8 + 28) = 88.
    const std::string editorNames = "\x04\0\0\0"s + le32(NameHash("_ObjType_DO_NOT_MODIFY")) + le32(NameHash("FLO_Main")) +
                                    le32(NameHash("Alpha 1")) + le32(NameHash("must_have_at_least_one_flag")) +
                                    "_ObjType_DO_NOT_MODIFY\0FLO_Main\0Alpha 1\0must_have_at_least_one_flag\0"s;
    EXPECT_NE(mis.find("CRCS\0\0\0\x58"s + editorNames), std::string::npos);

    const std::string& objectives = files["m.iff"];
    // The MOBJ form's size 0x3c is 60: its type tag (4), NUMO with its header and one long (12),
    // and the MOBJ chunk with its header and nine longs (8 + 36).
    const std::string mobj = "FORM\0\0\0\x3cMOBJ"s
                             "NUMO\0\0\0\x04\x01\0\0\0"s
                             "MOBJ\0\0\0\x24"s "\0\0\0\0" "\x01\0\0\0" "\x0c\0\0\0" "\x0c\0\0\0"s
                             "\x02\0\0\0" "\x05\0\0\0" "\0\0\0\0" "\0\0\0\0" "\0\0\0\0"s;
    EXPECT_EQ(objectives.substr(0, 4), "FORM");
    EXPECT_EQ(objectives.substr(8, 4), "MISN");
    // After the 12 bytes of FORM header and MISN type comes the NAME chunk with its single long 1,
    // and the MOBJ form follows at offset 24.
    EXPECT_EQ(objectives.substr(12, 12), "NAME\0\0\0\x04\x01\0\0\0"s);
    EXPECT_EQ(objectives.substr(24, mobj.size()), mobj);
}

}  // namespace
}  // namespace vexmar
