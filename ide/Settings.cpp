/*
 * Builds the settings dialog and moves values between its controls and the settings file. The
 * constructor creates the five tab pages, and each page method stores its controls in the public
 * members. It then hands the file's values, with the plugin files, the decoder names and the
 * default game directory, to Show, and reads the key scheme separately. Apply collects the
 * controls through Values, writes the file, updates the decoder flags and the scanner class, calls
 * the applied callback and accepts. The pages must exist before Show and the key scheme read,
 * since both dereference the member pointers.
 */
#include "ide/Settings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "compiler/special_path.h"
#include "ide/KeySchemes.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "scanner/Scanner.h"

namespace vexmar {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Caption of the directory picker that Browse opens.
constexpr const char* kBrowseTitle =
    "Specify the root directory of your SO installation. That is the directory that contains the "
    "game\\, mission\\, etc... sub-directories.";

// Gives the box an object name so it can be found with findChild, and adds it to a layout that
// already belongs to a page, which becomes its parent.
QCheckBox* Check(const char* caption, QLayout* layout, const char* name) {
    auto* c = new QCheckBox(QString::fromLatin1(caption));
    c->setObjectName(QString::fromLatin1(name));
    layout->addWidget(c);
    return c;
}

QListWidget* TickList(QLayout* layout, const char* name) {
    auto* l = new QListWidget;
    l->setObjectName(QString::fromLatin1(name));
    layout->addWidget(l);
    return l;
}

// Replaces all items with one checkable item per entry, in the given order, ticked as the entry
// says.
void FillTicks(QListWidget* list, const TTicks& ticks) {
    list->clear();
    for (const auto& [name, ticked] : ticks) {
        auto* item = new QListWidgetItem(Q(name), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
}

// The inverse of FillTicks: item text and tick state in list order, so Apply writes back the same
// names that were shown.
TTicks ReadTicks(const QListWidget* list) {
    TTicks out;
    for (int i = 0; i < list->count(); ++i)
        out.emplace_back(list->item(i)->text().toStdString(), list->item(i)->checkState() == Qt::Checked);
    return out;
}

// The game's installation directory without its trailing slash, or empty.
std::string DefaultSoPath() {
    std::optional<std::string> dir = GameInstallDir(kSecretOpsKey);
    return dir ? ExcludeTrailingSlash(*dir) : std::string();
}

}  // namespace

std::vector<std::string> PluginFiles(const std::string& programDir) {
    std::vector<std::string> out;
    QDir dir(Q(programDir));
    // Only files matching "*.so" in this directory itself, sorted by name, as bare names: with
    // b.so, a.so and readme.txt present the result is {"a.so", "b.so"}.
    for (const QString& f : dir.entryList({QStringLiteral("*.so")}, QDir::Files, QDir::Name))
        out.push_back(f.toStdString());
    return out;
}

TfrmSettings::TfrmSettings(std::string settingsFile, const std::string& programDir, TSpecialDecoders& decoders,
                           std::function<void(const TSettingsValues&)> applied, QWidget* parent)
    : QDialog(parent), settingsFile_(std::move(settingsFile)), decoders_(decoders), applied_(std::move(applied)) {
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("Settings"));
    Pages = new QTabWidget(this);
    Pages->addTab(GeneralPage(), QStringLiteral("General"));
    Pages->addTab(CompilerPage(), QStringLiteral("Compiler"));
    Pages->addTab(PluginsPage(), QStringLiteral("Plugins"));
    Pages->addTab(EditorPage(), QStringLiteral("Editor"));
    Pages->addTab(DecoderPage(), QStringLiteral("Iff Decoder"));
    Pages->setUsesScrollButtons(false);  // every page's tab stays readable: the dialog fits them

    btnApply = new QPushButton(QStringLiteral("&Apply"));
    btnCancel = new QPushButton(QStringLiteral("&Cancel"));
    connect(btnApply, &QPushButton::clicked, this, &TfrmSettings::Apply);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnApply);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Pages);
    layout->addLayout(buttons);

    // Copies the decoder names into the vector form that ReadSettingsValues takes.
    std::vector<std::string> names(TSpecialDecoders::Names().begin(), TSpecialDecoders::Names().end());
    Show(ReadSettingsValues(TIniFile(settingsFile_), PluginFiles(programDir), names, DefaultSoPath()));
    // Runs after Show because cbKeyScheme exists only once EditorPage has run; the stored scheme's
    // enum value is used directly as the combo index.
    cbKeyScheme->setCurrentIndex(static_cast<int>(ReadKeyScheme(TIniFile(settingsFile_))));
}

