// Language string files (".eng"): FORM DATA holding FORM LANG with an INFO chunk
// (two texts and three numbers of the game's, then the string count) and a TEXT
// chunk of zero-terminated strings in index order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vexmar {

class TIffStringList {
public:
    // The INFO fields, in file order; carried unchanged.
    std::string InfoText1;
    std::int32_t InfoNumber1 = 0;
    std::int32_t InfoNumber2 = 0;
    std::string InfoText2;
    std::int32_t InfoNumber3 = 0;

    void Add(std::string text);
    void Clear();
    int Count() const { return static_cast<int>(strings_.size()); }
    // std::out_of_range outside 0..Count()-1.
    const std::string& Get(int index) const { return strings_.at(static_cast<std::size_t>(index)); }
    const std::string& operator[](int index) const { return Get(index); }
    const std::vector<std::string>& Strings() const { return strings_; }
    // The first entry equal to `text` without regard to (ASCII) case, or -1.
    int IndexOf(std::string_view text) const;

    // Loading appends the file's strings (trimmed of blanks and control
    // characters) and replaces the INFO fields; reader errors pass through and
    // leave the list as it was. A missing file raises EPlatform.
    void LoadFromFile(const std::string& fileName);
    void LoadFromStream(std::string_view data);
    // Writes the file through a file-mode writer; the list is unchanged.
    void SaveToFile(const std::string& fileName) const;
    // Not supported: raises std::runtime_error.
    void SaveToStream(std::string& stream) const;

private:
    std::vector<std::string> strings_;
    // Lower-cased entry -> first index, extended on demand (entries only ever get appended).
    mutable std::unordered_map<std::string, int> index_;
    mutable std::size_t indexed_ = 0;
};

// Index of the first entry whose lower-cased form contains the lower-cased `text`, or -1.
int FindString(const TIffStringList& list, std::string_view text);

}  // namespace vexmar
