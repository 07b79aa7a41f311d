// The tables behind object declarations: the object types with their type
// numbers and TYPE texts, and the properties with their chunk ids, comments
// and the lines their values become.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vexmar {

// Chunk id of the type property that every object gets (the name hash of
// "_ObjType_DO_NOT_MODIFY").
inline constexpr std::uint32_t kObjPropTypeId = 0x56A0F92F;

struct TObjectType {
    std::string_view Keyword;  // upper case
    std::int32_t Number;
    // The fixed TYPE text; empty for the types that take their OBJ string.
    std::string_view FixedText;
};

// The type whose keyword matches without regard to case; nullptr when none.
const TObjectType* FindObjectType(std::string_view keyword);
// All object types, in the order they are tested.
std::span<const TObjectType> ObjectTypes();

// How one line of a property chunk is made.
enum class TValueKind : std::uint8_t {
    Fixed,    // a long of the value Text
    Integer,  // a long read from the source
    Float,    // a float read from the source
    String,   // a cstring read from the source
};

struct TPropertyLine {
    TValueKind Kind;
    // Fixed: the value; the others: the comment after the value, if any.
    std::string_view Text;
};

struct TProperty {
    std::string_view Keyword;  // upper case
    std::uint32_t Id;
    std::string_view Comment;
    // A program property names a script procedure, which it declares.
    bool IsProgram;
    std::vector<TPropertyLine> Lines;  // in chunk order; values are read in this order
};

// The property whose keyword matches without regard to case; nullptr when none.
const TProperty* FindProperty(std::string_view keyword);
// All properties, in table order.
const std::vector<TProperty>& Properties();

// "$" and the id as 8 upper-case hex digits.
std::string ChunkIdText(std::uint32_t id);

}  // namespace vexmar
