// One quiet in-memory check of a unit for an editor: compile (recovering from
// errors so that every error is found), end-of-unit checks, link, and the IFF
// stage on the linked text held in memory. Nothing is written: no output
// file, no temporary text, no `#FILE` build.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/Diagnostic.h"
#include "compiler/SymbolTable.h"

namespace vexmar::lsp {

struct TCheckOptions {
    std::vector<std::string> ExtraSearchPaths;  // after the document's directory and the shipped lib
    std::vector<std::string> Defines;           // as if each were `#DEFINE`d before the unit
    // The texts of open documents by full file name: an included unit that
    // is open is read from there, unsaved changes and all.
    const std::map<std::string, std::string_view>* OpenTexts = nullptr;
};

// A diagnostic of the check. File is the full name of the file it concerns;
// for one in another file (an included unit), IncludeLine and IncludeColumn
// are the place of the include in the checked unit (0 when not known).
struct TCheckDiagnostic {
    TDiagnostic Diagnostic;
    std::int32_t IncludeLine = 0;
    std::int32_t IncludeColumn = 0;
};

struct TCheckResult {
    std::vector<TCheckDiagnostic> Diagnostics;
    std::unique_ptr<TSymbolTable> Symbols;  // what the compile declared, also after errors
    std::vector<std::string> SearchPath;
    std::vector<std::string> Units;  // full names of the included units read
};

// `fileName` is the unit's full name; `text` its current text.
TCheckResult CheckUnit(const std::string& text, const std::string& fileName, const TCheckOptions& options);

}  // namespace vexmar::lsp
