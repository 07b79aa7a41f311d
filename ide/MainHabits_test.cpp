/*
 * Widget tests of the main window's editor habits, run on a fixture that adds a library unit and a
 * mission that includes it. The tests cover the first window's screen placement, the help index,
 * the compile status text, jumps from output lines, tab marks and closing, marks on the caret line
 * and block words, back and forward through jumps, the Window menu and the key schemes. Most tests
 * show and focus the window so that key clicks reach the editor. They then drive menu items by
 * object name and check captions, carets, shortcuts and stored settings.
 */
#include <QComboBox>
#include <QDockWidget>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>

#include <algorithm>
#include <cctype>
#include <map>

#include "editor/SyntaxEdit.h"
#include "ide/PageRules.h"
#include "ide/Settings.h"
#include "ide/UiRules.h"
#include "ide/WidgetTesting.h"
#include "platform/Files.h"

namespace vexmar {
namespace {

class THabits : public TIdeTest {
protected:
    std::string lib, mis;

    void SetUp() override {
        TIdeTest::SetUp();
        lib = dir.Write("lib.pas", "unit lib;\r\n\r\nfunction Helper(a, b);\r\nbegin\r\nend;\r\n");
        mis = dir.Write("m.pas",
                        "mission m;\r\n"
                        "#include lib;\r\n"
                        "function Main;\r\n"
                        "begin\r\n"
                        "  Helper(1, 2);\r\n"
                        "end;\r\n");
    }
    // The window is shown and activated, and the editor control is focused, so that synthetic key
    // clicks such as Alt+Left and Ctrl+S arrive. A failed activation is only an expectation, so
    // the test still goes on.
    TfrmEdit& OpenShown(const std::string& file) {
        Start({QString::fromStdString(file)});
        main->show();
        main->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(main.get()));
        TfrmEdit* ed = main->ActiveEditor();
        ed->Memo->setFocus();
        return *ed;
    }
    // The texts on the tab bar, in tab order; unlike the page captions, these carry the modified
    // mark "*".
    std::vector<std::string> TabTexts() {
        std::vector<std::string> out;
        for (int i = 0; i < main->Tabs->count(); ++i) out.push_back(main->Tabs->tabText(i).toStdString());
        return out;
    }
};

// The expected rectangle comes from FirstWindowRect applied to the screen's available area, so the
// test follows that rule on any screen size.
TEST_F(THabits, FirstWindowTakesSeventyPercentOfTheScreenCentred) {
    Start();
    QRect a = main->screen()->availableGeometry();
    TWindowRect r = FirstWindowRect({a.x(), a.y(), a.width(), a.height()});
    EXPECT_EQ(main->geometry(), QRect(r.X, r.Y, r.Width, r.Height));
}

TEST_F(THabits, VisibleHelpWindowStartsOnTheIndex) {
    // The help root points at the docs folder of the source tree; after a short wait for the first
    // show, the browser must be on index.html.
    WriteSetting("help", "root", "file://" VEXMAR_SOURCE_DIR "/docs/");
    Start();
    main->show();
    QTest::qWait(20);
    EXPECT_TRUE(main->Help->Browser->source().toString().endsWith(QStringLiteral("index.html")))
        << main->Help->Browser->source().toString().toStdString();
}

TEST_F(THabits, GoodCompileSaysSoInTheStatusBar) {
    // Verbosity 0 keeps the output window empty after a good compile, which the check further down
    // relies on.
    WriteSetting("compiler", "verbosity", "0");  // "Errors only"
    TfrmEdit& ed = OpenShown(mis);
    ASSERT_TRUE(main->Compile());
    // "m.pas compiled: no errors, " + seconds with two decimals + " s"
    const std::string status = main->StatusPanel0->text().toStdString(), head = "m.pas compiled: no errors, ";
    ASSERT_EQ(status.rfind(head, 0), 0u) << status;
    const std::string time = status.substr(head.size());
    // The tail must be digits, a point, two digits and " s": for "12.34 s" the size is 7, time[2]
    // is the point and "12" is all digits; the minimum size of 6 forces at least one digit before
    // the point.
    EXPECT_TRUE(time.size() >= 6 && time.compare(time.size() - 2, 2, " s") == 0 && time[time.size() - 5] == '.' &&
                std::all_of(time.begin(), time.end() - 5, [](unsigned char c) { return std::isdigit(c) != 0; }))
        << status;
    EXPECT_TRUE(OutputLines().empty()) << "the output window stays as designed under \"Errors only\"";
    ed.Memo->SetCaret(5, 1);
    ed.Memo->insert(QStringLiteral("  Unknown(;\r\n"));
    EXPECT_FALSE(main->Compile());
    EXPECT_EQ(main->StatusPanel0->text().toStdString(), "m.pas: compile failed at line 5");
}

TEST_F(THabits, DoubleClickOnAnOutputLineOpensItsPlace) {
    TfrmEdit& ed = OpenShown(mis);
    ed.Memo->SetCaret(5, 1);
    ed.Memo->insert(QStringLiteral("  Unknown(;\r\n"));
    EXPECT_FALSE(main->Compile());
    // The caret is moved away first, so that landing on the message's line shows the jump really
    // happened.
    ed.Memo->SetCaret(1, 1);
    QListWidget* list = main->Output->ListBox1;
    int row = -1;
    // Not every output line names a place, so the first line that MessagePlace accepts is searched
    // for.
    for (int i = 0; i < list->count() && row < 0; ++i)
        if (MessagePlace(list->item(i)->text().toStdString())) row = i;
    ASSERT_GE(row, 0);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    EXPECT_EQ(main->ActiveEditor(), &ed);
    EXPECT_EQ(ed.CaretLine(), MessagePlace(list->item(row)->text().toStdString())->Line);
    // A unit that is not open is found along the search path and opened.
    main->OpenMessagePlace("[lib, 3] HINT: parameter b is never used");
    ASSERT_NE(main->ActiveEditor(), &ed);
    EXPECT_EQ(main->ActiveEditor()->Caption(), "lib.pas");
    EXPECT_EQ(main->ActiveEditor()->CaretLine(), 3);
    // A report line without "[unit, line]" gives no place, so the active page stays lib.pas.
    main->OpenMessagePlace("******* m.mis (10 bytes) *******");
    EXPECT_EQ(main->ActiveEditor()->Caption(), "lib.pas") << "other lines open nothing";
}

TEST_F(THabits, TabsShowTheModifiedMarkAndCloseByButtonOrMiddleClick) {
    TfrmEdit& ed = OpenShown(mis);
    EXPECT_TRUE(main->Tabs->tabsClosable());
    EXPECT_EQ(TabTexts(), std::vector<std::string>{"m.pas"});
    QTest::keyClicks(ed.Memo, QStringLiteral("x"));
    // One typed character marks the tab as modified, and undoing it removes the mark again.
    EXPECT_EQ(TabTexts(), std::vector<std::string>{"m.pas*"});
    ed.Memo->undo();
    EXPECT_EQ(TabTexts(), std::vector<std::string>{"m.pas"});
    main->NewUnit();
    main->NewUnit();
    QTabBar* bar = main->Tabs->tabBar();
    // The middle click on the second tab (Untitled1) is handled by the tab bar's event filter and
    // closes that page.
    QTest::mouseClick(bar, Qt::MiddleButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(Captions(), (std::vector<std::string>{"m.pas", "Untitled2.pas"}));
    // Emitting the signal acts like the tab's close button.
    emit main->Tabs->tabCloseRequested(0);
    // Deferred deletions are processed so that the closed page is gone before the captions are
    // read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Captions(), std::vector<std::string>{"Untitled2.pas"});
}

TEST_F(THabits, CurrentLineBracketsAndBlockWordsAreMarked) {
    TfrmEdit* ed = &OpenShown(dir.Write("b.pas", ""));
    // The caret line is highlighted and brace matching is switched on from the start.
    EXPECT_TRUE(ed->Memo->SendScintilla(QsciScintilla::SCI_GETCARETLINEVISIBLE));
    EXPECT_NE(ed->Memo->braceMatching(), QsciScintilla::NoBraceMatch);
    ed->SetText("begin\n  x;\nend;\n");
    // Tells whether the block-word indicator covers a character position.
    auto marked = [&](long pos) {
        return ed->Memo->SendScintilla(QsciScintilla::SCI_INDICATORVALUEAT,
                                       static_cast<unsigned long>(TfrmEdit::kBlockIndicator), pos) != 0;
    };
    ed->Memo->SetCaret(1, 3);
    QTest::qWait(30);  // the control reports the caret when it updates its view
    // In "begin\n  x;\nend;\n", positions 0 and 4 lie in "begin", 6 is a space and 11 and 13 lie
    // in "end"; with the caret inside "begin", both block words are marked.
    EXPECT_EQ((std::vector<bool>{marked(0), marked(4), marked(6), marked(11), marked(13)}),
              (std::vector<bool>{true, true, false, true, true}));
    ed->Memo->SetCaret(2, 3);
    QTest::qWait(30);
    // With the caret on "x", neither block word stays marked.
    EXPECT_FALSE(marked(0) || marked(11)) << "the marks go with the caret";
}

TEST_F(THabits, AltLeftAndAltRightWalkThroughTheJumps) {
    TfrmEdit& ed = OpenShown(mis);
    EXPECT_EQ(Action("MenuSearchBack")->shortcut().toString().toStdString(), "Alt+Left");
    EXPECT_EQ(Action("MenuSearchForward")->shortcut().toString().toStdString(), "Alt+Right");
    execDialog = [](QDialog* d) {
        qobject_cast<QInputDialog*>(d)->setTextValue(QStringLiteral("4"));
        return int(QDialog::Accepted);
    };
    ed.Memo->SetCaret(2, 1);
    ed.GotoLine();
    ed.Memo->SetCaret(5, 3);  // on "Helper"
    ed.FindDeclaration();
    TfrmEdit* libPage = main->ActiveEditor();
    ASSERT_NE(libPage, &ed);
    auto where = [&] { return main->ActiveEditor()->Caption() + ":" + std::to_string(main->ActiveEditor()->CaretLine()); };
    EXPECT_EQ(where(), "lib.pas:3");
    QTest::keyClick(libPage->Memo, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(where(), "m.pas:5");
    QTest::keyClick(ed.Memo, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(where(), "m.pas:2");
    Trigger("MenuSearchForward");
    EXPECT_EQ(where(), "m.pas:5");
    Trigger("MenuSearchForward");
    EXPECT_EQ(where(), "lib.pas:3");
}

TEST_F(THabits, WindowMenuBringsBackAClosedToolWindow) {
    Start();
    main->show();
    std::vector<std::string> menus;
    for (QAction* a : main->menuBar()->actions())
        if (a->isVisible()) menus.push_back(a->text().toStdString());
    EXPECT_EQ(menus, (std::vector<std::string>{"&File", "&Edit", "&Search", "&Compile", "E&xtensions", "&Window",
                                               "&Help"}));
    QMenu* window = main->findChild<QMenu*>(QStringLiteral("MenuWindow"));
    // Each dock is closed and the menu's aboutToShow is emitted, so the check marks follow
    // visibility. The item is found by the dock's toggle-view text; it must be unchecked, and
    // triggering it shows the dock again.
    for (QDockWidget* dock : {static_cast<QDockWidget*>(main->Output), static_cast<QDockWidget*>(main->IffView),
                              static_cast<QDockWidget*>(main->Help)}) {
        dock->close();
        ASSERT_FALSE(dock->isVisible());
        emit window->aboutToShow();
        QAction* item = nullptr;
        for (QAction* a : window->actions())
            if (a->text() == dock->toggleViewAction()->text()) item = a;
        ASSERT_NE(item, nullptr) << dock->objectName().toStdString();
        EXPECT_FALSE(item->isChecked());
        item->trigger();
        EXPECT_TRUE(dock->isVisible()) << dock->objectName().toStdString();
    }
}

TEST_F(THabits, CommonKeySchemeUsesTodaysKeysWithoutClashes) {
    WriteSetting("editor", "keyscheme", "common");
    TfrmEdit& ed = OpenShown(mis);
    // In the common scheme, Object List loses Ctrl+O, because Open takes that key.
    std::map<std::string, std::string> expected = {
        {"MenuFileSave", "Ctrl+S"},  {"MenuFileOpen", "Ctrl+O"},
        {"MenuFileSaveAll", "Ctrl+Shift+S"}, {"MenuEditFindSymbolBrowser", "Ctrl+Shift+O"},
        {"MenuEditFind", "Ctrl+F"}, {"MenuEditFindObjectList", ""}};
    for (const auto& [name, keys] : expected)
        EXPECT_EQ(Action(name.c_str())->shortcut().toString().toStdString(), keys) << name;
    // No two actions owned by the main window may share a shortcut; actions with another parent
    // are skipped.
    std::map<std::string, std::string> owners;
    for (QAction* a : main->findChildren<QAction*>()) {
        std::string k = a->shortcut().toString().toStdString();
        if (k.empty() || a->parent() != main.get()) continue;
        EXPECT_TRUE(owners.emplace(k, a->objectName().toStdString()).second)
            << k << ": " << owners[k] << " and " << a->objectName().toStdString();
    }
    // Ctrl+S saves the page.
    QTest::keyClicks(ed.Memo, QStringLiteral("x"));
    QTest::keyClick(ed.Memo, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(ed.Modified());
    EXPECT_EQ(ReadFileBytes(mis).substr(0, 1), "x");

    // Back to the designed keys through the settings dialog.
    execDialog = [](QDialog* d) {
        auto* s = qobject_cast<TfrmSettings*>(d);
        s->cbKeyScheme->setCurrentIndex(0);
        s->btnApply->click();
        return d->result();
    };
    main->ShowSettings();
    EXPECT_EQ(Setting("editor", "keyscheme"), "designed");
    // The designed scheme gives Save no key and hands Ctrl+S back to the Symbol Browser.
    EXPECT_EQ(Action("MenuFileSave")->shortcut().toString().toStdString(), "");
    EXPECT_EQ(Action("MenuEditFindSymbolBrowser")->shortcut().toString().toStdString(), "Ctrl+S");
}

}  // namespace
}  // namespace vexmar
