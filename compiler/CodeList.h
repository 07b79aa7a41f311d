// The script assembly lines of a unit, held as one text with the end of each
// line: a unit makes several lines per source line, and a string of its own
// for each would take more room than the lines themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vexmar {

namespace codelist_detail {

template <std::size_t N>
inline void Move(char* to, const char* from) {
    char bytes[N];
    std::memcpy(bytes, from, N);
    std::memcpy(to, bytes, N);
}

// Copies a piece of a line and returns the end of the copy. Lines are made of
// pieces of a few bytes each, so short ones are moved in place with word
// moves that overlap inside the piece (never reading or writing beyond it)
// instead of a call per piece; inlined where the piece is a literal, its
// size picks the moves when the code is compiled.
[[gnu::always_inline]] inline char* Put(char* out, std::string_view piece) {
    const char* in = piece.data();
    const std::size_t n = piece.size();
    if (n > 32) {
        std::memcpy(out, in, n);
    } else if (n >= 16) {
        Move<8>(out, in);
        Move<8>(out + 8, in + 8);
        Move<8>(out + n - 16, in + n - 16);
        Move<8>(out + n - 8, in + n - 8);
    } else if (n >= 8) {
        Move<8>(out, in);
        Move<8>(out + n - 8, in + n - 8);
    } else if (n >= 4) {
        Move<4>(out, in);
        Move<4>(out + n - 4, in + n - 4);
    } else if (n > 0) {
        out[0] = in[0];
        out[n / 2] = in[n / 2];
        out[n - 1] = in[n - 1];
    }
    return out + n;
}

// A piece as a view: a literal by its size, known when the code is compiled.
template <std::size_t N>
constexpr std::string_view Piece(const char (&literal)[N]) {
    return {literal, N - 1};
}
template <class T>
constexpr std::string_view Piece(const T& piece) {
    return std::string_view(piece);
}

}  // namespace codelist_detail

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
    TCodeList(const TCodeList& other);
    TCodeList(TCodeList&& other) noexcept;
    TCodeList& operator=(const TCodeList& other);
    TCodeList& operator=(TCodeList&& other) noexcept;
    TCodeList& operator=(std::initializer_list<std::string_view> lines);

    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    std::string_view operator[](std::size_t i) const {
        const std::size_t start = i == 0 ? 0 : ends_[i - 1];
        return {text_.get() + start, ends_[i] - start};
    }
    std::string_view front() const { return (*this)[0]; }
    std::string_view back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    // Bytes of all lines together, without line ends.
    std::size_t TextSize() const { return size_; }
    // Whether a line holds a CR or LF of its own.
    bool HasLineEnd() const {
        // Two scans for one character each, which run at the speed of memory.
        return Text().find('\n') != std::string_view::npos || Text().find('\r') != std::string_view::npos;
    }

    void push_back(std::string_view line) { Append(line, {}); }
    // Appends the line made of `head` followed by the pieces.
    void Append(std::string_view head, std::initializer_list<std::string_view> pieces);
    // The same for pieces of any type that reads as a string_view, made in
    // place: the code generator's lines.
    template <class... TPieces>
    void AppendLine(std::string_view head, const TPieces&... pieces) {
        using codelist_detail::Piece;
        const std::size_t size = head.size() + (Piece(pieces).size() + ... + 0);
        char* out = codelist_detail::Put(Room(size), head);
        ((out = codelist_detail::Put(out, Piece(pieces))), ...);
        size_ += size;
        Close();
    }
    // Appends all lines of another list.
    void Append(const TCodeList& other);
    // Inserts before line `at` (at most size()).
    void insert(std::size_t at, std::string_view line);
    void insert(std::size_t at, const std::vector<std::string>& lines);
    void insert(std::size_t at, const TCodeList& lines);
    void reserve(std::size_t lines, std::size_t bytes);
    void clear();
    // Empties the list and gives back its memory.
    void Release();

    // Rewrites a list in place from its start while its own lines are read,
    // each once and in order. Every line written stands for a line read
    // already, later than the one the line before stood for, and is either
    // that line itself or one that Fits before its end: so no line still to
    // be read is overwritten, and the rewrite takes no second list. Finish
    // cuts the list to the lines written.
    class TRewrite {
    public:
        explicit TRewrite(TCodeList& list) : list_(list) {}
        // Line `i`: the one after the line read last (the first one first).
        std::string_view Read(std::size_t i) {
            const std::size_t end = list_.ends_[i];
            const std::string_view line(list_.text_.get() + readAt_, end - readAt_);
            readAt_ = end;
            return line;
        }
        // Whether `size` bytes written next end no later than `end`, the end
        // of the line they stand for.
        bool Fits(std::size_t size, const char* end) const {
            return static_cast<std::size_t>(end - list_.text_.get()) >= size_ + size;
        }
        void Write(std::string_view line) {
            if (!line.empty()) std::memmove(list_.text_.get() + size_, line.data(), line.size());
            size_ += line.size();
            list_.ends_[lines_++] = static_cast<std::uint32_t>(size_);
        }
        std::size_t Lines() const { return lines_; }
        // The lines written so far, appended to another list.
        void CopyTo(TCodeList& to) const;
        // Cuts the list to the lines written, and gives back the room of the
        // text left over.
        void Finish();

    private:
        TCodeList& list_;
        std::size_t readAt_ = 0;
        std::size_t size_ = 0;
        std::size_t lines_ = 0;
    };

    operator std::vector<std::string>() const { return {begin(), end()}; }
    friend bool operator==(const TCodeList& list, const std::vector<std::string>& lines);

private:
    struct TFree {
        void operator()(char* p) const noexcept { std::free(p); }
    };
    std::string_view Text() const { return {text_.get(), size_}; }
    // Room for `more` bytes after the text; the room grows by doubling, and
    // what is not written yet is not touched.
    char* Room(std::size_t more) {
        return more <= capacity_ - size_ ? text_.get() + size_ : MoreRoom(more);
    }
    char* MoreRoom(std::size_t more);
    // Inserts before line `at` the lines of `text` that end at `ends`
    // (ascending offsets into text, the last one its size).
    void InsertText(std::size_t at, std::string_view text, const std::uint32_t* ends, std::size_t count);
    void Grow(std::size_t capacity);
    // Records the end of a line that now ends the text.
    void Close() {
        const auto end = static_cast<std::uint32_t>(size_);
        ends_.push_back(end);
    }

    // The lines' bytes: written only up to size_, so that the room beyond
    // costs no memory until it is used.
    std::unique_ptr<char, TFree> text_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    std::vector<std::uint32_t> ends_;  // of each line in the text
};

}  // namespace vexmar
