/*
 * Builds and runs the IDE's main window: editor pages in a central tab area, menus, a two-label
 * status bar and three dockable tool windows for help, IFF source and output. The constructor
 * creates the menus before any editor, restores tool placements and decoder settings, and opens
 * the given files or one blank unit. Menu commands act on ActiveEditor, the current tab's page,
 * mostly through Guarded. Files with an IFF signature are decoded, on a worker thread or inline,
 * into a new unsaved page. A 150 ms timer refreshes the caret text, and closing saves the window
 * and tool placements and the recent-files list.
 */
#include "ide/Main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QElapsedTimer>
#include <QScreen>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>

#include <clocale>

#include "compiler/Scanner.h"
#include "editor/SyntaxEdit.h"
#include "ide/Edit.h"
#include "ide/IdeRules.h"
#include "ide/IdeSettings.h"
#include "ide/IffDThread.h"
#include "ide/MapWindow.h"
#include "ide/PageRules.h"
#include "ide/Settings.h"
#include "ide/ToolWindows.h"
#include "ide/UiRules.h"
#include "ide/ext_handler.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/Registry.h"

namespace vexmar {
namespace {

// Set by the constructor; the destructor clears it only while it still points at that window.
TfrmMain* gMainForm = nullptr;

QString Q(const std::string& s) { return QString::fromStdString(s); }

struct TDockSite {
    Qt::DockWidgetArea Area;
    const char* Name;
};
// Maps each dock area to the site name kept in the settings file; an area outside these three has
// no name.
constexpr TDockSite kDockSites[] = {{Qt::LeftDockWidgetArea, "LeftDockPanel"},
                                    {Qt::RightDockWidgetArea, "RightDockPanel"},
                                    {Qt::BottomDockWidgetArea, "BottomDockPanel"}};

// Gives an empty name for an unlisted area; SavePlacements also writes an empty name for a
// floating dock.
std::string SiteName(Qt::DockWidgetArea area) {
    for (const auto& s : kDockSites)
        if (s.Area == area) return s.Name;
    return {};
}

// An empty or unknown name gives NoDockWidgetArea, which RestoreToolPlacement turns into a
// floating dock.
Qt::DockWidgetArea SiteArea(const std::string& name) {
    for (const auto& s : kDockSites)
        if (SameText(name, s.Name)) return s.Area;
    return Qt::NoDockWidgetArea;
}

// Keys that the editor pages' own commands use; the editor control keeps its
// bindings of the clipboard, undo and select-all keys.
const QKeySequence kPageKeys[] = {
    QKeySequence(Qt::CTRL | Qt::Key_D), QKeySequence(Qt::CTRL | Qt::Key_F4),
    QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Space),
    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Space)};
// A menu shortcut equal to one of these stays bound in the editor control; CreateEditor releases
// every other menu shortcut from it.
const QKeySequence kControlKeys[] = {
    QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::CTRL | Qt::Key_C),
    QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::CTRL | Qt::Key_A)};

// The program's build time in the system's short date and time format.
QString BuildTime() {
    // __DATE__ pads a one-digit day with an extra space, and simplified collapses it so the single
    // "d" of the pattern matches.
    QString stamp = QString::fromLatin1(__DATE__ " " __TIME__).simplified();
    // The C locale parses the English month abbreviation of __DATE__ whatever the system language
    // is.
    QDateTime built = QLocale::c().toDateTime(stamp, QStringLiteral("MMM d yyyy hh:mm:ss"));
    return QLocale::system().toString(built, QLocale::ShortFormat);
}

}  // namespace

TfrmMain* TfrmMain::Instance() { return gMainForm; }

TfrmMain::TfrmMain(TIdeServices services, const QStringList& files, QWidget* parent)
    : QMainWindow(parent), services_(std::move(services)) {
    gMainForm = this;
    setObjectName(QStringLiteral("frmMain"));
    Tabs = new QTabWidget(this);
    Tabs->setObjectName(QStringLiteral("PageControl"));
    Tabs->setDocumentMode(true);
    setCentralWidget(Tabs);
    // A hint belongs to its page's caret: a tab switch closes every hint.
    connect(Tabs, &QTabWidget::currentChanged, this, [this] {
        for (TfrmEdit* ed : Editors()) ed->CloseHints();
    });
    // The menus must exist before any editor, because CreateEditor releases only the menu
    // shortcuts present when the editor is made.
    CreateMenus();
    CreateStatusBar();
    CreateToolWindows();
    SetUpHabits();

    // From here on, C library number conversion in this process uses a dot as the decimal
    // separator.
    std::setlocale(LC_NUMERIC, "C");
    setWindowTitle(QString::fromLatin1(kMainCaption));
    // This is only the first geometry; FirstShown later applies a stored placement.
    PlaceFirstWindow();

    TIniFile ini(services_.SettingsFile);
    maxDecodeSize_ = ReadMaxDecodeSize(ini);
    // Each decoder is switched on or off by the setting stored under its own name.
    for (std::size_t i = 0; i < decoders_.Count(); ++i)
        decoders_.SetEnabled(i, DecoderEnabled(ini, decoders_.Name(i)));

    // With no files given, the window starts with one blank unit; an opened file later replaces it
    // through DropBlankActiveEditor.
    if (files.isEmpty()) NewUnit();
    // Each file opens inside its own Guarded call, so one that fails does not stop the rest.
    for (const QString& f : files) Guarded([&] { Open(f.toStdString(), true); });

    statusTimer_ = new QTimer(this);
    statusTimer_->setInterval(150);
    connect(statusTimer_, &QTimer::timeout, this, &TfrmMain::UpdateStatus);
    statusTimer_->start();
    // The recent-files list is loaded before the Reopen menu is built from it.
    Guarded([&] { mru_.Load(TRegistryStore()); });
    RebuildReopenMenu();
}

