// The scene of a mission or sector: the objects it places in space, with their
// types, coordinates and properties. It is read either from a compiler's symbol
// snapshot (a unit being written) or from the OBJ_ forms of a binary file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexmar {

class TSymbolTable;

struct TSceneProperty {
    std::string Keyword;              // as in the property table; "$XXXXXXXX" for an unknown chunk id
    std::vector<std::string> Values;  // the values, fixed numbers left out
};

struct TSceneObject {
    std::string Name;         // the identifier (a source) or the game name (a binary file)
    std::string GameName;     // the name the game knows: the `as` name, a resolved hash or "$XXXXXXXX"
    std::string TypeKeyword;  // "NAVPOINT", "SHIP", ...; empty when the type is not known
    std::int32_t TypeNumber = 0;
    std::string TypeText;     // the TYPE chunk's text (the model for ships)
    std::array<std::string, 3> CoordText;  // x, y, z as written or as stored
    std::array<double, 3> Position{};      // valid only when Placed
    bool Placed = false;                   // all three coordinates are numbers
    std::vector<TSceneProperty> Properties;
    std::string File;  // declaring source file; empty for a binary file
    int Line = 0;      // declaring line; 0 for a binary file

    const TSceneProperty* Property(std::string_view keyword) const;
    // A nav point's or an ABSTART's diameter, when it has a positive one.
    std::optional<double> Diameter() const;
};

struct TScene {
    std::vector<TSceneObject> Objects;
    // Objects that cannot be placed and parts of a file that cannot be read,
    // one line each.
    std::vector<std::string> Problems;
};

// The objects of the snapshot's full object declarations.
TScene SceneFromSymbols(const TSymbolTable& symbols);
// The objects of a binary mission or sector file. A damaged container raises
// EIffReader; damaged object forms are reported in Problems.
TScene SceneFromIff(std::string_view data);
TScene SceneFromFile(const std::string& fileName);

// "NAVPOINT", or "type 42" for a type number that no keyword has.
std::string TypeName(const TSceneObject& object);
// Name, type, coordinates and properties on lines of their own.
std::string DescribeObject(const TSceneObject& object);
// A float as the shortest text that reads back as the same float.
std::string FloatText(float value);

}  // namespace vexmar
