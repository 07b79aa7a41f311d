/*
 * Supplies the Qt implementations of the IDE's dialog and service hooks. Prepare sets the filter,
 * the suffix, the start directory and the preset name for both file dialogs, which then differ
 * only in accept mode and file mode. StandardDialogs bundles them with the message boxes into a
 * TIdeDialogs. StandardServices joins that with the core's build steps, decoder and extension
 * loader and with the settings and program locations.
 */
#include "ide/Services.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

#include "ide/CoreBackend.h"
#include "ide/IdeRules.h"
#include "ide/IdeSettings.h"
#include "ide/ext_handler.h"
#include "platform/Paths.h"
#include "platform/Registry.h"

namespace vexmar {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

void Prepare(QFileDialog& d, const TFileDialogSpec& spec) {
    d.setNameFilter(Q(QtFileFilter(spec.Filter)));
    // The leading dot of DefaultExt is dropped: ".pas" becomes "pas", while "pas" and an empty
    // string pass unchanged.
    d.setDefaultSuffix(Q(spec.DefaultExt.empty() || spec.DefaultExt[0] != '.' ? spec.DefaultExt
                                                                               : spec.DefaultExt.substr(1)));
    if (!spec.InitialDir.empty()) d.setDirectory(Q(spec.InitialDir));
    if (!spec.FileName.empty()) d.selectFile(Q(spec.FileName));
}

std::vector<std::string> OpenFiles(QWidget* parent, const TFileDialogSpec& spec) {
    QFileDialog d(parent);
    Prepare(d, spec);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    // Multiple chooses between picking several existing files and exactly one.
    d.setFileMode(spec.Multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    std::vector<std::string> out;
    if (d.exec() == QDialog::Accepted)
        for (const QString& f : d.selectedFiles()) out.push_back(f.toStdString());
    return out;
}

std::string SaveFile(QWidget* parent, const TFileDialogSpec& spec) {
    QFileDialog d(parent);
    Prepare(d, spec);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setOption(QFileDialog::DontConfirmOverwrite);  // an existing file is replaced without asking
    // selectedFiles is checked before front(), so a cancel and an empty selection both return an
    // empty name.
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return {};
    return d.selectedFiles().front().toStdString();
}

TSaveAnswer AskSave(QWidget* parent, const std::string& question) {
    auto b = QMessageBox::question(parent, QStringLiteral("Confirm"), Q(question),
                                   QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    // Yes is the default button; any result that is neither Yes nor No is reported as Cancel.
    return b == QMessageBox::Yes ? TSaveAnswer::Yes : b == QMessageBox::No ? TSaveAnswer::No : TSaveAnswer::Cancel;
}

}  // namespace

TIdeDialogs StandardDialogs() {
    TIdeDialogs d;
    d.OpenFiles = OpenFiles;
    d.SaveFile = SaveFile;
    d.AskSave = AskSave;
    d.Confirm = [](QWidget* parent, const std::string& question) {
        return QMessageBox::question(parent, QStringLiteral("Confirm"), Q(question), QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };
    d.ShowError = [](QWidget* parent, const std::string& message) {
        QMessageBox::critical(parent, QStringLiteral("Error"), Q(message));
    };
    d.ShowInfo = [](QWidget* parent, const std::string& title, const std::string& text) {
        QMessageBox::information(parent, Q(title), Q(text));
    };
    // Returns the dialog's own result code, such as QDialog::Accepted, so callers compare it as
    // they would exec's.
    d.Exec = [](QDialog* dialog) { return dialog->exec(); };
    d.OpenWebAddress = [](const std::string& address) { return ShellOpen(address); };
    return d;
}

TIdeServices StandardServices() {
    TIdeServices s;
    s.Dialogs = StandardDialogs();
    s.Build = CoreBuildServices();
    s.Decode = DecodeIffForEditor;
    // ProgramDir is looked up again on each load, whereas SettingsFile and ProgramDir below are
    // captured once, when the services are built.
    s.LoadExtension = [](const std::string& name) { LoadExtension(name, ProgramDir()); };
    s.SettingsFile = SettingsFileName();
    s.ProgramDir = ProgramDir();
    return s;
}

}  // namespace vexmar
