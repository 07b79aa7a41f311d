// The check after a decode: the decoded text is built in memory by the IFF
// source compiler (side files included) and its bytes are compared with the
// decoded file, so that a text that would not give the same file back never
// goes unnoticed. The check writes no file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decoder/iffd.h"

namespace vexmar {

class TSpoolFile;

struct TDecodeCheck {
    bool Same = true;          // the text builds the decoded file byte for byte
    std::int64_t Offset = -1;  // the first byte of the file that the text does not give back
    std::string Element;       // the element that holds Offset (ElementAtOffset)
    std::string BuildError;    // why the text does not build at all
    std::int64_t FileSize = 0;
    std::int64_t BuiltSize = 0;
};

// Builds `text` in memory and compares what it gives with `file`.
TDecodeCheck CheckDecodedText(std::string_view text, std::string_view file);

// The build error of the whole `text` as its first `cut` bytes (whole lines of
// them) already tell it; empty when they cannot tell for certain. The check
// tries growing starts of a long text before it builds the whole of it.
std::optional<std::string> PrefixBuildError(std::string_view text, std::size_t cut);

// The first offset of `file` that `built` does not give back, -1 when they are
// equal. Elements are compared in file order, so a form's size field that only
// differs because a chunk inside it changed size does not hide that chunk;
// where the element walk finds nothing, the first differing byte counts.
std::int64_t FirstDifference(std::string_view file, std::string_view built);

// The innermost element of `data` that holds the offset, as the decoded text
// names it: `chunk "VERS" at offset 14`, `chunk $56A0F92F at offset C`,
// `form "MISN" at offset 0` (offsets in hexadecimal); empty past the end of
// the data and outside every element.
std::string ElementAtOffset(std::string_view data, std::int64_t offset);

// The warning of a check that failed, one line without the program and file
// names in front; empty when the text builds the same bytes. `exactMode`: the
// text was decoded with -x, so -x is not suggested.
std::string DecodeCheckWarning(const TDecodeCheck& check, bool exactMode);

// A decoded file with its check, as vexmar-iff and the IDE show it.
struct TCheckedDecode {
    std::string Text;
    std::vector<std::string> Notes;  // exact mode: what the text cannot reproduce
    std::string Warning;             // DecodeCheckWarning; empty when the text rebuilds the file
};
// Reads the file once (EPlatform when it cannot), decodes it as DecodeIffFile
// does and checks the text.
TCheckedDecode DecodeIffFileChecked(const std::string& fileName, const TIffDecodeSettings& settings);
// The same with the text written into `spool` instead of Text, so that a large
// text never lies whole in memory.
TCheckedDecode DecodeIffFileChecked(const std::string& fileName, const TIffDecodeSettings& settings, TSpoolFile& spool);

}  // namespace vexmar
