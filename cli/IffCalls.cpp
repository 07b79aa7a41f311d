/*
 * Reads compiled IFF files and walks the code of every FUNC chunk word by word. Each game-function
 * call is counted under the key (upper 24 hash bits, argument count), together with the files that
 * make it. Names come from each file's CRCS name list and from the wcp declarations of the --names
 * or --check unit; the unit's names replace those of the files. RunIffCalls parses the options,
 * collects all files into one TCallReport, prints the table and, with --check, compares declared
 * argument counts with the calls found.
 */
#include "cli/IffCalls.h"

#include <algorithm>
#include <exception>
#include <iomanip>
#include <ostream>

#include "compiler/comp.h"
#include "compiler/special_path.h"
#include "iff/IffId.h"
#include "iff/IffReader.h"
#include "iff/crc32.h"
#include "iffsource/Assembler.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Util.h"

namespace vexmar {

namespace {

const char* const kCallsUsage = "usage: vexmar-iff calls FILE... [--names UNIT] [--check UNIT]\n";

// Drops the low byte, which in a call word holds 4 x the argument count.
std::uint32_t Upper24(std::uint32_t word) { return word >> 8; }

// Little-endian 32-bit words read from a byte range, with a cursor.
class TWords {
public:
    explicit TWords(std::string_view bytes) : bytes_(bytes) {}
    // Counts whole words only, so 1 to 3 trailing bytes never count as a word.
    bool Has(std::size_t count) const { return (bytes_.size() - at_) / 4 >= count; }
    std::uint32_t Next() {
        const std::uint32_t w = LittleEndian32(bytes_, at_);
        at_ += 4;
        return w;
    }
    void Skip(std::size_t count) { at_ += 4 * count; }
    // Returns fewer bytes than asked when the range ends sooner, so a length past the end takes
    // only what is left.
    std::string_view Take(std::size_t bytes) {
        const std::string_view part = bytes_.substr(at_, bytes);
        at_ += part.size();
        return part;
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

bool IsInstructionWord(std::uint32_t word) {
    return std::find(kInstructionWords.begin(), kInstructionWords.end(), word) != kInstructionWords.end();
}

void CollectCodeCalls(std::string_view code, const std::string& file, TCallReport& report) {
    TWords words(code);
    while (words.Has(1)) {
        const std::uint32_t word = words.Next();
        // The low byte gives the operand bytes: word 0xABCDEF08 has 2 operands and is keyed
        // {0xABCDEF, 2}.
        const std::size_t operands = (word & 0xFF) / 4;
        // A low byte that is not a multiple of 4, or operands running past the code, stop the walk
        // of this code block.
        if ((word & 3) != 0 || !words.Has(operands)) return;  // not code the assembler writes
        words.Skip(operands);
        // Words listed in kInstructionWords are skipped; every other word counts as a call.
        if (IsInstructionWord(word)) continue;
        TCallUse& use = report.Calls[{Upper24(word), static_cast<int>(operands)}];
        ++use.Count;
        use.Files.insert(file);
    }
}

// The EDTR name list: a count, that many hashes, then that many names.
void CollectNames(std::string_view chunk, TCallReport& report) {
    TWords words(chunk);
    if (!words.Has(1)) return;
    const std::uint32_t count = words.Next();
    // The count must fit as hashes inside the chunk before any name is read.
    if (!words.Has(count)) return;
    words.Skip(count);
    std::string_view rest = words.Take(chunk.size());
    for (std::uint32_t i = 0; i < count && !rest.empty(); ++i) {
        const std::size_t end = std::min(rest.find('\0'), rest.size());
        const std::string name(rest.substr(0, end));
        // emplace keeps the first name seen for a hash, so a later name with the same upper 24
        // bits does not replace it.
        report.Names.emplace(Upper24(NameHash(name)), name);
        // Steps past the terminating zero; a last name without one empties the rest and ends the
        // loop.
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
}

struct TDeclaration {
    std::string Name;
    int Arguments;
};

// The game functions (`wcp` declarations) of a unit, compiled with the
// search path of the console compiler.
std::vector<TDeclaration> GameFunctionsOf(const std::string& unit, std::ostream& err) {
    TCompiler compiler;
    compiler.Verbosity = 0;
    compiler.HaltOnError = true;
    // Only lines holding "ERROR: " are passed on, prefixed with the unit's path.
    compiler.OnMessage = [&](const std::string& line) {
        if (line.find("ERROR: ") != std::string::npos) err << "vexmar-iff: " << unit << ": " << line << "\n";
    };
    // The unit's own directory is searched before the compiler's lib directory.
    compiler.AddSearchPath(ExtractFilePath(unit));
    compiler.AddSearchPath("$compiler$\\lib\\");
    compiler.SetSource(ReadFileBytes(unit));
    compiler.SetFileName(unit);
    compiler.Compile();
    std::vector<TDeclaration> declarations;
    for (int i = 0; i < compiler.Symbols().Count(); ++i) {
        const TSymbol& symbol = compiler.Symbols().RefAt(i);
        if (symbol.Kind == skWcpFunction) declarations.push_back({symbol.Text, symbol.ParamCount});
    }
    return declarations;
}

void PrintCalls(const TCallReport& report, std::ostream& out) {
    out << "hash    args  calls  name                      files\n";
    for (const auto& [key, use] : report.Calls) {
        const auto name = report.Names.find(key.first);
        // Rows come in map order, by hash and then by argument count. A hash with no known name
        // shows "?".
        out << HexText(key.first & 0xFFFFFF, 6) << std::setw(6) << key.second << std::setw(7) << use.Count << "  " << std::left
            << std::setw(24) << (name == report.Names.end() ? "?" : name->second) << std::right;
        for (const std::string& file : use.Files) out << "  " << file;
        out << "\n";
    }
}

// Reports the declarations whose argument count the calls contradict or which
// are never called; returns how many it reported.
int CheckDeclarations(const std::vector<TDeclaration>& declarations, const TCallReport& report, std::ostream& out) {
    int problems = 0;
    for (const TDeclaration& d : declarations) {
        const std::uint32_t hash = Upper24(NameHash(d.Name));
        std::set<int> counts;
        // The keys of one hash are adjacent in the map, so the scan starts at argument count 0 and
        // stops at the first other hash.
        for (auto it = report.Calls.lower_bound({hash, 0}); it != report.Calls.end() && it->first.first == hash; ++it)
            counts.insert(it->first.second);
        if (counts.empty()) {
            out << d.Name << ": never called in these files\n";
            ++problems;
        } else if (counts.count(d.Arguments) == 0 || counts.size() > 1) {
            out << d.Name << ": declared with " << d.Arguments << (d.Arguments == 1 ? " argument" : " arguments")
                << ", called with";
            for (int c : counts) out << " " << c;
            out << "\n";
            ++problems;
        }
    }
    return problems;
}

}  // namespace

void CollectFunctionCalls(std::string_view funcChunk, const std::string& file, TCallReport& report) {
    TWords words(funcChunk);
    while (words.Has(3)) {
        words.Skip(2);  // name hash, reserved
        const std::uint32_t markers = words.Next();
        // Needs the marker words plus the code-length word before reading them; a short record
        // ends the walk.
        if (!words.Has(std::size_t{markers} + 1)) return;
        words.Skip(markers);
        const std::uint32_t length = words.Next();
        // The code length is in bytes. Take returns at most what is left of the chunk.
        CollectCodeCalls(words.Take(length), file, report);
    }
}

void CollectFileCalls(const std::string& file, TCallReport& report) {
    TIffScan scan = TIffScan::OpenFile(file);
    for (TIffElement element; scan.Next(element);) {
        if (element.IsForm()) continue;
        if (element.Id == IffId("FUNC")) CollectFunctionCalls(scan.Body(element), file, report);
        if (element.Id == IffId("CRCS")) CollectNames(scan.Body(element), report);
    }
}

int RunIffCalls(const std::vector<std::string>& params, std::ostream& out, std::ostream& err) {
    std::vector<std::string> files;
    std::string names, check;
    for (std::size_t i = 0; i < params.size(); ++i) {
        const std::string& p = params[i];
        // An option missing its value falls through to the unknown-option branch and ends with
        // status 2.
        if ((p == "--names" || p == "--check") && i + 1 < params.size()) {
            (p == "--names" ? names : check) = params[++i];
        } else if (p.starts_with("-")) {
            err << "vexmar-iff: unknown option " << p << "\n" << kCallsUsage;
            return 2;
        } else {
            files.push_back(p);
        }
    }
    if (files.empty()) {
        err << "vexmar-iff: no file given\n" << kCallsUsage;
        return 2;
    }
    InitPathConstants();
    int status = 0;
    TCallReport report;
    for (const std::string& file : files) {
        try {
            CollectFileCalls(file, report);
        } catch (const std::exception& e) {
            err << "vexmar-iff: " << file << ": " << e.what() << "\n";
            // A failing file is reported and its status kept, but the remaining files are still
            // read.
            status = 1;
        }
    }
    std::vector<TDeclaration> declared;
    for (const auto& [unit, checked] : {std::pair{names, false}, std::pair{check, true}}) {
        if (unit.empty()) continue;
        try {
            for (const TDeclaration& d : GameFunctionsOf(unit, err)) {
                // Names from a unit override any name a file's own list gave for the same hash.
                report.Names.insert_or_assign(Upper24(NameHash(d.Name)), d.Name);
                if (checked) declared.push_back(d);
            }
        } catch (const std::exception& e) {
            err << "vexmar-iff: " << unit << ": " << e.what() << "\n";
            // A unit that cannot be read or compiled ends the run before anything is printed.
            return 1;
        }
    }
    PrintCalls(report, out);
    // Problems reported by --check raise the status to 1 even when every file was read.
    if (!check.empty() && CheckDeclarations(declared, report, out) > 0) status = 1;
    return status;
}

}  // namespace vexmar
