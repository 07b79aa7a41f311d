// Drawing a scene as a map: the view's projection onto the picture, zoom and
// pan, the symbol and colour of each object type, and the map itself (grid,
// nav point circles, symbols, labels, scale bar, legend, axes) on any painter.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/Scene.h"

namespace vexmar {

// top looks down on x/z, side on z/y, front on x/y.
enum class TMapView { Top, Side, Front };
std::optional<TMapView> ParseMapView(std::string_view name);
const char* MapViewName(TMapView view);

// The coordinates (0 x, 1 y, 2 z) that run right and up in a view.
struct TViewAxes {
    int Right;
    int Up;
};
TViewAxes AxesOf(TMapView view);

struct TRgb {
    std::uint8_t R = 0, G = 0, B = 0;
    bool operator==(const TRgb&) const = default;
};
struct TPoint {
    double X = 0, Y = 0;
};

enum class TMarker { TriangleUp, TriangleDown, Hexagon, Diamond, Square, SmallSquare, Ring, Disc, Star, Cross, Plus, Circle };

struct TTypeStyle {
    std::string_view Keyword;  // empty for the style of unknown types
    std::string_view Label;    // the legend's text
    TMarker Marker;
    TRgb Color;
};
const TTypeStyle& StyleOf(const TSceneObject& object);

// Where the scene lands on a picture of Width x Height pixels: the world
// point (CenterU, CenterV) of the view's right/up axes sits at the middle of
// the map area, at Scale pixels per unit.
struct TMapFrame {
    double Width = 0, Height = 0;
    TMapView View = TMapView::Top;
    double Scale = 1;
    double CenterU = 0, CenterV = 0;

    TPoint ToScreen(const std::array<double, 3>& position) const;
    // The view's right and up coordinates under a pixel.
    std::array<double, 2> ToWorld(TPoint pixel) const;
    // Keeps the world point under the pixel where it is.
    void ZoomAt(double factor, TPoint pixel);
    void Pan(double dx, double dy);
};

// Fits every placed object (with its diameter circle) into the picture, with
// room for the title above and the legend on the right.
TMapFrame FitFrame(const TScene& scene, TMapView view, double width, double height);

enum class TAlign { Left, Center, Right };

// What a map is drawn on: an SVG text, a Qt painter.
class TMapPainter {
public:
    virtual ~TMapPainter() = default;
    virtual void Line(TPoint a, TPoint b, TRgb color, double width) = 0;
    virtual void Polygon(const std::vector<TPoint>& points, TRgb stroke, std::optional<TRgb> fill) = 0;
    virtual void Circle(TPoint center, double radius, TRgb stroke, std::optional<TRgb> fill, bool dashed) = 0;
    // A panel: a filled rectangle with a border.
    virtual void Rect(TPoint topLeft, double width, double height, TRgb stroke, TRgb fill) = 0;
    // `at` is the left end, middle or right end of the text's baseline.
    virtual void Text(TPoint at, const std::string& text, TRgb color, double size, TAlign align, bool bold) = 0;
};

// Draws the whole map; `title` names the file or unit.
void DrawMap(const TScene& scene, const TMapFrame& frame, const std::string& title, TMapPainter& painter);

// The placed object whose symbol is nearest to the pixel, within a few
// pixels; -1 when none.
int ObjectAt(const TScene& scene, const TMapFrame& frame, TPoint pixel);

// The header lines of an object declaration at a world point of the view;
// the coordinate the view does not show is 0.
std::string CoordinateLines(TMapView view, const std::array<double, 2>& point);

// The step of the grid and the scale bar: 1, 2 or 5 times a power of ten,
// the largest that is at most `span`.
double NiceStep(double span);

}  // namespace vexmar
