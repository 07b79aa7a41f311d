// The element scanner and the IFF reader on any bytes: walks every element,
// builds the tree, then opens every form and chunk of it and reads each chunk
// whole, as longs and as zero-terminated texts. Every failure must be an
// EIffReader; reads must stay inside the data.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "iff/IffReader.h"

namespace vexmar {
namespace {

constexpr int kMaxDepth = 64;

template <typename F>
void Expect(F&& f) {
    try {
        f();
    } catch (const EIffReader&) {
    }
}

void ReadChunk(TIffReader& reader, std::uint32_t id) {
    reader.OpenChunk(id);
    std::int64_t size = reader.Size();
    if (reader.Position() != 8) fuzz::Fail("a chunk just opened is not at position 8");
    std::int32_t value = 0;
    std::int64_t longs = size / 4;
    for (std::int64_t i = 0; i < longs; ++i) reader.ReadLong(value);
    std::string rest(static_cast<std::size_t>(size % 4), '\0');
    reader.Read(rest.data(), rest.size());
    Expect([&] { reader.Read(rest.data(), 1); });  // past the end: refused
    reader.OpenChunk(id);                          // opening again starts over
    std::string text;
    Expect([&] {
        while (reader.Position() - 8 < size) reader.ReadCString(text);
    });
    reader.CloseChunk();
}

void VisitForm(TIffReader& reader, int depth) {
    const TIffReader::TForm& form = reader.CurrentForm();
    for (int chunk : form.Chunks) Expect([&] { ReadChunk(reader, reader.Chunks()[static_cast<std::size_t>(chunk)].Id); });
    if (depth >= kMaxDepth) return;
    std::vector<std::uint32_t> ids;
    for (int child : form.Forms) ids.push_back(reader.Forms()[static_cast<std::size_t>(child)].Id);
    for (std::uint32_t id : ids) {
        reader.OpenForm(id);
        VisitForm(reader, depth + 1);
        reader.CloseForm();
    }
}

void Walk(std::string_view data) {
    TIffScan scan(data);
    TIffElement element;
    std::size_t total = 0;
    while (scan.Next(element)) total += scan.Body(element).size();
    (void)total;
}

void ReadTree(std::string_view data) {
    TIffReader reader(data);
    // Misuse is refused with EIffReader and changes nothing.
    Expect([&] { reader.CloseForm(); });
    Expect([&] { reader.CloseChunk(); });
    Expect([&] { reader.Position(); });
    Expect([&] {
        char c;
        reader.Read(&c, 1);
    });
    Expect([&] { reader.OpenForm("\xff\xff\xff\xff"); });
    Expect([&] { reader.OpenChunk("\xff\xff\xff\xff"); });
    VisitForm(reader, 0);
}

}  // namespace
}  // namespace vexmar

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vexmar;
    // The fuzzer's buffer is exactly `size` bytes long, so a read past the end is caught.
    std::string_view view(reinterpret_cast<const char*>(data), size);
    try {
        Walk(view);
    } catch (const EIffReader&) {
    }
    try {
        ReadTree(view);
    } catch (const EIffReader&) {
    }
    fuzz::CheckScanHandlesFree();
    return 0;
}
