/*
 * Tests for the scanner and TIffReader, built around one sample file from the memory-mode
 * TIffWriter whose offsets and sizes are checked byte by byte. The scanner tests cover walking in
 * file order, Rewind, the rules for zero bytes, opening by file name and the 32-handle limit. The
 * reader tests cover building the tree, reading chunks, the exact error each malformed stream
 * raises, errors that leave the reader's state as it was, builds on several threads at once, and
 * randomly damaged inputs. Each case builds its own reader or scan, so only the process-wide
 * handle table is shared between tests.
 */
#include "iff/IffReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <thread>
#include <typeinfo>
#include <vector>

#include "iff/IffWriter.h"
#include "platform/Paths.h"
#include "iff/IffTesting.h"
#include "platform/TestDir.h"

namespace vexmar {
namespace {

using fixture::Bytes;

// FORM ROOT { chunk VERS (long 7); FORM SUBF { chunk TXT_ "ab", "c"; chunk ODD_ 3 bytes;
// chunk TXT_ "second"; chunk EMPT } ; chunk LAST "x" }
std::string SampleFile() {
    // An empty name with wmMemory keeps the output in memory; Memory() hands back the finished
    // bytes.
    TIffWriter w("", wmMemory);
    w.OpenForm("ROOT");
    w.OpenChunk(IffId("VERS"));
    w.WriteLong(7);
    w.CloseChunk();
    w.OpenForm("SUBF");
    w.OpenChunk(IffId("TXT_"));
    w.WriteCString("ab");
    w.WriteCString("c");
    w.CloseChunk();
    w.OpenChunk(IffId("ODD_"));
    w.Write("\1\2\3", 3);
    w.CloseChunk();
    w.OpenChunk(IffId("TXT_"));
    w.WriteCString("second");
    w.CloseChunk();
    w.OpenChunk(IffId("EMPT"));
    w.CloseChunk();
    w.CloseForm();
    // Ids can be given as numbers as well as four characters; the expected table below lists this
    // one by its stored bytes.
    w.OpenChunk(0x56A0F92Fu);
    w.WriteCString("x");
    w.CloseChunk();
    w.CloseForm();
    return w.Memory();
}

// A form's Size counts its four type bytes plus its children, so Start + 8 + Size is where any
// element ends.
TEST(IffScan, WalksElementsInFileOrder) {
    struct Expected {
        const char* id;
        std::int64_t start, size;
        std::uint32_t stored;
        int header;
    };
    // Worked offsets: VERS at 12 takes 8 + 4 bytes, so SUBF starts at 24 and its first child at
    // 36. That TXT_ holds 5 bytes, padded to 6, so ODD_ starts at 36 + 14 = 50. The last chunk
    // ends at 86 + 10 = 96, giving ROOT a size of 96 - 8 = 0x58.
    const Expected expected[] = {
        {"ROOT", 0, 0x58, 0x58, 12}, {"VERS", 12, 4, 4, 8},  {"SUBF", 24, 0x36, 0x36, 12}, {"TXT_", 36, 6, 5, 8},
        {"ODD_", 50, 4, 3, 8},       {"TXT_", 62, 8, 7, 8},  {"EMPT", 78, 0, 0, 8},         {"\x2F\xF9\xA0\x56", 86, 2, 2, 8},
    };
    std::string file = SampleFile() + std::string(6, '\0');  // zero bytes after the data end the walk quietly
    TIffScan scan(file);
    // The second pass checks that Rewind restarts the walk at offset 0 and yields the same
    // elements.
    for (int pass = 0; pass < 2; ++pass) {
        TIffElement e;
        for (const Expected& x : expected) {
            SCOPED_TRACE(x.start);
            ASSERT_TRUE(scan.Next(e));
            EXPECT_EQ(IffIdText(e.Id), x.id);
            EXPECT_EQ(e.Start, x.start);
            EXPECT_EQ(e.Size, x.size);
            EXPECT_EQ(e.StoredSize, x.stored);
            EXPECT_EQ(e.HeaderLength, x.header);
        }
        EXPECT_FALSE(scan.Next(e));
        scan.Rewind();
    }
    // After the rewind, the first Next yields ROOT and four more reach the fifth element, ODD_.
    // Its Body is the 3 stored bytes without the pad byte.
    TIffElement odd;
    scan.Next(odd);
    for (int i = 0; i < 4; ++i) scan.Next(odd);
    EXPECT_EQ(scan.Body(odd), "\1\2\3");
}

TEST(IffScan, ZeroBytesEndTheWalkOnlyOutsideForms) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> ids;
    };
    // First case: the form's size 0x14 covers its type and two empty chunk headers, so the id with
    // a zero first byte lies inside the form and counts as an element. Second: size 4 covers only
    // the type, so the bytes after it lie outside every form and end the walk. Third: four zero
    // bytes end the walk even inside a form that claims more.
    const Case cases[] = {
        {"hash id with a zero first byte inside a form",
         Bytes("'FORM' 00 00 00 14 'MISN' 00 F9 A0 56 00 00 00 00 'NEXT' 00 00 00 00"), {"MISN", Bytes("00 F9 A0 56"), "NEXT"}},
        {"junk after the last form", Bytes("'FORM' 00 00 00 04 'MISN' 00 FF FF FF 00 00 00 00"), {"MISN"}},
        {"zero id inside a form", Bytes("'FORM' 00 00 00 14 'MISN' 00 00 00 00 00 00 00 00 'NEXT' 00 00 00 00"), {"MISN"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TIffScan scan(c.bytes);
        std::vector<std::string> ids;
        for (TIffElement e; scan.Next(e);) ids.push_back(IffIdText(e.Id));
        EXPECT_EQ(ids, c.ids);
    }
    // Chunks with numeric ids must all be kept; OpenChunk raises if the last one's id is not
    // found.
    TIffWriter w("", wmMemory);
    w.OpenForm("MISN");
    for (std::uint32_t id : {0x11223344u, 0x56A0F900u, 0x164A8982u}) {
        w.OpenChunk(id);
        w.WriteLong(1);
        w.CloseChunk();
    }
    w.CloseForm();
    TIffReader r(w.Memory());
    EXPECT_EQ(r.Chunks().size(), 3u);
    r.OpenChunk(0x164A8982u);
}

TEST(IffScan, OpensFilesByName) {
    TTestDir dir;
    std::string path = dir.Write("sample.iff", SampleFile());
    // OpenFile reads the whole file into a copy that the handle owns, so Data equals the bytes
    // that were written.
    TIffScan scan = TIffScan::OpenFile(path);
    EXPECT_EQ(scan.Data(), SampleFile());
    TIffElement e;
    ASSERT_TRUE(scan.Next(e));
    EXPECT_EQ(IffIdText(e.Id), "ROOT");
    // A missing file fails in the platform read with EPlatform, not with a reader error.
    EXPECT_THROW(TIffScan::OpenFile(dir.Path() + "missing.iff"), EPlatform);
}

TEST(IffReader, BuildsTreeAndReadsChunks) {
    std::string file = SampleFile();
    TIffReader r(file);
    // Before any OpenForm the current form is the root, so Size is its 0x58.
    EXPECT_EQ(r.Size(), 0x58);
    r.OpenChunk("VERS");
    // Position counts from the chunk's start, so the first data byte after the 8-byte header is at
    // 8; reading 4 bytes moves it to 12.
    EXPECT_EQ(r.Position(), 8);
    std::int32_t value = 0;
    r.ReadLong(value);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(r.Position(), 12);

    // A chunk open while another one is: the new one replaces it.
    r.OpenChunk(0x56A0F92Fu);
    std::string text;
    r.ReadCString(text);
    EXPECT_EQ(text, "x");
    r.CloseChunk();

    r.OpenForm("SUBF");
    EXPECT_EQ(r.Size(), 0x36);
    r.OpenChunk("TXT_");  // the first of two
    r.ReadCString(text);
    EXPECT_EQ(text, "ab");
    r.ReadCString(text);
    EXPECT_EQ(text, "c");
    // The strings 'ab' and 'c' with their zero bytes take 5 bytes: 8 + 5 = 13.
    EXPECT_EQ(r.Position(), 13);
    char pad = 'x';
    r.Read(&pad, 1);  // the pad byte lies inside the rounded size
    EXPECT_EQ(pad, '\0');
    // Opening ODD_ replaces the open TXT_; Size is rounded up to 4 while StoredSize keeps 3.
    r.OpenChunk("ODD_");
    EXPECT_EQ(r.Size(), 4);
    EXPECT_EQ(r.CurrentChunk()->StoredSize, 3u);
    r.OpenChunk("EMPT");  // an empty last chunk still belongs to its form
    EXPECT_EQ(r.Size(), 0);
    // The lookup that found EMPT records it as the form's LastChunk, and it is the last index in
    // the form's Chunks.
    EXPECT_EQ(r.CurrentForm().LastChunk, r.CurrentForm().Chunks.back());
    r.CloseChunk();
    r.CloseForm();
    // ROOT's own chunks are VERS and the numeric-id chunk; the four chunks inside SUBF belong to
    // SUBF.
    EXPECT_EQ(r.Forms().size(), 2u);
    EXPECT_EQ(r.Chunks().size(), 6u);
    EXPECT_EQ(r.Forms()[0].Chunks.size(), 2u);
}

// The exception type a malformed case must raise: the base EIffReader or one of the two header
// errors.
enum class Kind { Reader, InForm, InChunk };

struct MalformedCase {
    const char* name;
    std::string bytes;
    Kind kind;
    const char* message;
};

TEST(IffReader, MalformedStreamsRaiseTheirErrors) {
    // Offsets in the messages are hex. 'NAME' at 12 shows as C. 'NEXT' sits at 0xA because the
    // first chunk takes 8 header bytes, 1 data byte and a pad byte. A form of size 4 or 3 cannot
    // hold the 8-byte header at 12, so that chunk lies outside every form.
    const MalformedCase cases[] = {
        {"empty", "", Kind::Reader, "TIffReader: not a valid .iff file!"},
        {"zero bytes first", Bytes("00 00 00 00 'FORM' 00 00 00 04 'MISN'"), Kind::Reader, "TIffReader: not a valid .iff file!"},
        {"three bytes", "FOR", Kind::Reader, "TIffReader: not a valid .iff file!"},
        {"form header cut short", Bytes("'FORM' 00 00 00 04 'MI'"), Kind::InForm,
         "EIffReader_ErrorInForm: Error in Form \"FORM\" at offset 0"},
        {"nested form header cut short", Bytes("'FORM' 00 00 00 20 'MISN' 'VERS' 00 00 00 01 07 00 'FORM' 00 00"),
         Kind::InForm, "EIffReader_ErrorInForm: Error in Form \"FORM\" at offset 16"},
        {"chunk header cut short", Bytes("'FORM' 00 00 00 10 'MISN' 'NAME' 00 00"), Kind::InChunk,
         "EIffReader_ErrorInChunk: Error in Chunk \"NAME\" at offset C"},
        {"chunk outside every form", Bytes("'FORM' 00 00 00 04 'MISN' 'NAME' 00 00 00 00"), Kind::Reader,
         "TIffReader: , error at offset 0000000C!"},
        {"second element after a first chunk", Bytes("'NAME' 00 00 00 01 'a' 00 'NEXT' 00 00 00 00"), Kind::Reader,
         "TIffReader: , error at offset 0000000A!"},
        {"form too small for its child", Bytes("'FORM' 00 00 00 03 'MISN' 'NAME' 00 00 00 00"), Kind::Reader,
         "TIffReader: , error at offset 0000000C!"},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            TIffReader r(c.bytes);
            ADD_FAILURE() << "no error";
        } catch (const EIffReader& e) {
            EXPECT_STREQ(e.what(), c.message);
            // typeid compares exact types, so a header error raised as the base class, or the
            // other way round, fails the case.
            const std::type_info& expected = c.kind == Kind::InForm    ? typeid(EIffReader_ErrorInForm)
                                             : c.kind == Kind::InChunk ? typeid(EIffReader_ErrorInChunk)
                                                                       : typeid(EIffReader);
            EXPECT_EQ(typeid(e), expected);
        }
    }
    // Every failed build gave its scan handle back.
    std::vector<TIffScan> all;
    // Opening all 32 scans raises EIffReader_NoFreeFileHandles if any failed build above kept its
    // handle.
    for (int i = 0; i < kIffScanHandles; ++i) all.emplace_back("");
}

TEST(IffReader, SizeBeyondTheDataStopsReadsAtTheDataEnd) {
    // The form and the chunk both claim 256 bytes, but only the six data bytes 'abcdef' follow the
    // headers.
    std::string file = Bytes("'FORM' 00 00 01 00 'MISN' 'NAME' 00 00 01 00 'abcd' 'ef'");
    TIffReader r(file);
    r.OpenChunk("NAME");
    EXPECT_EQ(r.Size(), 256);
    char buffer[8];
    // Reads stop at the end of the data, not at the claimed size: six bytes succeed and a seventh
    // raises.
    EXPECT_EQ(r.Read(buffer, 6), 6u);
    EXPECT_THROW(r.Read(buffer, 1), EIffReader);
    // Reopening the chunk puts the position back at its first data byte. The string there has no
    // zero byte before the data ends, so ReadCString fails.
    r.OpenChunk("NAME");
    std::string text;
    try {
        r.ReadCString(text);
        ADD_FAILURE() << "no error";
    } catch (const EIffReader& e) {
        EXPECT_STREQ(e.what(), "TIffReader: Read beyond end of chunk!");
    }
}

struct OperationCase {
    const char* name;
    std::function<void(TIffReader&)> setup, action;
    const char* message;
};

TEST(IffReader, OperationErrorsLeaveStateUnchanged) {
    auto none = [](TIffReader&) {};
    auto inSub = [](TIffReader& r) { r.OpenForm("SUBF"); };
    auto chunkOpen = [](TIffReader& r) { r.OpenChunk("VERS"); };
    std::int32_t value;
    std::string text;
    char buffer[8];
    // 'LA' is shorter than four characters and appears in the message as given. The 'missing
    // chunk' case looks only in SUBF, even though ROOT has a VERS chunk.
    const OperationCase cases[] = {
        {"open form with chunk open", chunkOpen, [](TIffReader& r) { r.OpenForm("SUBF"); },
         "TIffReader: Attempt to open new form, but chunk VERS is still open!"},
        {"missing form", none, [](TIffReader& r) { r.OpenForm("LANG"); }, "TIffReader: Form (LANG) doesn't exist!"},
        {"short form id", none, [](TIffReader& r) { r.OpenForm("LA"); }, "TIffReader: Form (LA) doesn't exist!"},
        {"close form with chunk open", [](TIffReader& r) { r.OpenForm("SUBF"); r.OpenChunk("ODD_"); },
         [](TIffReader& r) { r.CloseForm(); }, "TIffReader: Attempt to close form, but chunk ODD_ is still open!"},
        {"close root", none, [](TIffReader& r) { r.CloseForm(); }, "TIffReader: Cannot close last form!"},
        {"missing chunk", inSub, [](TIffReader& r) { r.OpenChunk("VERS"); }, "TIffReader[Form: SUBF]: Chunk (VERS) doesn't exist!"},
        {"missing chunk keeps the open one", chunkOpen, [](TIffReader& r) { r.OpenChunk("INFO"); },
         "TIffReader[Form: ROOT]: Chunk (INFO) doesn't exist!"},
        {"close without chunk", none, [](TIffReader& r) { r.CloseChunk(); }, "TIffReader: No chunk is open!"},
        {"read without chunk", none, [&](TIffReader& r) { r.ReadLong(value); }, "TIffReader: Must open chunk before reading!"},
        {"string without chunk", none, [&](TIffReader& r) { r.ReadCString(text); }, "TIffReader: Must open chunk before reading!"},
        {"read beyond chunk", chunkOpen, [&](TIffReader& r) { r.Read(buffer, 5); }, "TIffReader: Read beyond end of chunk!"},
        {"position without chunk", none, [](TIffReader& r) { r.Position(); }, "TIffReader: Must open chunk before seeking!"},
    };
    std::string file = SampleFile();
    for (const OperationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh reader. The form, the open chunk and Size are taken after setup
        // and must be the same after the failing action.
        TIffReader r(file);
        c.setup(r);
        const TIffReader::TForm* form = &r.CurrentForm();
        const TIffReader::TChunk* chunk = r.CurrentChunk();
        std::int64_t size = r.Size();
        try {
            c.action(r);
            ADD_FAILURE() << "no error";
        } catch (const EIffReader& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(&r.CurrentForm(), form);
        EXPECT_EQ(r.CurrentChunk(), chunk);
        EXPECT_EQ(r.Size(), size);
        // An open chunk must still be at its first data byte, so even the failed 5-byte read of
        // VERS's 4 bytes consumed nothing.
        if (chunk) {
            EXPECT_EQ(r.Position(), 8);
        }
    }
}

TEST(IffScan, AtMostThirtyTwoWalksAtOnce) {
    std::string file = SampleFile();
    std::vector<TIffScan> scans;
    // Handles are handed out from 1 upward, so the i-th scan gets handle i.
    for (int i = 1; i <= kIffScanHandles; ++i) {
        scans.emplace_back(file);
        EXPECT_EQ(scans.back().Handle(), i);
    }
    // With all 32 handles taken, a plain scan and a reader build both fail with the same error.
    for (auto open : std::initializer_list<std::function<void()>>{[&] { TIffScan extra(file); }, [&] { TIffReader r(file); }}) {
        try {
            open();
            ADD_FAILURE() << "no error";
        } catch (const EIffReader_NoFreeFileHandles& e) {
            EXPECT_STREQ(e.what(), "EIffReader_NoFreeFileHandles: No free file handles! Cannot open stream");
        }
    }
    // Erasing the fifth scan destroys it and frees handle 5, which the next open takes back.
    int freed = scans[4].Handle();
    scans.erase(scans.begin() + 4);
    TIffScan again(file);
    EXPECT_EQ(again.Handle(), freed);  // the lowest free number

    // Closing the handle directly leaves it closed, so a second close raises.
    IffCloseHandle(freed);
    try {
        IffCloseHandle(freed);
        ADD_FAILURE() << "no error";
    } catch (const EIffReader& e) {
        EXPECT_STREQ(e.what(), "TIffReader: handle to closed file!");
    }
    // Handle 0 is never handed out, since numbering starts at 1.
    EXPECT_THROW(IffRewind(0), EIffReader);
}

TEST(IffReader, BuildsOnSeveralThreadsAtOnce) {
    std::string file = SampleFile();
    std::vector<std::thread> threads;
    // Each thread adds only to its own slot. Every build of the sample finds 6 chunks, so each
    // slot must reach 500 × 6.
    std::vector<int> built(8, 0);
    for (std::size_t t = 0; t < built.size(); ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                TIffReader r(file);
                built[t] += static_cast<int>(r.Chunks().size());
            }
        });
    for (auto& t : threads) t.join();
    for (int b : built) EXPECT_EQ(b, 500 * 6);
}

