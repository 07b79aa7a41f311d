/*
 * Runs whole files through DecodeIff with the special decoders on and off and compares full texts.
 * Each case builds an IFF with the fixture helpers, then gives the labelled text its decoder
 * should produce and the text printed when that decoder, or every decoder, is off. Further tests
 * cover the mesh decoders' need for a plain file outside TREE forms, exact mode leaving
 * unprintable tails to BYTE lines and guessing, and the registry of names and flags.
 */
#include "decoder/decoders.h"

#include <gtest/gtest.h>

#include "iff/IffTesting.h"
#include "decoder/iffd.h"

namespace vexmar {
namespace {

using namespace fixture;

// A labelled line: padded to 30 characters, then the label as a comment.
std::string L(std::string line, std::string_view label) {
    // This mirrors the writer's label column. A shorter line is padded with spaces to 30
    // characters; a longer one keeps its length and takes "//" directly after it.
    if (line.size() < 30) line.resize(30, ' ');
    return line + "//" + std::string(label);
}

// The F32 encodings of the values, joined in order, as chunk data.
std::string Floats(std::initializer_list<float> values) {
    std::string s;
    for (float f : values) s += F32(f);
    return s;
}

std::string FileText(std::initializer_list<std::string_view> lines) {
    // Case lines carry their own indentation from two spaces. This wraps them in the outer IFF
    // block, named after the "x.iff" that Decoded passes to DecodeIff.
    return Lines({"IFF \"x.iff\"", "{"}) + Lines(lines) + Lines({"}"});
}

// With no arguments every decoder is enabled and exact mode is off. The registry is copied into
// the settings, so callers keep their own.
std::string Decoded(std::string_view data, const TSpecialDecoders& decoders = {}, bool exact = false) {
    TIffDecodeSettings settings;
    settings.Decoders = decoders;
    settings.Exact = exact;
    return DecodeIff(data, "x.iff", settings);
}

TSpecialDecoders AllDisabled() {
    TSpecialDecoders decoders;
    // Every flag is cleared by index, the baseline each case's guessed text must also equal.
    for (std::size_t i = 0; i < decoders.Count(); ++i) decoders.SetEnabled(i, false);
    return decoders;
}

struct TCase {
    const char* decoder;  // the registry name that decodes the fixture
    // The labelled text with all decoders enabled.
    std::string data;
    std::string text;
    std::string guessed;  // with the decoder switched off: the guessing rules
};

std::vector<TCase> Cases() {
    // Six spaces are the indentation of a chunk's values inside one form, used to build labelled
    // lines with L().
    const std::string mesh = "      ";
    // The guessed texts show where the guessing rules read differently. A zero word prints as long
    // 0, 1e9 prints as a hex long, and RADI's second float is shown only when guessing. TIME
    // floats get 1 to 2 decimals instead of the recipe's 2 to 3: 1.2345 gives 1.23 against 1.235.
    // In TEXT, after "World" only the pad byte is left, fewer than 4, so the record loop stops.
    // The LIST records hold zero-length strings, so their longs start at odd offsets.
    return {
        {"SHIP, CAPS, CMIS",
         Form("SHIP", Chunk("BASE", Z("tiger")) + Chunk("PHYS", Floats({12.5f, 99.0f})) + Chunk("HITP", F32(300.0f))),
         FileText({
             "  FORM \"SHIP\"", "  {",
             "    CHUNK \"BASE\"", "    {", "      cstring \"tiger\"", "    }",
             "    CHUNK \"PHYS\"", "    {", L("      float 12.5", "mass"), "    }",  // the rest is not shown
             "    CHUNK \"HITP\"", "    {", L("      float 300.0", "hitpoints"), "    }",
             "  }",
         }),
         FileText({"  FORM \"SHIP\"", "  {", "    CHUNK \"BASE\"", "    {", "      cstring \"tiger\"", "    }",
                   "    CHUNK \"PHYS\"", "    {", "      float 12.5", "      float 99.0", "    }",
                   "    CHUNK \"HITP\"", "    {", "      float 300.0", "    }", "  }"})},
        {"SHIP, CAPS, CMIS",
         Form("CAPS", Form("PSYS", Form("ENGN", Chunk("POWR", Floats({1, 2, 3, 4, 5, 6})) +
                                                    Chunk("DATA", Floats({0.5f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f})) +
                                                    Chunk("POWR", F32(8)))) +
                          Form("ENGN", Chunk("POWR", F32(9)))),
         FileText({
             "  FORM \"CAPS\"", "  {", "    FORM \"PSYS\"", "    {", "      FORM \"ENGN\"", "      {",
             "        CHUNK \"POWR\"", "        {",
             "          float 1.0", "          float 2.0", "          float 3.0",
             L("          float 4.0", "speed max"), L("          float 5.0", "speed std"), L("          float 6.0", "speed min"),
             "        }",
             "        CHUNK \"DATA\"", "        {",
             L("          float 0.5", "acceleration"), L("          float 1.5", "afterb. speed"),
             L("          float 2.5", "afterb. acceleration"), L("          float 3.5", "afterb. fuel"),
             L("          float 4.5", "Y"), L("          float 5.5", "P"), L("          float 6.5", "R"),
             L("          float 7.5", "YPR rate of change"),
             "        }",
             // the engine's DATA ends the engine context; an ENGN form that does
             // not follow PSYS does not start it again
             "        CHUNK \"POWR\"", "        {", "          float 8.0", "        }",
             "      }", "    }",
             "    FORM \"ENGN\"", "    {", "      CHUNK \"POWR\"", "      {", "        float 9.0", "      }", "    }",
             "  }",
         }),
         FileText({"  FORM \"CAPS\"", "  {", "    FORM \"PSYS\"", "    {", "      FORM \"ENGN\"", "      {",
                   "        CHUNK \"POWR\"", "        {", "          float 1.0", "          float 2.0",
                   "          float 3.0", "          float 4.0", "          float 5.0", "          float 6.0",
                   "        }", "        CHUNK \"DATA\"", "        {", "          float 0.5", "          float 1.5",
                   "          float 2.5", "          float 3.5", "          float 4.5", "          float 5.5",
                   "          float 6.5", "          float 7.5", "        }", "        CHUNK \"POWR\"", "        {",
                   "          float 8.0", "        }", "      }", "    }", "    FORM \"ENGN\"", "    {",
                   "      CHUNK \"POWR\"", "      {", "        float 9.0", "      }", "    }", "  }"})},
        {"SHIP, CAPS, CMIS",
         Form("CMIS", Form("FSHD", Chunk("POWR", Floats({1, 2, 3, 4, 5, 6})) + Chunk("DATA", Floats({1, 2, 3})) +
                                       Chunk("MESH", Z("shield") + F32(0.25f))) +
                          Form("ARMR", Chunk("DATA", Floats({1, 2, 3, 4}))) +
                          Form("GUNS", Chunk("POWR", Floats({1, 2, 3, 4, 5, 6})) +
                                           Chunk("GUN_", Le32(7) + Le32(100) + Z("hp_gun1"))) +
                          Form("MISS", Chunk("LNCH", Z("hp_missile"))) +
                          Form("CONS", Chunk("CONE", Z("cone") + Floats({1, 2, 3})))),
         FileText({
             "  FORM \"CMIS\"", "  {",
             "    FORM \"FSHD\"", "    {",
             "      CHUNK \"POWR\"", "      {", "        float 1.0", "        float 2.0", "        float 3.0",
             L("        float 4.0", "recharge max"), L("        float 5.0", "recharge std"),
             L("        float 6.0", "recharge min"), "      }",
             "      CHUNK \"DATA\"", "      {", L("        float 1.0", "shields front"),
             L("        float 2.0", "shields rear"), "        float 3.0", "      }",
             "      CHUNK \"MESH\"", "      {", L("        cstring \"shield\"", "mesh"), "        float 0.25", "      }",
             "    }",
             "    FORM \"ARMR\"", "    {", "      CHUNK \"DATA\"", "      {",
             L("        float 1.0", "armor front"), L("        float 2.0", "armor rear"),
             L("        float 3.0", "armor left"), L("        float 4.0", "armor right"), "      }", "    }",
             "    FORM \"GUNS\"", "    {",
             "      CHUNK \"POWR\"", "      {", "        float 1.0", "        float 2.0",
             L("        float 3.0", "gun energy"), L("        float 4.0", "recharge max"),
             L("        float 5.0", "recharge std"), L("        float 6.0", "recharge min"), "      }",
             "      CHUNK \"GUN_\"", "      {", L("        long 7", "gun id"), L("        long 100", "ammo"),
             L("        cstring \"hp_gun1\"", "hardpoint"), "      }",
             "    }",
             "    FORM \"MISS\"", "    {", "      CHUNK \"LNCH\"", "      {",
             L("        cstring \"hp_missile\"", "hardpoint"), "      }", "    }",
             "    FORM \"CONS\"", "    {", "      CHUNK \"CONE\"", "      {", L("        cstring \"cone\"", "mesh"),
             L("        float 1.0", "X"), L("        float 2.0", "Y"), L("        float 3.0", "Z"), "      }", "    }",
             "  }",
         }),
         FileText({"  FORM \"CMIS\"", "  {", "    FORM \"FSHD\"", "    {", "      CHUNK \"POWR\"", "      {",
                   "        float 1.0", "        float 2.0", "        float 3.0", "        float 4.0",
                   "        float 5.0", "        float 6.0", "      }", "      CHUNK \"DATA\"", "      {",
                   "        float 1.0", "        float 2.0", "        float 3.0", "      }", "      CHUNK \"MESH\"",
                   "      {", "        cstring \"shield\"", "        float 0.25", "      }", "    }",
                   "    FORM \"ARMR\"", "    {", "      CHUNK \"DATA\"", "      {", "        float 1.0",
                   "        float 2.0", "        float 3.0", "        float 4.0", "      }", "    }",
                   "    FORM \"GUNS\"", "    {", "      CHUNK \"POWR\"", "      {", "        float 1.0",
                   "        float 2.0", "        float 3.0", "        float 4.0", "        float 5.0",
                   "        float 6.0", "      }", "      CHUNK \"GUN_\"", "      {", "        long 7",
                   "        long 100", "        cstring \"hp_gun1\"", "      }", "    }", "    FORM \"MISS\"",
                   "    {", "      CHUNK \"LNCH\"", "      {", "        cstring \"hp_missile\"", "      }", "    }",
                   "    FORM \"CONS\"", "    {", "      CHUNK \"CONE\"", "      {", "        cstring \"cone\"",
                   "        float 1.0", "        float 2.0", "        float 3.0", "      }", "    }", "  }"})},
        {"SHIP, CAPS, CMIS",
         Form("SHIP", Form("GTUR", Chunk("DATA", Z("hp") + Z("turret") + Z("dead") + F32(50)) + Chunk("DATA", Le32(3))) +
                          Chunk("BASE", Z("after"))),
         FileText({
             "  FORM \"SHIP\"", "  {", "    FORM \"GTUR\"", "    {",
             "      CHUNK \"DATA\"", "      {", L("        cstring \"hp\"", "hardpoint"),
             L("        cstring \"turret\"", "mesh"), L("        cstring \"dead\"", "destroyed mesh"),
             L("        float 50.0", "hitpoints"), "      }",
             "      CHUNK \"DATA\"", "      {", "        long 3", "      }",  // the context is none again
             "    }",
             "    CHUNK \"BASE\"", "    {", "      cstring \"after\"", "    }",
             "  }",
         }),
         FileText({"  FORM \"SHIP\"", "  {", "    FORM \"GTUR\"", "    {", "      CHUNK \"DATA\"", "      {",
                   "        long $74007068", "        cstring \"urret\"", "        cstring \"dead\"",
                   "        float 50.0", "      }", "      CHUNK \"DATA\"", "      {", "        long 3", "      }",
                   "    }", "    CHUNK \"BASE\"", "    {", "      cstring \"after\"", "    }", "  }"})},
        {"TIME/TIME", Form("TIME", Chunk("TIME", Le32(10) + F32(0.5f) + Le32(20) + F32(1.2345f))),
         FileText({"  FORM \"TIME\"", "  {", "    CHUNK \"TIME\"", "    {", "      long 10     float 0.50",
                   "      long 20     float 1.235", "    }", "  }"}),
         FileText({"  FORM \"TIME\"", "  {", "    CHUNK \"TIME\"", "    {", "      long 10", "      float 0.5",
                   "      long 20", "      float 1.23", "    }", "  }"})},
        {"DATA/LANG/TEXT", Form("DATA", Form("LANG", Chunk("TEXT", Z("Hello") + Z("") + Z("World")))),
         FileText({"  FORM \"DATA\"", "  {", "    FORM \"LANG\"", "    {", "      CHUNK \"TEXT\"", "      {",
                   "        cstring \"Hello\"", "        cstring \"\"", "        cstring \"World\"", "      }", "    }",
                   "  }"}),
         FileText({"  FORM \"DATA\"", "  {", "    FORM \"LANG\"", "    {", "      CHUNK \"TEXT\"", "      {",
                   "        cstring \"Hello\"", "        long $726F5700", "        long 25708", "      }", "    }",
                   "  }"})},
        {"LOUT/LIST",
         Form("LOUT", Chunk("LIST", Le32(1) + Le32(2) + Z("") + Z("") + Le32(3) + Le32(4) + Le32(5) + Le32(6) +
                                        Z("a.pcx") + Z("b.mus") + Le32(7) + Le32(8))),
         FileText({
             "  FORM \"LOUT\"", "  {", "    CHUNK \"LIST\"", "    {",
             L("      long 1", "nr"), L("      long 2", "unknown"), L("      cstring \"\"", "file"),
             L("      cstring \"\"", "music"), L("      long 3", "string"), L("      long 4", "unknown"),
             "      //*******************************",
             L("      long 5", "nr"), L("      long 6", "unknown"), L("      cstring \"a.pcx\"", "file"),
             L("      cstring \"b.mus\"", "music"), L("      long 7", "string"), L("      long 8", "unknown"),
             "      //*******************************",
             "    }", "  }",
         }),
         FileText({"  FORM \"LOUT\"", "  {", "    CHUNK \"LIST\"", "    {", "      long 1", "      long 2",
                   "      long 196608", "      long 262144", "      long 327680", "      long 393216",
                   "      float 0.0", "      float 0.0", "      cstring \"b.mus\"", "      long 7", "      long 8",
                   "    }", "  }"})},
        {"FACE",
         Form("MESH", Chunk("FACE", Le32(1) + F32(0.5f) + Le32(2) + Le32(3) + Le32(4) + Le32(5) + Le32(0xABCD) + Le32(9))) +
             std::string(24, '\0'),
         FileText({
             "  FORM \"MESH\"", "  {", "    CHUNK \"FACE\"", "    {",
             L(mesh + "long 1", "normal_number"), L(mesh + "float 0.5", "unknown1"), L(mesh + "long 2", "texture"),
             L(mesh + "long 3", "fvrt_ref"), L(mesh + "long 4", "sides"), L(mesh + "long 5", "unknown2"),
             L(mesh + "long $0000ABCD", "end"),
             // a record that starts with 4 bytes left is read whole, on into the
             // bytes after the chunk
             L(mesh + "long 9", "normal_number"), L(mesh + "float 0.0", "unknown1"), L(mesh + "long 0", "texture"),
             L(mesh + "long 0", "fvrt_ref"), L(mesh + "long 0", "sides"), L(mesh + "long 0", "unknown2"),
             L(mesh + "long $00000000", "end"),
             "    }", "  }",
         }),
         FileText({"  FORM \"MESH\"", "  {", "    CHUNK \"FACE\"", "    {", "      long 1", "      float 0.5",
                   "      long 2", "      long 3", "      long 4", "      long 5", "      long 43981", "      long 9",
                   "    }", "  }"})},
        {"VERT", Form("MESH", Chunk("VERT", Floats({0, 1, 2, 3, 4, 1e9f}))),
         FileText({"  FORM \"MESH\"", "  {", "    CHUNK \"VERT\"", "    {", "      float 0.0", "      float 1.0",
                   "      float 2.0", "      float 3.0", "      float 4.0", "      float 1000000000.0", "    }", "  }"}),
         FileText({"  FORM \"MESH\"", "  {", "    CHUNK \"VERT\"", "    {", "      long 0", "      float 1.0",
                   "      float 2.0", "      float 3.0", "      float 4.0", "      long $4E6E6B28", "    }", "  }"})},
        {"VTNM", Form("MESH", Chunk("VTNM", Floats({0, 1, 2}))),
         FileText({"  FORM \"MESH\"", "  {", "    CHUNK \"VTNM\"", "    {", "      float 0.0", "      float 1.0",
                   "      float 2.0", "    }", "  }"}),
         FileText({"  FORM \"MESH\"", "  {", "    CHUNK \"VTNM\"", "    {", "      long 0", "      float 1.0",
                   "      float 2.0", "    }", "  }"})},
        {"NORM", Form("MESH", Chunk("NORM", Floats({0, 1, 2}))),
         FileText({"  FORM \"MESH\"", "  {", "    CHUNK \"NORM\"", "    {", "      float 0.0", "      float 1.0",
                   "      float 2.0", "    }", "  }"}),
         FileText({"  FORM \"MESH\"", "  {", "    CHUNK \"NORM\"", "    {", "      long 0", "      float 1.0",
                   "      float 2.0", "    }", "  }"})},
        {"FVRT", Form("MESH", Chunk("FVRT", Le32(1) + Le32(2) + Floats({0.25f, 0.75f}))),
         FileText({"  FORM \"MESH\"", "  {", "    CHUNK \"FVRT\"", "    {", L(mesh + "long 1", "vert"),
                   L(mesh + "long 2", "light_normal"), L(mesh + "float 0.25", "x_texture"),
                   L(mesh + "float 0.75", "y_texture"), "    }", "  }"}),
         FileText({"  FORM \"MESH\"", "  {", "    CHUNK \"FVRT\"", "    {", "      long 1", "      long 2",
                   "      float 0.25", "      float 0.75", "    }", "  }"})},
        {"RADI", Form("MESH", Chunk("RADI", Floats({2.5f, 3.5f}))),
         FileText({"  FORM \"MESH\"", "  {", "    CHUNK \"RADI\"", "    {", "      float 2.5", "    }", "  }"}),
         FileText({"  FORM \"MESH\"", "  {", "    CHUNK \"RADI\"", "    {", "      float 2.5", "      float 3.5",
                   "    }", "  }"})},
        {"HARD", Form("MESH", Chunk("HARD", Floats({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}) + Z("gun"))),
         FileText({"  FORM \"MESH\"", "  {", "    CHUNK \"HARD\"", "    {", "      float 1.0", "      float 2.0",
                   "      float 3.0", "      float 4.0", "      float 5.0", "      float 6.0", "      float 7.0",
                   "      float 8.0", "      float 9.0", "      float 10.0", "      float 11.0", "      float 12.0",
                   L(mesh + "cstring \"gun\"", "name"), "    }", "  }"}),
         FileText({"  FORM \"MESH\"", "  {", "    CHUNK \"HARD\"", "    {", "      float 1.0", "      float 2.0",
                   "      float 3.0", "      float 4.0", "      float 5.0", "      float 6.0", "      float 7.0",
                   "      float 8.0", "      float 9.0", "      float 10.0", "      float 11.0", "      float 12.0",
                   "      float 0.0", "    }", "  }"})},
        {"STRU", Form("MESH", Chunk("STRU", Z("ab") + "\x7F" + Floats({1, 2, 3, 4, 5, 6}))),
         FileText({"  FORM \"MESH\"", "  {", "    CHUNK \"STRU\"", "    {", "      cstring \"ab\"", "      float 1.0",
                   "      float 2.0", "      float 3.0", "      float 4.0", "      float 5.0", "      float 6.0",
                   "    }", "  }"}),
         FileText({"  FORM \"MESH\"", "  {", "    CHUNK \"STRU\"", "    {", "      long $7F006261", "      float 1.0",
                   "      float 2.0", "      float 3.0", "      float 4.0", "      float 5.0", "      float 6.0",
                   "    }", "  }"})},
        {"BULL/DATA",
         Form("BULL", Chunk("DATA", Le32(1) + Le32(2) + Le32(3) + Floats({4, 5, 6, 7, 8, 9}) + Le32(10) + Le32(42))),
         FileText({
             "  FORM \"BULL\"", "  {", "    CHUNK \"DATA\"", "    {",
             L(mesh + "long 1", "bullet ID"), L(mesh + "long 2", "name (points to a string in spacefli.eng)"),
             L(mesh + "long 3", "sound"), L(mesh + "float 4.0", "speed"), L(mesh + "float 5.0", "range"),
             L(mesh + "float 6.0", "charge time"), L(mesh + "float 7.0", "energy"), L(mesh + "float 8.0", "damage"),
             L(mesh + "float 9.0", "refire delay"), L(mesh + "long 10", "needs ammo"),
             "      long 42",  // the rest follows the guessing rules
             "    }", "  }",
         }),
         FileText({"  FORM \"BULL\"", "  {", "    CHUNK \"DATA\"", "    {", "      long 1", "      long 2",
                   "      long 3", "      float 4.0", "      float 5.0", "      float 6.0", "      float 7.0",
                   "      float 8.0", "      float 9.0", "      long 10", "      long 42", "    }", "  }"})},
        {"MISS/DATA",
         Form("MISS", Chunk("DATA", Le32(1) + Le32(2) + Le32(3) + Floats({4, 5, 6, 7, 8, 9, 10, 11, 12, 13}) + Le32(14) +
                                        Le32(15) + Le32(16) + Le32(17) + Floats({18, 19, 20}) + Le32(21) + Le32(22) +
                                        F32(23) + Le32(24) + Z("tail"))),
         FileText({
             "  FORM \"MISS\"", "  {", "    CHUNK \"DATA\"", "    {",
             L(mesh + "long 1", "missile ID"), L(mesh + "long 2", "name (points to a string in spacefli.eng)"),
             L(mesh + "long 3", "sound"), L(mesh + "float 4.0", "speed"), L(mesh + "float 5.0", "duration"),
             L(mesh + "float 6.0", "range"), L(mesh + "float 7.0", "yaw"), L(mesh + "float 8.0", "pitch"),
             L(mesh + "float 9.0", "mass"), L(mesh + "float 10.0", "acceleration"), L(mesh + "float 11.0", "lock time"),
             L(mesh + "float 12.0", "damage"), L(mesh + "float 13.0", "spin rate"),
             L(mesh + "long 14", "ignition explosion"), L(mesh + "long 15", "first explosion"),
             L(mesh + "long 16", "final explosion"), L(mesh + "long 17", "flags"),
             L(mesh + "float 18.0", "refire delay"), L(mesh + "float 19.0", "spoof probability"),
             L(mesh + "float 20.0", "view cone"), L(mesh + "long 21", "explosion when spawning"),
             L(mesh + "long 22", "missile to spawn"), L(mesh + "float 23.0", "time before spawning"),
             L(mesh + "long 24", "missile spawn missile (boolean)"),
             "      cstring \"tail\"",
             "    }", "  }",
         }),
         FileText({"  FORM \"MISS\"", "  {", "    CHUNK \"DATA\"", "    {", "      long 1", "      long 2",
                   "      long 3", "      float 4.0", "      float 5.0", "      float 6.0", "      float 7.0",
                   "      float 8.0", "      float 9.0", "      float 10.0", "      float 11.0", "      float 12.0",
                   "      float 13.0", "      long 14", "      long 15", "      long 16", "      long 17",
                   "      float 18.0", "      float 19.0", "      float 20.0", "      long 21", "      long 22",
                   "      float 23.0", "      long 24", "      cstring \"tail\"", "    }", "  }"})},
    };
}

// Each decoder prints its fixture with its labels; with that one decoder
// switched off the fixture prints by the guessing rules, as with no decoder.
TEST(GameDecoders, FixturesAndTheirSwitches) {
    // Each case runs the same bytes three ways: all enabled, only its own decoder off, and all
    // off.
    for (const TCase& c : Cases()) {
        // With every decoder on, the case's own decoder must produce the labelled text.
        EXPECT_EQ(Decoded(c.data), c.text) << c.decoder;
        TSpecialDecoders off;
        // The name must match a registry entry exactly; a misspelt case name throws logic_error
        // and fails the test.
        off.SetEnabled(c.decoder, false);
        EXPECT_EQ(Decoded(c.data, off), c.guessed) << c.decoder;
        // Equal text with every decoder off shows that no other decoder claims any of the
        // fixture's chunks.
        EXPECT_EQ(Decoded(c.data, AllDisabled()), c.guessed) << c.decoder;
        // A fixture that printed the same either way would leave the switch untested; this check
        // fails on one.
        EXPECT_NE(Decoded(c.data, off), c.text) << c.decoder;
    }
}

TEST(GameDecoders, DisabledBulletDecoderGuesses) {
    TSpecialDecoders off;
    off.SetEnabled("BULL/DATA", false);
    // A chunk shorter than the bullet recipe still prints, and with the decoder off the two values
    // come out as the guessing rules read them.
    EXPECT_EQ(Decoded(Form("BULL", Chunk("DATA", Le32(1) + F32(2.5f))), off),
              FileText({"  FORM \"BULL\"", "  {", "    CHUNK \"DATA\"", "    {", "      long 1", "      float 2.5", "    }",
                        "  }"}));
}

// A TREE form switches the mesh decoders off for the rest of the file; mesh
// decoders work only in files of no known kind.
TEST(GameDecoders, MeshDecodersNeedAPlainFileOutsideTrees) {
    // The three longs are small integers. The expected "long" lines show that the guessing rules
    // printed the chunk, not the VERT recipe, whose fields are floats.
    std::string vert = Chunk("VERT", Le32(1) + Le32(2) + Le32(3));
    // The empty TREE form comes before VERT in the same file, and VERT is no longer decoded after
    // it.
    EXPECT_EQ(Decoded(Form("MESH", Form("TREE", "") + vert)),
              FileText({"  FORM \"MESH\"", "  {", "    FORM \"TREE\"", "    {", "    }", "    CHUNK \"VERT\"", "    {",
                        "      long 1", "      long 2", "      long 3", "    }", "  }"}));
    // The outer FORM TIME gives the file a known kind, and the VERT recipe matches only kind None.
    EXPECT_EQ(Decoded(Form("TIME", vert)),
              FileText({"  FORM \"TIME\"", "  {", "    CHUNK \"VERT\"", "    {", "      long 1", "      long 2", "      long 3",
                        "    }", "  }"}));
}

TEST(GameDecoders, ExactModeKeepsEveryByte) {
    // Seven four-byte fields make one 28-byte FACE record.
    std::string face = Le32(1) + F32(0.1f) + Le32(2) + Le32(3) + Le32(4) + Le32(5) + Le32(6);
    const std::string m = "      ";
    // In exact mode end_ is RawEnd, 30 bytes here. After one record only 2 bytes remain, fewer
    // than 4, so the loop stops and "xy" prints as a BYTE line. The STRU string holds a quote, so
    // TRecipeRun::String refuses it and the whole chunk is left to guessing: four bytes as a long
    // and the last two as BYTE. 0.1f prints as "0.1", its shortest exact text.
    EXPECT_EQ(Decoded(Form("MESH", Chunk("FACE", face + "xy") + Chunk("STRU", Z("a\"bc") + "\x01")), {}, true),
              FileText({"  FORM \"MESH\"", "  {", "    CHUNK \"FACE\"", "    {",
                        L(m + "long 1", "normal_number"), L(m + "float 0.1", "unknown1"), L(m + "long 2", "texture"),
                        L(m + "long 3", "fvrt_ref"), L(m + "long 4", "sides"), L(m + "long 5", "unknown2"),
                        L(m + "long $00000006", "end"), m + "BYTE [2] $78 $79 ",
                        "    }",
                        // a string that cannot be written as one is left to the guessing rules
                        "    CHUNK \"STRU\"", "    {", "      long $63622261", "      BYTE [2] $00 $01 ", "    }",
                        "  }"}));
}

TEST(GameDecoders, Registry) {
    TSpecialDecoders decoders;
    const std::vector<std::string> names = {"SHIP, CAPS, CMIS", "TIME/TIME", "DATA/LANG/TEXT", "LOUT/LIST", "VERT",
                                            "VTNM", "NORM", "FVRT", "FACE", "RADI", "HARD", "STRU", "BULL/DATA",
                                            "MISS/DATA"};
    // The registry has fourteen entries, in the order of TDecoderName.
    ASSERT_EQ(decoders.Count(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(decoders.Name(i), names[i]);
        // A new registry starts with every decoder enabled.
        EXPECT_TRUE(decoders.Enabled(i));
    }
    // Setting a flag by name and reading it by index must agree; "HARD" is entry 10.
    decoders.SetEnabled("HARD", false);
    EXPECT_FALSE(decoders.Enabled(10));
    // Switching one decoder off leaves its neighbours on.
    EXPECT_TRUE(decoders.Enabled("STRU"));
    try {
        // The lookup is case-sensitive, so "hard" is unknown and throws.
        decoders.Enabled("hard");
        ADD_FAILURE();
    } catch (const std::logic_error& e) {
        // The message repeats the name as it was given.
        EXPECT_STREQ(e.what(), "unknown decoder: hard");
    }
}

}  // namespace
}  // namespace vexmar
