#include "compiler/build.h"

#include "compiler/CompData.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace vexmar {

std::string TempIffSourceName() { return TempDir() + "_vexmar.txt"; }

void CompileLinkedText(const std::string& text, const TIffCompiler::TMessageProc& onMessage,
                       const TIffCompiler::TOutputProc& onOutput) {
    std::string fileName = TempIffSourceName();
    TFileLock lock(fileName);
    lock.Replace(JoinLines(SplitLines(text)));
    TIffCompiler compiler;
    compiler.OnMessage = onMessage;
    compiler.OnOutput = onOutput;
    compiler.SetInputFile(fileName);
    compiler.Compile();
}

void RefuseOverwritingSource(const std::string& output, const std::string& source) {
    if (!source.empty() && SameFile(output, source))
        throw EPlatform("cannot write file " + output + ": the output would overwrite the source " + source);
}

void SaveOutputFile(const std::string& fileName, const std::string& stream, const std::string& source) {
    std::string name = NormalizeSeparators(fileName);
    std::string dir = ExtractFilePath(name);
    // A directory written in another letter case (sources from case-blind systems).
    if (!dir.empty()) {
        if (auto found = ResolveExisting(dir)) name = IncludeTrailingSlash(*found) + ExtractFileName(name);
    }
    RefuseOverwritingSource(name, source);
    WriteFileAtomic(name, stream);
}

void CheckOutputDirectory(const std::string& dir) {
    const std::string name = NormalizeSeparators(dir);
    const auto found = name.empty() ? std::nullopt : ResolveExisting(name);
    CheckWritableDirectory(found ? IncludeTrailingSlash(*found) : name);
}

std::string FormatThousands(std::size_t n) {
    std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

}  // namespace vexmar
