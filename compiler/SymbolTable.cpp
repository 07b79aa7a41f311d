/*
 * Keeps symbols in declaration order in records_ and finds them by a 32-bit key from NameHash. The
 * lookup uses an open-addressed, linearly probed table whose slot holds a key's first serial,
 * while later serials with the same key queue in moreSerials_. positions_, indexed by serial,
 * gives each record's current position, and Renumber rebuilds it from the first changed position
 * after an erase. Kind counts live in a fixed array for kinds up to skStringFile plus two local
 * kinds, and in a map for the rest. firstLocal_ marks where ClearLocals starts, and FileNames is
 * one process-wide interning of file names.
 */
#include "compiler/SymbolTable.h"

#include <algorithm>
#include <iterator>

#include "iff/crc32.h"
#include "platform/Paths.h"

namespace vexmar {

bool IsLocalKind(std::int32_t kind) {
    return kind == skLocalVariable || kind == skParameter || kind == skLocalConstant ||
           kind == skStackTemporary || kind == skStaticVariable;
}

std::uint32_t SymbolKey(std::string_view name) {
    // Folds ASCII a to z to upper case before hashing, so names differing only in the case of
    // those letters share a key.
    return FoldedNameHash(name, [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; });
}

int TFileNames::Intern(const std::string& name) {
    // Empty names get -1 and are not stored.
    if (name.empty()) return -1;
    // Keyed on UpperCase(name), so the first spelling given is the one stored and returned by At
    // for later spellings too.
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

// OnError is not in this list, so a copy starts with it default-initialized.
TSymbolTable::TSymbolTable(const TSymbolTable& other)
    : Objects(other.Objects),
      records_(other.records_),
      slots_(other.slots_),
      usedSlots_(other.usedSlots_),
      moreSerials_(other.moreSerials_),
      positions_(other.positions_),
      otherKindCounts_(other.otherKindCounts_),
      nextSerial_(other.nextSerial_),
      firstLocal_(other.firstLocal_) {
    std::copy(std::begin(other.kindCounts_), std::end(other.kindCounts_), kindCounts_);
}

int TSymbolTable::KindSlot(std::int32_t kind) {
    // Kinds 0 to skStringFile map to themselves, and the two extra local kinds to the next two
    // slots. Anything else gives -1 and goes to the map.
    if (kind >= 0 && kind <= skStringFile) return kind;
    if (kind == skStackTemporary) return skStringFile + 1;
    if (kind == skStaticVariable) return skStringFile + 2;
    return -1;
}

int& TSymbolTable::KindCount(std::int32_t kind) {
    const int slot = KindSlot(kind);
    // The map's operator[] creates a zero count for a kind not seen before.
    return slot >= 0 ? kindCounts_[slot] : otherKindCounts_[kind];
}

const TSymbolTable::TSlot* TSymbolTable::Slot(std::uint32_t key) const {
    if (slots_.empty()) return nullptr;
    // slots_ sizes are 16 and its doublings, so the mask wraps each probe around the table.
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = key & mask;; i = (i + 1) & mask) {
        const TSlot& slot = slots_[i];
        // An unused slot ends the probe run, meaning the key is absent. Since the table is kept at
        // most half full, one always exists.
        if (!slot.Used) return nullptr;
        if (slot.Key == key) return &slot;
    }
}

void TSymbolTable::Index(std::uint32_t key, std::uint64_t serial) {
    // A key already present keeps its first serial in the slot and queues later ones in
    // moreSerials_, in the order they were added.
    if (Slot(key)) {
        moreSerials_[key].push_back(serial);
        return;
    }
    // Grows before more than half the slots would be used. With 16 slots, the ninth key resizes to
    // 32; the first key ever sizes an empty table to 16.
    if (2 * (usedSlots_ + 1) > slots_.size()) {
        std::vector<TSlot> old(std::max<std::size_t>(16, 2 * slots_.size()));
        old.swap(slots_);
        usedSlots_ = 0;
        // Only each slot's First is reinserted. The old keys are distinct, so none lands in
        // moreSerials_, and the queues stay as they were.
        for (const TSlot& slot : old)
            if (slot.Used) Index(slot.Key, slot.First);
    }
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = key & mask;
    while (slots_[i].Used) i = (i + 1) & mask;
    slots_[i] = {key, true, serial};
    ++usedSlots_;
}

// Frees a slot, moving later slots of its probe run back so that every key
// stays reachable from its home slot without gaps.
void TSymbolTable::EraseSlot(std::size_t at) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t j = (at + 1) & mask; slots_[j].Used; j = (j + 1) & mask) {
        const std::size_t home = slots_[j].Key & mask;
        // Slot j stays only if its home lies cyclically in (at, j]; otherwise it fills the hole,
        // and the hole moves to j. Example: mask 15, at 14, j 1, home 15 gives 14 < 15, so it
        // stays.
        const bool stays = at <= j ? at < home && home <= j : at < home || home <= j;
        if (stays) continue;
        slots_[at] = slots_[j];
        at = j;
    }
    slots_[at] = TSlot{};
    --usedSlots_;
}

