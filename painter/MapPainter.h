// The map of a scene drawn with Qt's painter: on a window, or into a PNG
// picture (for the IDE's export and for `vexmar-iff map -o OUT.png`).
#pragma once

#include <QImage>

#include <string>

#include "scene/MapDraw.h"

class QPainter;

namespace vexmar {

class TQtMapPainter : public TMapPainter {
public:
    explicit TQtMapPainter(QPainter& painter) : p_(painter) {}
    void Line(TPoint a, TPoint b, TRgb color, double width) override;
    void Polygon(const std::vector<TPoint>& points, TRgb stroke, std::optional<TRgb> fill) override;
    void Circle(TPoint center, double radius, TRgb stroke, std::optional<TRgb> fill, bool dashed) override;
    void Rect(TPoint topLeft, double width, double height, TRgb stroke, TRgb fill) override;
    void Text(TPoint at, const std::string& text, TRgb color, double size, TAlign align, bool bold) override;

private:
    QPainter& p_;
};

// The map as a picture of the frame's size. Needs a running Qt application.
QImage RenderMapImage(const TScene& scene, const TMapFrame& frame, const std::string& title);
// The PNG bytes of the map; starts an offscreen Qt application for the call
// when the program has none (the console tool).
std::string RenderMapPng(const TScene& scene, const TMapFrame& frame, const std::string& title);

}  // namespace vexmar
