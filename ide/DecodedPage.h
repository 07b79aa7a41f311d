// What an editor page remembers of the binary file its text was decoded from,
// and the rules that follow: a page whose text does not rebuild that file
// carries a "not exact" mark, and Build Iff asks before it writes over the
// file. Both hold until the page is saved as a file of its own.
#pragma once

#include <string>
#include <vector>

#include "decoder/DecodeCheck.h"

namespace vexmar {

// The output window's lines for a decoded file: what exact mode cannot
// reproduce, then the warning of the check, each as "FILE: warning: ...".
std::vector<std::string> DecodeWarningLines(const std::string& fileName, const TCheckedDecode& decoded);

class TDecodedPage {
public:
    TDecodedPage() = default;  // not a decoded text
    TDecodedPage(std::string decodedFile, bool exact) : decodedFile_(std::move(decodedFile)), exact_(exact) {}

    const std::string& DecodedFile() const { return decodedFile_; }
    // A decoded text that does not rebuild its file, on a page not saved yet.
    bool NotExact(bool pageHasFile) const { return !decodedFile_.empty() && !exact_ && !pageHasFile; }
    // The page's tab title: the caption, with " (not exact)" while NotExact.
    std::string TabTitle(const std::string& caption, bool pageHasFile) const;
    // Build Iff asks before writing `outputPath` when it is the decoded file
    // (the same file under any spelling of its path) and the page is NotExact.
    bool AskBeforeWriting(const std::string& outputPath, bool pageHasFile) const;
    std::string OverwriteQuestion() const;
    // The report line of an output that the user chose not to write.
    static std::string NotWrittenLine(const std::string& outputPath);

private:
    std::string decodedFile_;
    bool exact_ = true;
};

}  // namespace vexmar
