/*
 * Keeps registry-style keys and values as sections of an ini file in the config directory. It also
 * finds a game's install location, either in that store or in a Wine prefix's system.reg. Each
 * store call reopens the file, and each write saves it at once, so no state is held between calls.
 * GameInstallDir tries the store first, then the plain and Wow6432Node forms of the key in
 * system.reg, and maps the Windows path found there through the prefix's dosdevices links.
 * ShellOpen passes an address to xdg-open and waits for it.
 */
#include "platform/Registry.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"

// posix_spawnp takes the child's environment explicitly, and environ passes on this process's own.
extern char** environ;

namespace vexmar {

// Only the path is fixed here; the file is read by each call that needs it.
TRegistryStore::TRegistryStore() : path_(ConfigDir() + "registry.ini") {}

bool TRegistryStore::KeyExists(const std::string& key) const {
    return TIniFile(path_).SectionExists(key);
}

TRegistryStore::TValues TRegistryStore::ReadValues(const std::string& key) const {
    return TIniFile(path_).ReadSection(key);
}

std::optional<std::string> TRegistryStore::ReadValue(const std::string& key, const std::string& name) const {
    TIniFile ini(path_);
    if (!ini.ValueExists(key, name)) return std::nullopt;
    // Checking presence first tells an empty stored value apart from a missing one.
    return ini.ReadString(key, name, "");
}

void TRegistryStore::WriteValue(const std::string& key, const std::string& name, const std::string& value) {
    TIniFile ini(path_);
    ini.WriteString(key, name, value);
    ini.UpdateFile();
}

bool TRegistryStore::DeleteValue(const std::string& key, const std::string& name) {
    TIniFile ini(path_);
    // Nothing is rewritten when there is nothing to delete.
    if (!ini.ValueExists(key, name)) return false;
    ini.DeleteKey(key, name);
    ini.UpdateFile();
    return true;
}

void TRegistryStore::WriteValues(const std::string& key, const TValues& values) {
    TIniFile ini(path_);
    // Erasing and re-adding replaces the whole key. Names absent from values are dropped, the rest
    // follow the given order, and the section moves to the end of the file.
    ini.EraseSection(key);
    ini.AddSection(key);
    for (const auto& [name, value] : values) ini.WriteString(key, name, value);
    ini.UpdateFile();
}

static std::string WinePrefix() {
    // The trailing slash is removed so that "/system.reg" and "/dosdevices/" can be appended
    // directly.
    if (const char* p = std::getenv("WINEPREFIX"); p && *p) return ExcludeTrailingSlash(p);
    const char* home = std::getenv("HOME");
    return IncludeTrailingSlash(home && *home ? home : ".") + ".wine";
}

// Undoes the escaping of a quoted string in a Wine registry file.
static std::string UnescapeRegString(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A backslash yields the character after it, so a doubled backslash gives one backslash
        // and backslash-quote gives a quote. A backslash at the very end stays.
        if (s[i] == '\\' && i + 1 < s.size()) ++i;
        out += s[i];
    }
    return out;
}

// Finds the value `name` of the key `keyPath` (single backslashes) in system.reg text.
static std::optional<std::string> FindWineValue(const std::string& text, const std::string& keyPath,
                                                const std::string& name) {
    std::string header;
    // Backslashes are doubled to match the file's key headers, so key A\B is looked for as the
    // header [A\\B].
    for (char c : keyPath) header += c == '\\' ? std::string("\\\\") : std::string(1, c);
    header = "[" + header + "]";
    std::string wanted = "\"" + name + "\"=\"";
    bool inKey = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        pos = end + 1;
        if (!line.empty() && line[0] == '[') {
            // Headers match by prefix without case, so text after the bracket is accepted. Because
            // the prefix ends in "]", a subkey header does not match.
            inKey = line.size() >= header.size() && SameText(line.substr(0, header.size()), header);
            continue;
        }
        // A line must be longer than the quoted prefix, so an empty value still matches once its
        // closing quote is present, and yields "".
        if (inKey && line.size() > wanted.size() && SameText(line.substr(0, wanted.size()), wanted)) {
            std::string value = line.substr(wanted.size());
            if (!value.empty() && value.back() == '"') value.pop_back();
            return UnescapeRegString(value);
        }
    }
    return std::nullopt;
}

std::optional<std::string> WinePathToLinux(const std::string& prefix, const std::string& winPath) {
    // Only drive-letter paths are mapped; without a colon at index 1 the result is nullopt.
    if (winPath.size() < 2 || winPath[1] != ':') return std::nullopt;
    // "C:" becomes the link prefix/dosdevices/c:, and canonical follows it to its real directory.
    // A missing link gives nullopt.
    std::string drive = prefix + "/dosdevices/" + LowerCase(winPath.substr(0, 2));
    std::error_code ec;
    std::filesystem::path target = std::filesystem::canonical(drive, ec);
    if (ec) return std::nullopt;
    std::string rest = NormalizeSeparators(winPath.substr(2));
    // The leading separator is dropped because the target already ends in "/", so "C:\Games\X"
    // becomes the target plus "Games/X".
    if (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    return IncludeTrailingSlash(target.string()) + rest;
}

std::optional<std::string> GameInstallDir(const std::string& key) {
    const std::string name = "Installed To:";
    // A non-empty stored value wins and is returned as stored, with no drive mapping.
    if (auto stored = TRegistryStore().ReadValue(key, name); stored && !stored->empty()) return stored;
    std::string prefix = WinePrefix();
    std::string regFile = prefix + "/system.reg";
    if (!FileExists(regFile)) return std::nullopt;
    std::string text;
    try {
        text = ReadFileBytes(regFile);
    } catch (const EPlatform&) {
        return std::nullopt;
    }
    std::string wow = key;
    // For keys under "Software\", the Wow6432Node form is built by inserting it after those 9
    // characters.
    if (wow.rfind("Software\\", 0) == 0) wow.insert(9, "Wow6432Node\\");
    // The key as given is tried before its Wow6432Node form. The first non-empty value found is
    // mapped and returned, even when mapping gives nullopt.
    for (const std::string& k : {key, wow})
        if (auto value = FindWineValue(text, k, name); value && !value->empty())
            return WinePathToLinux(prefix, *value);
    return std::nullopt;
}

// The viewer's own output (complaints of a desktop without a browser) is
// dropped: the caller reports a failure in its own words.
bool ShellOpen(const std::string& address) {
    pid_t pid = 0;
    std::string program = "xdg-open";
    // argv points into program and address, which outlive the spawn call, and argv[0] carries the
    // program name.
    char* argv[] = {program.data(), const_cast<char*>(address.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    // If the file actions cannot be set up, nothing is spawned.
    if (::posix_spawn_file_actions_init(&actions) != 0) return false;
    ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The child's stdout and stderr go to /dev/null through the actions above, and posix_spawnp
    // searches PATH for xdg-open.
    const int spawned = ::posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    // This blocks until xdg-open exits. Only a normal exit with status 0 counts as success, so a
    // signal or a nonzero exit gives false.
    if (::waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace vexmar
