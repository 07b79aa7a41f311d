#include "compiler/CompData.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string_view>

#include "compiler/SymbolTable.h"
#include "compiler/properties.h"
#include "iffsource/IffTextWriter.h"
#include "platform/Paths.h"

namespace vexmar {

namespace {

constexpr std::string_view kEol = "\r\n";
constexpr std::string_view kDummyFlag = "must_have_at_least_one_flag";
constexpr int kObjectiveLineCount = 12;
// The second value of every flag in the FLGS chunk.
constexpr std::uint32_t kFlagMarker = 0xEB1003A3;
// Property chunk ids of the property lists.
constexpr std::uint32_t kGfProcId = 0x59F32AC2;
constexpr std::uint32_t kMainProcId = 0x164A8982;
constexpr std::uint32_t kBackgroundId = 0xA971779D;

// Fixed pilot lists of the objectives file: squadron number, then its pilots.
struct TSquadron {
    int Number;
    std::initializer_list<int> Pilots;
};

const TSquadron kSquadrons[] = {
    {2, {1,  4,  6,  10, 12, 13, 16, 22, 27,  29,  31,  33,  34,  36,  41,  42,  43,
         44, 45, 48, 52, 56, 57, 61, 62, 65,  70,  71,  138, 139, 141, 145, 146, 148}},
    {1, {}},
    {4, {107, 108, 109, 110, 112, 113, 114, 115, 116}},
};

// Appends one line made of the given pieces.
void Put(std::string& out, std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts) out.append(part);
    out.append(kEol);
}

// Line ends in a line, counted as SplitLines counts them.
std::size_t CountLineEnds(std::string_view s) {
    std::size_t ends = 0;
    // A plain loop: find_first_of would search the set of two once per character.
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\r' && s[i] != '\n') continue;
        ++ends;
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
    }
    return ends;
}

// The linked text with the origin of each of its lines; Current is the origin
// of the lines written next. A written line that holds line ends of its own
// stands for several lines of the text, the first at Current's column.
class TLinkedText {
public:
    TLinkedText() : Out(Text, [this](std::string_view line) {
                        if (!listed_) Trace(Current, line);
                    }) {}

    std::string Text;
    TLineOriginRuns Origins;
    TLineOrigin Current;
    TIffTextWriter Out;

    // Writes the lines of a list, each traced to its origin, or to Current
    // when the origins do not match the lines.
    template <class TList>
    void PutAll(const TList& lines, const TLineOrigins& origins) {
        const bool own = origins.size() == lines.size();
        listed_ = true;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            Out.Line(lines[i]);
            Trace(own ? origins[i] : Current, lines[i]);
        }
        listed_ = false;
    }
    // The code lines: as a rule none holds a line end of its own, which one
    // look at the whole list tells, and each is then one line of the text.
    void PutAll(const TCodeList& lines, const TLineOrigins& origins, const TLineOriginRuns& packed) {
        if (lines.HasLineEnd()) return PutAll<TCodeList>(lines, origins);
        Out.UntoldLines(lines, lines.TextSize());
        if (origins.size() == lines.size())
            for (const TLineOrigin& origin : origins) Origins.push_back(origin);
        else if (origins.empty() && packed.size() == lines.size())
            packed.AppendTo(Origins);
        else
            for (std::size_t i = 0; i < lines.size(); ++i) Origins.push_back(Current);
    }

private:
    void Trace(const TLineOrigin& origin, std::string_view line) {
        if (!HasLineEnd(line)) return Origins.push_back(origin);
        const std::size_t lines = 1 + CountLineEnds(line);
        for (std::size_t i = 0; i < lines; ++i)
            Origins.push_back({origin.FileIndex, origin.Line + static_cast<std::int32_t>(i),
                               i == 0 ? origin.Column : 0});
    }
    // A plain test of each character: most lines hold no line end, and the
    // code lines are many.
    static bool HasLineEnd(std::string_view s) {
        for (const char c : s)
            if (static_cast<unsigned char>(c) <= '\r' && (c == '\r' || c == '\n')) return true;
        return false;
    }

    bool listed_ = false;  // the lines written come from PutAll, which traces them
};

