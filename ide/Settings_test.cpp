/*
 * Tests the settings dialog with a fixture that provides the services, a scratch directory and
 * Setting for reading back the written file. The tests cover the defaults shown when there is no
 * settings file, the smart-hint coupling, what Apply writes and changes, that Cancel writes
 * nothing, the Plugins page label and that the tab bar fits the dialog.
 */
#include "ide/Settings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include "ide/WidgetTesting.h"
#include "scanner/Scanner.h"

namespace vexmar {
namespace {

using TSettingsDialog = TIdeTest;

TEST_F(TSettingsDialog, ShowsItsOwnDefaultsAndAppliesWhatItShows) {
    ::unlink(services.SettingsFile.c_str());
    dir.Write("prog/b.so", "");
    dir.Write("prog/a.so", "");
    // readme.txt must not be listed: only the two .so files count, and a.so comes first although
    // it was written second.
    dir.Write("prog/readme.txt", "");
    TSpecialDecoders decoders;
    std::string applied;
    TfrmSettings d(services.SettingsFile, dir.Path() + "prog/", decoders,
                   [&](const TSettingsValues& v) { applied = v.MaxDecodeSize; });
    std::vector<std::string> pages;
    for (int i = 0; i < d.Pages->count(); ++i) pages.push_back(d.Pages->tabText(i).toStdString());
    EXPECT_EQ(pages, (std::vector<std::string>{"General", "Compiler", "Plugins", "Editor", "Iff Decoder"}));
    EXPECT_TRUE(d.cbOptimizer->isChecked());
    EXPECT_EQ(d.rgMessages->checkedId(), 0);
    EXPECT_TRUE(d.cbHaltOnError->isChecked());
    EXPECT_EQ(d.edMaxDecodeSize->text().toStdString(), "1024");
    ASSERT_EQ(d.lbPlugins->count(), 2);
    EXPECT_EQ(d.lbPlugins->item(0)->text().toStdString(), "a.so");
    ASSERT_EQ(d.lbDecoders->count(), static_cast<int>(TSpecialDecoders::Names().size()));
    EXPECT_EQ(d.lbDecoders->item(0)->checkState(), Qt::Checked);
    EXPECT_FALSE(d.cbSeparateProcess->isVisibleTo(&d));
    EXPECT_EQ(d.cbDecodeExactly->text().toStdString(), "Decode exactly");
    EXPECT_FALSE(d.cbDecodeExactly->isChecked());

    d.cbDisableIntelligence->setChecked(true);
    EXPECT_TRUE(d.cbDisableParamHint->isChecked());
    EXPECT_FALSE(d.cbDisableParamHint->isEnabled());
    d.cbDisableIntelligence->setChecked(false);
    EXPECT_TRUE(d.cbDisableParamHint->isEnabled());

    d.cbFastScanner->setChecked(true);
    d.cbDecodeExactly->setChecked(true);
    d.lbPlugins->item(1)->setCheckState(Qt::Checked);
    d.lbDecoders->item(4)->setCheckState(Qt::Unchecked);
    d.edMaxDecodeSize->setText(QStringLiteral("big"));
    // The scanner class is reset before the click so that Fast can only come from Apply, and reset
    // again afterwards so later tests start from Standard.
    SetScannerClass(TScannerClass::Standard);
    d.btnApply->click();
    EXPECT_EQ(ScannerClass(), TScannerClass::Fast);
    SetScannerClass(TScannerClass::Standard);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // The callback receives the text "big" as shown, while the file is expected to keep
    // maxdecodesize at 1024.
    EXPECT_EQ(applied, "big");
    EXPECT_FALSE(decoders.Enabled(std::size_t{4}));
    EXPECT_EQ(Setting("compiler", "optimization"), "1");
    EXPECT_EQ(Setting("compiler", "verbosity"), "0");
    EXPECT_EQ(Setting("iffd", "maxdecodesize"), "1024");
    EXPECT_EQ(Setting("iffd", "DecodeExactly"), "1");
    EXPECT_EQ(Setting("iffd", TSpecialDecoders::Names()[4]), "0");
    EXPECT_EQ(Setting("autoloadext", "b.so"), "1");
    EXPECT_EQ(Setting("autoloadext", "a.so"), "<none>");
}

TEST_F(TSettingsDialog, CancelWritesNothing) {
    TSpecialDecoders decoders;
    TfrmSettings d(services.SettingsFile, dir.Path(), decoders, nullptr);
    d.cbAutoSave->setChecked(true);
    d.btnCancel->click();
    EXPECT_EQ(Setting("editor", "autosave"), "<none>");
}

TEST_F(TSettingsDialog, PluginsPageExplainsItsList) {
    TSpecialDecoders decoders;
    TfrmSettings d(services.SettingsFile, dir.Path() + "prog/", decoders, nullptr);
    auto* text = d.findChild<QLabel*>(QStringLiteral("lblPlugins"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text().toStdString(), "Select which plugins you want to load automatically at the start of Vexmar.");
    // The label and the plugin list share one parent, so the text appears on the Plugins page
    // itself.
    EXPECT_EQ(text->parentWidget(), d.lbPlugins->parentWidget());
}
TEST_F(TSettingsDialog, EveryPageTabFitsTheDialog) {
    TSpecialDecoders decoders;
    TfrmSettings d(services.SettingsFile, dir.Path() + "prog/", decoders, nullptr);
    // Shown first so that the tab bar has real geometry when the tab rectangles are compared.
    d.show();
    QTabBar* bar = d.Pages->tabBar();
    for (int i = 0; i < bar->count(); ++i)
        EXPECT_TRUE(bar->rect().contains(bar->tabRect(i))) << d.Pages->tabText(i).toStdString();
    EXPECT_GE(d.width(), bar->sizeHint().width());
}

}  // namespace
}  // namespace vexmar
