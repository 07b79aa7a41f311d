/*
 * Provides three dock windows for the IDE: an output message list, a plain-text Iff view and a
 * help browser. All incoming text passes through ToQt, which decides between UTF-8 and Latin-1 for
 * each string. The Iff view remembers that choice, so Text returns edited text in the encoding
 * that SetText received.
 */
#include "ide/ToolWindows.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextBrowser>
#include <QUrl>

#include "ide/IdeRules.h"
#include "ide/UiRules.h"
#include "platform/Paths.h"
#include "platform/Util.h"

namespace vexmar {
namespace {

// Messages and texts are UTF-8 when they are well-formed, else Latin-1.
QString ToQt(const std::string& s) {
    int n = static_cast<int>(s.size());
    // A string that is not well-formed UTF-8 is read byte for byte as Latin-1.
    return IsValidUtf8(s) ? QString::fromUtf8(s.data(), n) : QString::fromLatin1(s.data(), n);
}

}  // namespace

TfrmOutput::TfrmOutput(QWidget* parent) : QDockWidget(QStringLiteral("Output"), parent) {
    setObjectName(QStringLiteral("frmOutput"));
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setUniformItemSizes(true);
    setWidget(ListBox1);
}

void TfrmOutput::AppendLine(const std::string& line) {
    ListBox1->addItem(ToQt(line));
    // Selecting the new last row keeps the newest message in view.
    ListBox1->setCurrentRow(ListBox1->count() - 1);
}

void TfrmOutput::Clear() { ListBox1->clear(); }

void TfrmOutput::closeEvent(QCloseEvent* event) {
    // A docked window is first floated at its current screen position and size, so it closes as a
    // floating window at the spot it occupied.
    if (!isFloating()) {
        QRect screenRect(mapToGlobal(QPoint(0, 0)), size());
        setFloating(true);
        setGeometry(screenRect);
    }
    QDockWidget::closeEvent(event);
}

TfrmIffView::TfrmIffView(QWidget* parent) : QDockWidget(QStringLiteral("Iff [1:1]"), parent) {
    setObjectName(QStringLiteral("frmIffView"));
    MemoIff = new QPlainTextEdit(this);
    MemoIff->setObjectName(QStringLiteral("MemoIff"));
    MemoIff->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoIff->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Tab stops of 2 dialog units (a dialog unit is a quarter of the average character width).
    MemoIff->setTabStopDistance(QFontMetricsF(MemoIff->font()).averageCharWidth() / 2);
    setWidget(MemoIff);
}

std::string TfrmIffView::Text() const {
    QString text = MemoIff->toPlainText();
    // Line ends go back to CRLF: "a\nb" becomes "a\r\nb".
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    QByteArray bytes = latin1_ ? text.toLatin1() : text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void TfrmIffView::SetText(const std::string& text) {
    // latin1_ records how this text was decoded, so that Text encodes the edited text the same
    // way.
    latin1_ = !IsValidUtf8(text);
    QString t = ToQt(text);
    // CRLF must be replaced before a lone CR, or "\r\n" would become two line breaks; for example,
    // "a\r\nb\rc" becomes "a\nb\nc".
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    MemoIff->setPlainText(t);
}

void TfrmIffView::UpdateCaption() {
    QTextCursor c = MemoIff->textCursor();
    setWindowTitle(ToQt(IffViewCaption(c.blockNumber() + 1, c.positionInBlock() + 1)));
}

TfrmHelp::TfrmHelp(QWidget* parent) : QDockWidget(QStringLiteral("Help"), parent) {
    setObjectName(QStringLiteral("frmHelp"));
    Browser = new QTextBrowser(this);
    Browser->setObjectName(QStringLiteral("Browser"));
    Browser->setOpenLinks(true);
    setWidget(Browser);
}

// A shipped page is found without regard to case, like every other file:
// F1 on "BEGIN" shows help/begin.html.
// A page that does not exist shows a page that says so and links to the index.
void TfrmHelp::Navigate(const std::string& address) {
    QUrl url(ToQt(address));
    if (url.isLocalFile()) {
        std::optional<std::string> found = ResolveExisting(url.toLocalFile().toStdString());
        if (!found) {
            std::string word = ExtractFileName(url.toLocalFile().toStdString());
            // Removes the five characters of ".html": "begin.html" becomes "begin", the word named
            // on the missing-page page.
            if (ExtractFileExt(word) == ".html") word.resize(word.size() - 5);
            Browser->setHtml(ToQt(MissingHelpPage(word, HelpAddress(Root, "index.html"))));
            return;
        }
        // The fragment is saved because rebuilding the URL from the resolved path drops it;
        // non-local addresses skip all this and go to setSource as given.
        QString fragment = url.fragment();
        url = QUrl::fromLocalFile(QString::fromStdString(*found));
        if (!fragment.isEmpty()) url.setFragment(fragment);
    }
    Browser->setSource(url);
}

}  // namespace vexmar
