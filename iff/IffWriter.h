// The writer of binary IFF containers: nested FORMs and CHUNKs with big-endian
// sizes, pad bytes after odd chunks, and little-endian values inside chunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "iff/IffId.h"

namespace vexmar {

class EIffWriter : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum TWriterMode : int {
    wmMemory = 0,  // bytes collect in memory; Save (or Destroy) writes the file
    wmFile = 1,    // the file is created at once and written through
};

// Holds the target file name, the mode and the output stream, and implements the
// value helpers once in terms of Write, so every byte they produce is counted.
class TBasicWriter {
public:
    // wmFile creates (or truncates) the file at once; EPlatform when it cannot.
    TBasicWriter(std::string fileName, TWriterMode mode);
    // Frees the stream without saving. A file-mode stream keeps what was written.
    virtual ~TBasicWriter();
    TBasicWriter(const TBasicWriter&) = delete;
    TBasicWriter& operator=(const TBasicWriter&) = delete;

    virtual void Save() = 0;
    virtual std::int64_t GetPosition() const;
    // Saves, then frees the stream; afterwards the writer takes no more output.
    virtual void Destroy();
    // Frees the stream without saving and removes the file this writer wrote.
    virtual void Discard() = 0;
    virtual std::int64_t OpenChunk(std::uint32_t id) = 0;
    virtual std::int64_t CloseChunk() = 0;
    virtual std::int64_t OpenForm(std::uint32_t id) = 0;
    virtual std::int64_t OpenForm(std::string_view id) = 0;
    virtual std::int64_t CloseForm() = 0;
    virtual std::size_t Write(const void* buffer, std::size_t count) = 0;

    // Memory mode: room for this many bytes in all, so a stream of about
    // that size is not copied as it grows. Room never used costs no memory.
    void ReserveMemory(std::size_t bytes);
    // zlib stream format at the default level, no length prefix.
    void WriteCompressed(const void* buffer, std::size_t count);
    void WriteLong(std::int32_t value);
    void WriteFloat(float value);
    void WriteCRC(std::string_view text);
    void WriteCString(std::string_view text);

    const std::string& FileName() const { return fileName_; }
    TWriterMode Mode() const { return mode_; }
    // The in-memory stream of a memory-mode writer (the whole file image); empty
    // in file mode and once the stream is freed.
    const std::string& Memory() const;

protected:
    bool Freed() const { return freed_; }
    // Throws EIffWriter once the stream is freed.
    void CheckStream() const {
        if (freed_) ThrowFreed();
    }
    // Inline: the compilers write most values a few bytes at a time.
    std::size_t StreamWrite(const void* data, std::size_t count) {
        buffer_.append(static_cast<const char*>(data), count);
        if (mode_ == wmFile && buffer_.size() >= kFileBufferSize) Flush();
        return count;
    }
    // Overwrites bytes already written (offset + count <= position).
    void StreamPatch(std::int64_t offset, const void* data, std::size_t count);
    // Memory mode: writes the bytes to the file. File mode: pushes buffered bytes out.
    void StreamSave();
    void FreeStream();
    // True when this writer created or wrote the file of its name.
    bool WroteFile() const { return wroteFile_; }

private:
    static constexpr std::size_t kFileBufferSize = 1 << 16;

    [[noreturn]] static void ThrowFreed();
    void Flush();

    std::string fileName_;
    TWriterMode mode_;
    std::string buffer_;       // memory mode: every byte; file mode: bytes not yet in the file
    std::int64_t flushed_ = 0; // file mode: bytes already in the file
    int fd_ = -1;
    bool freed_ = false;
    bool wroteFile_ = false;
};

class TIffWriter : public TBasicWriter {
public:
    TIffWriter(std::string fileName, TWriterMode mode);

    void Save() override;
    // Refuses while a form is open ("TIffWriter.Destroy: Form ID still open!").
    void Destroy() override;
    void Discard() override;
    std::int64_t OpenChunk(std::uint32_t id) override;
    std::int64_t CloseChunk() override;
    std::int64_t OpenForm(std::uint32_t id) override;
    std::int64_t OpenForm(std::string_view id) override;
    std::int64_t CloseForm() override;
    std::size_t Write(const void* buffer, std::size_t count) override {
        CheckStream();
        if (forms_.empty()) ThrowNoForm();
        return StreamWrite(buffer, count);
    }

    std::size_t OpenFormCount() const { return forms_.size(); }
    bool ChunkOpen() const { return chunk_.has_value(); }

private:
    struct TOpenElement {
        std::uint32_t id;
        std::int64_t start;  // position of the element's first header byte
    };

    [[noreturn]] static void ThrowNoForm();
    // Writes the element's size (everything after its 8 header bytes) into its header.
    void PatchSize(const TOpenElement& element, std::int64_t end);

    std::vector<TOpenElement> forms_;  // innermost last
    std::optional<TOpenElement> chunk_;
};

}  // namespace vexmar
