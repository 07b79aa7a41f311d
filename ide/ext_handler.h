// Extension libraries: loading a shared object and calling its `init_ext`
// with the program's handle, the "&Load..." command, and (in ext_handler.cpp)
// the three functions the program exports to extensions
// (ide/vexmar_extension.h). Loading is fire-and-forget: the IDE keeps no list
// of loaded extensions and never unloads one.
#pragma once

#include <stdexcept>
#include <string>

class QWidget;

namespace vexmar {

struct TIdeServices;

// A library that could not be loaded or initialised; what() is the message
// shown to the user.
class EExtension : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kExtensionFilter = "Extensions (*.so)|*.so";

// Loads the library `name` and calls its `init_ext` with the program's handle.
// A name with a directory part is loaded from there; a bare file name is
// looked for in `programDir` first, then through the system's library search.
// Loading a loaded library again calls `init_ext` again.
// Throws EExtension:
//   "Could not load library \"NAME\": not found!" + "\n" + the loader's reason;
//   "Library \"NAME\" has no init_ext: it was not initialised." (the library
//   is closed again without any call into it);
//   "Extension \"NAME\" failed to initialise: " + reason, when init_ext throws.
void LoadExtension(const std::string& name, const std::string& programDir);

// The "&Load..." command: the Open dialog with kExtensionFilter, default
// extension ".so", in `main`/`DirLoadExt`; the chosen file's directory is
// written back there and the file loaded with services.LoadExtension.
// A cancelled dialog does nothing.
void MenuExtLoad(QWidget* parent, const TIdeServices& services);

}  // namespace vexmar
