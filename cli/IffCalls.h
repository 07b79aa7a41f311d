// vexmar-iff calls: the game-function calls that compiled files make. A call's
// instruction word is the name hash of the function with its low byte replaced
// by 4 x the argument count, so the files tell the upper 24 bits of the name's
// hash and the argument count of every game function they call.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vexmar {

// One game function as the files call it: upper 24 bits of the name hash and
// the argument count.
using TCallKey = std::pair<std::uint32_t, int>;

struct TCallUse {
    std::size_t Count = 0;
    std::set<std::string> Files;
};

struct TCallReport {
    std::map<TCallKey, TCallUse> Calls;
    std::map<std::uint32_t, std::string> Names;  // upper 24 hash bits -> a name that has them
};

// Adds the calls of the script functions in the bytes of a FUNC chunk. Walks
// as far as the records are whole; a record cut short ends the walk.
void CollectFunctionCalls(std::string_view funcChunk, const std::string& file, TCallReport& report);

// Adds the calls and the names (the EDTR name list) of a binary IFF file.
// Failures of reading raise EIffReader or EPlatform.
void CollectFileCalls(const std::string& file, TCallReport& report);

// Runs `vexmar-iff calls` on the parameters after the command word:
//   FILE... [--names UNIT] [--check UNIT]
// Returns 0, 1 when a file failed or --check reported anything, 2 for a usage
// error.
int RunIffCalls(const std::vector<std::string>& params, std::ostream& out, std::ostream& err);

}  // namespace vexmar
