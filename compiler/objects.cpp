// Objects and objectives of a unit: their declarations become property text
// for the output and symbols that scripts can refer to.
#include <climits>
#include <string>
#include <string_view>

#include "compiler/CompData.h"
#include "compiler/comp.h"
#include "compiler/properties.h"
#include "iffsource/IffCompiler.h"
#include "platform/Paths.h"

namespace vexmar {

namespace {

// Lines of one objective's MOBJ chunk.
constexpr std::size_t kObjectiveLines = 12;

// The constant reader's mode for a value of the given kind.
TConstantMode ReadMode(TValueKind kind) {
    switch (kind) {
        case TValueKind::Integer: return TConstantMode::Integer;
        case TValueKind::Float: return TConstantMode::Float;
        default: return TConstantMode::AnyText;
    }
}

// An integer value as the line of a long item: the text as read, except that
// a number the IFF source cannot hold as written (the binary notation "%101")
// is written in decimal, so the value reaches the file instead of failing the
// build there.
std::string IntegerText(const std::string& text) {
    if (IffIntValue(text)) return text;
    const auto value = TryStrToIntEx(text);
    return value ? std::to_string(*value) : text;
}

std::string_view ValueType(TValueKind kind) {
    switch (kind) {
        case TValueKind::Integer: return "long";
        case TValueKind::Float: return "float";
        default: return "cstring";
    }
}

// Tells whether an error was reported while one item was read. A compiler
// that recovers has then skipped to the next ";": the item is dropped there,
// so that the rest of the declaration is read in step instead of each later
// item being misread as well.
class TErrorWatch {
public:
    explicit TErrorWatch(TCompiler& c) : c_(c), saved_(c.LastErrorLine) { c_.LastErrorLine = kNone; }
    ~TErrorWatch() {
        if (!Raised()) c_.LastErrorLine = saved_;
    }
    TErrorWatch(const TErrorWatch&) = delete;
    TErrorWatch& operator=(const TErrorWatch&) = delete;
    bool Raised() const { return c_.LastErrorLine != kNone; }

private:
    // The compiler always reports a real line number.
    static constexpr std::int32_t kNone = INT32_MIN;
    TCompiler& c_;
    std::int32_t saved_;
};

// Reads the declarations of one object or objective for a compiler.
class TObjectReader {
public:
    explicit TObjectReader(TCompiler& c) : c_(c) {}

    // Processes the conditional directives that stand at a directive point.
    void DirectivePoints() {
        while (c_.PeekToken() == "#") {
            const std::int32_t before = c_.Scanner().Position();
            if (!c_.DirectivePoint() || c_.Scanner().Position() == before) return;
        }
    }

    // After an error: the ";" where the recovering compiler stopped ends the
    // item.
    void Resync() {
        if (c_.PeekKind() == tkSemicolon) c_.NextView();
    }

    bool NextIsWord(const char* word) {
        const std::string_view token = c_.PeekToken();
        return c_.PeekKind() == tkIdentifier && SameText(token, word);
    }

    // coordinate = ("x" | "y" | "z") ":" ["+" | "-" | "or"] float ";"
    // `word` ":" then a coordinate, taken literally: one token, with a sign
    // token ("+", "-" or "or") joined to it; it must be a floating-point number.
    // `origin` receives the place of the value.
    std::string Coordinate(const char* word, TLineOrigin& origin) {
        DirectivePoints();
        TErrorWatch watch(c_);
        c_.Expect(word, false);
        if (!watch.Raised()) c_.Expect(":", true);
        std::string value;
        if (!watch.Raised()) {
            value = c_.NextToken();
            origin = c_.PlaceOrigin();
            if (value == "+" || value == "-" || LowerCase(value) == "or") value += c_.NextToken();
            // Copied into the generated text as a float value, which must read back.
            if (!IffFloatValue(value)) c_.Error("\"" + value + "\" is not a valid floating point value");
            if (!watch.Raised()) c_.ExpectSemicolon();
        }
        if (watch.Raised()) Resync();
        return value;
    }

    // objective-item = ("hidden" | "type" | "text" | "status" | "counter") ":" integer-constant ";"
    std::string ObjectiveItem(const char* word) {
        DirectivePoints();
        TErrorWatch watch(c_);
        c_.Expect(word, false);
        std::string value;
        if (!watch.Raised()) c_.Expect(":", true);
        if (!watch.Raised()) value = IntegerText(c_.ParseConstant(TConstantMode::Integer));
        if (!watch.Raised()) c_.ExpectSemicolon();
        if (watch.Raised()) Resync();
        return value;
    }

    // "end" ";" closing an object or objective.
    void End() {
        TErrorWatch watch(c_);
        c_.Expect("end", false);
        if (!watch.Raised()) c_.ExpectSemicolon();
    }

