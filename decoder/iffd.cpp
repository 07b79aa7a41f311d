/*
 * Turns a binary IFF image back into its source text in one pass over the elements in file order.
 * Each decode builds a TIffDecoderRun, which peeks at the first elements to choose a file kind,
 * rewinds, and then for each element closes the forms already passed, opens a form or prints a
 * chunk, and advances a cursor. Open forms are kept as end offsets in a min-heap, so the innermost
 * one is always on top. Chunk data goes to a special decoder, the guessing rules, a byte dump or a
 * side file. In exact mode, what the text cannot rebuild is collected as notes; StreamTo must come
 * before Run for the text to be streamed.
 */
#include "decoder/iffd.h"

#include <cerrno>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <queue>

#include "iff/IffId.h"
#include "iff/IffReader.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace vexmar {

namespace {

// Once this many notes are kept, one more entry, "and more", is added and the rest are dropped, so
// the list holds at most 11.
constexpr std::size_t kMaxNotes = 10;


// The id part of a side file's name: the characters when they make a plain
// file name, else the id's 8 hex digits.
std::string SideFileIdText(std::uint32_t id) {
    std::string text = IffIdText(id);
    // Only printable ASCII without path separators or quotes is kept; one '/' in the id turns the
    // whole name part into hex.
    for (char c : text)
        if (c < 32 || c > 126 || c == '/' || c == '\\' || c == '"') return HexText(id, 8);
    return text;
}

bool SameFileContent(const std::string& path, std::string_view bytes) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    // Sizes are compared first, so a file of another size is never read; `error` catches a failed
    // size query.
    if (std::filesystem::file_size(path, error) != bytes.size() || error) return false;
    try {
        return ReadFileBytes(path) == bytes;
    } catch (const EPlatform&) {
        return false;  // unreadable: not ours to reuse
    }
}

