/*
 * Widget tests of the main window: its menus and their enabling, opening and decoding files,
 * compiling and building, closing with prompts, window and tool placement, the recent files, help
 * pages and the status bar. Each test builds a fresh window through the fixture's Start. Settings
 * and files are written beforehand, because start-up reads them. Modal questions, file dialogs and
 * error boxes are answered from the fixture's queues (promptAnswers, openAnswers, saveAnswers,
 * execDialog), and what they were asked is collected in prompts, openSpecs, errors and
 * webAddresses for the checks.
 */
#include <algorithm>
#include "ide/Main.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QElapsedTimer>
#include <QTextBrowser>
#include <QTimer>

#include <cstdio>
#include <filesystem>

#include <unistd.h>

#include "editor/SyntaxEdit.h"
#include "ide/IdeRules.h"
#include "ide/WidgetTesting.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "scanner/Scanner.h"

namespace vexmar {
namespace {

using TMainWindow = TIdeTest;

// A binary IFF file: one form with one chunk holding the long 5.
const std::string kIffBytes("FORM\0\0\0\x10MISNVERS\0\0\0\x04\x05\0\0\0", 24);

// The example source compiles without errors, so the tests use it wherever a compile or build must
// succeed.
std::string Example() { return ReadFileBytes(VEXMAR_SOURCE_DIR "/examples/demo.pas"); }

TEST_F(TMainWindow, MenusCaptionsShortcutsAndHiddenItems) {
    Start();
    EXPECT_EQ(main->windowTitle().toStdString(), "Vexmar Console 3.0d (Compiler: 1.0 V24i)");
    std::vector<std::string> menus;
    for (QAction* a : main->menuBar()->actions())
        if (a->isVisible()) menus.push_back(a->text().toStdString());
    EXPECT_EQ(menus, (std::vector<std::string>{"&File", "&Edit", "&Search", "&Compile", "E&xtensions", "&Window",
                                               "&Help"}));
    // One row per menu item: object name, caption, shortcut text and whether it is visible; hidden
    // items still exist and must be found.
    struct {
        const char* name;
        const char* caption;
        const char* shortcut;
        bool visible;
    } items[] = {
        {"MenuFileNewUnit", "New &Unit", "Ctrl+N", true},
        {"MenuFileNewProject", "New &Project", "Ctrl+P", false},
        {"MenuFileOpen", "&Open...", "", true},
        {"MenuFileDecodeIff", "Decode IFF...", "", true},
        {"MenuFileSave", "&Save", "", true},
        {"MenuFileSaveAs", "Save &As...", "", true},
        {"MenuFileSaveProject", "Save Pro&ject", "", false},
        {"MenuFileSaveAll", "Sa&ve All", "", true},
        {"MenuFileClose", "&Close", "", true},
        {"MenuFileCloseAll", "C&lose All", "", true},
        {"MenuFileSettings", "Se&ttings...", "", true},
        {"MenuFileExit", "E&xit", "", true},
        {"MenuEditUndo", "&Undo", "Ctrl+Z", true},
        {"MenuEditCut", "Cu&t", "Ctrl+X", true},
        {"MenuEditCopy", "&Copy", "Ctrl+C", true},
        {"MenuEditPaste", "&Paste", "Ctrl+V", true},
        {"MenuEditDelete", "&Delete", "Ctrl+Del", true},
        {"MenuEditSelectAll", "Se&lect All", "Ctrl+A", true},
        {"MenuEditFind", "&Find...", "Ctrl+F", true},
        {"MenuEditSearchAgain", "Search &Again", "F3", true},
        {"MenuEditReplace", "&Replace...", "Ctrl+R", true},
        {"MenuEditFindGotoLine", "&Go to Line Number...", "Ctrl+L", true},
        {"MenuEditFindSymbolBrowser", "&Symbol Browser", "Ctrl+S", true},
        {"MenuEditFindFunctionList", "&Function List...", "Ctrl+G", true},
        {"MenuEditFindObjectList", "&Object List...", "Ctrl+O", true},
        {"MenuEditFindConstList", "Constant List", "Ctrl+T", true},
        {"MenuCompileCompile", "Com&pile", "Ctrl+F9", true},
        {"CompileandEdit1", "Compile && &Edit", "", true},
        {"MenuCompileBuild", "&Compile && Build Iff", "F9", true},
        {"CompilerusingCommandLineCompiler1", "Compiler &using CommandLine Compiler", "", false},
        {"MenuCompileAll", "Compile && Build &All", "", false},
        {"MenuCompileBuildIff", "&Build Iff", "", true},
        {"MenuExtLoad", "&Load...", "", true},
        {"MenuHelpTopic", "&Topic: ", "F1", true},
        {"MenuHelpLanguage", "&Language", "", true},
        {"MenuHelpObjects", "&Objects", "", true},
        {"MenuHelpProperties", "&Properties", "", true},
        {"MenuHelpFunctions", "&Functions", "", true},
        {"MenuHelpAbout", "&About...", "", true},
    };
    for (const auto& i : items) {
        QAction* a = Action(i.name);
        ASSERT_NE(a, nullptr) << i.name;
        EXPECT_EQ(a->text().toStdString(), i.caption) << i.name;
        EXPECT_EQ(a->shortcut().toString().toStdString(), i.shortcut) << i.name;
        EXPECT_EQ(a->isVisible(), i.visible) << i.name;
    }
    // Reopen is a submenu, not an action, so it is looked up as a QMenu by object name.
    auto* reopen = main->findChild<QMenu*>("MenuFileReopen");
    ASSERT_NE(reopen, nullptr);
    EXPECT_EQ(reopen->title().toStdString(), "&Reopen");
}

TEST_F(TMainWindow, StartsWithOneUntitledPageAndDocksTheToolWindows) {
    Start();
    // With no files given, start-up opens exactly one untitled page, and each tool window sits in
    // its own dock site.
    EXPECT_EQ(Captions(), std::vector<std::string>{"Untitled0.pas"});
    EXPECT_EQ(main->dockWidgetArea(main->Help), Qt::LeftDockWidgetArea);
    EXPECT_EQ(main->dockWidgetArea(main->IffView), Qt::RightDockWidgetArea);
    EXPECT_EQ(main->dockWidgetArea(main->Output), Qt::BottomDockWidgetArea);
    main->NewUnit();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Untitled0.pas", "Untitled1.pas"}));
    // Closing a tool window only hides it; the pointer stays valid, so the Window menu can bring
    // it back.
    main->Output->close();
    EXPECT_FALSE(main->Output->isVisible());
    EXPECT_NE(main->Output, nullptr);
}

TEST_F(TMainWindow, MenusEnableByTheActiveEditor) {
    Start();
    main->show();
    QMenu* file = main->findChild<QMenu*>("MenuFile");
    QMenu* edit = main->findChild<QMenu*>("MenuEdit");
    QMenu* help = main->findChild<QMenu*>("MenuHelp");
    auto enabled = [&](std::initializer_list<const char*> names) {
        std::string out;
        for (const char* n : names) out += Action(n)->isEnabled() ? '1' : '0';
        return out;
    };
    const auto fileItems = {"MenuFileClose", "MenuFileCloseAll", "MenuFileSave", "MenuFileSaveAs"};
    const auto editItems = {"MenuEditUndo", "MenuEditCut", "MenuEditCopy", "MenuEditPaste", "MenuEditDelete"};

    // Emitting aboutToShow applies the enabling rules. For the empty page, the order Close, Close
    // All, Save, Save As gives "1101": Save stays off.
    emit file->aboutToShow();
    EXPECT_EQ(enabled(fileItems), "1101");
    emit edit->aboutToShow();
    EXPECT_EQ(enabled(editItems), "00010");
    emit help->aboutToShow();
    EXPECT_EQ(Action("MenuHelpTopic")->text().toStdString(), "Topic: \"\"");
    EXPECT_FALSE(Action("MenuHelpTopic")->isEnabled());

    TfrmEdit* ed = main->ActiveEditor();
    ed->Memo->insert(QStringLiteral("begin  end"));
    // Selecting the first five characters makes a selection for Cut, Copy and Delete.
    ed->Memo->setSelection(0, 0, 0, 5);
    emit file->aboutToShow();
    EXPECT_EQ(enabled(fileItems), "1111");
    emit edit->aboutToShow();
    EXPECT_EQ(enabled(editItems), "11111");
    // Column 9 of "begin  end" lies in "end", which becomes the help topic and enables the item.
    ed->Memo->SetCaret(1, 9);
    emit help->aboutToShow();
    EXPECT_EQ(Action("MenuHelpTopic")->text().toStdString(), "Topic: \"end\"");
    EXPECT_TRUE(Action("MenuHelpTopic")->isEnabled());

    // Hiding the menu must not disable items, or their shortcuts would stop working.
    emit edit->aboutToHide();  // closed menus leave the shortcuts usable
    EXPECT_EQ(enabled(editItems), "11111");
    // The page is modified, so closing prompts; the answer is Cancel, and the page stays.
    main->CloseEditor(ed);  // modified: the prompt answers Cancel
    ASSERT_EQ(main->Editors().size(), 1u);
    // Answering No closes the page without saving, which leaves no editor; every file and edit
    // item is then off.
    promptAnswers = {TSaveAnswer::No};
    Trigger("MenuFileClose");
    EXPECT_TRUE(main->Editors().empty());
    emit file->aboutToShow();
    EXPECT_EQ(enabled(fileItems), "0000");
    emit edit->aboutToShow();
    EXPECT_EQ(enabled(editItems), "00000");
}

TEST_F(TMainWindow, OpenReplacesTheEmptyPageAndActivatesAnOpenFile) {
    std::string a = dir.Write("src/Alpha.pas", "unit alpha;\r\n");
    std::string b = dir.Write("src/beta.pas", "unit beta;\r\n");
    Start();
    // A page holding only blanks and line breaks still counts as empty, so the opened file
    // replaces it instead of adding a tab.
    main->ActiveEditor()->Memo->setText(QStringLiteral("  \r\n\t"));  // blank still counts as empty
    openAnswers = {{a}};
    Trigger("MenuFileOpen");
    EXPECT_EQ(Captions(), std::vector<std::string>{"Alpha.pas"});
    EXPECT_EQ(main->ActiveEditor()->Text(), "unit alpha;\r\n");
    EXPECT_FALSE(main->ActiveEditor()->Modified());
    EXPECT_EQ(openSpecs.back().Filter, "Pascal File (*.pas)|*.pas|Text File (*.txt)|*.txt");
    // The folder of the opened file is remembered with a trailing slash.
    EXPECT_EQ(Setting("editor", "DirLoad"), dir.Path() + "src/");

    main->Open(b, true);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Alpha.pas", "beta.pas"}));
    std::string upper = dir.Path() + "src/ALPHA.PAS";
    // The same path in other letter case is matched without regard to case: the existing page is
    // returned and activated, and no third page opens.
    EXPECT_EQ(main->Open(upper, true), main->Editors()[0]);
    EXPECT_EQ(main->ActiveEditor(), main->Editors()[0]);
    EXPECT_EQ(main->Editors().size(), 2u);
    ASSERT_EQ(main->RecentFiles().Items().size(), 2u);
    EXPECT_EQ(main->RecentFiles().Items()[0].FileName, a);

    // An empty answer list acts as a cancelled dialog and opens nothing.
    openAnswers = {};  // a cancelled dialog changes nothing
    Trigger("MenuFileOpen");
    openAnswers = {{b}};  // a file chosen again is only activated
    Trigger("MenuFileOpen");
    EXPECT_EQ(main->Editors().size(), 2u);
    EXPECT_EQ(main->ActiveEditor(), main->Editors()[1]);
    EXPECT_TRUE(errors.empty());
}

TEST_F(TMainWindow, OpenDecodesBinaryIffFilesWhateverTheirName) {
    // The content decides: m.pas holds IFF bytes and is decoded into a page named m.pas.pas, while
    // the three bytes "FOR" are too short to be IFF and open as text.
    std::string f = dir.Write("m.pas", kIffBytes);
    std::string shortFile = dir.Write("s.pas", "FOR");
    Start();
    EXPECT_EQ(main->Open(f, true), nullptr);
    ASSERT_EQ(Captions(), std::vector<std::string>{"m.pas.pas"});
    EXPECT_EQ(main->ActiveEditor()->Text().substr(0, 3), "IFF");
    EXPECT_NE(main->Open(shortFile, true), nullptr);
    EXPECT_EQ(main->ActiveEditor()->Text(), "FOR");
    // Only s.pas enters the recent files; the decoded file does not.
    ASSERT_EQ(main->RecentFiles().Items().size(), 1u);  // decoded files are not added
}

TEST_F(TMainWindow, DecodeIffLeavesOnlyAnUnsavedEditor) {
    // The whole run is done once without and once with a decoder thread, each pass in its own
    // folder and with its own window; main.reset ends the pass.
    for (const char* threaded : {"0", "1"}) {
        WriteSetting("iffd", "UseSeparateThread", threaded);
        std::string f1 = dir.Write(std::string("in") + threaded + "/a.mis", kIffBytes);
        std::string f2 = dir.Write(std::string("in") + threaded + "/b.iff", kIffBytes);
        Start();
        openAnswers = {{f1, f2}};
        Trigger("MenuFileDecodeIff");
        // A threaded decode hands its page back later, so the test waits for both pages.
        ASSERT_TRUE(QTest::qWaitFor([&] { return main->Editors().size() == 2; }, 5000)) << threaded;
        EXPECT_EQ(openSpecs.back().Filter, kIffFilter);
        EXPECT_TRUE(openSpecs.back().Multiple);
        for (TfrmEdit* ed : main->Editors()) {
            // Decoded pages are modified and have no file of their own on disk; their names are
            // the source name with ".pas" appended.
            EXPECT_TRUE(ed->Modified());
            EXPECT_FALSE(ed->HasFile());
            EXPECT_EQ(ed->Text().substr(0, 5), "IFF \"");
            EXPECT_FALSE(std::filesystem::exists(ed->FileName())) << ed->FileName();
        }
        // Decoder threads finish in any order; without threads the order is the chosen one.
        std::vector<std::string> names;
        for (TfrmEdit* ed : main->Editors()) names.push_back(ed->FileName());
        if (std::string(threaded) == "1") std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{f1 + ".pas", f2 + ".pas"}));
        // The folder chosen in the Decode IFF dialog is remembered.
        EXPECT_EQ(Setting("main", "DirDecodeIff"), dir.Path() + "in" + threaded + "/");
        EXPECT_TRUE(errors.empty());
        main.reset();
    }
}

