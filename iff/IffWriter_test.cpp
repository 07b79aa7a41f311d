/*
 * Checks TIffWriter's byte layout, its refusals, its file handling and its compression. Each
 * layout case runs against a memory-mode and a file-mode writer, and both must give the same
 * bytes, written out with Bytes. Each error case runs a setup, then an action that must throw a
 * given message and leave memory and position unchanged. Further tests cover sizes patched after
 * the file buffer has flushed, when files appear and are removed, and a zlib round trip.
 */
#include "iff/IffWriter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "iff/IffTesting.h"
#include "platform/TestDir.h"

namespace vexmar {
namespace {

using fixture::Be32;
using fixture::Bytes;

using Build = std::function<void(TIffWriter&)>;

// One layout: a build step that drives a writer, and the exact bytes it must produce.
struct LayoutCase {
    const char* name;
    Build build;
    std::string expected;
};

const LayoutCase kLayouts[] = {
    {"form with one odd chunk",
     [](TIffWriter& w) {
         // Returned positions: form header at 0, chunk header at 12, 5 bytes written, 26 after the
         // pad byte, and 26 as the form's end, giving the form size 26 - 8 = 18 (0x12).
         EXPECT_EQ(w.OpenForm("MISN"), 0);
         EXPECT_EQ(w.OpenChunk(IffId("NAME")), 12);
         EXPECT_EQ(w.Write("hello", 5), 5u);
         EXPECT_EQ(w.CloseChunk(), 26);
         EXPECT_EQ(w.CloseForm(), 26);
     },
     Bytes("'FORM' 00 00 00 12 'MISN' 'NAME' 00 00 00 05 'hello' 00")},
    {"empty chunk", [](TIffWriter& w) { w.OpenForm("TEST"); w.OpenChunk(IffId("EMPT")); w.CloseChunk(); w.CloseForm(); },
     Bytes("'FORM' 00 00 00 0C 'TEST' 'EMPT' 00 00 00 00")},
    {"three-byte chunk",
     [](TIffWriter& w) { w.OpenForm("TEST"); w.OpenChunk(IffId("ABCD")); w.Write("\1\2\3", 3); w.CloseChunk(); w.CloseForm(); },
     Bytes("'FORM' 00 00 00 10 'TEST' 'ABCD' 00 00 00 03 01 02 03 00")},
    {"even chunk that is no multiple of four, then another",
     [](TIffWriter& w) {
         // Six bytes are even, so no pad: NEXT starts right at 26, the form ends at 34, and its
         // size is 26 (0x1A).
         w.OpenForm("TEST");
         w.OpenChunk(IffId("SIX_"));
         w.Write("\1\2\3\4\5\6", 6);
         w.CloseChunk();
         w.OpenChunk(IffId("NEXT"));
         w.CloseChunk();
         w.CloseForm();
     },
     Bytes("'FORM' 00 00 00 1A 'TEST' 'SIX_' 00 00 00 06 01 02 03 04 05 06 'NEXT' 00 00 00 00")},
    {"empty form", [](TIffWriter& w) { w.OpenForm("EMPT"); w.CloseForm(); }, Bytes("'FORM' 00 00 00 04 'EMPT'")},
    {"three nested forms",
     [](TIffWriter& w) {
         // The chunk ends at 45 and is padded to 46, so the sizes are 46 - 24 - 8 = 14, 46 - 12 -
         // 8 = 26 and 46 - 8 = 38, hex 0E, 1A and 26.
         w.OpenForm("AAAA");
         w.OpenForm("BBBB");
         w.OpenForm("CCCC");
         w.OpenChunk(IffId("XXXX"));
         w.Write("\7", 1);
         w.CloseChunk();
         w.CloseForm();
         w.CloseForm();
         w.CloseForm();
     },
     Bytes("'FORM' 00 00 00 26 'AAAA' 'FORM' 00 00 00 1A 'BBBB' 'FORM' 00 00 00 0E 'CCCC' 'XXXX' 00 00 00 01 07 00")},
    {"numeric ids little-endian, sizes big-endian",
     [](TIffWriter& w) {
         // The ids 0x11223344 and 0x56A0F92F appear low byte first, while the size fields stay
         // high byte first.
         w.OpenForm(0x11223344u);
         w.OpenChunk(0x56A0F92Fu);
         w.WriteLong(0x01020304);
         w.CloseChunk();
         w.CloseForm();
     },
     Bytes("'FORM' 00 00 00 10 44 33 22 11 2F F9 A0 56 00 00 00 04 04 03 02 01")},
    {"two top-level forms",
     [](TIffWriter& w) { w.OpenForm("ONE_"); w.CloseForm(); w.OpenForm("TWO_"); w.CloseForm(); },
     Bytes("'FORM' 00 00 00 04 'ONE_' 'FORM' 00 00 00 04 'TWO_'")},
    {"raw bytes outside a chunk leave the form odd",
     [](TIffWriter& w) { w.OpenForm("FILE"); w.Write("abc", 3); w.CloseForm(); },
     Bytes("'FORM' 00 00 00 07 'FILE' 'abc'")},
    {"value helpers",
     [](TIffWriter& w) {
         // 19 bytes of values (-2, two floats, the hash of "abc", and "hi" with its zero) are odd,
         // so a pad follows and the form size is 40 - 8 = 32 (0x20).
         w.OpenForm("VALS");
         w.OpenChunk(IffId("DATA"));
         w.WriteLong(-2);
         w.WriteFloat(1.0f);
         w.WriteFloat(-0.5f);
         w.WriteCRC("abc");
         w.WriteCString("hi");
         w.CloseChunk();
         w.CloseForm();
     },
     Bytes("'FORM' 00 00 00 20 'VALS' 'DATA' 00 00 00 13 FE FF FF FF 00 00 80 3F 00 00 00 BF D0 98 65 CA 'hi' 00 00")},
};

TEST(IffWriter, LayoutInMemoryAndFileMode) {
    TTestDir dir;
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.name);
        // This writer is never saved, and its destructor frees without saving, so unused.iff must
        // not exist at the end.
        TIffWriter memory(dir.Path() + "unused.iff", wmMemory);
        c.build(memory);
        EXPECT_EQ(memory.Memory(), c.expected);