// Creates the file only if no file of that name exists, so that decodes running
// at the same time never write into each other's side files.
bool WriteNewFile(const std::string& path, std::string_view bytes) {
    // "x" makes fopen fail when the name already exists, so an existing file is never overwritten.
    std::FILE* file = std::fopen(path.c_str(), "wbx");
    if (!file) {
        // errno is saved before the filesystem calls below can change it.
        const int reason = errno;
        std::error_code error;
        // symlink_status also sees a dangling link. An existing name returns false so the caller
        // tries the next name; any other failure throws.
        if (std::filesystem::exists(std::filesystem::symlink_status(path, error))) return false;
        throw EPlatform("cannot write file " + path + ": " + SystemReason(reason));
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The write error wins over a later fclose error; EIO stands in when neither call set errno.
    int reason = written ? 0 : errno;
    if (std::fclose(file) != 0 && reason == 0) reason = errno;
    if (!written || reason != 0) {
        // The partial file is removed so that no cut-short file is left under the name.
        std::remove(path.c_str());
        throw EPlatform("cannot write file " + path + ": " + SystemReason(reason != 0 ? reason : EIO));
    }
    return true;
}

// Writes the side file under its base name, or under the first "_k" variant
// that is free or holds the same bytes: a file of that name with other bytes
// may belong to an earlier decoded text, which must keep its data.
std::string WriteSideFile(const std::string& base, std::string_view bytes) {
    // Ends only when a name is reused or created, since real write failures throw. Example: if "x"
    // holds other bytes, it tries "x_1", then "x_2".
    for (int k = 0;; ++k) {
        std::string path = k == 0 ? base : base + "_" + std::to_string(k);
        if (SameFileContent(path, bytes) || WriteNewFile(path, bytes)) return path;
    }
}

// "//" inside the quoted path would start a comment.
std::string CollapseSlashes(std::string path) {
    std::string out;
    for (char c : path)
        if (c != '/' || out.empty() || out.back() != '/') out += c;
    return out;
}

// Holds one decode's state: the kind and context chosen from form ids, the cursor, and the ends of
// the open forms.
class TIffDecoderRun {
public:
    TIffDecoderRun(std::string_view data, const TIffDecodeSettings& settings, std::vector<std::string>* notes)
        : bytes_(data), data_(data), settings_(settings), out_(settings.Exact), notes_(notes) {}

    // Must be called before Run; afterwards the text goes to `sink` in blocks.
    void StreamTo(const TIffTextWriter::TBlockSink& sink, std::size_t blockSize) { out_.Out().StreamTo(sink, blockSize); }

    std::string Run(std::string_view fileName) {
        out_.Out().OpenIff(fileName);
        TIffScan scan(data_);
        SetFileKind(scan);
        // The peek in SetFileKind consumed up to two elements; rewinding lets the loop see them
        // again.
        scan.Rewind();
        TIffElement element;
        while (scan.Next(element)) {
            // Closing first puts this element at the right depth.
            CloseFormsBefore(element.Start);
            if (element.IsForm())
                PrintForm(element);
            else
                PrintChunk(element);
            // SetContext reads this to tell an ENGN that directly follows a PSYS element.
            previousId_ = element.Id;
            // A form's 12-byte header is followed by its children as separate elements, so only
            // the header is skipped; a chunk skips its header and Size bytes. Example: a chunk at
            // 0x20 with Size 6 moves the cursor to 0x2E.
            cursor_ = element.Start + (element.IsForm() ? 12 : 8 + element.Size);
        }
        // -1 closes every form still open, checking each end against the cursor.
        CloseFormsBefore(-1);
        if (cursor_ != bytes_.Size()) Note("bytes after the last element at offset " + HexText(cursor_));
        out_.Out().Close();
        out_.Out().Flush();
        return std::move(out_.Text());
    }

private:
    // Unknown first ids leave the kind None; DATA counts only when the next element is a LANG
    // form.
    void SetFileKind(TIffScan& scan) {
        TIffElement first;
        if (!scan.Next(first)) return;
        std::string id = IffIdText(first.Id);
        if (id == "MISS") kind_ = TFileKind::Missile;
        else if (id == "BULL") kind_ = TFileKind::Bullet;
        else if (id == "LOUT") kind_ = TFileKind::Layout;
        else if (id == "SHIP" || id == "CAPS" || id == "CMIS") kind_ = TFileKind::Ship;
        else if (id == "TIME") kind_ = TFileKind::TimeTable;
        else if (id == "DATA") {
            TIffElement next;
            if (scan.Next(next) && next.IsForm() && next.Id == IffId("LANG")) kind_ = TFileKind::Language;
        }
    }

    // Closes the open forms that end at or before `start` (all of them for -1).
    // The order does not matter: each close prints "}" one level further out.
    void CloseFormsBefore(std::int64_t start) {
        while (!formEnds_.empty() && (start < 0 || formEnds_.top() <= start)) {
            // Example: with open ends 0x40 and 0x60 and the next element at 0x50, the form ending
            // at 0x40 is closed with a note, since it should have ended exactly where the next
            // element starts.
            if (formEnds_.top() != (start < 0 ? cursor_ : start))
                Note("a form size that does not match its contents, ending at offset " + HexText(static_cast<std::uint64_t>(formEnds_.top())));
            formEnds_.pop();
            out_.Out().Close();
        }
    }

    void PrintForm(const TIffElement& form) {
        std::string id = IffIdText(form.Id);
        if (!IsStringLiteral(id)) Note("a form id that has no text at offset " + HexText(form.Start));
        if (form.StoredSize % 2 != 0) Note("a form of odd size at offset " + HexText(form.Start));
        out_.Out().OpenForm(id);
        SetContext(id);
        // The text closes forms innermost first, so a form that ends after a form
        // it lies in cannot be written back as it is.
        const std::int64_t end = form.Start + 8 + form.Size;
        // The top is the smallest open end, that of the innermost enclosing form.
        if (!formEnds_.empty() && end > formEnds_.top())
            Note("a form that runs past the end of the form it is in at offset " + HexText(form.Start));
        formEnds_.push(end);
    }

    // A context stays set until another matching form id replaces it. Tree applies only to files
    // of unknown kind; the rest apply only to ship files.
    void SetContext(const std::string& id) {
        if (kind_ == TFileKind::None && id == "TREE") context_ = TDecodeContext::Tree;
        if (kind_ != TFileKind::Ship) return;
        if (id == "ENGN" && previousId_ == IffId("PSYS")) context_ = TDecodeContext::Engine;
        else if (id == "FSHD") context_ = TDecodeContext::Shields;
        else if (id == "ARMR") context_ = TDecodeContext::Armor;
        else if (id == "GUNS") context_ = TDecodeContext::Guns;
        else if (id == "MISS") context_ = TDecodeContext::MissileLauncher;
        else if (id == "CONS") context_ = TDecodeContext::Cone;
        else if (id == "GTUR" || id == "EMIT" || id == "MTUR" || id == "BRID") context_ = TDecodeContext::TurretLike;
    }

    void PrintChunk(const TIffElement& element) {
        std::string id = IffIdText(element.Id);
        // The chunk is still printed; only a note is added.
        if (formEnds_.empty()) Note("a chunk outside every form at offset " + HexText(element.Start));
        // Ids that can be written as text are printed by name, the others by number.
        if (IsTextChunkId(id))
            out_.Out().OpenChunk(id);
        else
            out_.Out().OpenChunk(element.Id);
        // Example: a chunk at 0x10 with StoredSize 5 and Size 6 gives Data 0x18, RawEnd 0x1D and
        // End 0x1E, so the pad byte is at 0x1D.
        TChunkSpan chunk{element.Id, element.Start + 8, element.Start + 8 + element.Size,
                         element.Start + 8 + element.StoredSize};
        // The side file and the byte dump both take StoredSize bytes, which leaves the pad byte
        // out.
        if (element.Size > settings_.MaxDecodeSize)
            PrintSideFile(element, chunk);
        else if (id == "CMAP" || id == "PXLS")
            out_.Bytes(bytes_.Block(chunk.Data, element.StoredSize));
        else
            PrintData(chunk);
        out_.Out().Close();
        // The pad may be missing at the very end of the data; either a missing pad or a non-zero
        // one is noted.
        if (chunk.RawEnd != chunk.End && (!bytes_.Has(chunk.RawEnd, 1) || bytes_.Byte(chunk.RawEnd) != 0))
            Note("a pad byte that is missing or not zero at offset " + HexText(chunk.RawEnd));
    }

    void PrintSideFile(const TIffElement& element, const TChunkSpan& chunk) {
        std::string dir = settings_.SideFileDir.empty() ? TempDir() : IncludeTrailingSlash(settings_.SideFileDir);
        // The chunk's offset in the name keeps two chunks with the same id apart.
        std::string base = dir + "_" + SideFileIdText(element.Id) + "_" + HexText(element.Start);
        std::string path = WriteSideFile(base, bytes_.Block(chunk.Data, element.StoredSize));
        TIffTextWriter& out = out_.Out();
        out.Begin().Put("// offset: ").Hex(static_cast<std::uint64_t>(element.Start)).End();
        out.Begin().Put("// size: ").Hex(static_cast<std::uint64_t>(element.Size)).End();
        // Separators are normalized before runs of "/" are collapsed, so runs made of backslashes
        // are collapsed too.
        path = CollapseSlashes(NormalizeSeparators(path));
        if (!IsStringLiteral(path)) Note("a side file path that cannot be written in quotes: " + path);
        out.QuotedValue("file", path);
    }

    void PrintData(const TChunkSpan& chunk) {
        // Exact mode stops before the pad byte; otherwise the pad is guessed along with the data.
        std::int64_t end = out_.Exact() ? chunk.RawEnd : chunk.End;
        TDecoderResult decoded = RunSpecialDecoder(bytes_, chunk, kind_, context_, settings_.Decoders, out_);
        // A special decoder's leftover bytes are guessed only when it asks, or in exact mode so
        // that no byte is lost.
        if (!decoded.Ran)
            Guess(chunk.Data, end);
        else if (decoded.GuessRest || out_.Exact())
            Guess(decoded.Next, end);
    }

    // The value-guessing rules, 4 bytes at a time; in exact mode the last bytes
    // that are not a whole value follow as bytes.
    void Guess(std::int64_t at, std::int64_t end) {
        while (at + 4 <= end) {
            std::string_view four = bytes_.Block(at, 4);
            at += 4;
            // Four printable bytes with a zero somewhere before `end` start a string candidate.
            if (IsTextBytes(four) && bytes_.HasZero(at, end)) {
                // The four bytes and the string after them, read in place.
                std::string_view text = bytes_.Block(at - 4, 4 + static_cast<std::int64_t>(bytes_.CString(at, end).size()));
                // In exact mode, text that cannot be quoted falls through to the number rules.
                if (!out_.Exact() || IsStringLiteral(text)) {
                    out_.CString(text);
                    // Moves just past the terminating zero. Example: "ABCDEF" starting at s moves
                    // `at` to s+7.
                    at += static_cast<std::int64_t>(text.size()) - 3;
                    continue;
                }
            }
            std::int32_t value = bytes_.Long(at - 4);
            float real = bytes_.Float(at - 4);
            // Below 1,000,000 in magnitude it prints as an integer; otherwise as a float when it
            // is not NaN and below 1e8; otherwise as an integer in the flagged form.
            if (std::llabs(value) < 1000000)
                out_.Long(value);
            else if (!std::isnan(real) && std::fabs(real) < 100000000.0f)
                out_.Float(real);
            else
                out_.Long(value, {}, true);
        }
        // These are the 1 to 3 trailing bytes that make no whole value.
        if (out_.Exact() && at < end) out_.Bytes(bytes_.Block(at, end - at));
    }

    void Note(std::string text) {
        // Notes are kept only in exact mode and only when a list was given.
        if (!notes_ || !out_.Exact() || notes_->size() > kMaxNotes) return;
        notes_->push_back(notes_->size() == kMaxNotes ? "and more" : std::move(text));
    }

    TIffBytes bytes_;
    std::string_view data_;
    // Held by reference, so the settings must outlive the run.
    const TIffDecodeSettings& settings_;
    TDecodedText out_;
    std::vector<std::string>* notes_;
    TFileKind kind_ = TFileKind::None;
    TDecodeContext context_ = TDecodeContext::None;
    std::uint32_t previousId_ = 0;
    std::int64_t cursor_ = 0;  // where the element after the last one would start
    // std::greater makes this a min-heap: the nearest end, that of the innermost open form, is on
    // top.
    std::priority_queue<std::int64_t, std::vector<std::int64_t>, std::greater<>> formEnds_;
};

}  // namespace

