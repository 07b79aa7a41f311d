/*
 * Table-driven chunk decoders. Each recipe names its registry slot, the file kind, the context and
 * the chunk id it answers to, plus a list of typed, labelled fields. RunSpecialDecoder takes the
 * first enabled recipe that matches kind, context and id. It then walks the fields through
 * TRecipeRun, which prints each value through TDecodedText and returns the first unprinted offset
 * so the caller can print the rest. The recipe table is built once, with ids turned into numbers.
 * TSpecialDecoders holds only the names and the on/off flags, indexed by the same order.
 */
#include "decoder/decoders.h"

#include <stdexcept>

#include "iff/IffId.h"

namespace vexmar {

namespace {

// The values index Names() and the enabled flags, so their order must match that list entry for
// entry: dnHard is 10, "HARD".
enum TDecoderName : std::size_t {
    dnShip, dnTime, dnLanguage, dnLayout, dnVert, dnVtnm, dnNorm, dnFvrt, dnFace, dnRadi, dnHard, dnStru, dnBullet, dnMissile
};

// EvenAlign skips one byte when the offset is odd. TimeRecord is a long and a float on one line.
// Separator prints a comment line and reads nothing.
enum class TField { Long, HexLong, Float, CString, EvenAlign, TimeRecord, Separator };

struct TFieldSpec {
    TField Type;
    std::string_view Label;
};

// A recipe matches a chunk only when Id, Kind and Context all equal the chunk's. Decoder only
// decides whether it is switched on.
struct TRecipe {
    TDecoderName Decoder;
    TFileKind Kind;
    TDecodeContext Context;
    std::string_view Chunk;
    std::vector<TFieldSpec> Fields;
    bool Repeats = false;        // records one after another while 4 bytes remain
    bool ResetsContext = false;  // the context returns to none afterwards
    bool GuessRest = false;      // the bytes after the fields follow the guessing rules
    std::uint32_t Id = 0;        // Chunk as a number, filled in once
};

// These builders keep the table short; an empty label prints the value with no comment.
constexpr TFieldSpec L(std::string_view label = {}) { return {TField::Long, label}; }
constexpr TFieldSpec F(std::string_view label = {}) { return {TField::Float, label}; }
constexpr TFieldSpec S(std::string_view label = {}) { return {TField::CString, label}; }

// count unlabelled floats.
std::vector<TFieldSpec> Floats(int count) { return std::vector<TFieldSpec>(static_cast<std::size_t>(count), F()); }

// first is taken by value, so the two lists can be joined without changing the caller's.
std::vector<TFieldSpec> Join(std::vector<TFieldSpec> first, const std::vector<TFieldSpec>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

std::vector<TRecipe> MakeRecipes() {
    using K = TFileKind;
    using C = TDecodeContext;
    // No two entries share id, kind and context, so at most one recipe matches a chunk. The engine
    // DATA and turret DATA entries return the context to none. The bullet and missile DATA entries
    // hand the bytes after their fields to the guessing rules. Mesh chunks match only with kind
    // and context both None.
    return {
        {dnShip, K::Ship, C::None, "BASE", {S()}},
        {dnShip, K::Ship, C::None, "PHYS", {F("mass")}},
        {dnShip, K::Ship, C::None, "HITP", {F("hitpoints")}},
        {dnShip, K::Ship, C::Engine, "POWR", {F(), F(), F(), F("speed max"), F("speed std"), F("speed min")}},
        {dnShip, K::Ship, C::Engine, "DATA",
         {F("acceleration"), F("afterb. speed"), F("afterb. acceleration"), F("afterb. fuel"), F("Y"), F("P"), F("R"),
          F("YPR rate of change")},
         false, true},
        {dnShip, K::Ship, C::Cone, "CONE", {S("mesh"), F("X"), F("Y"), F("Z")}},
        {dnShip, K::Ship, C::Guns, "POWR",
         {F(), F(), F("gun energy"), F("recharge max"), F("recharge std"), F("recharge min")}},
        {dnShip, K::Ship, C::Guns, "GUN_", {L("gun id"), L("ammo"), S("hardpoint")}},
        {dnShip, K::Ship, C::MissileLauncher, "LNCH", {S("hardpoint")}},
        {dnShip, K::Ship, C::Shields, "POWR", {F(), F(), F(), F("recharge max"), F("recharge std"), F("recharge min")}},
        {dnShip, K::Ship, C::Shields, "DATA", {F("shields front"), F("shields rear"), F()}},
        {dnShip, K::Ship, C::Shields, "MESH", {S("mesh"), F()}},
        {dnShip, K::Ship, C::Armor, "DATA", {F("armor front"), F("armor rear"), F("armor left"), F("armor right")}},
        {dnShip, K::Ship, C::TurretLike, "DATA", {S("hardpoint"), S("mesh"), S("destroyed mesh"), F("hitpoints")}, false,
         true},
        {dnTime, K::TimeTable, C::None, "TIME", {{TField::TimeRecord, {}}}, true},
        {dnLanguage, K::Language, C::None, "TEXT", {S()}, true},
        {dnLayout, K::Layout, C::None, "LIST",
         {L("nr"), L("unknown"), S("file"), S("music"), L("string"), L("unknown"), {TField::Separator, {}}},
         true},
        {dnFace, K::None, C::None, "FACE",
         {L("normal_number"), F("unknown1"), L("texture"), L("fvrt_ref"), L("sides"), L("unknown2"),
          {TField::HexLong, "end"}},
         true},
        {dnVert, K::None, C::None, "VERT", Floats(3), true},
        {dnVtnm, K::None, C::None, "VTNM", Floats(3), true},
        {dnNorm, K::None, C::None, "NORM", Floats(3), true},
        {dnFvrt, K::None, C::None, "FVRT", {L("vert"), L("light_normal"), F("x_texture"), F("y_texture")}, true},
        {dnRadi, K::None, C::None, "RADI", {F()}},
        {dnHard, K::None, C::None, "HARD", Join(Floats(12), {S("name")})},
        {dnStru, K::None, C::None, "STRU", Join({S(), {TField::EvenAlign, {}}}, Floats(6))},
        {dnBullet, K::Bullet, C::None, "DATA",
         {L("bullet ID"), L("name (points to a string in spacefli.eng)"), L("sound"), F("speed"), F("range"),
          F("charge time"), F("energy"), F("damage"), F("refire delay"), L("needs ammo")},
         false, false, true},
        {dnMissile, K::Missile, C::None, "DATA",
         {L("missile ID"), L("name (points to a string in spacefli.eng)"), L("sound"), F("speed"), F("duration"),
          F("range"), F("yaw"), F("pitch"), F("mass"), F("acceleration"), F("lock time"), F("damage"), F("spin rate"),
          L("ignition explosion"), L("first explosion"), L("final explosion"), L("flags"), F("refire delay"),
          F("spoof probability"), F("view cone"), L("explosion when spawning"), L("missile to spawn"),
          F("time before spawning"), L("missile spawn missile (boolean)")},
         false, false, true},
    };
}

const std::vector<TRecipe>& Recipes() {
    // The table is built on first use; a function-local static is initialised once, even across
    // threads.
    static const std::vector<TRecipe> recipes = [] {
        std::vector<TRecipe> made = MakeRecipes();
        // Ids are made numbers here, so matching compares them with TChunkSpan::Id.
        for (TRecipe& recipe : made) recipe.Id = IffId(recipe.Chunk);
        return made;
    }();
    return recipes;
}

// Prints a recipe's fields from the chunk's first data byte and tells where it
// stopped; in exact mode that is before the first field that does not fit.
class TRecipeRun {
public:
    // Exact mode stops at RawEnd, so no field takes in the pad byte. Otherwise End, which counts
    // the pad, bounds the records.
    TRecipeRun(const TIffBytes& bytes, const TChunkSpan& chunk, TDecodedText& out)
        : bytes_(bytes), out_(out), end_(out.Exact() ? chunk.RawEnd : chunk.End), exact_(out.Exact()), at_(chunk.Data) {}

    std::int64_t Run(const TRecipe& recipe) {
        if (!recipe.Repeats) {
            // A single record prints every field. Outside exact mode it may read past end_, and
            // only a read past the file raises EIffDecoder.
            Record(recipe);
            return at_;
        }
        // A record starts only with at least 4 bytes before end_, but then reads whole. A FACE
        // record of 28 bytes started with 4 bytes left runs 24 bytes past the chunk. A refused
        // field ends the loop.
        while (at_ + 4 <= end_)
            if (!Record(recipe)) break;
        return at_;
    }

private:
    // Fields already printed stay printed when a later one is refused; at_ is then left just
    // before the refused field.
    bool Record(const TRecipe& recipe) {
        for (const TFieldSpec& field : recipe.Fields)
            if (!Field(field)) return false;
        return true;
    }

    // In exact mode a value must lie whole inside the stored data.
    bool Fits(std::int64_t count) const { return !exact_ || at_ + count <= end_; }

    bool Field(const TFieldSpec& field) {
        switch (field.Type) {
        case TField::Long:
        case TField::HexLong:
            if (!Fits(4)) return false;
            // HexLong prints the same four bytes as an eight-digit hex pattern.
            out_.Long(bytes_.Long(at_), field.Label, field.Type == TField::HexLong);
            at_ += 4;
            return true;
        case TField::Float:
            if (!Fits(4)) return false;
            out_.Float(bytes_.Float(at_), field.Label);
            at_ += 4;
            return true;
        case TField::CString: return String(field.Label);
        case TField::EvenAlign:
            // at_ is an absolute file offset, so alignment is to even file positions, not chunk
            // positions.
            if (at_ % 2 == 0) return true;
            if (!Fits(1)) return false;
            // Only exact mode prints the skipped byte, so every byte still appears. Otherwise it
            // is passed over.
            if (exact_) out_.Bytes(bytes_.Block(at_, 1));
            at_ += 1;
            return true;
        case TField::TimeRecord:
            if (!Fits(8)) return false;
            // This writes the long, five spaces and then the float with 2 to 3 decimals on one
            // line, as in "long 10     float 0.50".
            out_.Out().BeginValue("long").Decimal(bytes_.Long(at_)).Put("     ");
            out_.PutFloat(bytes_.Float(at_ + 4), 2, 3);
            out_.Out().End();
            at_ += 8;
            return true;
        // This prints a fixed comment line and reads no bytes.
        case TField::Separator: out_.Item("//*******************************"); return true;
        }
        // This is reached by no listed field type.
        return true;
    }

    bool String(std::string_view label) {
        // In exact mode the zero byte must lie before end_ and the text must be writable as a
        // string literal. Otherwise the field is refused and the guessing rules take the bytes.
        if (exact_ && !(bytes_.HasZero(at_, end_) && IsStringLiteral(bytes_.CString(at_, end_)))) return false;
        // Outside exact mode the zero byte may lie past end_, anywhere up to the end of the file.
        std::string_view text = bytes_.CString(at_);
        out_.CString(text, label);
        // The advance takes in the zero byte as well.
        at_ += static_cast<std::int64_t>(text.size()) + 1;
        return true;
    }

    // bytes_ and out_ are references, so a run must not outlive the decode that made it.
    const TIffBytes& bytes_;
    TDecodedText& out_;
    std::int64_t end_;
    bool exact_;
    // at_ holds the absolute offset of the next unprinted byte, starting at chunk.Data.
    std::int64_t at_;
};

}  // namespace

// --- TSpecialDecoders ---------------------------------------------------------

TSpecialDecoders::TSpecialDecoders() : enabled_(Names().size(), true) {}

// Each position here is the index of a flag and must match TDecoderName.
const std::vector<std::string>& TSpecialDecoders::Names() {
    static const std::vector<std::string> names = {
        "SHIP, CAPS, CMIS", "TIME/TIME", "DATA/LANG/TEXT", "LOUT/LIST", "VERT", "VTNM", "NORM",
        "FVRT",             "FACE",      "RADI",           "HARD",      "STRU", "BULL/DATA", "MISS/DATA"};
    return names;
}

// The search is linear and matches exactly, so case and spaces count.
std::size_t TSpecialDecoders::IndexOf(std::string_view name) {
    const auto& names = Names();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return i;
    throw std::logic_error("unknown decoder: " + std::string(name));
}

// --- Running ----------------------------------------------------------------------

TDecoderResult RunSpecialDecoder(const TIffBytes& bytes, const TChunkSpan& chunk, TFileKind kind,
                                 TDecodeContext& context, const TSpecialDecoders& enabled, TDecodedText& out) {
    for (const TRecipe& recipe : Recipes()) {
        // The context is compared as it was before this chunk; a reset below affects only later
        // chunks.
        if (recipe.Id != chunk.Id || recipe.Kind != kind || recipe.Context != context) continue;
        if (!enabled.Enabled(static_cast<std::size_t>(recipe.Decoder))) continue;
        TDecoderResult result;
        result.Ran = true;
        // Next tells the caller where to continue printing the chunk.
        result.Next = TRecipeRun(bytes, chunk, out).Run(recipe);
        result.GuessRest = recipe.GuessRest;
        // context is passed by reference, so the reset carries on to the chunks that follow.
        if (recipe.ResetsContext) context = TDecodeContext::None;
        return result;
    }
    // Ran stays false, which tells the caller that no decoder took the chunk.
    return {};
}

}  // namespace vexmar
