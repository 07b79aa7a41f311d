/*
 * Shows the objects of the active editor's unit as a map and links them back to the source.
 * TfrmMap builds a scene from the editor's symbol snapshot and rebuilds it on each tab change and
 * each SymbolsChanged signal. It hands the scene to TMapCanvas, whose frame decides how world
 * points map to pixels. The canvas turns wheel and drag input into zoom and pan, and emits
 * ObjectClicked or PointDoubleClicked. The window turns those into a jump to the declaration or a
 * clipboard copy, and Export renders the same scene and frame to a file.
 */
#include "ide/MapWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTabWidget>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

#include "compiler/SymbolTable.h"
#include "editor/SyntaxEdit.h"
#include "ide/Edit.h"
#include "ide/Main.h"
#include "ide/ToolWindows.h"
#include "painter/MapPainter.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "scene/MapSvg.h"

namespace vexmar {

namespace {

// Pixels the mouse may move between press and release for a click.
constexpr int kClickSlop = 3;
// Width in pixels that the right dock site gets the first time the map is shown docked.
constexpr int kSiteWidth = 440;

// Passes the explicit size, so embedded zero bytes stay in the text instead of ending it.
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

// ---- TMapCanvas ----------------------------------------------------------

TMapCanvas::TMapCanvas(QWidget* parent) : QWidget(parent) {
    setObjectName("MapCanvas");
    setMouseTracking(true);
    setMinimumSize(160, 120);
    // Fitted to the empty default scene; fitted_ starts true, so the first resize and the first
    // scene fit again.
    frame_ = FitFrame(scene_, TMapView::Top, width(), height());
}

void TMapCanvas::SetScene(TScene scene, const std::string& title) {
    scene_ = std::move(scene);
    title_ = title;
    // After a zoom or pan (fitted_ false) the user's frame is kept, so a recompile does not move
    // the view.
    if (fitted_) Fit();
    update();
}

void TMapCanvas::SetView(TMapView view) {
    frame_.View = view;
    // Changing the view always refits, even after a zoom, and sets fitted_ again.
    Fit();
}

void TMapCanvas::Fit() {
    frame_ = FitFrame(scene_, frame_.View, width(), height());
    fitted_ = true;
    update();
}

std::string TMapCanvas::HoverText(QPoint pixel) const {
    const int index = ObjectAt(scene_, frame_, {double(pixel.x()), double(pixel.y())});
    // ObjectAt gives a negative index over empty space; the empty string is what event() uses to
    // hide the tip.
    return index < 0 ? std::string() : DescribeObject(scene_.Objects[static_cast<std::size_t>(index)]);
}

void TMapCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    TQtMapPainter map(painter);
    DrawMap(scene_, frame_, title_, map);
}

void TMapCanvas::resizeEvent(QResizeEvent*) {
    // A fitted frame is refitted to the new size; otherwise only the size changes, so zoom and pan
    // survive.
    if (fitted_) {
        Fit();
        return;
    }
    frame_.Width = width();
    frame_.Height = height();
}

void TMapCanvas::wheelEvent(QWheelEvent* event) {
    // One wheel notch is 120, so one notch gives a factor of 1.25, one notch back 0.8, and a half
    // notch (60) about 1.118.
    const double steps = event->angleDelta().y() / 120.0;
    // A horizontal-only scroll has a zero y delta and is ignored, so fitted_ stays as it was.
    if (steps == 0) return;
    const QPointF at = event->position();
    frame_.ZoomAt(std::pow(1.25, steps), {at.x(), at.y()});
    fitted_ = false;
    update();
}

void TMapCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    dragged_ = false;
    // lastAt_ starts at the press point because each pan moves by the distance from the previous
    // position.
    pressAt_ = lastAt_ = event->position().toPoint();
}

void TMapCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_) return;
    const QPoint at = event->position().toPoint();
    // Small moves stay a click: a move of (2,1) sums to 3 and does not pan, while (3,1) sums to 4
    // and starts a drag. The first pan then covers the whole distance from the press.
    if (!dragged_ && (at - pressAt_).manhattanLength() <= kClickSlop) return;
    dragged_ = true;
    frame_.Pan(at.x() - lastAt_.x(), at.y() - lastAt_.y());
    lastAt_ = at;
    fitted_ = false;
    update();
}

