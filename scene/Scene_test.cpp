/*
 * Checks that a mission's scene agrees whether it is read from the compiler's symbols or from the
 * compiled binary. Further tests drive the binary reader with a hand-written IFF file and check
 * coordinate problems from a recovering compile. Others cover objects from included units, forward
 * declarations and the text helpers. Binaries are built by compiling IFF source with the
 * IffCompiler testing helper.
 */
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include "compiler/TestCompile.h"
#include "iff/IffReader.h"
#include "iffsource/IffCompilerTesting.h"
#include "platform/TestDir.h"

namespace vexmar {
namespace {

const char* const kPatrol = R"(mission patrol;
const
  D = 5000;
const
  START = 12;
object Player(PLAYER)
  OBJ: "tcsbomb";
  x: 0; y: 0; z: 0;
end;
object Nav1(NAVPOINT) as "Nav 1"
  x: 15000; y: -200.5; z: +40000;
  NAVDATA: 1, D;
end;
object Bandit(SHIP)
  OBJ: "moray";
  x: 0.1; y: -3; z: 1.5e3;
  PILOT: START;
end;
object Big(CAPSHIP) as "Cruiser"
  OBJ: "kraken";
  x: -8000; y: 250; z: 93000;
end;
object Sun(LIGHT)
  x: -30000; y: 20000; z: 20000;
  LIGHTCOLOR: 1.0, 0.85, 0.6;
end;
object Cam(CAMERA)
  x: 1; y: 2; z: 3;
end;
)";

struct TCompiled {
    TScene FromSource;
    std::string Binary;  // the .mis file
};

// Uses EXPECT rather than ASSERT so a failed compile still returns. Binary stays empty when there
// is no output, and an empty binary reads as an empty scene.
TCompiled CompilePatrol(const std::string& source) {
    TTestCompile t;
    EXPECT_EQ(t.Run(source), "");
    EXPECT_EQ(t.Finish(), "");
    TCompiled result{SceneFromSymbols(TSymbolTable(t.C.Symbols())), {}};
    const auto built = testing::CompileSource(t.C.Link());
    EXPECT_EQ(built.error, "");
    if (!built.outputs.empty()) result.Binary = built.outputs[0].second;
    return result;
}

TEST(Scene, SourceAndCompiledFileGiveTheSameObjects) {
    const TCompiled c = CompilePatrol(kPatrol);
    const TScene binary = SceneFromIff(c.Binary);
    ASSERT_EQ(c.FromSource.Objects.size(), 6u);
    ASSERT_EQ(binary.Objects.size(), c.FromSource.Objects.size());
    EXPECT_TRUE(c.FromSource.Problems.empty());
    EXPECT_TRUE(binary.Problems.empty());
    // Objects are compared by index, which relies on both readers keeping declaration order.
    for (std::size_t i = 0; i < binary.Objects.size(); ++i) {
        const TSceneObject& s = c.FromSource.Objects[i];
        const TSceneObject& b = binary.Objects[i];
        SCOPED_TRACE(s.Name);
        EXPECT_EQ(b.GameName, s.GameName);
        EXPECT_EQ(b.TypeKeyword, s.TypeKeyword);
        EXPECT_EQ(b.TypeNumber, s.TypeNumber);
        EXPECT_EQ(b.TypeText, s.TypeText);
        EXPECT_TRUE(s.Placed && b.Placed);
        // Positions can compare exactly because both paths go through float: the source text
        // through IffFloatValue, the binary through stored floats.
        EXPECT_EQ(b.Position, s.Position);
        ASSERT_EQ(b.Properties.size(), s.Properties.size());
        for (std::size_t p = 0; p < s.Properties.size(); ++p) EXPECT_EQ(b.Properties[p].Keyword, s.Properties[p].Keyword);
    }
    // What the source alone knows: identifiers and declaring lines.
    EXPECT_EQ(c.FromSource.Objects[1].Name, "Nav1");
    EXPECT_EQ(c.FromSource.Objects[1].GameName, "Nav 1");
    EXPECT_EQ(c.FromSource.Objects[1].Line, 10);
    EXPECT_EQ(c.FromSource.Objects[1].File, "test.pas");
    EXPECT_EQ(binary.Objects[1].Name, "Nav 1");
    EXPECT_EQ(binary.Objects[1].Line, 0);
    // Constants are substituted in properties, and values read back alike.
    EXPECT_EQ(c.FromSource.Objects[1].Properties[0].Values, (std::vector<std::string>{"1", "5000"}));
    EXPECT_EQ(binary.Objects[1].Properties[0].Values, (std::vector<std::string>{"1", "5000"}));
    // LIGHTCOLOR's 1.0 comes back as "1" because FloatText writes the shortest form.
    EXPECT_EQ(binary.Objects[4].Properties[0].Values, (std::vector<std::string>{"1", "0.85", "0.6"}));
    EXPECT_EQ(binary.Objects[1].Diameter(), 5000);
    EXPECT_EQ(c.FromSource.Objects[1].Diameter(), 5000);
    EXPECT_EQ(binary.Objects[5].TypeKeyword, "CAMERA");
    EXPECT_EQ(binary.Objects[1].Position, (std::array<double, 3>{15000, -200.5, 40000}));
    // 0.1 is checked as the float nearest 0.1, widened, not as the double 0.1.
    EXPECT_EQ(binary.Objects[2].Position[0], static_cast<double>(0.1f));
}

TEST(Scene, NamesResolveThroughTheFilesOwnNameList) {
    // A hand-made file: the name list knows "Alpha" but not the second hash.
    const std::string text = R"(IFF "x.sec" {
      FORM "MED_" { FORM "OBJS" {
        FORM "OBJ_" { CHUNK "TYPE" { cstring "NAVPOINT" }
                      CHUNK "COMN" { crc32 "Alpha" float 1 float 2 float 3 }
                      FORM "PLST" { FORM "PROP" { CHUNK $56A0F92F { long 21 } }
                                    FORM "PROP" { CHUNK $12345678 { long 7 long -1 } } } }
        FORM "OBJ_" { CHUNK "TYPE" { cstring "PROGCAM" }
                      CHUNK "COMN" { long $DEADBEEF float 4 float 5 float 6 } }
        FORM "OBJ_" { CHUNK "TYPE" { cstring "" }
                      CHUNK "COMN" { crc32 "Short" float 1 }
                      FORM "PLST" { FORM "PROP" { CHUNK $56A0F92F { long 77 } } } } } }
      FORM "EDTR" { CHUNK "CRCS" { long 2 crc32 "Alpha" crc32 "Other" cstring "Alpha" cstring "Other" } } })";
    // The file holds three OBJ_ forms. The first has a chunk id outside the table, kept as
    // "$12345678" with both longs. The second's hash is missing from the name list and it has no
    // type property, so its PROGCAM TYPE text picks the type. The third's COMN holds only 8 bytes,
    // so it is reported and dropped.
    const auto built = testing::CompileSource(text);
    ASSERT_EQ(built.error, "");
    const TScene scene = SceneFromIff(built.outputs.at(0).second);
    ASSERT_EQ(scene.Objects.size(), 2u);
    EXPECT_EQ(scene.Objects[0].GameName, "Alpha");
    EXPECT_EQ(scene.Objects[0].TypeKeyword, "NAVPOINT");
    ASSERT_EQ(scene.Objects[0].Properties.size(), 1u);
    EXPECT_EQ(scene.Objects[0].Properties[0].Keyword, "$12345678");
    EXPECT_EQ(scene.Objects[0].Properties[0].Values, (std::vector<std::string>{"7", "-1"}));
    EXPECT_EQ(scene.Objects[1].GameName, "$DEADBEEF");
    EXPECT_EQ(scene.Objects[1].TypeKeyword, "CAMERA");  // from its fixed TYPE text
    EXPECT_EQ(scene.Objects[1].Position, (std::array<double, 3>{4, 5, 6}));
    // The short COMN chunk is the only problem, so both kept objects are placed.
    ASSERT_EQ(scene.Problems.size(), 1u);
    EXPECT_EQ(scene.Problems[0], "an object's COMN chunk holds 8 bytes, not a name and three coordinates");
}

