/*
 * Connects the highlighter to a QScintilla editor as a custom lexer. When the editor asks for a
 * range, styleText widens it to whole lines, copies their bytes and tokenizes each line
 * separately, applying one style per token in order from the first line's start. Style numbers are
 * the highlight classes shifted up by one, with 0 as the default style. Description, colour and
 * font are all derived from that number, the font starting from the one given to the constructor.
 */
#include "ide/VexmarLexer.h"

#include <Qsci/qsciscintilla.h>

#include <string>

#include "ide/VexmarHighlighter.h"

namespace vexmar {
namespace {

// Style numbers: the token classes in enum order, after the default style 0
// that unknown tokens use.
int StyleOf(THighlightClass c) {
    // Comment becomes 1 and Assembler 9; style 8, Unknown's shifted number, is never produced.
    return c == THighlightClass::Unknown ? 0 : static_cast<int>(c) + 1;
}

// Ten styles, 0 to 9, so the highest class, Assembler, still has a number.
constexpr int kStyleCount = static_cast<int>(THighlightClass::Assembler) + 2;

// Inverse of StyleOf for styles 1 and above.
THighlightClass ClassOf(int style) { return static_cast<THighlightClass>(style - 1); }

struct TLook {
    QColor color;
    bool bold;
    bool italic;
};

TLook LookOf(int style) {
    const QColor navy(0, 0, 128), purple(128, 0, 128), black(0, 0, 0);
    // Style 0 and numbers outside the table get plain black.
    if (style <= 0 || style >= kStyleCount) return {black, false, false};
    switch (ClassOf(style)) {
        case THighlightClass::Comment: return {navy, false, true};
        case THighlightClass::ReservedWord: return {navy, true, false};
        case THighlightClass::Number:
        case THighlightClass::String: return {purple, true, false};
        case THighlightClass::Symbol: return {black, true, false};
        // Identifiers, spaces, unknown and assembler tokens keep plain black.
        default: return {black, false, false};
    }
}

}  // namespace

TVexmarLexer::TVexmarLexer(const QFont& font, QObject* parent) : QsciLexerCustom(parent), font_(font) {}

QString TVexmarLexer::description(int style) const {
    if (style == 0) return QStringLiteral("default");
    if (style < 0 || style >= kStyleCount) return {};
    std::string_view name = TDelphiHighlighter::AttributeName(ClassOf(style));
    // Attribute names are ASCII, so Latin-1 decoding gives the same text.
    return QString::fromLatin1(name.data(), static_cast<int>(name.size()));
}

QColor TVexmarLexer::defaultColor(int style) const { return LookOf(style).color; }

QFont TVexmarLexer::defaultFont(int style) const {
    // Each style keeps the family and size of font_; only bold and italic change.
    QFont f = font_;
    TLook look = LookOf(style);
    f.setBold(look.bold);
    f.setItalic(look.italic);
    return f;
}

QColor TVexmarLexer::defaultPaper(int) const { return QColor(255, 255, 255); }

void TVexmarLexer::styleText(int start, int end) {
    QsciScintilla* ed = editor();
    // Nothing to do without an attached editor or for an empty range.
    if (!ed || end <= start) return;
    long first = ed->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, static_cast<unsigned long>(start));
    long last = ed->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, static_cast<unsigned long>(end));
    long from = ed->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, static_cast<unsigned long>(first));
    // From the start of start's line to the end of end's line, before that line's line end.
    long to = ed->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(last));
    std::string text(static_cast<std::size_t>(to - from) + 1, '\0');  // room for the closing zero
    if (to > from) ed->SendScintilla(QsciScintilla::SCI_GETTEXTRANGE, from, to, text.data());
    // SCI_GETTEXTRANGE writes a closing zero after the bytes; it is dropped here so text holds the
    // line bytes only.
    text.pop_back();
    // The following setStyling calls each advance from here, so their lengths must add up exactly
    // to the bytes of the lines in order.
    startStyling(static_cast<int>(from));
    // Each line is highlighted alone; its line end is styled as space.
    std::size_t lineStart = 0;
    // An empty text or an empty last line still runs once; the loop ends through the break when no
    // line end remains.
    while (lineStart <= text.size()) {
        std::size_t eol = text.find_first_of("\r\n", lineStart);
        std::size_t lineEnd = eol == std::string::npos ? text.size() : eol;
        std::string_view line(text.data() + lineStart, lineEnd - lineStart);
        for (const THighlightToken& t : TDelphiHighlighter::Tokenize(line)) setStyling(t.Length, StyleOf(t.Class));
        if (eol == std::string::npos) break;
        // CR LF is one two-byte line end; a lone CR or LF is one byte.
        std::size_t next = eol + (text[eol] == '\r' && eol + 1 < text.size() && text[eol + 1] == '\n' ? 2 : 1);
        setStyling(static_cast<int>(next - eol), StyleOf(THighlightClass::Space));
        lineStart = next;
    }
}

}  // namespace vexmar
