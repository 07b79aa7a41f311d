/*
 * Collects a build's output and input file names, keeping each name once in its diagnostic form.
 * It then writes them as one make rule: outputs before the colon, and each input on its own
 * continued line, escaped so that make reads the name back as given.
 */
#include "compiler/DepFile.h"

#include <algorithm>

#include "compiler/Diagnostic.h"

namespace vexmar {

namespace {

void AddOnce(std::vector<std::string>& names, const std::string& name) {
    std::string shown = DiagnosticFileName(name);
    // Names are compared after DiagnosticFileName, so an absolute path below the working directory
    // and its relative form count as one name.
    if (std::find(names.begin(), names.end(), shown) == names.end()) names.push_back(std::move(shown));
}

std::string EscapeForMake(const std::string& name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char ch = name[i];
        // Example: a, backslash, blank, b becomes a, three backslashes, blank, b. The one
        // backslash before the blank is doubled, and a third escapes the blank.
        if (ch == ' ' || ch == '\t') {
            // Backslashes before a blank are doubled, then the blank escaped.
            for (std::size_t j = i; j > 0 && name[j - 1] == '\\'; --j) out += '\\';
            out += '\\';
        } else if (ch == '#') {
            out += '\\';
        } else if (ch == '$') {
            out += '$';
        }
        out += ch;
    }
    return out;
}

}  // namespace

void TBuildFiles::AddInput(const std::string& name) { AddOnce(Inputs, name); }

void TBuildFiles::AddOutput(const std::string& name) { AddOnce(Outputs, name); }

std::string MakeDepRule(const TBuildFiles& files) {
    std::string rule;
    for (const std::string& output : files.Outputs) {
        if (!rule.empty()) rule += ' ';
        rule += EscapeForMake(output);
    }
    rule += ':';
    for (const std::string& input : files.Inputs) rule += " \\\n " + EscapeForMake(input);
    rule += '\n';
    return rule;
}

}  // namespace vexmar
