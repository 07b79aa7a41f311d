/*
 * Implements the symbol browser dialog. The constructor builds a search box, tool buttons and a
 * four-column tree, restores the window placement from the settings file, and fills the list. Fill
 * rebuilds the rows from the editor's symbol table through ProcListRows, using the Filter bits,
 * the search text and the hidden WCP box, and stores each symbol's index on its row. Goto and
 * Insert resolve the current row through Selected, close the dialog, and then act on the editor.
 * The event filter on the search box routes command and navigation keys, so focus can stay in the
 * box throughout.
 */
#include "ide/ProcList.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "compiler/SymbolTable.h"
#include "intel/CodeIntel.h"
#include "ide/Edit.h"
#include "ide/IdeSettings.h"
#include "platform/IniFile.h"

namespace {

// A row that sorts its line column by number and its texts without regard to case.
class TProcItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override {
        // The column follows the header's sort indicator, and column 0 is used when the item is in
        // no tree. The Line column compares as numbers, where text that is no number counts as 0,
        // so "9" sorts before "10". Other columns compare ignoring case.
        int column = treeWidget() ? treeWidget()->header()->sortIndicatorSection() : 0;
        if (column == 3) return text(3).toLongLong() < other.text(3).toLongLong();
        return text(column).compare(other.text(column), Qt::CaseInsensitive) < 0;
    }
};

}  // namespace

namespace vexmar {
namespace {

// The settings section that holds this window's placement.
constexpr const char* kSection = "frmProcList";
// Column 0 holds the symbol index under this role, and column 1 holds the image index.
constexpr int kSymbolRole = Qt::UserRole;

QToolButton* Button(QWidget* parent, const char* name, const char* caption, bool checkable) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromLatin1(caption));
    b->setCheckable(checkable);
    // Buttons never take focus, so clicking one leaves typing in the search box.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace

TfrmProcList::TfrmProcList(TfrmEdit* editor, std::string settingsFile)
    : QDialog(nullptr), Editor(editor), settingsFile_(std::move(settingsFile)) {
    setObjectName(QStringLiteral("frmProcList"));
    setWindowTitle(QStringLiteral("Symbol Browser"));
    setMinimumSize(450, 150);
    resize(640, 400);

    auto* top = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("&Search"), this);
    edtMethods = new QLineEdit(this);
    edtMethods->setObjectName(QStringLiteral("edtMethods"));
    label->setBuddy(edtMethods);
    sbGoto = Button(this, "sbGoto", "Goto", false);
    sbGoto->setToolTip(QStringLiteral("Goto implementation (Enter)"));
    sbInsert = Button(this, "sbInsert", "Insert", false);
    btnConsts = Button(this, "btnConsts", "Consts", true);
    btnVars = Button(this, "btnVars", "Vars", true);
    btnFunctions = Button(this, "btnFunctions", "Functions", true);
    btnObjects = Button(this, "btnObjects", "Objects", true);
    // The box is hidden, but Fill still reads its state as a filter and the destructor still
    // writes it.
    chkHideWCP = new QCheckBox(QStringLiteral("&Hide WCP functions"), this);
    chkHideWCP->setObjectName(QStringLiteral("chkHideWCP"));
    chkHideWCP->hide();
    top->addWidget(label);
    top->addWidget(edtMethods, 1);
    for (QWidget* w : {static_cast<QWidget*>(sbGoto), static_cast<QWidget*>(sbInsert),
                       static_cast<QWidget*>(btnConsts), static_cast<QWidget*>(btnVars),
                       static_cast<QWidget*>(btnFunctions), static_cast<QWidget*>(btnObjects),
                       static_cast<QWidget*>(chkHideWCP)})
        top->addWidget(w);

