#include "scanner/Scanner.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <istream>
#include <sstream>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/HugePages.h"
#include "platform/SpaceRun.h"
#include "platform/Util.h"

namespace vexmar {

namespace {

enum : std::uint16_t {
  kBlank = 1,
  kLetter = 2,
  kDigit = 4,
  kOperator = 8,
  kPunctuation = 16,
  kHexLetter = 32,
  kPrepSpecial = 64,    // characters the preparation looks at: / CR LF
  kCommentSpecial = 128, // characters a block comment looks at: * CR LF
  kNumberStart = 256,    // a digit, "$" or "%"
  kNumberPart = 512,     // a digit, a hex letter or "."
  kSkipStart = 1024,     // where either scanner may skip: a blank, "#" or "/"
};

constexpr std::array<std::uint16_t, 256> MakeClasses() {
  std::array<std::uint16_t, 256> c{};
  for (int ch = 'A'; ch <= 'Z'; ++ch) c[ch] |= kLetter;
  for (int ch = 'a'; ch <= 'z'; ++ch) c[ch] |= kLetter;
  c['_'] |= kLetter;
  for (int ch = '0'; ch <= '9'; ++ch) c[ch] |= kDigit;
  for (int ch = 'A'; ch <= 'F'; ++ch) c[ch] |= kHexLetter;
  for (int ch = 'a'; ch <= 'f'; ++ch) c[ch] |= kHexLetter;
  for (unsigned char ch : std::string_view("!&*+-/:<=>@|")) c[ch] |= kOperator;
  for (unsigned char ch : std::string_view("(),.;[]{}")) c[ch] |= kPunctuation;
  for (unsigned char ch : std::string_view("\t\n\r ")) c[ch] |= kBlank;
  c['/'] |= kPrepSpecial;
  c['\r'] |= kPrepSpecial | kCommentSpecial;
  c['\n'] |= kPrepSpecial | kCommentSpecial;
  c['*'] |= kCommentSpecial;
  for (int ch = 0; ch < 256; ++ch) {
    if (c[ch] & kDigit) c[ch] |= kNumberStart | kNumberPart;
    if (c[ch] & kHexLetter) c[ch] |= kNumberPart;
  }
  c['$'] |= kNumberStart;
  c['%'] |= kNumberStart;
  c['.'] |= kNumberPart;
  for (unsigned char ch : std::string_view("\t\n\r #/")) c[ch] |= kSkipStart;
  return c;
}

constexpr std::array<std::uint16_t, 256> kClasses = MakeClasses();

inline bool Is(char ch, std::uint16_t cls) {
  return (kClasses[static_cast<unsigned char>(ch)] & cls) != 0;
}

inline bool IsDigit(char ch) { return static_cast<unsigned char>(ch - '0') < 10; }

inline bool IsLineEnd(char ch) { return ch == '\r' || ch == '\n'; }

inline bool IsTrimmed(char ch) { return static_cast<unsigned char>(ch) <= 32; }

struct TKeyword {
  std::string_view word;
  TTokenKind kind;
};

constexpr TKeyword kKeywords[] = {
    {"and", tkAnd},           {"or", tkOr},           {"unit", tkUnit},
    {"include", tkInclude},   {"var", tkVar},         {"const", tkConst},
    {"function", tkFunction}, {"wcp", tkWcp},         {"object", tkObject},
    {"forward", tkForward},   {"objective", tkObjective},
    {"mission", tkMission},   {"sector", tkSector},   {"series", tkSeries},
    {"external", tkExternal}, {"static", tkStatic},   {"iff", tkIff},
    {"project", tkProject},   {"property", tkProperty},
    {"begin", tkBegin},       {"end", tkEnd},
};

inline char LowerAscii(char ch) {
  return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

// For each letter, bit k set when keyword k starts with it (in lower case):
// an identifier is compared only with the keywords of its first letter.
constexpr std::array<std::uint32_t, 26> KeywordsByLetter() {
  std::array<std::uint32_t, 26> bits{};
  for (std::size_t k = 0; k < std::size(kKeywords); ++k) bits[kKeywords[k].word[0] - 'a'] |= 1u << k;
  return bits;
}

constexpr std::array<std::uint32_t, 26> kKeywordsByLetter = KeywordsByLetter();
static_assert(std::size(kKeywords) <= 32);

// Inline: reading an identifier token is the most common case.
[[gnu::always_inline]] inline TTokenKind IdentifierKind(std::string_view text) {
  const char first = LowerAscii(text[0]);
  if (first < 'a' || first > 'z') return tkIdentifier;
  for (std::uint32_t bits = kKeywordsByLetter[first - 'a']; bits != 0; bits &= bits - 1) {
    const TKeyword& k = kKeywords[std::countr_zero(bits)];
    if (k.word.size() != text.size()) continue;
    std::size_t i = 1;
    while (i < text.size() && LowerAscii(text[i]) == k.word[i]) ++i;
    if (i == text.size()) return k.kind;
  }
  return tkIdentifier;
}

TTokenKind PunctuationKind(char ch) {
  switch (ch) {
    case ';': return tkSemicolon;
    case ',': return tkComma;
    case '(': return tkOpenParen;
    case ')': return tkCloseParen;
    default: return tkPunctuation;
  }
}

// Length of the line end at index i (CR LF counts as one), 0 when none.
inline std::size_t LineEndLength(std::string_view s, std::size_t i) {
  if (i >= s.size()) return 0;
  if (s[i] == '\n') return 1;
  if (s[i] != '\r') return 0;
  return i + 1 < s.size() && s[i + 1] == '\n' ? 2 : 1;
}

std::string ReadAll(std::istream& stream) {
  std::ostringstream buffer;
  buffer << stream.rdbuf();
  return std::move(buffer).str();
}

std::atomic<TScannerClass> gScannerClass{TScannerClass::Standard};

}  // namespace

namespace {

// Bit 7 of each byte of word that equals ch; exact up to and including the
// first such byte, which is all the callers use.
inline std::uint64_t BytesEqual(std::uint64_t word, char ch) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  const std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(ch));
  return (x - kOnes) & ~x & (kOnes << 7);
}

// Builds the prepared text in one pass over the source, writing through a
// pointer into a buffer that grows ahead of it.
class TPreparer {
 public:
  TPreparer(std::string_view in, bool lineMarkers) : in_(in), markers_(lineMarkers) {
    const std::size_t size = in.size() + (lineMarkers ? MarkerBytes(in) : 0) + kSlack;
    out_.reserve(size);
    PreferHugePages(out_.data(), size);
    out_.resize(size);
    w_ = out_.data();
  }

