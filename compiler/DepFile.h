// The files a build read and wrote, and the make rule that tells build tools
// to build again when one of the inputs changes (as `gcc -MD` writes it).
#pragma once

#include <string>
#include <vector>

namespace vexmar {

struct TBuildFiles {
    std::vector<std::string> Inputs;   // in the order first read
    std::vector<std::string> Outputs;  // in the order first written

    // Each name is kept once, as DiagnosticFileName gives it.
    void AddInput(const std::string& name);
    void AddOutput(const std::string& name);
};

// "OUTPUT... : INPUT...\n", names escaped for make (a blank, "#" and "\"
// before a blank get a backslash, "$" is doubled), long lines continued
// with " \" as gcc writes them.
std::string MakeDepRule(const TBuildFiles& files);

}  // namespace vexmar