TEST_F(TMainWindow, ThreadedDecodeOfALargeFileKeepsTheWindowResponsive) {
    // Four bytes of a 32-bit length, most significant byte first, as IFF chunk sizes are stored.
    auto bigEndian = [](std::uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    // 20 MB: one form of 2,560 chunks of 8 KB, each going to a side file.
    std::string body = "MISN";
    // Each chunk takes 8 + 8192 bytes, so 2560 chunks come to 20,992,000 bytes behind the form's
    // four-byte type.
    const std::string chunk = "DATA" + bigEndian(8192) + std::string(8192, '\x01');
    for (int i = 0; i < 2560; ++i) body += chunk;
    std::string f = dir.Write("big.iff", "FORM" + bigEndian(static_cast<std::uint32_t>(body.size())) + body);
    WriteSetting("iffd", "UseSeparateThread", "1");
    Start();
    main->show();
    QElapsedTimer clock;
    qint64 last = 0, worst = 0;
    bool done = false;
    // A 5 ms timer measures the longest gap between its ticks while the decode runs; work that
    // blocked the event loop would widen that gap past the 100 ms limit.
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // The gap that ends with the decoded page includes the hand-over itself.
        done = done || main->ActiveEditor()->Caption() == "big.iff.pas";
        if (!done) worst = std::max(worst, clock.elapsed() - last);
        last = clock.elapsed();
    });
    clock.start();
    tick.start();
    main->DecodeFile(f);
    // The decode may take up to two minutes before the test gives up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 120000));
    std::printf("threaded decode of 20 MB: %lld ms, longest pause of the window: %lld ms\n",
                static_cast<long long>(clock.elapsed()), static_cast<long long>(worst));
    EXPECT_LT(worst, 100);
    EXPECT_TRUE(errors.empty());
}

