// Ini files that keep sections and keys in file order, and the per-user
// configuration directory that holds them.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vexmar {

// $VEXMAR_CONFIG_DIR, else $XDG_CONFIG_HOME/vexmar, else ~/.config/vexmar; ends in "/".
// Not created here: writers create it on first write.
std::string ConfigDir();

class TIniFile {
public:
    using TEntries = std::vector<std::pair<std::string, std::string>>;

    // Loads the file when it exists; a missing file is an empty ini.
    explicit TIniFile(std::string path);

    const std::string& FileName() const { return path_; }
    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& key) const;
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& def) const;
    int ReadInteger(const std::string& section, const std::string& key, int def) const;
    bool ReadBool(const std::string& section, const std::string& key, bool def) const;
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int value);
    void WriteBool(const std::string& section, const std::string& key, bool value);
    // Keys and values of a section in file order (empty when missing).
    TEntries ReadSection(const std::string& section) const;
    std::vector<std::string> Sections() const;
    void EraseSection(const std::string& section);
    void DeleteKey(const std::string& section, const std::string& key);
    // Creates the section (empty) when missing.
    void AddSection(const std::string& section);
    // Writes the file atomically, creating its directory first.
    void UpdateFile() const;

    // Parses ini text (any line end); sections and keys compare without case.
    void Parse(const std::string& text);
    std::string Text() const;

private:
    struct TSection {
        std::string name;
        TEntries entries;
    };
    const TSection* Find(const std::string& section) const;
    TSection& Get(const std::string& section);

    std::string path_;
    std::vector<TSection> sections_;
};

}  // namespace vexmar
