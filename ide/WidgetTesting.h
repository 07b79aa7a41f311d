// A main window for tests: its settings, configuration store and files in a
// scratch directory, its dialogs answered from queues, the core's real
// compilers and decoder behind it.
#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "ide/Edit.h"
#include "ide/Main.h"
#include "ide/ToolWindows.h"
#include "platform/IniFile.h"
#include "platform/TestDir.h"

namespace vexmar {

// A fixture that builds a TfrmMain from services whose dialog hooks are lambdas that take queued
// answers and record what was asked. Tests fill the queues, call Start, and inspect errors,
// prompts and output lines.
class TIdeTest : public ::testing::Test {
protected:
    TTestDir dir;
    // Copied from StandardServices, then changed in SetUp; Start passes it to the window as it is
    // at that moment.
    TIdeServices services = StandardServices();
    // Each queue answers one dialog per entry; an empty queue gives no files, "" or Cancel.
    std::deque<std::vector<std::string>> openAnswers;  // next Open dialog choices
    std::deque<std::string> saveAnswers;                // next Save As choices ("" cancels)
    std::deque<TSaveAnswer> promptAnswers;              // next save prompt answers
    // errors also receives info texts, prefixed "info: "; prompts gets the questions of both save
    // prompts and confirmations.
    std::vector<std::string> errors, prompts, webAddresses;
    std::vector<TFileDialogSpec> openSpecs;
    // Rejects every dialog unless a test replaces it before the dialog runs.
    std::function<int(QDialog*)> execDialog = [](QDialog*) { return int(QDialog::Rejected); };
    std::unique_ptr<TfrmMain> main;

    void SetUp() override {
        // The earlier value is kept so that TearDown can restore it.
        if (const char* c = std::getenv("VEXMAR_CONFIG_DIR")) oldConfig_ = c;
        ::setenv("VEXMAR_CONFIG_DIR", (dir.Path() + "config").c_str(), 1);
        // The settings file and program directory lie in the scratch directory, so the setting
        // written next goes there.
        services.SettingsFile = dir.Path() + "config/vexmar.ini";
        services.ProgramDir = dir.Path() + "prog/";
        WriteSetting("main", "sopath", "/games/so");
        TIdeDialogs& d = services.Dialogs;
        d.OpenFiles = [this](QWidget*, const TFileDialogSpec& spec) {
            openSpecs.push_back(spec);
            return Next(openAnswers, std::vector<std::string>{});
        };
        d.SaveFile = [this](QWidget*, const TFileDialogSpec&) { return Next(saveAnswers, std::string()); };
        d.AskSave = [this](QWidget*, const std::string& q) {
            prompts.push_back(q);
            return Next(promptAnswers, TSaveAnswer::Cancel);
        };
        d.Confirm = [this](QWidget*, const std::string& q) {
            prompts.push_back(q);
            // Shares the queue with AskSave; only Yes confirms, and an empty queue gives Cancel,
            // that is false.
            return Next(promptAnswers, TSaveAnswer::Cancel) == TSaveAnswer::Yes;
        };
        d.ShowError = [this](QWidget*, const std::string& m) { errors.push_back(m); };
        d.ShowInfo = [this](QWidget*, const std::string&, const std::string& t) { errors.push_back("info: " + t); };
        d.Exec = [this](QDialog* dialog) { return execDialog(dialog); };
        // The comma operator records the address and then returns true.
        d.OpenWebAddress = [this](const std::string& a) { return webAddresses.push_back(a), true; };
    }

    void TearDown() override {
        main.reset();
        // The window goes first, then deferred deletions are run so that widgets scheduled with
        // deleteLater are gone before the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // An empty saved value stands for "was not set", so the variable is removed.
        if (oldConfig_.empty()) ::unsetenv("VEXMAR_CONFIG_DIR");
        else ::setenv("VEXMAR_CONFIG_DIR", oldConfig_.c_str(), 1);
    }

    void WriteSetting(const std::string& section, const std::string& key, const std::string& value) {
        TIniFile f(services.SettingsFile);
        f.WriteString(section, key, value);
        // Each call opens the file anew and writes it back, so a later read or a window started
        // afterwards sees the value.
        f.UpdateFile();
    }
    std::string Setting(const std::string& section, const std::string& key) {
        return TIniFile(services.SettingsFile).ReadString(section, key, "<none>");
    }

    TfrmMain& Start(const QStringList& files = {}) {
        // Set services and settings before calling; a second call destroys the earlier window.
        main = std::make_unique<TfrmMain>(services, files);
        return *main;
    }
    // Looked up by object name; nullptr when no action has that name.
    QAction* Action(const char* name) { return main->findChild<QAction*>(QString::fromLatin1(name)); }
    void Trigger(const char* name) {
        QAction* a = Action(name);
        // An ASSERT in a void helper returns only from Trigger, not from the test.
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    }
    std::vector<std::string> Captions() {
        std::vector<std::string> out;
        for (TfrmEdit* ed : main->Editors()) out.push_back(ed->Caption());
        return out;
    }
    std::vector<std::string> OutputLines() {
        std::vector<std::string> out;
        // Items in list order, first line first.
        for (int i = 0; i < main->Output->ListBox1->count(); ++i)
            out.push_back(main->Output->ListBox1->item(i)->text().toStdString());
        return out;
    }

private:
    template <class T>
    static T Next(std::deque<T>& q, T none) {
        // The fallback answer stands in for a dialog that nobody queued an answer for.
        if (q.empty()) return none;
        T v = q.front();
        q.pop_front();
        return v;
    }
    std::string oldConfig_;
};

}  // namespace vexmar
