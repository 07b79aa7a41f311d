// An editor page: one source text in the editor control with the language
// highlighter, its file (load, save, save as, the save prompt), its modified
// flag and caret, the error-line mark of the last compile and the symbol
// snapshot that the code intelligence reads.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "ide/BuildRunner.h"
#include "ide/DecodedPage.h"
#include "ide/IdeSettings.h"

class QAction;
class QKeyEvent;
class QLabel;
class QListWidget;
class QMenu;
class QTimer;

namespace vexmar {

class TSymbolTable;
struct TSymbol;
class TSyntaxEdit;
class TVexmarLexer;
struct TIdeServices;
struct TSearchSpec;

inline constexpr const char* kSourceFilter = "Pascal File (*.pas)|*.pas|Text File (*.txt)|*.txt";
inline constexpr int kTooltipDuration = 4000;

class TfrmEdit : public QWidget, public IBuildEditor {
    // The code intelligence, the search commands and the context menu live in EditIntel.cpp.
    Q_OBJECT

public:
    // A new, empty, untitled source: "Untitled" + number + ".pas".
    TfrmEdit(const TIdeServices& services, int untitledNumber, QWidget* parent = nullptr);
    ~TfrmEdit() override;

    TSyntaxEdit* Memo = nullptr;
    // The file a decoded text came from, and whether the text rebuilds it.
    TDecodedPage Decoded;

    // The Open dialog for sources, with its directory memory; empty when cancelled.
    static std::string AskSourceFile(const TIdeServices& services, QWidget* parent);
    // Loads a file (an empty name asks with the Open dialog); true when loaded.
    bool Load(const std::string& name, bool addToRecent);
    // Writes the text to its file, or asks for one (Save As) when the source
    // has none yet. A failed write keeps the text modified and says why.
    bool Save() override;
    bool SaveAs();
    // The save prompt before closing: true when the page may close.
    bool CanClose();
    // Text that exists only in the editor under a name of its own (a decoded file).
    void SetUnsavedText(const std::string& fileName, const std::string& text);

    std::string FileName() const override { return fileName_; }
    std::string Caption() const;
    bool HasFile() const { return hasFile_; }
    std::string Text() const override;
    void SetText(const std::string& text);
    bool Modified() const;
    void SetModified(bool modified);
    int CaretLine() const;
    int CaretColumn() const;
    std::string WordAtCaret() const;

    // What the Edit menu and the context menu enable.
    bool CanUndo() const;
    bool HasSelection() const;

    // Build steps.
    bool AutoSave() const override { return settings_.AutoSave; }
    void ClearErrorLine() override;
    void ShowErrorLine(int line) override;
    void SetSymbols(std::unique_ptr<TSymbolTable> symbols, const std::vector<std::string>& searchPath) override;
    const TSymbolTable* Symbols() const { return symbols_.get(); }
    const std::vector<std::string>& SearchPath() const { return searchPath_; }
    const TEditorSettings& Settings() const { return settings_; }

    // ---- Code intelligence ----
    QMenu* PopupMenu1 = nullptr;
    QListWidget* lbCodeHelp = nullptr;  // the string pick list
    QTimer* Timer1 = nullptr;           // the refresh after typing stops (off unless chosen)
    QPointer<QLabel> HintWindow;        // the parameter hint

    // Takes the snapshot by a quiet compile of the text (not for "IFF" texts).
    void BackgroundScan();
    const TSymbol* SymbolAtCaret() const;
    // Caret to the declaration, opening its file through the main window.
    void FindDeclaration();
    void GotoDeclaration(const TSymbol& symbol);
    void OpenFileAtCursor();
    void TopicSearch();
    void CompleteWordAtCursor();
    void ShowParamHint();
    void CloseParamHint();
    // Closes the parameter and hover hints: on every jump, compile, tab
    // switch and loss of focus, so that no hint floats away from its line.
    void CloseHints();
    void ShowStringPickList();
    void InsertAtCaret(const std::string& text);
    // The symbol list window on this editor (modal).
    void ShowSymbolList(int filter, const std::string& searchText);
    // Enabling, captions and visibility of the context menu items.
    void UpdateContextMenu();
    // The hover hint for the word at a document position.
    void HoverAt(long position);

    void Find();
    void Replace();
    void SearchAgain();
    void GotoLine();

    // ---- Habits of today's editors (EditHabits.cpp) ----
    static constexpr int kBlockIndicator = 9;
    // Marks the partner of the block word at the caret ("begin" ... "end").
    void MarkBlockPair();

    // Caret to column 1 of the line, with topLine shown at the top.
    void ShowLine(int line, int topLine);

signals:
    void CaptionChanged();
    // A compile or a background scan replaced the symbol snapshot.
    void SymbolsChanged();
    // ---- What the page asks of the window that holds it ----
    // A load added the file to the recent files.
    void RecentFileAdded(const std::string& fileName);
    // The caret is about to move far: its place is a jump to come back to.
    void JumpStarting();
    void CloseRequested();
    void OpenRequested(const std::string& fileName);
    // Find Declaration in another file: open it and show the line.
    void DeclarationRequested(const std::string& fileName, int line, int topLine);
    void HelpPageRequested(const std::string& page);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetFileName(const std::string& name);
    bool WriteTo(const std::string& name);
    std::string DirLoad() const;
    void StoreDirLoad(const std::string& fileName) const;

    const TIdeServices& services_;
    std::string fileName_;
    bool hasFile_ = false;
    TEditorSettings settings_;
    std::unique_ptr<TVexmarLexer> highlighter_;
    std::unique_ptr<TSymbolTable> symbols_;
    std::vector<std::string> searchPath_;
    // The context menu items whose state or caption follows the caret.
    struct TContextActions {
        QAction* FindDeclaration = nullptr;
        QAction* FindDeclarationSeparator = nullptr;
        QAction* TopicSearch = nullptr;
        QAction* Undo = nullptr;
        QAction* Cut = nullptr;
        QAction* Copy = nullptr;
        QAction* Delete = nullptr;
    } context_;

    void CreateIntelligence();
    void SetUpHabits();
    bool MemoKey(QKeyEvent* key);
    bool PickListKey(QKeyEvent* key);
    void OpenFind(bool replace);
    bool RunSearch(bool again);
    bool hoverOn_ = true;
    std::unique_ptr<TSearchSpec> search_;  // the last find or replace
};

}  // namespace vexmar