void TMapCanvas::mouseReleaseEvent(QMouseEvent* event) {
    // Ignores a release whose press did not reach the canvas.
    if (event->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    // A drag selects nothing.
    if (dragged_) return;
    const QPoint at = event->position().toPoint();
    const int index = ObjectAt(scene_, frame_, {double(at.x()), double(at.y())});
    if (index >= 0) emit ObjectClicked(index);
}

void TMapCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const TPoint pixel{double(at.x()), double(at.y())};
    // Over an object nothing is copied, so a double click never overwrites the clipboard there.
    if (event->button() != Qt::LeftButton || ObjectAt(scene_, frame_, pixel) >= 0) return;
    // The world point under the cursor is formatted for the current view's axes.
    emit PointDoubleClicked(CoordinateLines(frame_.View, frame_.ToWorld(pixel)));
}

bool TMapCanvas::event(QEvent* event) {
    // Only tooltip events are handled here; all others keep Qt's default handling.
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const std::string text = HoverText(help->pos());
    if (text.empty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), Q(text), this);
    // Returns true even when the tip was hidden, so Qt does nothing more with the event.
    return true;
}

// ---- TfrmMap ---------------------------------------------------------------

TfrmMap::TfrmMap(TfrmMain& main) : QDockWidget("Mission Map", &main), main_(main) {
    setObjectName("frmMap");
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* bar = new QHBoxLayout;
    cbView = new QComboBox(body);
    cbView->setObjectName("cbView");
    // The item order must match the index mapping in the currentIndexChanged lambda below.
    cbView->addItems({"Top (x/z)", "Side (z/y)", "Front (x/y)"});
    auto* fit = new QToolButton(body);
    fit->setObjectName("btnFit");
    fit->setText("Fit");
    auto* exportButton = new QToolButton(body);
    exportButton->setObjectName("btnExport");
    exportButton->setText("Export...");
    bar->addWidget(cbView);
    bar->addWidget(fit);
    bar->addWidget(exportButton);
    bar->addStretch();
    layout->addLayout(bar);
    Canvas = new TMapCanvas(body);
    layout->addWidget(Canvas, 1);
    lblStatus = new QLabel(body);
    lblStatus->setObjectName("lblStatus");
    layout->addWidget(lblStatus);
    setWidget(body);

    connect(cbView, &QComboBox::currentIndexChanged, this,
            [this](int i) { Canvas->SetView(i == 1 ? TMapView::Side : i == 2 ? TMapView::Front : TMapView::Top); });
    // Fit also sets fitted_, so scenes that arrive after the button press are fitted again.
    connect(fit, &QToolButton::clicked, Canvas, &TMapCanvas::Fit);
    connect(exportButton, &QToolButton::clicked, this, &TfrmMap::Export);
    connect(Canvas, &TMapCanvas::ObjectClicked, this, &TfrmMap::GoToObject);
    connect(Canvas, &TMapCanvas::PointDoubleClicked, this, [this](const std::string& lines) {
        QApplication::clipboard()->setText(Q(lines));
        // simplified() folds the line breaks so the status label stays on one line.
        lblStatus->setText("Copied: " + Q(lines).simplified());
    });
    connect(main.Tabs, &QTabWidget::currentChanged, this, &TfrmMap::FollowActiveEditor);
    // Called once directly so the map shows the editor that is already active.
    FollowActiveEditor();

    // A tab beside the IFF view, shown first, in a site wide enough for a map.
    main.addDockWidget(Qt::RightDockWidgetArea, this);
    // Tabbed with the IFF view only when that view is docked on the right; raise() then makes the
    // map the visible tab.
    if (!main.IffView->isFloating() && main.dockWidgetArea(main.IffView) == Qt::RightDockWidgetArea)
        main.tabifyDockWidget(main.IffView, this);
    raise();
}

