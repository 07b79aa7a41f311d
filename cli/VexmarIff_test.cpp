/*
 * Tests RunVexmarIff end to end on files written into a scratch directory, with TMPDIR pointed
 * there so spool and side files are visible to the tests. The fixture clears both streams before
 * every run, so each check sees one run's text. IFF bytes are built in memory with the fixture
 * helpers. The tests cover usage errors, decoding beside the input or to standard output, building
 * with -o, failures that must leave no output, the rebuild check on decode, and exact
 * decode-then-build round trips on hand-picked and random files.
 */
#include "cli/VexmarIff.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>
#include <sstream>

#include "cli/Vexmarcc.h"
#include "iff/IffTesting.h"
#include "decoder/iffd.h"
#include "iffsource/IffCompilerTesting.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TestDir.h"
#include "platform/Util.h"

namespace vexmar {
namespace {

using namespace fixture;

class VexmarIffTest : public ::testing::Test {
protected:
    int Run(std::vector<std::string> params) {
        out_.str({});
        err_.str({});
        return RunVexmarIff(params, out_, err_);
    }

    TTestDir dir_;
    // Spool and side files land in the scratch directory, where
    // AFailureLateInALongTextWritesNothing can list them.
    TScopedEnv tmp_{"TMPDIR", dir_.Path()};
    std::ostringstream out_, err_;
};

TEST_F(VexmarIffTest, UsageErrors) {
    struct Case {
        std::vector<std::string> params;
        const char* problem;
    };
    const Case cases[] = {
        {{}, "no command"},
        {{"frob", "x"}, "unknown command frob"},
        {{"decode"}, "no file given"},
        {{"decode", "-x", "-"}, "no file given"},
        {{"decode", "-m12k", "x"}, "bad size in -m12k"},
        {{"decode", "-m-1", "x"}, "bad size in -m-1"},
        {{"decode", "-ox", "x"}, "unknown option -ox"},
        {{"build", "-x", "x"}, "unknown option -x"},
        {{"build", "-o", "x"}, "unknown option -o"},
        {{"build", "-", "x"}, "unknown option -"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.params), 2) << c.problem;
        // rfind at position 0 is a starts-with test: the problem line, followed by the start of
        // the tool's full usage text.
        EXPECT_EQ(err_.str().rfind(std::string("vexmar-iff: ") + c.problem + "\nusage: vexmar-iff decode", 0), 0u)
            << err_.str();
    }
    // help exits with 0 and writes the usage to out, not err.
    EXPECT_EQ(Run({"help"}), 0);
    EXPECT_EQ(out_.str().rfind("usage: vexmar-iff decode FILE... [-m<maxsize>] [-x] [-]\n", 0), 0u);
}

TEST_F(VexmarIffTest, DecodesBesideTheInputOrToOutput) {
    std::string good = dir_.Write("m.mis", Form("MISN", Chunk("VERS", Le32(3))));
    // The VERS header claims 9 bytes but the file ends right after it. 12 bytes of FORM header and
    // type plus 8 bytes of chunk header make 20, reported in hex as offset 14.
    std::string bad = dir_.Write("bad.mis", Form("MISN", "VERS" + Be32(9)));
    std::string expected = Lines({"IFF \"" + good + "\"", "{", "  FORM \"MISN\"", "  {", "    CHUNK \"VERS\"", "    {",
                                  "      long 3", "    }", "  }", "}"});

    // A bad file, a good one and a missing one in one run. Each failure is reported in file order,
    // the good file is still written, and the status is 1.
    EXPECT_EQ(Run({"decode", bad, good, dir_.Path() + "none.mis"}), 1);
    EXPECT_EQ(ReadFileBytes(good + ".pas"), expected);
    EXPECT_EQ(out_.str(), "wrote " + good + ".pas (" + std::to_string(expected.size()) + " bytes)\n");
    EXPECT_EQ(err_.str(), "vexmar-iff: " + bad + ": Read beyond end of file at offset 14\n" + "vexmar-iff: " + dir_.Path() +
                              "none.mis: cannot open file " + dir_.Path() + "none.mis: No such file or directory\n");

    // With "-" each text goes to out in turn, here the same file twice, and no "wrote" report is
    // printed.
    EXPECT_EQ(Run({"decode", "-", good, good}), 0);
    EXPECT_EQ(out_.str(), expected + expected);
    EXPECT_EQ(err_.str(), "");

    // -m sets the largest chunk printed inline.
    EXPECT_EQ(Run({"decode", "-", "-m2", good}), 0) << err_.str();
    EXPECT_EQ(out_.str(), Lines({"IFF \"" + good + "\"", "{", "  FORM \"MISN\"", "  {", "    CHUNK \"VERS\"", "    {",
                                 "      // offset: C", "      // size: 4", "      file \"" + TempDir() + "_VERS_C\"",
                                 "    }", "  }", "}"}));
    EXPECT_EQ(Run({"decode", "-", "-m4", good}), 0);
    EXPECT_EQ(out_.str(), expected);
}

TEST_F(VexmarIffTest, BuildsIntoTheOutputDirectory) {
    std::filesystem::create_directories(dir_.Path() + "out");
    std::string source = dir_.Write("a.txt", "IFF \"a.iff\" { form MISN { chunk VERS { long 1 } } }\r\n"
                                             "IFF \"" + dir_.Path() + "b.iff\" { form MISN { } }\r\n");
    EXPECT_EQ(Run({"build", source, "-o" + dir_.Path() + "out"}), 0) << err_.str();
    // With -o every output goes into that directory under its file name, also one named with a directory.
    EXPECT_EQ(out_.str(), "wrote " + dir_.Path() + "out/a.iff (24 bytes)\nwrote " + dir_.Path() + "out/b.iff (12 bytes)\n");
    EXPECT_EQ(ReadFileBytes(dir_.Path() + "out/a.iff"), Form("MISN", Chunk("VERS", Le32(1))));
    EXPECT_FALSE(FileExists(dir_.Path() + "b.iff"));
    // The text names its output "../orig/x.mis", the path of an existing file. With -o only x.mis
    // is used, so the existing file keeps its bytes.
    const std::string relative = dir_.Write("orig/c.txt", "IFF \"../orig/x.mis\" { form MISN { } }\r\n");
    const std::string original = dir_.Write("orig/x.mis", "the original");
    EXPECT_EQ(Run({"build", relative, "-o" + dir_.Path() + "out"}), 0) << err_.str();
    EXPECT_EQ(ReadFileBytes(original), "the original");
    EXPECT_EQ(ReadFileBytes(dir_.Path() + "out/x.mis"), Form("MISN", ""));

    std::string broken = dir_.Write("broken.txt", "IFF \"c.iff\" { form MISN { chunk VERS { long x } } }");
    EXPECT_EQ(Run({"build", broken, "-o" + dir_.Path() + "out"}), 1);
    // The compiler's own error text, with its line, follows the program name and the source path.
    EXPECT_EQ(err_.str(), "vexmar-iff: " + broken + ": [error] line 1: x is not a valid integer value.\n");

    // A failed build leaves the earlier output of the same name as it was,
    // with nothing beside it: a text error, and a write that fails (EFBIG).
    const std::string earlier = ReadFileBytes(dir_.Path() + "out/a.iff");
    // Lists the output directory's entries in sorted order, so a leftover temporary file beside
    // a.iff would change the list.
    auto outputs = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.Path() + "out"))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = outputs();
    // The first chunk is valid and the second fails, so the error comes after part of the output
    // has been produced.
    std::string again = dir_.Write("again.txt", "IFF \"a.iff\" { form MISN { chunk VERS { long 2 } chunk X { long x } } }");
    EXPECT_EQ(Run({"build", again, "-o" + dir_.Path() + "out"}), 1);
    EXPECT_EQ(ReadFileBytes(dir_.Path() + "out/a.iff"), earlier);
    dir_.Write("big.dat", std::string(64 * 1024, 'x'));
    std::string large = dir_.Write("large.txt", "IFF \"a.iff\" { form MISN { chunk DATA { file \"" + dir_.Path() + "big.dat\" } } }");
    rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Limits file size to 16 KiB while the data is 64 KiB, so writing the output fails with EFBIG.
    // SIGXFSZ is ignored first; otherwise going past the limit would kill the process instead of
    // making the write return an error.
    rlimit limit{16 * 1024, saved.rlim_max};
    auto* oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    const int status = Run({"build", large, "-o" + dir_.Path() + "out"});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, oldHandler);
    // The limit and the handler were restored before this first check, so a failing check cannot
    // leave them in effect for later code.
    EXPECT_EQ(status, 1) << out_.str();
    EXPECT_NE(err_.str().find("cannot write file " + dir_.Path() + "out/a.iff"), std::string::npos) << err_.str();
    EXPECT_EQ(ReadFileBytes(dir_.Path() + "out/a.iff"), earlier);
    // The same names as before the failed builds: no temporary file is left beside a.iff.
    EXPECT_EQ(outputs(), before);
}

