/*
 * Keeps an ini file in memory as a list of sections, each holding its entries in file order. The
 * constructor loads the file, and nothing is written back until UpdateFile is called. Parse fills
 * the sections through Get, so a repeated header reopens the earlier section instead of adding a
 * second one. Find and Get compare names with SameText, so lookup ignores ASCII case while the
 * first spelling seen is kept. Reads go through Find and fall back to the caller's default, while
 * writes go through Get and create the section on demand.
 */
#include "platform/IniFile.h"

#include <sys/stat.h>

#include <charconv>
#include <cstdlib>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Util.h"

namespace vexmar {

// An empty environment value counts as unset, so the next choice applies. With HOME unset or empty
// the result is "./.config/vexmar/".
std::string ConfigDir() {
    if (const char* dir = std::getenv("VEXMAR_CONFIG_DIR"); dir && *dir) return IncludeTrailingSlash(dir);
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return IncludeTrailingSlash(xdg) + "vexmar/";
    const char* home = std::getenv("HOME");
    return IncludeTrailingSlash(home && *home ? home : ".") + ".config/vexmar/";
}

TIniFile::TIniFile(std::string path) : path_(std::move(path)) {
    // The bytes come from the spelling that the case-insensitive lookup found, while path_ stays
    // as given and is where UpdateFile writes.
    if (FileExists(path_)) Parse(ReadFileBytes(*ResolveExisting(path_)));
}

void TIniFile::Parse(const std::string& text) {
    // Parsing replaces any earlier contents rather than merging.
    sections_.clear();
    // Lines before the first section header have no section and are dropped.
    TSection* current = nullptr;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        std::string line = TrimSpacesAndTabs(text.substr(pos, end - pos));
        // A CRLF pair is skipped as one line end, and a lone CR or LF ends a line on its own.
        pos = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
        if (line.empty() || line[0] == ';') continue;
        if (line.front() == '[' && line.back() == ']') {
            // The header name is taken untrimmed between the brackets, and a name already seen in
            // any case reopens that section.
            current = &Get(line.substr(1, line.size() - 2));
            continue;
        }
        std::size_t eq = line.find('=');
        // Lines without "=" and key lines outside any section are ignored.
        if (!current || eq == std::string::npos) continue;
        std::string key = TrimSpacesAndTabs(line.substr(0, eq));
        // Only the first definition of a key is kept. The value is everything after the first "=",
        // untrimmed, so "z=x=y" stores "x=y".
        if (!ValueExists(current->name, key)) current->entries.emplace_back(key, line.substr(eq + 1));
    }
}

// Every section is written with a blank line after it, empty sections included. Comment lines were
// dropped by Parse and do not come back.
std::string TIniFile::Text() const {
    std::string out;
    for (const TSection& s : sections_) {
        out += "[" + s.name + "]\n";
        for (const auto& [k, v] : s.entries) out += k + "=" + v + "\n";
        out += "\n";
    }
    return out;
}

const TIniFile::TSection* TIniFile::Find(const std::string& section) const {
    for (const TSection& s : sections_)
        if (SameText(s.name, section)) return &s;
    return nullptr;
}

// Returns the first section whose name matches without case, else appends a new one. The reference
// stays valid only until sections_ next grows, since push_back may reallocate.
TIniFile::TSection& TIniFile::Get(const std::string& section) {
    for (TSection& s : sections_)
        if (SameText(s.name, section)) return s;
    sections_.push_back({section, {}});
    return sections_.back();
}

bool TIniFile::SectionExists(const std::string& section) const { return Find(section) != nullptr; }

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
    const TSection* s = Find(section);
    if (!s) return false;
    for (const auto& e : s->entries)
        if (SameText(e.first, key)) return true;
    return false;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& def) const {
    if (const TSection* s = Find(section))
        for (const auto& e : s->entries)
            if (SameText(e.first, key)) return e.second;
    return def;
}

// A missing key reads as "" and gives def. The whole trimmed text must parse as a base-10 int, so
// "12x", "+5", "0x10" or an out-of-range value also give def.
int TIniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
    std::string text = TrimSpacesAndTabs(ReadString(section, key, ""));
    int value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size() || text.empty()) return def;
    return value;
}

// Any nonzero integer is true, and text that is not an integer, such as "true", gives def.
bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

// Replaces the first matching key in place, keeping its position and its original key spelling. A
// new key is appended at the end of the section.
void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    TSection& s = Get(section);
    for (auto& e : s.entries)
        if (SameText(e.first, key)) {
            e.second = value;
            return;
        }
    s.entries.emplace_back(key, value);
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

TIniFile::TEntries TIniFile::ReadSection(const std::string& section) const {
    const TSection* s = Find(section);
    return s ? s->entries : TEntries{};
}

std::vector<std::string> TIniFile::Sections() const {
    std::vector<std::string> names;
    for (const TSection& s : sections_) names.push_back(s.name);
    return names;
}

void TIniFile::EraseSection(const std::string& section) {
    std::erase_if(sections_, [&](const TSection& s) { return SameText(s.name, section); });
}

// Removes all matching keys of the section. A missing section is a no-op.
void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
    for (TSection& s : sections_)
        if (SameText(s.name, section))
            std::erase_if(s.entries, [&](const auto& e) { return SameText(e.first, key); });
}

void TIniFile::AddSection(const std::string& section) { Get(section); }

void TIniFile::UpdateFile() const {
    std::string dir = ExtractFilePath(path_);
    // For "a/b/", mkdir is called on "a", "a/b" and "a/b/". Starting at index 1 skips an empty
    // prefix for absolute paths. Errors such as an existing directory are ignored, and mode 0700
    // keeps new directories to the user.
    if (!dir.empty()) {
        // Create each missing component of the directory.
        for (std::size_t pos = 1; pos <= dir.size(); ++pos)
            if (pos == dir.size() || dir[pos] == '/') ::mkdir(dir.substr(0, pos).c_str(), 0700);
    }
    WriteFileAtomic(path_, Text());
}

}  // namespace vexmar
