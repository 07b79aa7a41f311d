// The editor page's code intelligence, search commands and context menu.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QToolTip>

#include <charconv>

#include "compiler/SymbolTable.h"
#include "compiler/common.h"
#include "editor/SyntaxEdit.h"
#include "iff/IffStrings.h"
#include "intel/CodeIntel.h"
#include "ide/Edit.h"
#include "ide/IdeRules.h"
#include "ide/PageRules.h"
#include "ide/ProcList.h"
#include "ide/SearchDialogs.h"
#include "ide/Services.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/Util.h"

namespace vexmar {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The physical key of a digit for the string pick list, whatever the layout
// makes of it with Alt: Qt reports the produced character, so the X11 key
// code (evdev numbering) of the key is checked as well.
bool IsKey(const QKeyEvent* e, int qtKey) {
    // A match on the reported key decides first. Only the 8 and 9 keys are also checked by their
    // native scan codes, 17 and 18; any other key is known only by Qt's key.
    if (e->key() == qtKey) return true;
    int code = 0;
    switch (qtKey) {
        case Qt::Key_8: code = 17; break;
        case Qt::Key_9: code = 18; break;
        default: return false;
    }
    return static_cast<int>(e->nativeScanCode()) == code;
}

}  // namespace

void TfrmEdit::CreateIntelligence() {
    // Key and focus events arrive at Memo, while mouse, tooltip and context-menu events arrive at
    // its viewport. Mouse tracking delivers moves without a button held, which the hover hint
    // needs.
    Memo->installEventFilter(this);
    Memo->viewport()->installEventFilter(this);
    Memo->viewport()->setMouseTracking(true);

    lbCodeHelp = new QListWidget(this);
    lbCodeHelp->setObjectName(QStringLiteral("lbCodeHelp"));
    lbCodeHelp->hide();
    // Keys sent to the list pass through eventFilter to PickListKey before the list itself sees
    // them.
    lbCodeHelp->installEventFilter(this);
    QPalette pal = lbCodeHelp->palette();
    // The pick list takes the tooltip background colour.
    pal.setColor(QPalette::Base, pal.color(QPalette::ToolTipBase));
    lbCodeHelp->setPalette(pal);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Single-shot, and restarted by each textChanged, so a scan runs once, 500 ms after the last
    // change.
    Timer1->setSingleShot(true);
    Timer1->setInterval(500);
    // A text that does not compile while it is being typed keeps the last snapshot.
    connect(Timer1, &QTimer::timeout, this, [this] {
        TSymbolScan scan = ScanSymbols(Text(), fileName_);
        if (scan.Symbols) SetSymbols(std::move(scan.Symbols), scan.SearchPath);
    });
    // Read once at construction: changing these settings later neither connects nor disconnects
    // the refresh.
    if (settings_.RefreshWhileTyping && !settings_.DisableIntelligence)
        connect(Memo, &QsciScintilla::textChanged, Timer1, qOverload<>(&QTimer::start));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Makes one action. With inMenu it joins the context menu. With asShortcut and a non-empty key
    // it is added to the page, so its shortcut works while the menu is closed.
    // WidgetWithChildrenShortcut limits the shortcut to this page and its children.
    auto item = [this](const char* name, const char* caption, QKeySequence key, bool inMenu, bool asShortcut,
                       auto&& command) {
        auto* a = new QAction(QString::fromLatin1(caption), this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, command);
        if (inMenu) PopupMenu1->addAction(a);
        if (asShortcut && !key.isEmpty()) addAction(a);
        return a;
    };
    auto none = QKeySequence();
    QAction* findDecl = context_.FindDeclaration = item("ContextFindDeclaration", "&Find Declaration", QKeySequence(Qt::CTRL | Qt::Key_D), true,
                             true, [this] { FindDeclaration(); });
    // A disabled action also ignores its shortcut, and FindDeclaration checks the setting again.
    findDecl->setEnabled(!settings_.DisableIntelligence);
    // Kept in context_ so UpdateContextMenu can hide it together with Find Declaration.
    QAction* sep = context_.FindDeclarationSeparator = PopupMenu1->addSeparator();
    sep->setObjectName(QStringLiteral("ContextFindDeclarationSeparator"));
    item("ContextSymbolBrowser", "Symbol Browser", none, true, false, [this] { ShowSymbolList(kFilterAll, ""); });
    // Neither in the menu nor given a shortcut here; the action exists only as a named object of
    // the page.
    item("ContextObjList", "Object List", none, false, false, [this] { ShowSymbolList(kFilterObjects, ""); });
    item("ContextProcList", "Function List", none, false, false, [this] { ShowSymbolList(kFilterFunctions, ""); });
    item("ContextParameterList", "Parameter List", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Space), false, true,
         [this] { ShowParamHint(); });
    item("ConstantList1", "Constant List", none, false, false, [this] { ShowSymbolList(kFilterConsts, ""); });
    item("CompleteWordAtCursor1", "CompleteWordAtCursor", QKeySequence(Qt::CTRL | Qt::Key_Space), false, true,
         [this] { CompleteWordAtCursor(); });
    PopupMenu1->addSeparator();
    item("ContextClosePage", "&Close Page", QKeySequence(Qt::CTRL | Qt::Key_F4), true, true,
         [this] { emit CloseRequested(); });
    item("ContextOpenFileAtCursor", "Open &File at Cursor", QKeySequence(Qt::CTRL | Qt::Key_Return), true, true,
         [this] { OpenFileAtCursor(); });
    // F1 is the main window's Help Topic key; here it is only shown.
    context_.TopicSearch = item("ContextTopicSearch", "Topic &Search", QKeySequence(Qt::Key_F1), true, false, [this] { TopicSearch(); });
    PopupMenu1->addSeparator();
    context_.Undo = item("ContextUndo", "&Undo", none, true, false, [this] { Memo->undo(); });
    PopupMenu1->addSeparator();
    context_.Cut = item("ContextCut", "Cu&t", none, true, false, [this] { Memo->cut(); });
    context_.Copy = item("ContextCopy", "&Copy", none, true, false, [this] { Memo->copy(); });
    item("ContextPaste", "&Paste", none, true, false, [this] { Memo->paste(); });
    context_.Delete = item("ContextDelete", "&Delete", none, true, false, [this] { Memo->removeSelectedText(); });
    PopupMenu1->addSeparator();
    item("ContextSelectAll", "Se&lect All", none, true, false, [this] { Memo->selectAll(); });
    // Runs each time before the menu shows, so the enabling and captions follow the current caret
    // and selection.
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TfrmEdit::UpdateContextMenu);
    // Shown or not, the shortcut of Find Declaration stays usable.
    connect(PopupMenu1, &QMenu::aboutToHide, this, [findDecl, sep] {
        findDecl->setVisible(true);
        sep->setVisible(true);
    });
}

