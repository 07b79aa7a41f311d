/*
 * Exercises the editor's code intelligence through a running main window: declaration lookup,
 * hover hints, the context menu, completion and parameter hints, the symbol list dialog, the
 * string pick list, find, replace and go to line, and the symbol refresh after typing. The fixture
 * writes a unit and a string file beside a mission that includes both. OpenMission starts the
 * window on that mission and returns its focused editor. Modal dialogs go through the execDialog
 * hook, which receives each dialog and returns its result, so tests can inspect and operate a
 * dialog instead of blocking. Tests that run one window per case reset main at the end of each
 * iteration, before the next OpenMission.
 */
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>

#include <algorithm>
#include <functional>
#include <QInputDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTreeWidget>

#include "editor/SyntaxEdit.h"
#include "iff/IffStrings.h"
#include "intel/CodeIntel.h"
#include "ide/ProcList.h"
#include "ide/SearchDialogs.h"
#include "ide/WidgetTesting.h"
#include "compiler/SymbolTable.h"

namespace vexmar {
namespace {

// A main window on a mission that includes a unit and a string file.
class TCodeIntel : public TIdeTest {
protected:
    std::string lib, mis;

    void SetUp() override {
        TIdeTest::SetUp();
        lib = dir.Write("Lib.pas", "unit lib;\r\n\r\nfunction Helper(a, b);\r\nbegin\r\nend;\r\n");
        TIffStringList strings;
        strings.Add("Hello");
        strings.Add("World");
        // Saved beside the mission under the name its #strings line uses; its two entries are the
        // rows the string pick list test counts and inserts.
        strings.SaveToFile(dir.Path() + "lang.eng");
        mis = dir.Write("m.pas",
                        "mission m;\r\n"
                        "#include lib;\r\n"
                        "#strings lang;\r\n"
                        "const\r\n"
                        "  LIMIT = 5;\r\n"
                        "var\r\n"
                        "  kills;\r\n"
                        "function Wait(secs, mode); wcp;\r\n"
                        "function Main;\r\n"
                        "begin\r\n"
                        "  Helper(1, 2);\r\n"
                        "  kills := LIMIT;\r\n"
                        "end;\r\n");
    }
    // Waits for the window to become active so that key clicks reach the editor. The EXPECTs only
    // record failures and still return the editor, and the symbol tests rely on a non-null
    // snapshot.
    TfrmEdit& OpenMission() {
        Start({QString::fromStdString(mis)});
        main->show();
        main->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(main.get()));
        TfrmEdit* ed = main->ActiveEditor();
        ed->Memo->setFocus();
        EXPECT_NE(ed->Symbols(), nullptr);
        return *ed;
    }
    // Puts text at the end of the source and the caret after it.
    void Type(TfrmEdit& ed, const std::string& text) {
        // Going to the end and pressing Return starts a fresh last line, so LastLine holds only
        // the typed text plus whatever completion inserts.
        ed.Memo->SendScintilla(QsciScintilla::SCI_DOCUMENTEND);
        QTest::keyClick(ed.Memo, Qt::Key_Return);
        QTest::keyClicks(ed.Memo, QString::fromStdString(text));
    }
    // Line indexes here start at 0, so lines() - 1 is the final line, the one Type writes to.
    std::string LastLine(TfrmEdit& ed) {
        return ed.Memo->text(ed.Memo->lines() - 1).toStdString();
    }
};

// Ctrl+D on a name declared in the included unit opens that unit in its own tab, at the
// declaration's line and column 1, scrolled to the top, and lists it among the recent files.
TEST_F(TCodeIntel, FindDeclarationOpensTheIncludedFileAtTheLine) {
    TfrmEdit& ed = OpenMission();
    ed.Memo->SetCaret(11, 5);  // on "Helper"
    QTest::keyClick(ed.Memo, Qt::Key_D, Qt::ControlModifier);
    TfrmEdit* target = main->ActiveEditor();
    ASSERT_NE(target, &ed);
    EXPECT_EQ(target->FileName(), lib);
    EXPECT_EQ(target->CaretLine(), 3);
    EXPECT_EQ(target->CaretColumn(), 1);
    EXPECT_EQ(target->Memo->TopLine(), 1);
    bool recent = false;
    for (const auto& e : main->RecentFiles().Items()) recent = recent || e.FileName == lib;
    EXPECT_TRUE(recent);

    // The jump made the unit's tab current, so the mission tab is selected again before the
    // keyword case. That case must leave both the tab and the caret where they were.
    ed.Memo->SetCaret(1, 2);  // "mission": no symbol, nothing happens
    main->Tabs->setCurrentWidget(&ed);
    QTest::keyClick(ed.Memo, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(main->ActiveEditor(), &ed);
    EXPECT_EQ(ed.CaretLine(), 1);
}

TEST_F(TCodeIntel, HoverHintsAndTheContextMenu) {
    TfrmEdit& ed = OpenMission();
    long helper = ed.Memo->positionFromLineIndex(10, 4);
    ed.HoverAt(helper);
    // The hint names the kind, the name, the declaring file and its line.
    EXPECT_EQ(ed.Memo->viewport()->toolTip().toStdString(), "function Helper - Lib.pas (3)");
    ed.HoverAt(ed.Memo->positionFromLineIndex(0, 2));
    EXPECT_EQ(ed.Memo->viewport()->toolTip().toStdString(), "[no symbol]");

    // With only a caret on LIMIT and no selection, the menu shows the word in its topic search
    // entry, keeps Find Declaration visible and disables Cut.
    ed.Memo->SetCaret(12, 14);  // on "LIMIT"
    ed.UpdateContextMenu();
    auto action = [&](const char* n) { return ed.findChild<QAction*>(QString::fromLatin1(n)); };
    EXPECT_EQ(action("ContextTopicSearch")->text().toStdString(), "Topic &Search (LIMIT)");
    EXPECT_TRUE(action("ContextFindDeclaration")->isVisible());
    EXPECT_FALSE(action("ContextCut")->isEnabled());
    ed.Memo->SetCaret(1, 2);
    ed.UpdateContextMenu();
    EXPECT_FALSE(action("ContextFindDeclaration")->isVisible());
    // A right click first moves the caret to the clicked character.
    ed.Memo->SetCaret(1, 1);
    // Index 12 on line index 11 is inside LIMIT. The click point is that character's pixel
    // position, nudged right and down so that it falls inside the glyph and not on its edge.
    long limitPos = ed.Memo->positionFromLineIndex(11, 12);
    QPoint at(int(ed.Memo->SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0UL, limitPos)) + 2,
              int(ed.Memo->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0UL, limitPos)) + 4);
    QTest::mouseClick(ed.Memo->viewport(), Qt::RightButton, {}, at);
    EXPECT_EQ(ed.CaretLine(), 12);
    EXPECT_EQ(ed.WordAtCaret(), "LIMIT");
    // Closes the popup that the right click opened so that it does not stay up for the checks
    // below.
    ed.PopupMenu1->hide();
    // Hidden items are not in the menu.
    for (const char* hidden : {"ContextObjList", "ContextProcList", "ContextParameterList", "ConstantList1",
                               "CompleteWordAtCursor1"})
        EXPECT_FALSE(ed.PopupMenu1->actions().contains(action(hidden))) << hidden;
}

