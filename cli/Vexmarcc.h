// The console compiler: parses its command line, maintains the stored path
// constants, compiles one source file and writes the game files.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace vexmar {

// Exit statuses of the console compiler.
enum TExitStatus : int { esDone = 0, esFailed = 1, esUsage = 2 };

// Runs the compiler on the parameters (without the program name); every line
// goes to `out`, except what the options --diagnostics=gcc and --quiet send
// to `err`. Returns the exit status.
int RunVexmarcc(const std::vector<std::string>& params, std::ostream& out, std::ostream& err);
int RunVexmarcc(const std::vector<std::string>& params, std::ostream& out);

}  // namespace vexmar
