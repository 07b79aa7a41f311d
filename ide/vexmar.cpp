// The IDE program: one main window; the command line names files to open.
#include <QApplication>
#include <QIcon>

#include <clocale>
#include <exception>

#include "compiler/special_path.h"
#include "ide/Main.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vexmar"));
    // The desktop pairs the window with vexmar.desktop and its icon.
    QApplication::setDesktopFileName(QStringLiteral("vexmar"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("vexmar")));
    // Qt takes the user's locale for the C library; numbers are always read
    // and written with a point.
    std::setlocale(LC_NUMERIC, "C");
    try {
        vexmar::InitPathConstants();
    } catch (const std::exception&) {
        // Built again on first use; a broken store must not keep the IDE from starting.
    }
    QStringList files = QApplication::arguments().mid(1);
    vexmar::TfrmMain window(vexmar::StandardServices(), files);
    window.show();
    return QApplication::exec();
}