// A source whose text begins with IFF leaves the editor without a symbol snapshot.
TEST_F(TCodeIntel, FileStartingWithIffHasNoSymbols) {
    std::string f = dir.Write("x.pas", "IFF \"x.iff\"\r\n{\r\n}\r\n");
    Start({QString::fromStdString(f)});
    EXPECT_EQ(main->ActiveEditor()->Symbols(), nullptr);
}

TEST_F(TCodeIntel, CompletionInsertsTheMatchAndShowsTheHintUntilAClosingKey) {
    // closes tells whether the key must end the parameter hint: Left and Right keep it open, while
    // Up, PageDown, Home, ")" and ";" close it.
    struct {
        int key;
        Qt::KeyboardModifiers mods;
        bool closes;
    } keys[] = {
        {Qt::Key_Left, Qt::NoModifier, false}, {Qt::Key_Right, Qt::NoModifier, false},
        {Qt::Key_Up, Qt::NoModifier, true},    {Qt::Key_PageDown, Qt::NoModifier, true},
        {Qt::Key_Home, Qt::NoModifier, true},  {Qt::Key_ParenRight, Qt::ShiftModifier, true},
        {Qt::Key_Semicolon, Qt::NoModifier, true},
    };
    TfrmEdit& ed = OpenMission();
    ed.Memo->setFocus();
    for (const auto& k : keys) {
        // "elpE" matches only Helper, since matching ignores case and may start inside a name.
        // Ctrl+Space then completes it at once, appends "(" and opens the hint with the parameter
        // list.
        Type(ed, "elpE");
        QTest::keyClick(ed.Memo, Qt::Key_Space, Qt::ControlModifier);
        EXPECT_EQ(LastLine(ed), "Helper(");
        ASSERT_TRUE(ed.HintWindow) << k.key;
        EXPECT_EQ(ed.HintWindow->text().toStdString(), "function Helper(a, b)");
        QTest::keyClick(ed.Memo, Qt::Key(k.key), k.mods);
        EXPECT_EQ(!ed.HintWindow, k.closes) << k.key;
        // Clears the hint whatever the key did, so that each case starts without one.
        ed.CloseParamHint();
    }
    // A typed "(" opens the hint after a function name; a click closes it.
    Type(ed, "Helper");
    QTest::keyClicks(ed.Memo, QStringLiteral("("));
    ASSERT_TRUE(ed.HintWindow);
    QTest::mouseClick(ed.Memo->viewport(), Qt::LeftButton, {}, QPoint(40, 5));
    EXPECT_FALSE(ed.HintWindow);
}

