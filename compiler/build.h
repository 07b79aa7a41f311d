// The second stage of a build, shared by the console compiler, the FILE
// command and the IDE: the linked IFF source text is saved as the temporary
// file "_vexmar.txt" and the IFF source compiler turns it into binary files.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "iffsource/IffCompiler.h"

namespace vexmar {

// Full name of the temporary file in the private temporary directory.
std::string TempIffSourceName();

// Saves `text` (CR LF line ends) as the temporary file and compiles it,
// holding the build lock on the file from writing it until the IFF source
// compiler has finished, so that simultaneous builds run one after another.
// Errors of the IFF source compiler pass through as EIffCompiler.
// `onInput`, when given, is told every file that a `file` value copies.
void CompileLinkedText(const std::string& text, const TIffCompiler::TMessageProc& onMessage,
                       const TIffCompiler::TOutputProc& onOutput,
                       const std::function<void(const std::string&)>& onInput = {});

class TCompiler;

// CompileLinkedText for the text that `unit` linked: an error of the IFF
// source compiler is raised with the source place of its line filled in, and
// when the unit records its build's files, every output is recorded.
void CompileLinkedUnit(TCompiler& unit, const std::string& text, const TIffCompiler::TMessageProc& onMessage,
                       const TIffCompiler::TOutputProc& onOutput);

// Saves an output file (creating or replacing it as a whole). An output that
// is the build's own source file (`source`, when given) is refused with
// EPlatform instead.
void SaveOutputFile(const std::string& fileName, const std::string& stream, const std::string& source = "");
// Raises EPlatform when the output file is the source file.
void RefuseOverwritingSource(const std::string& output, const std::string& source);
// Raises EPlatform unless the output directory (found in any letter case, as
// SaveOutputFile finds it) exists and may be written, so that a build does
// not end in a write failure after its work is done.
void CheckOutputDirectory(const std::string& dir);

}  // namespace vexmar
