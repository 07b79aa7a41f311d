#include "compiler/CompData.h"

#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string_view>

#include "compiler/SymbolTable.h"
#include "platform/Paths.h"

namespace vexmar {

namespace {

constexpr std::string_view kEol = "\r\n";
constexpr std::string_view kDummyFlag = "must_have_at_least_one_flag";
constexpr int kObjectiveLineCount = 12;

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

std::string Decimal(long long value) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    (void)ec;
    return std::string(buf, end);
}

// Appends one line made of the given pieces.
void Put(std::string& out, std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts) out.append(part);
    out.append(kEol);
}

// Line ends in a piece, counted as SplitLines counts them.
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
// of the lines put next.
struct TLinkedText {
    std::string Text;
    TLineOrigins Origins;
    TLineOrigin Current;

    void Append(TLinkedText&& other) {
        Text += other.Text;
        Origins.insert(Origins.end(), other.Origins.begin(), other.Origins.end());
    }
};

void Put(TLinkedText& out, std::initializer_list<std::string_view> parts) {
    std::size_t lines = 1;
    for (std::string_view part : parts) {
        out.Text.append(part);
        lines += CountLineEnds(part);
    }
    out.Text.append(kEol);
    for (std::size_t i = 0; i < lines; ++i)
        out.Origins.push_back({out.Current.FileIndex, out.Current.Line + static_cast<std::int32_t>(i),
                               i == 0 ? out.Current.Column : 0});
}

void PutAll(TLinkedText& out, std::string_view prefix, const TStringList& lines) {
    for (const std::string& line : lines) Put(out, {prefix, line});
}

// The lines with their own origins, where the origins match them.
void PutAll(TLinkedText& out, std::string_view prefix, const TStringList& lines, const TLineOrigins& origins) {
    if (origins.size() != lines.size()) return PutAll(out, prefix, lines);
    const TLineOrigin header = out.Current;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out.Current = origins[i];
        Put(out, {prefix, lines[i]});
    }
    out.Current = header;
}

std::string FileName(const TLinkSettings& settings, std::string_view extension) {
    return settings.OutputPath + settings.UnitName + std::string(extension);
}

void VersionChunk(TLinkedText& out) {
    Put(out, {"    CHUNK \"VERS\""});
    Put(out, {"    {"});
    Put(out, {"      byte[4] 2, 1, 0, 1"});
    Put(out, {"      long 361"});
    Put(out, {"      long 1"});
    Put(out, {"      long 1"});
    Put(out, {"      long 1"});
    Put(out, {"      long 0"});
    Put(out, {"      long 0"});
    Put(out, {"    }"});
}

// One property form of a property list holding a single chunk and value.
void Property(TLinkedText& out, std::string_view chunk, std::string_view value) {
    Put(out, {"      FORM \"PROP\""});
    Put(out, {"      {"});
    Put(out, {"        CHUNK ", chunk});
    Put(out, {"        {"});
    Put(out, {"          ", value});
    Put(out, {"        }"});
    Put(out, {"      }"});
}

void TypeProperty(TLinkedText& out, std::string_view type) {
    Property(out, "$56A0F92F // OBJ_PROP_TYPE", "long " + std::string(type));
}

void FlagChunk(TCompData& data, const TLinkSettings& settings, TLinkedText& out) {
    if (data.FlagList.empty()) {
        data.FlagList.emplace_back(kDummyFlag);
        data.NameList.emplace_back(kDummyFlag);
    }
    Put(out, {"    CHUNK \"FLGS\""});
    Put(out, {"    {"});
    for (const std::string& flag : data.FlagList) {
        std::int32_t value = settings.FlagValue ? settings.FlagValue(flag) : 0;
        Put(out, {"      crc32 ", flag});
        Put(out, {"      long $EB1003A3"});
        Put(out, {"      long ", Decimal(value)});
    }
    Put(out, {"    }"});
}

void FunctionChunk(const TCompData& data, TLinkedText& out) {
    Put(out, {"    CHUNK \"FUNC\""});
    Put(out, {"    {"});
    Put(out, {"      WCP_ASM"});
    Put(out, {"      {"});
    PutAll(out, "        ", data.CodeLines, data.CodeOrigins);
    Put(out, {"      }"});
    Put(out, {"    }"});
}

