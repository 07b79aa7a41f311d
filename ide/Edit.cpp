/*
 * Runs one editor page: the control and its lexer, loading and saving the text through the shared
 * dialogs, the modified flag, the error-line mark and the symbol snapshot. Load, SaveAs and
 * SetUnsavedText set hasFile_, which decides whether Save writes in place or asks for a name. The
 * Open and Save dialogs remember their directory in the settings file. Compiles reach the page
 * through the IBuildEditor overrides.
 */
#include "ide/Edit.h"

#include <QFontDatabase>
#include <QVBoxLayout>

#include "compiler/SymbolTable.h"
#include "editor/SyntaxEdit.h"
#include "ide/IdeRules.h"
#include "ide/PageRules.h"
#include "ide/SearchDialogs.h"
#include "ide/Services.h"
#include "ide/VexmarLexer.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"

namespace vexmar {
namespace {

// The family when installed, else the system's fixed-pitch font.
QFont FontOrFixed(const QString& family, int points) {
    if (QFontDatabase::families().contains(family, Qt::CaseInsensitive)) return QFont(family, points);
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSize(points);
    return f;
}

void SetUpControl(TSyntaxEdit& m, TVexmarLexer& lexer) {
    m.setLexer(&lexer);
    m.setMarginType(0, QsciScintilla::NumberMargin);
    m.setMarginLineNumbers(0, true);
    m.setMarginWidth(0, 30);
    m.setMarginsFont(FontOrFixed(QStringLiteral("Terminal"), 8));
    m.setEdgeMode(QsciScintilla::EdgeLine);
    m.setEdgeColumn(256);
    m.setAutoIndent(true);
    m.setTabIndents(true);
    m.setToolTipDuration(kTooltipDuration);
}

// Wide enough for the largest line number of the page, whole.
void FitLineNumberMargin(TSyntaxEdit& m) {
    // SCI_TEXTWIDTH gives the pixel width of "9" in the line-number style. The margin is reset
    // only when the width changes, so most linesChanged signals leave it alone.
    int digit = static_cast<int>(
        m.SendScintilla(QsciScintilla::SCI_TEXTWIDTH, static_cast<unsigned long>(QsciScintilla::STYLE_LINENUMBER), "9"));
    int width = LineNumberMarginWidth(m.lines(), digit);
    if (m.marginWidth(0) != width) m.setMarginWidth(0, width);
}

}  // namespace

TfrmEdit::TfrmEdit(const TIdeServices& services, int untitledNumber, QWidget* parent)
    : QWidget(parent), services_(services) {
    setObjectName(QStringLiteral("frmEdit"));
    Memo = new TSyntaxEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo);
    setFocusProxy(Memo);

    fileName_ = UntitledName(untitledNumber);
    // Settings must be read before CreateIntelligence, which reads RefreshWhileTyping and
    // DisableIntelligence from them once.
    settings_ = ReadEditorSettings(TIniFile(services_.SettingsFile));
    highlighter_ = std::make_unique<TVexmarLexer>(FontOrFixed(QStringLiteral("Courier New"), 10));
    SetUpControl(*Memo, *highlighter_);
    connect(Memo, &QsciScintilla::linesChanged, this, [this] { FitLineNumberMargin(*Memo); });
    // A name with a directory part puts that directory first in the search path; the program's
    // lib/ directory always follows.
    if (const std::string dir = ExtractFilePath(fileName_); !dir.empty()) searchPath_.push_back(dir);
    searchPath_.push_back(services_.ProgramDir + "lib/");
    CreateIntelligence();
    SetUpHabits();
}

// highlighter_ is destroyed after this body but before the QWidget base deletes Memo, so Memo must
// drop its pointer to the lexer first.
TfrmEdit::~TfrmEdit() { Memo->setLexer(nullptr); }

std::string TfrmEdit::Caption() const { return ExtractFileName(fileName_); }

void TfrmEdit::SetFileName(const std::string& name) {
    fileName_ = name;
    emit CaptionChanged();
}

namespace {

std::string ReadDirLoad(const TIdeServices& services) {
    return TIniFile(services.SettingsFile).ReadString(ini::kEditor, "DirLoad", "");
}

void WriteDirLoad(const TIdeServices& services, const std::string& fileName) {
    try {
        TIniFile f(services.SettingsFile);
        f.WriteString(ini::kEditor, "DirLoad", ExtractFilePath(fileName));
        f.UpdateFile();
    } catch (const std::exception&) {
        // The directory memory is a convenience; an unwritable settings file
        // must not fail the load or save.
    }
}

}  // namespace

std::string TfrmEdit::DirLoad() const { return ReadDirLoad(services_); }

void TfrmEdit::StoreDirLoad(const std::string& fileName) const { WriteDirLoad(services_, fileName); }

std::string TfrmEdit::AskSourceFile(const TIdeServices& services, QWidget* parent) {
    std::vector<std::string> chosen =
        services.Dialogs.OpenFiles(parent, {kSourceFilter, ".pas", ReadDirLoad(services), "", false});
    if (chosen.empty()) return {};
    WriteDirLoad(services, chosen.front());
    return chosen.front();
}

