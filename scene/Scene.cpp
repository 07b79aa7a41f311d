/*
 * Builds a TScene either from a compiler symbol table or by walking a binary IFF file, and turns
 * objects into text. On the IFF path, each element from TIffScan goes to TIffSceneReader. The
 * reader keeps a stack of open forms and one pending object per open OBJ_ form. An object is
 * finished once its form's end is passed. Names are resolved only after the whole file is read,
 * because the CRCS name list may follow the objects. Both paths end in Place, which turns
 * coordinate texts into positions or problem lines.
 */
#include "scene/Scene.h"

#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "compiler/SymbolTable.h"
#include "compiler/properties.h"
#include "iff/IffId.h"
#include "iff/IffReader.h"
#include "iffsource/IffCompiler.h"
#include "platform/Files.h"
#include "platform/Util.h"

namespace vexmar {

namespace {

const char* const kAxisNames[3] = {"x", "y", "z"};

// Gives "$" and eight hex digits, e.g. 0xDEADBEEF becomes "$DEADBEEF"; used for unknown chunk ids
// and unresolved name hashes.
std::string HashText(std::uint32_t value) {
    std::string text = "$";
    return text.append(HexText(value, 8));
}

std::string Label(const TSceneObject& object) { return object.Name.empty() ? object.GameName : object.Name; }

// Places the object from its coordinate texts, or reports each one that is
// not a number.
void Place(TSceneObject& object, std::vector<std::string>& problems) {
    // Starts as placed and is cleared by any failing axis. Each failing axis gets its own problem
    // line, so a bad y and a bad z give two lines. Problem lines use Label, so a name must be set
    // before this is called.
    object.Placed = true;
    for (int axis = 0; axis < 3; ++axis) {
        const std::string& text = object.CoordText[static_cast<std::size_t>(axis)];
        // The float that the IFF stage makes of the text, as the game gets it.
        std::optional<float> value = IffFloatValue(text);
        // The finite check matters too: a text such as "1e60" lies beyond float range and is
        // reported rather than stored.
        if (value && std::isfinite(*value)) {
            object.Position[static_cast<std::size_t>(axis)] = *value;
            continue;
        }
        object.Placed = false;
        problems.push_back(Label(object) + ": " + kAxisNames[axis] + " is not a number: \"" + text + "\"");
    }
}

// Linear search; the first type with the number wins, and nullptr means no type has it.
const TObjectType* TypeByNumber(std::int32_t number) {
    for (const TObjectType& type : ObjectTypes())
        if (type.Number == number) return &type;
    return nullptr;
}

const TProperty* PropertyById(std::uint32_t id) {
    // Built once, on the first call, from the property table; when two entries share an id,
    // emplace keeps the first.
    static const std::unordered_map<std::uint32_t, const TProperty*> byId = [] {
        std::unordered_map<std::uint32_t, const TProperty*> map;
        for (const TProperty& p : Properties()) map.emplace(p.Id, &p);
        return map;
    }();
    auto it = byId.find(id);
    return it == byId.end() ? nullptr : it->second;
}

// Little-endian reads that stop at the end of the bytes.
class TBytes {
public:
    explicit TBytes(std::string_view data) : data_(data) {}
    // pos_ never passes the end, since Long is only called after Has(4) and CString stops at the
    // size, so the subtraction cannot wrap.
    bool Has(std::size_t count) const { return data_.size() - pos_ >= count; }
    // Has no bounds check of its own, so callers must test Has(4) first. Bytes 01 02 03 04 give
    // 0x04030201.
    std::uint32_t Long() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(data_[pos_++])) << (8 * i);
        return v;
    }
    float Float() {
        std::uint32_t bits = Long();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    // Up to the zero byte, or to the end when there is none.
    std::string CString() {
        std::size_t zero = data_.find('\0', pos_);
        std::size_t end = zero == std::string_view::npos ? data_.size() : zero;
        std::string text(data_.substr(pos_, end - pos_));
        // Moves past the zero byte so the next read starts after it.
        pos_ = zero == std::string_view::npos ? data_.size() : zero + 1;
        return text;
    }
    bool AtEnd() const { return pos_ >= data_.size(); }

private:
    std::string_view data_;
    std::size_t pos_ = 0;
};

// The values of one property chunk, read by the layout of its table entry;
// an unknown chunk shows its data as 32-bit numbers.
TSceneProperty ReadProperty(std::uint32_t id, std::string_view body) {
    TBytes bytes(body);
    const TProperty* property = PropertyById(id);
    if (!property) {
        // An id missing from the table keeps its hex id as keyword. Each whole 4 bytes becomes a
        // signed integer and 1 to 3 trailing bytes are dropped, e.g. "long 7 long -1" gives "7",
        // "-1".
        TSceneProperty unknown{HashText(id), {}};
        while (bytes.Has(4)) unknown.Values.push_back(std::to_string(static_cast<std::int32_t>(bytes.Long())));
        return unknown;
    }
    TSceneProperty result{std::string(property->Keyword), {}};
    // Lines are read in table order. Reading stops at the first line the remaining bytes cannot
    // fill, so a short chunk yields fewer values than lines.
    for (const TPropertyLine& line : property->Lines) {
        if (line.Kind == TValueKind::String) {
            if (bytes.AtEnd()) break;
            result.Values.push_back(bytes.CString());
            continue;
        }
        if (!bytes.Has(4)) break;
        // A fixed number is consumed to keep later values aligned, but it is not stored.
        if (line.Kind == TValueKind::Fixed)
            bytes.Long();
        else if (line.Kind == TValueKind::Integer)
            result.Values.push_back(std::to_string(static_cast<std::int32_t>(bytes.Long())));
        else
            result.Values.push_back(FloatText(bytes.Float()));
    }
    return result;
}

// Walks the binary file's elements and collects its OBJ_ forms and its name
// list.
class TIffSceneReader {
public:
    explicit TIffSceneReader(std::string_view data) : scan_(data) {}