  // Prepares the text that `buffer` holds from `start` on in the same buffer:
  // the prepared text is written from the front, and what it adds (markers)
  // needs room before the text, which is made by moving the text when
  // `start` leaves too little.
  TPreparer(std::string&& buffer, std::size_t start, bool lineMarkers)
      : markers_(lineMarkers), out_(std::move(buffer)), inPlace_(true) {
    const std::size_t size = out_.size() - start;
    const std::size_t room =
        (lineMarkers ? MarkerBytes(std::string_view(out_).substr(start)) : 0) + 2 * kSlack;
    if (start < room) {
      out_.resize(room + size);
      std::memmove(out_.data() + room, out_.data() + start, size);
      start = room;
    }
    in_ = std::string_view(out_).substr(start);
    w_ = out_.data();
  }

  // Line of a block comment left open at the end of the text, or 0.
  std::int32_t OpenCommentLine() const { return openCommentLine_; }

  std::string Run() {
    if (markers_) PutMarker();
    while (i_ < in_.size()) {
      CopyPlain();
      if (i_ >= in_.size()) break;
      // At a "/".
      if (Next() == '/') {
        LineComment();
      } else if (Next() == '*') {
        BlockComment();
      } else {
        Put("/", 1);
        ++i_;
      }
    }
    return Trimmed();
  }

 private:
  // Room for a marker and a line end, and for the eight bytes a word copy
  // may write past what it keeps.
  static constexpr std::size_t kSlack = 64;

  char Next() const { return i_ + 1 < in_.size() ? in_[i_ + 1] : '\0'; }

#if defined(__SSE2__)
  // The sum of the sixteen byte lanes.
  static std::size_t LaneSum(__m128i lanes) {
    std::uint64_t halves[2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(halves), _mm_sad_epu8(lanes, _mm_setzero_si128()));
    return static_cast<std::size_t>(halves[0] + halves[1]);
  }
#endif