bool TfrmEdit::Load(const std::string& name, bool addToRecent) {
    // An empty name opens the dialog; cancelling it returns false and leaves the page unchanged.
    std::string file = name.empty() ? AskSourceFile(services_, this) : name;
    if (file.empty()) return false;
    std::optional<std::string> found = ResolveExisting(file);
    // A file that cannot be found returns false without a message; only a failed read shows an
    // error.
    if (!found || !FileExists(*found)) return false;
    std::string bytes;
    try {
        bytes = ReadFileBytes(*found);
    } catch (const std::exception& e) {
        services_.Dialogs.ShowError(this, e.what());
        return false;
    }
    std::string full = FullFileName(*found, CurrentDir());
    SetFileName(full);
    hasFile_ = true;
    // The text is set before SetModified(false), so the load itself does not count as an edit.
    Memo->SetTextBytes(bytes);
    SetModified(false);
    if (addToRecent) emit RecentFileAdded(full);
    // Refreshes the symbol snapshot for the new text; BackgroundScan skips texts that begin with
    // "IFF".
    BackgroundScan();
    return true;
}

bool TfrmEdit::WriteTo(const std::string& name) {
    try {
        WriteFileAtomic(name, Text());
    } catch (const std::exception& e) {
        services_.Dialogs.ShowError(this, "Could not save " + name + ": " + e.what());
        return false;
    }
    // The flag clears only after a successful write. A failure returns false with the text still
    // modified, so CanClose keeps the page open.
    SetModified(false);
    return true;
}

bool TfrmEdit::Save() {
    // A source that has no file of its own (untitled, decoded) always asks for
    // one, so that it never overwrites a file that happens to share its name.
    if (!hasFile_ || !FileExists(fileName_)) return SaveAs();
    return WriteTo(fileName_);
}

bool TfrmEdit::SaveAs() {
    std::string name = services_.Dialogs.SaveFile(this, {kSourceFilter, ".pas", DirLoad(), Caption(), false});
    if (name.empty()) return false;
    name = FullFileName(name, CurrentDir());
    // A failed write leaves the name, hasFile_ and the directory memory as they were.
    if (!WriteTo(name)) return false;
    hasFile_ = true;  // before the caption changes: a decoded page loses its mark
    SetFileName(name);
    StoreDirLoad(name);
    return true;
}

bool TfrmEdit::CanClose() {
    if (!Modified()) return true;
    // Yes closes only when the save succeeds, or the Save As it may turn into; Cancel falls
    // through to false.
    switch (services_.Dialogs.AskSave(this, SavePromptText(fileName_))) {
        case TSaveAnswer::Yes: return Save();
        case TSaveAnswer::No: return true;
        case TSaveAnswer::Cancel: break;
    }
    return false;
}

// With hasFile_ false, the next Save asks for a name. The modified mark makes CanClose prompt
// before the text can be lost.
void TfrmEdit::SetUnsavedText(const std::string& fileName, const std::string& text) {
    SetFileName(fileName);
    hasFile_ = false;
    SetText(text);
    SetModified(true);
}

std::string TfrmEdit::Text() const { return Memo->TextBytes(); }

void TfrmEdit::SetText(const std::string& text) { Memo->SetTextBytes(text); }

bool TfrmEdit::Modified() const { return Memo->isModified(); }

void TfrmEdit::SetModified(bool modified) {
    if (modified) {
        // The control only knows "changed since the save point": put the save
        // point out of reach by inserting and removing nothing visible.
        Memo->SendScintilla(QsciScintilla::SCI_BEGINUNDOACTION);
        // Afterwards the text is the same, but the save point now lies behind two edits, so
        // isModified reports true.
        Memo->SendScintilla(QsciScintilla::SCI_INSERTTEXT, 0UL, " ");
        Memo->SendScintilla(QsciScintilla::SCI_DELETERANGE, 0UL, 1L);
        Memo->SendScintilla(QsciScintilla::SCI_ENDUNDOACTION);
    } else {
        Memo->setModified(false);
    }
}

int TfrmEdit::CaretLine() const { return Memo->CaretLine(); }
int TfrmEdit::CaretColumn() const { return Memo->CaretColumn(); }
std::string TfrmEdit::WordAtCaret() const { return Memo->WordAtCaret().toStdString(); }

bool TfrmEdit::CanUndo() const { return Memo->isUndoAvailable(); }
bool TfrmEdit::HasSelection() const { return Memo->hasSelectedText(); }

void TfrmEdit::ClearErrorLine() { Memo->ClearErrorLine(); }

void TfrmEdit::ShowErrorLine(int line) {
    CloseHints();
    // Emitted before the caret moves, so the window can record the old place.
    emit JumpStarting();
    ShowLine(line, line - 5);
    Memo->MarkErrorLine(line);
}

void TfrmEdit::ShowLine(int line, int topLine) {
    Memo->SetCaret(line, 1);
    Memo->SetTopLine(topLine);
}

void TfrmEdit::SetSymbols(std::unique_ptr<TSymbolTable> symbols, const std::vector<std::string>& searchPath) {
    symbols_ = std::move(symbols);
    searchPath_ = searchPath;
    emit SymbolsChanged();
}

}  // namespace vexmar