    // property = keyword ":" [constant { "," constant }] ";"
    // One property (keyword, ":", values, ";"); its FORM "PROP" group goes
    // to out and its values into the declaration's record. A property with
    // an error is left out.
    void Property(TIffTextWriter& out, TObjectDecl& decl, TLineOrigin& origin) {
        const std::string keyword = c_.NextToken();
        origin = c_.PlaceOrigin();
        const std::int32_t line = c_.CurrentLine();
        TErrorWatch watch(c_);
        if (UpperCase(keyword) == "WING") {
            c_.Error("WING not supported!");
            Resync();
            return;
        }
        const TProperty* property = FindProperty(keyword);
        if (!property) {
            c_.Mismatch("<property>", keyword);
            Resync();
            return;
        }
        c_.Expect(":", true);
        TObjectProperty record{std::string(property->Keyword), {}};
        std::string procedure;
        bool first = true;
        for (const TPropertyLine& l : property->Lines) {
            if (watch.Raised()) break;
            if (l.Kind == TValueKind::Fixed) continue;
            if (!first) c_.ExpectComma();
            first = false;
            if (watch.Raised()) break;
            std::string value = c_.ParseConstant(ReadMode(l.Kind));
            if (l.Kind == TValueKind::Integer) value = IntegerText(value);
            record.Values.push_back(value);
            if (l.Kind == TValueKind::String) procedure = value;
        }
        if (!watch.Raised()) c_.ExpectSemicolon();
        if (watch.Raised()) {
            Resync();
            return;
        }
        out.OpenForm("PROP");
        out.OpenChunk(property->Id, property->Comment);
        auto value = record.Values.begin();
        for (const TPropertyLine& l : property->Lines) {
            if (l.Kind == TValueKind::Fixed)
                out.Value("long", l.Text);
            else
                out.Value(ValueType(l.Kind), *value++, l.Text);
        }
        out.Close();
        out.Close();
        decl.Properties.push_back(std::move(record));
        if (property->IsProgram) DeclareProcedure(procedure, line);
    }