void ObjectForm(const TCompData& data, TLinkedText& out) {
    Put(out, {"      FORM \"OBJS\""});
    Put(out, {"      {"});
    PutAll(out, "        ", data.ObjectLines, data.ObjectOrigins);
    Put(out, {"      }"});
}

void SectorForm(const TCompData& data, const TLinkSettings& settings, TLinkedText& out) {
    Put(out, {"    FORM \"SCTR\""});
    Put(out, {"    {"});
    Put(out, {"      CHUNK \"ID__\""});
    Put(out, {"      {"});
    Put(out, {"        cstring \"", settings.SectorName, "\""});
    Put(out, {"      }"});
    ObjectForm(data, out);
    Put(out, {"    }"});
}

void RoomForms(const TLinkSettings& settings, TLinkedText& out) {
    if (!settings.Rooms) return;
    for (const std::string& room : *settings.Rooms) {
        Put(out, {"    FORM \"ROOM\""});
        Put(out, {"    {"});
        Put(out, {"      CHUNK \"ID__\""});
        Put(out, {"      {"});
        Put(out, {"        cstring \"", room, "\""});
        Put(out, {"      }"});
        Put(out, {"    }"});
    }
}

void MissionBlock(TCompData& data, const TLinkSettings& settings, TLinkedText& out) {
    Put(out, {"IFF \"", FileName(settings, ".mis"), "\""});
    Put(out, {"{"});
    Put(out, {"  FORM \"MISN\""});
    Put(out, {"  {"});
    VersionChunk(out);
    Put(out, {"    FORM \"PLST\""});
    Put(out, {"    {"});
    TypeProperty(out, "16");
    if (!data.GfProc.empty()) Property(out, "$59F32AC2", "cstring \"" + data.GfProc + "\"");
    if (!data.MainProc.empty()) Property(out, "$164A8982", "cstring \"" + data.MainProc + "\"");
    TypeProperty(out, "16");
    Put(out, {"    }"});
    FlagChunk(data, settings, out);
    FunctionChunk(data, out);
    SectorForm(data, settings, out);
    RoomForms(settings, out);
    Put(out, {"  }"});
}

void SectorBlock(const TCompData& data, const TLinkSettings& settings, TLinkedText& out) {
    Put(out, {"IFF \"", FileName(settings, ".sec"), "\""});
    Put(out, {"{"});
    Put(out, {"  FORM \"MED_\""});
    Put(out, {"  {"});
    Put(out, {"    CHUNK \"VERS\""});
    Put(out, {"    {"});
    Put(out, {"      long 92417"});
    Put(out, {"      long 256"});
    Put(out, {"      long 256"});
    Put(out, {"      long 256"});
    Put(out, {"      long 0"});
    Put(out, {"      long 0"});
    Put(out, {"    }"});
    Put(out, {"    FORM \"PLST\""});
    Put(out, {"    {"});
    TypeProperty(out, "30");
    Property(out, "$A971779D // OBJ_PROP_SPACE_BACKGROUND", "long " + Decimal(settings.Background));
    Put(out, {"    }"});
    ObjectForm(data, out);
    Put(out, {"  }"});
}

void SeriesBlock(TCompData& data, const TLinkSettings& settings, TLinkedText& out) {
    Put(out, {"IFF \"", FileName(settings, ".srs"), "\""});
    Put(out, {"{"});
    Put(out, {"  FORM \"SERS\""});
    Put(out, {"  {"});
    VersionChunk(out);
    Put(out, {"    FORM \"PLST\""});
    Put(out, {"    {"});
    Property(out, "$164A8982", "cstring \"MCP\"");
    Put(out, {"    }"});
    FlagChunk(data, settings, out);
    FunctionChunk(data, out);
    Put(out, {"  }"});
}

// Closes the IFF block that the mission, sector or series block opened.
void EditorBlock(const TCompData& data, TLinkedText& out) {
    Put(out, {"  FORM \"EDTR\""});
    Put(out, {"  {"});
    Put(out, {"    CHUNK \"CRCS\""});
    Put(out, {"    {"});
    Put(out, {"      long ", Decimal(static_cast<long long>(data.NameList.size()))});
    PutAll(out, "      crc32 ", data.NameList);
    PutAll(out, "      cstring ", data.NameList);
    Put(out, {"    }"});
    Put(out, {"  }"});
    Put(out, {"}"});
}

