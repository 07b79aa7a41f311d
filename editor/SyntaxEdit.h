// The editor control of the IDE's pages: a Scintilla text control with the
// operations the pages need in their own terms (byte text, 1-based caret and
// top line, the word at a place, one marked error line).
#pragma once

#include <Qsci/qsciscintilla.h>

#include <string>
#include <string_view>

namespace vexmar {

class TSyntaxEdit : public QsciScintilla {
    Q_OBJECT

public:
    explicit TSyntaxEdit(QWidget* parent = nullptr);

    // The document's bytes; UTF-8 text is shown as such, other bytes as Latin-1,
    // so that every file reads back byte for byte.
    std::string TextBytes() const;
    void SetTextBytes(std::string_view bytes);

    // 1-based line and column (characters from the start of the line).
    int CaretLine() const;
    int CaretColumn() const;
    void SetCaret(int line, int column);
    // 1-based first visible line; clamped to the first line.
    int TopLine() const;
    void SetTopLine(int line);

    // The run of identifier characters (letters, digits, "_") around a place.
    QString WordAtPosition(long position) const;
    QString WordAtCaret() const;

    void MarkErrorLine(int line);  // 1-based
    void ClearErrorLine();
    int ErrorLine() const;  // 0 when none is marked

    // Takes the key away from the control's own commands, so that the
    // window's shortcut gets it.
    void ReleaseKey(int key);

private:
    static constexpr int kErrorMarker = 1;
};

}  // namespace vexmar