        // Every case uses the same path; file mode truncates it on opening, so each case starts
        // from an empty file.
        std::string path = dir.Path() + "out.iff";
        TIffWriter file(path, wmFile);
        c.build(file);
        // Memory() is empty in file mode even while bytes are still buffered.
        EXPECT_EQ(file.Memory(), "");
        // Destroy flushes the buffer and closes the file before it is read back.
        file.Destroy();
        EXPECT_EQ(ReadFileBytes(path), c.expected);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "unused.iff"));
}

// Sizes of elements whose headers have already left the file buffer are patched in the file.
TEST(IffWriter, LargeNestedFormsMatchInBothModes) {
    TTestDir dir;
    auto build = [](TIffWriter& w) {
        w.OpenForm("OUTR");
        w.OpenForm("INNR");
        for (int i = 0; i < 3; ++i) {
            w.OpenChunk(IffId("BLOB"));
            // Each blob exceeds the 65536-byte file buffer, so the OUTR, INNR and first BLOB
            // headers are already in the file when their sizes are patched.
            std::string blob(100001 + i, static_cast<char>('a' + i));
            w.Write(blob.data(), blob.size());
            w.CloseChunk();
        }
        w.CloseForm();
        w.CloseForm();
    };
    TIffWriter memory("", wmMemory);
    build(memory);
    const std::string& image = memory.Memory();
    // Chunks of 100001, 100002 and 100003 bytes, the odd ones padded.
    const std::uint32_t inner = 4 + (8 + 100002) + (8 + 100002) + (8 + 100004);
    // OUTR's 12 header bytes, INNR's 12 header bytes, then INNR's body of inner - 4 bytes after
    // its id.
    EXPECT_EQ(image.size(), 12 + 12 + inner - 4);
    EXPECT_EQ(image.substr(0, 12), "FORM" + Be32(inner + 12) + "OUTR");
    EXPECT_EQ(image.substr(12, 12), "FORM" + Be32(inner) + "INNR");
    // The third chunk header starts after both form headers (24 bytes) and two chunks of 100010
    // bytes each.
    EXPECT_EQ(image.substr(24 + 2 * 100010, 8), "BLOB" + Be32(100003));

    std::string path = dir.Path() + "large.iff";
    TIffWriter file(path, wmFile);
    build(file);
    file.Destroy();
    EXPECT_EQ(ReadFileBytes(path), image);
}

