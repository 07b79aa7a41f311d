/*
 * Implements TSyntaxEdit by sending Scintilla messages directly. Text is read from the control's
 * own character buffer and loaded by appending, so bytes pass through unconverted. The methods
 * convert between Scintilla's 0-based lines and positions and the 1-based lines and columns that
 * callers use. One background marker, kErrorMarker, holds the single error line, which
 * MarkErrorLine, ClearErrorLine and ErrorLine share.
 */
#include "editor/SyntaxEdit.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <algorithm>

#include "platform/Util.h"

namespace vexmar {
namespace {

// Only ASCII letters, digits and "_" count; any byte of 0x80 or above ends a word.
bool IsWordByte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

TSyntaxEdit::TSyntaxEdit(QWidget* parent) : QsciScintilla(parent) {
    // A background marker colours the whole line, not only a margin symbol.
    markerDefine(QsciScintilla::Background, kErrorMarker);
    setMarkerBackgroundColor(QColor(255, 160, 160), kErrorMarker);
}

std::string TSyntaxEdit::TextBytes() const {
    long length = SendScintilla(SCI_GETLENGTH);
    const char* p = static_cast<const char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
    // An empty document gives an empty string without copying from the pointer.
    return p && length > 0 ? std::string(p, static_cast<std::size_t>(length)) : std::string();
}

void TSyntaxEdit::SetTextBytes(std::string_view bytes) {
    // The mode is chosen before the bytes are appended, so they are shown under the right
    // encoding.
    setUtf8(IsValidUtf8(bytes));
    SendScintilla(SCI_CLEARALL);
    SendScintilla(SCI_APPENDTEXT, static_cast<uintptr_t>(bytes.size()), bytes.data());
    // Loading a file must not be something the user can undo.
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_GOTOPOS, 0L);
}

int TSyntaxEdit::CaretLine() const {
    long pos = SendScintilla(SCI_GETCURRENTPOS);
    return static_cast<int>(SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos))) + 1;
}

int TSyntaxEdit::CaretColumn() const {
    long pos = SendScintilla(SCI_GETCURRENTPOS);
    long line = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos));
    long start = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    // SCI_COUNTCHARACTERS counts characters, not bytes, so a two-byte UTF-8 letter counts once.
    // With the caret just after "é", for example, the column is 2.
    return static_cast<int>(SendScintilla(SCI_COUNTCHARACTERS, static_cast<unsigned long>(start), pos)) + 1;
}

void TSyntaxEdit::SetCaret(int line, int column) {
    int lastLine = std::max(0, lines() - 1);
    int l = std::clamp(line - 1, 0, lastLine);
    long start = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(l));
    long pos = SendScintilla(SCI_POSITIONRELATIVE, static_cast<unsigned long>(start), static_cast<long>(std::max(0, column - 1)));
    long end = SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(l));
    // SCI_POSITIONRELATIVE gives 0 when the move leaves the document, and a column past the line
    // end is clamped. For example, column 50 on a 10-character line goes to the line end, while
    // column 1 or less goes to the line start.
    if (pos <= 0 || pos > end) pos = column <= 1 ? start : end;
    SendScintilla(SCI_GOTOPOS, static_cast<unsigned long>(pos));
}

int TSyntaxEdit::TopLine() const { return static_cast<int>(SendScintilla(SCI_GETFIRSTVISIBLELINE)) + 1; }

void TSyntaxEdit::SetTopLine(int line) {
    SendScintilla(SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(std::max(1, line) - 1));
}

QString TSyntaxEdit::WordAtPosition(long position) const {
    long length = SendScintilla(SCI_GETLENGTH);
    const char* p = static_cast<const char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
    // position == length is allowed, so a word that ends the document is still found.
    if (!p || position < 0 || position > length) return {};
    long b = position, e = position;
    while (b > 0 && IsWordByte(p[b - 1])) --b;
    while (e < length && IsWordByte(p[e])) ++e;
    // The range holds only ASCII word bytes, so reading it as Latin-1 gives the same characters.
    return QString::fromLatin1(p + b, static_cast<int>(e - b));
}

QString TSyntaxEdit::WordAtCaret() const { return WordAtPosition(SendScintilla(SCI_GETCURRENTPOS)); }

void TSyntaxEdit::MarkErrorLine(int line) {
    // Clearing first keeps at most one marked line.
    ClearErrorLine();
    if (line >= 1 && line <= lines()) markerAdd(line - 1, kErrorMarker);
}

void TSyntaxEdit::ClearErrorLine() { markerDeleteAll(kErrorMarker); }

int TSyntaxEdit::ErrorLine() const {
    // The mask 1 << 1 = 2 selects only the error marker; the line found is 0-based, hence the + 1.
    int found = markerFindNext(0, 1 << kErrorMarker);
    return found < 0 ? 0 : found + 1;
}

void TSyntaxEdit::ReleaseKey(int key) {
    // Both the primary and the alternate binding are cleared for every command that uses the key.
    for (QsciCommand* cmd : standardCommands()->commands()) {
        if (cmd->key() == key) cmd->setKey(0);
        if (cmd->alternateKey() == key) cmd->setAlternateKey(0);
    }
}

}  // namespace vexmar