    TScene Read() {
        TIffElement element;
        // Elements come in file order. Closing the forms whose end lies at or before the new
        // element's start is what shows that an object form is over.
        while (scan_.Next(element)) {
            CloseFormsBefore(element.Start);
            if (element.IsForm())
                OpenForm(element);
            else
                Chunk(element);
        }
        // Closes every form still open, so objects at the end of the file are finished too.
        CloseFormsBefore(INT64_MAX);
        // Runs after all elements, since the name list may come after the objects.
        ResolveNames();
        return std::move(scene_);
    }

private:
    struct TOpenForm {
        std::uint32_t Id;
        // Offset just past the form: its start plus 8 header bytes plus its size.
        std::int64_t End;
    };
    // Collects an object while its OBJ_ form is open. HasComn decides whether the object is kept;
    // HasType decides whether the TYPE text is consulted.
    struct TPending {
        TSceneObject Object;
        std::uint32_t NameHash = 0;
        bool HasComn = false;
        bool HasType = false;
    };

    void OpenForm(const TIffElement& element) {
        forms_.push_back({element.Id, element.Start + 8 + element.Size});
        if (element.Id == IffId("OBJ_")) {
            pending_.emplace_back();
            // Records the stack depth just after the push, so DirectlyInObject holds while the
            // OBJ_ form is the innermost open form.
            objectDepth_.push_back(forms_.size());
        }
    }

    void CloseFormsBefore(std::int64_t start) {
        while (!forms_.empty() && forms_.back().End <= start) {
            // Inner forms close first, and an object finishes only when the form being closed is
            // its own OBJ_ form.
            if (!objectDepth_.empty() && objectDepth_.back() == forms_.size()) FinishObject();
            forms_.pop_back();
        }
    }

    // The innermost OBJ_ form holds the chunk directly or in its PLST/PROP forms.
    bool InObject() const { return !objectDepth_.empty(); }
    bool DirectlyInObject() const { return InObject() && objectDepth_.back() == forms_.size(); }
    bool InProperty() const {
        // Requires exactly OBJ_ > PLST > PROP; a property chunk at any other depth is ignored.
        return InObject() && forms_.size() == objectDepth_.back() + 2 && forms_.back().Id == IffId("PROP") &&
               forms_[forms_.size() - 2].Id == IffId("PLST");
    }

