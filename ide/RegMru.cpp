/*
 * Keeps the recent-file list as entries of a file name and a tag, capped at a maximum. ReadValues
 * parses and WriteValues produces the name/value pairs that Load and Save exchange with the
 * registry store.
 */
#include "ide/RegMru.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "platform/Paths.h"
#include "platform/Registry.h"

namespace vexmar {
namespace {

int ToInt(const std::string& text, int def) {
    // The whole text must parse as one int. Empty text, trailing characters such as "7x", or an
    // out-of-range number all give def.
    int value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size() && !text.empty() ? value : def;
}

// "name|tag"; a text after the last "|" that is no number belongs to the name
// (Linux file names may hold a "|").
TRegMru::TEntry ParseEntry(const std::string& value) {
    std::size_t bar = value.rfind('|');
    if (bar == std::string::npos) return {value, 0};
    // INT32_MIN serves as the no-number result, so a suffix equal to INT32_MIN stays part of the
    // name. "/x|y|-2" splits at the last bar into "/x|y" and -2.
    int tag = ToInt(value.substr(bar + 1), INT32_MIN);
    if (tag == INT32_MIN) return {value, 0};
    return {value.substr(0, bar), tag};
}

}  // namespace

void TRegMru::Add(const std::string& fileName, int tag) {
    auto same = [&](const TEntry& e) { return e.FileName == fileName; };
    // The duplicate check comes first. A listed name is left as is, even when the maximum is below
    // 1.
    if (std::any_of(items_.begin(), items_.end(), same)) return;
    if (maxFiles_ < 1) return;
    // A full list drops entries from its end until one slot is free. With 16 entries, adding a
    // name drops the 16th and puts the new name in its place.
    if (static_cast<int>(items_.size()) >= maxFiles_) items_.resize(maxFiles_ - 1);
    items_.push_back({fileName, tag});
}

void TRegMru::ReadValues(const TValues& values) {
    int count = 0;
    // Names are matched ignoring case, so "COUNT" and "count" are the same. The count only gates
    // reading: any value of 1 or more reads every entry, however many there are.
    for (const auto& [name, value] : values)
        if (SameText(name, "COUNT")) count = ToInt(value, 0);
    if (count < 1) return;
    for (const auto& [name, value] : values) {
        if (SameText(name, "DEFAULT") || SameText(name, "COUNT") || SameText(name, "MAXFILES")) continue;
        TEntry entry = ParseEntry(value);
        auto same = [&](const TEntry& e) { return e.FileName == entry.FileName; };
        if (std::any_of(items_.begin(), items_.end(), same)) continue;
        if (static_cast<int>(items_.size()) >= maxFiles_) break;
        // Entries are appended after those already listed, so files added before loading stay
        // first. A duplicate is skipped before the maximum is checked.
        items_.push_back(std::move(entry));
    }
}

TRegMru::TValues TRegMru::WriteValues(const TValues& old) const {
    TValues out;
    for (const auto& v : old)
        if (SameText(v.first, "DEFAULT")) out.push_back(v);
    out.emplace_back("Count", std::to_string(items_.size()));
    out.emplace_back("MaxFiles", std::to_string(maxFiles_));
    for (std::size_t i = 0; i < items_.size(); ++i) {
        std::string value = items_[i].FileName;
        // A tag of 0 is written as the bare name, which ParseEntry reads back as tag 0.
        if (items_[i].Tag != 0) value += "|" + std::to_string(items_[i].Tag);
        out.emplace_back("H" + std::to_string(i), std::move(value));
    }
    return out;
}

void TRegMru::Load(const TRegistryStore& store, const std::string& key) {
    ReadValues(store.ReadValues(key));
}

void TRegMru::Save(TRegistryStore& store, const std::string& key) const {
    // The old values are read first so that their DEFAULT is carried into the new set.
    store.WriteValues(key, WriteValues(store.ReadValues(key)));
}

}  // namespace vexmar
