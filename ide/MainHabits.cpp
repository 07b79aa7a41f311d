// What users of today's editors reach for in the main window: tabs with a
// close button and a modified mark, a middle click that closes a tab, a
// double click on an output line that opens its place, back and forward
// through jumps, a menu of the tool windows and the key schemes.
#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <functional>

#include "compiler/common.h"
#include "editor/SyntaxEdit.h"
#include "ide/Edit.h"
#include "ide/Main.h"
#include "ide/ToolWindows.h"
#include "ide/UiRules.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"

namespace vexmar {
namespace {

// Closes the tab under a middle click.
class TMiddleClickCloser : public QObject {
public:
    TMiddleClickCloser(QTabBar* bar, std::function<void(int)> close) : QObject(bar), bar_(bar), close_(std::move(close)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == bar_ && event->type() == QEvent::MouseButtonRelease) {
            auto* m = static_cast<QMouseEvent*>(event);
            int index = bar_->tabAt(m->position().toPoint());
            if (m->button() == Qt::MiddleButton && index >= 0) {
                close_(index);
                return true;
            }
        }
        return false;
    }

private:
    QTabBar* bar_;
    std::function<void(int)> close_;
};

TJumpPlace PlaceOf(const TfrmEdit& ed) { return {ed.FileName(), ed.CaretLine(), ed.CaretColumn()}; }

}  // namespace

void TfrmMain::SetUpHabits() {
    Tabs->setTabsClosable(true);
    auto closeTab = [this](int index) {
        if (auto* ed = qobject_cast<TfrmEdit*>(Tabs->widget(index))) Guarded([&] { CloseEditor(ed); });
    };
    connect(Tabs, &QTabWidget::tabCloseRequested, this, closeTab);
    Tabs->tabBar()->installEventFilter(new TMiddleClickCloser(Tabs->tabBar(), closeTab));

    connect(Output->ListBox1, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { Guarded([&] { OpenMessagePlace(item->text().toStdString()); }); });

    QMenu* search = menuBar()->findChild<QMenu*>(QStringLiteral("MenuSearch"));
    search->addSeparator();
    connect(Item(search, "MenuSearchBack", "&Back", QKeySequence(Qt::ALT | Qt::Key_Left)), &QAction::triggered, this,
            [this] { Guarded([this] { GoBack(); }); });
    connect(Item(search, "MenuSearchForward", "Forwar&d", QKeySequence(Qt::ALT | Qt::Key_Right)), &QAction::triggered,
            this, [this] { Guarded([this] { GoForward(); }); });
    CreateWindowMenu();
    ApplyKeyScheme(ReadKeyScheme(TIniFile(services_.SettingsFile)));
}

// The tool windows, each with a check mark while it is visible, so that a
// closed one comes back.
void TfrmMain::CreateWindowMenu() {
    auto* window = new QMenu(QStringLiteral("&Window"), menuBar());
    window->setObjectName(QStringLiteral("MenuWindow"));
    QMenu* help = menuBar()->findChild<QMenu*>(QStringLiteral("MenuHelp"));
    menuBar()->insertMenu(help->menuAction(), window);
    const std::pair<QDockWidget*, const char*> tools[] = {
        {Output, "MenuWindowOutput"}, {IffView, "MenuWindowIffView"}, {Help, "MenuWindowHelp"}};
    for (auto [dock, name] : tools) {
        QAction* a = window->addAction(dock->toggleViewAction()->text());
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(true);
        connect(a, &QAction::triggered, dock, [dock = dock](bool on) {
            dock->setVisible(on);
            if (on) dock->raise();
        });
        connect(window, &QMenu::aboutToShow, a, [a, dock = dock] { a->setChecked(dock->isVisible()); });
    }
}

void TfrmMain::ApplyKeyScheme(TKeyScheme scheme) {
    for (const TSchemeKey& k : SchemeKeys(scheme))
        if (QAction* a = findChild<QAction*>(QString::fromStdString(k.Action)))
            a->setShortcut(QKeySequence(QString::fromStdString(k.Keys), QKeySequence::PortableText));
    // The editor control gives up every key that a menu item now uses.
    for (TfrmEdit* ed : Editors())
        for (const TSchemeKey& k : SchemeKeys(scheme))
            if (!k.Keys.empty())
                ed->Memo->ReleaseKey(QKeySequence(QString::fromStdString(k.Keys), QKeySequence::PortableText)[0].toCombined());
}

void TfrmMain::RecordJump(TfrmEdit* from) {
    if (from) jumps_.Record(PlaceOf(*from));
}

bool TfrmMain::GoToPlace(const TJumpPlace& place) {
    TfrmEdit* target = nullptr;
    for (TfrmEdit* ed : Editors())
        if (SameText(ed->FileName(), place.FileName)) target = ed;
    if (!target && FileExists(place.FileName)) target = Open(place.FileName, false);
    if (!target) return false;
    ActivateEditor(target);
    target->CloseHints();
    target->Memo->SetCaret(place.Line, place.Column);
    target->Memo->ensureLineVisible(std::max(0, place.Line - 1));
    return true;
}

void TfrmMain::GoBack() {
    TfrmEdit* ed = ActiveEditor();
    TJumpPlace here = ed ? PlaceOf(*ed) : TJumpPlace{};
    // A place whose page was closed and has no file is passed over.
    for (auto to = jumps_.Back(here); to; to = jumps_.Back(here))
        if (GoToPlace(*to)) return;
}

void TfrmMain::GoForward() {
    TfrmEdit* ed = ActiveEditor();
    TJumpPlace here = ed ? PlaceOf(*ed) : TJumpPlace{};
    for (auto to = jumps_.Forward(here); to; to = jumps_.Forward(here))
        if (GoToPlace(*to)) return;
}

// The page of a unit: an open page of that name, else its file found along
// the search path of the page last compiled, else that page itself.
TfrmEdit* TfrmMain::PageOfUnit(const std::string& unit) {
    for (TfrmEdit* ed : Editors())
        if (SameText(ChangeFileExt(ed->Caption(), ""), unit)) return ed;
    TfrmEdit* compiled = lastCompiled_ ? lastCompiled_.data() : ActiveEditor();
    if (!compiled) return nullptr;
    std::string name = unit + ".pas";
    if (ResolveFile(name, compiled->SearchPath(), false) && FileExists(name))
        if (TfrmEdit* ed = Open(name, true)) return ed;
    return compiled;
}

void TfrmMain::OpenMessagePlace(const std::string& line) {
    std::optional<TMessagePlace> place = MessagePlace(line);
    if (!place) return;
    TfrmEdit* from = ActiveEditor();
    TfrmEdit* target = PageOfUnit(place->Unit);
    if (!target) return;
    RecordJump(from);
    GoToPlace({target->FileName(), place->Line, 1});
}

}  // namespace vexmar