template <class TList>
void PutAll(TLinkedText& out, const TList& lines, const TLineOrigins& origins) { out.PutAll(lines, origins); }

void OpenFile(TIffTextWriter& out, const TLinkSettings& settings, std::string_view extension) {
    out.OpenIff(settings.OutputPath + settings.UnitName + std::string(extension));
}

void VersionChunk(TIffTextWriter& out) {
    out.OpenChunk("VERS");
    out.Value("byte[4]", "2, 1, 0, 1");
    out.Long(361);
    out.Long(1);
    out.Long(1);
    out.Long(1);
    out.Long(0);
    out.Long(0);
    out.Close();
}

// One property form of a property list holding a single chunk and value.
void Property(TIffTextWriter& out, std::uint32_t id, std::string_view comment, std::int32_t value) {
    out.OpenForm("PROP");
    out.OpenChunk(id, comment);
    out.Long(value);
    out.Close();
    out.Close();
}

void Property(TIffTextWriter& out, std::uint32_t id, std::string_view text) {
    out.OpenForm("PROP");
    out.OpenChunk(id);
    out.CString(text);
    out.Close();
    out.Close();
}

void TypeProperty(TIffTextWriter& out, std::int32_t type) { Property(out, kObjPropTypeId, "OBJ_PROP_TYPE", type); }

void FlagChunk(TCompData& data, const TLinkSettings& settings, TIffTextWriter& out) {
    if (data.FlagList.empty()) {
        data.FlagList.emplace_back(kDummyFlag);
        data.NameList.emplace_back(kDummyFlag);
    }
    out.OpenChunk("FLGS");
    for (const std::string& flag : data.FlagList) {
        std::int32_t value = settings.FlagValue ? settings.FlagValue(flag) : 0;
        out.Value("crc32", flag);
        out.HexLong(kFlagMarker);
        out.Long(value);
    }
    out.Close();
}

void FunctionChunk(const TCompData& data, TLinkedText& out) {
    out.Out.OpenChunk("FUNC");
    out.Out.OpenAsm();
    out.PutAll(data.CodeLines, data.CodeOrigins, data.CodeOriginRuns);
    out.Out.Close();
    out.Out.Close();
}

void ObjectForm(const TCompData& data, TLinkedText& out) {
    out.Out.OpenForm("OBJS");
    PutAll(out, data.ObjectLines, data.ObjectOrigins);
    out.Out.Close();
}

// A form holding the one chunk ID__ with a name.
void IdForm(TIffTextWriter& out, std::string_view form, std::string_view name) {
    out.OpenForm(form);
    out.OpenChunk("ID__");
    out.CString(name);
    out.Close();
}

void SectorForm(const TCompData& data, const TLinkSettings& settings, TLinkedText& out) {
    IdForm(out.Out, "SCTR", settings.SectorName);
    ObjectForm(data, out);
    out.Out.Close();
}

void RoomForms(const TLinkSettings& settings, TIffTextWriter& out) {
    if (!settings.Rooms) return;
    for (const std::string& room : *settings.Rooms) {
        IdForm(out, "ROOM", room);
        out.Close();
    }
}

void MissionBlock(TCompData& data, const TLinkSettings& settings, TLinkedText& text) {
    TIffTextWriter& out = text.Out;
    OpenFile(out, settings, ".mis");
    out.OpenForm("MISN");
    VersionChunk(out);
    out.OpenForm("PLST");
    TypeProperty(out, 16);
    if (!data.GfProc.empty()) Property(out, kGfProcId, data.GfProc);
    if (!data.MainProc.empty()) Property(out, kMainProcId, data.MainProc);
    TypeProperty(out, 16);
    out.Close();
    FlagChunk(data, settings, out);
    FunctionChunk(data, text);
    SectorForm(data, settings, text);
    RoomForms(settings, out);
    out.Close();
}

void SectorBlock(const TCompData& data, const TLinkSettings& settings, TLinkedText& text) {
    TIffTextWriter& out = text.Out;
    OpenFile(out, settings, ".sec");
    out.OpenForm("MED_");
    out.OpenChunk("VERS");
    out.Long(92417);
    out.Long(256);
    out.Long(256);
    out.Long(256);
    out.Long(0);
    out.Long(0);
    out.Close();
    out.OpenForm("PLST");
    TypeProperty(out, 30);
    Property(out, kBackgroundId, "OBJ_PROP_SPACE_BACKGROUND", settings.Background);
    out.Close();
    out.Indent();  // the object form stands where it stands in a mission's SCTR form
    ObjectForm(data, text);
    out.Outdent();
    out.Close();
}

