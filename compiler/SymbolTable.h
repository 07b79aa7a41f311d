// Every name the script compiler knows while it compiles a unit and the units it
// includes: variables of every storage class, constants, functions, objects,
// objectives, string files and the temporaries of expression evaluation.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vexmar {

// Kind codes of a symbol; the numbers are read by the IDE's symbol list and
// appear in the internal error messages.
enum TSymbolKind : std::int32_t {
    skGlobalVariable = 0,
    skLocalVariable = 1,
    skParameter = 2,
    skGlobalConstant = 3,
    skLocalConstant = 4,
    skWcpFunction = 5,
    skUserFunction = 6,
    skObject = 7,
    skObjective = 8,
    skExternalVariable = 9,
    skStringFile = 10,
    skStackTemporary = 100,
    skStaticVariable = 166,
};

// What one full object declaration placed in space, kept beside the symbols so
// that a snapshot of the table also holds the unit's scene.
struct TObjectProperty {
    std::string Keyword;              // upper case, as in the property table
    std::vector<std::string> Values;  // the values read, after constant substitution
};
struct TObjectDecl {
    std::string Name;         // the identifier as written
    std::string GameName;     // the `as` name, else the identifier
    std::string TypeKeyword;  // upper case; empty when the type was not known
    std::int32_t TypeNumber = 0;
    std::string TypeText;     // the TYPE chunk's text
    std::string X, Y, Z;      // the coordinates as written (they are not checked)
    std::vector<TObjectProperty> Properties;  // in source order
    std::int32_t FileIndex = 0;
    std::int32_t Line = 0;
};

// Initial value of a local that gets no initialising instruction.
inline constexpr std::int32_t kUninitialized = 0x0F00AAFF;

struct TSymbol {
    std::string Name;         // upper case; the key
    std::int32_t Kind = 0;
    std::int32_t ParamCount = 0;
    std::int32_t FileIndex = 0;
    std::int32_t Line = 0;
    std::string Text;         // storage name, value, name as written or file name
    std::int32_t Register = 0;
    std::int32_t Value = 0;
};

// True for the kinds that live only until the next function declaration.
bool IsLocalKind(std::int32_t kind);

// The key of a name in the table: the name hash of the name upper-cased,
// found without making the upper-cased copy.
std::uint32_t SymbolKey(std::string_view name);

// The process-wide list of source file names that symbols refer to.
class TFileNames {
public:
    // Index of the name, added at the end when new; -1 for an empty name.
    // Names are compared without regard to case.
    int Intern(const std::string& name);
    // The name at an index; empty when out of range.
    std::string At(int index) const;
    int Count() const;

private:
    std::vector<std::string> names_;
    std::unordered_map<std::string, int> index_;  // upper-case name -> index
};
TFileNames& FileNames();

class TSymbolTable {
public:
    TSymbolTable() = default;
    // A snapshot: copies of all records in order, with no error reporter.
    TSymbolTable(const TSymbolTable& other);
    TSymbolTable& operator=(const TSymbolTable&) = delete;

    // Receives "identifier ... redeclared"; the compiler that uses the table
    // sets it (and may raise from it).
    std::function<void(const std::string&)> OnError;

    // Stores the record at the end; a name already present is reported as
    // redeclared, and the record is stored all the same. True when the name
    // was present.
    bool Add(TSymbol symbol);
    // Position of the first symbol whose key matches, or -1. The name is
    // hashed as given (the caller passes it upper-cased).
    int IndexOf(std::string_view name) const;
    // As IndexOf, the name in any case.
    int IndexOfName(std::string_view name) const { return PositionOfKey(SymbolKey(name)); }
    // The name in any case; nullptr when unknown. `Name` and `Kind` of a
    // stored record are fixed: change the other fields only. The pointer
    // stays valid until a symbol is added or removed.
    TSymbol* Find(std::string_view name);
    const TSymbol* Find(std::string_view name) const;
    bool Lookup(std::string_view name, TSymbol& out) const;
    bool GetAt(int index, TSymbol& out) const;
    TSymbol& RefAt(int index);
    const TSymbol& RefAt(int index) const;
    void Remove(std::string_view name);
    void RemoveAt(int index);
    int CountKind(std::int32_t kind) const;
    // Drops local variables, parameters, local constants, stack temporaries
    // and static variables, keeping the order of the rest.
    void ClearLocals();
    int Count() const { return static_cast<int>(records_.size()); }
    // Room for about this many more symbols, so that a large unit does not
    // grow the table a step at a time, each step copying every record.
    void Reserve(std::size_t symbols);
    // No symbol before this position has a local kind: the locals of the
    // function being compiled are found from here on without a full scan.
    int FirstLocalIndex() const {
        return static_cast<int>(firstLocal_ < records_.size() ? firstLocal_ : records_.size());
    }

    // Symbols whose `Text` contains the fragment, both compared upper-cased.
    int CountMatches(const std::string& fragment, std::string& last) const;
    int ListMatches(const std::string& fragment, std::vector<std::string>& list) const;

    // The full object declarations of the unit and the units it includes, in
    // the order they were compiled.
    std::vector<TObjectDecl> Objects;

private:
    struct TEntry {
        TSymbol Symbol;
        std::uint32_t Key;
        std::int32_t Kind;    // kind at Add, for the bookkeeping
        std::uint64_t Serial; // increasing in table order
    };
    // One key of the index: the serial of the first record with that key.
    struct TSlot {
        std::uint32_t Key = 0;
        bool Used = false;
        std::uint64_t First = 0;
    };
    int PositionOfKey(std::uint32_t key) const;
    // The slot of a key, or nullptr.
    const TSlot* Slot(std::uint32_t key) const;
    void Index(std::uint32_t key, std::uint64_t serial);
    void Unindex(std::uint32_t key, std::uint64_t serial);
    void EraseSlot(std::size_t at);
    // Records the positions of the records from `from` on, after a removal.
    void Renumber(std::size_t from);
    // The place of a designed kind's count in kindCounts_, or -1 for a kind
    // counted in otherKindCounts_.
    static int KindSlot(std::int32_t kind);
    int& KindCount(std::int32_t kind);
    void Forget(const TEntry& entry);

    std::vector<TEntry> records_;
    // Key -> first serial, open addressing with linear probing; the slot
    // count is a power of two, at most half of them used. Lookups are the
    // compiler's most frequent question, so they take no allocation and no
    // search through the records.
    std::vector<TSlot> slots_;
    std::size_t usedSlots_ = 0;
    // The later serials of keys held by more than one record, ascending.
    std::unordered_map<std::uint32_t, std::vector<std::uint64_t>> moreSerials_;
    // Serial -> position in records_, kept up to date by the removals.
    std::vector<std::uint32_t> positions_;
    // Records by kind: the designed kinds in place, any other in the map.
    static constexpr std::size_t kKindSlots = 13;
    int kindCounts_[kKindSlots] = {};
    std::unordered_map<std::int32_t, int> otherKindCounts_;
    std::uint64_t nextSerial_ = 0;
    // No record before this position has a local kind.
    std::size_t firstLocal_ = SIZE_MAX;
};

}  // namespace vexmar
