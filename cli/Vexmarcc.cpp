/*
 * Runs the console compiler once. TDriver first takes the shared long options. It then examines
 * the remaining parameters in order, where the first one is the source file unless it is written
 * as an option, and only after that prints the banner and compiles. Most options set fields that
 * BuildSource later copies onto compiler_ and the build request; others act at once on the stored
 * path constants or the documentation and may end the run. Output files, messages and diagnostics
 * come back through callbacks. A thrown failure is caught in Compile and reported by ReportFailure
 * in the designed or gcc form, and the depfile is written only after success.
 */
#include "cli/Vexmarcc.h"

#include <cctype>
#include <ostream>

#include "cli/CommonOptions.h"
#include "cli/DocLink.h"
#include "compiler/DepFile.h"
#include "compiler/build.h"
#include "compiler/common.h"
#include "compiler/comp.h"
#include "compiler/special_path.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/Util.h"

namespace vexmar {
namespace {

// Printed line by line on standard output for help. When no parameters are left it goes through
// FailureLine instead, so under --quiet it lands on standard error.
const char* const kUsage[] = {
    "Usage: vexmarcc <filename> [options]",
    "Options:",
    "       -o<output_path>  set output path",
    "       -s               keep silent)",
    "       -p<+/->          activates/deactivates optimization (default is +)",
    "",
    "       -f<function>     displays documentation for the given function",
    "",
    "       -lsp             list search pathes",
    "       -asp<path>       add search path",
    "",
    "       -lpc             list path constants",
    "       -apc<name=path>  add path constant",
    "       -rpc<name>       remove path constant",
};

// Longest directory text kept for a stored path constant; a longer path after the "=" is cut to
// this many characters.
constexpr std::size_t kMaxConstantDirectory = 256;

constexpr std::string_view kProgram = "vexmarcc";

// Holds the settings gathered from one command line; RunVexmarcc builds a fresh driver for each
// run.
class TDriver {
public:
    TDriver(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}
    int Run(std::vector<std::string> params);

private:
    // Go continues with the next parameter, Stop ends the run with esDone, Usage with esUsage and
    // Failed with esFailed; Run maps each one.
    enum class TOptionResult { Go, Stop, Usage, Failed };

    TOptionResult ExamineOption(const std::string& param, bool first);
    TOptionResult ThreeLetterOption(const std::string& param, bool first);
    int Compile(const std::string& source);
    int BuildSource(std::string source);
    void ListSearchPath(const std::vector<std::string>& searchPath);
    void ListPathConstants();
    bool RemovePathConstant(const std::string& name);
    // Stores name=path; false (reported) when there is no "=" or no name.
    bool AddStoredPathConstant(const std::string& param, const std::string& arg);
    bool OpenDocumentation(const std::string& name);
    // A designed line of progress; nothing with --quiet.
    void Line(const std::string& text) {
        if (!options_.Quiet) out_ << text << '\n';
    }
    // A designed line that tells of a failure: on standard error with --quiet.
    void FailureLine(const std::string& text) { (options_.Quiet ? err_ : out_) << text << '\n'; }
    void ReportFailure(const std::exception& e, const std::string& source);
    void ReportIffError(const EIffCompiler& e);
    void WriteDepFile();