// Inputs and outputs that cannot be used fail with the reason and write nothing.
TEST_F(VexmarIffTest, FailuresSayWhyAndWriteNothing) {
    const std::string folder = dir_.Path() + "folder";
    std::filesystem::create_directories(folder);
    // self.txt names itself as its output. With -o set to its own directory, the output path is
    // the source path.
    const std::string self = dir_.Write("self.txt", "IFF \"self.txt\" { form MISN { } }");
    const std::string unnamed = dir_.Write("unnamed.txt", "IFF \"\" { form MISN { } }");
    struct Case {
        std::vector<std::string> params;
        std::string error;
    } cases[] = {
        {{"decode", folder}, folder + ": cannot read file " + folder + ": Is a directory"},
        {{"build", folder}, folder + ": cannot read file " + folder + ": Is a directory"},
        {{"build", unnamed}, unnamed + ": cannot write file \"\": No such file or directory"},
        {{"build", self, "-o" + dir_.Path()},
         self + ": cannot write file " + self + ": the output would overwrite the source " + self},
    };
    const std::string here = CurrentDir();
    // The cases name files relative to the scratch directory, so they run from there. ASSERT stops
    // the test rather than running the cases from the wrong directory, and the original directory
    // is restored afterwards.
    ASSERT_EQ(::chdir(dir_.Path().c_str()), 0);
    for (const Case& c : cases) {
        // Each case fails with status 1, exactly one error line and nothing on out.
        EXPECT_EQ(Run(c.params), 1) << c.error;
        EXPECT_EQ(err_.str(), "vexmar-iff: " + c.error + "\n");
        EXPECT_EQ(out_.str(), "");
    }
    ASSERT_EQ(::chdir(here.c_str()), 0);
    EXPECT_FALSE(FileExists(folder + ".pas"));
    EXPECT_EQ(ReadFileBytes(self), "IFF \"self.txt\" { form MISN { } }");
}

