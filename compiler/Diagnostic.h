// Diagnostics with a place: one error, warning or note with the file, line and
// column it concerns, and the formatters that print it for people (the
// designed message lines) or for editors and build tools (the form that gcc
// and clang write, "FILE:LINE:COLUMN: error: MESSAGE").
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

namespace vexmar {

enum class TSeverity : std::uint8_t { Error, Warning, Note };

// How a program writes its diagnostics: as designed, or one gcc line each.
enum class TDiagnosticsFormat : std::uint8_t { Classic, Gcc };

struct TDiagnostic {
    TSeverity Severity = TSeverity::Error;
    std::string File;         // as the user named it; empty when there is no place
    std::int32_t Line = 0;    // 1-based; 0 when unknown
    std::int32_t Column = 0;  // 1-based; 0 when unknown (written as 1)
    std::string Message;      // the text without place and severity
    // The same diagnostic in the designed form: one or more lines, each
    // ending in "\n" (empty when the source has no designed form of it).
    std::string Classic;
};

using TDiagnosticProc = std::function<void(const TDiagnostic&)>;

// "error", "warning", "note".
std::string_view SeverityWord(TSeverity severity);

// A file name for a diagnostic: relative to the working directory when the
// file lies below it, else as given.
std::string DiagnosticFileName(std::string_view name);

// "FILE:LINE:COLUMN: error: MESSAGE"; without a line "FILE: error: MESSAGE";
// without a file "PROGRAM: error: MESSAGE". No line end.
std::string FormatGcc(const TDiagnostic& d, std::string_view program);

// The command-line tools' own form: "PROGRAM: FILE: MESSAGE" for an error,
// "PROGRAM: FILE: warning: MESSAGE" otherwise. No line end.
std::string FormatToolClassic(const TDiagnostic& d, std::string_view program);

// A sink that writes each diagnostic as one line in the chosen form: the gcc
// form, or the diagnostic's designed lines (FormatToolClassic when it has none).
class TDiagnosticWriter {
public:
    TDiagnosticWriter(std::ostream& out, std::string program, TDiagnosticsFormat format)
        : out_(out), program_(std::move(program)), format_(format) {}
    void Write(const TDiagnostic& d);
    void operator()(const TDiagnostic& d) { Write(d); }
    int Errors() const { return errors_; }
    TDiagnosticsFormat Format() const { return format_; }

private:
    std::ostream& out_;
    std::string program_;
    TDiagnosticsFormat format_;
    int errors_ = 0;
};

}  // namespace vexmar
