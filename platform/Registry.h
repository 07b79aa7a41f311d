// The configuration store that stands in for the machine-wide registry: the
// file registry.ini in the configuration directory, one section per key path
// ("Software\vexmar"), one name=value line per string value, in written order.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vexmar {

class TRegistryStore {
public:
    using TValues = std::vector<std::pair<std::string, std::string>>;

    TRegistryStore();  // the user's store in ConfigDir()

    bool KeyExists(const std::string& key) const;
    // Values of a key in written order; empty when the key is missing.
    TValues ReadValues(const std::string& key) const;
    std::optional<std::string> ReadValue(const std::string& key, const std::string& name) const;
    // Creates the key when missing; writes the store at once.
    void WriteValue(const std::string& key, const std::string& name, const std::string& value);
    // Returns false when the key or value did not exist.
    bool DeleteValue(const std::string& key, const std::string& name);
    // Replaces all values of a key (used for ordered lists such as recent files).
    void WriteValues(const std::string& key, const TValues& values);

private:
    std::string path_;
};

// The "Installed To:" directory of a game key ("Software\Origin Systems\...").
// Read from the store first, then from the user's Wine prefix; the Windows path
// found there is mapped to a Linux path through the prefix's drive links.
std::optional<std::string> GameInstallDir(const std::string& key);

// Maps a Windows path of the Wine prefix ("C:\Games\X\") to a Linux path.
std::optional<std::string> WinePathToLinux(const std::string& prefix, const std::string& winPath);

// Opens a document address with the desktop's handler (xdg-open), without its
// output; false when it could not be started or reported a failure.
bool ShellOpen(const std::string& address);

}  // namespace vexmar