// A decode that fails after more text than one streamed block leaves no
// output behind: no text file, no sibling of it, nothing on standard output.
TEST_F(VexmarIffTest, AFailureLateInALongTextWritesNothing) {
    std::string values;
    // 100000 four-byte values make a 400000-byte chunk whose text is far longer than one streamed
    // block.
    for (std::uint32_t i = 0; i < 100000; ++i) values += Le32(i);
    // After the long chunk comes a CUT_ header claiming 9 bytes with nothing after it, so the
    // decode fails only at the very end, at offset bytes.size().
    const std::string bytes = Form("MISN", Chunk("LONG", values) + "CUT_" + Be32(9));
    const std::string file = dir_.Write("long.mis", bytes);
    const std::string error = "vexmar-iff: " + file + ": Read beyond end of file at offset " +
                              HexText(static_cast<std::uint64_t>(bytes.size())) + "\n";
    for (const bool toOutput : {true, false}) {
        // -m999999 keeps the 400000-byte chunk inline, so its whole text goes through the spool
        // instead of into a side file.
        std::vector<std::string> params = {"decode", "-m999999", file};
        if (toOutput) params.push_back("-");
        EXPECT_EQ(Run(params), 1);
        EXPECT_EQ(err_.str(), error);
        EXPECT_EQ(out_.str(), "");
    }
    // Neither folder may hold anything but the input and the one path derived from TempDir(): no
    // partial .pas, spool or side file.
    for (const std::string& folder : {dir_.Path(), TempDir()}) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path() != file && entry.path() != std::filesystem::path(TempDir()).parent_path()) ADD_FAILURE() << entry.path();
        }
    }
}

