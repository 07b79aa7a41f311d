/*
 * Checks the two scanner classes, standard and fast, by reading whole texts into lists of kind,
 * text and line and comparing them with tables, with each other, and with the other ways of
 * reading: peeking, views, taking punctuation, and text ahead with advance. The standard scanner
 * prepares the text first, blanking comments and putting line markers before each line, and that
 * prepared text is checked through PrepareSource and Source. Texts come from strings, streams,
 * files and a buffer-filling callback. Faults for unterminated comments and strings are checked
 * with their line. StrToIntEx, its Try form and the string helpers PosFrom, GetWord and
 * LeadingBlanks are checked from tables. One test changes the global scanner class and sets it
 * back to standard, so later tests create the default class again.
 */
#include "scanner/Scanner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>

#include <unistd.h>

namespace vexmar {
namespace {

using namespace std::literals;

// One token as read: a kind number, its text, and the scanner's line right after reading it.
// Tables that leave the line out match a token on any line.
struct Tok {
  int kind;
  std::string text;
  int line = -1;  // -1: not compared
  bool operator==(const Tok& o) const {
    // A negative line on either side drops the line from the comparison, so {1, "x"} equals {1,
    // "x", 3}, while two tokens that both carry lines must agree on them.
    return kind == o.kind && text == o.text && (line < 0 || o.line < 0 || line == o.line);
  }
};

// Lets gtest print tokens in failure messages as {kind, "text", line}.
std::ostream& operator<<(std::ostream& os, const Tok& t) {
  return os << "{" << t.kind << ", \"" << t.text << "\", " << t.line << "}";
}

// Reads every token up to the end of the text. Each token must move the
// position forward, so a scanner that stands still fails here.
std::vector<Tok> ScanAll(TScanner& s) {
  std::vector<Tok> out;
  std::string text;
  for (;;) {
    // The position is taken before every read, so the check below can see whether the token moved
    // the scanner.
    const auto before = s.Position();
    s.NextToken(text);
    // The end of text must come with empty text. Tokens are recorded only up to it, so the end
    // itself is never in the list.
    if (s.TokenKind() == tkEndOfText) {
      EXPECT_EQ(text, "");
      return out;
    }
    EXPECT_GT(s.Position(), before) << "stood still at " << before;
    // Stopping here keeps a scanner that stands still from looping forever after the expectation
    // above has failed.
    if (s.Position() <= before) return out;
    // Line is read after the token, so a token that spans line ends carries the line where it
    // ends.
    out.push_back({s.TokenKind(), text, s.Line()});
  }
}

// A fresh scanner of the given class, with line markers on unless asked otherwise. Markers are
// chosen before the text is given, the order every test here keeps.
std::vector<Tok> Scan(TScannerClass cls, std::string_view src, bool markers = true) {
  auto s = CreateScanner(cls);
  s->SetLineMarkers(markers);
  s->SetText(src);
  return ScanAll(*s);
}

// Most tests run each case once for each class in this list.
constexpr TScannerClass kBoth[] = {TScannerClass::Standard, TScannerClass::Fast};

const char* Name(TScannerClass cls) {
  return cls == TScannerClass::Fast ? "fast" : "standard";
}

TEST(Scanner, TokenRulesOfBothScanners) {
  struct Case {
    std::string src;
    std::vector<Tok> tokens;
  } cases[] = {
      {"x:=-1", {{1, "x"}, {2, ":=-"}, {0, "1"}}},
      {"1e+5 $ff %1010 12abc 1.2.3 1.5E-3 1e+5e",
       {{0, "1e+5"}, {0, "$ff"}, {0, "%1010"}, {0, "12abc"}, {0, "1.2.3"},
        {0, "1.5E-3"}, {0, "1e+5"}, {1, "e"}}},
      {"12xyz", {{0, "12"}, {1, "xyz"}}},
      {"a<>b<=c@d", {{1, "a"}, {2, "<>"}, {1, "b"}, {2, "<="}, {1, "c"}, {2, "@"}, {1, "d"}}},
      {"AND or Unit INCLUDE var const function wcp object forward objective",
       {{8, "AND"}, {9, "or"}, {10, "Unit"}, {11, "INCLUDE"}, {12, "var"}, {13, "const"},
        {14, "function"}, {15, "wcp"}, {16, "object"}, {17, "forward"}, {18, "objective"}}},
      {"mission sector series external static iff project property Begin END",
       {{19, "mission"}, {20, "sector"}, {21, "series"}, {22, "external"}, {23, "static"},
        {24, "iff"}, {25, "project"}, {26, "property"}, {31, "Begin"}, {32, "END"}}},
      {"_a begin1 Iff_x", {{1, "_a"}, {1, "begin1"}, {1, "Iff_x"}}},
      {";,().[]{}", {{27, ";"}, {28, ","}, {29, "("}, {30, ")"}, {4, "."}, {4, "["},
                     {4, "]"}, {4, "{"}, {4, "}"}}},
      {"#define ?? ~x", {{6, "#"}, {1, "define"}, {6, "??"}, {6, "~"}, {1, "x"}}},
      {"\xC3\xA9t", {{6, "\xC3\xA9"}, {1, "t"}}},
      {"\"a b\"c \"\" \"open", {{5, "a b"}, {1, "c"}, {5, ""}, {5, "open"}}},
      {"x := y /* c */ + 1 // z", {{1, "x"}, {2, ":="}, {1, "y"}, {2, "+"}, {0, "1"}}},
      {"x:=//c\r\ny*/*c*/2", {{1, "x"}, {2, ":="}, {1, "y"}, {2, "*"}, {0, "2"}}},
      {"/*/ x */y a*/b", {{1, "y"}, {1, "a"}, {2, "*/"}, {1, "b"}}},
      {"a /* open", {{1, "a"}}},
      {"", {}},
      {" \t\r\n ", {}},
  };
  // Lines are left out of these tables, so only kinds and texts are compared, on both scanners.
  for (TScannerClass cls : kBoth)
    for (const Case& c : cases)
      EXPECT_EQ(Scan(cls, c.src), c.tokens) << Name(cls) << ": " << c.src;
}

// The standard scanner blanks comments before it knows of strings; the
// fast scanner meets comments only where a token may start.
TEST(Scanner, SlashesInsideStringLiterals) {
  // With markers off, the standard scanner blanks the five characters of //x"; up to the line end.
  // The string that began at the first quote then runs to the quote before y, and the last quote
  // opens a string holding only the semicolon.
  const std::string src = "s := \"http://x\";\r\nt := \"y\";";
  struct Case {
    TScannerClass cls;
    std::vector<Tok> tokens;
  } cases[] = {
      {TScannerClass::Standard,
       {{1, "s"}, {2, ":="}, {5, "http:     \r\nt := "}, {1, "y"}, {5, ";"}}},
      {TScannerClass::Fast,
       {{1, "s"}, {2, ":="}, {5, "http://x"}, {27, ";"}, {1, "t"}, {2, ":="}, {5, "y"},
        {27, ";"}}},
  };
  // Markers are off here, so the standard scanner's string token holds the blanked text with no
  // marker in it.
  for (const Case& c : cases)
    EXPECT_EQ(Scan(c.cls, src, false), c.tokens) << Name(c.cls);
}

// The same source with each of the three line-end styles must give the same tokens on the same
// lines.
TEST(Scanner, LineEndsOfEveryStyleGiveTheSameTokensAndLines) {
  const std::string lf =
      "unit a; // c1\n"
      "/* block\n"
      "   over lines */ var x\n"
      "// c2\n"
      "\n"
      "  y /* */ z\n"
      "end";
  const std::vector<Tok> expected = {{10, "unit", 1}, {1, "a", 1}, {27, ";", 1},
                                     {12, "var", 3},  {1, "x", 3}, {1, "y", 6},
                                     {1, "z", 6},     {32, "end", 7}};
  for (std::string_view eol : {"\n", "\r\n", "\r"}) {
    std::string src;
    // Every LF of the template becomes the chosen line end. Other bytes are copied one by one.
    for (char ch : lf) ch == '\n' ? src.append(eol) : src.append(1, ch);
    src.append(eol);
    for (TScannerClass cls : kBoth) {
      auto s = CreateScanner(cls);
      s->SetText(src);
      EXPECT_EQ(ScanAll(*s), expected) << Name(cls) << " eol " << eol.size();
      EXPECT_EQ(s->Line(), 8) << Name(cls) << ": line at the end";
    }
  }
  for (TScannerClass cls : kBoth)
    EXPECT_EQ(Scan(cls, "a\r\nb\nc\rd\n\re"),
              (std::vector<Tok>{{1, "a", 1}, {1, "b", 2}, {1, "c", 3}, {1, "d", 4}, {1, "e", 6}}))
        << Name(cls);
}

// Both scanners read the same tokens on the same lines for any text without
// string literals and markers; the standard one prepares it, the fast one
// does not.
TEST(Scanner, ScannersAgreeOnRandomText) {
  // No quotes and no '#' are in this alphabet, so random texts hold neither string literals nor
  // markers, where the two scanners are known to differ.
  const std::string_view alphabet = "ab1e$+-=/*;\r\n \t";
  // A fixed seed makes every round the same on every run, so a failing text can be found again.
  std::mt19937 rng(12345);
  for (int round = 0; round < 3000; ++round) {
    // Each text is 0 to 39 bytes long, drawn from the alphabet.
    std::string src(rng() % 40, ' ');
    for (char& ch : src) ch = alphabet[rng() % alphabet.size()];
    auto standard = CreateScanner(TScannerClass::Standard);
    auto fast = CreateScanner(TScannerClass::Fast);
    standard->SetText(src);
    fast->SetText(src);
    auto a = ScanAll(*standard);
    auto b = ScanAll(*fast);
    // The counts must match before tokens are compared one by one, so the loop below never indexes
    // past either list.
    ASSERT_EQ(a.size(), b.size()) << testing::PrintToString(src);
    for (std::size_t i = 0; i < a.size(); ++i)
      ASSERT_TRUE(a[i] == b[i] && a[i].line == b[i].line)
          << testing::PrintToString(src) << " token " << i << ": " << a[i] << " vs " << b[i];
    // After the end of text both scanners must also stand on the same line, which catches trailing
    // line ends counted differently.
    ASSERT_EQ(standard->Line(), fast->Line()) << testing::PrintToString(src);
  }
}

// Any bytes at all: every scanner reaches the end, moving on every token.
TEST(Scanner, ArbitraryBytesAlwaysReachTheEnd) {
  std::mt19937 rng(777);
  // The sv suffix keeps the zero byte as part of the view. A plain string literal would end before
  // it.
  const std::string_view hot = "\"#/*\r\n$%e+ \0"sv;
  for (int round = 0; round < 3000; ++round) {
    std::string src(rng() % 30, ' ');
    for (char& ch : src)
      ch = rng() % 2 ? hot[rng() % hot.size()] : static_cast<char>(rng() % 256);
    for (TScannerClass cls : kBoth)
      for (bool markers : {false, true}) {
        auto s = CreateScanner(cls);
        s->SetLineMarkers(markers);
        s->SetText(src);
        // The same scanner reads the text given whole and then loaded from a stream. ScanAll's own
        // expectations check that every token moves on.
        ScanAll(*s);
        std::istringstream stream(src);
        s->LoadFromStream(stream);
        ScanAll(*s);
        // HasFailure turns any earlier failed expectation in this round into a single report
        // naming the class and the text.
        if (HasFailure()) FAIL() << Name(cls) << ": " << testing::PrintToString(src);
      }
  }
}

TEST(Scanner, StandardPreparationText) {
  struct Case {
    std::string src;
    bool markers;
    std::string prepared;
  } cases[] = {
      {"a // c\r\nb /* x\r\ny */ z\r\n", true,
       "##00001a     \r\n##00002b       ##00003     z\r\n##00004"},
      {"a\nb\rc", true, "##00001a\n##00002b\r##00003c"},
      {"a /* b\r\nc", true, "##00001a       ##00002"},
      {"", true, "##00001"},
      {" \t x \r\n\x01", false, "x"},
      {"/* c */ x // y", false, "x"},
      {"\"a//b\" c", false, "\"a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PrepareSource(c.src, c.markers), c.prepared) << testing::PrintToString(c.src);
    // A plain TScanner is the standard class: its Source after SetText must be exactly what
    // PrepareSource returns.
    TScanner s;
    s.SetLineMarkers(c.markers);
    s.SetText(c.src);
    EXPECT_EQ(s.Source(), c.prepared);
  }
}

TEST(Scanner, LineMarkers) {
  struct Case {
    TScannerClass cls;
    bool markers;
    std::string src;
    std::vector<Tok> tokens;
  } cases[] = {
      {TScannerClass::Standard, true, "a\r\n  ##00042 x", {{1, "a", 1}, {1, "x", 42}}},
      {TScannerClass::Standard, true, "##12 x", {{6, "##", 1}, {0, "12", 1}, {1, "x", 1}}},
      {TScannerClass::Standard, true, "12345 x\r\n678", {{0, "12345", 1}, {1, "x", 1}, {0, "678", 2}}},
      // Markers of every length in the text, read where blanks are skipped.
      {TScannerClass::Standard, true, "a ##[123456] b\n##[2147483648]c ##[] d ##[1234567]\re",
       {{1, "a", 1}, {1, "b", 123456}, {1, "c", INT32_MAX}, {6, "##", INT32_MAX}, {4, "[", INT32_MAX},
        {4, "]", INT32_MAX}, {1, "d", INT32_MAX}, {1, "e", 3}}},
      {TScannerClass::Standard, true, "a\n ##[12345x] b", {{1, "a", 1}, {6, "##", 2}, {4, "[", 2}, {0, "12345", 2},
                                                        {1, "x", 2}, {4, "]", 2}, {1, "b", 2}}},
      {TScannerClass::Standard, false, "a\r\n##00042 x",
       {{1, "a", 1}, {6, "##", 1}, {0, "00042", 1}, {1, "x", 1}}},
      {TScannerClass::Fast, true, "a\r\n##00042 x",
       {{1, "a", 1}, {6, "##", 2}, {0, "00042", 2}, {1, "x", 2}}},
      // The fast scanner reads the text as it is, so line ends inside a
      // string literal count too.
      {TScannerClass::Fast, true, "a \"b\r\nc\nd\re\" f\ng",
       {{1, "a", 1}, {5, "b\r\nc\nd\re", 4}, {1, "f", 4}, {1, "g", 5}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Scan(c.cls, c.src, c.markers), c.tokens) << Name(c.cls) << ": " << c.src;
}

// A comment, a line end or a lone slash at every place of a line: the
// preparation copies long runs of plain text in pieces, and each piece must
// stop at the first of them.
TEST(Scanner, PreparationFindsEverySpecialCharacterAtEveryPlace) {
  // Each special text is put after 0 to 39 x's and followed by y. The expected prepared text is
  // the part after "##00001" and the x's, so whatever position a piece ends at, the special text
  // must be found there.
  struct Case {
    std::string special;
    std::string prepared;  // of special + "y", after the leading text
  } cases[] = {
      {"//c\n", "   \n##00002y"}, {"/*c*/", "     y"},     {"/*\r\n*/", "    ##00002  y"},
      {"\r\n", "\r\n##00002y"},   {"\r", "\r##00002y"},     {"\n", "\n##00002y"},
      {"/", "/y"},               {"\xE9/\n", "\xE9/\n##00002y"},
  };
  for (const Case& c : cases)
    for (std::size_t k = 0; k < 40; ++k) {
      const std::string lead(k, 'x');
      const std::string src = lead + c.special + "y";
      EXPECT_EQ(PrepareSource(src, true), "##00001" + lead + c.prepared) << testing::PrintToString(src);
      // Both scanners must read the same tokens on the same lines for every placement.
      EXPECT_EQ(Scan(TScannerClass::Standard, src), Scan(TScannerClass::Fast, src))
          << testing::PrintToString(src);
    }
}

// Blanks of every length between tokens and at the end, with and without a
// tab among them: runs of spaces are skipped in pieces.
TEST(Scanner, BlankRunsOfEveryLength) {
  // Blank runs of 0 to 19 characters. With tab on, the middle one becomes a tab, and a run of none
  // has no tab.
  for (std::size_t k = 0; k < 20; ++k)
    for (bool tab : {false, true}) {
      std::string blanks(k, ' ');
      if (tab && k > 0) blanks[k / 2] = '\t';
      // The same run sits after the comma, at the start of the second line and after the last
      // token, so blanks at the end of text must also be skipped.
      const std::string src = "a," + blanks + "b\n" + blanks + "c" + blanks;
      const std::vector<Tok> expected = {{1, "a", 1}, {28, ",", 1}, {1, "b", 1}, {1, "c", 2}};
      for (TScannerClass cls : kBoth)
        EXPECT_EQ(Scan(cls, src), expected) << Name(cls) << ": " << testing::PrintToString(src);
    }
}

// Views give the same tokens as copies, point into the prepared text, and a
// copy of a scanner that has peeked reads from its own text.
TEST(Scanner, TokenViews) {
  // One scanner reads copies and the other reads views of the same text, token by token in step.
  const std::string src = "  unit \"a b\" $1F;\r\n  x := 5";
  for (TScannerClass cls : kBoth) {
    auto copies = CreateScanner(cls);
    auto views = CreateScanner(cls);
    copies->SetText(src);
    views->SetText(src);
    for (;;) {
      // The peeked token is copied into a string before the next read.
      const std::string peeked(views->PeekView());
      const std::string_view view = views->NextTokenView();
      const std::string copy = copies->NextToken();
      EXPECT_EQ(view, copy) << Name(cls);
      EXPECT_EQ(peeked, copy) << Name(cls);
      EXPECT_EQ(views->TokenKind(), copies->TokenKind()) << copy;
      EXPECT_EQ(views->Line(), copies->Line()) << copy;
      if (copies->TokenKind() == tkEndOfText) break;
      const std::string& text = views->Source();
      // Each view must lie wholly inside the scanner's Source.
      EXPECT_TRUE(view.data() >= text.data() && view.data() + view.size() <= text.data() + text.size());
    }
  }
  // A copy of a scanner made after a peek must keep reading its own text: replacing the original's
  // text afterwards leaves the copy reading "first" and "second".
  TScanner original;
  original.SetText("first second");
  EXPECT_EQ(original.PeekView(), "first");
  TScanner copy = original;
  original.SetText("replaced");
  EXPECT_EQ(copy.NextTokenView(), "first");
  EXPECT_EQ(copy.NextTokenView(), "second");
}

// Every line's marker, where the line number carries into another digit too.
TEST(Scanner, MarkersCountThroughCarries) {
  std::string src;
  for (int i = 0; i < 100000; ++i) src += "x\n";
  const std::string prepared = PrepareSource(src, true);
  for (const char* pair : {"##00001x\n##00002x", "##00009x\n##00010x", "##00099x\n##00100x",
                           "##09999x\n##10000x", "##99999x\n##[100000]x", "##[100000]x\n##[100001]"})
    EXPECT_NE(prepared.find(pair), std::string::npos) << pair;
  EXPECT_EQ(prepared.size(), 99999u * 9 + 12 + 10);
}

// Lone CRs and LFs mixed: more lines than either kind of line end alone
// counts, so the prepared text outgrows its first buffer.
TEST(Scanner, MixedLineEndsGrowThePreparedText) {
  // Even i adds "x\r" and odd i adds "x\n". Each LF follows an x, not a CR, so all 1000 are
  // separate line ends, twice the count of either kind alone.
  std::string src;
  for (int i = 0; i < 1000; ++i) src += i % 2 ? "x\n" : "x\r";
  src += "y";
  const std::string prepared = PrepareSource(src, true);
  // 1000 lines of a seven-byte marker plus "x" and a line end, 9 bytes each, then "##01001y", 8
  // bytes.
  EXPECT_EQ(prepared.size(), 1000u * 9 + 8);
  EXPECT_NE(prepared.find("##00999x\r##01000x\n##01001y"), std::string::npos);
  EXPECT_EQ(Scan(TScannerClass::Standard, src).back(), (Tok{1, "y", 1001}));
}

TEST(Scanner, SourcesBeyondFiveDigitLinesKeepTheirNumbers) {
  std::string src;
  for (int i = 0; i < 100000; ++i) src += "x\r\n";
  src += "last";
  for (TScannerClass cls : kBoth) {
    auto tokens = Scan(cls, src);
    ASSERT_EQ(tokens.size(), 100001u);
    EXPECT_EQ(tokens.back(), (Tok{1, "last", 100001})) << Name(cls);
  }
}

// Columns of every token: bytes from the start of the source line (a tab is
// one), the same for both scanners, after comments and on every later line.
TEST(Scanner, TokenColumns) {
  struct Case {
    std::string src;
    std::vector<std::pair<std::string, int>> tokens;  // text and column
  } cases[] = {
      {"a bc", {{"a", 1}, {"bc", 3}}},
      {"\t\tx := 1;", {{"x", 3}, {":=", 5}, {"1", 8}, {";", 9}}},
      {"a\r\n  b\nc\r  d", {{"a", 1}, {"b", 3}, {"c", 1}, {"d", 3}}},
      {"x /* c */ y // z\n   w", {{"x", 1}, {"y", 11}, {"w", 4}}},
      {"/* one\r\n two */ q \"s t\" r", {{"q", 9}, {"s t", 11}, {"r", 17}}},
  };
  for (TScannerClass cls : kBoth) {
    for (const Case& c : cases) {
      auto s = CreateScanner(cls);
      s->SetText(c.src);
      for (const auto& [text, column] : c.tokens) {
        EXPECT_EQ(s->NextToken(), text) << Name(cls) << ": " << c.src;
        EXPECT_EQ(s->TokenColumn(), column) << Name(cls) << ": " << c.src << " at " << text;
      }
      // A peek must not change the column of the token read last.
      s->Peek(0);  // looking ahead keeps the column of the token read last
      EXPECT_EQ(s->TokenColumn(), c.tokens.back().second) << Name(cls) << ": " << c.src;
    }
  }
}

// Peek with no count looks at the next token, and Peek(1) at the one after it. Looking sets the
// kind to that of the token looked at but keeps the position and line.
TEST(Scanner, PeekDoesNotConsume) {
  for (TScannerClass cls : kBoth) {
    auto s = CreateScanner(cls);
    s->SetText("a\r\n(\r\n 5");
    EXPECT_EQ(s->Peek(), "a");
    EXPECT_EQ(s->Peek(), "a");
    EXPECT_EQ(s->NextToken(), "a");
    const auto pos = s->Position();
    const auto line = s->Line();
    // After "a" the next token is "(", so Peek(1) skips it and the line end and sees "5".
    EXPECT_EQ(s->Peek(1), "5");
    EXPECT_EQ(s->TokenKind(), tkNumber) << "kind of the token looked at";
    EXPECT_EQ(s->Position(), pos);
    EXPECT_EQ(s->Line(), line);
    std::string text;
    s->Peek(text);
    EXPECT_EQ(text, "(");
    EXPECT_EQ(s->TokenKind(), tkOpenParen);
    EXPECT_EQ(s->NextToken(), "(");
    EXPECT_EQ(s->Line(), 2) << Name(cls);
    // Looking beyond the end gives empty text and the end kind, yet the 5 is still read next.
    EXPECT_EQ(s->Peek(INT32_MAX), "");
    EXPECT_EQ(s->TokenKind(), tkEndOfText);
    EXPECT_EQ(s->NextToken(), "5");
  }
}

// Taking a punctuation token at a glance leaves the scanner as reading it
// would; any other token, and what follows, reads as before.
TEST(Scanner, TakePunctuationAgreesWithReading) {
  // TakePunctuation answers true when the next token is the given character, read just as
  // NextToken would read it. It answers false when the next token is plainly some other token. It
  // answers nullopt when it cannot tell at a glance: after a tab, two blanks or a line end, before
  // a string, comment, '#' or the end, or for a character such as 'x'. One blank before the comma
  // is still taken.
  struct Case {
    std::string src;  // "a", then the token looked at
    char c;
    std::optional<bool> taken;
  } cases[] = {
      {"a,b", ',', true},         {"a ,b", ',', true},     {"a\t,b", ',', std::nullopt},
      {"a  ,b", ',', std::nullopt}, {"a;b", ',', false},   {"a b", ',', false},
      {"a(1)", '(', true},        {"a[2]", ']', false},    {"a\r\n,b", ',', std::nullopt},
      {"a\",\"", ',', std::nullopt}, {"a", ',', std::nullopt}, {"a//c\n,b", ',', std::nullopt},
      {"a#,", ',', std::nullopt}, {"a,b", 'x', std::nullopt}, {"a 1", ';', false},
  };
  for (TScannerClass cls : kBoth) {
    for (const Case& c : cases) {
      auto s = CreateScanner(cls);
      auto ref = CreateScanner(cls);
      s->SetText(c.src);
      ref->SetText(c.src);
      s->NextToken();
      ref->NextToken();
      const TTokenKind kindBefore = s->TokenKind();
      EXPECT_EQ(s->TakePunctuation(c.c), c.taken) << Name(cls) << ": " << c.src;
      // A taken character must leave the same kind, position and column as reading it. In every
      // other case the kind stays that of "a" and the position does not move.
      if (c.taken == true) {
        EXPECT_EQ(ref->NextToken(), std::string(1, c.c));
        EXPECT_EQ(s->TokenKind(), ref->TokenKind()) << c.src;
        EXPECT_EQ(s->Position(), ref->Position()) << c.src;
        EXPECT_EQ(s->TokenColumn(), ref->TokenColumn()) << c.src;
      } else {
        EXPECT_EQ(s->TokenKind(), kindBefore) << c.src;
        EXPECT_EQ(s->Position(), ref->Position()) << c.src;
      }
      // Whatever the answer, the rest of the text must read as it does for the scanner that only
      // read.
      EXPECT_EQ(ScanAll(*s), ScanAll(*ref)) << Name(cls) << ": " << c.src;
    }
  }
}

TEST(Scanner, EndOfText) {
  for (TScannerClass cls : kBoth) {
    auto s = CreateScanner(cls);
    // Before any text is given, the line is 0 and reading gives the end at once.
    EXPECT_EQ(s->Line(), 0) << "no text yet";
    EXPECT_EQ(s->NextToken(), "");
    EXPECT_EQ(s->TokenKind(), tkEndOfText);

    // The text is built with an explicit length so it keeps its zero byte, and the zero ends the
    // text before y. Reading past the end keeps giving the end.
    s->SetText(std::string("x \0 y", 5));  // a zero character ends the text
    EXPECT_EQ(s->NextToken(), "x");
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(s->NextToken(), "");
      EXPECT_EQ(s->TokenKind(), tkEndOfText);
    }

    std::istringstream stream("\"open");
    s->LoadFromStream(stream);
    // LoadFromStream adds a zero byte after the text, and the unterminated string stops before it.
    EXPECT_EQ(s->NextToken(), "open") << Name(cls) << ": the added zero is no text";
    EXPECT_EQ(s->NextToken(), "");
    EXPECT_EQ(s->TokenKind(), tkEndOfText);
  }
  TFastScanner fast;
  std::istringstream stream("a #");
  fast.LoadFromStream(stream);
  // The fast scanner's Source is the loaded text plus that zero byte.
  EXPECT_EQ(fast.Source(), std::string("a #\0", 4));
  EXPECT_EQ(ScanAll(fast), (std::vector<Tok>{{1, "a"}, {6, "#"}}));
}

// With faults raised, a comment or string that runs to the end of the text is
// reported once, at the line where it starts; the tokens before it and the
// tokens of a correct text are those of a scanner that raises nothing.
TEST(Scanner, UnterminatedCommentsAndStringsAreRaisedAtTheirLine) {
  struct Case {
    std::string src;
    std::string fault;  // empty: none
    int line;
  } cases[] = {
      {"a\r\nb /* c\r\nd\r\n", "unterminated comment", 2},
      {"a\nb\n/*", "unterminated comment", 3},
      {"a\r\n\"open\r\nx;", "unterminated string", 2},
      {"x \"", "unterminated string", 1},
      {"a /* */ b \"s\" // c\r\n/*\r\n*/ c", "", 0},
  };
  for (const Case& c : cases)
    for (TScannerClass cls : kBoth)
      for (bool stream : {false, true}) {
        SCOPED_TRACE(testing::PrintToString(c.src) + " " + Name(cls) + (stream ? " stream" : ""));
        // The quiet scanner, with faults off, gives the reference tokens for the same text.
        auto quiet = CreateScanner(cls);
        quiet->SetText(c.src);
        const std::vector<Tok> all = ScanAll(*quiet);
        auto s = CreateScanner(cls);
        s->SetRaiseFaults(true);
        std::istringstream in(c.src);
        stream ? s->LoadFromStream(in) : s->SetText(c.src);
        std::vector<Tok> read;
        std::string fault;
        int line = 0;
        try {
          // The comma operator reads a token and then tests its kind, so the loop ends at the end
          // of text without recording it.
          for (std::string text; s->NextToken(text), s->TokenKind() != tkEndOfText;)
            read.push_back({s->TokenKind(), text, s->Line()});
        } catch (const EScanError& e) {
          fault = e.what();
          line = e.Line();
        }
        EXPECT_EQ(fault, c.fault);
        EXPECT_EQ(line, c.line);
        // The tokens read before the throw must be the first tokens of the quiet reading.
        EXPECT_EQ(read, std::vector<Tok>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(read.size())));
        if (c.fault.empty()) {
          EXPECT_EQ(read, all);
        }
        // After the fault is thrown, the scanner must stand at the end rather than report it
        // again.
        EXPECT_EQ(s->NextToken(), "") << "reported once, then the end";
        EXPECT_EQ(s->TokenKind(), tkEndOfText);
      }
}

TEST(Scanner, ByteOrderMarkAtTheStartIsSkipped) {
  const std::vector<Tok> expected = {{10, "unit", 1}, {1, "a", 1}, {27, ";", 1}, {6, "\xEF\xBB\xBF", 2}};
  const std::string src = "\xEF\xBB\xBFunit a;\r\n\xEF\xBB\xBF";
  for (TScannerClass cls : kBoth) {
    EXPECT_EQ(Scan(cls, src), expected) << Name(cls);
    auto s = CreateScanner(cls);
    std::istringstream in(src);
    s->LoadFromStream(in);
    EXPECT_EQ(ScanAll(*s), expected) << Name(cls) << " stream";
  }
}

// Taking each token through TextAhead and Advance leaves the scanner as
// reading it does: blanks, markers and comments before it skipped alike
// (after a peek as well), the same position, line, kind and column.
TEST(Scanner, TextAheadAndAdvanceAgreeWithReading) {
  // The ahead scanner takes each token from TextAhead and Advance while the reading scanner reads
  // it, and every other round it peeks first.
  const std::string src =
      "movv v1 v2;\r\n  if\tv8 // c\n{ goto \"016e\";\n\n}   else /* x\r\ny */ end 12 $1F <= "
      "unit # \"\"\n";
  for (TScannerClass cls : kBoth) {
    auto reading = CreateScanner(cls);
    auto ahead = CreateScanner(cls);
    reading->SetText(src);
    ahead->SetText(src);
    for (bool peek = false;; peek = !peek) {
      const std::string_view token = reading->NextTokenView();
      if (peek) ahead->PeekView();  // a peeked token shows where the blanks end
      const std::string_view text = ahead->TextAhead();
      // The text ahead must be followed by a zero byte in memory.
      EXPECT_EQ(text.data()[text.size()], '\0');
      if (reading->TokenKind() == tkEndOfText) {
        EXPECT_EQ(text, "") << Name(cls);
        break;
      }
      // count spans everything the reading scanner moved past for this token: the blanks, markers
      // and comments before it, and the token itself.
      const auto count = static_cast<std::size_t>(reading->Position() - ahead->Position());
      ASSERT_LE(count, text.size()) << Name(cls) << " " << token;
      // The ahead text must start with the token itself, except for strings, whose token text
      // differs from the source characters.
      if (reading->TokenKind() != tkString) {
        EXPECT_EQ(text.substr(0, count), token) << Name(cls);
      }
      // After advancing by count, the position, line, kind and column must be those left by
      // reading.
      ahead->Advance(count, count);
      EXPECT_EQ(ahead->Position(), reading->Position()) << Name(cls) << " " << token;
      EXPECT_EQ(ahead->Line(), reading->Line()) << Name(cls) << " " << token;
      EXPECT_EQ(ahead->TokenKind(), reading->TokenKind()) << Name(cls) << " " << token;
      EXPECT_EQ(ahead->TokenColumn(), reading->TokenColumn()) << Name(cls) << " " << token;
    }
  }
}

// The text as read straight into the scanner's buffer, in parts of any size
// and with a wrong size hint, is prepared and read as the same text given
// whole: lines too short for the room left before the text, line ends that
// give more lines than counted, a byte order mark, an open comment.
TEST(Scanner, TextReadInPartsIsPreparedAsGiven) {
  // 2000 lines of "x\n" are short lines. Alternating CR and LF after "ab" gives 2000 separate line
  // ends.
  std::string shortLines;
  std::string mixedLines;
  for (int i = 0; i < 2000; ++i) {
    shortLines += "x\n";
    mixedLines += i % 2 ? "ab\n" : "ab\r";
  }
  const std::string texts[] = {
      "",
      "unit a; // c\r\n/* x\n y */ b \"s\"",
      "\xEF\xBB\xBFunit a;\n",
      shortLines + "last",
      mixedLines + "last",
      std::string(3000, 'w') + "\n/* open\n\n",
  };
  // A fault becomes a single token of kind -1 holding its message and line, so a fault compares
  // like any other reading.
  auto scanAll = [](TScanner& s) {
    s.SetRaiseFaults(true);
    try {
      return ScanAll(s);
    } catch (const EScanError& e) {
      return std::vector<Tok>{{-1, e.what(), e.Line()}};
    }
  };
  for (TScannerClass cls : kBoth) {
    for (const std::string& text : texts) {
      auto whole = CreateScanner(cls);
      whole->SetText(text);
      const std::string prepared = whole->Source();
      const std::vector<Tok> tokens = scanAll(*whole);
      // Parts of 1, 7 and 4096 bytes are combined with a size hint of nothing, a third, the exact
      // size and more than three times the size.
      for (std::size_t part : {1u, 7u, 4096u}) {
        for (std::size_t hint : {std::size_t{0}, text.size() / 3, text.size(), 3 * text.size() + 5}) {
          auto read = CreateScanner(cls);
          std::size_t at = 0;
          // The callback is given a buffer and the room left. It copies the next piece of the text
          // and returns its size.
          read->SetTextFrom(hint, [&](char* buffer, std::size_t room) {
            // No copy is larger than the part size, the room given or what is left of the text, so
            // once the text is used up it copies nothing and returns 0.
            const std::size_t count = std::min({part, room, text.size() - at});
            text.copy(buffer, count, at);
            at += count;
            return count;
          });
          const std::string where = std::string(Name(cls)) + " text of " + std::to_string(text.size()) +
                                    " bytes, parts of " + std::to_string(part) + ", hint " + std::to_string(hint);
          // However the text arrives, the prepared Source and the tokens, with any fault, must
          // equal those of the text given whole.
          EXPECT_EQ(read->Source(), prepared) << where;
          EXPECT_EQ(scanAll(*read), tokens) << where;
        }
      }
    }
  }
}

TEST(Scanner, LoadFromFile) {
  namespace fs = std::filesystem;
  // A directory named with the process id keeps concurrent runs from sharing the file.
  const fs::path dir = fs::temp_directory_path() / ("vexmar_scanner_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string name = (dir / "u.pas").string();
  // Written in binary mode, so the CR LF line ends reach the file unchanged.
  std::ofstream(name, std::ios::binary) << "unit u;\r\n// c\r\nend";
  for (TScannerClass cls : kBoth) {
    auto s = CreateScanner(cls);
    s->LoadFromFile(name);
    EXPECT_EQ(ScanAll(*s), (std::vector<Tok>{{10, "unit", 1}, {1, "u", 1}, {27, ";", 1},
                                             {32, "end", 3}}))
        << Name(cls);
    try {
      // A missing file must throw runtime_error with the file name in quotes.
      s->LoadFromFile((dir / "missing.pas").string());
      ADD_FAILURE() << "missing file loaded";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + (dir / "missing.pas").string() + "\"");
    }
  }
  fs::remove_all(dir);
}

TEST(Scanner, ScannerClassNamesTheCreatedClass) {
  // The default class is standard, and CreateScanner with no argument creates the class set last.
  EXPECT_EQ(ScannerClass(), TScannerClass::Standard);
  EXPECT_EQ(dynamic_cast<TFastScanner*>(CreateScanner().get()), nullptr);
  SetScannerClass(TScannerClass::Fast);
  EXPECT_NE(dynamic_cast<TFastScanner*>(CreateScanner().get()), nullptr);
  // The class is set back, so later tests create standard scanners again.
  SetScannerClass(TScannerClass::Standard);
}

// Decimal with an optional sign, $ for hex and % for binary, giving 32-bit values. Hex wraps, so
// $80000000 is INT32_MIN and $FFFFFFFF is -1. Leading zeros may exceed eight hex digits, a lone %
// is 0, and 31 ones is the largest binary value. The Try form gives the same values.
TEST(StrToIntEx, Values) {
  struct Case {
    std::string text;
    std::int32_t value;
  } cases[] = {
      {"0", 0},
      {"007", 7},
      {"+7", 7},
      {"-1", -1},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"$ff", 255},
      {"$7FFFFFFF", 2147483647},
      {"$80000000", INT32_MIN},
      {"$FFFFFFFF", -1},
      {"$0000000010", 16},
      {"-$10", -16},
      {"%", 0},
      {"%1010", 10},
      {"%" + std::string(31, '1'), 2147483647},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StrToIntEx(c.text), c.value) << c.text;
    EXPECT_EQ(TryStrToIntEx(c.text), c.value) << c.text;
  }
}

// Every failure must give an empty optional from the Try form and an EConvertError with this exact
// message. Decimal overflow, nine significant hex digits, a blank, 0x, and a sign after $, after
// another sign or before % all give the common message. Binary digits other than 0 and 1, and 32
// ones, have their own messages.
TEST(StrToIntEx, Failures) {
  const std::string ones32(32, '1');
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {"2147483648", "'2147483648' is not a valid integer value"},
      {"-2147483649", "'-2147483649' is not a valid integer value"},
      {"$100000000", "'$100000000' is not a valid integer value"},
      {"12abc", "'12abc' is not a valid integer value"},
      {"1.5", "'1.5' is not a valid integer value"},
      {"", "'' is not a valid integer value"},
      {"$", "'$' is not a valid integer value"},
      {"-", "'-' is not a valid integer value"},
      {" 1", "' 1' is not a valid integer value"},
      {"0x10", "'0x10' is not a valid integer value"},
      {"$-1", "'$-1' is not a valid integer value"},
      {"+-1", "'+-1' is not a valid integer value"},
      {"-%1", "'-%1' is not a valid integer value"},
      {"%102", "2 in binary constant ?!? What are you smoking?"},
      {"%1x1", "x in binary constant ?!? What are you smoking?"},
      {"%" + ones32, ones32 + " doesn't fit into a long"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(TryStrToIntEx(c.text).has_value()) << c.text;
    try {
      StrToIntEx(c.text);
      ADD_FAILURE() << c.text << " converted";
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

// The result is the 1-based position of the first sub found at or after start, or 0 when there is
// none. An empty sub gives 0, and so does a start past the end, as for "c" from 5 in "abc".
TEST(StringHelpers, PosFrom) {
  struct Case {
    std::string sub, s;
    int start, result;
  } cases[] = {
      {"b", "abcb", 1, 2}, {"b", "abcb", 3, 4}, {"b", "abcb", 0, 1}, {"a", "abc", 0, 0},
      {"x", "abc", 1, 0},  {"x", "abc", 0, 0},  {"", "abc", 1, 0},  {"c", "abc", 5, 0},
      {"bc", "abc", 2, 2}, {"bcd", "abc", 1, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PosFrom(c.sub, c.s, c.start), c.result) << c.sub << " in " << c.s << " from " << c.start;
}

// GetWord takes a 0-based word index. Leading blanks are skipped, a quoted word comes back without
// its quotes and may hold blanks, and an index past the last word gives empty text.
TEST(StringHelpers, GetWordAndLeadingBlanks) {
  struct Case {
    std::string s;
    int n;
    std::string word;
  } cases[] = {
      {"  movc v8 5;", 0, "movc"},
      {"movc v8 5;", 1, "v8"},
      {"movc v8 5;", 2, "5;"},
      {"movc v8 5;", 3, ""},
      {"label \"012e\";", 1, "012e"},
      {"call \"a b\" 2;", 1, "a b"},
      {"call \"a b\" 2;", 2, "2;"},
      {"a  b c", 1, " b c"},
      {"\"open", 0, "ope"},
      {"", 0, ""},
      {" \t ", 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(GetWord(c.s, c.n), c.word) << c.s << " #" << c.n;

  const std::pair<std::string, std::string> blanks[] = {
      {"  movc v8 5;", "  "}, {"x", ""}, {"\t x", "\t "}, {"   ", "   "}, {"", ""}};
  // LeadingBlanks gives the run of spaces and tabs at the start, the whole string when it is all
  // blanks and empty when there are none.
  for (const auto& [s, lead] : blanks) EXPECT_EQ(LeadingBlanks(s), lead) << s;
}

}  // namespace
}  // namespace vexmar
