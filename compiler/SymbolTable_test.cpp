/*
 * Checks the symbol table against what its header promises. Lookups go by the name hash of the
 * upper-cased name, and the first record in table order wins. A redeclaration is reported and
 * still stored. Positions and per-kind counts must follow removals, ClearLocals, Reserve and
 * copies. The longest test replays a unit's churn of functions against a plain list searched from
 * the front. A short last test covers case-blind interning of file names.
 */
#include "compiler/SymbolTable.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "iff/crc32.h"

namespace vexmar {
namespace {

// Name is upper-cased because IndexOf hashes its argument as given. Text keeps the spelling, so a
// test can tell which record a lookup returned. The cast to unsigned char keeps toupper defined
// for bytes above 127.
TSymbol Sym(const std::string& text, std::int32_t kind) {
    TSymbol s;
    s.Name.resize(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        s.Name[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    s.Text = text;
    s.Kind = kind;
    return s;
}

// The lambda captures this, so the recorder must outlive every Add that can report.
struct Recorder {
    std::vector<std::string> errors;
    void Attach(TSymbolTable& t) {
        t.OnError = [this](const std::string& e) { errors.push_back(e); };
    }
};

TEST(SymbolTable, NamesIgnoreCaseAndKeepSpelling) {
    TSymbolTable t;
    t.Add(Sym("MyVar", skGlobalVariable));
    ASSERT_NE(t.Find("myvar"), nullptr);
    EXPECT_EQ(t.Find("MYVAR")->Text, "MyVar");
    TSymbol out;
    out.Text = "untouched";
    EXPECT_FALSE(t.Lookup("other", out));
    EXPECT_EQ(out.Text, "untouched");
    EXPECT_TRUE(t.Lookup("mYvAr", out));
    EXPECT_EQ(out.Name, "MYVAR");
}

TEST(SymbolTable, RedeclarationIsReportedAndStillStored) {
    TSymbolTable t;
    Recorder r;
    r.Attach(t);
    t.Add(Sym("x", skGlobalVariable));
    t.Add(Sym("X", skParameter));
    ASSERT_EQ(r.errors, std::vector<std::string>{"identifier \"X\" redeclared"});
    EXPECT_EQ(t.Count(), 2);
    EXPECT_EQ(t.Find("x")->Kind, skGlobalVariable);  // first match wins
    // Removing the first X leaves the parameter at position 0, and Find must now fall through to
    // it: the index keeps the later serials of a shared key.
    t.RemoveAt(0);
    EXPECT_EQ(t.Find("x")->Kind, skParameter);
}

TEST(SymbolTable, ReporterMayRaiseAfterTheRecordIsStored) {
    TSymbolTable t;
    t.OnError = [](const std::string& e) { throw std::runtime_error(e); };
    t.Add(Sym("a", skGlobalVariable));
    EXPECT_THROW(t.Add(Sym("A", skGlobalConstant)), std::runtime_error);
    // A count of two shows the record is stored before OnError runs, so a throwing reporter cannot
    // lose it.
    EXPECT_EQ(t.Count(), 2);
}

TEST(SymbolTable, EqualHashesAreOneName) {
    TSymbolTable t;
    Recorder r;
    r.Attach(t);
    t.Add(Sym("NIDMOVH", skGlobalVariable));  // same name hash as BUBANXN
    // The table compares keys only, never names, so a different name with an equal hash is found
    // at the first record's position.
    EXPECT_EQ(t.IndexOf("BUBANXN"), 0);
    t.Add(Sym("BUBANXN", skGlobalVariable));
    EXPECT_EQ(r.errors.size(), 1u);
}

TEST(SymbolTable, LongNamesAreKeptWhole) {
    TSymbolTable t;
    const std::string longName(100, 'q');
    t.Add(Sym(longName + "1", skGlobalVariable));
    t.Add(Sym(longName + "2", skGlobalVariable));
    ASSERT_NE(t.Find(longName + "2"), nullptr);
    EXPECT_EQ(t.Find(longName + "2")->Text, longName + "2");
    EXPECT_EQ(t.IndexOf(std::string(100, 'Q') + "1"), 0);
}

TEST(SymbolTable, ClearLocalsKeepsGlobalsInOrder) {
    TSymbolTable t;
    const std::pair<const char*, std::int32_t> symbols[] = {
        {"g1", skGlobalVariable}, {"p", skParameter},        {"f", skUserFunction},
        {"l", skLocalVariable},   {"c", skLocalConstant},    {"w", skWcpFunction},
        {"__ST0", skStackTemporary}, {"s", skStaticVariable}, {"o", skObject},
    };
    for (auto& [name, kind] : symbols) t.Add(Sym(name, kind));
    // Parameter, local variable, local constant, stack temporary and static go; g1, f, w and o
    // close up to positions 0 to 3.
    t.ClearLocals();
    std::vector<std::string> left;
    for (int i = 0; i < t.Count(); ++i) left.push_back(t.RefAt(i).Text);
    EXPECT_EQ(left, (std::vector<std::string>{"g1", "f", "w", "o"}));
    EXPECT_EQ(t.CountKind(skLocalVariable), 0);
    EXPECT_EQ(t.CountKind(skUserFunction), 1);
    EXPECT_EQ(t.IndexOf("O"), 3);
    EXPECT_EQ(t.IndexOf("P"), -1);
    // A removed local's name is free again.
    Recorder r;
    r.Attach(t);
    t.Add(Sym("p", skParameter));
    EXPECT_TRUE(r.errors.empty());
    // The re-added name gets the end position, 4, after the four kept records.
    EXPECT_EQ(t.IndexOf("P"), 4);
}

TEST(SymbolTable, PositionsFollowRemovalsAndReAdds) {
    TSymbolTable t;
    for (const char* n : {"a", "b", "c", "d"}) t.Add(Sym(n, skLocalVariable));
    t.Remove("B");
    // With b gone, c shifts from 2 to 1, so positions are renumbered. The re-added b lands at 3
    // behind a, c and d.
    EXPECT_EQ(t.IndexOf("C"), 1);
    EXPECT_EQ(t.IndexOf("B"), -1);
    t.Add(Sym("b", skGlobalVariable));
    EXPECT_EQ(t.IndexOf("B"), 3);
    EXPECT_EQ(t.CountKind(skLocalVariable), 3);
    t.RemoveAt(0);
    t.ClearLocals();
    ASSERT_EQ(t.Count(), 1);
    EXPECT_EQ(t.RefAt(0).Text, "b");
    TSymbol out;
    // Position 5 is past the single remaining record, so GetAt reports false.
    EXPECT_FALSE(t.GetAt(5, out));
}

// Room made between additions, more than once and less than what is held,
// keeps every record, position and count.
TEST(SymbolTable, ReservingKeepsWhatIsHeld) {
    TSymbolTable t;
    for (const char* n : {"a", "b", "c"}) t.Add(Sym(n, skLocalVariable));
    t.Reserve(1000);
    t.Reserve(1);
    t.Add(Sym("d", skGlobalVariable));
    t.Remove("B");
    t.Reserve(0);
    EXPECT_EQ(t.IndexOf("A"), 0);
    // After b's removal, the table holds a, c and d, and d sits at position 2.
    EXPECT_EQ(t.IndexOf("D"), 2);
    EXPECT_EQ(t.CountKind(skLocalVariable), 2);
    t.ClearLocals();
    ASSERT_EQ(t.Count(), 1);
    EXPECT_EQ(t.Find("d")->Text, "d");
}

TEST(SymbolTable, SnapshotAndTextMatches) {
    TSymbolTable t;
    t.OnError = [](const std::string&) { FAIL(); };
    t.Add(Sym("Alpha", skGlobalVariable));
    t.Add(Sym("beta", skUserFunction));
    t.Add(Sym("ALPHABET", skGlobalConstant));
    TSymbolTable copy(t);
    // The copy was taken before this removal and keeps all three records.
    t.RemoveAt(0);
    EXPECT_EQ(copy.Count(), 3);
    EXPECT_FALSE(copy.OnError);
    std::string last;
    // Both Alpha and ALPHABET contain LPH once upper-cased, and `last` is the later one in table
    // order.
    EXPECT_EQ(copy.CountMatches("lph", last), 2);
    EXPECT_EQ(last, "ALPHABET");
    std::vector<std::string> list{"stale"};
    EXPECT_EQ(copy.ListMatches("ET", list), 2);
    // The stale entry is gone, so ListMatches replaces the list. BETA and ALPHABET contain ET;
    // ALPHA does not.
    EXPECT_EQ(list, (std::vector<std::string>{"beta", "ALPHABET"}));
}

// The table against a plain list searched from the front: names come and go
// as a unit's functions do (locals cleared, forward declarations removed,
// names declared twice), in numbers that make the index grow and wrap.
TEST(SymbolTable, FindsWhatAPlainSearchFinds) {
    TSymbolTable t;
    std::vector<TSymbol> plain;
    // Keys come from NameHash on the upper-cased name, the same key the table uses, so equal-hash
    // names agree in both.
    auto keyOf = [](const std::string& name) { return NameHash(Sym(name, 0).Name); };
    auto plainIndex = [&](const std::string& name) {
        for (std::size_t i = 0; i < plain.size(); ++i)
            if (keyOf(plain[i].Text) == keyOf(name)) return static_cast<int>(i);
        return -1;
    };
    auto add = [&](const std::string& name, std::int32_t kind) {
        t.Add(Sym(name, kind));
        plain.push_back(Sym(name, kind));
    };
    for (int f = 0; f < 300; ++f) {
        const std::string n = std::to_string(f);
        // When f is not a multiple of 3, the plain names i, j and acc repeat from function to
        // function. They are cleared each round, so they never collide.
        for (const char* local : {"i", "j", "acc", "__ST0", "__ST1"}) add(local + std::string(f % 3 ? "" : n), skLocalVariable);
        add("F" + n, skUserFunction);
        if (f % 7 == 0) add("g" + std::to_string(f % 20), skGlobalVariable);  // declared twice from f = 140 on
        if (f % 11 == 0) {
            // The position can fall on any record, local or global. At f = 0, one of the six just
            // added is removed.
            const int at = f % static_cast<int>(plain.size());
            t.RemoveAt(at);
            plain.erase(plain.begin() + at);
        }
        if (f % 13 == 0) {
            // F(f/2) may already be gone or never added, so the mirror erases only when plainIndex
            // finds it.
            t.Remove(Sym("F" + std::to_string(f / 2), 0).Name);
            const int at = plainIndex("F" + std::to_string(f / 2));
            if (at >= 0) plain.erase(plain.begin() + at);
        }
        // The lower-case f probe tests case blindness, and the missing probe must give -1 from
        // both lookups.
        for (const std::string& probe : std::vector<std::string>{"i", "acc" + n, "F" + n, "f" + std::to_string(f / 2), "G" + std::to_string(f % 20),
                                        "missing", "__st1"}) {
            ASSERT_EQ(t.IndexOfName(probe), plainIndex(probe)) << probe << " after function " << f;
            ASSERT_EQ(t.IndexOf(Sym(probe, 0).Name), plainIndex(probe)) << probe;
        }
        t.ClearLocals();
        // The mirror drops the same kinds ClearLocals does, through IsLocalKind.
        std::erase_if(plain, [](const TSymbol& s) { return IsLocalKind(s.Kind); });
        ASSERT_EQ(t.Count(), static_cast<int>(plain.size()));
        ASSERT_EQ(t.CountKind(skLocalVariable), 0);
    }
    for (std::size_t i = 0; i < plain.size(); ++i) {
        ASSERT_EQ(t.RefAt(static_cast<int>(i)).Text, plain[i].Text);
        EXPECT_EQ(t.IndexOfName(plain[i].Text), plainIndex(plain[i].Text)) << plain[i].Text;
    }
    EXPECT_EQ(t.CountKind(skUserFunction), static_cast<int>(std::count_if(plain.begin(), plain.end(), [](const TSymbol& s) {
                  return s.Kind == skUserFunction;
              })));
}

TEST(SymbolTable, KindsOutsideTheDesignedOnesAreCounted) {
    TSymbolTable t;
    // The names are k0 to k3, taken from the count before each Add.
    for (std::int32_t kind : {-1, 42, 42, static_cast<int>(skStaticVariable)}) t.Add(Sym("k" + std::to_string(t.Count()), kind));
    EXPECT_EQ(t.CountKind(42), 2);
    EXPECT_EQ(t.CountKind(-1), 1);
    t.RemoveAt(1);
    EXPECT_EQ(t.CountKind(42), 1);
    // Only the static record counts as local here; the kinds -1 and 42 survive ClearLocals and the
    // copy.
    t.ClearLocals();
    EXPECT_EQ(t.CountKind(skStaticVariable), 0);
    EXPECT_EQ(TSymbolTable(t).CountKind(42), 1);
}

TEST(FileNames, InternIgnoresCase) {
    TFileNames names;
    // The empty name gets -1. A later spelling that differs only in case returns the first index,
    // and At keeps the first spelling.
    EXPECT_EQ(names.Intern(""), -1);
    EXPECT_EQ(names.Intern("/src/A.pas"), 0);
    EXPECT_EQ(names.Intern("/src/b.pas"), 1);
    EXPECT_EQ(names.Intern("/SRC/a.PAS"), 0);
    EXPECT_EQ(names.At(0), "/src/A.pas");
    EXPECT_EQ(names.At(7), "");
}

}  // namespace
}  // namespace vexmar
