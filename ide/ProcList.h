// The symbol list window "Symbol Browser": the symbols of one editor's
// snapshot as a sorted table, filtered by category and by a search text,
// with Goto (to the declaration) and Insert (into the editor).
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>

class QCheckBox;
class QLineEdit;
class QToolButton;
class QTreeWidget;

namespace vexmar {

class TfrmEdit;
struct TSymbol;

class TfrmProcList : public QDialog {
    Q_OBJECT

public:
    // Restores the placement from section "frmProcList"; Filter is 15.
    TfrmProcList(TfrmEdit* editor, std::string settingsFile);
    // Writes the placement and `proclist`/`HideWCP`.
    ~TfrmProcList() override;

    TfrmEdit* Editor;
    std::uint8_t Filter = 15;

    QLineEdit* edtMethods = nullptr;
    QToolButton* sbGoto = nullptr;
    QToolButton* sbInsert = nullptr;
    QToolButton* btnConsts = nullptr;
    QToolButton* btnVars = nullptr;
    QToolButton* btnFunctions = nullptr;
    QToolButton* btnObjects = nullptr;
    QCheckBox* chkHideWCP = nullptr;
    QTreeWidget* lvProcs = nullptr;

    // The opening command's choice, then the list filled.
    void Open(std::uint8_t filter, const std::string& searchText);
    void Fill();
    void Goto();
    void Insert();
    // The symbol of the selected row, or null.
    const TSymbol* Selected() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Toggle(std::uint8_t bit);
    // A click on a column header sorts by that column, a second click the
    // other way round; the header shows the order.
    void HeaderClicked(int column);
    void ApplySort();
    std::string settingsFile_;
    int sortColumn_ = -1;  // -1: the designed order, by caption
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

}  // namespace vexmar
