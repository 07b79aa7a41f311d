// What users of today's editors reach for in a page: the current line
// highlighted, matching brackets and block words marked, and the tab's
// modified mark kept up to date.
#include <QColor>

#include "editor/SyntaxEdit.h"
#include "ide/Edit.h"
#include "ide/PageRules.h"

namespace vexmar {

void TfrmEdit::SetUpHabits() {
    Memo->setCaretLineVisible(true);
    Memo->setCaretLineBackgroundColor(QColor(232, 242, 254));
    Memo->setBraceMatching(QsciScintilla::SloppyBraceMatch);
    const auto indicator = static_cast<unsigned long>(kBlockIndicator);
    Memo->SendScintilla(QsciScintilla::SCI_INDICSETSTYLE, indicator, static_cast<long>(QsciScintilla::INDIC_ROUNDBOX));
    Memo->SendScintilla(QsciScintilla::SCI_INDICSETFORE, indicator, QColor(0, 120, 215));
    Memo->SendScintilla(QsciScintilla::SCI_INDICSETALPHA, indicator, 60L);
    Memo->SendScintilla(QsciScintilla::SCI_INDICSETUNDER, indicator, 1L);
    connect(Memo, &QsciScintilla::cursorPositionChanged, this, &TfrmEdit::MarkBlockPair);
    connect(Memo, &QsciScintilla::modificationChanged, this, [this] { emit CaptionChanged(); });
}

void TfrmEdit::MarkBlockPair() {
    const auto indicator = static_cast<unsigned long>(kBlockIndicator);
    const long length = Memo->SendScintilla(QsciScintilla::SCI_GETLENGTH);
    Memo->SendScintilla(QsciScintilla::SCI_SETINDICATORCURRENT, indicator);
    Memo->SendScintilla(QsciScintilla::SCI_INDICATORCLEARRANGE, 0UL, length);
    // Only a block word at the caret costs a pass over the text.
    if (!IsBlockWord(Memo->WordAtCaret().toStdString())) return;
    const auto* bytes = reinterpret_cast<const char*>(Memo->SendScintilla(QsciScintilla::SCI_GETCHARACTERPOINTER));
    const long caret = Memo->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
    std::optional<TBlockPair> pair =
        MatchBlockWord(std::string_view(bytes, static_cast<std::size_t>(length)), static_cast<std::size_t>(caret));
    if (!pair) return;
    for (const TWordRange& r : {pair->Word, pair->Partner})
        Memo->SendScintilla(QsciScintilla::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(r.Start),
                            static_cast<long>(r.Length));
}

}  // namespace vexmar
