// What the IDE's windows call out to: the modal dialogs and message boxes,
// the core's build steps and decoder, and where the settings file and the
// program live. The program uses the standard set; tests replace parts.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "decoder/DecodeCheck.h"
#include "decoder/decoders.h"
#include "ide/BuildRunner.h"

class QDialog;
class QWidget;

namespace vexmar {

struct TFileDialogSpec {
    std::string Filter;      // "Description (*.x)|*.x|..."
    std::string DefaultExt;  // ".pas"
    std::string InitialDir;
    std::string FileName;    // preset name (Save As)
    bool Multiple = false;
};

enum class TSaveAnswer { Yes, No, Cancel };

struct TIdeDialogs {
    // Existing files chosen; empty when cancelled.
    std::function<std::vector<std::string>(QWidget*, const TFileDialogSpec&)> OpenFiles;
    // The file to write; empty when cancelled.
    std::function<std::string(QWidget*, const TFileDialogSpec&)> SaveFile;
    std::function<TSaveAnswer(QWidget*, const std::string& question)> AskSave;
    // A question answered Yes (true) or No; No is the default button.
    std::function<bool(QWidget*, const std::string& question)> Confirm;
    std::function<void(QWidget*, const std::string& message)> ShowError;
    std::function<void(QWidget*, const std::string& title, const std::string& text)> ShowInfo;
    // Runs a modal dialog; returns its result code.
    std::function<int(QDialog*)> Exec;
    // Opens a web address in the desktop's browser.
    std::function<bool(const std::string& address)> OpenWebAddress;
};

// Decodes a file (exactly, as -x does, when asked) and checks the text against it.
using TDecodeProc = std::function<TCheckedDecode(const std::string& fileName, int maxDecodeSize,
                                                 const TSpecialDecoders&, bool exact)>;

struct TIdeServices {
    TIdeDialogs Dialogs;
    TBuildServices Build;
    TDecodeProc Decode;
    // Loads an extension library named in `autoloadext` (none by default).
    std::function<void(const std::string& name)> LoadExtension;
    std::string SettingsFile;
    std::string ProgramDir;
};

TIdeDialogs StandardDialogs();
// The standard dialogs, the core's compilers and decoder, the user's settings file.
TIdeServices StandardServices();

}  // namespace vexmar
