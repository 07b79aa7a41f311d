// The one writer of IFF source text: the linker's templates, the object text
// and the decoder all write the language through it, so indentation, blocks,
// value lines, quoting and comments have a single form. It appends to a text
// the caller owns and builds every line in place, without temporaries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace vexmar {

// True when "\"" + text + "\"" reads back as this very text: no control
// characters, no double quote (the language has no escapes), and nothing that
// opens a comment.
bool IsStringLiteral(std::string_view text);

class TIffTextWriter {
public:
    // Told of every finished line, without its line end.
    using TLineHook = std::function<void(std::string_view line)>;
    // Takes a block of finished lines, with their line ends.
    using TBlockSink = std::function<void(std::string_view block)>;

    // Beyond this many open IFF and FORM blocks the indentation stays put, so
    // a text of nothing but nested form headers cannot grow with the square of
    // its size; chunk and assembly blocks still indent what they hold.
    static constexpr int kMaxBlockLevels = 101;
    // The column a label comment starts at, when the line is shorter.
    static constexpr std::size_t kLabelColumn = 30;

    explicit TIffTextWriter(std::string& text, TLineHook onLine = {}) : text_(text), onLine_(std::move(onLine)) {}
    TIffTextWriter(const TIffTextWriter&) = delete;
    TIffTextWriter& operator=(const TIffTextWriter&) = delete;

    std::string& Text() { return text_; }
    // Lines finished so far.
    std::size_t Lines() const { return lines_; }

    // Streams the text: whenever the finished lines fill `blockSize` bytes they
    // go to `sink` and the text starts empty again, so a long text never lies
    // whole in memory. Flush hands over what is left.
    void StreamTo(TBlockSink sink, std::size_t blockSize);
    void Flush();

    // Blocks: a header line, "{" on a line of its own, and what follows one
    // level (two spaces) deeper; Close writes the "}" one level out.
    void OpenIff(std::string_view outputName);
    void OpenForm(std::string_view id);
    // A text id in quotes, or a numeric id as "$" and 8 hex digits; a comment
    // follows the id as " // " + comment.
    void OpenChunk(std::string_view id, std::string_view comment = {});
    void OpenChunk(std::uint32_t id, std::string_view comment = {});
    void OpenAsm();
    void Close();
    // One level deeper or shallower without a block, for a template whose
    // block stands deeper than its place.
    void Indent() { ++outer_; }
    void Outdent() {
        if (outer_ > 0) --outer_;
    }
    // The header line of an IFF block alone, for a body that brings its own braces.
    void IffHeader(std::string_view outputName);

    // A line at the indentation, written as given.
    void Line(std::string_view text);
    // Every line of `lines` (views without line ends, `textSize` bytes in
    // all) as Line writes it, the hook told of none: for a caller that traces
    // the lines itself. The text grows once for all of them.
    template <class TLines>
    void UntoldLines(const TLines& lines, std::size_t textSize);
    // Value lines: type, a space, the value, and " // " + comment if one is given.
    void Value(std::string_view type, std::string_view value, std::string_view comment = {});
    void Long(std::int64_t value, std::string_view comment = {});
    void HexLong(std::uint32_t value, std::string_view comment = {});  // long $EB1003A3
    // As Value, with the value in double quotes.
    void QuotedValue(std::string_view type, std::string_view text, std::string_view comment = {});
    void CString(std::string_view text, std::string_view comment = {}) { QuotedValue("cstring", text, comment); }

    // A line piece by piece: Begin writes the indentation, End the line end.
    TIffTextWriter& Begin() {
        lineStart_ = text_.size();
        text_.append(Indentation(), ' ');
        return *this;
    }
    // Begin, then the value type and a space.
    TIffTextWriter& BeginValue(std::string_view type) { return Begin().Put(type).Put(' '); }
    TIffTextWriter& Put(std::string_view text) {
        text_.append(text);
        return *this;
    }
    TIffTextWriter& Put(char c) {
        text_.push_back(c);
        return *this;
    }
    TIffTextWriter& Decimal(std::int64_t value);
    // Upper case, at least `digits` digits.
    TIffTextWriter& Hex(std::uint64_t value, int digits = 0);
    // A 32-bit number as the language writes it in hex: "$" and 8 digits.
    TIffTextWriter& Hex32(std::uint32_t value) { return Put('$').Hex(value, 8); }
    // The text in double quotes, as it is: see IsStringLiteral.
    TIffTextWriter& Quoted(std::string_view text);
    void End() {
        ++lines_;
        if (onLine_) onLine_(std::string_view(text_).substr(lineStart_));
        text_.append("\r\n", 2);
        if (sink_ && text_.size() >= blockSize_) Flush();
    }
    // " // " + comment before the line end, when the comment is not empty.
    void End(std::string_view comment);
    // The line padded with spaces to kLabelColumn (not shortened when longer),
    // then "//" + label; a plain line end when the label is empty.
    void EndLabelled(std::string_view label);

private:
    void OpenBrace(bool inner);
    // Room for `size` more bytes at the end of the text, filled with spaces,
    // where the caller writes them.
    char* Extend(std::size_t size);
    // A line and its line end after `indent` spaces, into room Extend made.
    static char* PutLine(char* out, std::size_t indent, std::string_view line);
    std::size_t Indentation() const { return 2 * static_cast<std::size_t>((outer_ < kMaxBlockLevels ? outer_ : kMaxBlockLevels) + inner_); }

    std::string& text_;
    TLineHook onLine_;
    TBlockSink sink_;
    std::size_t blockSize_ = 0;
    std::size_t lineStart_ = 0;
    std::size_t lines_ = 0;
    int outer_ = 0;  // open IFF and FORM blocks
    int inner_ = 0;  // open CHUNK and WCP_ASM blocks, always inside the others
};

template <class TLines>
void TIffTextWriter::UntoldLines(const TLines& lines, std::size_t textSize) {
    const std::size_t indent = Indentation();
    if (sink_) {
        // A streamed text hands its blocks on between the lines.
        for (std::string_view line : lines) {
            lineStart_ = text_.size();
            PutLine(Extend(indent + line.size() + 2), indent, line);
            ++lines_;
            if (text_.size() >= blockSize_) Flush();
        }
        return;
    }
    char* out = Extend(textSize + lines.size() * (indent + 2));
    for (std::string_view line : lines) {
        lineStart_ = static_cast<std::size_t>(out - text_.data());
        out = PutLine(out, indent, line);
    }
    lines_ += lines.size();
}

}  // namespace vexmar