  // The bytes of all markers when the text's line ends are all LF or all
  // CR LF or all CR, so the buffer is made once at its size (the zeros it
  // is made with touch every page of it). Mixed line ends may need more:
  // the buffer then grows.
  static std::size_t MarkerBytes(std::string_view in) {
    std::size_t lf = 0;
    std::size_t cr = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i lfs = _mm_set1_epi8('\n');
    const __m128i crs = _mm_set1_epi8('\r');
    // Per byte lane, up to 255 blocks are counted before the lanes are summed.
    while (i + 16 <= in.size()) {
      __m128i lfLanes = _mm_setzero_si128();
      __m128i crLanes = _mm_setzero_si128();
      for (int k = 0; k < 255 && i + 16 <= in.size(); ++k, i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in.data() + i));
        lfLanes = _mm_sub_epi8(lfLanes, _mm_cmpeq_epi8(block, lfs));
        crLanes = _mm_sub_epi8(crLanes, _mm_cmpeq_epi8(block, crs));
      }
      lf += LaneSum(lfLanes);
      cr += LaneSum(crLanes);
    }
#endif
    for (; i < in.size(); ++i) {
      lf += in[i] == '\n';
      cr += in[i] == '\r';
    }
    const std::size_t lines = std::max(lf, cr) + 1;
    std::size_t digits = 1;
    for (std::size_t n = lines; n >= 10; n /= 10) ++digits;
    return lines * (digits <= 5 ? 7 : 4 + digits);
  }

  // Makes room for count more bytes and kSlack after them. In place, the
  // writes stay kSlack bytes behind the next byte to read; where the markers
  // would come closer (more lines than counted), the rest of the text is set
  // aside and the buffer grows as usual.
  void Reserve(std::size_t count) {
    if (inPlace_ && static_cast<std::size_t>(in_.data() + i_ - w_) < kSlack) SetTextAside();
    const std::size_t used = static_cast<std::size_t>(w_ - out_.data());
    if (out_.size() - used >= count + kSlack) return;
    out_.resize(std::max(out_.size() * 2, used + count + kSlack));
    w_ = out_.data() + used;
  }

  void Put(const char* data, std::size_t count) {
    Reserve(count);
    std::memcpy(w_, data, count);
    w_ += count;
  }

  void PutBlanks(std::size_t count) {
    Reserve(count);
    std::memset(w_, ' ', count);
    w_ += count;
  }

  // Copies from p[i] to the next "/", CR or LF or to n: sixteen bytes at a
  // time where the machine has SSE2, then eight at a time where it reads
  // words in text order. The caller has made room for the rest of the text.
  static void CopyRun(const char* p, std::size_t n, std::size_t& i, char*& w) {
#if defined(__SSE2__)
    const __m128i slash = _mm_set1_epi8('/');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; i + 16 <= n; i += 16, w += 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(w), block);
      const __m128i found = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, slash), _mm_cmpeq_epi8(block, lf)),
                                         _mm_cmpeq_epi8(block, cr));
      if (const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(found))) {
        const std::size_t k = static_cast<std::size_t>(std::countr_zero(mask));
        i += k;
        w += k;
        return;
      }
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
      for (; i + 8 <= n; i += 8, w += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, sizeof word);
        std::memcpy(w, &word, sizeof word);
        const std::uint64_t found = BytesEqual(word, '/') | BytesEqual(word, '\n') | BytesEqual(word, '\r');
        if (found != 0) {
          const std::size_t k = static_cast<std::size_t>(std::countr_zero(found)) / 8;
          i += k;
          w += k;
          return;
        }
      }
    }
    for (; i < n && !Is(p[i], kPrepSpecial); ++i) *w++ = p[i];
  }

  // Copies up to the next "/" or the end of the text, line ends and the
  // markers after them included. Position and output stay in locals for a
  // run of lines: the room is checked once a line, and only where it runs
  // short does Reserve make more.
  void CopyPlain() {
    for (;;) {
      Reserve(in_.size() - i_);
      const char* p = in_.data();
      const std::size_t n = in_.size();
      const char* end = out_.data() + out_.size();
      std::size_t i = i_;
      char* w = w_;
      for (;;) {
        CopyRun(p, n, i, w);
        if (i >= n || p[i] == '/') {
          i_ = i;
          w_ = w;
          return;
        }
        const std::size_t eol = p[i] == '\r' && i + 1 < n && p[i + 1] == '\n' ? 2 : 1;
        w[0] = p[i];
        w[1] = p[i + eol - 1];
        w += eol;
        i += eol;
        if (markers_) {
          ++line_;
          std::memcpy(w, marker_, sizeof marker_);
          w += markerLength_;
          CountMarkerUp();
        }
        if (static_cast<std::size_t>(end - w) < n - i + kSlack) break;
      }
      i_ = i;
      w_ = w;
    }
  }

  void BlankUntil(std::uint16_t special) {
    std::size_t j = i_;
    while (j < in_.size() && !Is(in_[j], special)) ++j;
    PutBlanks(j - i_);
    i_ = j;
  }

  void NewLine(std::size_t eol) {
    i_ += eol;
    if (!markers_) return;
    ++line_;
    PutMarker();
  }

  // The marker of a line: "##" and the number in five digits, zero-padded.
  // Five digits cannot hold a line beyond 99999; such a line gets "##[n]",
  // so a digit after a marker is never taken for part of it.
  void MakeMarker(std::uint64_t line) {
    if (line <= 99999) {
      std::snprintf(marker_, sizeof marker_, "##%05llu", static_cast<unsigned long long>(line));
      markerLength_ = 7;
      markerDigitsEnd_ = 7;
    } else {
      const int length = std::snprintf(marker_, sizeof marker_, "##[%llu]", static_cast<unsigned long long>(line));
      markerLength_ = static_cast<std::size_t>(length);
      markerDigitsEnd_ = markerLength_ - 1;
    }
  }

  // The whole marker buffer is copied, a fixed size the compiler inlines;
  // kSlack holds it. The next line's marker is made at once, so its bytes
  // are settled long before they are copied in turn.
  void PutMarker() {
    Reserve(0);
    std::memcpy(w_, marker_, sizeof marker_);
    w_ += markerLength_;
    CountMarkerUp();
  }

  // The number is counted up in the marker's own digits; a carry out of
  // them makes the marker anew, one digit longer.
  void CountMarkerUp() {
    std::size_t d = markerDigitsEnd_ - 1;
    for (; marker_[d] == '9'; --d) marker_[d] = '0';
    if (IsDigit(marker_[d])) {
      ++marker_[d];
    } else {
      MakeMarker(line_ + 1);
    }
  }

  // "//" up to the line end, which stays.
  void LineComment() {
    std::size_t j = i_ + 2;
    while (j < in_.size() && !IsLineEnd(in_[j])) ++j;
    PutBlanks(j - i_);
    i_ = j;
  }

  // "/*" up to and including the next "*/", or to the end of the text.
  void BlockComment() {
    const std::int32_t startLine =
        markers_ ? static_cast<std::int32_t>(std::min<std::uint64_t>(line_, INT32_MAX)) : 1;
    PutBlanks(2);
    i_ += 2;
    for (;;) {
      BlankUntil(kCommentSpecial);
      if (i_ >= in_.size()) break;
      if (std::size_t eol = LineEndLength(in_, i_)) {
        PutBlanks(eol);
        NewLine(eol);
      } else if (Next() == '/') {  // at "*/"
        PutBlanks(2);
        i_ += 2;
        return;
      } else {
        PutBlanks(1);
        ++i_;
      }
    }
    openCommentLine_ = startLine;
  }

  std::string Trimmed() {
    out_.resize(static_cast<std::size_t>(w_ - out_.data()));
    while (!out_.empty() && IsTrimmed(out_.back())) out_.pop_back();
    std::size_t lead = 0;
    while (lead < out_.size() && IsTrimmed(out_[lead])) ++lead;
    out_.erase(0, lead);
    return std::move(out_);
  }

  // Bytes before i_ are never read again, so they are copied along unread.
  void SetTextAside() {
    aside_.assign(in_);
    in_ = aside_;
    inPlace_ = false;
  }

  std::string_view in_;
  bool markers_;
  std::string out_;
  bool inPlace_ = false;  // in_ lies in out_, after w_
  std::string aside_;     // the text once set aside
  char* w_ = nullptr;  // next byte to write in out_
  std::size_t i_ = 0;
  std::uint64_t line_ = 1;
  // The marker of the next line, its length, and the end of its digits.
  char marker_[32] = "##00001";
  std::size_t markerLength_ = 7;
  std::size_t markerDigitsEnd_ = 7;
  std::int32_t openCommentLine_ = 0;
};

}  // namespace

