// The find dialog of the editor pages ("Find or replace text"), the search
// options it chooses and the search itself over the editor control.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vexmar {

class TSyntaxEdit;

// SearchOptions: one bit per choice of the dialog.
enum TSearchOption : std::uint16_t {
    soMatchCase = 1 << 0,
    soWholeWord = 1 << 1,
    soIgnoreNonSpacing = 1 << 2,
    soSpaceCompress = 1 << 3,
    soPrompt = 1 << 4,
    soRegex = 1 << 5,
    soBackward = 1 << 6,
    soEntireScope = 1 << 7,  // "From &home position"
    soSelectedOnly = 1 << 8,
    soReplace = 1 << 9,
    soReplaceAll = 1 << 10,
};

struct TSearchSpec {
    std::string Text;
    std::string ReplaceText;
    std::uint16_t Options = 0;
};

// Search Again repeats the search from the caret over the whole text.
inline std::uint16_t SearchAgainOptions(std::uint16_t options) {
    return options & ~(soEntireScope | soSelectedOnly | soReplaceAll);
}
std::string NoFurtherText(const std::string& text);  // the box after a failed search

class TfrmFind : public QDialog {
    Q_OBJECT

public:
    // Preset: the search text, whether it came from the selection, and the mode.
    TfrmFind(const std::string& text, bool fromSelection, bool replace, QWidget* parent = nullptr);

    QLineEdit* edSearch = nullptr;
    QLineEdit* edReplace = nullptr;
    QCheckBox* cbMatchCase = nullptr;
    QCheckBox* cbWholeWord = nullptr;
    QCheckBox* cbIgnoreNonSpacing = nullptr;
    QCheckBox* cbSpaceCompress = nullptr;
    QCheckBox* cbPrompt = nullptr;
    QCheckBox* cbRegex = nullptr;
    QRadioButton* rbSearchOnly = nullptr;
    QRadioButton* rbReplace = nullptr;
    QRadioButton* rbForward = nullptr;
    QRadioButton* rbBackward = nullptr;
    QRadioButton* rbFromCursor = nullptr;
    QRadioButton* rbFromHome = nullptr;
    QRadioButton* rbGlobal = nullptr;
    QRadioButton* rbSelected = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnReplaceAll = nullptr;
    QPushButton* btnCancel = nullptr;

    // The dialog's choices (with soReplaceAll after "Replace &all").
    TSearchSpec Spec() const;

private:
    bool replaceAll_ = false;
};

// Runs a search or replacement in the control; true when something was found.
// `ask` is asked before each replacement when soPrompt is set.
bool RunSearchIn(TSyntaxEdit& memo, const TSearchSpec& spec, const std::function<bool()>& ask = {});

}  // namespace vexmar
