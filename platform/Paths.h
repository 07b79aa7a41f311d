// Path rules of the toolchain on Linux: either separator on input, "/" inside,
// case-insensitive comparison of names, and a case-insensitive fallback lookup
// so that sources written for a case-blind file system work unchanged.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/Util.h"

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

// The path as it exists on disk: as written when it exists, else found again
// component by component without regard to case (first match in byte order).
// This is the one place that decides whether a file or directory exists.
std::optional<std::string> ResolveExisting(std::string_view path);
bool FileExists(std::string_view path);       // an existing non-directory
bool DirectoryExists(std::string_view path);
// The path as it exists on disk when it names anything but a directory.
std::optional<std::string> ExistingNonDirectory(std::string_view path);
// The path as it exists on disk when it names a regular file: a device or a
// pipe could be read without end.
std::optional<std::string> ExistingRegularFile(std::string_view path);

// Directory of the running program, symlinks resolved, ending in "/".
std::string ProgramDir();
// Current directory, ending in "/".
std::string CurrentDir();

}  // namespace vexmar