    lvProcs = new QTreeWidget(this);
    lvProcs->setObjectName(QStringLiteral("lvProcs"));
    lvProcs->setRootIsDecorated(false);
    lvProcs->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvProcs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvProcs->setHeaderLabels({QStringLiteral("Function"), QStringLiteral("Type"), QStringLiteral("File"),
                              QStringLiteral("Line")});
    // These widths are also summed below to size the window.
    const int widths[] = {313, 80, 120, 68};
    for (int i = 0; i < 4; ++i) lvProcs->setColumnWidth(i, widths[i]);
    lvProcs->setFocusPolicy(Qt::NoFocus);
    lvProcs->header()->setSectionsClickable(true);
    connect(lvProcs->header(), &QHeaderView::sectionClicked, this, &TfrmProcList::HeaderClicked);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lvProcs, 1);

    // Every edit of the search text refills the list.
    connect(edtMethods, &QLineEdit::textChanged, this, [this] { Fill(); });
    connect(sbGoto, &QToolButton::clicked, this, &TfrmProcList::Goto);
    connect(sbInsert, &QToolButton::clicked, this, &TfrmProcList::Insert);
    const std::pair<QToolButton*, std::uint8_t> toggles[] = {
        {btnConsts, kFilterConsts}, {btnVars, kFilterVars}, {btnObjects, kFilterObjects},
        {btnFunctions, kFilterFunctions}};
    // The bit is copied under a new name because a structured binding cannot be captured directly
    // before C++20. Each button flips only its own bit.
    for (auto [b, bit] : toggles) connect(b, &QToolButton::clicked, this, [this, bit = bit] { Toggle(bit); });
    connect(chkHideWCP, &QCheckBox::toggled, this, [this] { Fill(); });
    connect(lvProcs, &QTreeWidget::itemDoubleClicked, this, [this] { Goto(); });
    // The search box's keys go through eventFilter first.
    edtMethods->installEventFilter(this);

    // Until a placement is stored, the window shows its columns whole.
    int columns = 0;
    for (int w : widths) columns += w;
    // The widths sum to 581, so the window must be at least 621 pixels wide and 360 high. Against
    // the 640×400 set above, nothing changes.
    resize(std::max(width(), columns + 40), std::max(height(), 360));
    // The current geometry with state 0 is passed as the default, so a missing entry leaves the
    // window as sized here.
    TFormPlacement p = ReadFormPlacement(TIniFile(settingsFile_), kSection, {0, x(), y(), width(), height()});
    // State 2 maximizes the window and state 0 restores the stored geometry. Any other state, such
    // as 1 for minimized, keeps the size computed above.
    if (p.WindowState == 2) {
        setWindowState(Qt::WindowMaximized);
    } else if (p.WindowState == 0) {
        move(p.Left, p.Top);
        resize(p.Width, p.Height);
    }
    // The first fill happens here, so the list is populated before the dialog is shown.
    Open(kFilterAll, "");
}

TfrmProcList::~TfrmProcList() {
    try {
        TIniFile f(settingsFile_);
        // The state numbers written here are the same ones the constructor reads: 2 for maximized,
        // 1 for minimized, 0 otherwise.
        int state = isMaximized() ? 2 : isMinimized() ? 1 : 0;
        WriteFormPlacement(f, kSection, {state, x(), y(), width(), height()});
        f.WriteBool("proclist", "HideWCP", chkHideWCP->isChecked());
        f.UpdateFile();
    } catch (const std::exception&) {
        // The placement is a convenience; an unwritable settings file is no error here.
    }
}

void TfrmProcList::Open(std::uint8_t filter, const std::string& searchText) {
    Filter = filter;
    const std::pair<QToolButton*, std::uint8_t> toggles[] = {
        {btnConsts, kFilterConsts}, {btnVars, kFilterVars}, {btnObjects, kFilterObjects},
        {btnFunctions, kFilterFunctions}};
    // The toggle buttons are checked to match the new filter before filling.
    for (auto [b, bit] : toggles) b->setChecked(Filter & bit);
    // Signals are blocked so that setting the text does not run Fill through textChanged. Fill
    // then runs exactly once, below.
    QSignalBlocker block(edtMethods);
    edtMethods->setText(QString::fromStdString(searchText));
    Fill();
}

void TfrmProcList::Fill() {
    const TSymbolTable* symbols = Editor ? Editor->Symbols() : nullptr;
    // Without an editor or a symbol table the list is left as it was, not cleared.
    if (!symbols) return;
    lvProcs->clear();
    QList<QTreeWidgetItem*> items;
    for (const TProcListRow& r :
         ProcListRows(*symbols, Filter, edtMethods->text().toStdString(), chkHideWCP->isChecked())) {
        auto* item = new TProcItem({QString::fromStdString(r.Caption), QString::fromStdString(r.Type),
                                          QString::fromStdString(r.File), QString::fromStdString(r.Line)});
        item->setData(0, kSymbolRole, r.SymbolIndex);
        item->setData(1, kSymbolRole, r.ImageIndex);
        items.append(item);
    }
    // Rows are added in one batch. The list keeps ProcListRows' order unless a header sort has
    // been chosen.
    lvProcs->addTopLevelItems(items);
    ApplySort();
    // The first row becomes current so that Enter goes straight to it.
    if (!items.isEmpty()) lvProcs->setCurrentItem(lvProcs->topLevelItem(0));
}