// Line ends are copied and followed by the next line's marker; comments
// become spaces, except that a line end inside a block comment still gets
// its marker, so the lines after the comment keep their true numbers.
// Comments are found without regard to string literals.
std::string PrepareSource(std::string_view in, bool lineMarkers, std::int32_t* openCommentLine) {
  TPreparer preparer(in, lineMarkers);
  std::string prepared = preparer.Run();
  if (openCommentLine) *openCommentLine = preparer.OpenCommentLine();
  return prepared;
}

namespace {

// Reads the text to its end at `start`, leaving the bytes before it for the
// preparation to write into; `sizeHint` is where the text is expected to end.
std::string ReadText(const TTextReader& read, std::size_t start, std::size_t sizeHint) {
  std::string buffer;
  // One byte more than expected, so that the end is found without growing.
  std::size_t end = start + sizeHint + 1;
  buffer.reserve(end);
  PreferHugePages(buffer.data(), end);
  buffer.resize(end);
  end = start;
  for (;;) {
    if (end == buffer.size()) buffer.resize(buffer.size() * 2);
    const std::size_t count = read(buffer.data() + end, buffer.size() - end);
    if (count == 0) break;
    end += std::min(count, buffer.size() - end);
  }
  buffer.resize(end);
  if (SkipByteOrderMark(std::string_view(buffer).substr(start)).size() != end - start) buffer.erase(start, 3);
  return buffer;
}

}  // namespace

// Editors on Windows start UTF-8 files with one.
std::string_view SkipByteOrderMark(std::string_view text) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  return text;
}

// ---- TScanner -------------------------------------------------------------

std::int32_t TScanner::Position() const {
  return FPos < static_cast<std::size_t>(INT32_MAX)
             ? static_cast<std::int32_t>(FPos + 1)
             : INT32_MAX;
}

void TScanner::SetPosition(std::int32_t position) {
  if (position < 1) position = 1;
  FPos = std::min(static_cast<std::size_t>(position - 1), FSource.size());
}

void TScanner::StartAt(std::string text) {
  FPeeked.From = std::string::npos;
  FSource = std::move(text);
  FPos = 0;
  FLine = 1;
  FOpenCommentLine = 0;
}

