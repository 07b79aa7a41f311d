#include "decoder/DecodeCheck.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>

#include "decoder/DecodedText.h"
#include "iff/IffId.h"
#include "iff/IffReader.h"
#include "iffsource/IffCompiler.h"
#include "scanner/Scanner.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Util.h"

namespace vexmar {

namespace {

std::int64_t Length(std::string_view bytes) { return static_cast<std::int64_t>(bytes.size()); }

// The bytes [from, to) of data, cut off where the data ends.
std::string_view Span(std::string_view data, std::int64_t from, std::int64_t to) {
    from = std::clamp<std::int64_t>(from, 0, Length(data));
    to = std::clamp<std::int64_t>(to, from, Length(data));
    return data.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
}

// Position of the first byte where a and b differ (the shorter length when one
// is the start of the other); empty when they are equal.
std::optional<std::int64_t> Mismatch(std::string_view a, std::string_view b) {
    if (a == b) return std::nullopt;
    const std::size_t n = std::min(a.size(), b.size());
    const auto at = std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n), b.begin());
    return static_cast<std::int64_t>(at.first - a.begin());
}

// The bytes of an element that are its own: a chunk's header, data and pad
// byte; of a form only "FORM" and its type, since its size follows from its
// children.
std::optional<std::int64_t> ElementMismatch(std::string_view file, const TIffElement& x, std::string_view built,
                                            const TIffElement& y) {
    if (x.IsForm() != y.IsForm()) return x.Start;
    if (x.IsForm()) {
        if (auto at = Mismatch(Span(file, x.Start, x.Start + 4), Span(built, y.Start, y.Start + 4))) return x.Start + *at;
        if (auto at = Mismatch(Span(file, x.Start + 8, x.Start + 12), Span(built, y.Start + 8, y.Start + 12)))
            return x.Start + 8 + *at;
        return std::nullopt;
    }
    if (auto at = Mismatch(Span(file, x.Start, x.Start + 8 + x.Size), Span(built, y.Start, y.Start + 8 + y.Size)))
        return x.Start + *at;
    return std::nullopt;
}

// Walks both files' elements side by side; the first element whose own bytes
// differ gives the offset.
std::optional<std::int64_t> FirstElementDifference(std::string_view file, std::string_view built) {
    TIffScan fileScan(file), builtScan(built);
    TIffElement x, y;
    for (;;) {
        const bool inFile = fileScan.Next(x), inBuilt = builtScan.Next(y);
        if (!inFile && !inBuilt) return std::nullopt;
        if (!inFile) return std::min(y.Start, Length(file));
        if (!inBuilt || x.Start != y.Start) return x.Start;
        if (auto at = ElementMismatch(file, x, built, y)) return at;
    }
}

// How the decoded text writes an element's id.
std::string ElementName(const TIffElement& element) {
    const std::string id = IffIdText(element.Id);
    if (element.IsForm()) return "form \"" + id + "\"";
    return IsTextChunkId(id) ? "chunk \"" + id + "\"" : "chunk $" + HexText(element.Id, 8);
}

// The line the scanner stands at before it reads the last token of `text`:
// the compile of `text` read that token, or saw the end of the text, only if
// its line reached this one.
std::int32_t LineBeforeLastToken(std::string_view text) {
    std::unique_ptr<TScanner> scanner = CreateScanner();
    scanner->SetLineMarkers(true);
    scanner->SetRaiseFaults(false);
    scanner->SetText(text);
    std::string token;
    std::int32_t before = scanner->Line();
    for (;;) {
        const std::int32_t line = scanner->Line();
        scanner->NextToken(token);
        if (scanner->TokenKind() == tkEndOfText) return before;
        before = line;
    }
}

// A text that does not build mostly fails early; growing prefixes find that
// without preparing the whole text, and cost a buildable text little.
std::optional<std::string> EarlyBuildError(std::string_view text) {
    constexpr std::size_t kFirstPrefix = std::size_t{1} << 16, kGrowth = 16;
    for (std::size_t cut = kFirstPrefix; cut <= text.size() / 8; cut *= kGrowth)
        if (auto error = PrefixBuildError(text, cut)) return error;
    return std::nullopt;
}

}  // namespace

