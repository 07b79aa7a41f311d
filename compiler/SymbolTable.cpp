#include "compiler/SymbolTable.h"

#include <algorithm>

#include "iff/crc32.h"
#include "platform/Paths.h"

namespace vexmar {

bool IsLocalKind(std::int32_t kind) {
    return kind == skLocalVariable || kind == skParameter || kind == skLocalConstant ||
           kind == skStackTemporary || kind == skStaticVariable;
}

int TFileNames::Intern(const std::string& name) {
    if (name.empty()) return -1;
    auto [it, added] = index_.try_emplace(UpperCase(name), static_cast<int>(names_.size()));
    if (added) names_.push_back(name);
    return it->second;
}

std::string TFileNames::At(int index) const {
    if (index < 0 || index >= Count()) return {};
    return names_[static_cast<std::size_t>(index)];
}

int TFileNames::Count() const { return static_cast<int>(names_.size()); }

TFileNames& FileNames() {
    static TFileNames names;
    return names;
}

TSymbolTable::TSymbolTable(const TSymbolTable& other)
    : Objects(other.Objects),
      records_(other.records_),
      index_(other.index_),
      kindCount_(other.kindCount_),
      nextSerial_(other.nextSerial_),
      firstLocal_(other.firstLocal_) {}

void TSymbolTable::Add(const TSymbol& symbol) {
    const std::uint32_t key = NameHash(symbol.Name);
    auto& serials = index_[key];
    const bool redeclared = !serials.empty();
    const std::size_t position = records_.size();
    records_.push_back({symbol, key, symbol.Kind, nextSerial_});
    serials.push_back(nextSerial_++);
    ++kindCount_[symbol.Kind];
    if (IsLocalKind(symbol.Kind)) firstLocal_ = std::min(firstLocal_, position);
    // Stored first: the report may end the compilation, the symbol stays.
    if (redeclared && OnError) OnError("identifier \"" + symbol.Name + "\" redeclared");
}

int TSymbolTable::PositionOfSerial(std::uint64_t serial) const {
    auto it = std::lower_bound(records_.begin(), records_.end(), serial,
                               [](const TEntry& e, std::uint64_t s) { return e.Serial < s; });
    return static_cast<int>(it - records_.begin());
}

int TSymbolTable::IndexOf(const std::string& name) const {
    auto it = index_.find(NameHash(name));
    if (it == index_.end() || it->second.empty()) return -1;
    return PositionOfSerial(it->second.front());
}

TSymbol* TSymbolTable::Find(const std::string& name) {
    const int i = IndexOf(UpperCase(name));
    return i < 0 ? nullptr : &records_[static_cast<std::size_t>(i)].Symbol;
}

bool TSymbolTable::Lookup(const std::string& name, TSymbol& out) const {
    const int i = IndexOf(UpperCase(name));
    if (i < 0) return false;
    out = records_[static_cast<std::size_t>(i)].Symbol;
    return true;
}

bool TSymbolTable::GetAt(int index, TSymbol& out) const {
    if (index < 0 || index >= Count()) return false;
    out = records_[static_cast<std::size_t>(index)].Symbol;
    return true;
}

TSymbol& TSymbolTable::RefAt(int index) { return records_.at(static_cast<std::size_t>(index)).Symbol; }

const TSymbol& TSymbolTable::RefAt(int index) const {
    return records_.at(static_cast<std::size_t>(index)).Symbol;
}

void TSymbolTable::Forget(const TEntry& entry) {
    auto it = index_.find(entry.Key);
    if (it != index_.end()) {
        auto& serials = it->second;
        serials.erase(std::find(serials.begin(), serials.end(), entry.Serial));
        if (serials.empty()) index_.erase(it);
    }
    if (--kindCount_[entry.Kind] == 0) kindCount_.erase(entry.Kind);
}

void TSymbolTable::Remove(const std::string& name) {
    const int i = IndexOf(name);
    if (i >= 0) RemoveAt(i);
}

void TSymbolTable::RemoveAt(int index) {
    if (index < 0 || index >= Count()) return;
    const auto position = static_cast<std::size_t>(index);
    Forget(records_[position]);
    records_.erase(records_.begin() + index);
    if (firstLocal_ != SIZE_MAX && position < firstLocal_) --firstLocal_;
}

int TSymbolTable::CountKind(std::int32_t kind) const {
    auto it = kindCount_.find(kind);
    return it == kindCount_.end() ? 0 : it->second;
}

void TSymbolTable::ClearLocals() {
    if (firstLocal_ >= records_.size()) {
        firstLocal_ = SIZE_MAX;
        return;
    }
    auto first = records_.begin() + static_cast<std::ptrdiff_t>(firstLocal_);
    auto kept = std::stable_partition(first, records_.end(),
                                      [](const TEntry& e) { return !IsLocalKind(e.Kind); });
    for (auto it = kept; it != records_.end(); ++it) Forget(*it);
    records_.erase(kept, records_.end());
    firstLocal_ = SIZE_MAX;
}

int TSymbolTable::CountMatches(const std::string& fragment, std::string& last) const {
    const std::string wanted = UpperCase(fragment);
    int matches = 0;
    for (const TEntry& e : records_)
        if (UpperCase(e.Symbol.Text).find(wanted) != std::string::npos) {
            ++matches;
            last = e.Symbol.Text;
        }
    return matches;
}

int TSymbolTable::ListMatches(const std::string& fragment, std::vector<std::string>& list) const {
    const std::string wanted = UpperCase(fragment);
    list.clear();
    for (const TEntry& e : records_)
        if (UpperCase(e.Symbol.Text).find(wanted) != std::string::npos) list.push_back(e.Symbol.Text);
    return static_cast<int>(list.size());
}

}  // namespace vexmar