TEST_F(TMainWindow, DecodeErrorsAreReported) {
    std::string f = dir.Path() + "gone.iff";
    Start();
    // A file that does not exist adds no page and raises exactly one error box.
    main->DecodeFile(f);
    EXPECT_EQ(main->Editors().size(), 1u);
    ASSERT_EQ(errors.size(), 1u) << main->ActiveEditor()->Text();
}

// A decoded text that does not rebuild its file: the warning in the output
// window, the mark on the tab, and a question before Build Iff writes over
// the file. "Decode exactly" needs none of them.
TEST_F(TMainWindow, InexactDecodeWarnsMarksThePageAndAsksBeforeWritingOverTheFile) {
    const std::string bytes("FORM\0\0\0\x10MISNVERS\0\0\0\x04\x02\x01\0\x01", 24);  // shown as float 0.0
    const std::string f = dir.Write("m.mis", bytes);
    Start();
    main->DecodeFile(f);
    ASSERT_EQ(main->Editors().size(), 1u);
    EXPECT_EQ(OutputLines(), std::vector<std::string>{f + ": warning: the text does not rebuild the same bytes: the first "
                                                          "difference is at offset 14, in chunk \"VERS\" at offset C; "
                                                          "decode with -x for an exact text"});
    // The tab carries both the "(not exact)" mark and the modified mark, because the decoded text
    // is not yet saved.
    EXPECT_EQ(main->Tabs->tabText(0).toStdString(), "m.mis.pas (not exact)*");  // decoded text is not yet saved

    const std::string question = main->ActiveEditor()->Decoded.OverwriteQuestion();
    // Answering No to the overwrite question leaves the file's bytes as they were, and the output
    // says so.
    promptAnswers = {TSaveAnswer::No};
    Trigger("MenuCompileBuild");
    EXPECT_EQ(prompts, std::vector<std::string>{question});
    EXPECT_EQ(ReadFileBytes(f), bytes);
    EXPECT_EQ(OutputLines().back(), "******* " + f + " not written *******");
    // Answering Yes writes the rebuilt bytes, which differ from the original file.
    promptAnswers = {TSaveAnswer::Yes};
    Trigger("MenuCompileBuild");
    EXPECT_EQ(ReadFileBytes(f), std::string("FORM\0\0\0\x10MISNVERS\0\0\0\x04\0\0\0\0", 24));

    // Saved as a file of its own, the page is an ordinary source.
    saveAnswers = {dir.Path() + "saved.pas"};
    ASSERT_TRUE(main->ActiveEditor()->Save());
    EXPECT_EQ(main->Tabs->tabText(0).toStdString(), "saved.pas");
    prompts.clear();
    Trigger("MenuCompileBuild");
    EXPECT_TRUE(prompts.empty());

    // With exact decoding, no warning or mark appears, and the build rewrites the same bytes.
    for (const char* threaded : {"0", "1"}) {
        WriteSetting("iffd", "DecodeExactly", "1");
        WriteSetting("iffd", "UseSeparateThread", threaded);
        const std::string g = dir.Write(std::string("x") + threaded + ".mis", bytes);
        const std::size_t outputLines = OutputLines().size();
        main->DecodeFile(g);
        // Each pass adds one page beside saved.pas: 2 pages after the pass without a thread, 3
        // after the pass with one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return main->Editors().size() == 3u - (threaded[0] == '0'); }, 5000));
        EXPECT_EQ(main->Tabs->tabText(main->Tabs->currentIndex()).toStdString(), std::string("x") + threaded + ".mis.pas*");
        EXPECT_EQ(OutputLines().size(), outputLines);
        Trigger("MenuCompileBuild");
        EXPECT_TRUE(prompts.empty());
        EXPECT_EQ(ReadFileBytes(g), bytes);
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(TMainWindow, CompileErrorMarksTheLineAndKeepsTheIffView) {
    Start();
    TfrmEdit* ed = main->ActiveEditor();
    std::string text = "mission m;\r\n";
    for (int i = 0; i < 8; ++i) text += "\r\n";
    text += "function Main;\r\nbegin\r\n  x := 3;\r\nend;\r\n";  // the error is on line 12
    ed->SetText(text);
    main->SetIffText("previous");
    Trigger("MenuCompileCompile");
    EXPECT_EQ(ed->Memo->ErrorLine(), 12);
    EXPECT_EQ(ed->CaretLine(), 12);
    EXPECT_EQ(ed->CaretColumn(), 1);
    auto lines = OutputLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[m, 12] ERROR: expected \"<statement>\" but found \"X\""),
              lines.end());
    // A failed compile keeps the previous IFF text and leaves the page without symbols.
    EXPECT_EQ(main->IffText(), "previous");
    EXPECT_EQ(ed->Symbols(), nullptr);

    // Without halting, the errors are reported and skipped: still no success.
    WriteSetting("compiler", "haltonerror", "0");
    ed->ClearErrorLine();
    EXPECT_FALSE(main->Compile());
    EXPECT_EQ(ed->Memo->ErrorLine(), 12);
    EXPECT_EQ(main->IffText(), "previous");
    WriteSetting("compiler", "haltonerror", "1");

    // The example compiles cleanly: no error line, fresh IFF text and symbols for the page.
    ed->SetText(Example());
    Trigger("MenuCompileCompile");
    EXPECT_EQ(ed->Memo->ErrorLine(), 0);
    EXPECT_EQ(main->IffText().substr(0, 4), "IFF ");
    EXPECT_NE(ed->Symbols(), nullptr);
}