void TSymbolTable::Unindex(std::uint32_t key, std::uint64_t serial) {
    const TSlot* found = Slot(key);
    if (!found) return;
    auto more = moreSerials_.find(key);
    // A serial that is not the slot's first is only dropped from the key's queue.
    if (found->First != serial) {
        if (more == moreSerials_.end()) return;
        auto& serials = more->second;
        serials.erase(std::find(serials.begin(), serials.end(), serial));
        if (serials.empty()) moreSerials_.erase(more);
        return;
    }
    const auto at = static_cast<std::size_t>(found - slots_.data());
    if (more == moreSerials_.end()) return EraseSlot(at);
    // The oldest queued serial becomes the slot's first, so lookups then reach the earliest
    // remaining symbol with that key.
    slots_[at].First = more->second.front();
    more->second.erase(more->second.begin());
    if (more->second.empty()) moreSerials_.erase(more);
}

bool TSymbolTable::Add(TSymbol symbol) {
    const std::uint32_t key = NameHash(symbol.Name);
    // Checked before indexing: redeclared means a symbol with the same key is already present.
    const bool redeclared = Slot(key) != nullptr;
    const std::size_t position = records_.size();
    const std::int32_t kind = symbol.Kind;
    records_.push_back({std::move(symbol), key, kind, nextSerial_});
    positions_.push_back(static_cast<std::uint32_t>(position));
    Index(key, nextSerial_++);
    ++KindCount(kind);
    // firstLocal_ only moves down here; ClearLocals resets it to SIZE_MAX.
    if (IsLocalKind(kind)) firstLocal_ = std::min(firstLocal_, position);
    // Stored first: the report may end the compilation, the symbol stays.
    if (redeclared && OnError) OnError("identifier \"" + records_[position].Symbol.Name + "\" redeclared");
    return redeclared;
}

void TSymbolTable::Reserve(std::size_t symbols) {
    // Room only ever grows, and at least twice over, so that units that each
    // ask for a little still add in constant time.
    const auto grow = [symbols](auto& list) {
        // Example: capacity 100, size 90 and 20 more asked reserves max(110, 200), which is 200.
        if (list.capacity() - list.size() < symbols)
            list.reserve(std::max(list.size() + symbols, 2 * list.capacity()));
    };
    grow(records_);
    grow(positions_);
}

void TSymbolTable::Renumber(std::size_t from) {
    // Records before `from` did not move, so their positions_ entries stay valid.
    for (std::size_t i = from; i < records_.size(); ++i)
        positions_[records_[i].Serial] = static_cast<std::uint32_t>(i);
}

