/*
 * Builds the output-window warnings of a checked decode, and the decoded page's tab title,
 * overwrite test and messages. The overwrite test compares files, not strings, so one file reached
 * by two spellings of its path counts as the same file.
 */
#include "ide/DecodedPage.h"

#include <filesystem>

namespace vexmar {

namespace {

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    // equivalent fails with an error when either path does not exist, so the fallback compares
    // normalized paths: the weakly_canonical form when it succeeds, else the lexically normal one.
    if (std::filesystem::equivalent(a, b, error)) return true;
    // A file that is gone is compared by its path.
    const auto canonical = [](const std::string& path) {
        std::error_code e;
        auto full = std::filesystem::weakly_canonical(path, e);
        return e ? std::filesystem::path(path).lexically_normal() : full;
    };
    return canonical(a) == canonical(b);
}

}  // namespace

std::vector<std::string> DecodeWarningLines(const std::string& fileName, const TCheckedDecode& decoded) {
    std::vector<std::string> lines;
    // Each note gets its own line first; the single Warning line follows only when it is not
    // empty.
    for (const std::string& note : decoded.Notes)
        lines.push_back(fileName + ": warning: the text does not rebuild the same bytes: " + note);
    if (!decoded.Warning.empty()) lines.push_back(fileName + ": warning: " + decoded.Warning);
    return lines;
}

std::string TDecodedPage::TabTitle(const std::string& caption, bool pageHasFile) const {
    return NotExact(pageHasFile) ? caption + " (not exact)" : caption;
}

bool TDecodedPage::AskBeforeWriting(const std::string& outputPath, bool pageHasFile) const {
    return NotExact(pageHasFile) && SameFile(outputPath, decodedFile_);
}

std::string TDecodedPage::OverwriteQuestion() const {
    return "The text was not decoded exactly from " + decodedFile_ +
           ": building it gives other bytes than the file has. Write over " + decodedFile_ + "?";
}

std::string TDecodedPage::NotWrittenLine(const std::string& outputPath) {
    return "******* " + outputPath + " not written *******";
}

}  // namespace vexmar
