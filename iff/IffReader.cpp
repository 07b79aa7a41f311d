/*
 * Walks IFF data in two layers. The element scanner keeps a fixed table of kIffScanHandles slots
 * under one mutex. A handle, counted from 1, names a slot that either borrows caller data or owns
 * a file's bytes. IffNextElement steps through forms and chunks in file order, going into each
 * form's children rather than over them. TIffScan holds one handle, passes it on when moved and
 * closes it when destroyed. TIffReader runs one scan to build a tree of forms and chunks, then
 * opens them by id, one chunk at a time, and reads from a position kept between calls.
 */
#include "iff/IffReader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

#include "platform/Files.h"
#include "platform/Util.h"

namespace vexmar {

namespace {

// One scan's state; busy marks the slot as taken, and data points either into owned or at borrowed
// bytes that must outlive the handle.
struct TScanSlot {
    bool busy = false;
    std::string owned;  // the file copy of a handle opened by name
    std::string_view data;
    std::int64_t position = 0;
    std::vector<std::int64_t> formEnds;  // ends of the forms around `position`, innermost last
};

struct TScanTable {
    std::mutex mutex;
    std::array<TScanSlot, kIffScanHandles> slots;
};

TScanTable& Table() {
    // A function-local static, built on first use.
    static TScanTable table;
    return table;
}

TScanSlot& BusySlot(TScanTable& table, int handle) {
    // Handles are counted from 1; zero, out-of-range and freed handles all raise the same error.
    if (handle < 1 || handle > kIffScanHandles || !table.slots[static_cast<std::size_t>(handle - 1)].busy)
        throw EIffReader("TIffReader: handle to closed file!");
    return table.slots[static_cast<std::size_t>(handle - 1)];
}

// Either borrows `borrowed` or, with `owns`, keeps `owned` and walks that.
int OpenSlot(std::string owned, std::string_view borrowed, bool owns) {
    TScanTable& table = Table();
    std::lock_guard lock(table.mutex);
    for (std::size_t i = 0; i < table.slots.size(); ++i) {
        TScanSlot& slot = table.slots[i];
        if (slot.busy) continue;
        slot.busy = true;
        slot.owned = std::move(owned);
        // data is set after owned has been moved into the slot, so it points at the slot's own
        // copy.
        slot.data = owns ? std::string_view(slot.owned) : borrowed;
        slot.position = 0;
        slot.formEnds.clear();
        // The handle is the slot index plus one, so zero never names an open slot.
        return static_cast<int>(i + 1);
    }
    throw EIffReader_NoFreeFileHandles("EIffReader_NoFreeFileHandles: No free file handles! Cannot open stream");
}

bool Available(std::string_view data, std::int64_t offset, std::int64_t count) {
    // Written as offset <= size - count so no sum can overflow: with size 10 and count 4, offsets
    // 0 to 6 pass and 7 fails; a count above the size always fails.
    return offset >= 0 && offset <= static_cast<std::int64_t>(data.size()) - count;
}

}  // namespace

// --- Element scanner --------------------------------------------------------

int IffOpenHandle(std::string_view data) { return OpenSlot({}, data, false); }

// The whole file is read into memory before the table lock is taken.
int IffOpenFileHandle(const std::string& fileName) { return OpenSlot(ReadFileBytes(fileName), {}, true); }

void IffRewind(int handle) {
    TScanTable& table = Table();
    std::lock_guard lock(table.mutex);
    TScanSlot& slot = BusySlot(table, handle);
    slot.position = 0;
    slot.formEnds.clear();
}

// Returns false at the clean end of the data and throws on a header cut short.
bool IffNextElement(int handle, TIffElement& element) {
    TScanTable& table = Table();
    std::lock_guard lock(table.mutex);
    TScanSlot& slot = BusySlot(table, handle);
    std::string_view data = slot.data;
    std::int64_t start = slot.position;
    // Fewer than four bytes left ends the walk without error.
    if (!Available(data, start, 4)) return false;
    std::uint32_t id = LittleEndian32(data, static_cast<std::size_t>(start));
    while (!slot.formEnds.empty() && slot.formEnds.back() <= start) slot.formEnds.pop_back();
    if (id == kFormId) {
        // A form header is 12 bytes: "FORM", a big-endian size, and the form's own type, which
        // becomes element.Id.
        if (!Available(data, start, 12))
            throw EIffReader_ErrorInForm("EIffReader_ErrorInForm: Error in Form \"FORM\" at offset " + HexText(static_cast<std::uint64_t>(start)));
        element.HeaderLength = 12;
        element.Id = LittleEndian32(data, static_cast<std::size_t>(start + 8));
    } else {
        // Zero bytes after the real data end the walk. Inside a form, an id whose
        // first byte is zero is a name hash like any other.
        if (id == 0 || ((id & 0xFF) == 0 && slot.formEnds.empty())) return false;
        if (!Available(data, start, 8))
            throw EIffReader_ErrorInChunk("EIffReader_ErrorInChunk: Error in Chunk \"" + IffIdText(id) + "\" at offset " +
                                          HexText(static_cast<std::uint64_t>(start)));
        element.HeaderLength = 8;
        element.Id = id;
    }
    element.Start = start;
    element.StoredSize = BigEndian32(data, static_cast<std::size_t>(start + 4));
    // Sizes are stored big-endian, while ids are little-endian; an odd stored size is padded to
    // even, so 5 becomes 6.
    element.Size = static_cast<std::int64_t>(element.StoredSize) + (element.StoredSize & 1);
    // A form's children follow its header; a chunk's data and pad byte are stepped over.
    slot.position = start + (element.IsForm() ? 12 : 8 + element.Size);
    // The form's size counts its type and its children, so its end is its start plus 8 plus that
    // size.
    if (element.IsForm()) slot.formEnds.push_back(start + 8 + element.Size);
    return true;
}

std::string_view IffHandleData(int handle) {
    TScanTable& table = Table();
    std::lock_guard lock(table.mutex);
    // The view outlives the lock; it stays usable only while the handle is open and, when
    // borrowed, while the caller's buffer lives.
    return BusySlot(table, handle).data;
}

void IffCloseHandle(int handle) {
    std::string owned;  // freed after the lock is released
    TScanTable& table = Table();
    std::lock_guard lock(table.mutex);
    TScanSlot& slot = BusySlot(table, handle);
    owned.swap(slot.owned);
    // Resets every field, including busy, so the slot can be handed out again.
    slot = TScanSlot{};
}

TIffScan::TIffScan(std::string_view data) : handle_(IffOpenHandle(data)) {}

TIffScan TIffScan::OpenFile(const std::string& fileName) { return TIffScan(IffOpenFileHandle(fileName)); }

TIffScan::~TIffScan() { Close(); }

// The moved-from object holds 0, so its destructor closes nothing.
TIffScan::TIffScan(TIffScan&& other) noexcept : handle_(other.handle_) { other.handle_ = 0; }

TIffScan& TIffScan::operator=(TIffScan&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = other.handle_;
        other.handle_ = 0;
    }
    return *this;
}