// Every decoded text is built in memory and compared with its file; a text
// that does not give the file back is reported with the place, and the
// decode still succeeds.
TEST_F(VexmarIffTest, DecodeWarnsWhenTheTextDoesNotRebuildTheFile) {
    std::ostringstream compilerOutput;
    ASSERT_EQ(RunVexmarcc({VEXMAR_SOURCE_DIR "/examples/demo.pas", "-o" + dir_.Path()}, compilerOutput), 0)
        << compilerOutput.str();
    const std::string mission = dir_.Path() + "demo.mis";
    const std::string original = ReadFileBytes(mission);
    // The default, non-exact text of the demo mission rebuilds two bytes short. That is a warning,
    // so the status is still 0. Offsets are in hex (14 is byte 20, C is 12), and sizes use
    // thousands separators.
    EXPECT_EQ(Run({"decode", mission}), 0);
    EXPECT_EQ(err_.str(), "vexmar-iff: " + mission +
                              ": warning: the text does not rebuild the same bytes: the first difference is at offset "
                              "14, in chunk \"VERS\" at offset C (it builds 2,516 bytes, the file has 2,518); decode with "
                              "-x for an exact text\n");
    // -x gives a text that rebuilds exactly, so there is no warning.
    EXPECT_EQ(Run({"decode", "-x", mission}), 0);
    EXPECT_EQ(err_.str(), "");
    // The check wrote nothing: the exact text builds the very file.
    std::filesystem::remove(mission);
    ASSERT_EQ(Run({"build", mission + ".pas"}), 0) << err_.str();
    EXPECT_EQ(ReadFileBytes(mission), original);
}

// Decoding with -x and building the text gives back the very bytes, for files
// that the value-guessing rules and the game decoders would otherwise lose.
TEST_F(VexmarIffTest, ExactDecodeThenBuildRestoresTheBytes) {
    std::string junk;
    std::mt19937 random(3);
    // 301 pseudo-random bytes from a fixed seed, so every run tests the same bytes.
    for (int i = 0; i < 301; ++i) junk += static_cast<char>(random());
    // Each entry covers a case where decoding rules could lose bytes: odd chunk lengths, empty
    // chunks, special float bit patterns, strings with quotes or comment-like text, unusual chunk
    // ids, nested forms and raw data under known form types.
    const std::string files[] = {
        Form("MISN", Chunk("ODD1", "a") + Chunk("ODD3", "abc") + Chunk("EMPT", "") + Chunk("JUNK", junk)),
        Form("DATA", Chunk("FLTS", F32(0.1f) + F32(-0.0f) + F32(1e-45f) + F32(3.4e38f) + Le32(0x7FC00001) +
                                       F32(std::numeric_limits<float>::infinity()) + F32(0.7f) + F32(-123.456f))),
        Form("DATA", Chunk("STRS", Z("plain text") + Z("say \"hi\"") + Z("http://x") + Z("a/*b") + Z("tab\there") +
                                       Z("\xE9t\xE9 ok") + Z("ab") + "ABCDEFG")),
        Form("IDS_", Chunk("333?", "") + Chunk("A\"BC", "x") + Chunk(0x56A0F92F, "y") + Chunk("\x01\x02\x03\x04", "z") +
                         Form("SUB_", Form("SUB2", Chunk("DEEP", Le32(1))))) +
            Form("NEXT", Chunk("CMAP", junk.substr(0, 33)) + Chunk("PXLS", junk + junk + junk + junk + junk + junk + junk)),
        Form("SHIP", Chunk("BASE", Z("a\"b")) + Chunk("PHYS", F32(1) + "xyz") + Form("PSYS", "") +
                         Form("ENGN", Chunk("POWR", F32(1)) + Chunk("DATA", junk.substr(0, 37))) +
                         Form("GTUR", Chunk("DATA", Z("hp") + Z("mesh")))),
        Form("MESH", Chunk("STRU", Z("ab") + "\x05" + junk.substr(0, 10)) + Chunk("STRU", Z("abc") + "\x01\x02") +
                         Chunk("FACE", junk.substr(0, 61)) + Chunk("HARD", junk.substr(0, 50) + Z("n")) +
                         Chunk("VERT", junk.substr(0, 13))),
        Form("DATA", Form("LANG", Chunk("TEXT", Z("Hello") + Z("") + Z("x") + Z("[") + Z(",") + Z("y")))),
        Form("LOUT", Chunk("LIST", Le32(1) + Le32(2) + Z("") + Z("") + Le32(3))),
        Form("TIME", Chunk("TIME", Le32(1) + F32(0.1f) + Le32(2))),
        Form("BULL", Chunk("DATA", junk.substr(0, 45))) + Form("MISS", Chunk("DATA", junk.substr(0, 20))),
        Form("MISS", Chunk("DATA", junk.substr(0, 99))),
    };
    std::filesystem::create_directories(dir_.Path() + "out");
    for (std::size_t i = 0; i < std::size(files); ++i) {
        std::string name = dir_.Write("f" + std::to_string(i) + ".iff", files[i]);
        // With -m1024 the PXLS chunk of 7 × 301 = 2107 bytes goes to a side file, so side files
        // are round-tripped too.
        ASSERT_EQ(Run({"decode", "-x", "-m1024", name}), 0) << err_.str();
        EXPECT_EQ(err_.str(), "") << i;
        // Removed so the comparison below reads a freshly built file.
        std::filesystem::remove(name);
        ASSERT_EQ(Run({"build", name + ".pas"}), 0) << err_.str() << ReadFileBytes(name + ".pas");
        EXPECT_EQ(ReadFileBytes(name), files[i]) << ReadFileBytes(name + ".pas");
    }
}