TfrmMain::~TfrmMain() {
    // A QPointer is null for a thread that already finished and was deleted through deleteLater. A
    // live thread is waited for before deletion, since Qt must not destroy a running QThread.
    for (const QPointer<TIffDThread>& t : decodeThreads_)
        if (t) {
            t->wait();
            delete t.data();
        }
    // The pages go with the tab area after this window is gone: no tab switch reaches it.
    disconnect(Tabs, nullptr, this, nullptr);
    if (gMainForm == this) gMainForm = nullptr;
}

void TfrmMain::ShowError(const std::string& message) { services_.Dialogs.ShowError(this, message); }

// The object name is the name that SchemeKeys lists as an item's Action, for example MenuFileSave.
QAction* TfrmMain::Item(QMenu* menu, const char* name, const char* caption, QKeySequence shortcut) {
    QAction* a = menu->addAction(QString::fromLatin1(caption));
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcut(shortcut);
    return a;
}

void TfrmMain::CreateMenus() {
    // Every command wired this way runs inside Guarded.
    auto on = [this](QAction* a, void (TfrmMain::*command)()) {
        connect(a, &QAction::triggered, this, [this, command] { Guarded([&] { (this->*command)(); }); });
        return a;
    };
    // Editor operations work on the active page's control, do nothing when there is no page, and
    // are not wrapped in Guarded.
    auto onEditor = [this](QAction* a, void (*op)(TSyntaxEdit&)) {
        connect(a, &QAction::triggered, this, [this, op] {
            if (TfrmEdit* ed = ActiveEditor()) op(*ed->Memo);
        });
        return a;
    };
    auto hide = [](QAction* a) { a->setVisible(false); };
    auto menu = [this](const char* name, const char* caption) {
        QMenu* m = menuBar()->addMenu(QString::fromLatin1(caption));
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };

    QMenu* file = menu("MenuFile", "&File");
    on(Item(file, "MenuFileNewUnit", "New &Unit", QKeySequence(Qt::CTRL | Qt::Key_N)), &TfrmMain::MenuFileNewUnitClick);
    hide(Item(file, "MenuFileNewProject", "New &Project", QKeySequence(Qt::CTRL | Qt::Key_P)));
    // Open and Save get no shortcut here, matching the Designed scheme, in which Ctrl+O and Ctrl+S
    // belong to the object list and symbol browser.
    on(Item(file, "MenuFileOpen", "&Open..."), &TfrmMain::MenuFileOpenClick);
    // Filled by RebuildReopenMenu from the recent-files list.
    ReopenMenu = file->addMenu(QStringLiteral("&Reopen"));
    ReopenMenu->setObjectName(QStringLiteral("MenuFileReopen"));
    on(Item(file, "MenuFileDecodeIff", "Decode IFF..."), &TfrmMain::MenuFileDecodeIffClick);
    file->addSeparator();
    actions_.FileSave = on(Item(file, "MenuFileSave", "&Save"), &TfrmMain::MenuFileSaveClick);
    actions_.FileSaveAs = on(Item(file, "MenuFileSaveAs", "Save &As..."), &TfrmMain::MenuFileSaveAsClick);
    hide(Item(file, "MenuFileSaveProject", "Save Pro&ject"));
    on(Item(file, "MenuFileSaveAll", "Sa&ve All"), &TfrmMain::MenuFileSaveAllClick);
    file->addSeparator();
    actions_.FileClose = on(Item(file, "MenuFileClose", "&Close"), &TfrmMain::MenuFileCloseClick);
    actions_.FileCloseAll = on(Item(file, "MenuFileCloseAll", "C&lose All"), &TfrmMain::MenuFileCloseAllClick);
    file->addSeparator();
    on(Item(file, "MenuFileSettings", "Se&ttings..."), &TfrmMain::MenuFileSettingsClick);
    file->addSeparator();
    on(Item(file, "MenuFileExit", "E&xit"), &TfrmMain::MenuFileExitClick);

    QMenu* edit = menu("MenuEdit", "&Edit");
    // Undo, cut, copy, paste and select-all use keys in kControlKeys, so each editor control keeps
    // its own bindings of them.
    actions_.EditUndo = onEditor(Item(edit, "MenuEditUndo", "&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z)),
             [](TSyntaxEdit& m) { m.undo(); });
    edit->addSeparator();
    actions_.EditCut = onEditor(Item(edit, "MenuEditCut", "Cu&t", QKeySequence(Qt::CTRL | Qt::Key_X)), [](TSyntaxEdit& m) { m.cut(); });
    actions_.EditCopy = onEditor(Item(edit, "MenuEditCopy", "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C)),
             [](TSyntaxEdit& m) { m.copy(); });
    actions_.EditPaste = onEditor(Item(edit, "MenuEditPaste", "&Paste", QKeySequence(Qt::CTRL | Qt::Key_V)),
             [](TSyntaxEdit& m) { m.paste(); });
    // Ctrl+Delete is not in kControlKeys, so every new editor control gives it up to this item.
    actions_.EditDelete = onEditor(Item(edit, "MenuEditDelete", "&Delete", QKeySequence(Qt::CTRL | Qt::Key_Delete)),
             [](TSyntaxEdit& m) { m.removeSelectedText(); });
    edit->addSeparator();
    onEditor(Item(edit, "MenuEditSelectAll", "Se&lect All", QKeySequence(Qt::CTRL | Qt::Key_A)),
             [](TSyntaxEdit& m) { m.selectAll(); });

    // The search and symbol-list commands run in the active editor page.
    auto onPage = [this](QAction* a, auto command) {
        connect(a, &QAction::triggered, this, [this, command] {
            if (TfrmEdit* ed = ActiveEditor()) Guarded([&] { command(*ed); });
        });
    };
    auto symbolList = [](int filter) { return [filter](TfrmEdit& ed) { ed.ShowSymbolList(filter, ""); }; };
    QMenu* search = menu("MenuSearch", "&Search");
    onPage(Item(search, "MenuEditFind", "&Find...", QKeySequence(Qt::CTRL | Qt::Key_F)),
           [](TfrmEdit& ed) { ed.Find(); });
    onPage(Item(search, "MenuEditSearchAgain", "Search &Again", QKeySequence(Qt::Key_F3)),
           [](TfrmEdit& ed) { ed.SearchAgain(); });
    onPage(Item(search, "MenuEditReplace", "&Replace...", QKeySequence(Qt::CTRL | Qt::Key_R)),
           [](TfrmEdit& ed) { ed.Replace(); });
    search->addSeparator();
    onPage(Item(search, "MenuEditFindGotoLine", "&Go to Line Number...", QKeySequence(Qt::CTRL | Qt::Key_L)),
           [](TfrmEdit& ed) { ed.GotoLine(); });
    search->addSeparator();
    onPage(Item(search, "MenuEditFindSymbolBrowser", "&Symbol Browser", QKeySequence(Qt::CTRL | Qt::Key_S)),
           symbolList(15));
    onPage(Item(search, "MenuEditFindFunctionList", "&Function List...", QKeySequence(Qt::CTRL | Qt::Key_G)),
           symbolList(8));
    onPage(Item(search, "MenuEditFindObjectList", "&Object List...", QKeySequence(Qt::CTRL | Qt::Key_O)),
           symbolList(4));
    onPage(Item(search, "MenuEditFindConstList", "Constant List", QKeySequence(Qt::CTRL | Qt::Key_T)),
           symbolList(1));

    QMenu* view = menu("MenuView", "&View");
    // CreateToolWindows finds this menu again by its object name and fills it with the tool-window
    // toggles.
    view->menuAction()->setVisible(false);

    QMenu* compile = menu("MenuCompile", "&Compile");
    on(Item(compile, "MenuCompileCompile", "Com&pile", QKeySequence(Qt::CTRL | Qt::Key_F9)),
       &TfrmMain::MenuCompileCompileClick);
    // "&&" shows a literal ampersand in the caption.
    on(Item(compile, "CompileandEdit1", "Compile && &Edit"), &TfrmMain::CompileandEdit1Click);
    on(Item(compile, "MenuCompileBuild", "&Compile && Build Iff", QKeySequence(Qt::Key_F9)),
       &TfrmMain::MenuCompileBuildClick);
    hide(Item(compile, "CompilerusingCommandLineCompiler1", "Compiler &using CommandLine Compiler"));
    hide(Item(compile, "MenuCompileAll", "Compile && Build &All"));
    compile->addSeparator();
    on(Item(compile, "MenuCompileBuildIff", "&Build Iff"), &TfrmMain::MenuCompileBuildIffClick);

    QMenu* ext = menu("MenuExtensions", "E&xtensions");
    on(Item(ext, "MenuExtLoad", "&Load..."), &TfrmMain::MenuExtLoadClick);
    ext->addSeparator();  // extensions add their own entries below

    QMenu* help = menu("MenuHelp", "&Help");
    // UpdateHelpMenu rewrites this caption with the word at the caret each time the menu opens.
    actions_.HelpTopic = on(Item(help, "MenuHelpTopic", "&Topic: ", QKeySequence(Qt::Key_F1)), &TfrmMain::MenuHelpTopicClick);
    help->addSeparator();
    struct {
        const char* name;
        const char* caption;
        const char* page;
    } pages[] = {{"MenuHelpLanguage", "&Language", "index.html"},
                 {"MenuHelpObjects", "&Objects", "objects.html"},
                 {"MenuHelpProperties", "&Properties", "props.html"},
                 {"MenuHelpFunctions", "&Functions", "func.html"}};
    for (const auto& p : pages)
        connect(Item(help, p.name, p.caption), &QAction::triggered, this,
                [this, page = std::string(p.page)] { Guarded([&] { ShowHelpPage(page); }); });
    help->addSeparator();
    on(Item(help, "MenuHelpAbout", "&About..."), &TfrmMain::MenuHelpAboutClick);

    // The enabling is recomputed just before each menu opens.
    connect(file, &QMenu::aboutToShow, this, &TfrmMain::UpdateFileMenu);
    connect(edit, &QMenu::aboutToShow, this, &TfrmMain::UpdateEditMenu);
    connect(help, &QMenu::aboutToShow, this, &TfrmMain::UpdateHelpMenu);
    // The enabling is for the open menu; closed, the shortcuts stay usable
    // and each command checks for itself.
    for (QMenu* m : {file, edit, help})
        connect(m, &QMenu::aboutToHide, this, [m] {
            for (QAction* a : m->actions()) a->setEnabled(true);
        });
}

void TfrmMain::CreateStatusBar() {
    // Panel 0 shows the compile result, with its width set in resizeEvent; panel 1 shows the caret
    // position and takes the stretch.
    StatusPanel0 = new QLabel(this);
    StatusPanel1 = new QLabel(this);
    statusBar()->addWidget(StatusPanel0);
    statusBar()->addWidget(StatusPanel1, 1);
}

void TfrmMain::CreateToolWindows() {
    Help = new TfrmHelp(this);
    IffView = new TfrmIffView(this);
    Output = new TfrmOutput(this);
    const std::pair<QDockWidget*, Qt::DockWidgetArea> tools[] = {
        {Help, Qt::LeftDockWidgetArea}, {IffView, Qt::RightDockWidgetArea}, {Output, Qt::BottomDockWidgetArea}};
    for (auto [dock, area] : tools) {
        dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
        RestoreToolPlacement(dock, area);
        // A dock moved into another area is brought back to a usable size by FitDockSite.
        connect(dock, &QDockWidget::dockLocationChanged, this,
                [this, dock = dock](Qt::DockWidgetArea a) { FitDockSite(dock, a); });
    }
    TIniFile ini(services_.SettingsFile);
    Help->Root = ReadHelpRoot(ini, services_.ProgramDir);
    // The stored "pheigth" is the bottom dock height. A value under 20, such as the 0 that
    // SavePlacements writes when no bottom dock is visible, falls back to 120.
    int bottom = ini.ReadInteger(ini::kMain, "pheigth", 120);
    resizeDocks({Help, IffView}, {260, 260}, Qt::Horizontal);
    resizeDocks({Output}, {bottom >= 20 ? bottom : 120}, Qt::Vertical);
    // Map is made only after the dock windows exist.
    Map = new TfrmMap(*this);

    QMenu* view = menuBar()->findChild<QMenu*>(QStringLiteral("MenuView"));
    const std::pair<QDockWidget*, const char*> toggles[] = {
        {IffView, "&IFF Source"}, {Output, "&Output"}, {Help, "&Help"}};
    for (auto [dock, caption] : toggles) {
        // The dock's own toggle action shows and hides it and tracks its visibility.
        QAction* a = dock->toggleViewAction();
        a->setText(QString::fromLatin1(caption));
        view->addAction(a);
    }
}

void TfrmMain::RestoreToolPlacement(QDockWidget* dock, Qt::DockWidgetArea defaultArea) {
    // The dock's current state is the default, so a dock without stored values goes to its default
    // site with its present geometry.
    TToolPlacement current{SiteName(defaultArea), 0, dock->y(), dock->x(), dock->height(), dock->width(), true};
    TToolPlacement p = ReadToolPlacement(TIniFile(services_.SettingsFile), dock->objectName().toStdString(), current);
    Qt::DockWidgetArea area = SiteArea(p.Site);
    addDockWidget(area == Qt::NoDockWidgetArea ? defaultArea : area, dock);
    // An unknown or empty site, which is what SavePlacements writes for a floating dock, makes the
    // dock float again. It is moved and sized only when the stored state is 0.
    if (area == Qt::NoDockWidgetArea) {
        dock->setFloating(true);
        if (p.WindowState == 0) {
            dock->move(p.Left, p.Top);
            dock->resize(p.Width, p.Height);
        }
    }
    dock->setVisible(p.Visible);
}

void TfrmMain::FitDockSite(QDockWidget* dock, Qt::DockWidgetArea area) {
    // A dock dropped into a side area narrower than 20 px is widened to 260, and one in the bottom
    // area lower than 20 px is raised to 120. For example, a 10 px dock on the right becomes 260
    // px wide; a floating dock is left alone.
    if (dock->isFloating()) return;
    if ((area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea) && dock->width() < 20)
        resizeDocks({dock}, {260}, Qt::Horizontal);
    if (area == Qt::BottomDockWidgetArea && dock->height() < 20) resizeDocks({dock}, {120}, Qt::Vertical);
}

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The setup runs only on the first show.
    if (shown_) return;
    shown_ = true;
    // The zero-delay timer runs FirstShown from the event loop after the show event returns, so
    // the settings dialog it may open comes over a window already on screen.
    QTimer::singleShot(0, this, [this] { Guarded([this] { FirstShown(); }); });
}

void TfrmMain::FirstShown() {
    ShowHelpIndexWhenEmpty();
    // An empty "sopath" setting opens the settings dialog at once.
    if (TIniFile(services_.SettingsFile).ReadString(ini::kMain, "sopath", "").empty()) ShowSettings();
    TIniFile ini(services_.SettingsFile);
    // A stored state of 2 maximises the window and 1 minimises it; otherwise the stored position
    // and size apply, defaulting to the current geometry.
    TFormPlacement p = ReadFormPlacement(ini, "frmMain", {0, x(), y(), width(), height()});
    if (p.WindowState == 2) {
        showMaximized();
    } else if (p.WindowState == 1) {
        showMinimized();
    } else {
        move(p.Left, p.Top);
        resize(p.Width, p.Height);
    }
    // A library that fails is reported; the next one still loads.
    for (const auto& [name, value] : ini.ReadSection(ini::kAutoLoadExt))
        if (services_.LoadExtension) Guarded([&] { services_.LoadExtension(name); });
    // The scanner class is taken from the settings file on each start.
    SetScannerClass(ReadFastScanner(ini) ? TScannerClass::Fast : TScannerClass::Standard);
    if (TfrmEdit* ed = ActiveEditor()) ed->Memo->setFocus();
}

// Until a placement is stored, the window takes 70 % of the screen, centred.
void TfrmMain::PlaceFirstWindow() {
    QScreen* s = screen();
    // Without a screen the window keeps its default geometry.
    if (!s) return;
    QRect a = s->availableGeometry();
    TWindowRect r = FirstWindowRect({a.x(), a.y(), a.width(), a.height()});
    setGeometry(r.X, r.Y, r.Width, r.Height);
}

// A visible help window starts on the index rather than blank.
void TfrmMain::ShowHelpIndexWhenEmpty() {
    std::string index = HelpAddress(Help->Root, "index.html");
    // Nothing happens when help is hidden, already shows a page, or the index is a web address,
    // which ShowHelpPage would open outside the program instead.
    if (Help->isHidden() || !Help->Browser->source().isEmpty() || IsWebAddress(index)) return;
    Help->Navigate(index);
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // The first page that refuses cancels the whole close; the pages before it have already been
    // asked.
    for (TfrmEdit* ed : Editors())
        if (!ed->CanClose()) {
            event->ignore();
            return;
        }
    try {
        SavePlacements();
    } catch (const std::exception&) {
        // An unwritable settings file must not keep the program from ending.
    }
    // A failure to store the recent-files list is ignored as well.
    try {
        TRegistryStore store;
        mru_.Save(store);
    } catch (const std::exception&) {
    }
    // Stopping the timer keeps UpdateStatus from running while the window is torn down.
    statusTimer_->stop();
    event->accept();
}

void TfrmMain::SavePlacements() {
    TIniFile f(services_.SettingsFile);
    // The state numbers mirror the ones FirstShown reads: 2 maximised, 1 minimised, 0 normal.
    int state = isMaximized() ? 2 : isMinimized() ? 1 : 0;
    WriteFormPlacement(f, "frmMain", {state, x(), y(), width(), height()});
    int bottom = 0;
    for (QDockWidget* dock : {static_cast<QDockWidget*>(Help), static_cast<QDockWidget*>(IffView),
                              static_cast<QDockWidget*>(Output)}) {
        bool docked = !dock->isFloating();
        Qt::DockWidgetArea area = dockWidgetArea(dock);
        // Only visible, docked bottom docks count, and the tallest one wins; with none, 0 is
        // stored, which reads back as 120.
        if (docked && area == Qt::BottomDockWidgetArea && dock->isVisible()) bottom = std::max(bottom, dock->height());
        WriteToolPlacement(f, dock->objectName().toStdString(),
                           {docked ? SiteName(area) : "", 0, dock->y(), dock->x(), dock->height(), dock->width(),
                            true});
    }
    f.WriteInteger(ini::kMain, "pheigth", bottom);
    // Writes the collected values to disk.
    f.UpdateFile();
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Panel 0 leaves 80 px for the caret text: a 1000 px window gives it 920, and a window
    // narrower than 80 gives it 0.
    StatusPanel0->setFixedWidth(std::max(0, width() - 80));
}

// Null when there is no tab or the current page is not an editor.
TfrmEdit* TfrmMain::ActiveEditor() const { return qobject_cast<TfrmEdit*>(Tabs->currentWidget()); }

std::vector<TfrmEdit*> TfrmMain::Editors() const {
    std::vector<TfrmEdit*> out;
    for (int i = 0; i < Tabs->count(); ++i)
        if (auto* ed = qobject_cast<TfrmEdit*>(Tabs->widget(i))) out.push_back(ed);
    return out;
}

TfrmEdit* TfrmMain::CreateEditor() {
    // untitledCounter_ numbers untitled pages in creation order. The editor has no parent until
    // AddEditorTab gives it to the tab area.
    auto* ed = new TfrmEdit(services_, untitledCounter_++, nullptr);
    ConnectEditor(ed);
    // Only the first key of each shortcut is released, so the menu gets it rather than the editor
    // control. For example, Ctrl+F is released while Ctrl+C stays with the control.
    for (QAction* a : findChildren<QAction*>()) {
        if (a->shortcut().isEmpty()) continue;
        bool controlKey = false;
        for (const QKeySequence& k : kControlKeys) controlKey = controlKey || a->shortcut() == k;
        if (!controlKey) ed->Memo->ReleaseKey(a->shortcut()[0].toCombined());
    }
    // The page commands' own keys are released the same way.
    for (const QKeySequence& k : kPageKeys) ed->Memo->ReleaseKey(k[0].toCombined());
    return ed;
}

void TfrmMain::ConnectEditor(TfrmEdit* ed) {
    connect(ed, &TfrmEdit::RecentFileAdded, this, [this](const std::string& name) { AddRecent(name); });
    connect(ed, &TfrmEdit::JumpStarting, this, [this, ed] { RecordJump(ed); });
    connect(ed, &TfrmEdit::CloseRequested, this, [this, ed] { CloseEditor(ed); });
    connect(ed, &TfrmEdit::OpenRequested, this, [this](const std::string& name) { Open(name, true); });
    connect(ed, &TfrmEdit::DeclarationRequested, this, [this](const std::string& name, int line, int topLine) {
        // Open returns null for an IFF file or a failed load, so ShowLine runs only on a text
        // page.
        if (TfrmEdit* target = Open(name, true)) target->ShowLine(line, topLine);
    });
    connect(ed, &TfrmEdit::HelpPageRequested, this, &TfrmMain::ShowHelpPage);
}

// A tab title shows an "&" of a file name as it is, and a "*" while the text is modified.
static QString TabTitle(const TfrmEdit* editor) {
    QString title = Q(editor->Decoded.TabTitle(editor->Caption(), editor->HasFile()))
                        .replace(QLatin1Char('&'), QLatin1String("&&"));
    return editor->Modified() ? title + QLatin1Char('*') : title;
}

void TfrmMain::AddEditorTab(TfrmEdit* editor) {
    Tabs->addTab(editor, TabTitle(editor));
    // The index is looked up on every change because the page's position can change after it is
    // added.
    connect(editor, &TfrmEdit::CaptionChanged, this,
            [this, editor] { Tabs->setTabText(Tabs->indexOf(editor), TabTitle(editor)); });
    ActivateEditor(editor);
}

void TfrmMain::ActivateEditor(TfrmEdit* editor) {
    Tabs->setCurrentWidget(editor);
    editor->Memo->setFocus();
}

void TfrmMain::DropBlankActiveEditor() {
    TfrmEdit* active = ActiveEditor();
    // A page whose text is blank after trimming is removed without a CanClose prompt.
    if (!active || !TrimBlanks(active->Text()).empty()) return;
    Tabs->removeTab(Tabs->indexOf(active));
    active->hide();
    // Deleted later rather than at once, in case a call on it is still in progress.
    active->deleteLater();
}

TfrmEdit* TfrmMain::NewUnit() {
    TfrmEdit* ed = CreateEditor();
    AddEditorTab(ed);
    return ed;
}

TfrmEdit* TfrmMain::Open(const std::string& fileName, bool addToRecent) {
    // A file chosen in the dialog is treated like a named one: decoded when
    // it is binary IFF, only activated when it is open already.
    std::string file = fileName.empty() ? TfrmEdit::AskSourceFile(services_, this) : fileName;
    if (file.empty()) return nullptr;
    // The name found by ResolveExisting replaces the given one before it is made absolute against
    // CurrentDir.
    if (std::optional<std::string> found = ResolveExisting(file)) file = *found;
    file = FullFileName(file, CurrentDir());
    if (HasIffSignature(file)) {
        // A decoded file gets its own new page, and Open returns null for it.
        DecodeFile(file);
        return nullptr;
    }
    for (TfrmEdit* ed : Editors())
        if (SameText(ed->FileName(), file)) {
            if (ed != ActiveEditor()) DropBlankActiveEditor();
            ActivateEditor(ed);
            return ed;
        }
    // Until the page is in the tab area, the unique_ptr owns it, so a failed Load deletes it.
    std::unique_ptr<TfrmEdit> ed(CreateEditor());
    if (!ed->Load(file, addToRecent)) return nullptr;
    // The blank page is dropped only after a successful load, so a failure leaves it in place.
    DropBlankActiveEditor();
    AddEditorTab(ed.get());
    return ed.release();
}

bool TfrmMain::CloseEditor(TfrmEdit* editor) {
    // A refusal leaves the page open and returns false, which stops MenuFileCloseAllClick.
    if (!editor->CanClose()) return false;
    Tabs->removeTab(Tabs->indexOf(editor));
    editor->hide();
    editor->deleteLater();
    return true;
}

void TfrmMain::DecodeFile(const std::string& fileName) {
    const TIniFile ini(services_.SettingsFile);
    const bool exact = ReadDecodeExactly(ini);
    if (ReadUseSeparateThread(ini)) {
        // Drops entries whose threads have finished and been deleted.
        decodeThreads_.removeAll(QPointer<TIffDThread>());
        auto* thread = new TIffDThread(
            services_.Decode, fileName, maxDecodeSize_, decoders_, exact, this,
            [this](const std::string& f, const TCheckedDecode& decoded, const std::string& error) {
                DecodeFinished(f, decoded, error);
            });
        // Each thread deletes itself once it has finished, and its result comes back through
        // DecodeFinished.
        connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        decodeThreads_.append(thread);
        thread->start(QThread::LowPriority);
        return;
    }
    TCheckedDecode decoded;
    std::string error;
    // The busy cursor is restored after the catch, so it is reset even when decoding throws a
    // std::exception, whose text becomes the error.
    SetBusy(true);
    try {
        decoded = services_.Decode(fileName, maxDecodeSize_, decoders_, exact);
    } catch (const std::exception& e) {
        error = e.what();
    }
    SetBusy(false);
    DecodeFinished(fileName, decoded, error);
}

void TfrmMain::DecodeFinished(const std::string& fileName, const TCheckedDecode& decoded, const std::string& error) {
    // On error only the message is shown, and no page is made.
    if (!error.empty()) {
        ShowError(error);
        return;
    }
    for (const std::string& warning : DecodeWarningLines(fileName, decoded)) {
        ShowOutput();
        AppendOutput(warning);
    }
    DropBlankActiveEditor();
    TfrmEdit* ed = CreateEditor();
    // The page is flagged by whether the decoder gave no warning.
    ed->Decoded = TDecodedPage(fileName, decoded.Warning.empty());
    // The page gets ".pas" appended to the full IFF name, for example "a.iff" becomes "a.iff.pas",
    // and starts unsaved.
    ed->SetUnsavedText(fileName + ".pas", decoded.Text);
    AddEditorTab(ed);
}

bool TfrmMain::Compile() {
    TfrmEdit* ed = ActiveEditor();
    if (!ed) return false;
    ed->CloseHints();
    QElapsedTimer clock;
    clock.start();
    // Remembered even when the compile fails.
    lastCompiled_ = ed;
    bool ok = TBuildRunner(*this, services_.Build, services_.SettingsFile).Compile(*ed);
    // The output window shows what the messages setting lets through, which
    // is nothing for a good compile under "Errors only": the status bar says how it went.
    StatusPanel0->setText(Q(CompileStatusText(ed->Caption(), ok, clock.nsecsElapsed() / 1e9, ed->Memo->ErrorLine())));
    return ok;
}

void TfrmMain::BuildIff() {
    TfrmEdit* ed = ActiveEditor();
    if (!ed) return;
    // Writing a decoded file over with a text that does not rebuild it is asked first.
    auto mayWrite = [&](const std::string& path) {
        // Writing goes ahead when no question is needed or the user confirms.
        return !ed->Decoded.AskBeforeWriting(path, ed->HasFile()) ||
               services_.Dialogs.Confirm(this, ed->Decoded.OverwriteQuestion());
    };
    TBuildRunner(*this, services_.Build, services_.SettingsFile).BuildIff(ed->FileName(), ed, mayWrite);
}

void TfrmMain::ShowHelpPage(const std::string& page) {
    std::string address = HelpAddress(Help->Root, page);
    // A web address opens outside the program; otherwise the help dock navigates to it and comes
    // forward.
    if (IsWebAddress(address)) {
        services_.Dialogs.OpenWebAddress(address);
        return;
    }
    Help->Navigate(address);
    Help->show();
    Help->raise();
}

void TfrmMain::AddRecent(const std::string& fileName) {
    mru_.Add(fileName);
    RebuildReopenMenu();
}

void TfrmMain::RebuildReopenMenu() {
    // Rebuilt from scratch after every addition, with each "&" doubled so the name shows as it is.
    ReopenMenu->clear();
    for (const TRegMru::TEntry& e : mru_.Items()) {
        QString caption = Q(e.FileName);
        caption.replace(QLatin1Char('&'), QLatin1String("&&"));
        QAction* a = ReopenMenu->addAction(caption);
        // Each entry keeps its own copy of the file name and opens it inside Guarded.
        connect(a, &QAction::triggered, this, [this, name = e.FileName] { Guarded([&] { Open(name, true); }); });
    }
}

void TfrmMain::ShowSettings() {
    TfrmSettings dialog(services_.SettingsFile, services_.ProgramDir, decoders_,
                        [this](const TSettingsValues& v) {
                            maxDecodeSize_ = ParseMaxDecodeSize(v.MaxDecodeSize);
                            // The key scheme is read back from the settings file rather than from
                            // the dialog's values.
                            ApplyKeyScheme(ReadKeyScheme(TIniFile(services_.SettingsFile)));
                        },
                        this);
    dialog.OnError = [this](const std::string& message) { ShowError(message); };
    services_.Dialogs.Exec(&dialog);
}

void TfrmMain::UpdateStatus() {
    TfrmEdit* ed = ActiveEditor();
    // Runs every 150 ms; with no page the caret text is empty.
    StatusPanel1->setText(ed ? Q(CaretText(ed->CaretLine(), ed->CaretColumn())) : QString());
    IffView->UpdateCaption();
}

void TfrmMain::UpdateFileMenu() {
    TfrmEdit* ed = ActiveEditor();
    actions_.FileClose->setEnabled(ed);
    actions_.FileCloseAll->setEnabled(ed);
    // Save is enabled only for a modified page, and only while the menu is open.
    actions_.FileSave->setEnabled(ed && ed->Modified());
    actions_.FileSaveAs->setEnabled(ed);
}

void TfrmMain::UpdateEditMenu() {
    TfrmEdit* ed = ActiveEditor();
    bool selection = ed && ed->HasSelection();
    // Cut, copy and delete need a selection; paste needs only a page.
    actions_.EditUndo->setEnabled(ed && ed->CanUndo());
    actions_.EditCut->setEnabled(selection);
    actions_.EditCopy->setEnabled(selection);
    actions_.EditPaste->setEnabled(ed);
    actions_.EditDelete->setEnabled(selection);
}

void TfrmMain::UpdateHelpMenu() {
    TfrmEdit* ed = ActiveEditor();
    std::string word = ed ? ed->WordAtCaret() : std::string();
    actions_.HelpTopic->setText(Q(TopicCaption(word)));
    // With no word at the caret the item is disabled and shows the caption for an empty word.
    actions_.HelpTopic->setEnabled(!word.empty());
}

void TfrmMain::SetBusy(bool busy) {
    // Override cursors stack in Qt, so each busy call must be paired with a release.
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

void TfrmMain::ShowOutput() {
    Output->show();
    Output->raise();
}

void TfrmMain::ClearOutput() { Output->Clear(); }
void TfrmMain::AppendOutput(const std::string& line) { Output->AppendLine(line); }
std::string TfrmMain::IffText() const { return IffView->Text(); }
void TfrmMain::SetIffText(const std::string& text) { IffView->SetText(text); }

void TfrmMain::MenuFileNewUnitClick() { NewUnit(); }
void TfrmMain::MenuFileOpenClick() { Open("", true); }

void TfrmMain::MenuFileDecodeIffClick() {
    TIniFile ini(services_.SettingsFile);
    std::vector<std::string> files = services_.Dialogs.OpenFiles(
        this, {kIffFilter, ".iff", ini.ReadString(ini::kMain, "DirDecodeIff", ""), "", true});
    if (files.empty()) return;
    // Each file decodes inside its own Guarded call, so one failure does not stop the others.
    for (const std::string& f : files) Guarded([&] { DecodeFile(f); });
    TIniFile f(services_.SettingsFile);
    // The folder of the first chosen file is stored for the next time.
    f.WriteString(ini::kMain, "DirDecodeIff", ExtractFilePath(files.front()));
    f.UpdateFile();
}

void TfrmMain::MenuFileSaveClick() {
    if (TfrmEdit* ed = ActiveEditor()) ed->Save();
}

void TfrmMain::MenuFileSaveAsClick() {
    if (TfrmEdit* ed = ActiveEditor()) ed->SaveAs();
}

void TfrmMain::MenuFileSaveAllClick() {
    // Save is called on every page in tab order, modified or not.
    for (TfrmEdit* ed : Editors()) ed->Save();
}

void TfrmMain::MenuFileCloseClick() {
    if (TfrmEdit* ed = ActiveEditor()) CloseEditor(ed);
}

void TfrmMain::MenuFileCloseAllClick() {
    std::vector<TfrmEdit*> editors = Editors();
    // Pages close from last to first and stop at the first refusal, leaving that page and every
    // page before it open.
    for (auto it = editors.rbegin(); it != editors.rend(); ++it)
        if (!CloseEditor(*it)) return;
}

void TfrmMain::MenuFileSettingsClick() { ShowSettings(); }
void TfrmMain::MenuFileExitClick() { close(); }
void TfrmMain::MenuCompileCompileClick() { Compile(); }

void TfrmMain::CompileandEdit1Click() {
    // Only after a good compile does a new unit open showing the IFF text.
    if (!Compile()) return;
    TfrmEdit* ed = NewUnit();
    ed->SetText(IffText());
    ActivateEditor(ed);
}

void TfrmMain::MenuCompileBuildClick() {
    // BuildIff runs only after a successful compile.
    if (Compile()) BuildIff();
}

void TfrmMain::MenuCompileBuildIffClick() { BuildIff(); }

void TfrmMain::MenuExtLoadClick() { MenuExtLoad(this, services_); }

void TfrmMain::MenuHelpTopicClick() {
    TfrmEdit* ed = ActiveEditor();
    std::string word = ed ? ed->WordAtCaret() : std::string();
    // With no word at the caret nothing happens.
    if (!word.empty()) ShowHelpPage(TopicPage(word));
}

void TfrmMain::MenuHelpAboutClick() {
    // The About text carries the build time in the system's short format.
    services_.Dialogs.ShowInfo(this, "About", AboutText(BuildTime().toStdString()));
}

}  // namespace vexmar