int TSymbolTable::PositionOfKey(std::uint32_t key) const {
    const TSlot* slot = Slot(key);
    // The slot's first serial leads through positions_ to its record.
    return slot ? static_cast<int>(positions_[slot->First]) : -1;
}

int TSymbolTable::IndexOf(std::string_view name) const { return PositionOfKey(NameHash(name)); }

TSymbol* TSymbolTable::Find(std::string_view name) {
    const int i = IndexOfName(name);
    return i < 0 ? nullptr : &records_[static_cast<std::size_t>(i)].Symbol;
}

const TSymbol* TSymbolTable::Find(std::string_view name) const {
    const int i = IndexOfName(name);
    return i < 0 ? nullptr : &records_[static_cast<std::size_t>(i)].Symbol;
}

bool TSymbolTable::Lookup(std::string_view name, TSymbol& out) const {
    const int i = IndexOfName(name);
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
    Unindex(entry.Key, entry.Serial);
    int& count = KindCount(entry.Kind);
    // A map count reaching zero is erased, so the map holds only kinds that are present.
    if (--count == 0 && otherKindCounts_.count(entry.Kind)) otherKindCounts_.erase(entry.Kind);
}

void TSymbolTable::Remove(std::string_view name) {
    const int i = IndexOf(name);
    if (i >= 0) RemoveAt(i);
}

void TSymbolTable::RemoveAt(int index) {
    if (index < 0 || index >= Count()) return;
    const auto position = static_cast<std::size_t>(index);
    Forget(records_[position]);
    records_.erase(records_.begin() + index);
    // Erasing shifts later records down by one, so their positions are rebuilt from here on.
    Renumber(position);
    // Removing a record at or after firstLocal_ leaves it as a lower bound on the first local's
    // position.
    if (firstLocal_ != SIZE_MAX && position < firstLocal_) --firstLocal_;
}

int TSymbolTable::CountKind(std::int32_t kind) const {
    if (const int slot = KindSlot(kind); slot >= 0) return kindCounts_[slot];
    auto it = otherKindCounts_.find(kind);
    return it == otherKindCounts_.end() ? 0 : it->second;
}

void TSymbolTable::ClearLocals() {
    // With firstLocal_ at or past the end, including SIZE_MAX, nothing is removed.
    if (firstLocal_ >= records_.size()) {
        firstLocal_ = SIZE_MAX;
        return;
    }
    auto first = records_.begin() + static_cast<std::ptrdiff_t>(firstLocal_);
    auto isLocal = [](const TEntry& e) { return IsLocalKind(e.Kind); };
    // Index entries and counts are dropped first, while each record is still in place, before
    // remove_if moves records over one another.
    for (auto it = first; it != records_.end(); ++it)
        if (isLocal(*it)) Forget(*it);
    records_.erase(std::remove_if(first, records_.end(), isLocal), records_.end());
    // Records before firstLocal_ did not move, so renumbering starts there.
    Renumber(firstLocal_);
    firstLocal_ = SIZE_MAX;
}

int TSymbolTable::CountMatches(const std::string& fragment, std::string& last) const {
    // Case-insensitive substring search over each symbol's Text, not its Name; an empty fragment
    // matches every symbol.
    const std::string wanted = UpperCase(fragment);
    int matches = 0;
    for (const TEntry& e : records_)
        if (UpperCase(e.Symbol.Text).find(wanted) != std::string::npos) {
            ++matches;
            // last ends as the final match in table order, and is left unchanged when nothing
            // matches.
            last = e.Symbol.Text;
        }
    return matches;
}

int TSymbolTable::ListMatches(const std::string& fragment, std::vector<std::string>& list) const {
    const std::string wanted = UpperCase(fragment);
    // list is cleared first, so it holds only this call's matches, in table order.
    list.clear();
    for (const TEntry& e : records_)
        if (UpperCase(e.Symbol.Text).find(wanted) != std::string::npos) list.push_back(e.Symbol.Text);
    return static_cast<int>(list.size());
}

}  // namespace vexmar