// Random well-formed files of every kind rebuild byte for byte from their
// exact text; side files included.
TEST(ExactRoundTrip, RandomFiles) {
    TTestDir dir;
    std::mt19937 random(5);
    // Chooses one of the listed ids by random() modulo the number of ids.
    auto pick = [&](std::initializer_list<const char*> ids) { return std::string(ids.begin()[random() % ids.size()]); };
    auto value = [&]() -> std::string {
        // Six kinds of values, including a single random byte, so chunk bodies come out with odd
        // lengths and mixed content.
        switch (random() % 6) {
        case 0: return Le32(random() % 2000000);
        case 1: return F32(static_cast<float>(random() % 100000) / 1000.0f);
        case 2: return Le32(static_cast<std::uint32_t>(random()));
        case 3: return Z(pick({"", "a", "abcd", "hello world", "x\"y", "p//q", "\xFF\xFE"}));
        case 4: return std::string(1, static_cast<char>(random()));
        default: return "333?";
        }
    };
    std::function<std::string(int)> body = [&](int depth) {
        std::string s;
        // n starts at 0 to 3 and the loop runs while n >= 0, so each body has 1 to 4 items. While
        // depth is below 3, an item is a nested form with a chance of 1 in 4.
        for (int n = static_cast<int>(random() % 4); n >= 0; --n) {
            if (depth < 3 && random() % 4 == 0) {
                s += Form(pick({"ENGN", "PSYS", "FSHD", "ARMR", "GUNS", "MISS", "CONS", "GTUR", "TREE", "LANG", "SUB_"}),
                          body(depth + 1));
                continue;
            }
            std::string data;
            // k starts at 0 to 7, so a chunk holds up to seven values and may be empty.
            for (int k = static_cast<int>(random() % 8); k > 0; --k) data += value();
            s += Chunk(pick({"POWR", "DATA", "BASE", "PHYS", "HITP", "CONE", "GUN_", "LNCH", "MESH", "TIME", "TEXT",
                             "LIST", "FACE", "VERT", "VTNM", "NORM", "FVRT", "RADI", "HARD", "STRU", "CMAP", "A\"B\x01"}),
                       data);
        }
        return s;
    };
    for (int i = 0; i < 300; ++i) {
        std::string file = Form(pick({"SHIP", "CAPS", "BULL", "MISS", "TIME", "LOUT", "DATA", "MESH"}), body(0));
        TIffDecodeSettings settings;
        settings.Exact = true;
        // Every third file uses a 16-byte limit, so its larger chunks go to side files in the test
        // directory.
        settings.MaxDecodeSize = i % 3 == 0 ? 16 : 1024;
        settings.SideFileDir = dir.Path();
        std::vector<std::string> notes;
        std::string text = DecodeIff(file, "out.iff", settings, &notes);
        // Empty notes mean the exact text passed the decoder's own rebuild check; the in-memory
        // compile below checks the result as well.
        EXPECT_TRUE(notes.empty());
        testing::TCompileResult result = testing::CompileSource(text);
        ASSERT_EQ(result.error, "") << text;
        ASSERT_EQ(result.outputs.size(), 1u);
        // The single output built from the text must equal the generated file byte for byte.
        ASSERT_EQ(result.outputs[0].second, file) << text;
    }
}

}  // namespace
}  // namespace vexmar
