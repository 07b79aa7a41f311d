/*
 * Loads extension shared objects with dlopen, finds their init_ext and calls it with the program's
 * own handle. Each failure becomes an EExtension whose text is shown to the user. MenuExtLoad
 * drives the same path from the Open dialog: it saves the chosen directory to the settings file,
 * then hands the file to services.LoadExtension. The three C-linkage functions at the end give
 * extensions the main window, the application and the active editor's control, and extensions look
 * them up through that program handle.
 */
#include "ide/ext_handler.h"

#include <QApplication>

#include <dlfcn.h>

#include "editor/SyntaxEdit.h"
#include "ide/Edit.h"
#include "ide/IdeSettings.h"
#include "ide/Main.h"
#include "ide/Services.h"
#include "ide/vexmar_extension.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"

namespace vexmar {
namespace {

std::string LoaderReason() {
    // dlerror returns the last loader error and clears it; null means no error was recorded.
    const char* reason = dlerror();
    return reason ? reason : "unknown reason";
}

// The handle under which the program's own exports are found.
void* ProgramHandle() { return dlopen(nullptr, RTLD_NOW); }

// dlopen by path, or a bare name from the program's directory first and then
// through the system's search (which alone would never look there).
void* OpenLibrary(const std::string& name, const std::string& programDir) {
    // A slash means the name carries a directory; ResolveExisting's result is used when it yields
    // one, otherwise the name goes to dlopen as given.
    if (name.find('/') != std::string::npos) {
        std::optional<std::string> found = ResolveExisting(name);
        return dlopen(found ? found->c_str() : name.c_str(), RTLD_NOW);
    }
    // dlopen's own search for a name without a slash does not look in the program's directory, so
    // that directory is tried first.
    if (std::optional<std::string> local = ResolveExisting(IncludeTrailingSlash(programDir) + name))
        return dlopen(local->c_str(), RTLD_NOW);
    return dlopen(name.c_str(), RTLD_NOW);
}

}  // namespace

void LoadExtension(const std::string& name, const std::string& programDir) {
    // Clears any stale loader error so LoaderReason reports the one from this open.
    dlerror();
    void* library = OpenLibrary(name, programDir);
    if (!library)
        throw EExtension("Could not load library \"" + name + "\": not found!\n" + LoaderReason());
    auto init = reinterpret_cast<TInitExtProc>(dlsym(library, "init_ext"));
    if (!init) {
        // The library is closed again before throwing, with no call into it.
        dlclose(library);
        throw EExtension("Library \"" + name + "\" has no init_ext: it was not initialised.");
    }
    try {
        // Only std::exception is translated; the library handle is never closed or recorded,
        // whether init_ext succeeds or throws.
        init(ProgramHandle());
    } catch (const std::exception& e) {
        throw EExtension("Extension \"" + name + "\" failed to initialise: " + e.what());
    }
}

void MenuExtLoad(QWidget* parent, const TIdeServices& services) {
    TFileDialogSpec spec{kExtensionFilter, ".so",
                         TIniFile(services.SettingsFile).ReadString(ini::kMain, "DirLoadExt", ""), "", false};
    std::vector<std::string> chosen = services.Dialogs.OpenFiles(parent, spec);
    // A cancelled dialog yields no files and leaves the saved directory untouched.
    if (chosen.empty()) return;
    TIniFile ini(services.SettingsFile);
    ini.WriteString(ini::kMain, "DirLoadExt", ExtractFilePath(chosen.front()));
    // The directory is written and flushed before loading, so it is kept even when the load
    // throws.
    ini.UpdateFile();
    // With no LoadExtension service set, only the directory is saved.
    if (services.LoadExtension) services.LoadExtension(chosen.front());
}

}  // namespace vexmar

// The program's exports, with the C linkage that the public header declares.

QMainWindow* extGetMainForm(void) { return vexmar::TfrmMain::Instance(); }

QApplication* extGetApplication(void) { return qobject_cast<QApplication*>(QCoreApplication::instance()); }

QsciScintilla* extGetActiveEdit(void) {
    vexmar::TfrmMain* main = vexmar::TfrmMain::Instance();
    // Null when there is no main window or no active tab; the tests expect null once every tab is
    // closed.
    vexmar::TfrmEdit* editor = main ? main->ActiveEditor() : nullptr;
    return editor ? editor->Memo : nullptr;
}