    std::ostream& out_;
    std::ostream& err_;
    TCommonOptions options_;
    TBuildFiles files_;
    TCompiler compiler_;
    // Defaults to the working directory at the moment the driver is built; -o replaces it and
    // Compile adds a trailing slash.
    std::string outputDir_ = CurrentDir();
    // Cleared by -s; it only lowers the compiler's verbosity, while the driver's own lines still
    // print unless --quiet is given.
    bool verbose_ = true;
    bool optimize_ = true;
    // Cleared by -nln and handed to compiler_ just before its options are read.
    bool lineMarkers_ = true;
    // Set by -lsp; the search path is then listed both before and after the build.
    bool listSearchPath_ = false;
    std::string shownIffError_;  // the IFF source compiler's error, printed by its callback
};

// A file name is never mistaken for an option: the first parameter is an
// option only when it is written as one ("-x", or "/x" without a further "/").
bool LooksLikeOption(const std::string& param) {
    // Fewer than two characters can't name an option, so "-" and "/" are file names.
    if (param.size() < 2) return false;
    if (param[0] == '-') return true;
    // "/S" is an option, while "/tmp/m.pas" holds a second slash and is taken as an absolute file
    // name.
    return param[0] == '/' && param.find('/', 1) == std::string::npos;
}

TDriver::TOptionResult TDriver::ExamineOption(const std::string& param, bool first) {
    if (first && !LooksLikeOption(param)) return TOptionResult::Go;
    // Reached for a later parameter that is empty or one character long; it is reported but the
    // run goes on, as with src.pas "" -oout.
    if (param.size() < 2) {
        FailureLine("Invalid option: \"" + param + "\"");
        return TOptionResult::Go;
    }
    // The option letter is case-insensitive and everything after it is its argument, e.g. "-oout"
    // gives the letter o and the argument "out".
    std::string arg = param.size() > 2 ? param.substr(2) : "";
    char letter = param.size() > 1 ? static_cast<char>(std::tolower(static_cast<unsigned char>(param[1]))) : 0;
    switch (letter) {
    case 's':
        verbose_ = false;
        return TOptionResult::Go;
    case 'o':
        // An empty directory would become "/", the root.
        if (TrimSpacesAndTabs(arg).empty()) {
            FailureLine("Invalid option: \"" + param + "\" (the output path is empty)");
            return TOptionResult::Usage;
        }
        outputDir_ = arg;
        return TOptionResult::Go;
    case 'f':
        // As the first parameter, -f only opens the documentation and ends the run, with esFailed
        // if no viewer starts; in a later place the compile continues either way.
        if (!OpenDocumentation(arg) && first) return TOptionResult::Failed;
        return first ? TOptionResult::Stop : TOptionResult::Go;
    case 'p':
        // substr keeps an empty argument from being indexed: "-p" and "-p*" both fall through to
        // the usage error.
        if (arg.substr(0, 1) == "+" || arg.substr(0, 1) == "-") {
            optimize_ = arg[0] == '+';
            return TOptionResult::Go;
        }
        FailureLine("Invalid option: \"" + param + "\"");
        return TOptionResult::Usage;
    default:
        // Any other letter may begin one of the three-letter options.
        return ThreeLetterOption(param, first);
    }
}

TDriver::TOptionResult TDriver::ThreeLetterOption(const std::string& param, bool first) {
    // The three characters after the lead sign name the option and the rest is its argument, e.g.
    // "-aspinc" gives "asp" and "inc"; lowercasing makes the word case-insensitive.
    std::string word = LowerCase(param.substr(1, 3));
    std::string arg = param.size() > 4 ? param.substr(4) : "";
    // Options that only act on stored constants end the run when nothing precedes them, since then
    // there is no source to compile.
    TOptionResult done = first ? TOptionResult::Stop : TOptionResult::Go;
    if (word == "lsp") {
        listSearchPath_ = true;
    } else if (word == "nln") {
        lineMarkers_ = false;
    } else if (word == "asp") {
        // Search paths given here come before the source directory and library folder that
        // BuildSource adds later.
        compiler_.AddSearchPath(arg);
    } else if (word == "lpc") {
        ListPathConstants();
        return done;
    } else if (word == "apc") {
        if (!AddStoredPathConstant(param, arg)) return TOptionResult::Usage;
        return done;
    } else if (word == "rpc") {
        if (!RemovePathConstant(arg) && first) return TOptionResult::Failed;
        return done;
    } else if (!first) {
        FailureLine("Invalid option: \"" + param + "\"");
    }
    return TOptionResult::Go;
}

bool TDriver::OpenDocumentation(const std::string& name) {
    // The page address is built from the docs folder beside the program and the function name.
    const std::string address = FunctionDocAddress(ProgramDir() + "docs/", name);
    if (ShellOpen(address)) return true;
    FailureLine("couldn't open the documentation: no viewer could be started for " + address);
    return false;
}

void TDriver::ListPathConstants() {
    Line("**************************");
    Line("Now listing path constants:");
    for (const TPathConstant& c : PathConstants()) Line("$" + c.Name + "$: " + c.Directory);
}

bool TDriver::AddStoredPathConstant(const std::string& param, const std::string& arg) {
    const std::size_t eq = arg.find('=');
    // npos means there is no "=" at all and 0 means an empty name; e.g. -apc=/tmp is refused
    // before anything is written.
    if (eq == std::string::npos || eq == 0) {
        FailureLine("Invalid option: \"" + param + "\" (" +
                    (eq == 0 ? "the constant has no name" : "expected -apc<name=path>") + ")");
        return false;
    }
    // The name is the text before the first "=" and the directory is everything after it, capped
    // at kMaxConstantDirectory; for -apcart=/data/art/ that gives art and /data/art/.
    TRegistryStore().WriteValue(kVexmarKey, arg.substr(0, eq), arg.substr(eq + 1, kMaxConstantDirectory));
    return true;
}

bool TDriver::RemovePathConstant(const std::string& name) {
    // The line is printed either way; only a deletion that happened counts as success.
    bool deleted = TRegistryStore().DeleteValue(kVexmarKey, name);
    Line(name + (deleted ? " deleted!" : " could not be deleted!"));
    return deleted;
}

void TDriver::ListSearchPath(const std::vector<std::string>& searchPath) {
    Line("**************************");
    Line("Now listing search pathes:");
    for (std::size_t i = 0; i < searchPath.size(); ++i) Line(std::to_string(i) + ": " + searchPath[i]);
}

int TDriver::Run(std::vector<std::string> params) {
    // The shared long options are taken first. A problem with them goes to standard error with the
    // program name and ends the run before any other parameter is examined.
    if (std::string problem = TakeCommonOptions(params, options_, true); !problem.empty()) {
        err_ << kProgram << ": " << problem << '\n';
        return esUsage;
    }
    // -h counts only in first place; --help anywhere, as in m.pas --help, shows the usage and
    // exits with esDone without compiling.
    if (options_.Help || (!params.empty() && params[0] == "-h")) {
        for (const char* line : kUsage) out_ << line << '\n';
        out_ << CommonOptionsHelp(true);
        return esDone;
    }
    if (options_.Version) {
        out_ << VersionText(kProgram) << '\n';
        return esDone;
    }
    // Every parameter is examined before the banner, so option errors come first in the output.
    // The first Stop, Usage or Failed ends the loop and leaves the remaining parameters
    // unexamined.
    for (std::size_t i = 0; i < params.size(); ++i) {
        switch (ExamineOption(params[i], i == 0)) {
        case TOptionResult::Go:
            break;
        case TOptionResult::Stop:
            return esDone;
        case TOptionResult::Usage:
            return esUsage;
        case TOptionResult::Failed:
            return esFailed;
        }
    }
    Line("** Vexmar " + TCompiler::GetVersion() + " **");
    Line("   mission compiler for Wing Commander Prophecy and Secret Ops - by the Vexmar team");
    // With no parameters the usage goes through FailureLine, so it still appears under --quiet.
    if (params.empty()) {
        for (const char* line : kUsage) FailureLine(line);
        return esUsage;
    }
    return Compile(params[0]);
}

int TDriver::Compile(const std::string& source) {
    // E.g. "-oout" becomes "out/", the form that the output lines show.
    outputDir_ = IncludeTrailingSlash(NormalizeSeparators(outputDir_));
    Line("output to: " + outputDir_);
    // Any exception from the build, including a failure rethrown from the build result, is turned
    // into the failure report and esFailed.
    try {
        const int status = BuildSource(source);
        // The depfile is written only for a successful build, so a failed one leaves the previous
        // rule untouched.
        if (status == esDone && !options_.DepFile.empty()) WriteDepFile();
        return status;
    } catch (const std::exception& e) {
        ReportFailure(e, source);
        return esFailed;
    }
}

// The designed lines (the message, then "couldn't compile"), and for an error
// of the IFF stage in a compiled unit one more line naming its source. In the
// gcc form an error of the compiler was reported when it was found.
void TDriver::ReportFailure(const std::exception& e, const std::string& source) {
    // iff stays null unless the failure comes from the IFF stage.
    const auto* iff = dynamic_cast<const EIffCompiler*>(&e);
    if (options_.Diagnostics == TDiagnosticsFormat::Classic) {
        // An error of the IFF source compiler was printed by its message callback already.
        if (e.what() != shownIffError_) FailureLine(e.what());
        FailureLine("couldn't compile " + source);
        // Only an IFF error that remembers the unit it came from gets the extra line about its
        // source.
        if (iff && !iff->SourceFile.empty())
            FailureLine("IFF source line " + std::to_string(iff->Line) + " was produced by " +
                        DiagnosticFileName(iff->SourceFile) + ", line " + std::to_string(iff->SourceLine));
        return;
    }
    // IFF errors with a line get a placed diagnostic. Other compiler errors were already sent
    // through OnDiagnostic, and any remaining exception gets a gcc line without a place.
    if (iff && iff->Line > 0) {
        ReportIffError(*iff);
    } else if (!dynamic_cast<const ECompiler*>(&e)) {
        TDiagnostic d;
        d.Message = e.what();
        err_ << FormatGcc(d, kProgram) << '\n';
    }
    FailureLine("couldn't compile " + source);
}

// At the source place that produced the failing line, with the line of the
// temporary text as a note; at that line when there is no source place.
void TDriver::ReportIffError(const EIffCompiler& e) {
    // Starts as an error at the line and column in the temporary IFF text.
    TDiagnostic text{TSeverity::Error, TempIffSourceName(), e.Line, e.Column, e.Text, {}};
    if (!e.SourceFile.empty()) {
        // When the source place is known, the error points there and the temporary line becomes a
        // note, e.g. h.pas:7:9 error followed by a note on the temporary text.
        TDiagnostic d{TSeverity::Error, DiagnosticFileName(e.SourceFile), e.SourceLine, e.SourceColumn, e.Text, {}};
        err_ << FormatGcc(d, kProgram) << '\n';
        text.Severity = TSeverity::Note;
        text.Message = "in line " + std::to_string(e.Line) + " of the IFF source text made from it";
    }
    err_ << FormatGcc(text, kProgram) << '\n';
}

// Written only after a build that succeeded, replacing the file as a whole.
void TDriver::WriteDepFile() { WriteFileAtomic(options_.DepFile, MakeDepRule(files_)); }

// The settings and search path are gathered on compiler_, with its messages,
// before the unit is built from them.
int TDriver::BuildSource(std::string source) {
    // Verbosity is 1 only when both -s and --quiet are absent.
    compiler_.Verbosity = verbose_ && !options_.Quiet ? 1 : 0;
    compiler_.OnMessage = [this](const std::string& text) { Line(text); };
    // Diagnostics go to standard error in the gcc form, or as designed with --quiet.
    if (options_.Diagnostics == TDiagnosticsFormat::Gcc || options_.Quiet) {
        // In the classic form without --quiet, compiler_'s own handling of diagnostics is left in
        // place.
        compiler_.OnDiagnostic = [this](const TDiagnostic& d) {
            TDiagnosticWriter(err_, std::string(kProgram), options_.Diagnostics).Write(d);
        };
    }
    // Input files are recorded only when a depfile is requested.
    if (!options_.DepFile.empty()) compiler_.Files = &files_;
    compiler_.SetOutputPath(outputDir_);
    compiler_.Optimize = optimize_;
    std::string expanded = ExpandPathConstants(source);
    // A relative source is taken from the working directory, e.g. src/m.pas in /tmp/d/ gives the
    // source directory /tmp/d/src/.
    std::string sourceDir = ExtractFilePath(expanded.starts_with("/") ? expanded : CurrentDir() + expanded);
    compiler_.AddSearchPath(sourceDir);
    Line(sourceDir + " (SourceDir) added to searchpath");
    // The library folder under the $compiler$ constant comes last in the search path.
    compiler_.AddSearchPath("$compiler$\\lib\\");
    if (listSearchPath_) ListSearchPath(compiler_.SearchPath);
    // A source missing both as given and on the search path returns esFailed without an exception,
    // so no "couldn't compile" line follows.
    if (!FileExists(source) && !ResolveFile(source, compiler_.SearchPath, false)) {
        FailureLine(ExtractFileName(NormalizeSeparators(source)) + " not found!");
        return esFailed;
    }
    // Runs before the compiling line, so an unusable output directory stops the run before
    // anything is compiled.
    CheckOutputDirectory(compiler_.OutputPath);
    Line("compiling " + source + "...");
    const std::string sourceFile = *ResolveExisting(source);
    TBuildRequest request;
    request.SourceText = ReadFileBytes(sourceFile);
    files_.AddInput(sourceFile);
    // Set before compiler_.Options() is read, so the request sees it.
    compiler_.LineMarkers = lineMarkers_;
    request.Options = compiler_.Options();
    request.FileName = source;
    request.Stage = TBuildStage::Outputs;
    request.KeepLinkedText = false;
    request.KeepSymbols = false;
    // Only the classic form prints IFF messages here. An error line beginning with "[error] " is
    // remembered so that ReportFailure doesn't print it a second time.
    request.OnIffMessage = [this](int kind, const std::string& text) {
        if (options_.Diagnostics != TDiagnosticsFormat::Classic) return;
        FailureLine(text);
        if (kind == 0 && text.starts_with("[error] ")) shownIffError_ = text;
    };
    // Each output is saved with the source file passed along, then reported with its size, e.g.
    // "******* out/m.mis ******* (396 bytes)".
    request.OnOutput = [this, &sourceFile](const std::string& stream, const std::string& name) {
        SaveOutputFile(name, stream, sourceFile);
        Line("******* " + name + " ******* (" + FormatThousands(stream.size()) + " bytes)");
    };
    const TBuildResult result = BuildAndRelease(std::move(request));
    // A failure kept in the result is rethrown so Compile reports it like any other exception.
    if (result.Failure) std::rethrow_exception(result.Failure);
    // The second listing shows the search path as the build left it.
    if (listSearchPath_) ListSearchPath(result.SearchPath);
    return esDone;
}

}  // namespace

int RunVexmarcc(const std::vector<std::string>& params, std::ostream& out, std::ostream& err) {
    // The path constants are set up afresh before every run.
    InitPathConstants();
    return TDriver(out, err).Run(params);
}

// Sends the standard-error lines to the same stream as everything else.
int RunVexmarcc(const std::vector<std::string>& params, std::ostream& out) { return RunVexmarcc(params, out, out); }

}  // namespace vexmar
