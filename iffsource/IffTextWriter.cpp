/*
 * Appends IFF source to the caller's text, each line opening with the indentation of the open
 * blocks and closing with CRLF. The Open calls write a header and a "{" line, then raise the outer
 * count for IFF and FORM or the inner count for CHUNK and WCP_ASM. Close lowers one count and
 * writes "}". When StreamTo has set a sink, End hands the text over once it reaches the block
 * size, so every block ends at a line end.
 */
#include "iffsource/IffTextWriter.h"

#include <algorithm>
#include <charconv>

namespace vexmar {

bool IsStringLiteral(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 32 || c == '"') return false;
    return text.find("//") == std::string_view::npos && text.find("/*") == std::string_view::npos;
}

// --- Pieces -------------------------------------------------------------------------

TIffTextWriter& TIffTextWriter::Decimal(std::int64_t value) {
    // 24 bytes hold the longest int64, the 20 characters of -9223372036854775808, so to_chars
    // cannot run out of room.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text_.append(buffer, result.ptr);
    return *this;
}

TIffTextWriter& TIffTextWriter::Hex(std::uint64_t value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char buffer[16];
    char* start = buffer + sizeof buffer;
    // Digits fill from the back. The do loop writes a single 0 for zero, and 16 places hold a full
    // 64-bit value.
    do {
        *--start = kDigits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    const auto length = static_cast<int>(buffer + sizeof buffer - start);
    // Zeros pad up to the given digits but never cut: Hex(0x0A, 2) gives 0A and Hex(0x7D0) gives
    // 7D0.
    if (digits > length) text_.append(static_cast<std::size_t>(digits - length), '0');
    text_.append(start, static_cast<std::size_t>(length));
    return *this;
}

TIffTextWriter& TIffTextWriter::Quoted(std::string_view text) {
    text_.push_back('"');
    text_.append(text);
    text_.push_back('"');
    return *this;
}

void TIffTextWriter::StreamTo(TBlockSink sink, std::size_t blockSize) {
    // Nothing is flushed here; text already written goes out with the first block that End hands
    // over.
    sink_ = std::move(sink);
    blockSize_ = blockSize;
}

void TIffTextWriter::Flush() {
    if (!sink_ || text_.empty()) return;
    sink_(text_);
    text_.clear();  // keeps its capacity for the next block
    // lineStart_ restarts with the text; otherwise a later label would be measured from an offset
    // that no longer exists.
    lineStart_ = 0;
}

void TIffTextWriter::End(std::string_view comment) {
    if (!comment.empty()) Put(" // ").Put(comment);
    End();
}

void TIffTextWriter::EndLabelled(std::string_view label) {
    if (!label.empty()) {
        // The length includes the indentation: "  long 5" is 8 characters, so 22 spaces put // at
        // column 30.
        const std::size_t length = text_.size() - lineStart_;
        if (length < kLabelColumn) text_.append(kLabelColumn - length, ' ');
        Put("//").Put(label);
    }
    End();
}

// --- Lines --------------------------------------------------------------------------

void TIffTextWriter::Line(std::string_view text) { Begin().Put(text).End(); }

char* TIffTextWriter::Extend(std::size_t size) {
    const std::size_t at = text_.size();
    // The returned pointer stays valid only until the text grows again.
    text_.append(size, ' ');
    return text_.data() + at;
}

char* TIffTextWriter::PutLine(char* out, std::size_t indent, std::string_view line) {
    out += indent;  // Extend wrote the spaces
    // memcpy is skipped for an empty line, whose data pointer need not point anywhere.
    if (!line.empty()) std::memcpy(out, line.data(), line.size());
    out += line.size();
    out[0] = '\r';
    out[1] = '\n';
    return out + 2;
}

void TIffTextWriter::Value(std::string_view type, std::string_view value, std::string_view comment) {
    BeginValue(type).Put(value).End(comment);
}

void TIffTextWriter::Long(std::int64_t value, std::string_view comment) {
    BeginValue("long").Decimal(value).End(comment);
}

void TIffTextWriter::HexLong(std::uint32_t value, std::string_view comment) {
    BeginValue("long").Hex32(value).End(comment);
}

void TIffTextWriter::QuotedValue(std::string_view type, std::string_view text, std::string_view comment) {
    BeginValue(type).Quoted(text).End(comment);
}

// --- Blocks -------------------------------------------------------------------------

void TIffTextWriter::OpenBrace(bool inner) {
    // The "{" is written before the count rises, so it lines up under its header.
    Line("{");
    ++(inner ? inner_ : outer_);
}

void TIffTextWriter::IffHeader(std::string_view outputName) { Begin().Put("IFF ").Quoted(outputName).End(); }

void TIffTextWriter::OpenIff(std::string_view outputName) {
    IffHeader(outputName);
    OpenBrace(false);
}

void TIffTextWriter::OpenForm(std::string_view id) {
    Begin().Put("FORM ").Quoted(id).End();
    OpenBrace(false);
}

void TIffTextWriter::OpenChunk(std::string_view id, std::string_view comment) {
    Begin().Put("CHUNK ").Quoted(id).End(comment);
    OpenBrace(true);
}

void TIffTextWriter::OpenChunk(std::uint32_t id, std::string_view comment) {
    Begin().Put("CHUNK ").Hex32(id).End(comment);
    OpenBrace(true);
}

void TIffTextWriter::OpenAsm() {
    Line("WCP_ASM");
    OpenBrace(true);
}

void TIffTextWriter::Close() {
    // Inner blocks close first, since they always lie inside outer ones. With nothing open both
    // counts stay at zero and the "}" goes at the margin.
    if (inner_ > 0)
        --inner_;
    else if (outer_ > 0)
        --outer_;
    Line("}");
}

}  // namespace vexmar
