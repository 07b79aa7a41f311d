// The IDE's main window: the menus and their commands, the tabbed editor
// area, the three tool windows in the left, right and bottom dock sites, the
// status bar, the recent-file list and the start-up and closing sequence.
#pragma once

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <stdexcept>
#include <string>
#include <vector>

#include "decoder/decoders.h"
#include "ide/BuildRunner.h"
#include "ide/JumpHistory.h"
#include "ide/KeySchemes.h"
#include "ide/RegMru.h"
#include "ide/Services.h"

class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class QTimer;

namespace vexmar {

class TfrmEdit;
class TfrmHelp;
class TfrmIffView;
class TfrmMap;
class TfrmOutput;
class TIffDThread;

inline constexpr const char* kIffFilter =
    "Interchange File Format (*.iff; *.mis; *.srs; *.sec; *.eng)|*.iff;*.mis;*.srs;*.sec;*.eng|All Files (*.*)|*.*";

class TfrmMain : public QMainWindow, public IBuildHost {
    Q_OBJECT

public:
    // Start-up: the tool windows with their placement, the caption, the files
    // given (each opened and added to the recent files) or one new editor, the
    // status timer and the recent-file list.
    TfrmMain(TIdeServices services, const QStringList& files, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The process-wide main window (null when there is none).
    static TfrmMain* Instance();

    QTabWidget* Tabs = nullptr;
    TfrmOutput* Output = nullptr;
    TfrmIffView* IffView = nullptr;
    TfrmHelp* Help = nullptr;
    TfrmMap* Map = nullptr;  // the Mission Map, a tab beside the IFF view
    QLabel* StatusPanel0 = nullptr;
    QLabel* StatusPanel1 = nullptr;
    QMenu* ReopenMenu = nullptr;

    TfrmEdit* ActiveEditor() const;
    std::vector<TfrmEdit*> Editors() const;  // in window (tab) order
    const TRegMru& RecentFiles() const { return mru_; }
    int MaxDecodeSize() const { return maxDecodeSize_; }
    const TSpecialDecoders& Decoders() const { return decoders_; }
    const TIdeServices& Services() const { return services_; }

    // Opens a file: a binary IFF file is decoded instead; an empty untitled
    // page gives way; an open file (any letter case) is only activated; an
    // empty name asks with the Open dialog. The editor, or null.
    TfrmEdit* Open(const std::string& fileName, bool addToRecent);
    TfrmEdit* NewUnit();
    void DecodeFile(const std::string& fileName);
    bool CloseEditor(TfrmEdit* editor);
    bool Compile();
    void BuildIff();
    void ShowHelpPage(const std::string& page);
    void AddRecent(const std::string& fileName);
    void ShowSettings();
    // Refreshes the caret panel and the IFF view's caption (the status timer).
    void UpdateStatus();
    // Enabling rules applied before each menu opens.
    void UpdateFileMenu();
    void UpdateEditMenu();
    void UpdateHelpMenu();

    // IBuildHost
    void SetBusy(bool busy) override;
    void ShowOutput() override;
    void ClearOutput() override;
    void AppendOutput(const std::string& line) override;
    std::string IffText() const override;
    void SetIffText(const std::string& text) override;

    // Menu commands.
    void MenuFileNewUnitClick();
    void MenuFileOpenClick();
    void MenuFileDecodeIffClick();
    void MenuFileSaveClick();
    void MenuFileSaveAsClick();
    void MenuFileSaveAllClick();
    void MenuFileCloseClick();
    void MenuFileCloseAllClick();
    void MenuFileSettingsClick();
    void MenuFileExitClick();
    void MenuCompileCompileClick();
    void CompileandEdit1Click();
    void MenuCompileBuildClick();
    void MenuCompileBuildIffClick();
    void MenuExtLoadClick();
    void MenuHelpTopicClick();
    void MenuHelpAboutClick();

    // ---- Habits of today's editors (MainHabits.cpp) ----
    // Before a jump (Find Declaration, Go to Line, an error line): the place
    // that Alt+Left returns to.
    void RecordJump(TfrmEdit* from);
    void GoBack();
    void GoForward();
    // An output line "[unit, line] ..." opens the unit's page at the line.
    void OpenMessagePlace(const std::string& line);
    // The menu shortcuts of a key scheme.
    void ApplyKeyScheme(TKeyScheme scheme);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateMenus();
    void CreateToolWindows();
    void CreateStatusBar();
    QAction* Item(QMenu* menu, const char* name, const char* caption, QKeySequence shortcut = {});
    // The menu items whose state or caption follows the active page.
    struct TPageActions {
        QAction* FileSave = nullptr;
        QAction* FileSaveAs = nullptr;
        QAction* FileClose = nullptr;
        QAction* FileCloseAll = nullptr;
        QAction* EditUndo = nullptr;
        QAction* EditCut = nullptr;
        QAction* EditCopy = nullptr;
        QAction* EditPaste = nullptr;
        QAction* EditDelete = nullptr;
        QAction* HelpTopic = nullptr;
    } actions_;
    void FirstShown();
    void PlaceFirstWindow();
    void ShowHelpIndexWhenEmpty();
    void AddEditorTab(TfrmEdit* editor);
    void ActivateEditor(TfrmEdit* editor);
    TfrmEdit* CreateEditor();
    // Answers the page's requests: recent files, jumps, closing, opening, help.
    void ConnectEditor(TfrmEdit* ed);
    void DropBlankActiveEditor();
    void DecodeFinished(const std::string& fileName, const TCheckedDecode& decoded, const std::string& error);
    void RebuildReopenMenu();
    void RestoreToolPlacement(QDockWidget* dock, Qt::DockWidgetArea defaultArea);
    void FitDockSite(QDockWidget* dock, Qt::DockWidgetArea area);
    void SavePlacements();
    void ShowError(const std::string& message);
    // Runs a command, showing what it raises in an error box.
    template <class F>
    void Guarded(F&& command) {
        try {
            command();
        } catch (const std::exception& e) {
            ShowError(e.what());
        }
    }

    TIdeServices services_;
    int untitledCounter_ = 0;
    int maxDecodeSize_ = 1024;
    TSpecialDecoders decoders_;
    TRegMru mru_;
    QTimer* statusTimer_ = nullptr;
    bool shown_ = false;
    int busyDepth_ = 0;
    QList<QPointer<TIffDThread>> decodeThreads_;

    void SetUpHabits();
    void CreateWindowMenu();
    bool GoToPlace(const TJumpPlace& place);
    TfrmEdit* PageOfUnit(const std::string& unit);
    TJumpHistory jumps_;
    QPointer<TfrmEdit> lastCompiled_;
};

}  // namespace vexmar
