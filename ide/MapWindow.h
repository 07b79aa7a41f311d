// The Mission Map tool window: the objects of the active editor's unit drawn
// from its latest symbol snapshot (so it follows every compile and background
// scan), in a top, side or front view. The wheel zooms, dragging pans, the
// hover hint describes an object, a click goes to its declaration, a double
// click on empty space copies that point's coordinate lines, and the map can
// be exported as SVG or PNG.
#pragma once

#include <QDockWidget>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <string>

#include "scene/MapDraw.h"

class QComboBox;
class QLabel;

namespace vexmar {

class TfrmEdit;
class TfrmMain;

// The drawing surface of the map with its mouse handling.
class TMapCanvas : public QWidget {
    Q_OBJECT

public:
    explicit TMapCanvas(QWidget* parent = nullptr);

    // A new scene; the view is fitted again unless the user has zoomed or
    // panned since the last fit.
    void SetScene(TScene scene, const std::string& title);
    void SetView(TMapView view);
    void Fit();
    const TScene& Scene() const { return scene_; }
    const TMapFrame& Frame() const { return frame_; }
    const std::string& Title() const { return title_; }
    // The description of the object under a pixel; empty over empty space.
    std::string HoverText(QPoint pixel) const;

signals:
    void ObjectClicked(int index);
    void PointDoubleClicked(const std::string& coordinateLines);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    TScene scene_;
    std::string title_;
    TMapFrame frame_;
    bool fitted_ = true;  // the frame is the fitted one: a new scene is fitted again
    QPoint pressAt_, lastAt_;
    bool pressed_ = false, dragged_ = false;
};

class TfrmMap : public QDockWidget {
    Q_OBJECT

public:
    explicit TfrmMap(TfrmMain& main);

    TMapCanvas* Canvas = nullptr;
    QComboBox* cbView = nullptr;
    QLabel* lblStatus = nullptr;

    // Draws the active editor's snapshot (an empty map without one).
    void Refresh();
    // Asks for a file and writes the map as it is shown, as SVG or PNG.
    void Export();
    // The export itself; the extension decides the format.
    void ExportTo(const std::string& fileName);

protected:
    // The first time it is shown, the map's dock site gets a useful width.
    void showEvent(QShowEvent* event) override;

private:
    void FollowActiveEditor();
    void GoToObject(int index);

    TfrmMain& main_;
    QPointer<TfrmEdit> editor_;
    QMetaObject::Connection symbolsChanged_;
    bool shown_ = false;
};

}  // namespace vexmar