TEST_F(TMainWindow, BuildIffWritesBesideTheSource) {
    std::string src = dir.Write("proj/demo.pas", Example());
    Start({QString::fromStdString(src)});
    ASSERT_EQ(Captions(), std::vector<std::string>{"demo.pas"});
    // Build writes the .mis file beside the source and reports it in a line that starts with the
    // full output path.
    Trigger("MenuCompileBuild");
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0]);
    EXPECT_TRUE(std::filesystem::exists(dir.Path() + "proj/demo.mis"));
    auto lines = OutputLines();
    auto report = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.rfind("******* " + dir.Path() + "proj/demo.mis (", 0) == 0;
    });
    EXPECT_NE(report, lines.end());

    // Compile & Edit puts the IFF text into a new page.
    Trigger("CompileandEdit1");
    EXPECT_EQ(Captions(), (std::vector<std::string>{"demo.pas", "Untitled1.pas"}));
    EXPECT_EQ(main->ActiveEditor()->Text().substr(0, 4), "IFF ");

    // An IFF error ends the command with an error box.
    main->SetIffText("IFF \"x.mis\"\r\n{\r\n  FORM \"AB\"\r\n");
    Trigger("MenuCompileBuildIff");
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(TMainWindow, CommandLineFilesAreOpenedAndAMissingOneIsReported) {
    std::string a = dir.Write("a.pas", "unit a;");
    // The missing file gives exactly one error box, whose text names it; the other file still
    // opens, so no untitled page is made, and only that file enters the recent files.
    Start({QString::fromStdString(dir.Path() + "missing.pas"), QString::fromStdString(a)});
    EXPECT_EQ(Captions(), std::vector<std::string>{"a.pas"});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Cannot open file \"" + dir.Path() + "missing.pas\". No such file or directory");
    EXPECT_EQ(main->RecentFiles().Items().size(), 1u);
}

