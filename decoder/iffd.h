// The IFF decoder: turns a binary IFF file back into IFF source text. It walks
// the elements in file order, prints FORMs and CHUNKs with indentation, and each
// chunk's data by a game-format decoder, by the value-guessing rules, as a byte
// dump, or, for a large chunk, as a reference to a side file with its bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "decoder/DecodedText.h"
#include "decoder/decoders.h"

namespace vexmar {

struct TIffDecodeSettings {
    // The largest chunk (size rounded up to even) printed inline; larger ones go
    // to side files.
    std::int64_t MaxDecodeSize = 1024;
    // Every value in a form that builds back to the same bytes.
    bool Exact = false;
    TSpecialDecoders Decoders;
    // Where side files go; empty: the private temporary directory.
    std::string SideFileDir;
};

// The IFF source text of the binary IFF file `data`; `fileName` is the output
// name in the text's IFF line. Errors: the element scanner's EIffReader
// exceptions for a header cut short, EIffDecoder for a value past the end of the
// data, EPlatform when a side file cannot be written. In exact mode `notes`
// receives what in the file the text cannot reproduce (sizes that do not match,
// bytes after the last element, ...); empty when it rebuilds byte for byte.
std::string DecodeIff(std::string_view data, std::string_view fileName, const TIffDecodeSettings& settings,
                      std::vector<std::string>* notes = nullptr);
// As DecodeIff, handing the text to `sink` in blocks of about `blockSize`
// bytes, each ending with a whole line, so that the text is never held whole.
// After an error the blocks already handed over are not a complete text.
void DecodeIffStream(std::string_view data, std::string_view fileName, const TIffDecodeSettings& settings,
                     const TIffTextWriter::TBlockSink& sink, std::size_t blockSize,
                     std::vector<std::string>* notes = nullptr);
// Reads the file once (EPlatform when it cannot) and decodes it; the IFF line
// names the file as given, with "/" separators.
std::string DecodeIffFile(const std::string& fileName, const TIffDecodeSettings& settings,
                          std::vector<std::string>* notes = nullptr);
// Writes the text of the input file into the output file.
void Decode(const std::string& inputFileName, const std::string& outputFileName, std::int64_t maxDecodeSize,
            const TSpecialDecoders& decoders = TSpecialDecoders());

// True for the start of a binary IFF file: at least 4 bytes, beginning "FORM".
bool IsBinaryIff(std::string_view head);

}  // namespace vexmar
