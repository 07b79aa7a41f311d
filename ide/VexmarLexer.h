// Attaches the language highlighter to the editor control: each line that
// the control asks to be styled is split by TDelphiHighlighter and every token
// gets the style of its class, drawn with the colours of the editor pages.
#pragma once

#include <Qsci/qscilexercustom.h>

#include <QFont>

namespace vexmar {

class TVexmarLexer : public QsciLexerCustom {
    Q_OBJECT

public:
    explicit TVexmarLexer(const QFont& font, QObject* parent = nullptr);

    const char* language() const override { return "Vexmar"; }
    QString description(int style) const override;
    QColor defaultColor(int style) const override;
    QFont defaultFont(int style) const override;
    QColor defaultPaper(int style) const override;
    void styleText(int start, int end) override;

private:
    QFont font_;
};

}  // namespace vexmar
