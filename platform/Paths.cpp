/*
 * Path string helpers that accept either separator and compare names by ASCII case, plus existence
 * checks that fall back to a case-insensitive walk of the file system. ResolveExisting tries the
 * normalized path first and only then matches each missing component by scanning its directory.
 * FileExists and DirectoryExists classify its result with stat. ProgramDir and CurrentDir read the
 * process's location from the system.
 */
#include "platform/Paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace vexmar {

std::string NormalizeSeparators(std::string_view path) {
    std::string out(path);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::string IncludeTrailingSlash(std::string_view dir) {
    std::string out(dir);
    // Either separator counts as already present, so "x\\" comes back unchanged. An empty input
    // becomes "/".
    if (out.empty() || (out.back() != '/' && out.back() != '\\')) out += '/';
    return out;
}

std::string ExcludeTrailingSlash(std::string_view dir) {
    std::string out(dir);
    // A lone "/" is kept, so the root never turns into an empty path.
    if (out.size() > 1 && (out.back() == '/' || out.back() == '\\')) out.pop_back();
    return out;
}

// Index just past the last separator of either kind, or 0 when there is none. For example,
// "a/b/m.pas" gives 4.
static std::size_t NameStart(std::string_view path) {
    std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? 0 : slash + 1;
}

std::string ExtractFilePath(std::string_view path) {
    return std::string(path.substr(0, NameStart(path)));
}

std::string ExtractFileName(std::string_view path) {
    return std::string(path.substr(NameStart(path)));
}

std::string ExtractFileExt(std::string_view path) {
    std::size_t start = NameStart(path);
    std::size_t dot = path.rfind('.');
    // A dot inside a directory name is no extension. In "dir.x/name" the dot is at 3, before the
    // name start 6, so the result is empty.
    if (dot == std::string_view::npos || dot < start) return {};
    return std::string(path.substr(dot));
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
    std::size_t start = NameStart(path);
    std::size_t dot = path.rfind('.');
    // Only the text from the last dot is replaced, so "/m.tar.gz" keeps "/m.tar" before the new
    // extension.
    std::string out(path.substr(0, dot == std::string_view::npos || dot < start ? path.size() : dot));
    out += ext;
    return out;
}

std::string LowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string UpperCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string TrimBlanks(std::string_view text) {
    // Every byte up to space counts as blank, control characters included. Bytes above 127 stay
    // large after the cast to unsigned char, so they are kept.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    std::size_t b = 0, e = text.size();
    while (b < e && blank(text[b])) ++b;
    while (e > b && blank(text[e - 1])) --e;
    return std::string(text.substr(b, e - b));
}

bool SameText(std::string_view a, std::string_view b) {
    // The lengths are checked first because this form of std::equal reads b only as far as a's
    // length.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

static bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Finds the entry of `dir` whose name equals `name` without regard to case;
// the first in byte order wins so that the choice does not depend on readdir.
static std::optional<std::string> FindEntryNoCase(const std::string& dir, const std::string& name) {
    // An empty directory part means the current directory.
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return std::nullopt;
    std::optional<std::string> best;
    while (dirent* e = ::readdir(d)) {
        std::string entry = e->d_name;
        // Keeping the smallest match with < makes the result the same whatever order readdir
        // returns entries in.
        if (SameText(entry, name) && (!best || entry < *best)) best = entry;
    }
    ::closedir(d);
    return best;
}

std::optional<std::string> ResolveExisting(std::string_view path) {
    if (path.empty()) return std::nullopt;
    std::string normal = NormalizeSeparators(path);
    // The direct stat comes first, so directories are scanned only when the exact spelling is
    // missing.
    if (Exists(normal)) return normal;
    // An absolute path starts its walk at "/". A relative one starts from "", so its first scan is
    // of the current directory.
    std::string current = normal[0] == '/' ? "/" : "";
    std::size_t pos = current.size();
    while (pos <= normal.size()) {
        std::size_t next = normal.find('/', pos);
        if (next == std::string::npos) next = normal.size();
        std::string part = normal.substr(pos, next - pos);
        pos = next + 1;
        // Empty parts from doubled or trailing slashes are skipped.
        if (part.empty()) continue;
        std::string candidate = current + part;
        // "." and ".." are taken as written without a scan. Any other part is scanned for only
        // when its exact spelling is missing.
        if (part != "." && part != ".." && !Exists(candidate)) {
            std::optional<std::string> found = FindEntryNoCase(current, part);
            // A single unmatched component makes the whole path missing.
            if (!found) return std::nullopt;
            candidate = current + *found;
        }
        // A "/" follows only components that had one in the input, so "lib/units/" resolves to
        // "Lib/Units/" with its trailing slash.
        current = candidate + (next < normal.size() ? "/" : "");
    }
    // The assembled path is checked once more, since "." and ".." components were taken without a
    // check.
    if (!Exists(current)) return std::nullopt;
    return current;
}

static bool IsDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileExists(std::string_view path) {
    std::optional<std::string> found = ResolveExisting(path);
    // Anything that exists and is not a directory counts as a file.
    return found && !IsDirectory(*found);
}

bool DirectoryExists(std::string_view path) {
    std::optional<std::string> found = ResolveExisting(path);
    return found && IsDirectory(*found);
}

std::string ProgramDir() {
    std::vector<char> buf(4096);
    // readlink adds no terminator, so the string is built from the returned length n.
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    // If the link cannot be read, the result falls back to the current directory.
    if (n <= 0) return CurrentDir();
    // ExtractFilePath keeps the final "/", e.g. "/usr/bin/vx" gives "/usr/bin/".
    return ExtractFilePath(std::string(buf.data(), static_cast<std::size_t>(n)));
}

std::string CurrentDir() {
    std::vector<char> buf(4096);
    // When getcwd fails, for example because the path exceeds the buffer, the result is "./".
    if (!::getcwd(buf.data(), buf.size())) return "./";
    return IncludeTrailingSlash(buf.data());
}

}  // namespace vexmar