void TfrmEdit::BackgroundScan() {
    std::string text = Text();
    // A text that begins with "IFF" is not scanned, and the old snapshot stays. A text shorter
    // than three bytes compares unequal, so it is scanned.
    if (text.compare(0, 3, "IFF") == 0) return;
    // The scan runs on the UI thread, so the wait cursor shows while it runs.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TSymbolScan scan = ScanSymbols(text, fileName_);
    QApplication::restoreOverrideCursor();
    // Unlike the typing timer, a failed scan here drops the snapshot, and SymbolsChanged is
    // emitted either way.
    if (scan.Symbols) {
        SetSymbols(std::move(scan.Symbols), scan.SearchPath);
    } else {
        symbols_.reset();
        emit SymbolsChanged();
    }
}

const TSymbol* TfrmEdit::SymbolAtCaret() const { return SymbolAt(symbols_.get(), WordAtCaret()); }

void TfrmEdit::UpdateContextMenu() {
    bool selection = HasSelection();
    context_.Undo->setEnabled(CanUndo());
    context_.Cut->setEnabled(selection);
    context_.Copy->setEnabled(selection);
    context_.Delete->setEnabled(selection);
    // The caption carries the word at the caret; with no word, the parentheses are empty.
    context_.TopicSearch->setText(Q("Topic &Search (" + WordAtCaret() + ")"));
    bool symbol = SymbolAtCaret() != nullptr;
    // With no known symbol at the caret, Find Declaration and its separator are hidden;
    // aboutToHide shows them again.
    context_.FindDeclaration->setVisible(symbol);
    context_.FindDeclarationSeparator->setVisible(symbol);
}

