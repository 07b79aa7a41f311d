// Token scanner shared by the script compiler and the IFF source compiler,
// the integer conversion of number tokens and three string helpers of the
// optimizer.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vexmar {

// Kind of the token read last (`TScanner::TokenKind`). Code 3 is unused.
enum TTokenKind : std::uint8_t {
  tkNumber = 0,       // literal as written: "12", "$1F", "%101", "1.5E+3"
  tkIdentifier = 1,   // as written, case kept
  tkOperator = 2,     // maximal run of ! & * + - / : < = > @ |
  tkPunctuation = 4,  // one of . [ ] { }
  tkString = 5,       // text between the double quotes, without them
  tkOther = 6,        // run of characters of no other class ("#")
  tkEndOfText = 7,    // empty text
  tkAnd = 8,
  tkOr = 9,
  tkUnit = 10,
  tkInclude = 11,
  tkVar = 12,
  tkConst = 13,
  tkFunction = 14,
  tkWcp = 15,
  tkObject = 16,
  tkForward = 17,
  tkObjective = 18,
  tkMission = 19,
  tkSector = 20,
  tkSeries = 21,
  tkExternal = 22,
  tkStatic = 23,
  tkIff = 24,
  tkProject = 25,
  tkProperty = 26,
  tkSemicolon = 27,
  tkComma = 28,
  tkOpenParen = 29,
  tkCloseParen = 30,
  tkBegin = 31,
  tkEnd = 32,
};

// Failed conversion of a number text (`StrToIntEx`).
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A text that cannot be read to its end as written: a block comment or a
// string literal without its end. Raised only by scanners that are asked to
// (SetRaiseFaults); what() is the message, Line() the line where the comment
// or string starts.
class EScanError : public std::runtime_error {
 public:
  EScanError(const std::string& message, std::int32_t line)
      : std::runtime_error(message), line_(line) {}
  std::int32_t Line() const { return line_; }

 private:
  std::int32_t line_;
};

// Delivers a text in parts; see TScanner::SetTextFrom.
using TTextReader = std::function<std::size_t(char* buffer, std::size_t room)>;

// The standard scanner prepares the whole text before the first token: it
// puts a line marker ("##00001") at the start of every line, blanks the
// comments and trims the text. Tokens are then read on demand.
//
// Line ends are CR LF, LF or a lone CR. A zero character ends the text: a
// token never starts at or runs into it.
class TScanner {
 public:
  TScanner() = default;
  virtual ~TScanner() = default;
  TScanner(const TScanner&) = default;
  TScanner& operator=(const TScanner&) = default;

  // Advances over blanks (and, with line markers, over markers).
  virtual void SkipBlanks();
  // Takes a copy of the text and prepares it; Position := 1, Line := 1.
  virtual void SetText(std::string_view text);
  // Prepares the text that `read` delivers, as SetText does: read(buffer, room)
  // puts up to room bytes of it into buffer and returns how many, 0 at its
  // end. The bytes go straight into the buffer the prepared text is made in,
  // so the text is never held twice; sizeHint is its expected size.
  virtual void SetTextFrom(std::size_t sizeHint, const TTextReader& read);
  // Reads the whole stream, adds a zero character and prepares it.
  virtual void LoadFromStream(std::istream& stream);
  // Opens the file and calls LoadFromStream; a file that cannot be opened
  // raises std::runtime_error "Cannot open file \"NAME\"".
  void LoadFromFile(const std::string& fileName);

  // Reads the next token into text; its kind is left in TokenKind().
  void NextToken(std::string& text);
  std::string NextToken();
  // As NextToken, the text as a view into Source(): no copy is made. The view
  // stays valid until the text is replaced (SetText, LoadFromStream).
  std::string_view NextTokenView();
  // Text of the token n + 1 places ahead without consuming it. Position and
  // Line are restored; TokenKind() is left at the kind of that token.
  void Peek(int n, std::string& text);
  void Peek(std::string& text) { Peek(0, text); }
  std::string Peek(int n = 0);
  // As Peek, the text as a view into Source(), valid as NextTokenView's.
  std::string_view PeekView(int n = 0);
  // Whether the next token is the punctuation character c, where its first
  // character shows it: then a token c is read as NextTokenView reads it, and
  // any other token is left unread (TokenKind is kept). Empty where blanks, a
  // marker, a comment, a string or the end of the text come first, or c is
  // no punctuation: the caller then peeks.
  std::optional<bool> TakePunctuation(char c);

  // The text from the next token on, for a parser that reads a run of plain
  // tokens in one pass: the blanks and markers before it are skipped as
  // reading a token skips them. A zero character follows the view. Valid as
  // NextTokenView's views.
  std::string_view TextAhead();
  // Consumes count bytes of TextAhead(): the tokens in them are taken as read,
  // the last of them lastToken bytes long (a string with its quotes). The
  // bytes must hold no line end and no marker; line and token kind stay right.
  void Advance(std::size_t count, std::size_t lastToken);

