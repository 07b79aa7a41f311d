// The list of recently used source files, shown under "&Reopen" and kept in
// the configuration store under "Software\vexmar\mru".
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vexmar {

class TRegistryStore;

inline constexpr const char* kMruKey = "Software\\vexmar\\mru";

class TRegMru {
public:
    struct TEntry {
        std::string FileName;
        int Tag = 0;
    };
    using TValues = std::vector<std::pair<std::string, std::string>>;

    explicit TRegMru(int maxFiles = 16) : maxFiles_(maxFiles) {}

    const std::vector<TEntry>& Items() const { return items_; }
    int MaxFiles() const { return maxFiles_; }
    // A name already listed (compared exactly) keeps its place; a new one is
    // appended, the last entries giving way so that it stays within the maximum.
    void Add(const std::string& fileName, int tag = 0);

    // Takes the stored values in their order: COUNT and MAXFILES, then every
    // other value but DEFAULT as "name[|tag]"; names already listed are skipped.
    void ReadValues(const TValues& values);
    // The values to store: DEFAULT (kept from `old`), Count, MaxFiles, H0, H1, ...
    TValues WriteValues(const TValues& old) const;

    void Load(const TRegistryStore& store, const std::string& key = kMruKey);
    void Save(TRegistryStore& store, const std::string& key = kMruKey) const;

private:
    int maxFiles_;
    std::vector<TEntry> items_;
};

}  // namespace vexmar