// A refusal: setup brings the writer into a state, and action must then throw message.
struct ErrorCase {
    const char* name;
    Build setup;
    Build action;
    const char* message;
};

const ErrorCase kErrors[] = {
    {"form inside chunk", [](TIffWriter& w) { w.OpenForm("MISN"); w.OpenChunk(IffId("NAME")); },
     [](TIffWriter& w) { w.OpenForm("SUBF"); }, "TIffWriter.OpenForm (SUBF): Form inside chunk!"},
    {"close without form", [](TIffWriter&) {}, [](TIffWriter& w) { w.CloseForm(); }, "TIffWriter.CloseForm: No open form!"},
    {"chunk outside form", [](TIffWriter&) {}, [](TIffWriter& w) { w.OpenChunk(IffId("NAME")); },
     "TIffWriter.OpenChunk (NAME): Chunk outside form!"},
    {"chunk inside chunk", [](TIffWriter& w) { w.OpenForm("MISN"); w.OpenChunk(IffId("NAME")); },
     [](TIffWriter& w) { w.OpenChunk(IffId("NEXT")); }, "TIffWriter.OpenChunk (NEXT): Chunk inside chunk!"},
    {"close without chunk", [](TIffWriter& w) { w.OpenForm("MISN"); }, [](TIffWriter& w) { w.CloseChunk(); },
     "TIffWriter.CloseChunk: No open chunk!"},
    {"destroy with open form", [](TIffWriter& w) { w.OpenForm("OUTR"); w.OpenForm("INNR"); },
     [](TIffWriter& w) { w.Destroy(); }, "TIffWriter.Destroy: Form INNR still open!"},
    {"write without form", [](TIffWriter& w) { w.OpenForm("MISN"); w.CloseForm(); }, [](TIffWriter& w) { w.WriteLong(1); },
     "TIffWriter.Write: No open form!"},
    {"close form with open chunk", [](TIffWriter& w) { w.OpenForm("MISN"); w.OpenChunk(IffId("NAME")); w.Write("x", 1); },
     [](TIffWriter& w) { w.CloseForm(); }, "TIffWriter.CloseForm: Chunk NAME still open!"},
    {"short form id", [](TIffWriter&) {}, [](TIffWriter& w) { w.OpenForm("AB"); }, "TIffWriter.OpenForm (AB): Id needs four characters!"},
    {"write after discard", [](TIffWriter& w) { w.Discard(); }, [](TIffWriter& w) { w.OpenForm("MISN"); },
     "TIffWriter: Stream already freed!"},
};