void SeriesBlock(TCompData& data, const TLinkSettings& settings, TLinkedText& text) {
    TIffTextWriter& out = text.Out;
    OpenFile(out, settings, ".srs");
    out.OpenForm("SERS");
    VersionChunk(out);
    out.OpenForm("PLST");
    Property(out, kMainProcId, "MCP");
    out.Close();
    FlagChunk(data, settings, out);
    FunctionChunk(data, text);
    out.Close();
}

// The first `names` entries of NameList. Closes the IFF block that the
// mission, sector or series block opened.
void EditorBlock(const TCompData& data, std::size_t names, TIffTextWriter& out) {
    const auto listed = data.NameList.begin() + static_cast<std::ptrdiff_t>(names);
    out.OpenForm("EDTR");
    out.OpenChunk("CRCS");
    out.Long(static_cast<std::int64_t>(names));
    for (auto name = data.NameList.begin(); name != listed; ++name) out.Value("crc32", *name);
    for (auto name = data.NameList.begin(); name != listed; ++name) out.Value("cstring", *name);
    out.Close();
    out.Close();
    out.Close();
}

void PilotLists(TIffTextWriter& out) {
    out.OpenForm("PLTS");
    for (const TSquadron& squadron : kSquadrons) {
        out.OpenChunk("SQDN");
        out.Long(squadron.Number);
        for (int pilot : squadron.Pilots) out.Long(pilot);
        out.Close();
    }
    out.Close();
}

void KillBoardForm(const TLinkSettings& settings, TIffTextWriter& out) {
    TStringList own;
    TStringList& board = settings.KillBoard ? *settings.KillBoard : own;
    if (board.empty()) board.emplace_back("1");
    out.OpenForm("KLBD");
    out.OpenChunk("PLST");
    for (const std::string& entry : board) out.Value("long", entry);
    out.Close();
    out.Close();
}

void ObjectivesBlock(const TCompData& data, const TLinkSettings& settings, TLinkedText& text) {
    if (data.ObjectiveLines.empty()) return;
    TIffTextWriter& out = text.Out;
    OpenFile(out, settings, ".iff");
    out.OpenForm("MISN");
    out.OpenChunk("NAME");
    out.Long(settings.MissionNameId);
    out.Close();
    out.OpenForm("MOBJ");
    out.OpenChunk("NUMO");
    out.Long(static_cast<std::int64_t>(data.ObjectiveLines.size() / kObjectiveLineCount));
    out.Close();
    PutAll(text, data.ObjectiveLines, data.ObjectiveOrigins);
    out.Close();
    PilotLists(out);
    KillBoardForm(settings, out);
    out.Close();
    out.Close();
}

// Room for the linked text, so that it does not grow by copying:
// the lists' lines with their indentation and line ends, the name table's
// two lines a name, and the templates.
void Reserve(const TCompData& data, TLinkedText& text) {
    constexpr std::size_t kLineFrame = 12, kNameLine = 32, kTemplates = 8192;
    std::size_t size = kTemplates;
    size += data.CodeLines.TextSize() + data.CodeLines.size() * kLineFrame;
    for (const TStringList* list : {&data.ObjectLines, &data.ObjectiveLines, &data.ExtraText}) {
        for (const std::string& line : *list) size += line.size();
        size += list->size() * kLineFrame;
    }
    for (const TStringList* list : {&data.NameList, &data.FlagList}) {
        for (const std::string& name : *list) size += 2 * (name.size() + kNameLine);
    }
    text.Text.reserve(size);
}

}  // namespace