QWidget* TfrmSettings::GeneralPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->addWidget(new QLabel(QStringLiteral("Root directory of the game installation:")));
    auto* row = new QHBoxLayout;
    edSoPath = new QLineEdit;
    edSoPath->setObjectName(QStringLiteral("edSoPath"));
    btnBrowse = new QPushButton(QStringLiteral("Browse..."));
    connect(btnBrowse, &QPushButton::clicked, this, &TfrmSettings::Browse);
    row->addWidget(edSoPath);
    row->addWidget(btnBrowse);
    v->addLayout(row);
    v->addStretch();
    return page;
}

QWidget* TfrmSettings::CompilerPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* box = new QGroupBox(QStringLiteral("Messages"));
    auto* bv = new QVBoxLayout(box);
    rgMessages = new QButtonGroup(this);
    // Button ids 0 to 3 follow the caption order and are the Verbosity values that Show and Values
    // exchange.
    const char* captions[] = {"&Errors only", "&Limited", "&Extensive", "&All"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(QString::fromLatin1(captions[i]));
        rgMessages->addButton(b, i);
        bv->addWidget(b);
    }
    v->addWidget(box);
    cbHaltOnError = Check("&Halt on errors", v, "cbHaltOnError");
    cbOptimizer = Check("Enable &Optimizer", v, "cbOptimizer");
    cbFastScanner = Check("Use Fast Scanner", v, "cbFastScanner");
    v->addStretch();
    return page;
}

QWidget* TfrmSettings::PluginsPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* text = new QLabel(QStringLiteral("Select which plugins you want to load automatically at the start of Vexmar."));
    text->setObjectName(QStringLiteral("lblPlugins"));
    text->setWordWrap(true);
    v->addWidget(text);
    lbPlugins = TickList(v, "lbPlugins");
    return page;
}

QWidget* TfrmSettings::EditorPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    cbDisableIntelligence = Check("disable smart &hints", v, "cbDisableIntelligence");
    cbDisableParamHint = Check("disable parameter &hints", v, "cbDisableParamHint");
    cbAutoSave = Check("&save before compile", v, "cbAutoSave");
    cbRefreshSymbols = Check("&refresh hints while typing", v, "cbRefreshSymbols");
    // Connected before Show runs, so loading the values already triggers the coupling.
    connect(cbDisableIntelligence, &QCheckBox::toggled, this, &TfrmSettings::IntelligenceToggled);
    auto* keys = new QHBoxLayout;
    auto* keysLabel = new QLabel(QStringLiteral("&Key scheme:"));
    cbKeyScheme = new QComboBox;
    cbKeyScheme->setObjectName(QStringLiteral("cbKeyScheme"));
    for (const std::string& caption : KeySchemeCaptions()) cbKeyScheme->addItem(Q(caption));
    keysLabel->setBuddy(cbKeyScheme);
    keys->addWidget(keysLabel);
    keys->addWidget(cbKeyScheme);
    keys->addStretch();
    v->addLayout(keys);
    v->addStretch();
    return page;
}

QWidget* TfrmSettings::DecoderPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Max. decode size:")));
    edMaxDecodeSize = new QLineEdit;
    edMaxDecodeSize->setObjectName(QStringLiteral("edMaxDecodeSize"));
    row->addWidget(edMaxDecodeSize);
    v->addLayout(row);
    cbSeparateThread = Check("Decode in separate thread", v, "cbSeparateThread");
    cbSeparateProcess = Check("Decode in separate process", v, "cbSeparateProcess");
    // The box exists but stays hidden, and neither Show nor Values touches it.
    cbSeparateProcess->setVisible(false);
    cbDecodeExactly = Check("Decode exactly", v, "cbDecodeExactly");
    lbDecoders = TickList(v, "lbDecoders");
    return page;
}

