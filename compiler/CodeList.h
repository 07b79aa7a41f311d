// The script assembly lines of a unit, held as one text with the end of each
// line: a unit makes several lines per source line, and a string of its own
// for each would take more room than the lines themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace vexmar {

class TCodeList {
public:
    // Reads the lines as views into the list; appending may move them.
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator() = default;
        const_iterator(const TCodeList* list, std::size_t at) : list_(list), at_(at) {}
        std::string_view operator*() const { return (*list_)[at_]; }
        std::string_view operator[](difference_type n) const { return *(*this + n); }
        const_iterator& operator++() { return *this += 1; }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        const_iterator& operator--() { return *this -= 1; }
        const_iterator operator--(int) {
            const_iterator before = *this;
            --*this;
            return before;
        }
        const_iterator& operator+=(difference_type n) {
            at_ = static_cast<std::size_t>(static_cast<difference_type>(at_) + n);
            return *this;
        }
        const_iterator& operator-=(difference_type n) { return *this += -n; }
        friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
        friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
        friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return static_cast<difference_type>(a.at_) - static_cast<difference_type>(b.at_);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.at_ == b.at_; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.at_ <=> b.at_; }

    private:
        const TCodeList* list_ = nullptr;
        std::size_t at_ = 0;
    };
    using iterator = const_iterator;
    using value_type = std::string_view;
    using size_type = std::size_t;

    TCodeList() = default;
    TCodeList(std::initializer_list<std::string_view> lines) { *this = lines; }
    TCodeList& operator=(std::initializer_list<std::string_view> lines);

    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    std::string_view operator[](std::size_t i) const {
        const std::size_t start = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(text_).substr(start, ends_[i] - start);
    }
    std::string_view front() const { return (*this)[0]; }
    std::string_view back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    // Bytes of all lines together, without line ends.
    std::size_t TextSize() const { return text_.size(); }
    // Whether a line holds a CR or LF of its own.
    bool HasLineEnd() const {
        return text_.find('\n') != std::string::npos || text_.find('\r') != std::string::npos;
    }

    void push_back(std::string_view line) { Append(line, {}); }
    // Appends the line made of `head` followed by the pieces.
    void Append(std::string_view head, std::initializer_list<std::string_view> pieces);
    // Appends all lines of another list.
    void Append(const TCodeList& other);
    // Inserts before line `at` (at most size()).
    void insert(std::size_t at, std::string_view line);
    void insert(std::size_t at, const std::vector<std::string>& lines);
    void reserve(std::size_t lines, std::size_t bytes);
    void clear();
    // Empties the list and gives back its memory.
    void Release();

    operator std::vector<std::string>() const { return {begin(), end()}; }
    friend bool operator==(const TCodeList& list, const std::vector<std::string>& lines);

private:
    // Records the end of a line just written into text_.
    void Close();

    std::string text_;
    std::vector<std::uint32_t> ends_;  // of each line in text_
};

}  // namespace vexmar
