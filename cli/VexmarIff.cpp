/*
 * Runs the vexmar-iff tool. Options shared by every tool are taken first and answer --version and
 * help on their own. `map` and `calls` go to their own runners, and anything else is parsed by
 * ParseParams into a TToolCommand for decode or build. Each named file is then decoded or built in
 * turn. An exception on one file becomes an error diagnostic and the loop goes on with the next,
 * so the status is esFailed if any file failed, esUsage for a bad command line and esDone
 * otherwise.
 */
#include "cli/VexmarIff.h"

#include <charconv>
#include <ostream>

#include "cli/CommonOptions.h"
#include "cli/IffCalls.h"
#include "cli/MapCommand.h"
#include "cli/Vexmarcc.h"
#include "compiler/Diagnostic.h"
#include "compiler/build.h"
#include "decoder/DecodeCheck.h"
#include "decoder/iffd.h"
#include "iffsource/IffCompiler.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Util.h"

namespace vexmar {

namespace {

// Printed after every usage error of decode and build and for help. RunMapCommand prints its own
// shorter usage for map errors.
const char* const kUsage =
    "usage: vexmar-iff decode FILE... [-m<maxsize>] [-x] [-]\n"
    "       vexmar-iff build FILE... [-o<dir>]\n"
    "       vexmar-iff map FILE [-o OUT.svg|OUT.png] [--view top|side|front]\n"
    "       vexmar-iff calls FILE... [--names UNIT] [--check UNIT]\n"
    "decode  writes the IFF source text of each binary IFF file to FILE.pas\n"
    "  -m<maxsize>  chunks larger than maxsize bytes go to side files (default 1024)\n"
    "  -x           exact: every value in a form that builds back to the same bytes\n"
    "  -            writes the texts to standard output instead\n"
    "build   compiles IFF source text into its binary IFF files\n"
    "  -o<dir>      directory for the outputs, under their file names (default: as the text names them)\n"
    "map     draws the objects of a .mis or .sec file (default: FILE.svg, top view)\n"
    "calls   lists the game-function calls of compiled files\n"
    "  --names UNIT  names the calls after the wcp functions UNIT declares\n"
    "  --check UNIT  reports UNIT's wcp declarations that the files call otherwise or never\n";

constexpr std::string_view kProgram = "vexmar-iff";

// Filled in two passes: Options by TakeCommonOptions, the rest by ParseParams. Decode and ToOutput
// are used only by decode, OutputDir only by build.
struct TToolCommand {
    std::string Name;
    TCommonOptions Options;
    std::vector<std::string> Files;
    TIffDecodeSettings Decode;
    bool ToOutput = false;  // decode: the texts go to standard output
    std::string OutputDir;  // build
};

// Fills the command from the parameters; the text of a usage error, or empty.
std::string ParseParams(const std::vector<std::string>& params, TToolCommand& command) {
    if (params.empty()) return "no command";
    command.Name = params[0];
    // map and calls are dispatched before this is called, so only decode and build are accepted
    // here.
    if (command.Name != "decode" && command.Name != "build") return "unknown command " + command.Name;
    const bool decode = command.Name == "decode";
    for (std::size_t i = 1; i < params.size(); ++i) {
        const std::string& p = params[i];
        // "-" means standard output only for decode. For build it falls through to the length
        // check below and is an unknown option.
        if (p == "-" && decode) {
            command.ToOutput = true;
        } else if (p.empty() || p[0] != '-') {
            command.Files.push_back(p);
        } else if (p.size() < 2) {
            return "unknown option " + p;
        } else if (decode && p == "-x") {
            command.Decode.Exact = true;
        } else if (decode && p[1] == 'm') {
            std::int64_t size = 0;
            auto [end, ec] = std::from_chars(p.data() + 2, p.data() + p.size(), size);
            if (ec != std::errc() || end != p.data() + p.size() || size < 0) return "bad size in " + p;
            command.Decode.MaxDecodeSize = size;
        } else if (!decode && p[1] == 'o' && p.size() > 2) {
            command.OutputDir = IncludeTrailingSlash(NormalizeSeparators(p.substr(2)));
        } else {
            return "unknown option " + p;
        }
    }
    // Checked after the loop so options alone, as in "decode -x -", still report the missing file.
    if (command.Files.empty()) return "no file given";
    return {};
}

// A diagnostic about the file named on the command line.
TDiagnostic FileDiagnostic(TSeverity severity, const std::string& file, std::string message) {
    TDiagnostic d;
    d.Severity = severity;
    d.File = file;
    d.Message = std::move(message);
    return d;
}

void DecodeOne(const TToolCommand& command, const std::string& file, std::ostream& out,
               TDiagnosticWriter& diagnostics) {
    // The text goes through a spool file: it can be far larger than the file,
    // and only a decode that ran to its end may reach the output.
    TSpoolFile spool;
    // The spool is copied only after this returns. If the decode throws, nothing has reached `out`
    // or the .pas file, and RunVexmarIff reports the exception.
    TCheckedDecode decoded = DecodeIffFileChecked(file, command.Decode, spool);
    // Each mismatch note from the rebuild check is only a warning: the text is still written and
    // the status stays esDone.
    for (const std::string& note : decoded.Notes)
        diagnostics.Write(FileDiagnostic(TSeverity::Warning, file, "the text does not rebuild the same bytes: " + note));
    if (!decoded.Warning.empty()) diagnostics.Write(FileDiagnostic(TSeverity::Warning, file, decoded.Warning));
    if (command.ToOutput) {
        spool.CopyTo([&out](std::string_view block) { out.write(block.data(), static_cast<std::streamsize>(block.size())); });
        return;
    }
    TAtomicFile target(file + ".pas");
    spool.CopyTo([&target](std::string_view block) { target.Write(block); });
    // The report is printed only after Commit returns, so a failed write gives an error and no
    // "wrote" line.
    target.Commit();
    if (!command.Options.Quiet) out << "wrote " << file << ".pas (" << FormatThousands(spool.Size()) << " bytes)\n";
}

void BuildOne(const TToolCommand& command, const std::string& file, std::ostream& out) {
    TIffCompiler compiler;
    // Called once for each output the compiler produces from the text.
    compiler.OnOutput = [&](const std::string& stream, const std::string& outputName) {
        // With -o every output goes into that directory, whatever the text names.
        std::string name = NormalizeSeparators(outputName);
        // With -o only the file name is kept, so a name like "../orig/x.mis" becomes x.mis in the
        // output directory instead of pointing to a file elsewhere.
        if (!command.OutputDir.empty()) name = command.OutputDir + ExtractFileName(name);
        // The source file is passed along; the tests show that an output which would overwrite it
        // is refused.
        SaveOutputFile(name, stream, file);
        if (!command.Options.Quiet) out << "wrote " << name << " (" << FormatThousands(stream.size()) << " bytes)\n";
    };
    compiler.SetInputFile(file);
    compiler.Compile();
}

// An error while working on a file: in the gcc form an error in an IFF text
// gets its line and column.
TDiagnostic FailureDiagnostic(const std::string& file, const std::exception& e) {
    TDiagnostic d = FileDiagnostic(TSeverity::Error, file, e.what());
    // Classic is the plain "vexmar-iff: FILE: message" line.
    d.Classic = std::string(kProgram) + ": " + file + ": " + e.what() + "\n";
    // Only compiler errors with a known line (Line above 0) get a position. The message then
    // becomes the error's Text, with line and column held separately. Other exceptions keep
    // e.what().
    if (const auto* iff = dynamic_cast<const EIffCompiler*>(&e); iff && iff->Line > 0) {
        d.Line = iff->Line;
        d.Column = iff->Column;
        d.Message = iff->Text;
    }
    return d;
}

}  // namespace

int RunVexmarIff(const std::vector<std::string>& params, std::ostream& out, std::ostream& err) {
    TToolCommand command;
    // TakeCommonOptions works on a copy and leaves in `rest` the command and its own parameters.
    std::vector<std::string> rest = params;
    if (std::string problem = TakeCommonOptions(rest, command.Options, false); !problem.empty()) {
        err << kProgram << ": " << problem << "\n" << kUsage;
        return esUsage;
    }
    // --version wins over help and over any command that follows it.
    if (command.Options.Version) {
        out << VersionText(kProgram) << "\n";
        return esDone;
    }
    // A bare "help" or "-h" counts only when it is the only remaining word; "help x" is parsed as
    // an unknown command.
    if (command.Options.Help ||
        (rest.size() == 1 && (rest[0] == "help" || rest[0] == "-h"))) {
        out << kUsage << "options of every command:\n" << CommonOptionsHelp(false);
        return esDone;
    }
    // map gets its parameters with the command name still at params[0]; calls gets them without
    // it.
    if (!rest.empty() && rest[0] == "map") return RunMapCommand(rest, out, err);
    if (!rest.empty() && rest[0] == "calls") return RunIffCalls({rest.begin() + 1, rest.end()}, out, err);
    if (std::string problem = ParseParams(rest, command); !problem.empty()) {
        err << kProgram << ": " << problem << "\n" << kUsage;
        return esUsage;
    }
    // Created only after the command line is accepted, so usage errors above always use the plain
    // format.
    TDiagnosticWriter diagnostics(err, std::string(kProgram), command.Options.Diagnostics);
    int status = esDone;
    for (const std::string& file : command.Files) {
        try {
            if (command.Name == "decode")
                DecodeOne(command, file, out, diagnostics);
            else
                BuildOne(command, file, out);
        } catch (const std::exception& e) {
            diagnostics.Write(FailureDiagnostic(file, e));
            // Once any file fails, status stays esFailed, and later files are still processed.
            status = esFailed;
        }
    }
    return status;
}

}  // namespace vexmar
