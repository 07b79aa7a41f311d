/*
 * Locates source files along a search path and parses single-precision floating-point text
 * independent of the locale.
 */
#include "compiler/common.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/Paths.h"

namespace vexmar {

bool ResolveFile(std::string& name, const std::vector<std::string>& searchPath, bool keepDirectory) {
    // A name that exists as given wins over every directory of the search path.
    if (auto found = ExistingNonDirectory(name)) {
        name = *found;
        return true;
    }
    if (!keepDirectory) name = ExtractFileName(name);
    for (const std::string& dir : searchPath) {
        if (auto found = ExistingNonDirectory(IncludeTrailingSlash(dir) + name)) {
            name = *found;
            return true;
        }
    }
    return false;
}

std::optional<double> TryStrToFloat(std::string_view text) {
    // from_chars takes no leading '+', so one is dropped here; "+-" keeps it and fails.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // Infinities, NaN and magnitudes beyond float's largest value are refused although a double
    // holds them.
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
        return std::nullopt;
    return value;
}

}  // namespace vexmar
