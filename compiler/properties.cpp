/*
 * Holds the fixed tables behind object declarations and finds their entries by keyword. Object
 * types live in a constexpr array that is scanned in order. The properties are built once, on
 * first use, into a function-local static vector, and FindProperty reaches them through a second
 * static map whose keys view the vector's own keywords. Both lookups upper-case the keyword first,
 * so matching ignores case as long as the stored keywords are upper case.
 */
#include "compiler/properties.h"

#include <array>
#include <unordered_map>

#include "platform/Paths.h"
#include "platform/Util.h"

namespace vexmar {

namespace {

// Tested in this order; the first match wins.
constexpr std::array<TObjectType, 16> kObjectTypes{{
    {"SHIP", 20, ""},
    {"CAPSHIP", 26, ""},
    {"PLAYER", 19, ""},
    {"NAVPOINT", 21, "NAVPOINT"},
    {"ABSTART", 23, "ABSTART"},
    {"ABCPOINT", 5, "ABCPOINT"},
    {"JUMPPOINT", 9, "JUMPPOINT"},
    {"HBODY", 24, "HBODY"},
    {"LIGHT", 3, "LIGHT"},
    {"ACAPMISS", 28, ""},
    {"CLUSTER", 29, ""},
    {"SYSTEM", 31, "SYSTEM"},
    {"CAMERA", 25, "PROGCAM"},
    {"DEBRSFLD", 14, "DEBRSFLD"},
    {"GHOST", 27, "GHOST"},
    {"CARGO", 22, "CARGO"},
}};

// Line templates without a comment; Text is empty because these values are read from the source.
constexpr TPropertyLine kString{TValueKind::String, ""};
constexpr TPropertyLine kLong{TValueKind::Integer, ""};
constexpr TPropertyLine kFloat{TValueKind::Float, ""};

// A program property always has exactly one line, the procedure name read from the source as a
// string.
TProperty Program(std::string_view keyword, std::uint32_t id, std::string_view comment) {
    return {keyword, id, comment, true, {kString}};
}

// The lines are stored in the given order, which is both the order the values are read in and the
// order of the chunk's lines.
TProperty Values(std::string_view keyword, std::uint32_t id, std::string_view comment,
                 std::vector<TPropertyLine> lines) {
    return {keyword, id, comment, false, std::move(lines)};
}

// In the data lines, a Fixed entry writes its Text as the value, and every other entry reads a
// value and uses Text as its comment. For example, NAVDATA makes four longs: the number read from
// the source, a fixed 0, the diameter read from the source, and a fixed 60.
std::vector<TProperty> MakeProperties() {
    // The ids of MAIN, DEATH and EVENT_0 to EVENT_7 are the name hashes of
    // "FLO_Main", "FLO_Death" and "FLO_Event0" to "FLO_Event7"; BRIEF_NAME is
    // the hash of "BriefingName", the sibling of COLOR's "BriefingData".
    return {
        Program("MAIN", 0x164A8982, "OBJ_PROP_PROG_MAIN"),
        Program("DEATH", 0x7C851FAA, "OBJ_PROP_PROG_DEATH"),
        Program("BRIEF", 0xDED3032D, "OBJ_PROP_PROG_BRIEF"),
        Program("EVENT_H", 0x3F524DD3, "OBJ_PROP_EVENTH"),
        Program("EVENT_0", 0x841E2D1E, "OBJ_PROP_EVENT0"),
        Program("EVENT_1", 0xF3191D88, "OBJ_PROP_EVENT1"),
        Program("EVENT_2", 0x6A104C32, "OBJ_PROP_EVENT2"),
        Program("EVENT_3", 0x1D177CA4, "OBJ_PROP_EVENT3"),
        Program("EVENT_4", 0x8373E907, "OBJ_PROP_EVENT4"),
        Program("EVENT_5", 0xF474D991, "OBJ_PROP_EVENT5"),
        Program("EVENT_6", 0x6D7D882B, "OBJ_PROP_EVENT6"),
        Program("EVENT_7", 0x1A7AB8BD, "OBJ_PROP_EVENT7"),
        Values("PILOT", 0xDB4529D3, "OBJ_PROP_PILOT", {kLong}),
        Values("TARGSTR", 0x12E9F423, "OBJ_PROP_TARGET_STRING", {kLong}),
        Values("NAME", 0xC0182354, "OBJ_PROP_NAME", {kLong}),
        Values("DIRECTION", 0xDB9BFB6D, "OBJ_PROP_DIRECTION", {kLong, kLong, kLong}),
        Values("LIGHTCOLOR", 0x8D4A2E9F, "OBJ_PROP_LIGHT_COLOR", {kFloat, kFloat, kFloat}),
        Values("LIGHTTYPE", 0x440950ED, "OBJ_PROP_LIGHT_TYPE", {kLong}),
        Values("LENSFLARE", 0x3915DCFD, "OBJ_PROP_LENS_FLARE", {kLong}),
        Values("BODY", 0x6C16661E, "OBJ_PROP_HBODY_OBJ", {kLong}),
        Values("RADIUS", 0x8D12CACF, "OBJ_PROP_RADIUS", {kFloat}),
        Values("ACTIONSPHERE", 0x214E3DDF, "OBJ_PROP_ACTIONSPHERE", {kLong}),
        Values("UNKNOWN2", 0x228C6B96, "OBJ_PROP_UNKNOWN2", {kFloat}),
        Values("UNKNOWN5", 0x7498C4FE, "OBJ_PROP_UNKNOWN5", {kLong, kLong, kLong}),
        Values("UNKNOWN6", 0xA1867673, "OBJ_PROP_UNKNOWN6", {kLong, kLong, kLong}),
        Values("COLOR", 0x7CD3CF30, "OBJ_PROP_BRIEF_COLOR", {kLong, kFloat, kFloat, kFloat}),
        Values("BRIEF_NAME", 0x8F034255, "OBJ_PROP_BRIEF_NAME", {kLong}),
        Values("NAVDATA", 0x7CEB526F, "OBJ_PROP_NAV_DATA",
               {{TValueKind::Integer, "number"},
                {TValueKind::Fixed, "0"},
                {TValueKind::Integer, "diameter"},
                {TValueKind::Fixed, "60"}}),
        Values("ABSDATA", 0xE2D9FD86, "OBJ_PROP_ABSTART_DATA",
               {{TValueKind::Integer, "number"},
                {TValueKind::Integer, "count"},
                {TValueKind::Fixed, "556"},
                {TValueKind::Integer, "diameter"},
                {TValueKind::Fixed, "10"},
                {TValueKind::Fixed, "22"},
                {TValueKind::Fixed, "5"}}),
        Values("ABCDATA", 0xBA4BEF19, "OBJ_PROP_ABCPOINT_DATA",
               {{TValueKind::Integer, "ABS number"}, {TValueKind::Integer, "ABCP number"}}),
    };
}

}  // namespace

// The upper-cased keyword is compared with each entry in table order, so the first match is
// returned. The pointer refers to the static array and stays valid for the whole run.
const TObjectType* FindObjectType(std::string_view keyword) {
    const std::string upper = UpperCase(keyword);
    for (const TObjectType& type : kObjectTypes)
        if (type.Keyword == upper) return &type;
    return nullptr;
}

// A view over the constexpr array; no copy is made.
std::span<const TObjectType> ObjectTypes() { return kObjectTypes; }

// The function-local static is built on the first call, and C++ makes that initialization happen
// once even across threads. Since the vector is never changed afterwards, pointers into it stay
// valid.
const std::vector<TProperty>& Properties() {
    static const std::vector<TProperty> properties = MakeProperties();
    return properties;
}

// The map is built once from Properties(); its keys view the keywords stored in that static
// vector. emplace keeps the first entry should two keywords be equal. The upper-cased temporary
// only has to live through find.
const TProperty* FindProperty(std::string_view keyword) {
    static const std::unordered_map<std::string_view, const TProperty*> byKeyword = [] {
        std::unordered_map<std::string_view, const TProperty*> map;
        for (const TProperty& p : Properties()) map.emplace(p.Keyword, &p);
        return map;
    }();
    const auto it = byKeyword.find(UpperCase(keyword));
    return it == byKeyword.end() ? nullptr : it->second;
}

// For example, 0x164A8982 becomes "$164A8982", the form the chunk ids take in the linked text.
std::string ChunkIdText(std::uint32_t id) {
    std::string text = "$";
    return text.append(HexText(id, 8));
}

}  // namespace vexmar