TEST_F(TMainWindow, ClosingAsksEveryEditorAndStoresPlacementAndRecentFiles) {
    std::string a = dir.Write("a.pas", "unit a;");
    {
        // The recent files are seeded with two entries; opening a moves it ahead of the older
        // entry.
        TRegistryStore store;
        store.WriteValues(kMruKey, {{"Count", "2"}, {"H0", "/old/x.pas"}, {"H1", a}});
    }
    Start({QString::fromStdString(a)});
    ASSERT_EQ(main->RecentFiles().Items().size(), 2u);
    EXPECT_EQ(main->RecentFiles().Items()[1].FileName, "/old/x.pas");
    EXPECT_EQ(main->ReopenMenu->actions().size(), 2);

    main->NewUnit()->SetText("changed");
    main->ActiveEditor()->SetModified(true);
    promptAnswers = {TSaveAnswer::Cancel};
    // Cancel at the save prompt keeps the window open; the prompt names the modified untitled
    // page.
    EXPECT_FALSE(main->close());
    EXPECT_EQ(prompts, std::vector<std::string>{"Save changes to Untitled1.pas?"});
    promptAnswers = {TSaveAnswer::No};
    // After No, closing stores the window state, each tool window's site and visibility, the
    // height setting spelled pheigth, and the recent files with their maximum count.
    EXPECT_TRUE(main->close());
    EXPECT_EQ(Setting("frmMain", "WindowState"), "0");
    EXPECT_EQ(Setting("frmOutput", "site"), "BottomDockPanel");
    EXPECT_EQ(Setting("frmHelp", "visible"), "1");
    EXPECT_NE(Setting("main", "pheigth"), "<none>");
    TRegistryStore store;
    EXPECT_EQ(store.ReadValue(kMruKey, "H0").value_or(""), a);
    EXPECT_EQ(store.ReadValue(kMruKey, "MaxFiles").value_or(""), "16");
}