std::string TCompData::Generate(const TLinkSettings& settings) {
    TLinkedText text;
    Reserve(*this, text);
    text.Current = settings.Header;
    switch (settings.UnitKind) {
    case ukMission:
        MissionBlock(*this, settings, text);  // first: it may add the dummy flag name
        EditorBlock(*this, NameList.size(), text.Out);
        ObjectivesBlock(*this, settings, text);
        break;
    case ukSector:
        SectorBlock(*this, settings, text);
        EditorBlock(*this, NameList.size(), text.Out);
        break;
    case ukSeries: {
        const std::size_t names = NameList.size();  // a series' name table omits the dummy flag
        SeriesBlock(*this, settings, text);
        EditorBlock(*this, names, text.Out);
        break;
    }
    case ukUnit:
    case ukIff:
    case ukProject:
        break;
    default:
        if (settings.Error) settings.Error("unknown unit type: " + std::to_string(settings.UnitKind));
        break;
    }
    PutAll(text, ExtraText, ExtraOrigins);
    LinkedLines.Origins = std::move(text.Origins);
    return std::move(text.Text);
}

void TCompData::ReserveCode(std::size_t sourceBytes) {
    // A unit of statements makes about one code line for every three bytes
    // of its source, and five bytes of line text for each byte: room for
    // more than that costs nothing until it is written.
    constexpr std::size_t kLinesPerByte = 1, kTextPerByte = 8;
    const std::size_t lines = CodeLines.size() + sourceBytes * kLinesPerByte;
    constexpr std::size_t kMostText = UINT32_MAX;  // what a code list holds
    CodeLines.reserve(lines, std::min(CodeLines.TextSize() + sourceBytes * kTextPerByte, kMostText));
    if (CodeOrigins.size() == CodeLines.size()) CodeOrigins.reserve(lines);
}

void TCompData::PackCodeOrigins() {
    if (CodeOrigins.size() != CodeLines.size() || CodeLines.HasLineEnd()) return;
    CodeOriginRuns = {};
    for (const TLineOrigin& origin : CodeOrigins) CodeOriginRuns.push_back(origin);
    TLineOrigins().swap(CodeOrigins);
}

void TCompData::ReleaseLists() {
    CodeLines.Release();
    CodeOriginRuns = {};
    for (TStringList* list : {&NameList, &FlagList, &ObjectLines, &ObjectiveLines, &ExtraText})
        TStringList().swap(*list);
    for (TLineOrigins* origins : {&CodeOrigins, &ObjectOrigins, &ObjectiveOrigins, &ExtraOrigins})
        TLineOrigins().swap(*origins);
}

void TCompData::AddIffUnit(const std::string& outputName, const std::string& outputPath,
                           std::int32_t fileIndex, std::int32_t headerLine) {
    std::string name = outputPath.empty() ? NormalizeSeparators(outputName)
                                          : outputPath + ExtractFileName(outputName);
    if (ExtraOrigins.size() != ExtraText.size()) ExtraOrigins.resize(ExtraText.size());
    TListWriter(ExtraText).Out().IffHeader(name);
    ExtraOrigins.push_back({fileIndex, headerLine});
    TStringList source = SplitLines("// " + SourceText);
    for (std::size_t i = 0; i < source.size(); ++i)
        ExtraOrigins.push_back({fileIndex, static_cast<std::int32_t>(i + 1), i == 0 ? 0 : TLineOrigin::kSameColumns});
    ExtraText.insert(ExtraText.end(), std::make_move_iterator(source.begin()),
                     std::make_move_iterator(source.end()));
}

bool TLinkedLineMap::Find(std::int32_t linkedLine, std::int32_t column, std::string& file, std::int32_t& line,
                          std::int32_t& sourceColumn) const {
    if (linkedLine < 1 || static_cast<std::size_t>(linkedLine) > Origins.size()) return false;
    const TLineOrigin& origin = Origins[static_cast<std::size_t>(linkedLine) - 1];
    file = FileNames().At(origin.FileIndex);
    line = origin.Line;
    sourceColumn = origin.Column == TLineOrigin::kSameColumns ? column : origin.Column;
    return !file.empty() && line > 0;
}

std::string JoinLines(const TStringList& lines) {
    std::size_t size = 0;
    for (const std::string& line : lines) size += line.size() + kEol.size();
    std::string text;
    text.reserve(size);
    for (const std::string& line : lines) Put(text, {line});
    return text;
}

}  // namespace vexmar
