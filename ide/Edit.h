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
    // Called with each file that a load adds to the recent files.
    std::function<void(const std::string&)> OnAddRecent;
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
    void SetSymbols(std::unique_ptr<TSymbolTable> symbols, const std::string& searchPathText) override;
    const TSymbolTable* Symbols() const { return symbols_.get(); }
    const std::string& SearchPathText() const { return searchPathText_; }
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

signals:
    void CaptionChanged();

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
    std::string searchPathText_;

    void CreateIntelligence();
    bool MemoKey(QKeyEvent* key);
    bool PickListKey(QKeyEvent* key);
    void OpenFind(bool replace);
    bool RunSearch(bool again);
    bool hoverOn_ = true;
    std::unique_ptr<TSearchSpec> search_;  // the last find or replace
};

}  // namespace vexmar