TEST(Scene, CoordinatesThatAreNoNumbersAreReportedNotGuessed) {
    // The compiler reports them as errors; a recovering compile still keeps
    // the declaration, whose scene then says why the object is not drawn.
    struct Case {
        const char* x;
        const char* y;
        const char* z;
        std::vector<std::string> problems;
    } cases[] = {
        {"1", "2", "3", {}},
        {"-1.5", "+2", "3e2", {}},
        {"MYCONST", "2", "3", {"O: x is not a number: \"MYCONST\""}},
        {"1", "$10", "orfoo", {"O: y is not a number: \"$10\"", "O: z is not a number: \"orfoo\""}},
        {"1e60", "2", "3", {"O: x is not a number: \"1e60\""}},
    };
    // Each case compiles one SHIP with the three coordinate texts. The compiler's error count must
    // equal the scene's problem count, one per bad axis.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x + std::string(" ") + c.y + " " + c.z);
        // false lets the compile continue past errors, so the declaration survives into the
        // symbols.
        TTestCompile t(false);
        t.Run(std::string("sector s;\nconst MYCONST = 5;\nobject O(SHIP)\n x: ") + c.x + ";\n y: " + c.y +
              ";\n z: " + c.z + ";\nend;\n");
        EXPECT_EQ(t.Errors().size(), c.problems.size());
        const TScene scene = SceneFromSymbols(t.C.Symbols());
        ASSERT_EQ(scene.Objects.size(), 1u);
        EXPECT_EQ(scene.Problems, c.problems);
        EXPECT_EQ(scene.Objects[0].Placed, c.problems.empty());
        // The text is kept as written even when it cannot be placed.
        EXPECT_EQ(scene.Objects[0].CoordText[0], c.x);
    }
}