void TfrmEdit::FindDeclaration() {
    if (settings_.DisableIntelligence) return;
    if (const TSymbol* s = SymbolAtCaret()) {
        // GotoDeclaration gets its own copy rather than a pointer into symbols_, which SetSymbols
        // can replace while the jump's signals are handled.
        TSymbol copy = *s;
        GotoDeclaration(copy);
    }
}

void TfrmEdit::GotoDeclaration(const TSymbol& symbol) {
    CloseHints();
    emit JumpStarting();
    TDeclarationTarget t = DeclarationTarget(symbol);
    // When the declaration is in this page's file, the page scrolls itself; otherwise the window
    // is asked to open the file at that line.
    if (SameText(t.FileName, fileName_)) ShowLine(t.Line, t.TopLine);
    else emit DeclarationRequested(t.FileName, t.Line, t.TopLine);
}

void TfrmEdit::OpenFileAtCursor() {
    // The file name is the word at the caret plus ".pas"; for example, "units" gives "units.pas".
    std::string name = WordAtCaret() + ".pas";
    ResolveFile(name, searchPath_, false);
    emit OpenRequested(name);
}

void TfrmEdit::TopicSearch() {
    std::string word = WordAtCaret();
    // With no word at the caret, nothing is requested.
    if (!word.empty()) emit HelpPageRequested(TopicPage(word));
}

void TfrmEdit::InsertAtCaret(const std::string& text) {
    QString t = Q(text);
    // insert leaves the caret where it was, so the caret is then moved on by the length of the
    // inserted text.
    Memo->insert(t);
    int line, index;
    Memo->getCursorPosition(&line, &index);
    Memo->setCursorPosition(line, index + t.size());
}

void TfrmEdit::CompleteWordAtCursor() {
    std::string word = WordAtCaret();
    TCompletion c = CompleteWord(symbols_.get(), word);
    long pos = Memo->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
    // A word at the caret is selected from its start to its end, so the completion replaces the
    // whole word, not just the part before the caret.
    if (!Trim(word).empty()) {
        long start = Memo->SendScintilla(QsciScintilla::SCI_WORDSTARTPOSITION, static_cast<unsigned long>(pos), true);
        long end = Memo->SendScintilla(QsciScintilla::SCI_WORDENDPOSITION, static_cast<unsigned long>(pos), true);
        Memo->SendScintilla(QsciScintilla::SCI_SETSEL, static_cast<unsigned long>(start), end);
    }
    // When c.Insert is false, nothing is inserted; the symbol list opens with c.SearchText as its
    // search.
    if (!c.Insert) {
        ShowSymbolList(kFilterAll, c.SearchText);
        return;
    }
    if (Memo->hasSelectedText()) Memo->replaceSelectedText(Q(c.Text));
    else InsertAtCaret(c.Text);
    // The "(" is inserted first, so ShowParamHint finds the name through the "(" just before the
    // caret.
    if (c.OpenParen) {
        InsertAtCaret("(");
        ShowParamHint();
    }
}

void TfrmEdit::ShowSymbolList(int filter, const std::string& searchText) {
    // The list is a modal dialog on the stack, destroyed when Exec returns.
    TfrmProcList list(this, services_.SettingsFile);
    list.Open(static_cast<std::uint8_t>(filter), searchText);
    services_.Dialogs.Exec(&list);
}

void TfrmEdit::CloseParamHint() {
    // The QPointer becomes null if the label is deleted elsewhere. deleteLater frees the label
    // once control returns to the event loop.
    if (HintWindow) {
        HintWindow->hide();
        HintWindow->deleteLater();
    }
    HintWindow = nullptr;
}

