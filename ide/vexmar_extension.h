/* The binary interface between the IDE `vexmar` and its extension libraries.

   An extension is a shared object (".so") built with the same compiler, the
   same Qt 6 and the same QScintilla as the program, against this header.
   The IDE loads it with "E&xtensions" > "&Load..." or at start from the
   `autoloadext` section of vexmar.ini (one key per library file name; a bare
   name is looked for in the program's directory first, then through the
   system's library search). Right after loading, the IDE calls the
   extension's `init_ext` once, on the main thread, with the program's own
   module handle. Loading a library again calls `init_ext` again; the library
   itself stays loaded once, until the process ends (there is no unloading).

   The IDE adds no menu entries, events or callbacks for an extension: from
   `init_ext` on, the extension acts through the three objects that the host
   functions below return, which are ordinary Qt objects. Everything is on
   the main thread: call the host functions and touch the objects only there.

   What the objects offer is their Qt API. The main window's menus carry the
   object names "MenuFile", "MenuEdit", "MenuSearch", "MenuCompile",
   "MenuExtensions" and "MenuHelp" (QMenu, found with findChild); an
   extension adds its own entries at the end of "MenuExtensions", below the
   host's "&Load..." and separator. The active editor's control is a
   QsciScintilla (text(), lines(), the caret, the selection ...).

   Building one: a CMake MODULE library (file name "NAME.so") linked to
   Qt6::Widgets and qscintilla2_qt6, as extensions/linecount.cpp does.

   All entry points have C linkage (unmangled names, the platform's C calling
   convention). They use C++ object pointers, so this header is for C++
   extensions. */
#pragma once

#ifdef __cplusplus
class QApplication;
class QMainWindow;
class QsciScintilla;
extern "C" {
#else
typedef struct QApplication QApplication;
typedef struct QMainWindow QMainWindow;
typedef struct QsciScintilla QsciScintilla;
#endif

/* Exported by every extension. `host` is the program's module handle, as
   `dlopen(NULL, RTLD_NOW)` returns it: `dlsym(host, "extGetMainForm")` and so
   on find the host functions. The handle stays valid for the whole process;
   the extension does not close it. A library without `init_ext` is reported
   to the user and not initialised. */
void init_ext(void* host);
typedef void (*TInitExtProc)(void* host);

/* Exported by the program. */

/* The main window. Never null while an extension runs; it lives as long as
   the process. Owned by the IDE: never delete it. */
QMainWindow* extGetMainForm(void);
typedef QMainWindow* (*TExtGetMainFormProc)(void);

/* The application object (the program's QApplication). Lives as long as the
   process. Owned by the IDE: never delete it. */
QApplication* extGetApplication(void);
typedef QApplication* (*TExtGetApplicationProc)(void);

/* The text control of the active editor tab, or null when no editor tab is
   open. It lives until its tab is closed: do not keep the pointer across
   events, ask again whenever it is needed (or guard it with a QPointer).
   Owned by the IDE: never delete it. */
QsciScintilla* extGetActiveEdit(void);
typedef QsciScintilla* (*TExtGetActiveEditProc)(void);

#ifdef __cplusplus
}
#endif
