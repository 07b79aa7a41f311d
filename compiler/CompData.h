// The per-unit output collector: everything that ends up in the game files is
// gathered here as lines of IFF source text while a unit compiles, and put into
// the fixed templates of the unit's kind when the unit is linked.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "compiler/CodeList.h"
#include "compiler/LineOrigin.h"
#include "iffsource/IffTextWriter.h"
#include "platform/Util.h"

namespace vexmar {

using TStringList = std::vector<std::string>;

// Unit kinds, chosen by the unit header.
enum TUnitKind : int {
    ukUnit = 0,
    ukMission = 1,
    ukSector = 2,
    ukSeries = 3,
    ukIff = 4,
    ukProject = 5,
};

// The origin of every line of a linked text.
struct TLinkedLineMap {
    TLineOriginRuns Origins;

    // The source place of a line (1-based) of the text: the file name as the
    // compiler was given it, its line, and the column, which is `column` (the
    // text's) where the line is a copy of its source, the known column of what
    // produced it, or 0. False when the line has no known source.
    bool Find(std::int32_t linkedLine, std::int32_t column, std::string& file, std::int32_t& line,
              std::int32_t& sourceColumn) const;
};

// What the templates read from the owning compiler when a unit is linked.
struct TLinkSettings {
    TUnitKind UnitKind = ukUnit;
    std::string UnitName;
    std::string OutputPath;  // empty, or a directory ending in "/"
    int MissionNameId = 1;
    std::string SectorName = "e.sec";
    int Background = 1;
    TStringList* Rooms = nullptr;      // the compiler's (possibly shared) room list
    TStringList* KillBoard = nullptr;  // the compiler's (possibly shared) kill board
    // Initial value of a flag by its name; nullopt-like: return 0 for unknown names.
    std::function<std::int32_t(const std::string& flagName)> FlagValue;
    // The compiler's error routine (raises when the compiler halts on errors).
    std::function<void(const std::string& text)> Error;
    // The unit header: the origin of every line the templates make.
    TLineOrigin Header;
};

class TCompData {
public:
    TCodeList CodeLines;
    TStringList NameList;
    TStringList FlagList;
    TStringList ObjectLines;
    TStringList ObjectiveLines;
    TStringList ExtraText;
    std::string GfProc;
    std::string MainProc;
    std::string SourceText;  // the unit's source, kept for iff units
    // The origins of the lines of the lists of the same names. A list whose
    // origins do not match it line for line is traced to the unit header.
    TLineOrigins CodeOrigins;
    TLineOrigins ObjectOrigins;
    TLineOrigins ObjectiveOrigins;
    TLineOrigins ExtraOrigins;
    // The code's origins packed into runs, which take a fraction of their
    // room: PackCodeOrigins makes them of CodeOrigins before the link, and
    // Generate reads them when CodeOrigins is empty.
    TLineOriginRuns CodeOriginRuns;
    // Filled by Generate: the origin of every line of the text it returned.
    TLinkedLineMap LinkedLines;

    // Room for the code lines and their origins that a source of this many
    // bytes makes, taken once so that they never grow by copying. Room not
    // written takes no memory, so the estimate errs on the large side; a
    // unit that makes more still grows.
    void ReserveCode(std::size_t sourceBytes);

    // Moves CodeOrigins into CodeOriginRuns when they match the code lines
    // and no line holds a line end of its own (those are traced line by line).
    void PackCodeOrigins();

    // The unit's complete IFF source text (CR LF after every line). Adds the
    // dummy flag and the default kill board entry where needed, so it is called
    // once per unit.
    std::string Generate(const TLinkSettings& settings);
    // Frees the lists that Generate wrote into the text, once it is made;
    // LinkedLines stays.
    void ReleaseLists();

    // Starts the output of an iff unit: an "IFF" line naming the output file,
    // then SourceText with "// " before it, so the header line becomes a comment
    // and the rest of the source is the body of that block. The name is used as
    // written (with "/" as its separator), or, when outputPath is not empty, outputPath
    // followed by the name's file-name part. Each line is traced to its own
    // line of the source file (fileIndex), the "IFF" line to the header.
    void AddIffUnit(const std::string& outputName, const std::string& outputPath,
                    std::int32_t fileIndex = -1, std::int32_t headerLine = 1);
};

// IFF source text written into a list of lines, one entry per written line,
// for the lists that collect a unit's output.
class TListWriter {
public:
    explicit TListWriter(TStringList& lines) : out_(text_, [&lines](std::string_view line) { lines.emplace_back(line); }) {}
    TIffTextWriter& Out() { return out_; }

private:
    std::string text_;
    TIffTextWriter out_;
};

// Joins lines with CR LF after every line, the last one included.
std::string JoinLines(const TStringList& lines);

}  // namespace vexmar