TEST_F(TMainWindow, ToolWindowsReturnWhereTheyWere) {
    WriteSetting("frmOutput", "site", "LeftDockPanel");
    // An empty site with left and top makes the help window float at that position.
    WriteSetting("frmHelp", "site", "");
    WriteSetting("frmHelp", "left", "40");
    WriteSetting("frmHelp", "top", "50");
    WriteSetting("frmIffView", "visible", "0");
    Start();
    EXPECT_EQ(main->dockWidgetArea(main->Output), Qt::LeftDockWidgetArea);
    EXPECT_TRUE(main->Help->isFloating());
    EXPECT_EQ(main->Help->pos(), QPoint(40, 50));
    main->show();
    // A tool window stored as invisible stays hidden after the window is shown.
    EXPECT_FALSE(main->IffView->isVisible());
}

TEST_F(TMainWindow, FirstShowAsksForTheGameDirectoryAndSetsTheScanner) {
    // An empty game folder makes the first show open the settings dialog; rejecting it still lets
    // start-up set the fast scanner.
    WriteSetting("main", "sopath", "");
    WriteSetting("compiler", "fast_scanner", "1");
    int dialogs = 0;
    execDialog = [&](QDialog* d) {
        EXPECT_EQ(d->objectName().toStdString(), "frmSettings");
        // Counts the dialog and rejects it.
        return ++dialogs, int(QDialog::Rejected);
    };
    SetScannerClass(TScannerClass::Standard);
    Start();
    main->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs == 1; }, 2000));
    QTest::qWait(10);
    EXPECT_EQ(ScannerClass(), TScannerClass::Fast);
    // The scanner class is set back to Standard, so later tests do not start with the fast
    // scanner.
    SetScannerClass(TScannerClass::Standard);
}