// The lines before the cut are taken only when they hold no block comment and
// no line marker: the prepared prefix is then the start of the prepared text; tokens that end
// before the last one are then those of the whole text, and an error at a
// line before the last token's comes from them alone, as it would in the
// whole text. Empty when the prefix cannot tell.
std::optional<std::string> PrefixBuildError(std::string_view text, std::size_t cut) {
    if (cut == 0 || cut > text.size()) return std::nullopt;
    cut = text.rfind('\n', cut - 1);
    if (cut == std::string_view::npos) return std::nullopt;
    const std::string_view prefix = text.substr(0, cut + 1);
    if (prefix.find("/*") != std::string_view::npos || prefix.find("##") != std::string_view::npos) return std::nullopt;
    try {
        TIffCompiler compiler;
        compiler.OnOutput = [](const std::string&, const std::string&) {};
        compiler.CompileText(prefix);
    } catch (const EIffCompiler& e) {
        // An error at the end of the prefix needs no scan to be refused.
        const auto lines = static_cast<std::int64_t>(std::count(prefix.begin(), prefix.end(), '\n'));
        if (e.Line > 0 && e.Line < lines - 1 && e.Line < LineBeforeLastToken(prefix)) return e.what();
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

TDecodeCheck CheckDecodedText(std::string_view text, std::string_view file) {
    TDecodeCheck check;
    check.FileSize = Length(file);
    if (auto error = EarlyBuildError(text)) {
        check.Same = false;
        check.BuildError = std::move(*error);
        return check;
    }
    std::string built;
    int outputs = 0;
    try {
        TIffCompiler compiler;
        compiler.OnOutput = [&](const std::string& stream, const std::string&) {
            if (outputs++ == 0) built = stream;
        };
        compiler.CompileText(text);
    } catch (const std::exception& e) {
        check.Same = false;
        check.BuildError = e.what();
        return check;
    }
    check.BuiltSize = Length(built);
    if (outputs == 1 && built == file) return check;
    check.Same = false;
    check.Offset = outputs == 1 ? FirstDifference(file, built) : 0;
    check.Element = ElementAtOffset(file, check.Offset);
    return check;
}

std::int64_t FirstDifference(std::string_view file, std::string_view built) {
    const std::optional<std::int64_t> plain = Mismatch(file, built);
    if (!plain) return -1;
    try {
        if (auto at = FirstElementDifference(file, built)) return *at;
    } catch (const std::exception&) {
        // A header cut short in either file: the plain difference tells enough.
    }
    return *plain;
}

std::string ElementAtOffset(std::string_view data, std::int64_t offset) {
    if (offset < 0 || offset >= Length(data)) return {};
    std::optional<TIffElement> holder;
    try {
        TIffScan scan(data);
        TIffElement element;
        // Elements come in file order, a form before its children, so the last
        // one that holds the offset is the innermost.
        while (scan.Next(element) && element.Start <= offset)
            if (offset < element.Start + 8 + element.Size) holder = element;
    } catch (const std::exception&) {
        // The elements before a header cut short still count.
    }
    if (!holder) return {};
    return ElementName(*holder) + " at offset " + HexText(static_cast<std::uint64_t>(holder->Start));
}

std::string DecodeCheckWarning(const TDecodeCheck& check, bool exactMode) {
    if (check.Same) return {};
    std::string text;
    if (!check.BuildError.empty()) {
        text = "the text does not build: " + check.BuildError;
    } else {
        text = "the text does not rebuild the same bytes: the first difference is at offset " +
               HexText(static_cast<std::uint64_t>(check.Offset));
        if (check.Offset >= check.FileSize)
            text += ", at the end of the file";
        else
            text += check.Element.empty() ? ", outside every element" : ", in " + check.Element;
        if (check.BuiltSize != check.FileSize)
            text += " (it builds " + FormatThousands(static_cast<std::uint64_t>(check.BuiltSize)) + " bytes, the file has " +
                    FormatThousands(static_cast<std::uint64_t>(check.FileSize)) + ")";
    }
    if (!exactMode) text += "; decode with -x for an exact text";
    return text;
}

TCheckedDecode DecodeIffFileChecked(const std::string& fileName, const TIffDecodeSettings& settings) {
    TCheckedDecode result;
    const std::string data = ReadFileBytes(fileName);
    result.Text = DecodeIff(data, NormalizeSeparators(fileName), settings, &result.Notes);
    result.Warning = DecodeCheckWarning(CheckDecodedText(result.Text, data), settings.Exact);
    return result;
}

}  // namespace vexmar

namespace vexmar {

TCheckedDecode DecodeIffFileChecked(const std::string& fileName, const TIffDecodeSettings& settings, TSpoolFile& spool) {
    constexpr std::size_t kBlockSize = std::size_t{1} << 20;
    TCheckedDecode result;
    const std::string data = ReadFileBytes(fileName);
    DecodeIffStream(data, NormalizeSeparators(fileName), settings, [&spool](std::string_view block) { spool.Write(block); },
                    kBlockSize, &result.Notes);
    result.Warning = DecodeCheckWarning(CheckDecodedText(spool.View(), data), settings.Exact);
    return result;
}

}  // namespace vexmar