    // A program property's procedure is a user function that the unit must
    // implement, unless the name is known already.
    void DeclareProcedure(const std::string& name, std::int32_t line) {
        if (c_.Symbols().IndexOf(UpperCase(name)) >= 0) return;
        TSymbol function = c_.NewSymbol(name, skUserFunction);
        function.Value = 0;
        function.Line = line;
        c_.AddSymbol(function);
    }

private:
    TCompiler& c_;
};

}  // namespace

// model-string = constant
// The value is read as any constant, so a string that names a declared symbol
// becomes that symbol's value; a value that cannot stand between the quotes of
// the model string (an object's quoted `as` name) is refused here, at its line,
// instead of breaking the generated text.
std::string TCompiler::ModelString() {
    const std::string written(PeekToken());
    std::string model = ParseConstant(TConstantMode::AnyText);
    if (model.find_first_of("\"\r\n") == std::string::npos) return model;
    TSymbol symbol;
    if (Symbols().Lookup(written, symbol)) {
        Error("OBJ: \"" + written + "\" is replaced by the value of " + symbol.Name + ", " + model +
              ", which cannot stand in a string; give " + symbol.Name + " another name");
    } else {
        Error("OBJ: a model string cannot hold a double quote or a line break");
    }
    return {};
}

// object = "object" name (";" | "(" object-type ")" ["as" name] ["OBJ" ":" model-string ";"] coordinate coordinate coordinate { property } "end" ";")
void TCompiler::CompileObject() {
    TObjectReader reader(*this);
    NextView();  // object
    const TLineOrigin declaration = PlaceOrigin();
    const std::string name = DeclaredName();
    // A forward declaration gives way to the declaration that follows it.
    if (const TSymbol* previous = Symbols().Find(name); previous && previous->Kind == skObject &&
                                                          previous->Value == 0)
        Symbols().Remove(UpperCase(name));

    if (PeekKind() == tkSemicolon) {
        TSymbol forward = NewSymbol(name, skObject);
        forward.Value = 0;
        AddSymbol(forward);
        Message(1, "adding object forward declaration: " + name);
        NextView();  // ;
        return;
    }

    TSymbol object = NewSymbol(name, skObject);
    object.Value = 1;
    // The name the game knows the object by: its identifier or the `as` name.
    std::string gameName = name;
    const TObjectType* type = nullptr;
    {
        TErrorWatch watch(*this);
        Expect("(", true);
        if (!watch.Raised()) {
            const std::string keyword = NextToken();
            type = FindObjectType(keyword);
            if (!type) Mismatch("<object type>", keyword);
        }
        if (!watch.Raised()) Expect(")", true);
        if (!watch.Raised() && PeekKind() == tkIdentifier && UpperCase(PeekToken()) == "AS") {
            NextView();
            gameName = NextToken();
            object.Text = "\"" + gameName + "\"";
        }
        if (watch.Raised()) reader.Resync();
    }
    AddSymbol(object);
    Data.NameList.push_back(object.Text);

    reader.DirectivePoints();
    std::string model;
    if (reader.NextIsWord("OBJ")) {
        TErrorWatch watch(*this);
        NextView();
        Expect(":", true);
        if (!watch.Raised()) model = ModelString();
        if (!watch.Raised()) ExpectSemicolon();
        if (watch.Raised()) reader.Resync();
    }
    TLineOrigin xOrigin = declaration, yOrigin = declaration, zOrigin = declaration;
    const std::string x = reader.Coordinate("x", xOrigin);
    const std::string y = reader.Coordinate("y", yOrigin);
    const std::string z = reader.Coordinate("z", zOrigin);

    const std::string typeText = type && !type->FixedText.empty() ? std::string(type->FixedText) : model;
    const std::int32_t typeNumber = type ? type->Number : 0;
    TObjectDecl decl{name, gameName, type ? std::string(type->Keyword) : std::string(), typeNumber, typeText,
                     x, y, z, {}, object.FileIndex, object.Line};
    TStringList lines;
    TListWriter list(lines);
    TIffTextWriter& out = list.Out();
    out.OpenForm("OBJ_");
    out.OpenChunk("TYPE");
    out.CString(typeText);
    out.Close();
    out.OpenChunk("COMN");
    out.QuotedValue("crc32", gameName);
    // The header lines come from the declaration, each coordinate and
    // property from its own line.
    TLineOrigins origins(lines.size(), declaration);
    out.Value("float", x);
    out.Value("float", y);
    out.Value("float", z);
    origins.insert(origins.end(), {xOrigin, yOrigin, zOrigin});
    out.Close();
    out.OpenForm("PLST");
    out.OpenForm("PROP");
    out.OpenChunk(kObjPropTypeId, "OBJ_PROP_TYPE");
    out.Long(typeNumber);
    out.Close();
    out.Close();
    origins.resize(lines.size(), declaration);

    for (;;) {
        reader.DirectivePoints();
        const TTokenKind kind = PeekKind();
        if (kind == tkEnd || kind == tkEndOfText) break;
        const std::int32_t before = Scanner().Position();
        TLineOrigin property = declaration;
        reader.Property(out, decl, property);
        origins.resize(lines.size(), property);
        if (Scanner().Position() == before) NextView();  // never stand still
    }
    reader.End();
    Symbols().Objects.push_back(std::move(decl));
    out.Close();
    out.Close();
    origins.resize(lines.size(), CurrentOrigin());
    if (Data.ObjectOrigins.size() == Data.ObjectLines.size())
        Data.ObjectOrigins.insert(Data.ObjectOrigins.end(), origins.begin(), origins.end());
    Data.ObjectLines.insert(Data.ObjectLines.end(), std::make_move_iterator(lines.begin()),
                            std::make_move_iterator(lines.end()));
}

// objective = "objective" name objective-item objective-item objective-item objective-item objective-item "end" ";"
void TCompiler::CompileObjective() {
    TObjectReader reader(*this);
    NextView();  // objective
    const TLineOrigin declaration = PlaceOrigin();
    const std::string name = DeclaredName();
    TSymbol objective = NewSymbol(name, skObjective);
    objective.Text = std::to_string(Data.ObjectiveLines.size() / kObjectiveLines);
    AddSymbol(objective);

    const std::string hidden = reader.ObjectiveItem("hidden");
    const std::string type = reader.ObjectiveItem("type");
    const std::string text = reader.ObjectiveItem("text");
    const std::string status = reader.ObjectiveItem("status");
    const std::string counter = reader.ObjectiveItem("counter");
    reader.End();

    TStringList lines;
    TListWriter list(lines);
    TIffTextWriter& out = list.Out();
    out.OpenChunk("MOBJ");
    out.Value("long", hidden, "hidden");
    out.Value("long", type, "type");
    out.Value("long", text, "string1");
    out.Value("long", text, "string2");
    out.Value("long", status, "status");
    out.Value("long", counter, "counter");
    for (int i = 0; i < 3; ++i) out.Long(0);
    out.Close();
    if (Data.ObjectiveOrigins.size() == Data.ObjectiveLines.size())
        Data.ObjectiveOrigins.insert(Data.ObjectiveOrigins.end(), lines.size(), declaration);
    Data.ObjectiveLines.insert(Data.ObjectiveLines.end(), lines.begin(), lines.end());
}

}  // namespace vexmar