TEST_F(TMainWindow, HelpPages) {
    dir.Write("prog/docs/help/while.html", "<p>while</p>");
    dir.Write("prog/docs/objects.html", "<p>objects</p>");
    Start();
    // The word at the caret, "while", selects the page under help/ in the program's docs.
    main->ActiveEditor()->SetText("while x");
    Trigger("MenuHelpTopic");
    EXPECT_EQ(main->Help->Browser->source().toString().toStdString(),
              "file://" + dir.Path() + "prog/docs/help/while.html");
    Trigger("MenuHelpObjects");
    EXPECT_EQ(main->Help->Browser->source().fileName().toStdString(), "objects.html");
    main.reset();

    // With a web root, help pages open in the web browser, whose addresses are collected.
    WriteSetting("help", "root", "https://example.org/docs/");
    Start();
    Trigger("MenuHelpFunctions");
    EXPECT_EQ(webAddresses, std::vector<std::string>{"https://example.org/docs/func.html"});
    // About shows an info box, collected with the errors, whose text starts with the version
    // lines.
    Trigger("MenuHelpAbout");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("info: Console Version 3.0d\n\rCompiler: 1.0 V24i\n\r\n\rBuilt on: ", 0), 0u);
    EXPECT_GT(errors[0].size(), 70u);
}