void TfrmMap::showEvent(QShowEvent* event) {
    QDockWidget::showEvent(event);
    // Floating shows do not set shown_, so the width is still applied on the first later docked
    // show.
    if (shown_ || isFloating()) return;
    shown_ = true;
    main_.resizeDocks({this}, {kSiteWidth}, Qt::Horizontal);
}

void TfrmMap::FollowActiveEditor() {
    TfrmEdit* active = main_.ActiveEditor();
    // Reconnects only when the editor changes, so at most one SymbolsChanged connection exists;
    // editor_ is a QPointer and becomes null if that editor is destroyed.
    if (active != editor_) {
        disconnect(symbolsChanged_);
        editor_ = active;
        if (active) symbolsChanged_ = connect(active, &TfrmEdit::SymbolsChanged, this, &TfrmMap::Refresh);
    }
    Refresh();
}

void TfrmMap::Refresh() {
    // An editor without a snapshot gives an empty scene and a status asking for a compile.
    const TSymbolTable* symbols = editor_ ? editor_->Symbols() : nullptr;
    TScene scene = symbols ? SceneFromSymbols(*symbols) : TScene{};
    if (!editor_)
        lblStatus->setText("No unit open");
    else if (!symbols)
        lblStatus->setText("No symbols yet: compile (Ctrl+F9)");
    else
        lblStatus->setText(QString("%1 objects, %2 not drawn").arg(scene.Objects.size()).arg(scene.Problems.size()));
    Canvas->SetScene(std::move(scene), editor_ ? editor_->Caption() : std::string());
}

void TfrmMap::GoToObject(int index) {
    // The index is checked against the canvas's current scene, which Refresh may have replaced.
    if (!editor_ || index < 0 || static_cast<std::size_t>(index) >= Canvas->Scene().Objects.size()) return;
    const TSceneObject& object = Canvas->Scene().Objects[static_cast<std::size_t>(index)];
    const TSymbolTable* symbols = editor_->Symbols();
    TSymbol target;
    TSymbol found;
    // A symbol-table entry of object kind is preferred; otherwise a target is built from the scene
    // object's own file and line.
    if (symbols && symbols->Lookup(UpperCase(object.Name), found) && found.Kind == skObject) {
        target = found;
    } else {
        target.Name = UpperCase(object.Name);
        target.FileIndex = FileNames().Intern(object.File);
        target.Line = object.Line;
    }
    // Local copy because the jump may switch tabs, and FollowActiveEditor then reassigns editor_;
    // focus goes to whichever editor is active afterwards.
    TfrmEdit* editor = editor_;
    editor->GotoDeclaration(target);
    if (TfrmEdit* active = main_.ActiveEditor()) active->Memo->setFocus();
}

void TfrmMap::Export() {
    TFileDialogSpec spec;
    spec.Filter = "SVG picture (*.svg)|*.svg|PNG picture (*.png)|*.png";
    spec.DefaultExt = ".svg";
    // "map.svg" when the canvas has no title.
    spec.FileName = ChangeFileExt(Canvas->Title().empty() ? "map" : Canvas->Title(), ".svg");
    const std::string name = main_.Services().Dialogs.SaveFile(this, spec);
    // An empty name means the dialog was cancelled.
    if (name.empty()) return;
    // Write failures from either format are shown in an error dialog instead of leaving Export.
    try {
        ExportTo(name);
    } catch (const std::exception& e) {
        main_.Services().Dialogs.ShowError(this, e.what());
    }
}

void TfrmMap::ExportTo(const std::string& fileName) {
    // Case-insensitive; any other extension, or none, is written as SVG.
    if (LowerCase(ExtractFileExt(fileName)) == ".png") {
        // Uses the canvas's current frame, so the file matches the view as shown, zoom and pan
        // included.
        const QImage image = RenderMapImage(Canvas->Scene(), Canvas->Frame(), Canvas->Title());
        if (!image.save(Q(fileName), "PNG")) throw std::runtime_error("Cannot write " + fileName);
    } else {
        WriteFileAtomic(fileName, RenderMapSvg(Canvas->Scene(), Canvas->Frame(), Canvas->Title()));
    }
    lblStatus->setText("Exported " + Q(fileName));
}

}  // namespace vexmar