void TIffScan::Close() noexcept {
    if (handle_ == 0) return;
    try {
        IffCloseHandle(handle_);
    } catch (const EIffReader&) {
        // Already closed through the plain functions: nothing left to free.
    }
    handle_ = 0;
}

std::string_view TIffScan::Body(const TIffElement& element) const {
    std::string_view data = Data();
    // The start is clamped to the data size, and substr also clamps the length, so a truncated
    // element gives a short body instead of throwing.
    auto from = static_cast<std::size_t>(std::min<std::int64_t>(element.Start + element.HeaderLength, data.size()));
    // A form's body leaves out its 4-byte type: a form at 0 with stored size 20 gives 16 bytes
    // from offset 12.
    std::int64_t length = element.IsForm() ? std::max<std::int64_t>(std::int64_t{element.StoredSize} - 4, 0) : element.StoredSize;
    return data.substr(from, static_cast<std::size_t>(length));
}

// --- Reader ----------------------------------------------------------------

TIffReader::TIffReader(std::string_view data) : data_(data) { Build(); }

void TIffReader::Build() {
    TIffScan scan(data_);
    TIffElement element;
    // Fails when the data yields no first element at all.
    if (!scan.Next(element)) throw EIffReader("TIffReader: " + sourceName_ + "not a valid .iff file!");
    auto node = [&element](auto& item, int parent) {
        item.Id = element.Id;
        item.Start = element.Start;
        item.Size = element.Size;
        item.StoredSize = element.StoredSize;
        item.Parent = parent;
    };
    // The first element becomes the root at index 0, with parent -1.
    node(forms_.emplace_back(), -1);
    // Elements come in file order, so a form that no longer contains one never
    // contains a later one: the climb below is linear over the whole walk.
    int receiver = 0;
    while (scan.Next(element)) {
        // The climb starts at the form that last received an element.
        int form = receiver;
        for (;;) {
            const TForm& f = forms_[static_cast<std::size_t>(form)];
            // Strictly inside: a root at 0 with size 100 holds elements starting from 1 up to 107.
            if (f.Start < element.Start && element.Start < f.Start + 8 + f.Size) break;
            form = f.Parent;
            // Climbing past the root means the element lies outside every form; the offset is
            // shown as eight hex digits.
            if (form < 0)
                throw EIffReader("TIffReader: " + sourceName_ + ", error at offset " + HexText(static_cast<std::uint64_t>(element.Start), 8) + "!");
        }
        if (element.IsForm()) {
            auto index = static_cast<int>(forms_.size());
            node(forms_.emplace_back(), form);
            // Forms and Chunks hold indices into forms_ and chunks_, in file order.
            forms_[static_cast<std::size_t>(form)].Forms.push_back(index);
            // The next element is tried inside the new form first.
            receiver = index;
        } else {
            forms_[static_cast<std::size_t>(form)].Chunks.push_back(static_cast<int>(chunks_.size()));
            node(chunks_.emplace_back(), form);
            receiver = form;
        }
    }
}