// "i" occurs in four names but not in Helper. More than one match opens the symbol list, preset
// with the word and sorted without regard to case, so kills comes before LIMIT.
TEST_F(TCodeIntel, CompletionWithManyMatchesOpensTheSymbolListWithTheWord) {
    TfrmEdit& ed = OpenMission();
    std::string search;
    std::vector<std::string> rows;
    execDialog = [&](QDialog* d) {
        auto* list = qobject_cast<TfrmProcList*>(d);
        // Any other dialog is rejected untouched.
        if (!list) return int(QDialog::Rejected);
        search = list->edtMethods->text().toStdString();
        for (int i = 0; i < list->lvProcs->topLevelItemCount(); ++i)
            rows.push_back(list->lvProcs->topLevelItem(i)->text(0).toStdString());
        return int(QDialog::Rejected);
    };
    Type(ed, "i");
    QTest::keyClick(ed.Memo, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(search, "i");
    EXPECT_EQ(rows, (std::vector<std::string>{"kills", "LIMIT", "Main", "Wait"}));
}

TEST_F(TCodeIntel, SymbolListSearchBoxKeys) {
    struct {
        const char* typed;
        int key;
        const char* lastLine;  // of the editor after the key
        int result;
    } cases[] = {
        {"hel", Qt::Key_Insert, "Helper(", QDialog::Accepted},
        {"hel", Qt::Key_ParenLeft, "Helper(", QDialog::Accepted},
        {"lim", Qt::Key_Insert, "LIMIT", QDialog::Accepted},
        {"lim", Qt::Key_Escape, "", QDialog::Rejected},
    };
    for (const auto& c : cases) {
        TfrmEdit& ed = OpenMission();
        int result = -1;
        execDialog = [&](QDialog* d) {
            auto* list = qobject_cast<TfrmProcList*>(d);
            d->show();
            QTest::keyClicks(list->edtMethods, QString::fromLatin1(c.typed));
            EXPECT_EQ(list->lvProcs->topLevelItemCount(), 1) << c.typed;
            // The "(" goes through keyClicks so that the event carries the character itself.
            if (c.key == Qt::Key_ParenLeft) QTest::keyClicks(list->edtMethods, QStringLiteral("("));
            else QTest::keyClick(list->edtMethods, Qt::Key(c.key));
            result = d->result();
            EXPECT_FALSE(d->isVisible());
            return result;
        };
        // The caret goes to the empty final line, so whatever the list inserts makes up all of
        // LastLine.
        ed.Memo->SetCaret(ed.Memo->lines(), 1);
        ed.ShowSymbolList(kFilterAll, "");
        EXPECT_EQ(LastLine(ed), c.lastLine) << c.typed << " " << c.key;
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(bool(ed.HintWindow), std::string(c.lastLine) == "Helper(") << c.typed;
        // Closing the window between cases gives each case a fresh window and lets the list's
        // settings be written before they are read below.
        main.reset();
    }
    // The list keeps its window state and its HideWCP choice in the settings; after the cases both
    // read back as "0".
    EXPECT_EQ(Setting("frmProcList", "WindowState"), "0");
    EXPECT_EQ(Setting("proclist", "HideWCP"), "0");
}

TEST_F(TCodeIntel, SymbolListEnterGoesToTheDeclaration) {
    TfrmEdit& ed = OpenMission();
    execDialog = [&](QDialog* d) {
        auto* list = qobject_cast<TfrmProcList*>(d);
        d->show();
        QTest::keyClicks(list->edtMethods, QStringLiteral("l"));
        QTest::keyClick(list->edtMethods, Qt::Key_Down);  // Helper, kills, LIMIT
        EXPECT_EQ(list->lvProcs->currentItem()->text(0).toStdString(), "kills");
        QTest::keyClick(list->edtMethods, Qt::Key_Return);
        return d->result();
    };
    ed.ShowSymbolList(kFilterAll, "");
    EXPECT_EQ(main->ActiveEditor(), &ed);
    EXPECT_EQ(ed.CaretLine(), 7);
}

// Alt+8 after "lang" opens the two-entry pick list. Return inserts the selected string, quoted and
// bracketed. Escape and a digit close the list without inserting, and Left leaves it open.
TEST_F(TCodeIntel, StringPickListKeys) {
    struct {
        std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;
        const char* lastLine;
        bool visible;
    } cases[] = {
        {{{Qt::Key_Return, Qt::NoModifier}}, "x := lang[\"Hello\"];", false},
        {{{Qt::Key_Down, Qt::NoModifier}, {Qt::Key_Return, Qt::NoModifier}}, "x := lang[\"World\"];", false},
        {{{Qt::Key_Down, Qt::NoModifier}, {Qt::Key_Escape, Qt::NoModifier}}, "x := lang[", false},
        {{{Qt::Key_9, Qt::NoModifier}}, "x := lang[", false},
        {{{Qt::Key_Left, Qt::NoModifier}}, "x := lang[", true},
    };
    for (const auto& c : cases) {
        TfrmEdit& ed = OpenMission();
        ed.Memo->setFocus();
        Type(ed, "x := lang");
        QTest::keyClick(ed.Memo, Qt::Key_8, Qt::AltModifier);
        ASSERT_TRUE(ed.lbCodeHelp->isVisible());
        EXPECT_EQ(ed.lbCodeHelp->count(), 2);
        QTest::keyClicks(ed.Memo, QStringLiteral("["));
        int caret = ed.CaretColumn();
        for (auto [key, mods] : c.keys) {
            QTest::keyClick(ed.Memo, Qt::Key(key), mods);
            // Down moves the list's selection, so the caret in the editor must stay in its column.
            if (key == Qt::Key_Down) {
                EXPECT_EQ(ed.CaretColumn(), caret);
            }
        }
        EXPECT_EQ(LastLine(ed), c.lastLine);
        EXPECT_EQ(ed.lbCodeHelp->isVisible(), c.visible);
        main.reset();
    }
}

TEST_F(TCodeIntel, FindSearchAgainAndGoToLine) {
    TfrmEdit& ed = OpenMission();
    ed.Memo->SetCaret(5, 4);  // inside "LIMIT"
    std::string preset;
    execDialog = [&](QDialog* d) {
        auto* f = qobject_cast<TfrmFind*>(d);
        preset = f->edSearch->text().toStdString();
        EXPECT_TRUE(f->rbGlobal->isChecked());
        EXPECT_TRUE(f->rbSearchOnly->isChecked());
        return int(QDialog::Accepted);
    };
    ed.Find();
    EXPECT_EQ(preset, "LIMIT");
    EXPECT_EQ(ed.CaretLine(), 12);
    ed.SearchAgain();
    EXPECT_EQ(errors, (std::vector<std::string>{"info: No further occurence of 'LIMIT' found."}));

    execDialog = [&](QDialog* d) {
        auto* f = qobject_cast<TfrmFind*>(d);
        EXPECT_TRUE(f->rbReplace->isChecked());
        f->edSearch->setText(QStringLiteral("kil+s"));
        f->cbRegex->setChecked(true);
        f->rbFromHome->setChecked(true);
        EXPECT_TRUE(f->rbSelected->isChecked());  // the found text is selected
        f->rbGlobal->setChecked(true);
        f->edReplace->setText(QStringLiteral("count"));
        f->btnReplaceAll->click();
        return d->result();
    };
    ed.Replace();
    EXPECT_EQ(ed.Text().find("kills"), std::string::npos);
    EXPECT_NE(ed.Text().find("  count := LIMIT;"), std::string::npos);

    struct {
        const char* answer;
        int line;
    } lines[] = {{"3", 3}, {"x", 3}, {"9", 9}};
    for (const auto& c : lines) {
        execDialog = [&](QDialog* d) {
            auto* box = qobject_cast<QInputDialog*>(d);
            EXPECT_EQ(box->windowTitle().toStdString(), "Go to Line Number");
            box->setTextValue(QString::fromLatin1(c.answer));
            return int(QDialog::Accepted);
        };
        ed.GotoLine();
        EXPECT_EQ(ed.CaretLine(), c.line) << c.answer;
    }
}

// With refresh_symbols set to "1", a pause after typing lets the new constant enter the snapshot,
// where it is looked up in lower case; with "0" it does not. A lone "var" does not compile, and
// the editor still has the previous snapshot.
TEST_F(TCodeIntel, SymbolsRefreshAfterTypingStopsOnlyWhenChosen) {
    for (const char* chosen : {"0", "1"}) {
        WriteSetting("editor", "refresh_symbols", chosen);
        TfrmEdit& ed = OpenMission();
        Type(ed, "const NEWC = 1;");
        QTest::qWait(700);
        EXPECT_EQ(SymbolAt(ed.Symbols(), "newc") != nullptr, std::string(chosen) == "1") << chosen;
        Type(ed, "var");  // does not compile: the last snapshot stays
        QTest::qWait(700);
        EXPECT_NE(ed.Symbols(), nullptr);
        main.reset();
    }
}

// The typed character decides, whatever key produced it: on a US layout the
// key 8 with Shift types "*" and the key 9 with Shift types "(".
TEST_F(TCodeIntel, ParameterHintFollowsTheTypedCharacterOnEveryLayout) {
    // Key code 17 appears with both "*" and "(". Only the "(" must open the hint, so the key code
    // alone cannot decide.
    struct {
        int key;
        quint32 scanCode;  // X11 key code of the physical key
        const char* text;
        bool opens;
    } keys[] = {
        {Qt::Key_Asterisk, 17, "*", false},   // US: Shift+8
        {Qt::Key_ParenLeft, 18, "(", true},   // US: Shift+9
        {Qt::Key_ParenLeft, 17, "(", true},   // German: Shift+8
        {Qt::Key_ParenRight, 19, ")", false}, // US: Shift+0
    };
    TfrmEdit& ed = OpenMission();
    for (const auto& k : keys) {
        Type(ed, "Helper");
        QKeyEvent press(QEvent::KeyPress, k.key, Qt::ShiftModifier, k.scanCode, 0, 0, QString::fromLatin1(k.text));
        QCoreApplication::sendEvent(ed.Memo, &press);
        EXPECT_EQ(bool(ed.HintWindow), k.opens) << k.text << " on key code " << k.scanCode;
        ed.CloseParamHint();
    }
}

// Each case types "Helper(" to open the hint, runs one action and expects the hint to be gone.
TEST_F(TCodeIntel, HintsCloseOnJumpsCompilesTabSwitchesAndFocusLoss) {
    struct {
        const char* name;
        std::function<void(TfrmEdit&)> action;
    } cases[] = {
        {"Find Declaration", [](TfrmEdit& ed) {
             ed.Memo->SetCaret(11, 5);
             ed.FindDeclaration();
         }},
        {"Go to Line", [this](TfrmEdit& ed) {
             // Accepts the go-to-line box without entering anything.
             execDialog = [](QDialog*) { return int(QDialog::Accepted); };
             ed.GotoLine();
         }},
        {"Compile", [this](TfrmEdit&) { main->Compile(); }},
        {"tab switch", [this](TfrmEdit&) { main->NewUnit(); }},
        {"focus loss", [](TfrmEdit& ed) {
             QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
             QCoreApplication::sendEvent(ed.Memo, &out);
         }},
    };
    for (const auto& c : cases) {
        TfrmEdit& ed = OpenMission();
        Type(ed, "Helper(");
        ASSERT_TRUE(ed.HintWindow) << c.name;
        c.action(ed);
        EXPECT_FALSE(ed.HintWindow) << c.name;
        main.reset();
        // Runs the pending deleteLater deletions of the destroyed window before the next case
        // creates a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Each label's buddy must be the box it names; sorting by text fixes the order for the comparison.
TEST_F(TCodeIntel, FindDialogLabelsNameTheirBoxes) {
    TfrmFind f("x", false, true);
    std::vector<std::pair<std::string, QWidget*>> labels;
    for (QLabel* l : f.findChildren<QLabel*>()) labels.emplace_back(l->text().toStdString(), l->buddy());
    std::sort(labels.begin(), labels.end());
    EXPECT_EQ(labels, (std::vector<std::pair<std::string, QWidget*>>{{"&Replace with:", f.edReplace},
                                                                     {"&Text to find:", f.edSearch}}));
}

// The list first comes sorted by name. Two clicks on the header of column 3 sort it by that
// column, ascending and then descending, with the header's indicator matching each order.
TEST_F(TCodeIntel, SymbolBrowserSortsByTheClickedColumn) {
    TfrmEdit& ed = OpenMission();
    std::vector<std::vector<std::string>> orders;
    std::vector<bool> indicator;
    execDialog = [&](QDialog* d) {
        auto* list = qobject_cast<TfrmProcList*>(d);
        d->show();
        QHeaderView* header = list->lvProcs->header();
        auto column = [&](int c) {
            std::vector<std::string> out;
            for (int i = 0; i < list->lvProcs->topLevelItemCount(); ++i)
                out.push_back(list->lvProcs->topLevelItem(i)->text(c).toStdString());
            return out;
        };
        orders.push_back(column(0));
        for (int click = 0; click < 2; ++click) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(3) + 5, header->height() / 2));
            orders.push_back(column(3));
            indicator.push_back(header->isSortIndicatorShown() && header->sortIndicatorSection() == 3 &&
                                header->sortIndicatorOrder() == (click ? Qt::DescendingOrder : Qt::AscendingOrder));
        }
        return int(QDialog::Rejected);
    };
    ed.ShowSymbolList(kFilterFunctions | kFilterConsts | kFilterVars, "");
    ASSERT_EQ(orders.size(), 3u);
    EXPECT_EQ(orders[0], (std::vector<std::string>{"Helper", "kills", "LIMIT", "Main", "Wait"}));
    std::vector<std::string> lines = orders[1];
    // Parsing with stoi checks numeric order, in which 3 comes before 12 although "12" comes first
    // as text.
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end(),
                               [](const std::string& a, const std::string& b) { return std::stoi(a) < std::stoi(b); }))
        << ::testing::PrintToString(lines);
    // The second click must give exactly the reverse of the first order.
    EXPECT_EQ(orders[2], std::vector<std::string>(lines.rbegin(), lines.rend()));
    EXPECT_EQ(indicator, (std::vector<bool>{true, true}));
}

}  // namespace
}  // namespace vexmar
