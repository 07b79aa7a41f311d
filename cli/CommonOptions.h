// The long options that the command-line programs share, in the form users of
// gcc and clang expect: "--diagnostics=gcc|classic", "--quiet", "--help",
// "--version" (and "--depfile=FILE" where a program builds files). No designed
// option starts with two dashes, so these never take a designed option's place.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "compiler/Diagnostic.h"

namespace vexmar {

struct TCommonOptions {
    TDiagnosticsFormat Diagnostics = TDiagnosticsFormat::Classic;
    bool Quiet = false;    // nothing on standard output on success
    bool Help = false;
    bool Version = false;
    std::string DepFile;   // empty: none
};

// Takes the shared long options out of `params` (in any position) into
// `options`; the other parameters stay in order. Returns the text of a usage
// error (an unknown "--diagnostics=" value, an empty depfile name, a depfile
// where `depFile` is false), or empty.
std::string TakeCommonOptions(std::vector<std::string>& params, TCommonOptions& options, bool depFile);

// "PROGRAM (Vexmar) VERSION".
std::string VersionText(std::string_view program);

// Help lines of the shared options, each ending in "\n".
std::string CommonOptionsHelp(bool depFile);

}  // namespace vexmar