void TScanner::SetText(std::string_view text) {
  std::int32_t openComment = 0;
  StartAt(PrepareSource(SkipByteOrderMark(text), FLineMarkers, &openComment));
  SetOpenComment(openComment);
}

// A marker takes seven bytes: the room before the text, half its size, holds
// the markers of lines of fourteen bytes and more; shorter lines move the
// text once.
void TScanner::SetTextFrom(std::size_t sizeHint, const TTextReader& read) {
  const std::size_t start = sizeHint / 2;
  TPreparer preparer(ReadText(read, start, sizeHint), start, FLineMarkers);
  StartAt(preparer.Run());
  SetOpenComment(preparer.OpenCommentLine());
}

void TScanner::LoadFromStream(std::istream& stream) {
  std::string text = ReadAll(stream);
  text.push_back('\0');
  SetText(text);
}

void TScanner::Fault(const char* message, std::int32_t line) {
  if (FRaiseFaults) throw EScanError(message, line);
}

void TScanner::LoadFromFile(const std::string& fileName) {
  std::ifstream file(fileName, std::ios::binary);
  if (!file) throw std::runtime_error("Cannot open file \"" + fileName + "\"");
  LoadFromStream(file);
}

// Reads a marker at index i: "##" and five digits, or "##[" digits "]".
// Returns the index after it, or 0 when there is no marker. The text is read
// through c_str(), whose zero character ends every loop.
std::size_t TScanner::ReadMarker(std::size_t i) {
  const char* s = FSource.c_str();
  if (i >= FSource.size() || s[i] != '#' || s[i + 1] != '#') return 0;
  std::size_t d = i + 2;
  if (s[d] != '[') {
    std::int32_t value = 0;
    for (const std::size_t last = d + 5; d < last; ++d) {
      if (!Is(s[d], kDigit)) return 0;
      value = value * 10 + (s[d] - '0');
    }
    FLine = value;
    return d;
  }
  const std::size_t first = ++d;
  std::int64_t value = 0;
  for (; IsDigit(s[d]); ++d) {
    value = value * 10 + (s[d] - '0');
    if (value > INT32_MAX) value = INT32_MAX;
  }
  if (d == first || s[d] != ']') return 0;
  FLine = static_cast<std::int32_t>(value);
  return d + 1;
}

// Prepared texts are indented with runs of spaces, and every line starts with
// a marker after its line end: both are read in place here, and only other
// markers go through ReadMarker.
void TScanner::SkipBlanks() {
  const char* s = FSource.c_str();
  const std::size_t n = FSource.size();
  std::size_t i = FPos;
  for (;;) {
    char ch = s[i];
    if (ch == ' ') ch = s[i = SpaceRunEnd(s, i + 1, n)];
    if (IsLineEnd(ch) && FLineMarkers) {
      i += ch == '\r' && s[i + 1] == '\n' ? 2 : 1;
      if (s[i] != '#') continue;
      ch = '#';
    }
    if (Is(ch, kBlank)) {
      ++i;
      continue;
    }
    if (!FLineMarkers || ch != '#') break;
    // Each character tested is not zero, so the next one is still in the text.
    if (s[i + 1] == '#' && IsDigit(s[i + 2]) && IsDigit(s[i + 3]) && IsDigit(s[i + 4]) &&
        IsDigit(s[i + 5]) && IsDigit(s[i + 6])) {
      FLine = (s[i + 2] - '0') * 10000 + (s[i + 3] - '0') * 1000 + (s[i + 4] - '0') * 100 +
              (s[i + 5] - '0') * 10 + (s[i + 6] - '0');
      i += 7;
      continue;
    }
    // "##[n]" of the lines 100000 to 999999; ReadMarker takes longer numbers.
    if (s[i + 1] == '#' && s[i + 2] == '[' && IsDigit(s[i + 3]) && IsDigit(s[i + 4]) && IsDigit(s[i + 5]) &&
        IsDigit(s[i + 6]) && IsDigit(s[i + 7]) && IsDigit(s[i + 8]) && s[i + 9] == ']') {
      FLine = (s[i + 3] - '0') * 100000 + (s[i + 4] - '0') * 10000 + (s[i + 5] - '0') * 1000 +
              (s[i + 6] - '0') * 100 + (s[i + 7] - '0') * 10 + (s[i + 8] - '0');
      i += 10;
      continue;
    }
    const std::size_t next = ReadMarker(i);
    if (next == 0) break;
    i = next;
  }
  FPos = i;
}

void TScanner::CountLineEnds(std::size_t from, std::size_t to) {
  std::string_view s(FSource.data() + from, to - from);
  for (std::size_t i = 0; i < s.size();) {
    std::size_t len = LineEndLength(s, i);
    if (len == 0) {
      ++i;
      continue;
    }
    if (FLine < INT32_MAX) ++FLine;
    i += len;
  }
}

