/*
 * Implements the find-and-replace dialog. The constructor lays out the text boxes, option boxes
 * and radio-button pairs. Spec folds the dialog's state into a TSearchSpec's option bits.
 * RunSearchIn then carries out that spec on a TSyntaxEdit: one find, optionally followed by one
 * replacement or a loop of replacements driven by findNext.
 */
#include "ide/SearchDialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "editor/SyntaxEdit.h"

namespace vexmar {
namespace {

// fromStdString reads the bytes as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// A group of two exclusive choices, the first or the second checked.
QGroupBox* Pair(QWidget* parent, const char* title, QRadioButton*& a, const char* ca, QRadioButton*& b,
                const char* cb, bool second) {
    // The two buttons are returned through the references. Buttons in one group box are exclusive,
    // and `second` picks which one starts checked.
    auto* box = new QGroupBox(QString::fromLatin1(title), parent);
    auto* l = new QVBoxLayout(box);
    a = new QRadioButton(QString::fromLatin1(ca), box);
    b = new QRadioButton(QString::fromLatin1(cb), box);
    l->addWidget(a);
    l->addWidget(b);
    (second ? b : a)->setChecked(true);
    return box;
}

}  // namespace

// The message shown when a search finds nothing more.
std::string NoFurtherText(const std::string& text) { return "No further occurence of '" + text + "' found."; }

// `replace` starts the dialog in search-and-replace mode and `fromSelection` starts it with the
// selected-text scope. Direction and origin always start forward and from the cursor.
TfrmFind::TfrmFind(const std::string& text, bool fromSelection, bool replace, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmFind"));
    setWindowTitle(QStringLiteral("Find or replace text"));
    auto* grid = new QGridLayout(this);
    edSearch = new QLineEdit(Q(text), this);
    edReplace = new QLineEdit(this);
    // A label shows its "&" as the mnemonic of the box it names.
    auto label = [this](const char* caption, QLineEdit* buddy) {
        auto* l = new QLabel(QString::fromLatin1(caption), this);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label("&Text to find:", edSearch), 0, 0);
    grid->addWidget(edSearch, 0, 1);
    grid->addWidget(label("&Replace with:", edReplace), 1, 0);
    grid->addWidget(edReplace, 1, 1);

    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    auto* ol = new QVBoxLayout(options);
    auto check = [&](const char* caption) {
        auto* c = new QCheckBox(QString::fromLatin1(caption), options);
        ol->addWidget(c);
        return c;
    };
    cbMatchCase = check("&Case sensitive");
    cbWholeWord = check("&Whole words only");
    cbIgnoreNonSpacing = check("&Ignore non-spacing characters");
    cbSpaceCompress = check("S&pace compression");
    cbPrompt = check("Pr&ompt on replace");
    cbRegex = check("Regular e&xpression");
    grid->addWidget(options, 2, 0);
    grid->addWidget(Pair(this, "Mode", rbSearchOnly, "Search only", rbReplace, "Search and replace", replace), 2, 1);
    grid->addWidget(Pair(this, "Direction", rbForward, "&Forward", rbBackward, "&Backward", false), 3, 0);
    grid->addWidget(Pair(this, "Origin", rbFromCursor, "From &cursor", rbFromHome, "From &home position", false), 3, 1);
    grid->addWidget(Pair(this, "Scope", rbGlobal, "&Global", rbSelected, "&Selected text", fromSelection), 4, 0);

    auto* buttons = new QHBoxLayout;
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnReplaceAll = new QPushButton(QStringLiteral("Replace &all"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnOk->setDefault(true);
    for (QPushButton* b : {btnOk, btnReplaceAll, btnCancel}) buttons->addWidget(b);
    grid->addLayout(buttons, 5, 0, 1, 2);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    // Replace all records the choice before accepting, so Spec can set both replace bits.
    connect(btnReplaceAll, &QPushButton::clicked, this, [this] {
        replaceAll_ = true;
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The given text starts selected, so typing replaces it.
    edSearch->selectAll();
    edSearch->setFocus();
}

TSearchSpec TfrmFind::Spec() const {
    TSearchSpec s;
    s.Text = edSearch->text().toStdString();
    s.ReplaceText = edReplace->text().toStdString();
    const std::pair<bool, TSearchOption> bits[] = {
        {cbMatchCase->isChecked(), soMatchCase},   {cbWholeWord->isChecked(), soWholeWord},
        {cbIgnoreNonSpacing->isChecked(), soIgnoreNonSpacing}, {cbSpaceCompress->isChecked(), soSpaceCompress},
        {cbPrompt->isChecked(), soPrompt},         {cbRegex->isChecked(), soRegex},
        {rbBackward->isChecked(), soBackward},     {rbFromHome->isChecked(), soEntireScope},
        {rbSelected->isChecked(), soSelectedOnly}, {rbReplace->isChecked() || replaceAll_, soReplace},
        {replaceAll_, soReplaceAll}};
    for (auto [on, bit] : bits)
        if (on) s.Options |= bit;
    return s;
}

bool RunSearchIn(TSyntaxEdit& memo, const TSearchSpec& spec, const std::function<bool()>& ask) {
    const QString text = Q(spec.Text);
    // An empty search text finds nothing and returns false.
    if (text.isEmpty()) return false;
    const bool re = spec.Options & soRegex, cs = spec.Options & soMatchCase, wo = spec.Options & soWholeWord;
    const bool forward = !(spec.Options & soBackward);
    auto first = [&] {
        if (spec.Options & soSelectedOnly) return memo.findFirstInSelection(text, re, cs, wo, forward);
        int line = -1, index = -1;
        // From the home position the search starts at the very beginning going forward, or at the
        // end of the last line going backward. Otherwise line and index stay -1.
        if (spec.Options & soEntireScope) {
            line = forward ? 0 : std::max(0, memo.lines() - 1);
            index = forward ? 0 : memo.lineLength(line);
        }
        return memo.findFirst(text, re, cs, wo, false, forward, line, index);
    };
    if (!first()) return false;
    // Without soReplace, finding the first match is the whole job.
    if (!(spec.Options & soReplace)) return true;
    const QString with = Q(spec.ReplaceText);
    const bool all = spec.Options & soReplaceAll;
    // Each replacement moves on past itself, so the loop ends even when the
    // new text contains the searched one; an empty match ends it too.
    long guard = memo.length() + 1;
    do {
        // A replacement happens unless prompting is on and the answer is no. A missing ask
        // callback counts as yes. A declined match is still passed by findNext.
        if (!(spec.Options & soPrompt) || !ask || ask()) memo.replace(with);
        int l1, i1, l2, i2;
        memo.getSelection(&l1, &i1, &l2, &i2);
        // Without Replace all, one match is handled. A collapsed selection with an empty
        // replacement also ends the loop.
        if (!all || (l1 == l2 && i1 == i2 && with.isEmpty())) break;
    } while (--guard > 0 && memo.findNext());
    // True means the first match was found, however many replacements followed.
    return true;
}

}  // namespace vexmar
