// Language string files from any bytes: loading either fails with the reader's
// EIffReader and leaves the list as it was, or yields strings that are trimmed
// and survive a save and a second load unchanged.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "iff/IffReader.h"
#include "iff/IffStrings.h"

namespace vexmar {
namespace {

bool Trimmed(const std::string& s) {
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    return s.empty() || (!blank(s.front()) && !blank(s.back()));
}

void CheckLoaded(const TIffStringList& list) {
    for (int i = 0; i < list.Count(); ++i) {
        if (!Trimmed(list[i])) fuzz::Fail("string " + std::to_string(i) + " is not trimmed");
        int found = list.IndexOf(list[i]);
        if (found < 0 || found > i) fuzz::Fail("IndexOf misses string " + std::to_string(i));
        if (FindString(list, list[i]) < 0) fuzz::Fail("FindString misses string " + std::to_string(i));
    }
}

// Texts longer than 255 characters are cut when saved, so only short ones compare.
void CheckRoundTrip(const TIffStringList& list) {
    std::string file = fuzz::ScratchDir() + "strings.eng";
    list.SaveToFile(file);
    TIffStringList again;
    again.LoadFromFile(file);
    bool shortTexts = list.InfoText1.size() < 256 && list.InfoText2.size() < 256;
    bool sameInfo = again.InfoNumber1 == list.InfoNumber1 && again.InfoNumber2 == list.InfoNumber2 &&
                    again.InfoNumber3 == list.InfoNumber3 &&
                    (!shortTexts || (again.InfoText1 == list.InfoText1 && again.InfoText2 == list.InfoText2));
    if (!sameInfo) fuzz::Fail("INFO fields changed by a save and a load");
    if (again.Strings() != list.Strings()) fuzz::Fail("strings changed by a save and a load");
}

}  // namespace
}  // namespace vexmar

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vexmar;
    fuzz::ScratchDir();
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TIffStringList list;
    list.Add("kept");
    try {
        list.LoadFromStream(bytes);
    } catch (const EIffReader&) {
        if (list.Count() != 1 || list[0] != "kept") fuzz::Fail("a failed load changed the list");
        fuzz::CheckScanHandlesFree();
        return 0;
    }
    fuzz::CheckScanHandlesFree();
    CheckLoaded(list);
    CheckRoundTrip(list);
    return 0;
}