bool TScanner::TakePeeked(std::string_view& text) {
  if (FPeeked.From != FPos || FPeeked.LineFrom != FLine) return false;
  FPos = FPeeked.To;
  FLine = FPeeked.LineTo;
  FTokenStart = FPeeked.TokenStart;
  FTokenKind = FPeeked.Kind;
  text = std::string_view(FSource).substr(FPeeked.TextStart, FPeeked.TextLength);
  return true;
}

std::string_view TScanner::NextTokenView() {
  std::string_view text;
  if (TakePeeked(text)) return text;
  return ReadToken();
}

// Reads one token at the current position; the view points into FSource.
// The text is read through c_str(): every loop stops at a zero character, so
// it never reads past the terminating one.
std::string_view TScanner::ReadToken() {
  const char* s = FSource.c_str();
  // Neither scanner skips anything at another character: most tokens
  // follow the one before directly or after one space.
  if (Is(s[FPos], kSkipStart)) {
    if (s[FPos] == ' ' && !Is(s[FPos + 1], kSkipStart)) {
      ++FPos;
    } else {
      SkipBlanks();
      s = FSource.c_str();
    }
  }
  const std::size_t start = FPos;
  std::size_t i = start;
  FTokenStart = start;
  const char ch = s[i];
  const std::uint16_t cls = kClasses[static_cast<unsigned char>(ch)];
  if (cls & kLetter) {
    ++i;
    while (Is(s[i], kLetter | kDigit)) ++i;
    FPos = i;
    const std::string_view text(s + start, i - start);
    FTokenKind = IdentifierKind(text);
    return text;
  }
  if (cls & kPunctuation) {
    FPos = i + 1;
    FTokenKind = PunctuationKind(ch);
    return std::string_view(s + start, 1);
  }
  if (cls & kNumberStart) {
    ++i;
    while (Is(s[i], kNumberPart)) ++i;
    if ((s[i] == '+' || s[i] == '-') && (s[i - 1] == 'E' || s[i - 1] == 'e')) {
      ++i;
      while (Is(s[i], kDigit)) ++i;
    }
    FTokenKind = tkNumber;
  } else if (ch == '\0') {
    FTokenKind = tkEndOfText;
    if (const std::int32_t line = std::exchange(FOpenCommentLine, 0)) Fault("unterminated comment", line);
    return {};
  } else if (ch == '"') {
    const std::int32_t line = FLine;
    std::size_t end = i + 1;
    while (s[end] != '"' && s[end] != '\0') ++end;
    if (FCountStringLines) CountLineEnds(start + 1, end);
    FPos = s[end] == '"' ? end + 1 : end;
    FTokenKind = tkString;
    if (s[end] != '"') Fault("unterminated string", line);
    return std::string_view(s + start + 1, end - start - 1);
  } else if (cls & kOperator) {
    // A run of operators stops where a comment starts, so a scanner that
    // meets comments while reading splits "x:=//c" as the preparation would.
    ++i;
    while (Is(s[i], kOperator) && !(s[i] == '/' && (s[i + 1] == '/' || s[i + 1] == '*'))) ++i;
    FTokenKind = tkOperator;
  } else {
    ++i;
    while (s[i] != '\0' && !Is(s[i], kBlank | kLetter | kDigit | kOperator | kPunctuation)) ++i;
    FTokenKind = tkOther;
  }
  FPos = i;
  return std::string_view(s + start, i - start);
}

// A token peeked from here already shows where the blanks end: unless it is
// a string (which may count lines), the skip goes there at once, and the
// peeked token stays the one read from the new place.
std::string_view TScanner::TextAhead() {
  const char* s = FSource.c_str();
  if (FPeeked.From == FPos && FPeeked.LineFrom == FLine && FPeeked.Kind != tkString) {
    FPos = FPeeked.From = FPeeked.TokenStart;
    FLine = FPeeked.LineFrom = FPeeked.LineTo;
  } else if (Is(s[FPos], kSkipStart)) {
    if (s[FPos] == ' ' && !Is(s[FPos + 1], kSkipStart)) {
      ++FPos;
    } else {
      SkipBlanks();
    }
  }
  return std::string_view(FSource).substr(FPos);
}

void TScanner::Advance(std::size_t count, std::size_t lastToken) {
  FPos += std::min(count, FSource.size() - FPos);
  if (lastToken == 0) return;
  FTokenStart = FPos - std::min(lastToken, FPos);
  const char ch = FSource[FTokenStart];
  const std::uint16_t cls = kClasses[static_cast<unsigned char>(ch)];
  if (cls & kLetter) {
    FTokenKind = IdentifierKind(std::string_view(FSource).substr(FTokenStart, FPos - FTokenStart));
  } else if (cls & kPunctuation) {
    FTokenKind = PunctuationKind(ch);
  } else if (cls & kNumberStart) {
    FTokenKind = tkNumber;
  } else if (ch == '"') {
    FTokenKind = tkString;
  } else {
    FTokenKind = cls & kOperator ? tkOperator : tkOther;
  }
}

