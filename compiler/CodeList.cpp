/*
 * Stores all of a list's line text back to back in one malloc'd buffer, with a vector of 32-bit
 * end offsets, one per line. Appends get space through Room and MoreRoom, which grow the buffer by
 * realloc, at least doubling it and capping it at the 32-bit range. Copies, moves and inserts keep
 * the text and the ends in step. TRewrite compacts a list within its own buffer and can afterwards
 * shrink that buffer.
 */
#include "compiler/CodeList.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

namespace vexmar {

namespace {

// The ends are stored as uint32, so the text must never exceed 4294967295 bytes.
constexpr std::size_t kMaxText = std::numeric_limits<std::uint32_t>::max();

void CheckRoom(std::size_t size) {
    if (size > kMaxText) throw std::length_error("the unit's code is larger than 4 GB");
}

}  // namespace

TCodeList::TCodeList(const TCodeList& other) : ends_(other.ends_) {
    // Room is asked for the space before size_ is set, because it measures free space from size_,
    // which is still zero here.
    codelist_detail::Put(Room(other.size_), other.Text());
    size_ = other.size_;
}

TCodeList::TCodeList(TCodeList&& other) noexcept
    : text_(std::move(other.text_)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      ends_(std::move(other.ends_)) {
    // The moved-from vector is cleared explicitly, so the source is left as an empty list with no
    // buffer.
    other.ends_.clear();
}

TCodeList& TCodeList::operator=(const TCodeList& other) {
    // The full copy is built before anything is assigned, so a failed allocation leaves this list
    // as it was.
    if (this != &other) *this = TCodeList(other);
    return *this;
}

TCodeList& TCodeList::operator=(TCodeList&& other) noexcept {
    if (this == &other) return *this;
    text_ = std::move(other.text_);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    ends_ = std::move(other.ends_);
    other.ends_.clear();
    return *this;
}

TCodeList& TCodeList::operator=(std::initializer_list<std::string_view> lines) {
    clear();
    for (std::string_view line : lines) push_back(line);
    return *this;
}

void TCodeList::Grow(std::size_t capacity) {
    char* text = static_cast<char*>(std::realloc(text_.get(), capacity));
    if (!text) throw std::bad_alloc();
    // realloc has already moved or freed the old block, so it is released rather than freed a
    // second time by reset.
    static_cast<void>(text_.release());
    text_.reset(text);
    capacity_ = capacity;
}

char* TCodeList::MoreRoom(std::size_t more) {
    // Checking `more` on its own first keeps `size_ + more` from wrapping around. For example,
    // with size 250, capacity 256 and 10 more bytes, need is 260 and the buffer grows to max(260,
    // 512, 256) = 512.
    CheckRoom(more);
    const std::size_t need = size_ + more;
    CheckRoom(need);
    constexpr std::size_t kFirstRoom = 256;
    if (need > capacity_) Grow(std::min(std::max({need, 2 * capacity_, kFirstRoom}), kMaxText));
    return text_.get() + size_;
}

void TCodeList::Append(std::string_view head, std::initializer_list<std::string_view> pieces) {
    std::size_t size = head.size();
    for (std::string_view piece : pieces) size += piece.size();
    // All pieces are measured first and Room is called once, so `out` stays valid for every piece
    // copied.
    char* out = Room(size);
    // One loop over the head and the pieces, so the copy is made in one place.
    std::string_view piece = head;
    for (const std::string_view* next = pieces.begin();; ++next) {
        out = codelist_detail::Put(out, piece);
        if (next == pieces.end()) break;
        piece = *next;
    }
    size_ += size;
    Close();
}

void TCodeList::Append(const TCodeList& other) {
    const std::size_t base = size_;
    codelist_detail::Put(Room(other.size_), other.Text());
    size_ += other.size_;
    ends_.reserve(ends_.size() + other.ends_.size());
    // The other list's ends are shifted by this list's old size. For example, with "ab" here and
    // ends {1,3} there, the new ends are {3,5}.
    for (std::uint32_t end : other.ends_) ends_.push_back(static_cast<std::uint32_t>(base + end));
}

void TCodeList::InsertText(std::size_t at, std::string_view text, const std::uint32_t* ends, std::size_t count) {
    at = std::min(at, size());
    // The byte offset where line `at` starts. Clamping `at` first makes an insert past the end an
    // append.
    const std::size_t offset = at == 0 ? 0 : ends_[at - 1];
    const std::size_t added = text.size();
    // Room may move the buffer, so the text start is taken from its result.
    char* base = Room(added) - size_;
    if (size_ > offset) std::memmove(base + offset + added, base + offset, size_ - offset);
    codelist_detail::Put(base + offset, text);
    size_ += added;
    const auto moved = static_cast<std::uint32_t>(added);
    for (std::size_t i = at; i < ends_.size(); ++i) ends_[i] += moved;
    ends_.insert(ends_.begin() + static_cast<std::ptrdiff_t>(at), ends, ends + count);
    for (std::size_t i = at; i < at + count; ++i) ends_[i] += static_cast<std::uint32_t>(offset);
}

void TCodeList::insert(std::size_t at, std::string_view line) {
    // The size is checked before it is narrowed to 32 bits, so the end cannot be truncated.
    CheckRoom(line.size());
    const auto end = static_cast<std::uint32_t>(line.size());
    InsertText(at, line, &end, 1);
}

void TCodeList::insert(std::size_t at, const std::vector<std::string>& lines) {
    TCodeList list;
    for (const std::string& line : lines) list.push_back(line);
    insert(at, list);
}

void TCodeList::insert(std::size_t at, const TCodeList& lines) {
    // Inserting a list into itself goes through a copy, because InsertText moves and reallocates
    // the very text and ends it would be reading.
    if (&lines == this) return insert(at, TCodeList(lines));
    InsertText(at, lines.Text(), lines.ends_.data(), lines.ends_.size());
}

void TCodeList::reserve(std::size_t lines, std::size_t bytes) {
    ends_.reserve(lines);
    CheckRoom(bytes);
    // Grows to exactly `bytes`, without doubling.
    if (bytes > capacity_) Grow(bytes);
}

void TCodeList::clear() {
    // The buffer and its capacity are kept for reuse; Release is the call that frees them.
    size_ = 0;
    ends_.clear();
}

void TCodeList::Release() {
    text_.reset();
    size_ = capacity_ = 0;
    // Swapping with an empty vector frees the ends' capacity, which clear would keep.
    std::vector<std::uint32_t>().swap(ends_);
}

void TCodeList::TRewrite::CopyTo(TCodeList& to) const {
    std::size_t start = 0;
    for (std::size_t i = 0; i < lines_; ++i) {
        to.push_back({list_.text_.get() + start, list_.ends_[i] - start});
        start = list_.ends_[i];
    }
}

void TCodeList::TRewrite::Finish() {
    list_.size_ = size_;
    list_.ends_.resize(lines_);
    // Room well beyond the text was written once and holds memory: a large
    // block shrinks where it lies, without a copy.
    constexpr std::size_t kKeptRoom = 1 << 16;
    // The buffer is shrunk only when more than 65536 bytes lie unused and some text remains, so
    // realloc is never asked for zero bytes.
    if (size_ > 0 && list_.capacity_ - size_ > kKeptRoom) list_.Grow(size_);
}

bool operator==(const TCodeList& list, const std::vector<std::string>& lines) {
    return list.size() == lines.size() && std::equal(list.begin(), list.end(), lines.begin());
}

}  // namespace vexmar