void PilotLists(TLinkedText& out) {
    Put(out, {"    FORM \"PLTS\""});
    Put(out, {"    {"});
    for (const TSquadron& squadron : kSquadrons) {
        Put(out, {"      CHUNK \"SQDN\""});
        Put(out, {"      {"});
        Put(out, {"        long ", Decimal(squadron.Number)});
        for (int pilot : squadron.Pilots) Put(out, {"        long ", Decimal(pilot)});
        Put(out, {"      }"});
    }
    Put(out, {"    }"});
}

void KillBoardForm(const TLinkSettings& settings, TLinkedText& out) {
    TStringList own;
    TStringList& board = settings.KillBoard ? *settings.KillBoard : own;
    if (board.empty()) board.emplace_back("1");
    Put(out, {"    FORM \"KLBD\""});
    Put(out, {"    {"});
    Put(out, {"      CHUNK \"PLST\""});
    Put(out, {"      {"});
    PutAll(out, "        long ", board);
    Put(out, {"      }"});
    Put(out, {"    }"});
}

void ObjectivesBlock(const TCompData& data, const TLinkSettings& settings, TLinkedText& out) {
    if (data.ObjectiveLines.empty()) return;
    const auto count = static_cast<long long>(data.ObjectiveLines.size() / kObjectiveLineCount);
    Put(out, {"IFF \"", FileName(settings, ".iff"), "\""});
    Put(out, {"{"});
    Put(out, {"  FORM \"MISN\""});
    Put(out, {"  {"});
    Put(out, {"    CHUNK \"NAME\""});
    Put(out, {"    {"});
    Put(out, {"      long ", Decimal(settings.MissionNameId)});
    Put(out, {"    }"});
    Put(out, {"    FORM \"MOBJ\""});
    Put(out, {"    {"});
    Put(out, {"      CHUNK \"NUMO\""});
    Put(out, {"      {"});
    Put(out, {"        long ", Decimal(count)});
    Put(out, {"      }"});
    PutAll(out, "      ", data.ObjectiveLines, data.ObjectiveOrigins);
    Put(out, {"    }"});
    PilotLists(out);
    KillBoardForm(settings, out);
    Put(out, {"  }"});
    Put(out, {"}"});
}

}  // namespace

std::string TCompData::Generate(const TLinkSettings& settings) {
    TLinkedText text;
    text.Current = settings.Header;
    switch (settings.UnitKind) {
    case ukMission:
        MissionBlock(*this, settings, text);  // first: it may add the dummy flag name
        EditorBlock(*this, text);
        ObjectivesBlock(*this, settings, text);
        break;
    case ukSector:
        SectorBlock(*this, settings, text);
        EditorBlock(*this, text);
        break;
    case ukSeries: {
        TLinkedText editor;
        editor.Current = settings.Header;
        EditorBlock(*this, editor);  // first: a series' name table omits the dummy flag
        SeriesBlock(*this, settings, text);
        text.Append(std::move(editor));
        break;
    }
    case ukUnit:
    case ukIff:
    case ukProject:
        break;
    default:
        if (settings.Error) settings.Error("unknown unit type: " + Decimal(settings.UnitKind));
        break;
    }
    PutAll(text, "", ExtraText, ExtraOrigins);
    LinkedLines.Origins = std::move(text.Origins);
    return std::move(text.Text);
}

void TCompData::AddIffUnit(const std::string& outputName, const std::string& outputPath,
                           std::int32_t fileIndex, std::int32_t headerLine) {
    std::string name = outputPath.empty() ? NormalizeSeparators(outputName)
                                          : outputPath + ExtractFileName(outputName);
    if (ExtraOrigins.size() != ExtraText.size()) ExtraOrigins.resize(ExtraText.size());
    ExtraText.push_back("IFF \"" + name + "\"");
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

TStringList SplitLines(const std::string& text) {
    TStringList lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    return lines;
}

}  // namespace vexmar