void TScanner::NextToken(std::string& text) { text.assign(NextTokenView()); }

std::string TScanner::NextToken() { return std::string(NextTokenView()); }

std::string_view TScanner::PeekView(int n) {
  // The same token peeked again, as a parser testing it for several words does.
  if (n <= 0 && FPeeked.From == FPos && FPeeked.LineFrom == FLine) {
    FTokenKind = FPeeked.Kind;
    return std::string_view(FSource).substr(FPeeked.TextStart, FPeeked.TextLength);
  }
  const std::size_t pos = FPos;
  const std::size_t tokenStart = FTokenStart;
  const std::int32_t line = FLine;
  std::string_view text;
  if (n <= 0) {
    text = ReadToken();  // the cache above holds no token from here
  } else {
    for (int left = n; ; --left) {
      text = NextTokenView();
      if (left == 0 || FTokenKind == tkEndOfText) break;
    }
  }
  // The end of the text is read again each time: reading it reports an open comment.
  if (n <= 0 && FTokenKind != tkEndOfText) {
    FPeeked.From = pos;
    FPeeked.LineFrom = line;
    FPeeked.To = FPos;
    FPeeked.TokenStart = FTokenStart;
    FPeeked.LineTo = FLine;
    FPeeked.Kind = FTokenKind;
    FPeeked.TextStart = static_cast<std::size_t>(text.data() - FSource.data());
    FPeeked.TextLength = text.size();
  }
  FPos = pos;
  FTokenStart = tokenStart;
  FLine = line;
  return text;
}

void TScanner::Peek(int n, std::string& text) { text.assign(PeekView(n)); }

// Reading the token itself could raise a fault only at a string or the end
// of the text, which are left to the caller's peek.
std::optional<bool> TScanner::TakePunctuation(char c) {
  if (!Is(c, kPunctuation)) return std::nullopt;
  const char* s = FSource.c_str();
  std::size_t i = FPos;
  if (s[i] == ' ') ++i;  // as ReadToken steps over a single space
  const char ch = s[i];
  if (ch == c) {
    FTokenStart = i;
    FPos = i + 1;
    FTokenKind = PunctuationKind(c);
    return true;
  }
  if (ch == '\0' || ch == '"' || Is(ch, kSkipStart)) return std::nullopt;
  return false;
}

std::size_t TScanner::MarkerLength(std::size_t i) const {
  if (!FLineMarkers || !FMarkersInText || Ch(i) != '#' || Ch(i + 1) != '#') return 0;
  std::size_t d = i + 2;
  if (Ch(d) == '[') {
    ++d;
    while (Is(Ch(d), kDigit)) ++d;
    return Ch(d) == ']' ? d + 1 - i : 0;
  }
  while (Is(Ch(d), kDigit) && d - i < 7) ++d;
  return d - i == 7 ? 7 : 0;
}

std::int32_t TScanner::TokenColumn() const {
  const std::size_t start = std::min(FTokenStart, FSource.size());
  // The line starts after a line end or after a line marker: the standard
  // scanner blanks a line end inside a block comment but keeps the marker.
  // Comments are blanked in place, so the rest of a line keeps its columns.
  std::size_t lineStart = start;
  for (; lineStart > 0; --lineStart) {
    const char ch = FSource[lineStart - 1];
    if (IsLineEnd(ch)) break;
    if (ch != '#') continue;
    const std::size_t marker = MarkerLength(lineStart - 1);
    if (marker && lineStart - 1 + marker <= start) {
      lineStart += marker - 1;
      break;
    }
  }
  const std::size_t column = start - lineStart + 1;
  return column < static_cast<std::size_t>(INT32_MAX) ? static_cast<std::int32_t>(column) : INT32_MAX;
}

std::string TScanner::Peek(int n) {
  std::string text;
  Peek(n, text);
  return text;
}

// ---- TFastScanner ---------------------------------------------------------

void TFastScanner::SetText(std::string_view text) { StartAt(std::string(SkipByteOrderMark(text))); }

void TFastScanner::SetTextFrom(std::size_t sizeHint, const TTextReader& read) {
  StartAt(ReadText(read, 0, sizeHint));
}

void TFastScanner::LoadFromStream(std::istream& stream) {
  std::string text = ReadAll(stream);
  text.push_back('\0');
  SetText(text);
}

void TFastScanner::SkipBlanks() {
  const std::string_view s = FSource;
  const std::size_t n = s.size();
  auto newLine = [this] {
    if (FLine < INT32_MAX) ++FLine;
  };
  while (FPos < n) {
    const char ch = s[FPos];
    if (ch == ' ' || ch == '\t') {
      ++FPos;
    } else if (std::size_t len = LineEndLength(s, FPos)) {
      FPos += len;
      newLine();
    } else if (ch == '/' && Ch(FPos + 1) == '/') {
      FPos += 2;
      while (FPos < n && !IsLineEnd(s[FPos])) ++FPos;
    } else if (ch == '/' && Ch(FPos + 1) == '*') {
      SetOpenComment(FLine);
      FPos += 2;
      while (FPos < n) {
        if (s[FPos] == '*' && Ch(FPos + 1) == '/') {
          FPos += 2;
          SetOpenComment(0);
          break;
        }
        if (std::size_t eol = LineEndLength(s, FPos)) {
          FPos += eol;
          newLine();
        } else {
          ++FPos;
        }
      }
    } else {
      return;
    }
  }
}