const TIffReader::TLookup& TIffReader::LookupOf(int form) {
    // Each form's lookup is built once and cached; try_emplace keeps the first child with a given
    // id, so duplicate ids resolve to the earliest one in the file.
    auto [it, added] = lookups_.try_emplace(form);
    if (added) {
        const TForm& f = forms_[static_cast<std::size_t>(form)];
        for (int child : f.Forms) it->second.forms.try_emplace(forms_[static_cast<std::size_t>(child)].Id, child);
        for (int chunk : f.Chunks) it->second.chunks.try_emplace(chunks_[static_cast<std::size_t>(chunk)].Id, chunk);
    }
    return it->second;
}

void TIffReader::OpenForm(std::uint32_t id) {
    if (chunk_ >= 0)
        throw EIffReader("TIffReader: Attempt to open new form, but chunk " + IffIdText(CurrentChunk()->Id) + " is still open!");
    // Only the current form's direct children are searched.
    const auto& forms = LookupOf(form_).forms;
    auto found = forms.find(id);
    if (found == forms.end()) throw EIffReader("TIffReader: Form (" + IffIdText(id) + ") doesn't exist!");
    form_ = found->second;
}

void TIffReader::OpenForm(std::string_view id) {
    // Fewer than four characters cannot form an id; the checks run in the same order as in the
    // numeric overload.
    if (id.size() >= 4) return OpenForm(IffId(id));
    if (chunk_ >= 0)
        throw EIffReader("TIffReader: Attempt to open new form, but chunk " + IffIdText(CurrentChunk()->Id) + " is still open!");
    throw EIffReader("TIffReader: Form (" + std::string(id) + ") doesn't exist!");
}

void TIffReader::CloseForm() {
    if (chunk_ >= 0)
        throw EIffReader("TIffReader: Attempt to close form, but chunk " + IffIdText(CurrentChunk()->Id) + " is still open!");
    // The root has no parent, so it can never be closed.
    if (CurrentForm().Parent < 0) throw EIffReader("TIffReader: Cannot close last form!");
    form_ = CurrentForm().Parent;
}