  // The text as prepared.
  const std::string& Source() const { return FSource; }
  // 1-based index of the next character to read.
  std::int32_t Position() const;
  // Clamped to 1 .. length + 1.
  void SetPosition(std::int32_t position);
  // Line of the last position read: 0 before any text is set, then from 1.
  std::int32_t Line() const { return FLine; }
  void SetLine(std::int32_t line) { FLine = line; }
  // Standard scanner only: insert and read line markers. Set it before the
  // text is given. On by default.
  bool LineMarkers() const { return FLineMarkers; }
  void SetLineMarkers(bool on) {
    FLineMarkers = on;
    FPeeked.From = std::string::npos;
  }
  TTokenKind TokenKind() const { return FTokenKind; }
  // 1-based column of the first character of the token read last, counted in
  // bytes of the source line (a tab is one column). Found on demand, so reading
  // tokens costs nothing extra.
  std::int32_t TokenColumn() const;
  // Raise EScanError, once, when reading meets a string literal without its
  // closing quote ("unterminated string") or reaches the end of the text
  // inside a block comment ("unterminated comment"). Off by default: the
  // tokens are the same either way.
  void SetRaiseFaults(bool on) { FRaiseFaults = on; }

 protected:
  // Character at a 0-based index; the zero character past the end.
  char Ch(std::size_t index) const {
    return index < FSource.size() ? FSource[index] : '\0';
  }
  void StartAt(std::string text);
  std::size_t ReadMarker(std::size_t index);
  // Length of the line marker at index, 0 when there is none.
  std::size_t MarkerLength(std::size_t index) const;
  void CountLineEnds(std::size_t from, std::size_t to);
  // Remembers a block comment that runs to the end of the text, for the
  // fault raised when the end is read.
  void SetOpenComment(std::int32_t line) { FOpenCommentLine = line; }
  // Raises the fault if the scanner was asked to.
  void Fault(const char* message, std::int32_t line);

  std::string FSource;
  std::size_t FPos = 0;  // 0-based index of the next character
  std::size_t FTokenStart = 0;  // 0-based index where the last token starts
  std::int32_t FLine = 0;
  bool FLineMarkers = true;
  TTokenKind FTokenKind = tkEndOfText;
  // Set by scanners that count lines while reading: line ends inside a
  // string literal are counted as well.
  bool FCountStringLines = false;
  // Whether the prepared text holds line markers where LineMarkers is on.
  bool FMarkersInText = true;
  bool FRaiseFaults = false;
  std::int32_t FOpenCommentLine = 0;  // 0: none

 private:
  // The token that Peek read last and where reading it ended, so that the
  // NextToken that usually follows takes it instead of reading it again.
  // Reading from one place and line always gives the same token.
  struct TPeeked {
    std::size_t From = std::string::npos;
    std::int32_t LineFrom = 0;
    std::size_t To = 0;
    std::size_t TokenStart = 0;
    std::int32_t LineTo = 0;
    TTokenKind Kind = tkEndOfText;
    // The token's text in FSource, kept as offsets so a copied scanner's
    // cache refers to its own copy of the text.
    std::size_t TextStart = 0;
    std::size_t TextLength = 0;
  };
  TPeeked FPeeked;
  bool TakePeeked(std::string_view& text);
  std::string_view ReadToken();
};

// Reads the text as given and treats comments and line ends while skipping
// blanks, so no preparation pass is needed. LineMarkers has no effect.
class TFastScanner : public TScanner {
 public:
  TFastScanner() {
    FCountStringLines = true;
    FMarkersInText = false;
  }

  void SkipBlanks() override;
  void SetText(std::string_view text) override;
  void SetTextFrom(std::size_t sizeHint, const TTextReader& read) override;
  void LoadFromStream(std::istream& stream) override;
};

// The process-wide choice of the scanner that the compilers create.
enum class TScannerClass : std::uint8_t { Standard, Fast };

TScannerClass ScannerClass() noexcept;  // default Standard
void SetScannerClass(TScannerClass scannerClass) noexcept;
// A new scanner of the class that ScannerClass() names.
std::unique_ptr<TScanner> CreateScanner();
std::unique_ptr<TScanner> CreateScanner(TScannerClass scannerClass);

// The standard scanner's preparation of a text (markers, blanked comments,
// trimmed ends): what Source() holds after SetText. When given,
// openCommentLine receives the line of a block comment that runs to the end
// of the text (1 without markers), or 0.
std::string PrepareSource(std::string_view text, bool lineMarkers,
                          std::int32_t* openCommentLine = nullptr);

// The text without a UTF-8 byte order mark at its start.
std::string_view SkipByteOrderMark(std::string_view text);

// Integer value of a number text: "%" and up to 31 binary digits, or a
// decimal with an optional sign that fits 32 bits signed, or "$" and hex
// digits giving any 32-bit pattern ("$FFFFFFFF" is -1), also with a sign.
// Raises EConvertError with the message of the failure.
std::int32_t StrToIntEx(std::string_view text);
// As StrToIntEx, without raising: empty when the text does not convert.
std::optional<std::int32_t> TryStrToIntEx(std::string_view text) noexcept;

// Position (1-based) of the first occurrence of sub in s at or after start;
// 0 when there is none. A start of 0 searches from 1 and returns one less.
int PosFrom(std::string_view sub, std::string_view s, int start);
// Takes the next word off the front of `rest` (not empty), as GetWord counts
// words: up to a single blank, a word in double quotes whole with its quotes.
std::string_view TakeWord(std::string_view& rest);
// Word n (from 0) of s, words separated by single blanks; a word in double
// quotes is taken whole and returned without them; empty past the end.
std::string GetWord(std::string_view s, int n);
// The first Length(s) - Length(Trim(s)) characters of s.
std::string LeadingBlanks(std::string_view s);

}  // namespace vexmar
