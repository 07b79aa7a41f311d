#include "compiler/CodeList.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace vexmar {

namespace {

constexpr std::size_t kMaxText = std::numeric_limits<std::uint32_t>::max();

void CheckRoom(std::size_t size) {
    if (size > kMaxText) throw std::length_error("the unit's code is larger than 4 GB");
}

}  // namespace

TCodeList& TCodeList::operator=(std::initializer_list<std::string_view> lines) {
    clear();
    for (std::string_view line : lines) push_back(line);
    return *this;
}

void TCodeList::Close() {
    CheckRoom(text_.size());
    ends_.push_back(static_cast<std::uint32_t>(text_.size()));
}

void TCodeList::Append(std::string_view head, std::initializer_list<std::string_view> pieces) {
    text_.append(head);
    for (std::string_view piece : pieces) text_.append(piece);
    Close();
}

void TCodeList::Append(const TCodeList& other) {
    const std::size_t base = text_.size();
    CheckRoom(base + other.text_.size());
    text_.append(other.text_);
    ends_.reserve(ends_.size() + other.ends_.size());
    for (std::uint32_t end : other.ends_) ends_.push_back(static_cast<std::uint32_t>(base + end));
}

void TCodeList::insert(std::size_t at, std::string_view line) { insert(at, std::vector<std::string>{std::string(line)}); }

void TCodeList::insert(std::size_t at, const std::vector<std::string>& lines) {
    at = std::min(at, size());
    const std::size_t offset = at == 0 ? 0 : ends_[at - 1];
    std::string added;
    std::vector<std::uint32_t> ends;
    ends.reserve(lines.size());
    for (const std::string& line : lines) {
        added += line;
        CheckRoom(offset + added.size());
        ends.push_back(static_cast<std::uint32_t>(offset + added.size()));
    }
    CheckRoom(text_.size() + added.size());
    text_.insert(offset, added);
    const auto moved = static_cast<std::uint32_t>(added.size());
    for (std::size_t i = at; i < ends_.size(); ++i) ends_[i] += moved;
    ends_.insert(ends_.begin() + static_cast<std::ptrdiff_t>(at), ends.begin(), ends.end());
}

void TCodeList::reserve(std::size_t lines, std::size_t bytes) {
    ends_.reserve(lines);
    text_.reserve(bytes);
}

void TCodeList::clear() {
    text_.clear();
    ends_.clear();
}

void TCodeList::Release() {
    std::string().swap(text_);
    std::vector<std::uint32_t>().swap(ends_);
}

bool operator==(const TCodeList& list, const std::vector<std::string>& lines) {
    return list.size() == lines.size() && std::equal(list.begin(), list.end(), lines.begin());
}

}  // namespace vexmar