std::string DecodeIff(std::string_view data, std::string_view fileName, const TIffDecodeSettings& settings,
                      std::vector<std::string>* notes) {
    return TIffDecoderRun(data, settings, notes).Run(fileName);
}

void DecodeIffStream(std::string_view data, std::string_view fileName, const TIffDecodeSettings& settings,
                     const TIffTextWriter::TBlockSink& sink, std::size_t blockSize, std::vector<std::string>* notes) {
    TIffDecoderRun run(data, settings, notes);
    // Run's return value is discarded here because the text has already been handed to the sink.
    run.StreamTo(sink, blockSize);
    run.Run(fileName);
}

std::string DecodeIffFile(const std::string& fileName, const TIffDecodeSettings& settings, std::vector<std::string>* notes) {
    // The data stays alive in this local while the decode reads views into it.
    std::string data = ReadFileBytes(fileName);
    return DecodeIff(data, NormalizeSeparators(fileName), settings, notes);
}

void Decode(const std::string& inputFileName, const std::string& outputFileName, std::int64_t maxDecodeSize,
            const TSpecialDecoders& decoders) {
    TIffDecodeSettings settings;
    settings.MaxDecodeSize = maxDecodeSize;
    settings.Decoders = decoders;
    // The whole text is decoded before the output call, so a decode error writes nothing to the
    // output file.
    WriteFileAtomic(outputFileName, DecodeIffFile(inputFileName, settings));
}

// Only the first four bytes are checked; nothing after them is validated.
bool IsBinaryIff(std::string_view head) { return head.size() >= 4 && head.substr(0, 4) == "FORM"; }

}  // namespace vexmar
