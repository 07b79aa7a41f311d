/*
 * Builds the IDE's fixed texts and captions and makes small checks that need no window: a file's
 * IFF header, UTF-8 well-formedness and web addresses. Most functions are single string
 * expressions that feed each other: FormatByteCount feeds BuildReportLine, CaretText feeds
 * IffViewCaption, and TopicPage gives the page that HelpAddress appends to a root. Only
 * HasIffSignature touches the file system, and it opens the file just for the one read.
 */
#include "ide/IdeRules.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/Paths.h"

namespace vexmar {

std::string AboutText(const std::string& builtOn) {
    return "Console Version 3.0d\n\rCompiler: 1.0 V24i\n\r\n\rBuilt on: " + builtOn;
}

std::string UntitledName(int number) { return "Untitled" + std::to_string(number) + ".pas"; }

bool HasIffSignature(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    // The message takes its reason from errno as the failed open left it, such as "No such file or
    // directory" for a missing file.
    if (!in) throw EPlatform("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
    char head[4] = {};
    in.read(head, 4);
    // A file shorter than 4 bytes reads fewer bytes, which gcount catches; the comparison is
    // case-sensitive, so "form" fails.
    return in.gcount() == 4 && std::memcmp(head, "FORM", 4) == 0;
}

bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t extra = 0;
        unsigned int cp = 0;
        // Lead bytes 0x80 to 0xC1 fall to the final else, because continuation bytes cannot start
        // a sequence and C0 or C1 could only give overlong two-byte forms; cp starts with the lead
        // byte's payload bits.
        if (c >= 0xC2 && c <= 0xDF) extra = 1, cp = c & 0x1F;
        else if ((c & 0xF0) == 0xE0) extra = 2, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4) extra = 3, cp = c & 0x07;
        else return false;
        // The lead needs `extra` bytes after it, so at least extra + 1 must remain; a sequence cut
        // off at the end of the string fails here.
        if (s.size() - i <= extra) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
            cp = (cp << 6) | (d & 0x3F);
        }
        // Three-byte forms below U+0800 are overlong and D800 to DFFF are surrogates; a four-byte
        // form must lie in U+10000 to U+10FFFF, which an F4 lead can still exceed.
        if (extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) return false;
        if (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) return false;
        i += extra + 1;
    }
    return true;
}

std::string FormatByteCount(std::uint64_t count) {
    std::string digits = std::to_string(count);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit whose count of remaining digits, itself included, is a
        // multiple of three: for "2048" only i = 1 qualifies, giving "2,048".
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
    // A name that already carries a directory is used as given, once its separators are
    // normalised.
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

std::string QtFileFilter(const std::string& filter) {
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        std::size_t bar = filter.find('|', start);
        parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    std::string out;
    // Parts are taken in description and pattern pairs; an unpaired last part is ignored.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string description = parts[i];
        // Cuts the description at its last " (" so that its pattern list is rebuilt from the
        // pattern part.
        if (std::size_t paren = description.rfind(" ("); paren != std::string::npos) description.resize(paren);
        std::string patterns;
        for (std::size_t start = 0; start <= parts[i + 1].size();) {
            std::size_t semi = parts[i + 1].find(';', start);
            std::string p = TrimBlanks(parts[i + 1].substr(start, semi == std::string::npos ? std::string::npos : semi - start));
            // Blank entries from "; " or a trailing ';' are skipped, and the remaining patterns
            // are joined with spaces.
            if (!p.empty()) patterns += (patterns.empty() ? "" : " ") + (p == "*.*" ? std::string("*") : p);
            if (semi == std::string::npos) break;
            start = semi + 1;
        }
        out += (out.empty() ? "" : ";;") + description + " (" + patterns + ")";
    }
    return out;
}

std::string HelpAddress(const std::string& root, const std::string& page) { return root + page; }

std::string TopicPage(const std::string& word) { return "help/" + word + ".html"; }

bool IsWebAddress(const std::string& address) {
    std::string lower = LowerCase(address.substr(0, 8));
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

}  // namespace vexmar
