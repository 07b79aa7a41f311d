#include "iff/IffStrings.h"

#include <stdexcept>

#include "iff/IffReader.h"
#include "iff/IffWriter.h"
#include "platform/Files.h"
#include "platform/Util.h"

namespace vexmar {

namespace {

// An INFO text: its characters and zero byte, made even with one more zero byte.
void WriteInfoText(TIffWriter& writer, const std::string& text) {
    writer.WriteCString(text);
    if ((text.size() + 1) % 2 != 0) writer.Write("", 1);
}

// An INFO text as saved: the pad byte that makes it even is skipped, so the
// numbers after it are read from where they were written.
void ReadInfoText(TIffReader& reader, std::string& text) {
    reader.ReadCString(text);
    if ((text.size() + 1) % 2 != 0) {
        char pad;
        reader.Read(&pad, 1);
    }
}

}  // namespace

void TIffStringList::Add(std::string text) { strings_.push_back(std::move(text)); }

void TIffStringList::Clear() {
    strings_.clear();
    index_.clear();
    indexed_ = 0;
}

int TIffStringList::IndexOf(std::string_view text) const {
    for (; indexed_ < strings_.size(); ++indexed_) index_.try_emplace(LowerCase(strings_[indexed_]), static_cast<int>(indexed_));
    auto found = index_.find(LowerCase(text));
    return found == index_.end() ? -1 : found->second;
}

void TIffStringList::LoadFromFile(const std::string& fileName) { LoadFromStream(ReadFileBytes(fileName)); }

void TIffStringList::LoadFromStream(std::string_view data) {
    TIffReader reader(data);
    reader.OpenForm("LANG");
    reader.OpenChunk("INFO");
    std::string text1, text2;
    std::int32_t number1, number2, number3, count;
    ReadInfoText(reader, text1);
    reader.ReadLong(number1);
    reader.ReadLong(number2);
    ReadInfoText(reader, text2);
    reader.ReadLong(number3);
    reader.ReadLong(count);  // the list's own count takes its place
    reader.CloseChunk();

    reader.OpenChunk("TEXT");
    // Strings run to the stored size: the pad byte after odd data is no string.
    const std::int64_t end = reader.CurrentChunk()->StoredSize;
    std::vector<std::string> loaded;
    std::string text;
    while (reader.Position() - 8 < end) {
        reader.ReadCString(text);
        loaded.push_back(Trim(text));
    }
    reader.CloseChunk();
    reader.CloseForm();

    InfoText1 = std::move(text1);
    InfoNumber1 = number1;
    InfoNumber2 = number2;
    InfoText2 = std::move(text2);
    InfoNumber3 = number3;
    for (std::string& s : loaded) strings_.push_back(std::move(s));
}

void TIffStringList::SaveToFile(const std::string& fileName) const {
    TIffWriter writer(fileName, wmFile);
    writer.OpenForm("DATA");
    writer.OpenForm("LANG");
    writer.OpenChunk(IffId("INFO"));
    WriteInfoText(writer, InfoText1);
    writer.WriteLong(InfoNumber1);
    writer.WriteLong(InfoNumber2);
    WriteInfoText(writer, InfoText2);
    writer.WriteLong(InfoNumber3);
    writer.WriteLong(Count());
    writer.CloseChunk();
    writer.OpenChunk(IffId("TEXT"));
    for (const std::string& s : strings_) writer.WriteCString(s);
    writer.CloseChunk();
    writer.CloseForm();
    writer.CloseForm();
    writer.Destroy();
}

void TIffStringList::SaveToStream(std::string&) const {
    throw std::runtime_error("TIffStringList.SaveToStream not implemented");
}

int FindString(const TIffStringList& list, std::string_view text) {
    const std::string wanted = LowerCase(text);
    for (int i = 0; i < list.Count(); ++i)
        if (LowerCase(list[i]).find(wanted) != std::string::npos) return i;
    return -1;
}

}  // namespace vexmar
