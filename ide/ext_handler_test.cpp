/*
 * Tests LoadExtension, MenuExtLoad and the host exports against a sample extension whose path is
 * VEXMAR_SAMPLE_EXTENSION. The sample counts its own init_ext calls; InitCalls reads that count
 * without loading the library. The sample also adds a "MenuExtCountLines" entry that shows a line
 * count in a message box. The TExtensions fixture routes services.LoadExtension to the real loader
 * with services.ProgramDir. The tests then check init counts, menu entries, host function results,
 * error texts and the saved DirLoadExt setting.
 */
#include "ide/ext_handler.h"

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>

#include <dlfcn.h>

#include "editor/SyntaxEdit.h"
#include "ide/WidgetTesting.h"
#include "ide/vexmar_extension.h"
#include "platform/Paths.h"

namespace vexmar {
namespace {

const std::string kSample = VEXMAR_SAMPLE_EXTENSION;

// How often the sample's init_ext has run in this process (0 before it was
// ever loaded).
int InitCalls() {
    // RTLD_NOLOAD gives a handle only if the library is already loaded, so this never loads the
    // sample; null means it was never loaded and the count is 0.
    void* lib = dlopen(kSample.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!lib) return 0;
    auto calls = reinterpret_cast<int (*)()>(dlsym(lib, "linecount_init_calls"));
    // A loaded library without the counter yields -1, so any comparison with an expected count
    // fails.
    int n = calls ? calls() : -1;
    // Drops only the reference this dlopen added; the IDE's own load keeps the library in memory.
    dlclose(lib);
    return n;
}

// Returns the EExtension message, or an empty string when the load succeeds; other exceptions
// propagate to the test.
std::string LoadError(const std::string& name, const std::string& programDir) {
    try {
        LoadExtension(name, programDir);
    } catch (const EExtension& e) {
        return e.what();
    }
    return "";
}

class TExtensions : public TIdeTest {
protected:
    void SetUp() override {
        TIdeTest::SetUp();
        // The lambda captures this, so it reads services.ProgramDir at call time, after a test has
        // changed it.
        services.LoadExtension = [this](const std::string& name) { LoadExtension(name, services.ProgramDir); };
    }
    QMenu* ExtMenu() { return main->findChild<QMenu*>(QStringLiteral("MenuExtensions")); }
    int CountLinesEntries() {
        int n = 0;
        // Counts by object name, so a second entry added on reload would show as 2.
        for (QAction* a : ExtMenu()->actions()) n += a->objectName() == QLatin1String("MenuExtCountLines");
        return n;
    }
    // The text the sample shows for the active source.
    std::string CountLines() {
        Trigger("MenuExtCountLines");
        auto* box = main->findChild<QMessageBox*>(QStringLiteral("LineCountBox"));
        if (!box) return "<no box>";
        std::string text = box->text().toStdString();
        // The box is deleted so the next call's findChild finds the new box rather than this one.
        delete box;
        return text;
    }
};

// Two loads: each raises the init count by one, while the menu keeps a single sample entry.
TEST_F(TExtensions, EachLoadCallsInitOnceAndTheSampleAddsItsEntryOnce) {
    Start();
    int before = InitCalls();
    for (int load = 1; load <= 2; ++load) {
        // kSample contains a slash, so the empty programDir is never consulted.
        LoadExtension(kSample, "");
        EXPECT_EQ(InitCalls(), before + load);
        EXPECT_EQ(CountLinesEntries(), 1);
    }
    // The host's entries end with "&Load..." and its separator; the sample's is below.
    QList<QAction*> actions = ExtMenu()->actions();
    // Exactly three actions: "&Load...", its separator and the sample's one entry.
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->objectName().toStdString(), "MenuExtLoad");
    EXPECT_TRUE(actions[1]->isSeparator());
}

TEST_F(TExtensions, HostFunctionsReturnTheWindowTheApplicationAndTheActiveTabsControl) {
    Start();
    LoadExtension(kSample, "");
    EXPECT_EQ(extGetMainForm(), main.get());
    EXPECT_EQ(extGetApplication(), qApp);

    TfrmEdit* first = main->ActiveEditor();
    first->SetText("a\nb\nc");
    // NewUnit makes the new tab current, so the active edit and count first follow the one-line
    // source, then the three-line one after switching back.
    TfrmEdit* second = main->NewUnit();
    second->SetText("one line");
    EXPECT_EQ(extGetActiveEdit(), second->Memo);
    EXPECT_EQ(CountLines(), "The active source has 1 line.");
    main->Tabs->setCurrentWidget(first);
    EXPECT_EQ(extGetActiveEdit(), first->Memo);
    EXPECT_EQ(CountLines(), "The active source has 3 lines.");

    // Once every tab is closed, the host reports no active edit and the sample reports that no
    // source is open.
    for (TfrmEdit* ed : main->Editors()) {
        ed->SetModified(false);
        main->CloseEditor(ed);
    }
    EXPECT_EQ(extGetActiveEdit(), nullptr);
    EXPECT_EQ(CountLines(), "No source is open.");
}

TEST_F(TExtensions, AutoloadReportsAMissingLibraryAndLoadsTheNextFromTheProgramDirectory) {
    // The autoload key below is the sample's bare file name, so it can only be found through this
    // program directory.
    services.ProgramDir = ExtractFilePath(kSample);
    WriteSetting("autoloadext", "missing.so", "1");
    WriteSetting("autoloadext", ExtractFileName(kSample), "1");
    int before = InitCalls();
    Start();
    main->show();
    // Polls in 20 ms steps, for at most 5000 ms, until the sample's init count changes.
    for (int waited = 0; InitCalls() == before && waited < 5000; waited += 20) QTest::qWait(20);
    EXPECT_EQ(InitCalls(), before + 1);
    // The missing library, written first, gives exactly one reported error and does not stop the
    // next key from loading.
    ASSERT_EQ(errors.size(), 1u);
    const std::string first = "Could not load library \"missing.so\": not found!\n";
    EXPECT_EQ(errors[0].substr(0, first.size()), first);
    EXPECT_GT(errors[0].size(), first.size()) << "the loader's reason follows";
    EXPECT_EQ(CountLinesEntries(), 1);
}

TEST_F(TExtensions, LoadFailuresAreReportedAndNothingIsCalled) {
    // A file that exists but is no shared object, so dlopen fails on it.
    std::string junk = dir.Write("prog/junk.so", "not a library");
    struct {
        std::string name;
        std::string firstLine;
        bool reason;  // the loader's reason on a second line
    } cases[] = {
        {"missing.so", "Could not load library \"missing.so\": not found!", true},
        {junk, "Could not load library \"" + junk + "\": not found!", true},
        {"junk.so", "Could not load library \"junk.so\": not found!", true},  // from the program directory
        // Found by the system's search; a library, but no extension.
        {"libz.so.1", "Library \"libz.so.1\" has no init_ext: it was not initialised.", false},
    };
    // The bare "junk.so" is found in the prog directory, yet the message names it as given.
    // libz.so.1 is found by the system's search, and its message has no loader reason because
    // dlopen succeeded.
    for (const auto& c : cases) {
        std::string message = LoadError(c.name, dir.Path() + "prog");
        std::size_t eol = message.find('\n');
        EXPECT_EQ(message.substr(0, eol), c.firstLine) << c.name;
        // A reason counts only when a newline is followed by at least one more character.
        EXPECT_EQ(eol != std::string::npos && eol + 1 < message.size(), c.reason) << message;
    }
}

TEST_F(TExtensions, LoadCommandAsksForALibraryAndRemembersItsDirectory) {
    WriteSetting("main", "DirLoadExt", "/opt/ext/");
    Start();
    int before = InitCalls();
    // No answer is queued, so the dialog is cancelled: no init call and the setting unchanged.
    Trigger("MenuExtLoad");  // cancelled
    EXPECT_EQ(InitCalls(), before);
    EXPECT_EQ(Setting("main", "DirLoadExt"), "/opt/ext/");

    openAnswers.push_back({kSample});
    Trigger("MenuExtLoad");
    EXPECT_EQ(InitCalls(), before + 1);
    EXPECT_EQ(Setting("main", "DirLoadExt"), ExtractFilePath(kSample));
    // Two specs were recorded, the cancelled one and this one; InitialDir still shows the old
    // value because the setting is read before the dialog opens.
    ASSERT_EQ(openSpecs.size(), 2u);
    EXPECT_EQ(openSpecs[1].Filter, "Extensions (*.so)|*.so");
    EXPECT_EQ(openSpecs[1].DefaultExt, ".so");
    EXPECT_EQ(openSpecs[1].InitialDir, "/opt/ext/");
    EXPECT_FALSE(openSpecs[1].Multiple);

    // A path with a slash is reported with the full path, through the fixture's errors list.
    openAnswers.push_back({dir.Path() + "missing.so"});
    Trigger("MenuExtLoad");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].substr(0, errors[0].find('\n')),
              "Could not load library \"" + dir.Path() + "missing.so\": not found!");
}

}  // namespace
}  // namespace vexmar
