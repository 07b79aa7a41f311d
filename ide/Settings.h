// The settings dialog: pages "General", "Compiler", "Plugins", "Editor" and
// "Iff Decoder". It shows the settings file's values (with the dialog's own
// defaults) and writes them all back on Apply.
#pragma once

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

#include "decoder/decoders.h"
#include "ide/IdeSettings.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace vexmar {

// The library file names (no directory) of the program directory's "*.so" files.
std::vector<std::string> PluginFiles(const std::string& programDir);

class TfrmSettings : public QDialog {
    Q_OBJECT

public:
    // `decoders` receives the special decoder flags on Apply; `applied` is
    // called after the file was written, with the values written.
    TfrmSettings(std::string settingsFile, const std::string& programDir, TSpecialDecoders& decoders,
                 std::function<void(const TSettingsValues&)> applied, QWidget* parent = nullptr);

    QTabWidget* Pages = nullptr;
    QLineEdit* edSoPath = nullptr;
    QPushButton* btnBrowse = nullptr;
    QLineEdit* edMaxDecodeSize = nullptr;
    QCheckBox* cbDisableIntelligence = nullptr;
    QCheckBox* cbDisableParamHint = nullptr;
    QCheckBox* cbAutoSave = nullptr;
    QCheckBox* cbRefreshSymbols = nullptr;
    QCheckBox* cbSeparateThread = nullptr;
    QCheckBox* cbDecodeExactly = nullptr;
    QCheckBox* cbSeparateProcess = nullptr;
    QButtonGroup* rgMessages = nullptr;
    QCheckBox* cbHaltOnError = nullptr;
    QCheckBox* cbOptimizer = nullptr;
    QCheckBox* cbFastScanner = nullptr;
    QListWidget* lbPlugins = nullptr;
    QListWidget* lbDecoders = nullptr;
    QPushButton* btnApply = nullptr;
    QPushButton* btnCancel = nullptr;

    // Reports a settings file that could not be written.
    std::function<void(const std::string& message)> OnError;

    // What the controls show now.
    TSettingsValues Values() const;
    void Apply();

private:
    QWidget* GeneralPage();
    QWidget* CompilerPage();
    QWidget* PluginsPage();
    QWidget* EditorPage();
    QWidget* DecoderPage();
    void Show(const TSettingsValues& v);
    void IntelligenceToggled(bool disabled);
    void Browse();

    std::string settingsFile_;
    TSpecialDecoders& decoders_;
    std::function<void(const TSettingsValues&)> applied_;
};

}  // namespace vexmar
