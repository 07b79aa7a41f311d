// The IDE program: one main window; the command line names files to open.
#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>

#include <clocale>
#include <exception>
#include <string_view>

#include "compiler/comp.h"
#include "compiler/special_path.h"
#include "ide/Main.h"

namespace {

void DescribeCommandLine(QCommandLineParser& parser) {
    QCoreApplication::setApplicationName(QStringLiteral("vexmar"));
    QCoreApplication::setApplicationVersion(QString::fromStdString(vexmar::TCompiler::GetVersion()));
    parser.setApplicationDescription(QStringLiteral("Vexmar: mission scripts for Wing Commander Prophecy and Secret Ops"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("Files to open."), QStringLiteral("[files...]"));
}

// --help and --version are answered without a window, so also without a display.
void AnswerInformationOptions(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h" || arg == "-?" || arg == "--help-all" || arg == "--version" || arg == "-v") {
            QCoreApplication console(argc, argv);
            QCommandLineParser parser;
            DescribeCommandLine(parser);
            parser.process(console);  // prints and ends the program
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    AnswerInformationOptions(argc, argv);
    QApplication app(argc, argv);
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
    QCommandLineParser parser;
    DescribeCommandLine(parser);
    parser.process(app);
    QStringList files = parser.positionalArguments();
    vexmar::TfrmMain window(vexmar::StandardServices(), files);
    window.show();
    return QApplication::exec();
}
