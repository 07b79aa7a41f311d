// Reading binary IFF containers: an element scanner that walks the element
// headers of a byte buffer in file order, and TIffReader, which builds the tree of
// forms and chunks once and then reads chunks by id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "iff/IffId.h"

namespace vexmar {

class EIffReader : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class EIffReader_NoFreeFileHandles : public EIffReader {
public:
    using EIffReader::EIffReader;
};
class EIffReader_ErrorInForm : public EIffReader {
public:
    using EIffReader::EIffReader;
};
class EIffReader_ErrorInChunk : public EIffReader {
public:
    using EIffReader::EIffReader;
};

// One element header as the scanner finds it.
struct TIffElement {
    std::uint32_t Id = 0;          // a chunk's id, or a form's type (not "FORM"), as stored
    std::int64_t Start = 0;        // offset of the element's first header byte
    std::int64_t Size = 0;         // the size field rounded up to even
    std::uint32_t StoredSize = 0;  // the size field as stored
    int HeaderLength = 0;          // 12 for a form, 8 for a chunk
    bool IsForm() const { return HeaderLength == 12; }
};

// --- Element scanner --------------------------------------------------------
// A process-wide table of 32 scan handles, numbered 1 to 32; the table is locked,
// so walks may run on several threads. Every function taking a handle raises
// EIffReader "TIffReader: handle to closed file!" for a handle that is not open.

inline constexpr int kIffScanHandles = 32;

// Takes the lowest free handle on `data`, which the caller keeps alive until
// the handle is closed. All busy: EIffReader_NoFreeFileHandles.
int IffOpenHandle(std::string_view data);
// Reads the whole file (EPlatform when it cannot) and opens a handle that owns the copy.
int IffOpenFileHandle(const std::string& fileName);
void IffRewind(int handle);
// The next element in file order: a form's header is followed by its children,
// a chunk's data and pad byte are stepped over. False at the end of the data, at
// an id of four zero bytes, or at an id starting with a zero byte outside every
// form the walk is in. A header cut short raises EIffReader_ErrorInForm or
// EIffReader_ErrorInChunk.
bool IffNextElement(int handle, TIffElement& element);
// All bytes the handle walks.
std::string_view IffHandleData(int handle);
void IffCloseHandle(int handle);

// A scan handle held for the object's lifetime.
class TIffScan {
public:
    explicit TIffScan(std::string_view data);
    static TIffScan OpenFile(const std::string& fileName);
    ~TIffScan();
    TIffScan(TIffScan&& other) noexcept;
    TIffScan& operator=(TIffScan&& other) noexcept;
    TIffScan(const TIffScan&) = delete;
    TIffScan& operator=(const TIffScan&) = delete;

    bool Next(TIffElement& element) { return IffNextElement(handle_, element); }
    void Rewind() { IffRewind(handle_); }
    std::string_view Data() const { return IffHandleData(handle_); }
    // The stored bytes of an element after its header (a chunk's data without
    // the pad byte, a form's children), cut off where the data ends.
    std::string_view Body(const TIffElement& element) const;
    int Handle() const { return handle_; }

private:
    explicit TIffScan(int handle) : handle_(handle) {}
    void Close() noexcept;
    int handle_ = 0;
};

// --- Reader ----------------------------------------------------------------

class TIffReader {
public:
    struct TIffItem {
        std::uint32_t Id = 0;
        std::int64_t Start = 0;
        std::int64_t Size = 0;         // rounded up to even
        std::uint32_t StoredSize = 0;  // as stored
        int Parent = -1;               // index into Forms(); -1 for the root
    };
    struct TChunk : TIffItem {};
    struct TForm : TIffItem {
        std::vector<int> Chunks;  // indexes into Chunks(), file order
        std::vector<int> Forms;   // indexes into Forms(), file order
        int LastChunk = -1;       // the chunk found by the last chunk lookup
    };

    // Walks `data` once and builds the tree; the caller keeps `data` alive.
    // The first element becomes the root, which is then the current form.
    explicit TIffReader(std::string_view data);
    TIffReader(const TIffReader&) = delete;
    TIffReader& operator=(const TIffReader&) = delete;

    // Ids as numbers or as (the first) four characters.
    void OpenForm(std::uint32_t id);
    void OpenForm(std::string_view id);
    void CloseForm();
    // Positions at the chunk's first data byte; replaces a chunk that is open.
    void OpenChunk(std::uint32_t id);
    void OpenChunk(std::string_view id);
    void CloseChunk();
    // Reads from the open chunk; all count bytes or EIffReader.
    std::size_t Read(void* buffer, std::size_t count);
    void ReadLong(std::int32_t& value);
    void ReadCString(std::string& text);
    // The open chunk's size, else the current form's (both rounded up to even).
    std::int64_t Size() const;
    // Offset from the open chunk's start: its first data byte is at 8.
    std::int64_t Position() const;

    const std::vector<TForm>& Forms() const { return forms_; }
    const std::vector<TChunk>& Chunks() const { return chunks_; }
    const TForm& CurrentForm() const { return forms_[static_cast<std::size_t>(form_)]; }
    // The open chunk, or null.
    const TChunk* CurrentChunk() const { return chunk_ < 0 ? nullptr : &chunks_[static_cast<std::size_t>(chunk_)]; }
    std::string_view Data() const { return data_; }

private:
    struct TLookup {
        std::unordered_map<std::uint32_t, int> forms, chunks;  // id -> first index
    };

    void Build();
    const TLookup& LookupOf(int form);

    std::string_view data_;
    std::string sourceName_;  // readers work on buffers, so this stays empty
    std::vector<TForm> forms_;
    std::vector<TChunk> chunks_;
    std::unordered_map<int, TLookup> lookups_;  // built on the first lookup in a form
    int form_ = 0;
    int chunk_ = -1;
    std::int64_t position_ = 0;  // offset in data_
};

}  // namespace vexmar
