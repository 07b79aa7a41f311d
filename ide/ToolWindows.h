// The three tool windows of the main window: the compiler output, the IFF
// view with the generated IFF source text, and the help browser. Each one
// docks into the left, right or bottom site or floats; closing only hides it.
#pragma once

#include <QDockWidget>

#include <string>

class QListWidget;
class QPlainTextEdit;
class QTextBrowser;

namespace vexmar {

class TfrmOutput : public QDockWidget {
    Q_OBJECT

public:
    explicit TfrmOutput(QWidget* parent = nullptr);
    QListWidget* ListBox1 = nullptr;

    // Appends a line and selects it, so that the list scrolls to it.
    void AppendLine(const std::string& line);
    void Clear();

protected:
    // Hidden while docked, the window is first left floating where it was.
    void closeEvent(QCloseEvent* event) override;
};

class TfrmIffView : public QDockWidget {
    Q_OBJECT

public:
    explicit TfrmIffView(QWidget* parent = nullptr);
    QPlainTextEdit* MemoIff = nullptr;

    // The memo's text with CR LF line ends.
    std::string Text() const;
    void SetText(const std::string& text);
    // "Iff [line:column]" for the memo's caret.
    void UpdateCaption();

private:
    bool latin1_ = false;  // the text was no UTF-8: its bytes are kept as Latin-1
};

class TfrmHelp : public QDockWidget {
    Q_OBJECT

public:
    explicit TfrmHelp(QWidget* parent = nullptr);
    QTextBrowser* Browser = nullptr;
    std::string Root;  // base address that page names are appended to

    // Shows an address of the shipped pages in the browser.
    void Navigate(const std::string& address);
};

}  // namespace vexmar