void TfrmSettings::Show(const TSettingsValues& v) {
    edSoPath->setText(Q(v.SoPath));
    edMaxDecodeSize->setText(Q(v.MaxDecodeSize));
    cbDisableIntelligence->setChecked(v.DisableIntelligence);
    cbDisableParamHint->setChecked(v.DisableParamHint);
    IntelligenceToggled(v.DisableIntelligence);
    cbAutoSave->setChecked(v.AutoSave);
    cbRefreshSymbols->setChecked(v.RefreshWhileTyping);
    cbSeparateThread->setChecked(v.UseSeparateThread);
    cbDecodeExactly->setChecked(v.DecodeExactly);
    // A Verbosity outside 0 to 3 matches no button and leaves none checked; Values then reads this
    // back as 0.
    if (QAbstractButton* b = rgMessages->button(v.Verbosity)) b->setChecked(true);
    cbHaltOnError->setChecked(v.HaltOnError);
    cbOptimizer->setChecked(v.Optimization);
    cbFastScanner->setChecked(v.FastScanner);
    FillTicks(lbPlugins, v.Plugins);
    FillTicks(lbDecoders, v.Decoders);
}

// Disabling smart hints ticks and greys out the parameter-hint box; enabling them again only
// re-enables the box and leaves it ticked.
void TfrmSettings::IntelligenceToggled(bool disabled) {
    if (disabled) cbDisableParamHint->setChecked(true);
    cbDisableParamHint->setEnabled(!disabled);
}

TSettingsValues TfrmSettings::Values() const {
    TSettingsValues v;
    v.SoPath = edSoPath->text().toStdString();
    v.MaxDecodeSize = edMaxDecodeSize->text().toStdString();
    v.DisableIntelligence = cbDisableIntelligence->isChecked();
    v.DisableParamHint = cbDisableParamHint->isChecked();
    v.AutoSave = cbAutoSave->isChecked();
    v.RefreshWhileTyping = cbRefreshSymbols->isChecked();
    v.UseSeparateThread = cbSeparateThread->isChecked();
    v.DecodeExactly = cbDecodeExactly->isChecked();
    // checkedId is -1 when no button is checked, and that becomes 0, the "Errors only" level.
    v.Verbosity = std::max(0, rgMessages->checkedId());
    v.HaltOnError = cbHaltOnError->isChecked();
    v.Optimization = cbOptimizer->isChecked();
    v.FastScanner = cbFastScanner->isChecked();
    v.Plugins = ReadTicks(lbPlugins);
    v.Decoders = ReadTicks(lbDecoders);
    return v;
}

void TfrmSettings::Apply() {
    TSettingsValues v = Values();
    try {
        TIniFile f(settingsFile_);
        WriteSettingsValues(f, v);
        // Combo index 1 is stored as Common; every other index, including -1 for no selection, is
        // stored as Designed.
        WriteKeyScheme(f, cbKeyScheme->currentIndex() == 1 ? TKeyScheme::Common : TKeyScheme::Designed);
        f.UpdateFile();
    } catch (const std::exception& e) {
        if (OnError) OnError(e.what());
    }
    // Each decoder is switched by its name, in the order the list shows.
    for (const auto& [name, ticked] : v.Decoders) decoders_.SetEnabled(name, ticked);
    SetScannerClass(v.FastScanner ? TScannerClass::Fast : TScannerClass::Standard);
    // applied_ may be empty, as the constructor accepts nullptr, hence the check.
    if (applied_) applied_(v);
    accept();
}

void TfrmSettings::Browse() {
    QString dir = QFileDialog::getExistingDirectory(this, QString::fromLatin1(kBrowseTitle), edSoPath->text(),
                                                    QFileDialog::ShowDirsOnly);
    // The picker starts at the field's current text; an empty result means it was cancelled, so
    // the field keeps its text.
    if (!dir.isEmpty()) edSoPath->setText(dir);
}

}  // namespace vexmar
