// Path rules of the toolchain on Linux: either separator on input, "/" inside,
// case-insensitive comparison of names, and a case-insensitive fallback lookup
// so that sources written for a case-blind file system work unchanged.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vexmar {

// Failure of an operating-system facility (temporary directory, config store, ...).
class EPlatform : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "\" becomes "/".
std::string NormalizeSeparators(std::string_view path);
std::string IncludeTrailingSlash(std::string_view dir);
std::string ExcludeTrailingSlash(std::string_view dir);
// Directory part including its final "/" ("" when there is none).
std::string ExtractFilePath(std::string_view path);
std::string ExtractFileName(std::string_view path);
// Extension with its dot, "" when there is none.
std::string ExtractFileExt(std::string_view path);
std::string ChangeFileExt(std::string_view path, std::string_view ext);

std::string LowerCase(std::string_view s);
std::string UpperCase(std::string_view s);
// Text without leading and trailing characters up to the blank (control
// characters and spaces).
std::string TrimBlanks(std::string_view text);
// ASCII comparison without regard to case.
bool SameText(std::string_view a, std::string_view b);

// The path as it exists on disk: as written when it exists, else found again
// component by component without regard to case (first match in byte order).
// This is the one place that decides whether a file or directory exists.
std::optional<std::string> ResolveExisting(std::string_view path);
bool FileExists(std::string_view path);       // an existing non-directory
bool DirectoryExists(std::string_view path);

// Directory of the running program, symlinks resolved, ending in "/".
std::string ProgramDir();
// Current directory, ending in "/".
std::string CurrentDir();

}  // namespace vexmar