// ---- process-wide scanner class -------------------------------------------

TScannerClass ScannerClass() noexcept { return gScannerClass.load(); }

void SetScannerClass(TScannerClass scannerClass) noexcept {
  gScannerClass.store(scannerClass);
}

std::unique_ptr<TScanner> CreateScanner(TScannerClass scannerClass) {
  if (scannerClass == TScannerClass::Fast) return std::make_unique<TFastScanner>();
  return std::make_unique<TScanner>();
}

std::unique_ptr<TScanner> CreateScanner() { return CreateScanner(ScannerClass()); }

// ---- number conversion ----------------------------------------------------

namespace {

// Converts text; on failure returns false and, when error is given, stores
// the message there.
bool ConvertInt(std::string_view text, std::int32_t& value, std::string* error) {
  auto fail = [&](std::string message) {
    if (error) *error = std::move(message);
    return false;
  };
  if (!text.empty() && text[0] == '%') {
    std::string_view digits = text.substr(1);
    if (digits.size() > 31) return fail(std::string(digits) + " doesn't fit into a long");
    std::int32_t v = 0;
    for (char ch : digits) {
      if (ch != '0' && ch != '1')
        return fail(std::string(1, ch) + " in binary constant ?!? What are you smoking?");
      v = v * 2 + (ch - '0');
    }
    value = v;
    return true;
  }
  auto invalid = [&] {
    std::string message(1, '\'');
    message.append(text).append("' is not a valid integer value");
    return fail(std::move(message));
  };
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  const char* first = text.data() + i;
  const char* last = text.data() + text.size();
  if (first == last) return invalid();
  std::uint64_t magnitude = 0;
  auto [ptr, ec] = std::from_chars(first, last, magnitude, hex ? 16 : 10);
  if (ec != std::errc() || ptr != last) return invalid();
  if (hex) {
    if (magnitude > UINT32_MAX) return invalid();
    const auto pattern = static_cast<std::uint32_t>(magnitude);
    value = static_cast<std::int32_t>(negative ? 0u - pattern : pattern);
    return true;
  }
  if (magnitude > (negative ? 2147483648ull : 2147483647ull)) return invalid();
  value = static_cast<std::int32_t>(negative ? 0 - static_cast<std::int64_t>(magnitude)
                                             : static_cast<std::int64_t>(magnitude));
  return true;
}

}  // namespace

std::int32_t StrToIntEx(std::string_view text) {
  std::int32_t value = 0;
  std::string error;
  if (!ConvertInt(text, value, &error)) throw EConvertError(error);
  return value;
}

std::optional<std::int32_t> TryStrToIntEx(std::string_view text) noexcept {
  std::int32_t value = 0;
  if (!ConvertInt(text, value, nullptr)) return std::nullopt;
  return value;
}

// ---- string helpers -------------------------------------------------------

int PosFrom(std::string_view sub, std::string_view s, int start) {
  if (sub.empty()) return 0;
  const std::size_t from = start > 1 ? static_cast<std::size_t>(start - 1) : 0;
  if (from >= s.size()) return 0;
  const std::size_t found = s.find(sub, from);
  if (found == std::string_view::npos) return 0;
  const int position = static_cast<int>(found) + 1;
  return start == 0 ? position - 1 : position;
}

std::string_view TakeWord(std::string_view& rest) {
  std::size_t len;
  if (rest[0] == '"') {
    const std::size_t close = rest.find('"', 1);
    len = close == std::string_view::npos ? rest.size() : close + 1;
  } else {
    // A blank at the front (two blanks in a row) makes the rest one word.
    const std::size_t blank = rest.find(' ');
    len = blank == std::string_view::npos || blank == 0 ? rest.size() : blank;
  }
  const std::string_view word = rest.substr(0, len);
  rest.remove_prefix(std::min(len + 1, rest.size()));
  return word;
}

std::string GetWord(std::string_view s, int n) {
  std::string_view rest = TrimView(s);
  std::string_view word;
  for (int i = 0; i <= n; ++i) {
    if (rest.empty()) return {};
    word = TakeWord(rest);
  }
  if (!word.empty() && word[0] == '"')
    word = word.size() >= 2 ? word.substr(1, word.size() - 2) : std::string_view();
  return std::string(word);
}

std::string LeadingBlanks(std::string_view s) {
  return std::string(s.substr(0, s.size() - TrimView(s).size()));
}

}  // namespace vexmar