void TIffReader::OpenChunk(std::uint32_t id) {
    const auto& chunks = LookupOf(form_).chunks;
    auto found = chunks.find(id);
    if (found == chunks.end())
        throw EIffReader("TIffReader[Form: " + IffIdText(CurrentForm().Id) + "]: Chunk (" + IffIdText(id) + ") doesn't exist!");
    // Opening a chunk while another is open replaces it without an error.
    chunk_ = found->second;
    forms_[static_cast<std::size_t>(form_)].LastChunk = chunk_;
    // position_ is an offset into the whole data, placed just past the chunk's 8-byte header.
    position_ = CurrentChunk()->Start + 8;
}

void TIffReader::OpenChunk(std::string_view id) {
    if (id.size() >= 4) return OpenChunk(IffId(id));
    throw EIffReader("TIffReader[Form: " + IffIdText(CurrentForm().Id) + "]: Chunk (" + std::string(id) + ") doesn't exist!");
}

void TIffReader::CloseChunk() {
    if (chunk_ < 0) throw EIffReader("TIffReader: No chunk is open!");
    chunk_ = -1;
}

std::size_t TIffReader::Read(void* buffer, std::size_t count) {
    if (chunk_ < 0) throw EIffReader("TIffReader: Must open chunk before reading!");
    const TChunk& chunk = *CurrentChunk();
    // The padded size is used, so the pad byte is readable: a chunk at 12 with size 6 ends at 26.
    std::int64_t left = chunk.Start + 8 + chunk.Size - position_;
    // A size field may claim more bytes than the data holds: its end is the data's end.
    left = std::min<std::int64_t>(left, static_cast<std::int64_t>(data_.size()) - position_);
    // No partial read: a count beyond what is left throws before any byte is copied or the
    // position moves.
    if (count > static_cast<std::uint64_t>(std::max<std::int64_t>(left, 0)))
        throw EIffReader("TIffReader: Read beyond end of chunk!");
    if (count > 0) std::memcpy(buffer, data_.data() + position_, count);
    position_ += static_cast<std::int64_t>(count);
    return count;
}

void TIffReader::ReadLong(std::int32_t& value) {
    char bytes[4];
    Read(bytes, 4);
    // The four bytes are read as a little-endian value.
    value = static_cast<std::int32_t>(LittleEndian32(std::string_view(bytes, 4)));
}

void TIffReader::ReadCString(std::string& text) {
    if (chunk_ < 0) throw EIffReader("TIffReader: Must open chunk before reading!");
    const TChunk& chunk = *CurrentChunk();
    std::int64_t end = std::min<std::int64_t>(chunk.Start + 8 + chunk.Size, static_cast<std::int64_t>(data_.size()));
    std::string_view rest = data_.substr(static_cast<std::size_t>(position_), static_cast<std::size_t>(std::max<std::int64_t>(end - position_, 0)));
    std::size_t zero = rest.find('\0');
    if (zero == std::string_view::npos) {
        // With no terminator the position moves to the chunk's end before throwing.
        position_ += static_cast<std::int64_t>(rest.size());
        throw EIffReader("TIffReader: Read beyond end of chunk!");
    }
    text.assign(rest.substr(0, zero));
    // Steps past the terminator as well.
    position_ += static_cast<std::int64_t>(zero + 1);
}

// The padded size of the open chunk, or of the current form when no chunk is open.
std::int64_t TIffReader::Size() const { return chunk_ >= 0 ? CurrentChunk()->Size : CurrentForm().Size; }

std::int64_t TIffReader::Position() const {
    if (chunk_ < 0) throw EIffReader("TIffReader: Must open chunk before seeking!");
    // Counted from the chunk's start, header included, so it reads 8 right after OpenChunk.
    return position_ - CurrentChunk()->Start;
}

}  // namespace vexmar