void TfrmEdit::CloseHints() {
    CloseParamHint();
    QToolTip::hideText();
}

static QPoint CaretPoint(TSyntaxEdit& m) {
    // The caret's position in viewport pixels; each caller maps it to global or page coordinates
    // itself.
    long pos = m.SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
    int x = static_cast<int>(m.SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0UL, pos));
    int y = static_cast<int>(m.SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0UL, pos));
    return QPoint(x, y);
}

void TfrmEdit::ShowParamHint() {
    if (settings_.DisableParamHint) return;
    const TSymbol* s = SymbolAtCaret();
    // Right after "name(" the caret is past the word: the hint is for that name.
    long pos = Memo->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
    if (!s && pos > 0 && Memo->SendScintilla(QsciScintilla::SCI_GETCHARAT, static_cast<unsigned long>(pos - 1)) == '(')
        s = SymbolAt(symbols_.get(), Memo->WordAtPosition(pos - 1).toStdString());
    if (!s) return;
    std::string text = ParamHintText(*s);
    // An empty hint text returns before CloseParamHint, so any hint already open stays as it is.
    if (text.empty()) return;
    CloseParamHint();
    auto* hint = new QLabel(Q(text), this, Qt::ToolTip);
    hint->setObjectName(QStringLiteral("HintWindow"));
    hint->setTextFormat(Qt::PlainText);
    hint->setForegroundRole(QPalette::ToolTipText);
    hint->setBackgroundRole(QPalette::ToolTipBase);
    hint->setAutoFillBackground(true);
    hint->setMargin(2);
    // Wrapping is turned on only when the one-line width would exceed 640 pixels; for example, a
    // 700-pixel hint wraps within the 640 maximum.
    hint->setWordWrap(hint->sizeHint().width() > 640);
    hint->setMaximumWidth(640);
    hint->adjustSize();
    // Placed 30 pixels below the caret point, so the hint does not cover the line being typed.
    hint->move(Memo->viewport()->mapToGlobal(CaretPoint(*Memo)) + QPoint(0, 30));
    hint->show();
    HintWindow = hint;
}

void TfrmEdit::ShowStringPickList() {
    if (settings_.DisableParamHint) return;
    const TSymbol* s = SymbolAtCaret();
    // Only a symbol of kind skStringFile opens the list; its Text names the file the strings are
    // loaded from.
    if (!s || s->Kind != skStringFile) return;
    TIffStringList strings;
    try {
        strings.LoadFromFile(s->Text);
    } catch (const std::exception& e) {
        services_.Dialogs.ShowError(this, e.what());
        return;
    }
    lbCodeHelp->clear();
    for (const std::string& str : strings.Strings()) lbCodeHelp->addItem(Q(str));
    // The first row is selected, so Enter picks at once. An empty list has no current item, so
    // Enter inserts an empty string.
    if (lbCodeHelp->count() > 0) lbCodeHelp->setCurrentRow(0);
    // The list is a child of the page, not a top-level window like the hint, so the caret point is
    // mapped into page coordinates.
    QPoint at = Memo->viewport()->mapTo(this, CaretPoint(*Memo)) + QPoint(5, 18);
    lbCodeHelp->move(at);
    lbCodeHelp->resize(240, 160);
    lbCodeHelp->raise();
    lbCodeHelp->show();
}

void TfrmEdit::HoverAt(long position) {
    QString word = Memo->WordAtPosition(position);
    if (word.isEmpty()) return;
    THoverHint h = HoverHint(symbols_.get(), word.toStdString());
    QString text = Q(h.Text);
    // The visible tooltip is hidden when its text or the on/off state changes, so the next ToolTip
    // event shows the new text rather than leaving the old one up.
    if (text != Memo->viewport()->toolTip() || h.TooltipsOn != hoverOn_) QToolTip::hideText();
    Memo->viewport()->setToolTip(text);
    // eventFilter reads hoverOn_ to decide whether a ToolTip event may show.
    hoverOn_ = h.TooltipsOn;
}

