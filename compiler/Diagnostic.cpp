/*
 * Renders diagnostics as text: it names the severity, shortens file names that lie below the
 * working directory, and builds the gcc-style and tool-style lines. TDiagnosticWriter counts
 * errors while sending each diagnostic to its stream in the chosen form.
 */
#include "compiler/Diagnostic.h"

#include <ostream>

#include "platform/Paths.h"

namespace vexmar {

std::string_view SeverityWord(TSeverity severity) {
    switch (severity) {
    case TSeverity::Warning: return "warning";
    case TSeverity::Note: return "note";
    case TSeverity::Error: break;
    }
    // Error, and any value outside the three enumerators, falls out of the switch to "error".
    return "error";
}

std::string DiagnosticFileName(std::string_view name) {
    std::string path = NormalizeSeparators(name);
    // Relative names only have their separators normalized.
    if (!path.starts_with("/")) return path;
    const std::string cwd = IncludeTrailingSlash(CurrentDir());
    // With cwd "/home/a/", "/home/a/src/m.pas" becomes "src/m.pas". The size check keeps a path
    // equal to cwd itself from turning empty.
    if (path.size() > cwd.size() && path.starts_with(cwd)) return path.substr(cwd.size());
    return path;
}

std::string FormatGcc(const TDiagnostic& d, std::string_view program) {
    std::string out(d.File.empty() ? program : std::string_view(d.File));
    if (!d.File.empty() && d.Line > 0) {
        out += ':' + std::to_string(d.Line) + ':' + std::to_string(d.Column > 0 ? d.Column : 1);
    }
    out += ": ";
    out += SeverityWord(d.Severity);
    out += ": ";
    out += d.Message;
    return out;
}

std::string FormatToolClassic(const TDiagnostic& d, std::string_view program) {
    std::string out(program);
    out += ": ";
    if (!d.File.empty()) out += d.File + ": ";
    if (d.Severity != TSeverity::Error) {
        out += SeverityWord(d.Severity);
        out += ": ";
    }
    out += d.Message;
    return out;
}

void TDiagnosticWriter::Write(const TDiagnostic& d) {
    if (d.Severity == TSeverity::Error) ++errors_;
    // Designed lines already end in their own newline, so only the formatted forms get one added.
    if (format_ == TDiagnosticsFormat::Gcc)
        out_ << FormatGcc(d, program_) << '\n';
    else if (!d.Classic.empty())
        out_ << d.Classic;
    else
        out_ << FormatToolClassic(d, program_) << '\n';
}

}  // namespace vexmar