TEST(Scene, IncludedUnitsCountAndAForwardDeclarationLeavesOneObject) {
    TTestDir dir;
    const std::string lib = dir.Write("lib.pas", "unit lib;\n\nobject Far(JUMPPOINT)\n x: 9; y: 8; z: 7;\nend;\n");
    TTestCompile t;
    t.C.AddSearchPath(dir.Path());
    t.C.IncludeUnit("lib");
    // The forward declaration "object A;" and the full one must make a single object.
    ASSERT_EQ(t.Run("sector s;\nobject A;\nobject A(NAVPOINT)\n x: 1; y: 2; z: 3;\nend;\n"), "");
    const TScene scene = SceneFromSymbols(t.C.Symbols());
    ASSERT_EQ(scene.Objects.size(), 2u);
    // The included unit's object comes first, with its own file and line.
    EXPECT_EQ(scene.Objects[0].Name, "Far");
    EXPECT_EQ(scene.Objects[0].Line, 3);
    EXPECT_EQ(scene.Objects[0].File, lib);
    EXPECT_EQ(scene.Objects[1].Name, "A");
    EXPECT_EQ(scene.Objects[1].File, "test.pas");
    // A has neither NAVDATA nor ABSDATA, so it has no diameter.
    EXPECT_FALSE(scene.Objects[1].Diameter());
}

TEST(Scene, DamagedContainersRaiseAndDescriptionsListEverything) {
    // A cut-off container raises, while empty input gives an empty scene.
    EXPECT_THROW(SceneFromIff(std::string("FORM\0\0\0\x30MISNCHUN", 16)), EIffReader);
    EXPECT_TRUE(SceneFromIff("").Objects.empty());

    TSceneObject o;
    o.Name = "Nav1";
    o.GameName = "Nav 1";
    o.TypeKeyword = "NAVPOINT";
    o.TypeText = "NAVPOINT";
    o.CoordText = {"1", "-2.5", "3"};
    o.Properties = {{"NAVDATA", {"1", "5000"}}};
    // Identifier, quoted game name, type, coordinates and each property each get a line. TypeText
    // equals the keyword, so it is not repeated.
    EXPECT_EQ(DescribeObject(o), "Nav1 as \"Nav 1\"\nNAVPOINT\nx 1, y -2.5, z 3\nNAVDATA: 1, 5000");
    o.TypeKeyword.clear();
    o.TypeNumber = 42;
    // Without a keyword, a non-negative number shows as "type N".
    EXPECT_EQ(TypeName(o), "type 42");
    // -0 prints as "0", and 1e6f prints without an exponent.
    EXPECT_EQ(FloatText(-0.0f), "0");
    EXPECT_EQ(FloatText(-200.5f), "-200.5");
    EXPECT_EQ(FloatText(1e6f), "1000000");
}

}  // namespace
}  // namespace vexmar
