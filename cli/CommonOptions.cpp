/*
 * Parses the long options that all the command-line programs share and builds their version and
 * help text. TakeCommonOptions passes each parameter to TakeOne, which sets the matching field of
 * TCommonOptions and reports whether it took the parameter; parameters it did not take are kept in
 * their order. A usage problem stops the scan at the first bad option. The depFile flag decides
 * both whether "--depfile=" is parsed and whether its help line is printed.
 */
#include "cli/CommonOptions.h"

#include "compiler/comp.h"

namespace vexmar {

namespace {

constexpr std::string_view kDiagnostics = "--diagnostics=";
constexpr std::string_view kDepFile = "--depfile=";

// Whether `param` is a shared option; a problem with its value goes to `problem`.
bool TakeOne(const std::string& param, TCommonOptions& options, bool depFile, std::string& problem) {
    // Flag options must match the parameter exactly, so "--quiet=1" is not taken here and stays
    // with the other parameters.
    if (param == "--quiet") {
        options.Quiet = true;
    } else if (param == "--help") {
        options.Help = true;
    } else if (param == "--version") {
        options.Version = true;
    } else if (param.starts_with(kDiagnostics)) {
        // The value is the text after the "=", so "--diagnostics=gcc" gives "gcc". An unknown
        // value still counts as taken; it only sets the problem.
        const std::string value = param.substr(kDiagnostics.size());
        if (value == "gcc")
            options.Diagnostics = TDiagnosticsFormat::Gcc;
        else if (value == "classic")
            options.Diagnostics = TDiagnosticsFormat::Classic;
        else
            problem = "unknown diagnostics format \"" + value + "\" (gcc or classic)";
    } else if (param.starts_with(kDepFile) && depFile) {
        // A bare "--depfile=" leaves the name empty, and that is reported as a problem.
        options.DepFile = param.substr(kDepFile.size());
        if (options.DepFile.empty()) problem = "--depfile= needs a file name";
    } else {
        return false;
    }
    return true;
}

}  // namespace

std::string TakeCommonOptions(std::vector<std::string>& params, TCommonOptions& options, bool depFile) {
    std::string problem;
    std::vector<std::string> rest;
    rest.reserve(params.size());
    // Each parameter that is not taken moves into rest, so rest holds the program's own parameters
    // in their original order.
    for (std::string& param : params) {
        if (!TakeOne(param, options, depFile, problem)) rest.push_back(std::move(param));
        // The scan stops at the first problem, so the returned text names only that one and later
        // parameters are not examined.
        if (!problem.empty()) break;
    }
    // params is replaced only when nothing went wrong.
    if (problem.empty()) params = std::move(rest);
    return problem;
}

std::string VersionText(std::string_view program) {
    // For example, VersionText("vexmarcc") gives "vexmarcc (Vexmar) " followed by the compiler's
    // version string.
    return std::string(program) + " (Vexmar) " + TCompiler::GetVersion();
}

std::string CommonOptionsHelp(bool depFile) {
    std::string help =
        "       --diagnostics=gcc  errors, warnings and hints as FILE:LINE:COLUMN: lines\n"
        "                          on standard error (--diagnostics=classic: as designed)\n"
        "       --quiet          print nothing on success; diagnostics go to standard error\n";
    // The depfile line is added only for programs that build files, which matches the depFile
    // check in TakeOne.
    if (depFile)
        help += "       --depfile=FILE   write a make rule: the outputs depend on every file read\n";
    help +=
        "       --help, -h       print this usage and exit\n"
        "       --version        print the program's name and version and exit\n";
    return help;
}

}  // namespace vexmar
