/*
 * Writes IFF containers either into a memory image or through a 64 KiB file buffer, and fills in
 * each element's size once the element is closed. Open calls write a header with a zero size and
 * remember where it starts. Close calls compute the size from the current position and patch it
 * through StreamPatch, which overwrites the buffer or, for bytes already flushed, the file. Every
 * value helper goes through the virtual Write, so TIffWriter's form check covers them, and every
 * refusal is thrown before any byte is appended. Destroy saves and frees, Discard frees and
 * removes a file this writer wrote, and the destructor frees without saving.
 */
#include "iff/IffWriter.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "iff/crc32.h"
#include "platform/Files.h"
#include "platform/HugePages.h"
#include "platform/Paths.h"

namespace vexmar {

namespace {

// Values inside chunks and IFF ids are stored low byte first, e.g. 0x11223344 becomes 44 33 22 11.
void PutLittleEndian(unsigned char* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Element sizes are stored high byte first: a size of 18 becomes 00 00 00 12.
void PutBigEndian(unsigned char* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

// Writes all bytes at the descriptor's position, retrying after interruptions.
// A failing device ends the write quietly: sizes count the bytes handed over.
void WriteAll(int fd, const char* data, std::size_t count) {
    while (count > 0) {
        ssize_t n = ::write(fd, data, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        count -= static_cast<std::size_t>(n);
    }
}

// Like WriteAll, but at an absolute offset through pwrite, which leaves the descriptor's own
// position at the end of the stream, so later appends go on where they left off.
void WriteAllAt(int fd, const void* data, std::size_t count, std::int64_t offset) {
    const char* p = static_cast<const char*>(data);
    while (count > 0) {
        ssize_t n = ::pwrite(fd, p, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        offset += n;
        count -= static_cast<std::size_t>(n);
    }
}

}  // namespace

// --- TBasicWriter -----------------------------------------------------------

TBasicWriter::TBasicWriter(std::string fileName, TWriterMode mode) : fileName_(std::move(fileName)), mode_(mode) {
    // Memory mode touches no file here; its file appears only when StreamSave runs.
    if (mode_ != wmFile) return;
    fd_ = ::open(fileName_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) throw EPlatform("cannot create file " + fileName_ + ": " + std::strerror(errno));
    // Marks the file as this writer's own, so Discard removes it even before anything is saved.
    wroteFile_ = true;
}

TBasicWriter::~TBasicWriter() { FreeStream(); }

std::int64_t TBasicWriter::GetPosition() const {
    // In memory mode flushed_ stays 0, so the position is the image size; in file mode the flushed
    // bytes are added to those still buffered.
    return flushed_ + static_cast<std::int64_t>(buffer_.size());
}

void TBasicWriter::Destroy() {
    if (freed_) return;
    // Save is virtual: TIffWriter's version checks the stream, then writes the image (memory mode)
    // or flushes the buffer (file mode) before FreeStream releases it.
    Save();
    FreeStream();
}

// The stream is written from its start on: huge pages take its faults.
void TBasicWriter::ReserveMemory(std::size_t bytes) {
    // Only a live memory-mode stream is reserved, and never shrunk: a request at or below the
    // current capacity does nothing.
    if (mode_ != wmMemory || freed_ || bytes <= buffer_.capacity()) return;
    buffer_.reserve(bytes);
    PreferHugePages(buffer_.data(), buffer_.capacity());
}

const std::string& TBasicWriter::Memory() const {
    // A function-local static, so the returned reference stays valid for callers in file mode or
    // after the stream is freed.
    static const std::string empty;
    return mode_ == wmMemory ? buffer_ : empty;
}

void TBasicWriter::ThrowFreed() { throw EIffWriter("TIffWriter: Stream already freed!"); }

void TBasicWriter::StreamPatch(std::int64_t offset, const void* data, std::size_t count) {
    // Bytes at or after flushed_ are still in buffer_ at offset - flushed_; in memory mode this
    // holds for every offset.
    if (offset >= flushed_) {
        std::memcpy(buffer_.data() + (offset - flushed_), data, count);
        return;
    }
    // Flushing first puts every byte up to the position into the file, so a patch that straddles
    // the old buffer boundary is written whole by pwrite.
    Flush();
    WriteAllAt(fd_, data, count, offset);
}

void TBasicWriter::StreamSave() {
    if (mode_ == wmFile) {
        Flush();
        return;
    }
    // Memory mode writes the whole image under the writer's file name and marks the file as
    // written, so a later Discard removes it.
    WriteFileAtomic(fileName_, buffer_);
    wroteFile_ = true;
}

void TBasicWriter::Flush() {
    // Memory mode has no descriptor, so its bytes stay in buffer_ until StreamSave.
    if (fd_ < 0 || buffer_.empty()) return;
    WriteAll(fd_, buffer_.data(), buffer_.size());
    flushed_ += static_cast<std::int64_t>(buffer_.size());
    buffer_.clear();
}

void TBasicWriter::FreeStream() {
    // Flushing before closing keeps every byte written in file mode. Setting freed_ makes
    // CheckStream throw on any further output.
    Flush();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    buffer_.clear();
    buffer_.shrink_to_fit();
    flushed_ = 0;
    freed_ = true;
}

void TBasicWriter::WriteCompressed(const void* buffer, std::size_t count) {
    // Room for incompressible input: 10% and 32 bytes more than the input.
    uLongf capacity = static_cast<uLongf>(static_cast<double>(count) * 1.1 + 32);
    // The larger of the two estimates is used. For a 1000-byte input the first gives 1100 + 32 =
    // 1132 bytes of room.
    capacity = std::max<uLongf>(capacity, ::compressBound(static_cast<uLong>(count)));
    std::string packed(capacity, '\0');
    // compress2 lowers capacity to the packed length, and exactly that many bytes are then
    // appended through Write.
    int rc = ::compress2(reinterpret_cast<Bytef*>(packed.data()), &capacity, static_cast<const Bytef*>(buffer),
                         static_cast<uLong>(count), Z_DEFAULT_COMPRESSION);
    if (rc != Z_OK) throw EIffWriter("TIffWriter.WriteCompressed: Compression failed!");
    Write(packed.data(), capacity);
}

void TBasicWriter::WriteLong(std::int32_t value) {
    unsigned char bytes[4];
    PutLittleEndian(bytes, static_cast<std::uint32_t>(value));
    // Goes through the virtual Write, so a value outside any form is refused just as raw bytes
    // are.
    Write(bytes, 4);
}

void TBasicWriter::WriteFloat(float value) {
    unsigned char bytes[4];
    PutLittleEndian(bytes, std::bit_cast<std::uint32_t>(value));
    Write(bytes, 4);
}

void TBasicWriter::WriteCRC(std::string_view text) {
    unsigned char bytes[4];
    // The hash of the text's bytes, e.g. "abc" gives 0xCA6598D0, written as D0 98 65 CA.
    PutLittleEndian(bytes, NameHash(text));
    Write(bytes, 4);
}

void TBasicWriter::WriteCString(std::string_view text) {
    std::string bytes(text);
    // The terminating zero is counted in the bytes written, so "hi" adds three.
    bytes.push_back('\0');
    Write(bytes.data(), bytes.size());
}

// --- TIffWriter -------------------------------------------------------------

TIffWriter::TIffWriter(std::string fileName, TWriterMode mode) : TBasicWriter(std::move(fileName), mode) {}

void TIffWriter::Save() {
    // Checking first makes saving a freed writer throw rather than write its cleared buffer.
    CheckStream();
    StreamSave();
}

void TIffWriter::Destroy() {
    if (Freed()) return;
    // Checked before saving, so nothing is written while a form still lacks its size; the message
    // names the innermost open form.
    if (!forms_.empty())
        throw EIffWriter("TIffWriter.Destroy: Form " + IffIdText(forms_.back().id) + " still open!");
    TBasicWriter::Destroy();
}

void TIffWriter::Discard() {
    if (Freed()) return;
    // Taken before the stream is freed: a memory-mode writer that never saved
    // leaves a file of the same name alone.
    bool remove = WroteFile();
    FreeStream();
    forms_.clear();
    chunk_.reset();
    // Removal comes after FreeStream has closed the descriptor.
    if (remove) std::remove(FileName().c_str());
}

std::int64_t TIffWriter::OpenForm(std::uint32_t id) {
    CheckStream();
    // All checks come before the header is written, so a refused call leaves the stream and the
    // position unchanged.
    if (chunk_) throw EIffWriter("TIffWriter.OpenForm (" + IffIdText(id) + "): Form inside chunk!");
    std::int64_t start = GetPosition();
    unsigned char header[12];
    PutLittleEndian(header, kFormId);
    // Zero for now; CloseForm patches the real size.
    PutBigEndian(header + 4, 0);
    PutLittleEndian(header + 8, id);
    StreamWrite(header, sizeof header);
    forms_.push_back({id, start});
    return start;
}

std::int64_t TIffWriter::OpenForm(std::string_view id) {
    if (id.size() < 4) throw EIffWriter("TIffWriter.OpenForm (" + std::string(id) + "): Id needs four characters!");
    return OpenForm(IffId(id));
}

std::int64_t TIffWriter::CloseForm() {
    CheckStream();
    if (forms_.empty()) throw EIffWriter("TIffWriter.CloseForm: No open form!");
    if (chunk_) throw EIffWriter("TIffWriter.CloseForm: Chunk " + IffIdText(chunk_->id) + " still open!");
    std::int64_t end = GetPosition();
    PatchSize(forms_.back(), end);
    forms_.pop_back();
    return end;
}

std::int64_t TIffWriter::OpenChunk(std::uint32_t id) {
    CheckStream();
    if (forms_.empty()) throw EIffWriter("TIffWriter.OpenChunk (" + IffIdText(id) + "): Chunk outside form!");
    if (chunk_) throw EIffWriter("TIffWriter.OpenChunk (" + IffIdText(id) + "): Chunk inside chunk!");
    std::int64_t start = GetPosition();
    unsigned char header[8];
    PutLittleEndian(header, id);
    PutBigEndian(header + 4, 0);
    StreamWrite(header, sizeof header);
    chunk_ = TOpenElement{id, start};
    return start;
}

std::int64_t TIffWriter::CloseChunk() {
    CheckStream();
    if (!chunk_) throw EIffWriter("TIffWriter.CloseChunk: No open chunk!");
    // Example: "hello" in a chunk opened at 12 ends at 25. The size is 25 - 12 - 8 = 5, and the 13
    // header and data bytes are odd, so a pad byte follows and 26 is returned.
    std::int64_t end = GetPosition();
    PatchSize(*chunk_, end);
    // The pad byte belongs to the enclosing forms, not to the chunk's own size.
    if ((end - chunk_->start) % 2 != 0) StreamWrite("", 1);
    chunk_.reset();
    // This is the position after any pad byte, where the next element may start.
    return GetPosition();
}

void TIffWriter::ThrowNoForm() { throw EIffWriter("TIffWriter.Write: No open form!"); }

// Every byte after an element's header lies in its body, so the size follows
// from the positions: no running counters, no second pass.
void TIffWriter::PatchSize(const TOpenElement& element, std::int64_t end) {
    unsigned char size[4];
    // For a form this count includes its four-byte form id, because only the FORM tag and the size
    // field lie before the counted part.
    PutBigEndian(size, static_cast<std::uint32_t>(end - element.start - 8));
    StreamPatch(element.start + 4, size, sizeof size);
}

}  // namespace vexmar