TEST(IffWriter, RefusalsLeaveStreamUnchanged) {
    for (const ErrorCase& c : kErrors) {
        SCOPED_TRACE(c.name);
        TIffWriter w("", wmMemory);
        c.setup(w);
        // The snapshot is taken after setup, so only the refused action is checked for leaving no
        // trace.
        std::string before = w.Memory();
        std::int64_t position = w.GetPosition();
        try {
            c.action(w);
            ADD_FAILURE() << "no error";
        } catch (const EIffWriter& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(w.Memory(), before);
        EXPECT_EQ(w.GetPosition(), position);
    }
}

TEST(IffWriter, FileLifecycle) {
    TTestDir dir;
    const std::string image = Bytes("'FORM' 00 00 00 04 'EMPT'");
    auto build = [](TIffWriter& w) { w.OpenForm("EMPT"); w.CloseForm(); };

    std::string saved = dir.Path() + "saved.iff";
    TIffWriter destroyed(saved, wmMemory);
    build(destroyed);
    // A memory-mode writer has written nothing yet, so the file appears only on Destroy.
    EXPECT_FALSE(std::filesystem::exists(saved));
    destroyed.Destroy();
    EXPECT_EQ(ReadFileBytes(saved), image);

    // A memory-mode writer that never saved leaves someone else's file of its name alone.
    std::string foreign = dir.Write("foreign.iff", "keep me");
    TIffWriter discarded(foreign, wmMemory);
    build(discarded);
    // This writer never saved, so WroteFile is false and the existing file is left alone.
    discarded.Discard();
    EXPECT_EQ(ReadFileBytes(foreign), "keep me");
    {
        // Leaving the scope runs the destructor, which frees without saving.
        TIffWriter abandoned(foreign, wmMemory);
        build(abandoned);
    }
    EXPECT_EQ(ReadFileBytes(foreign), "keep me");

    // A file it wrote itself is removed.
    TIffWriter savedThenDiscarded(saved, wmMemory);
    build(savedThenDiscarded);
    // Save marks saved.iff as this writer's own, so Discard removes it.
    savedThenDiscarded.Save();
    savedThenDiscarded.Discard();
    EXPECT_FALSE(std::filesystem::exists(saved));

    std::string direct = dir.Path() + "direct.iff";
    TIffWriter fileMode(direct, wmFile);
    // File mode creates the file in the constructor, before anything is written.
    EXPECT_TRUE(std::filesystem::exists(direct));
    build(fileMode);
    fileMode.Discard();
    EXPECT_FALSE(std::filesystem::exists(direct));

    // open fails when the directory is missing, and the constructor throws EPlatform.
    EXPECT_THROW(TIffWriter(dir.Path() + "missing/dir/x.iff", wmFile), EPlatform);
}

TEST(IffWriter, CompressedWriteRoundTrip) {
    std::string input;
    for (int i = 0; i < 5000; ++i) input += "line " + std::to_string(i % 37) + "\n";
    TIffWriter w("", wmMemory);
    w.OpenForm("PACK");
    w.OpenChunk(IffId("ZLIB"));
    w.WriteCompressed(input.data(), input.size());
    w.CloseChunk();
    w.CloseForm();

    const std::string& image = w.Memory();
    // Bytes 16 to 19 are the chunk's big-endian size; the 12 form-header bytes and the 4-byte
    // chunk id come before them.
    std::uint32_t stored = (static_cast<unsigned char>(image[16]) << 24) | (static_cast<unsigned char>(image[17]) << 16) |
                           (static_cast<unsigned char>(image[18]) << 8) | static_cast<unsigned char>(image[19]);
    // The image is the two headers (20 bytes), the packed data, and a pad byte when the packed
    // length is odd.
    ASSERT_EQ(image.size(), 20 + stored + stored % 2);
    std::string packed = image.substr(20, stored);
    EXPECT_EQ(packed.substr(0, 2), Bytes("78 9C"));  // zlib header, default level

    // The input length is known, so the output buffer needs no growing; uncompress sets length to
    // the bytes it produced.
    std::string output(input.size(), '\0');
    uLongf length = output.size();
    ASSERT_EQ(::uncompress(reinterpret_cast<Bytef*>(output.data()), &length, reinterpret_cast<const Bytef*>(packed.data()),
                           packed.size()),
              Z_OK);
    EXPECT_EQ(output.substr(0, length), input);
}

}  // namespace
}  // namespace vexmar