TEST_F(TMainWindow, StatusBarAndIffCaptionFollowTheCarets) {
    Start();
    main->ActiveEditor()->SetText("ab\r\ncdef");
    main->ActiveEditor()->Memo->SetCaret(2, 3);
    main->SetIffText("IFF\r\n\tx");
    QTextCursor c = main->IffView->MemoIff->textCursor();
    c.setPosition(6);
    main->IffView->MemoIff->setTextCursor(c);
    main->UpdateStatus();
    EXPECT_EQ(main->StatusPanel1->text().toStdString(), "2:3");
    EXPECT_EQ(main->IffView->windowTitle().toStdString(), "Iff [2:3]");
    // The IFF text comes back exactly as it was set, line breaks included.
    EXPECT_EQ(main->IffText(), "IFF\r\n\tx");
}

// A page keeps the full path of a file given by a relative name, so that the
// recent files, the save prompt and the build lines name it from anywhere.
TEST_F(TMainWindow, ARelativeNameBecomesTheFullPath) {
    dir.Write("work/demo.pas", Example());
    std::string old = CurrentDir();
    ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
    const std::string full = CurrentDir() + "work/demo.pas";
    // The relative name with ".." is opened from the test folder; the old current folder is
    // restored before the checks, so they pass only if the page kept the full path.
    Start({QStringLiteral("work/../work/demo.pas")});
    ASSERT_EQ(::chdir(old.c_str()), 0);
    TfrmEdit* ed = main->ActiveEditor();
    EXPECT_EQ(ed->FileName(), full);
    ASSERT_FALSE(main->RecentFiles().Items().empty());
    EXPECT_EQ(main->RecentFiles().Items().back().FileName, full);
    EXPECT_EQ(main->Open(full, true), ed) << "the same file is only activated";
    ASSERT_TRUE(main->Compile());
    main->BuildIff();
    const std::string report = "******* " + ExtractFilePath(full) + "demo.mis (";
    std::vector<std::string> lines = OutputLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(report, 0) == 0; }))
        << ::testing::PrintToString(lines);
    ed->SetModified(true);
    promptAnswers.push_back(TSaveAnswer::No);
    Trigger("MenuFileClose");
    // The save prompt names the full path, too.
    EXPECT_EQ(prompts, std::vector<std::string>{"Save changes to " + full + "?"});
}

TEST_F(TMainWindow, HelpForAWordWithoutAPageSaysSoAndLinksTheIndex) {
    Start();
    // A word without a help page gets a message page linking to the index, and the help window is
    // made visible.
    main->ShowHelpPage(TopicPage("nosuchword"));
    std::string text = main->Help->Browser->toPlainText().toStdString();
    EXPECT_NE(text.find("There is no help page for \"nosuchword\"."), std::string::npos) << text;
    std::string html = main->Help->Browser->toHtml().toStdString();
    EXPECT_NE(html.find(HelpAddress(main->Help->Root, "index.html")), std::string::npos) << html;
    EXPECT_TRUE(main->Help->isVisibleTo(main.get()));
}
}  // namespace
}  // namespace vexmar
