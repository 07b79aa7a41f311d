#include "cli/Vexmarcc.h"

#include <cctype>
#include <ostream>

#include "cli/DocLink.h"
#include "compiler/build.h"
#include "compiler/common.h"
#include "compiler/comp.h"
#include "compiler/special_path.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Registry.h"

namespace vexmar {
namespace {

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

constexpr std::size_t kMaxConstantDirectory = 256;

class TDriver {
public:
    explicit TDriver(std::ostream& out) : out_(out) {}
    int Run(const std::vector<std::string>& params);

private:
    enum class TOptionResult { Go, Stop, Usage, Failed };

    TOptionResult ExamineOption(const std::string& param, bool first);
    TOptionResult ThreeLetterOption(const std::string& param, bool first);
    int Compile(const std::string& source);
    int BuildUnit(std::string source);
    void ListSearchPath();
    void ListPathConstants();
    bool RemovePathConstant(const std::string& name);
    // Stores name=path; false (reported) when there is no "=" or no name.
    bool AddStoredPathConstant(const std::string& param, const std::string& arg);
    bool OpenDocumentation(const std::string& name);
    void Line(const std::string& text) { out_ << text << '\n'; }

    std::ostream& out_;
    TCompiler compiler_;
    std::string outputDir_ = CurrentDir();
    bool verbose_ = true;
    bool optimize_ = true;
    bool lineMarkers_ = true;
    bool listSearchPath_ = false;
    std::string shownIffError_;  // the IFF source compiler's error, printed by its callback
};

// A file name is never mistaken for an option: the first parameter is an
// option only when it is written as one ("-x", or "/x" without a further "/").
std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool LooksLikeOption(const std::string& param) {
    if (param.size() < 2) return false;
    if (param[0] == '-') return true;
    return param[0] == '/' && param.find('/', 1) == std::string::npos;
}

TDriver::TOptionResult TDriver::ExamineOption(const std::string& param, bool first) {
    if (first && !LooksLikeOption(param)) return TOptionResult::Go;
    if (param.size() < 2) {
        Line("Invalid option: \"" + param + "\"");
        return TOptionResult::Go;
    }
    std::string arg = param.size() > 2 ? param.substr(2) : "";
    char letter = param.size() > 1 ? static_cast<char>(std::tolower(static_cast<unsigned char>(param[1]))) : 0;
    switch (letter) {
    case 's':
        verbose_ = false;
        return TOptionResult::Go;
    case 'o':
        // An empty directory would become "/", the root.
        if (Trimmed(arg).empty()) {
            Line("Invalid option: \"" + param + "\" (the output path is empty)");
            return TOptionResult::Usage;
        }
        outputDir_ = arg;
        return TOptionResult::Go;
    case 'f':
        if (!OpenDocumentation(arg) && first) return TOptionResult::Failed;
        return first ? TOptionResult::Stop : TOptionResult::Go;
    case 'p':
        if (arg.substr(0, 1) == "+" || arg.substr(0, 1) == "-") {
            optimize_ = arg[0] == '+';
            return TOptionResult::Go;
        }
        Line("Invalid option: \"" + param + "\"");
        return TOptionResult::Usage;
    default:
        return ThreeLetterOption(param, first);
    }
}

TDriver::TOptionResult TDriver::ThreeLetterOption(const std::string& param, bool first) {
    std::string word = LowerCase(param.substr(1, 3));
    std::string arg = param.size() > 4 ? param.substr(4) : "";
    TOptionResult done = first ? TOptionResult::Stop : TOptionResult::Go;
    if (word == "lsp") {
        listSearchPath_ = true;
    } else if (word == "nln") {
        lineMarkers_ = false;
    } else if (word == "asp") {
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
        Line("Invalid option: \"" + param + "\"");
    }
    return TOptionResult::Go;
}

bool TDriver::OpenDocumentation(const std::string& name) {
    const std::string address = FunctionDocAddress(ProgramDir() + "docs/", name);
    if (ShellOpen(address)) return true;
    Line("couldn't open the documentation: no viewer could be started for " + address);
    return false;
}

void TDriver::ListPathConstants() {
    Line("**************************");
    Line("Now listing path constants:");
    for (const TPathConstant& c : PathConstants()) Line("$" + c.Name + "$: " + c.Directory);
}

bool TDriver::AddStoredPathConstant(const std::string& param, const std::string& arg) {
    const std::size_t eq = arg.find('=');
    if (eq == std::string::npos || eq == 0) {
        Line("Invalid option: \"" + param + "\" (" + (eq == 0 ? "the constant has no name" : "expected -apc<name=path>") +
             ")");
        return false;
    }
    TRegistryStore().WriteValue(kVexmarKey, arg.substr(0, eq), arg.substr(eq + 1, kMaxConstantDirectory));
    return true;
}

bool TDriver::RemovePathConstant(const std::string& name) {
    bool deleted = TRegistryStore().DeleteValue(kVexmarKey, name);
    Line(name + (deleted ? " deleted!" : " could not be deleted!"));
    return deleted;
}

void TDriver::ListSearchPath() {
    Line("**************************");
    Line("Now listing search pathes:");
    for (std::size_t i = 0; i < compiler_.SearchPath.size(); ++i)
        Line(std::to_string(i) + ": " + compiler_.SearchPath[i]);
}

int TDriver::Run(const std::vector<std::string>& params) {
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
    if (params.empty()) {
        for (const char* line : kUsage) Line(line);
        return esUsage;
    }
    return Compile(params[0]);
}

int TDriver::Compile(const std::string& source) {
    outputDir_ = IncludeTrailingSlash(NormalizeSeparators(outputDir_));
    Line("output to: " + outputDir_);
    try {
        return BuildUnit(source);
    } catch (const std::exception& e) {
        // An error of the IFF source compiler was printed by its message callback already.
        if (e.what() != shownIffError_) Line(e.what());
        Line("couldn't compile " + source);
        return esFailed;
    }
}

int TDriver::BuildUnit(std::string source) {
    compiler_.Verbosity = verbose_ ? 1 : 0;
    compiler_.OnMessage = [this](const std::string& text) { Line(text); };
    compiler_.SetOutputPath(outputDir_);
    compiler_.Optimize = optimize_;
    std::string expanded = ExpandPathConstants(source);
    std::string sourceDir = ExtractFilePath(expanded.starts_with("/") ? expanded : CurrentDir() + expanded);
    compiler_.AddSearchPath(sourceDir);
    Line(sourceDir + " (SourceDir) added to searchpath");
    compiler_.AddSearchPath("$compiler$\\lib\\");
    if (listSearchPath_) ListSearchPath();
    if (!FileExists(source) && !ResolveFile(source, compiler_.SearchPath, false)) {
        Line(ExtractFileName(NormalizeSeparators(source)) + " not found!");
        return esFailed;
    }
    CheckOutputDirectory(compiler_.OutputPath);
    Line("compiling " + source + "...");
    const std::string sourceFile = *ResolveExisting(source);
    std::string text = ReadFileBytes(sourceFile);
    compiler_.LineMarkers = lineMarkers_;
    compiler_.SetSource(text);
    compiler_.SetFileName(source);
    compiler_.Compile();
    compiler_.Finish();
    std::string linked = compiler_.Link();
    CompileLinkedText(
        linked,
        [this](int kind, const std::string& text) {
            Line(text);
            if (kind == 0 && text.starts_with("[error] ")) shownIffError_ = text;
        },
        [this, &sourceFile](const std::string& stream, const std::string& name) {
            SaveOutputFile(name, stream, sourceFile);
            Line("******* " + name + " ******* (" + FormatThousands(stream.size()) + " bytes)");
        });
    if (listSearchPath_) ListSearchPath();
    return esDone;
}

}  // namespace

int RunVexmarcc(const std::vector<std::string>& params, std::ostream& out) {
    InitPathConstants();
    return TDriver(out).Run(params);
}

}  // namespace vexmar