// Keys in the text while the pick list or the parameter hint is open, and
// the keys that open them. True when the key is used up.
bool TfrmEdit::MemoKey(QKeyEvent* key) {
    const int k = key->key();
    const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
    // While the list is open, every key except F4, Left and Right also goes to the list. A copy is
    // sent, so the original event can still go on to the text afterwards.
    if (lbCodeHelp->isVisible() && k != Qt::Key_F4 && k != Qt::Key_Left && k != Qt::Key_Right) {
        QKeyEvent copy(QEvent::KeyPress, k, key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                       key->nativeModifiers(), key->text());
        bool closes = k == Qt::Key_Escape || k == Qt::Key_Return || k == Qt::Key_Enter || IsKey(key, Qt::Key_9);
        // PickListKey handles Escape, 9, Return and Enter; any other key reaches the list widget,
        // so that, for example, Down moves its selection.
        PickListKey(&copy) || QCoreApplication::sendEvent(lbCodeHelp, &copy);
        // The list's own keys do not reach the text; Up and Down do not move the caret.
        const int listKeys[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown};
        for (int lk : listKeys)
            if (k == lk) return true;
        // Closing keys are used up, so Return adds no new line. Typed characters are not used up
        // and reach both the list and the text.
        if (closes) return true;
    }
    // An open hint closes on the paging, Home, End, Up and Down keys, and on any character that
    // HintKeyFor classes as Close.
    if (HintWindow) {
        const int closing[] = {Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_End, Qt::Key_Home, Qt::Key_Up, Qt::Key_Down};
        bool close = false;
        for (int c : closing) close = close || k == c;
        if (HintKeyFor(key->text().toStdString()) == THintKey::Close) close = true;
        if (close) CloseParamHint();
    }
    // The filter runs before the control takes the key, so for an Open character the caret is
    // still at the end of the name and SymbolAtCaret finds it.
    if (HintKeyFor(key->text().toStdString()) == THintKey::Open) ShowParamHint();
    // Alt+8 without Ctrl opens the pick list; the key is used up only when the list actually
    // opened.
    if ((mods & Qt::AltModifier) && !(mods & Qt::ControlModifier) && IsKey(key, Qt::Key_8)) {
        ShowStringPickList();
        return lbCodeHelp->isVisible();
    }
    return false;
}

bool TfrmEdit::PickListKey(QKeyEvent* key) {
    // Escape or the 9 key closes the list without inserting anything and gives the focus back to
    // the text.
    if (key->key() == Qt::Key_Escape || IsKey(key, Qt::Key_9)) {
        lbCodeHelp->hide();
        Memo->setFocus();
        return true;
    }
    // The picked string is inserted in quotes followed by "];"; for example, picking hello inserts
    // "hello"];.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        QListWidgetItem* item = lbCodeHelp->currentItem();
        std::string picked = item ? item->text().toStdString() : std::string();
        lbCodeHelp->hide();
        InsertAtCaret("\"" + picked + "\"];");
        Memo->setFocus();
        return true;
    }
    return false;
}