void TfrmProcList::HeaderClicked(int column) {
    // A second click on the ascending column turns it descending, and a third click makes it
    // ascending again. A click on another column always starts ascending.
    bool again = column == sortColumn_ && sortOrder_ == Qt::AscendingOrder;
    sortColumn_ = column;
    sortOrder_ = again ? Qt::DescendingOrder : Qt::AscendingOrder;
    ApplySort();
    if (lvProcs->topLevelItemCount() > 0) lvProcs->setCurrentItem(lvProcs->topLevelItem(0));
}

void TfrmProcList::ApplySort() {
    // Column -1 shows no sort indicator and leaves the rows in the order Fill added them.
    if (sortColumn_ < 0) return;
    lvProcs->header()->setSortIndicatorShown(true);
    lvProcs->header()->setSortIndicator(sortColumn_, sortOrder_);
    lvProcs->sortItems(sortColumn_, sortOrder_);
}

void TfrmProcList::Toggle(std::uint8_t bit) {
    // XOR flips the category on or off. Focus then returns to the search box, since the button
    // takes none.
    Filter ^= bit;
    Fill();
    edtMethods->setFocus();
}

const TSymbol* TfrmProcList::Selected() const {
    QTreeWidgetItem* item = lvProcs->currentItem();
    const TSymbolTable* symbols = Editor ? Editor->Symbols() : nullptr;
    if (!item || !symbols) return nullptr;
    int i = item->data(0, kSymbolRole).toInt();
    // The index is checked against the table's current count, because the table may have changed
    // since Fill stored it.
    return i >= 0 && i < symbols->Count() ? &symbols->RefAt(i) : nullptr;
}

void TfrmProcList::Goto() {
    if (const TSymbol* s = Selected()) {
        TSymbol copy = *s;  // the editor may replace its snapshot meanwhile
        done(QDialog::Accepted);
        Editor->GotoDeclaration(copy);
        return;
    }
    // With no selection the dialog still closes as accepted, without touching the editor.
    done(QDialog::Accepted);
}

void TfrmProcList::Insert() {
    if (const TSymbol* s = Selected()) {
        // The symbol is copied before done(), for the same reason given in Goto.
        TSymbol copy = *s;
        done(QDialog::Accepted);
        Editor->InsertAtCaret(InsertTextOf(copy));
        // A symbol that takes parameters also gets "(" and the parameter hint, as if the user had
        // typed it.
        if (TakesParameters(copy)) {
            Editor->InsertAtCaret("(");
            Editor->ShowParamHint();
        }
        return;
    }
    done(QDialog::Accepted);
}

void TfrmProcList::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    edtMethods->setFocus();
    // The caret goes to the end without a selection, so typing extends the search text instead of
    // replacing it.
    edtMethods->deselect();
    edtMethods->setCursorPosition(edtMethods->text().size());
}

bool TfrmProcList::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses in the search box are handled here. Everything else goes to the base class.
    if (watched != edtMethods || event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: Goto(); return true;
        case Qt::Key_Escape: reject(); return true;
        case Qt::Key_Insert: Insert(); return true;
        // Both the Insert key and "(" insert the selected symbol. The "(" case then leaves the
        // opening parenthesis and the hint to Insert.
        case Qt::Key_ParenLeft: Insert(); return true;
        case Qt::Key_Left:
        case Qt::Key_Right:
        // Returning false lets the search box handle these keys itself, so the caret can still be
        // moved and text deleted.
        case Qt::Key_Delete: return false;
        default: break;
    }
    // The typed text is checked as well, because on some layouts "(" arrives with a key code other
    // than Key_ParenLeft.
    if (key->text() == QStringLiteral("(")) {
        Insert();
        return true;
    }
    const int moves[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End};
    for (int k : moves)
        if (key->key() == k) {
            // Home and End move in the list rather than in the search box.
            QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
            // A copy of the event is sent to the tree, and true is returned so that the box does
            // not act on the key as well.
            QCoreApplication::sendEvent(lvProcs, &copy);
            return true;
        }
    // Any other key, such as ordinary typing, edits the search text, and that edit refills the
    // list.
    return false;
}

}  // namespace vexmar
