/*
 * Keeps a process-wide table of named directories that "$name$" markers in paths expand to. The
 * table is filled on first use from the values under a registry key, the two game install
 * directories when they are known and not empty, and the program's own directory. AddPathConstant
 * puts new entries at the front, so they are tried before the built ones. ExpandPathConstants
 * replaces each marker without regard to case, entry by entry in table order, and then normalizes
 * the separators.
 */
#include "compiler/special_path.h"

#include <mutex>

#include "platform/Paths.h"
#include "platform/Registry.h"

namespace vexmar {
namespace {

struct TTable {
    std::mutex Lock;
    bool Built = false;
    std::vector<TPathConstant> Entries;
};

TTable& Table() {
    static TTable table;
    return table;
}

// Directories are stored with normalized separators and no trailing slash, so a marker followed by
// a separator and a file name expands to exactly one separator.
std::string StoredDirectory(const std::string& dir) {
    return ExcludeTrailingSlash(NormalizeSeparators(dir));
}

std::vector<TPathConstant> BuildTable() {
    std::vector<TPathConstant> entries;
    for (const auto& [name, dir] : TRegistryStore().ReadValues(kVexmarKey))
        entries.push_back({name, StoredDirectory(dir)});
    if (auto dir = GameInstallDir(kSecretOpsKey); dir && !dir->empty())
        entries.push_back({"wcso", StoredDirectory(*dir)});
    if (auto dir = GameInstallDir(kProphecyKey); dir && !dir->empty())
        entries.push_back({"wcp", StoredDirectory(*dir)});
    entries.push_back({"compiler", StoredDirectory(ProgramDir())});
    return entries;
}

// Replaces every occurrence of `word` in `text` without regard to case.
std::string ReplaceNoCase(const std::string& text, const std::string& word, const std::string& by) {
    std::string lowerText = LowerCase(text);
    std::string lowerWord = LowerCase(word);
    std::string out;
    std::size_t pos = 0;
    for (std::size_t hit; (hit = lowerText.find(lowerWord, pos)) != std::string::npos; pos = hit + word.size())
        out.append(text, pos, hit - pos).append(by);
    out.append(text, pos, std::string::npos);
    return out;
}

}  // namespace

// The table is built outside the lock, and only the swap into the shared table happens under it.
void InitPathConstants() {
    std::vector<TPathConstant> entries = BuildTable();
    std::lock_guard<std::mutex> guard(Table().Lock);
    Table().Entries = std::move(entries);
    Table().Built = true;
}

const std::vector<TPathConstant>& PathConstants() {
    if (!Table().Built) InitPathConstants();
    return Table().Entries;
}

// Calling PathConstants first forces the lazy build, so a later build cannot overwrite the entry
// added here.
void AddPathConstant(const std::string& name, const std::string& directory) {
    PathConstants();
    std::lock_guard<std::mutex> guard(Table().Lock);
    Table().Entries.insert(Table().Entries.begin(), {name, StoredDirectory(directory)});
}

// Paths without a '$' skip the replacement scan, but they are still normalized.
std::string ExpandPathConstants(const std::string& path) {
    std::string out = path;
    if (out.find('$') != std::string::npos)
        for (const TPathConstant& c : PathConstants())
            out = ReplaceNoCase(out, "$" + c.Name + "$", c.Directory);
    return NormalizeSeparators(out);
}

}  // namespace vexmar