    void Chunk(const TIffElement& element) {
        std::string_view body = scan_.Body(element);
        // A name list counts wherever it lies, inside an object or not.
        if (element.Id == IffId("CRCS")) return NameList(body);
        if (!InObject()) return;
        TPending& pending = pending_.back();
        if (DirectlyInObject() && element.Id == IffId("TYPE")) {
            pending.Object.TypeText = TBytes(body).CString();
        } else if (DirectlyInObject() && element.Id == IffId("COMN")) {
            Common(pending, body);
        } else if (InProperty() && element.Id == kObjPropTypeId) {
            TBytes bytes(body);
            if (bytes.Has(4)) {
                pending.Object.TypeNumber = static_cast<std::int32_t>(bytes.Long());
                pending.HasType = true;
            }
        } else if (InProperty()) {
            pending.Object.Properties.push_back(ReadProperty(element.Id, body));
        }
    }

    void Common(TPending& pending, std::string_view body) {
        TBytes bytes(body);
        // Needs a 4-byte name hash and three 4-byte floats, and extra bytes are ignored. A shorter
        // chunk is reported here and leaves HasComn false, so FinishObject drops the object.
        if (!bytes.Has(16)) {
            scene_.Problems.push_back("an object's COMN chunk holds " + std::to_string(body.size()) +
                                      " bytes, not a name and three coordinates");
            return;
        }
        pending.NameHash = bytes.Long();
        pending.HasComn = true;
        // Coordinates are stored as FloatText and parsed again by Place, the same way source
        // coordinates are.
        for (std::string& text : pending.Object.CoordText) text = FloatText(bytes.Float());
    }

    void FinishObject() {
        objectDepth_.pop_back();
        TPending pending = std::move(pending_.back());
        pending_.pop_back();
        if (!pending.HasComn) return;  // reported when its COMN chunk was read, or not an object
        TSceneObject& object = pending.Object;
        // -1 marks an object with no type chunk; TypeName shows it as "no type" unless the TYPE
        // text finds a keyword.
        if (!pending.HasType) object.TypeNumber = -1;
        // A type property takes precedence over the TYPE text. An unknown number keeps its number
        // with an empty keyword.
        if (const TObjectType* type = pending.HasType ? TypeByNumber(object.TypeNumber) : FixedType(object.TypeText)) {
            object.TypeKeyword = type->Keyword;
            object.TypeNumber = type->Number;
        }
        // Kept parallel to scene_.Objects, index for index, for ResolveNames.
        hashes_.push_back(pending.NameHash);
        scene_.Objects.push_back(std::move(object));
    }

    // Without a type property, a fixed TYPE text still names the type.
    static const TObjectType* FixedType(const std::string& text) {
        // Entries with an empty FixedText are skipped, so an empty TYPE text matches nothing.
        for (const TObjectType& type : ObjectTypes())
            if (!type.FixedText.empty() && type.FixedText == text) return &type;
        return nullptr;
    }

    // The editor form's name list: a count, the hashes, then the names.
    void NameList(std::string_view body) {
        TBytes bytes(body);
        if (!bytes.Has(4)) return;
        const std::uint32_t count = bytes.Long();
        std::vector<std::uint32_t> hashes;
        // Stops at the count or at the last whole 4 bytes, so a huge count in a short chunk cannot
        // read past the end.
        for (std::uint32_t i = 0; i < count && bytes.Has(4); ++i) hashes.push_back(bytes.Long());
        // Names pair with hashes by position, and reading stops when the bytes run out. When a
        // hash repeats, even across several CRCS chunks, emplace keeps the first name.
        for (std::uint32_t hash : hashes) {
            if (bytes.AtEnd()) break;
            names_.emplace(hash, bytes.CString());
        }
    }

    void ResolveNames() {
        for (std::size_t i = 0; i < scene_.Objects.size(); ++i) {
            TSceneObject& object = scene_.Objects[i];
            auto it = names_.find(hashes_[i]);
            // An unmatched hash stays visible as "$XXXXXXXX". A binary file has no identifiers, so
            // Name repeats GameName.
            object.GameName = it != names_.end() ? it->second : HashText(hashes_[i]);
            object.Name = object.GameName;
            // Runs after naming so that problem lines carry the resolved name.
            Place(object, scene_.Problems);
        }
    }

