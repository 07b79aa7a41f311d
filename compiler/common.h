// Conversions and the file lookup shared by the parts of the script compiler.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexmar {

// Finds a file: as named (relative to the current directory), else by its
// file-name part (the whole name with keepDirectory) in each directory of
// the search path in order. On success the name becomes the file's path as
// it exists on disk; otherwise it is left as the search used it.
bool ResolveFile(std::string& name, const std::vector<std::string>& searchPath, bool keepDirectory);

// A floating-point text ("1.5", "-2", "1.5E+3") within single precision;
// empty when the text is not such a number. Never depends on the locale.
std::optional<double> TryStrToFloat(std::string_view text);

}  // namespace vexmar
