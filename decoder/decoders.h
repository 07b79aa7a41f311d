// Decoders for the chunks of the games' own files: each one a fixed recipe of
// labelled fields, chosen by the file kind, the context and the chunk id, and
// the list of their names with the flags that switch them on and off.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "decoder/DecodedText.h"

namespace vexmar {

// What the outermost form says the file is.
enum class TFileKind { None, Missile, Bullet, Layout, Ship, TimeTable, Language };

// The part of the file the walk is in, set by the forms it prints.
enum class TDecodeContext { None, Tree, Engine, Shields, Armor, Guns, MissileLauncher, Cone, TurretLike };

// The special decoders by name, in their fixed order, each with an enabled flag;
// all are enabled at the start. Naming a decoder that is not registered is a
// programming error: std::logic_error "unknown decoder: " + name.
class TSpecialDecoders {
public:
    TSpecialDecoders();

    // The fourteen names in order.
    static const std::vector<std::string>& Names();
    std::size_t Count() const { return enabled_.size(); }
    const std::string& Name(std::size_t index) const { return Names().at(index); }
    bool Enabled(std::size_t index) const { return enabled_.at(index); }
    void SetEnabled(std::size_t index, bool enabled) { enabled_.at(index) = enabled; }
    bool Enabled(std::string_view name) const { return enabled_[IndexOf(name)]; }
    void SetEnabled(std::string_view name, bool enabled) { enabled_[IndexOf(name)] = enabled; }

private:
    static std::size_t IndexOf(std::string_view name);
    std::vector<bool> enabled_;
};

// The chunk a decoder works on. Offsets are absolute in the file.
struct TChunkSpan {
    std::uint32_t Id = 0;
    std::int64_t Data = 0;    // first data byte
    std::int64_t End = 0;     // end of the data with the pad byte: where records stop
    std::int64_t RawEnd = 0;  // end of the stored data bytes
};

// Where a decoder left the chunk.
struct TDecoderResult {
    bool Ran = false;          // a decoder matched and printed the chunk
    std::int64_t Next = 0;     // the first byte it did not print
    bool GuessRest = false;    // the rest follows the guessing rules (in exact mode it always does)
};

// Runs the first enabled decoder that matches the file kind, the context and
// the chunk id. In exact mode a decoder stops at the first field that does not
// lie whole inside the stored data, or has no exact text, and leaves the rest.
TDecoderResult RunSpecialDecoder(const TIffBytes& bytes, const TChunkSpan& chunk, TFileKind kind,
                                 TDecodeContext& context, const TSpecialDecoders& enabled, TDecodedText& out);

}  // namespace vexmar
