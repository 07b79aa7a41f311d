#include "cli/VexmarIff.h"

#include <charconv>
#include <ostream>

#include "cli/IffCalls.h"
#include "cli/Vexmarcc.h"
#include "compiler/build.h"
#include "decoder/DecodeCheck.h"
#include "decoder/iffd.h"
#include "iffsource/IffCompiler.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace vexmar {

namespace {

const char* const kUsage =
    "usage: vexmar-iff decode FILE... [-m<maxsize>] [-x] [-]\n"
    "       vexmar-iff build FILE... [-o<dir>]\n"
    "       vexmar-iff calls FILE... [--names UNIT] [--check UNIT]\n"
    "decode  writes the IFF source text of each binary IFF file to FILE.pas\n"
    "  -m<maxsize>  chunks larger than maxsize bytes go to side files (default 1024)\n"
    "  -x           exact: every value in a form that builds back to the same bytes\n"
    "  -            writes the texts to standard output instead\n"
    "build   compiles IFF source text into its binary IFF files\n"
    "  -o<dir>      directory for the outputs, under their file names (default: as the text names them)\n";

struct TToolCommand {
    std::string Name;
    std::vector<std::string> Files;
    TIffDecodeSettings Decode;
    bool ToOutput = false;  // decode: the texts go to standard output
    std::string OutputDir;  // build
};

// Fills the command from the parameters; the text of a usage error, or empty.
std::string ParseParams(const std::vector<std::string>& params, TToolCommand& command) {
    if (params.empty()) return "no command";
    command.Name = params[0];
    if (command.Name != "decode" && command.Name != "build") return "unknown command " + command.Name;
    const bool decode = command.Name == "decode";
    for (std::size_t i = 1; i < params.size(); ++i) {
        const std::string& p = params[i];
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
    if (command.Files.empty()) return "no file given";
    return {};
}

void DecodeOne(const TToolCommand& command, const std::string& file, std::ostream& out, std::ostream& err) {
    TCheckedDecode decoded = DecodeIffFileChecked(file, command.Decode);
    const std::string& text = decoded.Text;
    for (const std::string& note : decoded.Notes)
        err << "vexmar-iff: " << file << ": warning: the text does not rebuild the same bytes: " << note << "\n";
    if (!decoded.Warning.empty()) err << "vexmar-iff: " << file << ": warning: " << decoded.Warning << "\n";
    if (command.ToOutput) {
        out << text;
        return;
    }
    WriteFileAtomic(file + ".pas", text);
    out << "wrote " << file << ".pas (" << FormatThousands(text.size()) << " bytes)\n";
}

void BuildOne(const TToolCommand& command, const std::string& file, std::ostream& out) {
    TIffCompiler compiler;
    compiler.OnOutput = [&](const std::string& stream, const std::string& outputName) {
        // With -o every output goes into that directory, whatever the text names.
        std::string name = NormalizeSeparators(outputName);
        if (!command.OutputDir.empty()) name = command.OutputDir + ExtractFileName(name);
        SaveOutputFile(name, stream, file);
        out << "wrote " << name << " (" << FormatThousands(stream.size()) << " bytes)\n";
    };
    compiler.SetInputFile(file);
    compiler.Compile();
}

}  // namespace

int RunVexmarIff(const std::vector<std::string>& params, std::ostream& out, std::ostream& err) {
    if (params.size() == 1 && (params[0] == "help" || params[0] == "-h" || params[0] == "--help")) {
        out << kUsage;
        return esDone;
    }
    if (!params.empty() && params[0] == "calls") return RunIffCalls({params.begin() + 1, params.end()}, out, err);
    TToolCommand command;
    if (std::string problem = ParseParams(params, command); !problem.empty()) {
        err << "vexmar-iff: " << problem << "\n" << kUsage;
        return esUsage;
    }
    int status = esDone;
    for (const std::string& file : command.Files) {
        try {
            if (command.Name == "decode")
                DecodeOne(command, file, out, err);
            else
                BuildOne(command, file, out);
        } catch (const std::exception& e) {
            err << "vexmar-iff: " << file << ": " << e.what() << "\n";
            status = esFailed;
        }
    }
    return status;
}

}  // namespace vexmar
