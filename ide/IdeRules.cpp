#include "ide/IdeRules.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/Paths.h"

namespace vexmar {

std::string AboutText(const std::string& builtOn) {
    return "Console Version 3.0d\n\rCompiler: 1.0 V24i\n\r\n\rBuilt on: " + builtOn;
}

std::string UntitledName(int number) { return "Untitled" + std::to_string(number) + ".pas"; }

bool HasIffSignature(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw EPlatform("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
    char head[4] = {};
    in.read(head, 4);
    return in.gcount() == 4 && std::memcmp(head, "FORM", 4) == 0;
}

std::string TrimBlanks(std::string_view text) {
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    std::size_t b = 0, e = text.size();
    while (b < e && blank(text[b])) ++b;
    while (e > b && blank(text[e - 1])) --e;
    return std::string(text.substr(b, e - b));
}

std::string FormatByteCount(std::uint64_t count) {
    std::string digits = std::to_string(count);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string BuildReportLine(const std::string& fileName, std::uint64_t size) {
    return "******* " + fileName + " (" + FormatByteCount(size) + " bytes) *******";
}

std::string BuildOutputPath(const std::string& outputName, const std::string& sourceFileName) {
    std::string name = NormalizeSeparators(outputName);
    if (!ExtractFilePath(name).empty()) return name;
    std::string dir = ExtractFilePath(NormalizeSeparators(sourceFileName));
    return (dir.empty() ? CurrentDir() : dir) + name;
}

std::string CaretText(int line, int column) {
    return std::to_string(line) + ":" + std::to_string(column);
}

std::string IffViewCaption(int line, int column) { return "Iff [" + CaretText(line, column) + "]"; }

std::string TopicCaption(const std::string& word) { return "Topic: \"" + word + "\""; }

std::string SavePromptText(const std::string& fileName) { return "Save changes to " + fileName + "?"; }

std::string HelpAddress(const std::string& root, const std::string& page) { return root + page; }

std::string TopicPage(const std::string& word) { return "help/" + word + ".html"; }

bool IsWebAddress(const std::string& address) {
    std::string lower = LowerCase(address.substr(0, 8));
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

}  // namespace vexmar