    TIffScan scan_;
    std::vector<TOpenForm> forms_;
    std::vector<std::size_t> objectDepth_;  // forms_.size() just after each open OBJ_ form
    std::vector<TPending> pending_;
    std::vector<std::uint32_t> hashes_;  // the name hash of each finished object
    std::unordered_map<std::uint32_t, std::string> names_;
    TScene scene_;
};

}  // namespace

const TSceneProperty* TSceneObject::Property(std::string_view keyword) const {
    for (const TSceneProperty& p : Properties)
        if (p.Keyword == keyword) return &p;
    return nullptr;
}

std::optional<double> TSceneObject::Diameter() const {
    const TSceneProperty* data = Property("NAVDATA");
    // Takes NAVDATA's second value, else ABSDATA's third. A present but short NAVDATA does not
    // fall back to ABSDATA. NAVDATA "1", "5000" gives 5000.
    std::size_t index = 1;
    if (!data) data = Property("ABSDATA"), index = 2;
    if (!data || data->Values.size() <= index) return std::nullopt;
    std::optional<std::int32_t> value = IffIntValue(data->Values[index]);
    // Text that IffIntValue cannot read, zero and negative numbers all mean no diameter.
    if (!value || *value <= 0) return std::nullopt;
    return *value;
}

TScene SceneFromSymbols(const TSymbolTable& symbols) {
    TScene scene;
    // Objects keep the symbol table's order, and each is placed as it is copied.
    for (const TObjectDecl& decl : symbols.Objects) {
        TSceneObject object;
        object.Name = decl.Name;
        object.GameName = decl.GameName;
        object.TypeKeyword = decl.TypeKeyword;
        object.TypeNumber = decl.TypeNumber;
        object.TypeText = decl.TypeText;
        object.CoordText = {decl.X, decl.Y, decl.Z};
        for (const TObjectProperty& p : decl.Properties) object.Properties.push_back({p.Keyword, p.Values});
        object.File = FileNames().At(decl.FileIndex);
        object.Line = decl.Line;
        Place(object, scene.Problems);
        scene.Objects.push_back(std::move(object));
    }
    return scene;
}

TScene SceneFromIff(std::string_view data) { return TIffSceneReader(data).Read(); }

TScene SceneFromFile(const std::string& fileName) {
    // The whole file is read into memory and parsed from there.
    const std::string data = ReadFileBytes(fileName);
    return SceneFromIff(data);
}

std::string TypeName(const TSceneObject& object) {
    if (!object.TypeKeyword.empty()) return object.TypeKeyword;
    if (object.TypeNumber < 0) return "no type";
    return "type " + std::to_string(object.TypeNumber);
}

std::string DescribeObject(const TSceneObject& object) {
    std::string text = object.Name;
    // A game name that differs is quoted after the identifier, e.g. Nav1 as "Nav 1".
    if (object.GameName != object.Name) text += " as \"" + object.GameName + "\"";
    text.append("\n").append(TypeName(object));
    // The TYPE text is shown only when it differs from the keyword.
    if (!object.TypeText.empty() && object.TypeText != object.TypeKeyword) text += " \"" + object.TypeText + "\"";
    text.append("\nx ").append(object.CoordText[0]).append(", y ").append(object.CoordText[1]).append(", z ").append(object.CoordText[2]);
    for (const TSceneProperty& p : object.Properties) {
        text += "\n" + p.Keyword + ":";
        for (std::size_t i = 0; i < p.Values.size(); ++i) text += (i ? ", " : " ") + p.Values[i];
    }
    return text;
}

std::string FloatText(float value) {
    // Catches both zeros, since -0 == 0.
    if (value == 0) return "0";  // also for -0
    char text[64];
    // Below 1e15, fixed notation avoids exponents, so 1e6f prints "1000000"; larger values switch
    // to the general format. Without a precision, to_chars writes the shortest text that reads
    // back as the same float, e.g. 0.85f gives "0.85".
    const auto format = std::fabs(value) < 1e15f ? std::chars_format::fixed : std::chars_format::general;
    auto [end, ec] = std::to_chars(text, text + sizeof text, value, format);
    if (ec != std::errc()) return "nan";
    return std::string(text, end);
}

}  // namespace vexmar