bool TfrmEdit::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Returning true stops the key; false lets the list handle it.
    if (watched == lbCodeHelp && type == QEvent::KeyPress) return PickListKey(static_cast<QKeyEvent*>(event));
    if (watched == Memo && type == QEvent::KeyPress) return MemoKey(static_cast<QKeyEvent*>(event));
    // There is no return here: after the hints close, FocusOut still goes on to the base filter.
    if (watched == Memo && type == QEvent::FocusOut) CloseHints();
    if (watched == Memo->viewport()) {
        // SCI_POSITIONFROMPOINTCLOSE gives -1 away from the text, so moving the mouse there leaves
        // the hover hint as it is.
        if (type == QEvent::MouseMove && !settings_.DisableIntelligence) {
            QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
            long pos = Memo->SendScintilla(QsciScintilla::SCI_POSITIONFROMPOINTCLOSE, static_cast<unsigned long>(p.x()),
                                           static_cast<long>(p.y()));
            if (pos >= 0) HoverAt(pos);
        } else if (type == QEvent::ToolTip) {
            // Returning true drops the event, so no tooltip shows while hoverOn_ is off or
            // intelligence is disabled.
            if (!hoverOn_ || settings_.DisableIntelligence) return true;
        } else if (type == QEvent::MouseButtonPress) {
            auto* m = static_cast<QMouseEvent*>(event);
            // A right click first moves the caret to the clicked place, so the menu's word-based
            // items act on the clicked word. The press then still goes on to the control.
            if (m->button() == Qt::RightButton) {
                QPoint p = m->position().toPoint();
                long pos = Memo->SendScintilla(QsciScintilla::SCI_POSITIONFROMPOINT, static_cast<unsigned long>(p.x()),
                                               static_cast<long>(p.y()));
                Memo->SendScintilla(QsciScintilla::SCI_GOTOPOS, static_cast<unsigned long>(pos));
                return false;
            }
            // Any other button press closes the parameter hint.
            CloseParamHint();
        } else if (type == QEvent::ContextMenu) {
            // popup does not block, and the event is used up, so the control shows no menu of its
            // own.
            PopupMenu1->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Search commands ----

void TfrmEdit::OpenFind(bool replace) {
    bool selection = Memo->hasSelectedText();
    // The dialog is seeded with the selected text, or with the word at the caret when nothing is
    // selected.
    std::string text = selection ? Memo->selectedText().toStdString() : WordAtCaret();
    TfrmFind dialog(text, selection, replace, this);
    if (services_.Dialogs.Exec(&dialog) != QDialog::Accepted) return;
    // search_ changes only when the dialog is accepted; a cancel keeps the previous search for
    // Search Again.
    search_ = std::make_unique<TSearchSpec>(dialog.Spec());
    RunSearch(false);
}

bool TfrmEdit::RunSearch(bool again) {
    // The options are changed on a copy, so search_ keeps the dialog's options for later runs.
    TSearchSpec spec = *search_;
    if (again) spec.Options = SearchAgainOptions(spec.Options);
    // Each replacement is confirmed with the save prompt; only Yes replaces, while No and Cancel
    // both skip this occurrence.
    bool found = RunSearchIn(*Memo, spec, [this] {
        return services_.Dialogs.AskSave(this, "Replace this occurence of '" + search_->Text + "'?") ==
               TSaveAnswer::Yes;
    });
    if (!found) services_.Dialogs.ShowInfo(this, "Information", NoFurtherText(spec.Text));
    return found;
}

void TfrmEdit::Find() { OpenFind(false); }
void TfrmEdit::Replace() { OpenFind(true); }

void TfrmEdit::SearchAgain() {
    // With no earlier search, or an empty search text, Search Again opens Find instead.
    if (!search_ || search_->Text.empty()) {
        Find();
        return;
    }
    RunSearch(true);
}

void TfrmEdit::GotoLine() {
    CloseHints();
    QInputDialog box(this);
    box.setObjectName(QStringLiteral("GotoLineBox"));
    box.setWindowTitle(QStringLiteral("Go to Line Number"));
    box.setLabelText(QStringLiteral("Enter new line number:"));
    // The box starts with the current line, so accepting it unchanged keeps the caret on its line.
    box.setTextValue(QString::number(CaretLine()));
    if (services_.Dialogs.Exec(&box) != QDialog::Accepted) return;
    std::string answer = box.textValue().toStdString();
    int line = CaretLine();
    int value = 0;
    auto [end, ec] = std::from_chars(answer.data(), answer.data() + answer.size(), value);
    if (ec == std::errc() && end == answer.data() + answer.size()) line = value;
    emit JumpStarting();
    Memo->SetCaret(line, 1);
    // SetCaret takes the 1-based line number, while ensureLineVisible counts from 0, hence line -
    // 1, kept at 0 or above.
    Memo->ensureLineVisible(std::max(0, line - 1));
}

}  // namespace vexmar