// Damaged files may fail, but only with the reader's errors, and never read outside the data.
TEST(IffReader, DamagedFilesNeverReadOutsideTheData) {
    // A fixed seed makes the 3000 damaged files the same on every run.
    std::mt19937 random(7);
    const std::string good = SampleFile();
    for (int round = 0; round < 3000; ++round) {
        std::string file = good;
        // Three random bytes are overwritten, each with zero at a chance of one in four. The file
        // is then cut to a random length from 0 to its full size.
        for (int k = 0; k < 3; ++k) file[random() % file.size()] = static_cast<char>(random() % 4 == 0 ? 0 : random());
        file.resize(random() % (file.size() + 1));
        try {
            TIffReader r(file);
            // For each chunk the build found, a second reader opens that chunk's forms, outermost
            // first, and reads strings until the position passes the chunk's size.
            for (const auto& chunk : r.Chunks()) {
                TIffReader walk(file);
                std::vector<int> path;
                // Parents are followed up to but not including the root, index 0, which is already
                // current. Inserting at the front puts the outermost form first.
                for (int f = chunk.Parent; f > 0; f = r.Forms()[static_cast<std::size_t>(f)].Parent) path.insert(path.begin(), f);
                for (int f : path) walk.OpenForm(r.Forms()[static_cast<std::size_t>(f)].Id);
                walk.OpenChunk(chunk.Id);
                std::string text;
                while (walk.Position() - 8 < walk.Size()) walk.ReadCString(text);
            }
        } catch (const EIffReader&) {
        }
    }
    // A deep nest of form headers is a flat tree to the reader: no recursion.
    std::string deep;
    // Each 12-byte header claims 0x7FFFFFFF bytes, so every following header lies inside it and
    // opens a child: 200000 forms, each nested in the one before, 2400000 bytes in all.
    for (int i = 0; i < 200000; ++i) deep += Bytes("'FORM' 7F FF FF FF 'DEEP'");
    TIffReader r(deep);
    EXPECT_EQ(r.Forms().size(), 200000u);
}

}  // namespace
}  // namespace vexmar
