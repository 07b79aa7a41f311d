// The process-wide table of path constants: `$name$` words in paths stand for
// directories (the games' install directories, the compiler's own directory and
// the user's stored constants), so that projects do not depend on where things
// are installed.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vexmar {

struct TPathConstant {
    std::string Name;
    std::string Directory;  // without a trailing "/"
};

// The registry key that holds the user's stored constants.
inline constexpr const char* kVexmarKey = "Software\\vexmar";
inline constexpr const char* kSecretOpsKey = "Software\\Origin Systems\\Wing Commander Secret Ops";
inline constexpr const char* kProphecyKey = "Software\\Origin Systems\\Wing Commander Prophecy";

// Builds the table afresh: stored constants in stored order, "wcso", "wcp"
// when the games are installed, and always "compiler".
void InitPathConstants();
// The table in expansion order (built on first use when not yet built).
const std::vector<TPathConstant>& PathConstants();
// Puts a constant in front of all others (only for the running process).
void AddPathConstant(const std::string& name, const std::string& directory);
// Replaces every `$name$` (without regard to case) in table order, then turns
// "\" into "/". Unknown `$...$` words stay. The case of the path is kept.
std::string ExpandPathConstants(const std::string& path);

}  // namespace vexmar
