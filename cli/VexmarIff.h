// vexmar-iff: decodes binary IFF files into IFF source text, and builds IFF
// source text into its binary files.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace vexmar {

// Runs the tool on the parameters (without the program name):
//   decode FILE... [-m<maxsize>] [-x] [-]   text of each FILE into FILE.pas ("-": to `out`)
//   build FILE... [-o<dir>]                 binary files of each IFF source text
// Reports of written files go to `out`, warnings, errors and the usage text to
// `err`. Returns 0 when everything was done, 1 when anything failed, 2 for a
// usage error.
int RunVexmarIff(const std::vector<std::string>& params, std::ostream& out, std::ostream& err);

}  // namespace vexmar
