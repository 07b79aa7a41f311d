// The script compiler on any source text: compile, end-of-unit checks and
// link, then the IFF source compiler over the linked text. The first input
// byte chooses the settings: bit 0 the fast scanner, bit 1 recovery instead of
// halting on errors, bit 2 no optimizer, bit 3 no line markers, bit 4 only
// level-0 messages.
//
// The scratch directory offers a unit "inc.pas" and a string file "lang.eng"
// to include; the repository's lib/ is on the search path too. A build that
// names "file" anywhere runs quiet, so no `#FILE` command ever writes outside
// the scratch directory.
//
// Compiler errors are ECompiler; conversion, file and reader errors pass
// through as EConvertError, EPlatform and EIffReader. A unit compiled without
// any error (other than an iff unit, whose text is the author's) must link into
// a text that the IFF source compiler accepts.
#include <cstdint>
#include <string>

#include "compiler/comp.h"
#include "compiler/special_path.h"
#include "fuzz/FuzzSupport.h"
#include "iff/IffReader.h"
#include "iff/IffStrings.h"
#include "iff/IffWriter.h"
#include "iffsource/IffCompiler.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "scanner/Scanner.h"

namespace vexmar {
namespace {

const char kIncludedUnit[] =
    "unit inc;\r\n"
    "const LIMIT = 10, NAME = \"inc\";\r\n"
    "var shared = 3;\r\n"
    "function Helper(a, b);\r\n"
    "begin\r\n"
    "  result := a + b * LIMIT;\r\n"
    "end;\r\n";

void PrepareScratch(const std::string& dir) {
    WriteFileAtomic(dir + "inc.pas", kIncludedUnit);
    TIffStringList strings;
    for (const char* s : {"Alpha", "Beta wing", "Nav 1", "", "Gamma"}) strings.Add(s);
    strings.InfoText1 = "ENGLISH";
    strings.SaveToFile(dir + "lang.eng");
}

struct TRun {
    bool errors = false;
    bool iffUnit = false;
    std::string linked;
};

void CompileUnit(TCompiler& c, std::string_view source, TRun& run) {
    c.SetSource(std::string(source));
    c.SetFileName(fuzz::ScratchDir() + "fuzz.pas");
    c.Compile();
    c.Finish();
    run.iffUnit = c.UnitKind == ukIff;
    run.linked = c.Link();
}

}  // namespace
}  // namespace vexmar

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vexmar;
    static const bool prepared = (PrepareScratch(fuzz::ScratchDir()), true);
    (void)prepared;
    fuzz::TOptionByte options(data, size);
    SetScannerClass(options.Bit(0) ? TScannerClass::Fast : TScannerClass::Standard);
    InitPathConstants();  // `#ADDPATHCONSTANT` changes the process-wide table

    TRun run;
    {
        TCompiler c;
        c.HaltOnError = !options.Bit(1);
        c.Optimize = !options.Bit(2);
        c.LineMarkers = !options.Bit(3);
        c.Verbosity = options.Bit(4) ? 0 : 3;
        c.Quiet = LowerCase(options.rest).find("file") != std::string::npos;
        c.OnMessage = [&](const std::string& line) {
            if (line.find("] ERROR: ") != std::string::npos) run.errors = true;
        };
        c.AddSearchPath(fuzz::ScratchDir());
        c.AddSearchPath(VEXMAR_SOURCE_DIR "/lib/");
        c.SetOutputPath(fuzz::ScratchDir() + "out/");
        try {
            CompileUnit(c, options.rest, run);
        } catch (const ECompiler&) {
            run.errors = true;
        } catch (const EConvertError&) {
            run.errors = true;
        } catch (const EPlatform&) {
            run.errors = true;
        } catch (const EIffReader&) {
            run.errors = true;
        }
        // Errors are reported even when the build is quiet or shows level 0 only.
        run.errors = run.errors || c.LastErrorLine >= 0;
    }
    fuzz::CheckScanHandlesFree();
    if (run.linked.empty()) return 0;

    TIffCompiler iff;
    std::string iffError;
    iff.OnOutput = [](const std::string&, const std::string&) {};
    try {
        iff.CompileText(run.linked);
    } catch (const EIffCompiler& e) {
        iffError = e.what();
    } catch (const EIffWriter& e) {
        iffError = e.what();
    }
    if (!iffError.empty() && !run.errors && !run.iffUnit)
        fuzz::Fail("a unit compiled without errors links into a text the IFF source compiler refuses: " + iffError +
                   "\n" + run.linked);
    return 0;
}
