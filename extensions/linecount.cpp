// A sample extension of the IDE: "Count &Lines" in the Extensions menu tells
// how many lines the active source has. It finds the host's functions through
// the handle that init_ext receives and reaches the IDE only through the
// objects they return.
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <Qsci/qsciscintilla.h>

#include <dlfcn.h>

#include "ide/vexmar_extension.h"

namespace {

// How often init_ext has run in this process.
int initCalls = 0;

constexpr const char* kActionName = "MenuExtCountLines";

QString CountText(QsciScintilla* edit) {
    if (!edit) return QStringLiteral("No source is open.");
    int lines = edit->lines();
    return QStringLiteral("The active source has %1 %2.").arg(lines).arg(lines == 1 ? "line" : "lines");
}

void ShowCount(QMainWindow* main, TExtGetActiveEditProc getActiveEdit) {
    // Not modal: the IDE stays usable while the answer is shown.
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Line Count"), CountText(getActiveEdit()),
                                QMessageBox::Ok, main);
    box->setObjectName(QStringLiteral("LineCountBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

}  // namespace

extern "C" {

void init_ext(void* host) {
    ++initCalls;
    auto getMainForm = reinterpret_cast<TExtGetMainFormProc>(dlsym(host, "extGetMainForm"));
    auto getActiveEdit = reinterpret_cast<TExtGetActiveEditProc>(dlsym(host, "extGetActiveEdit"));
    if (!getMainForm || !getActiveEdit) return;
    QMainWindow* main = getMainForm();
    QMenu* menu = main ? main->findChild<QMenu*>(QStringLiteral("MenuExtensions")) : nullptr;
    if (!menu) return;
    // Loaded again: the entry is there already.
    for (QAction* a : menu->actions())
        if (a->objectName() == QLatin1String(kActionName)) return;
    QAction* action = menu->addAction(QStringLiteral("Count &Lines"));
    action->setObjectName(QString::fromLatin1(kActionName));
    QObject::connect(action, &QAction::triggered, main, [main, getActiveEdit] { ShowCount(main, getActiveEdit); });
}

// For diagnostics: how often the IDE has initialised this extension.
int linecount_init_calls(void) { return initCalls; }

}  // extern "C"
