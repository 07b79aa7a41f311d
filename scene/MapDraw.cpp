/*
 * Turns a scene into a flat map drawn through the abstract TMapPainter. TMapFrame converts between
 * world coordinates and pixels: it keeps the two coordinates a view shows (Project, AxesOf) and
 * puts the frame's centre point at the middle of MapArea. FitFrame chooses a frame from the bounds
 * of the placed objects, and ZoomAt and Pan change it afterwards. DrawMap then paints in a fixed
 * order: background, grid, diameter circles, symbols, labels, header, legend, scale bar and axes,
 * each later call drawing over the earlier ones. ObjectAt and CoordinateLines use the same frame
 * maths to go from a pixel back to an object or a coordinate.
 */
#include "scene/MapDraw.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "iffsource/IffCompiler.h"

namespace vexmar {

namespace {

constexpr double kMarker = 6;          // half the size of a symbol, in pixels
constexpr double kLegendWidth = 150;   // the legend's panel on the right
// The right margin keeps the legend panel plus a 20 pixel gap free of objects.
constexpr double kMarginRight = kLegendWidth + 20;
constexpr double kMarginLeft = 20, kMarginTop = 44, kMarginBottom = 50;
// Below these picture sizes MapArea gives up the legend and scale bar margins.
constexpr double kRoomyWidth = 400, kRoomyHeight = 300;
// A pixel within this distance of a symbol's centre picks that object in ObjectAt.
constexpr double kHitRadius = 9;
// Header lists at most this many problems, then one summary line.
constexpr int kMaxProblemLines = 5;

const TRgb kInk{32, 36, 40};
const TRgb kGrid{230, 234, 238};
const TRgb kAxisLine{184, 192, 200};
const TRgb kPaper{255, 255, 255};
const TRgb kPanel{248, 249, 250};
const TRgb kProblem{190, 30, 30};

// StyleOf finds entries by exact keyword, and the legend lists them in this order. Marker and
// colour together differ for each keyword; ABSTART and CAMERA share the square marker but not the
// colour.
constexpr TTypeStyle kStyles[] = {
    {"PLAYER", "Player", TMarker::TriangleUp, {31, 158, 58}},
    {"SHIP", "Ship", TMarker::TriangleDown, {209, 52, 47}},
    {"CAPSHIP", "Capital ship", TMarker::Hexagon, {142, 44, 138}},
    {"NAVPOINT", "Nav point", TMarker::Diamond, {31, 111, 209}},
    {"ABSTART", "AB start", TMarker::Square, {224, 123, 0}},
    {"ABCPOINT", "AB point", TMarker::SmallSquare, {184, 148, 0}},
    {"JUMPPOINT", "Jump point", TMarker::Ring, {106, 63, 193}},
    {"HBODY", "Body", TMarker::Disc, {138, 106, 60}},
    {"LIGHT", "Light", TMarker::Star, {214, 168, 0}},
    {"ACAPMISS", "Cap. missile", TMarker::Cross, {224, 76, 122}},
    {"CLUSTER", "Cluster", TMarker::Plus, {107, 115, 128}},
    {"SYSTEM", "System", TMarker::Circle, {64, 74, 85}},
    {"CAMERA", "Camera", TMarker::Square, {0, 147, 156}},
    {"DEBRSFLD", "Debris field", TMarker::Cross, {120, 128, 138}},
    {"GHOST", "Ghost", TMarker::Circle, {150, 158, 168}},
    {"CARGO", "Cargo", TMarker::SmallSquare, {163, 90, 0}},
};
// This entry is not in kStyles, so its empty keyword is never searched; StyleOf returns it for
// every unmatched type.
constexpr TTypeStyle kOtherStyle{"", "Other", TMarker::Circle, {112, 112, 112}};

struct TArea {
    double Left, Top, Right, Bottom;
    TPoint Center() const { return {(Left + Right) / 2, (Top + Bottom) / 2}; }
};

// The part of the picture the objects are fitted into. A small picture keeps
// no room for the legend and the scale bar: they are drawn over the map.
TArea MapArea(double width, double height) {
    // E.g. 960 × 720 gives area {20, 44, 790, 670} with centre (405, 357); a picture 300 pixels
    // wide keeps only 20 pixels on the right.
    const double right = width >= kRoomyWidth ? kMarginRight : kMarginLeft;
    const double bottom = height >= kRoomyHeight ? kMarginBottom : kMarginLeft;
    TArea area{kMarginLeft, kMarginTop, width - right, height - bottom};
    // If the margins would leave less than 40 pixels, that direction uses the whole picture.
    if (area.Right - area.Left < 40) area.Left = 0, area.Right = width;
    if (area.Bottom - area.Top < 40) area.Top = 0, area.Bottom = height;
    return area;
}

// Keeps the two coordinates the view shows, e.g. x (index 0) and z (index 2) for the top view; the
// third is dropped.
std::array<double, 2> Project(TMapView view, const std::array<double, 3>& position) {
    const TViewAxes axes = AxesOf(view);
    return {position[static_cast<std::size_t>(axes.Right)], position[static_cast<std::size_t>(axes.Up)]};
}

// Outline shade of a symbol: each channel times 0.6, truncated, so (31, 158, 58) becomes (18, 94,
// 34).
TRgb Darker(TRgb c) {
    return {static_cast<std::uint8_t>(c.R * 0.6), static_cast<std::uint8_t>(c.G * 0.6),
            static_cast<std::uint8_t>(c.B * 0.6)};
}

// Shortest text that reads back as the same double, independent of locale; "?" only if the buffer
// is too small.
std::string NumberText(double value) {
    char text[64];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : "?";
}

// A light is filled with its own colour when it has one.
std::optional<TRgb> LightColor(const TSceneObject& object) {
    const TSceneProperty* color = object.Property("LIGHTCOLOR");
    // Needs at least three values, read as red, green and blue; a missing or non-finite channel
    // drops the whole colour, so the marker falls back to the type colour.
    if (!color || color->Values.size() < 3) return std::nullopt;
    std::uint8_t channel[3];
    for (std::size_t i = 0; i < 3; ++i) {
        std::optional<float> value = IffFloatValue(color->Values[i]);
        if (!value || !std::isfinite(*value)) return std::nullopt;
        // Channels are fractions from 0 to 1, clamped first: 0.5 gives 127.5, which rounds to 128.
        channel[i] = static_cast<std::uint8_t>(std::lround(std::clamp(*value, 0.0f, 1.0f) * 255));
    }
    return TRgb{channel[0], channel[1], channel[2]};
}

// Corners of a regular polygon around c, or, when inner > 0, a star of 2 × corners points that
// alternate between outer and inner radius. Angle 0 points straight up and angles grow clockwise
// on screen, because pixel y grows downward. turn rotates the shape, e.g. pi/4 turns the
// four-cornered diamond into an axis-aligned square.
std::vector<TPoint> Regular(TPoint c, int corners, double outer, double inner, double turn) {
    std::vector<TPoint> points;
    const int count = inner > 0 ? corners * 2 : corners;
    for (int i = 0; i < count; ++i) {
        // Odd indices are the inner dents of a star.
        const double r = inner > 0 && i % 2 ? inner : outer;
        const double a = turn + i * 2 * std::numbers::pi / count;
        points.push_back({c.X + r * std::sin(a), c.Y - r * std::cos(a)});
    }
    return points;
}

// Draws one symbol of half-size kMarker centred on c. Polygon outlines use the darker shade, and
// fills use `fill` (a light's own colour) or the type colour. Line-only parts (the Ring's outer
// circle, Cross, Plus) and Circle use the plain colour. Circle is filled with the paper colour,
// which hides the grid beneath it.
void Marker(TMapPainter& p, TMarker marker, TPoint c, TRgb color, std::optional<TRgb> fill) {
    const double s = kMarker;
    const TRgb stroke = Darker(color);
    const TRgb body = fill.value_or(color);
    switch (marker) {
        case TMarker::TriangleUp:
            return p.Polygon({{c.X, c.Y - 1.3 * s}, {c.X + s, c.Y + 0.8 * s}, {c.X - s, c.Y + 0.8 * s}}, stroke, body);
        case TMarker::TriangleDown:
            return p.Polygon({{c.X, c.Y + 1.3 * s}, {c.X + s, c.Y - 0.8 * s}, {c.X - s, c.Y - 0.8 * s}}, stroke, body);
        case TMarker::Hexagon: return p.Polygon(Regular(c, 6, 1.5 * s, 0, std::numbers::pi / 6), stroke, body);
        case TMarker::Diamond: return p.Polygon(Regular(c, 4, 1.3 * s, 0, 0), stroke, body);
        case TMarker::Square: return p.Polygon(Regular(c, 4, 1.35 * s, 0, std::numbers::pi / 4), stroke, body);
        case TMarker::SmallSquare: return p.Polygon(Regular(c, 4, 0.95 * s, 0, std::numbers::pi / 4), stroke, body);
        case TMarker::Ring:
            p.Circle(c, 1.2 * s, color, std::nullopt, false);
            // Only the Ring's inner dot takes the fill; the outer circle stays unfilled.
            return p.Circle(c, 0.5 * s, color, body, false);
        case TMarker::Disc: return p.Circle(c, 1.3 * s, stroke, body, false);
        case TMarker::Star: return p.Polygon(Regular(c, 5, 1.5 * s, 0.65 * s, 0), stroke, body);
        case TMarker::Cross:
            p.Line({c.X - s, c.Y - s}, {c.X + s, c.Y + s}, color, 2.5);
            return p.Line({c.X - s, c.Y + s}, {c.X + s, c.Y - s}, color, 2.5);
        case TMarker::Plus:
            p.Line({c.X - 1.2 * s, c.Y}, {c.X + 1.2 * s, c.Y}, color, 2.5);
            return p.Line({c.X, c.Y - 1.2 * s}, {c.X, c.Y + 1.2 * s}, color, 2.5);
        case TMarker::Circle: return p.Circle(c, s, color, kPaper, false);
    }
}

// Faint lines at every grid step, darker ones where a coordinate is 0.
void Grid(const TMapFrame& frame, TMapPainter& p) {
    // Screen top-left gives the smallest right coordinate and the largest up coordinate, because
    // up runs toward smaller pixel y.
    const auto topLeft = frame.ToWorld({0, 0});
    const auto bottomRight = frame.ToWorld({frame.Width, frame.Height});
    // Aims at about six lines across: a visible width of 3000 units gives 500, and NiceStep keeps
    // 500.
    const double step = NiceStep((bottomRight[0] - topLeft[0]) / 6);
    // A zero or non-finite step draws no grid at all.
    if (!(step > 0) || !std::isfinite(step)) return;
    for (int axis = 0; axis < 2; ++axis) {
        // Axis 0 steps through the right coordinate (vertical lines); axis 1 steps through the up
        // coordinate from bottom to top (horizontal lines).
        const double from = axis == 0 ? topLeft[0] : bottomRight[1];
        const double to = axis == 0 ? bottomRight[0] : topLeft[1];
        const double first = std::ceil(from / step);
        // Starts at the first multiple of step inside the view; the cap of 200 lines per axis
        // bounds the loop.
        for (int i = 0; i < 200 && (first + i) * step <= to; ++i) {
            const double w = (first + i) * step;
            // first + i is the index of the multiple, so 0 means the coordinate itself is 0.
            const TRgb color = first + i == 0 ? kAxisLine : kGrid;
            const TViewAxes axes = AxesOf(frame.View);
            std::array<double, 3> position{};
            // ToScreen reads only the coordinate being stepped, so the other coordinates stay 0.
            position[static_cast<std::size_t>(axis == 0 ? axes.Right : axes.Up)] = w;
            const TPoint at = frame.ToScreen(position);
            if (axis == 0)
                p.Line({at.X, 0}, {at.X, frame.Height}, color, 1);
            else
                p.Line({0, at.Y}, {frame.Width, at.Y}, color, 1);
        }
    }
}

// Screen rectangle. Overlaps is strict, so boxes that only share an edge do not count as
// overlapping.
struct TBox {
    double Left, Top, Right, Bottom;
    bool Overlaps(const TBox& b) const { return Left < b.Right && b.Left < Right && Top < b.Bottom && b.Top < Bottom; }
};

// Each name goes right of its symbol, or left, above or below it where that
// keeps it inside the picture and clear of the symbols and of the names
// already placed (with many objects the first
// place is taken: the search would cost too much).
void Labels(const TScene& scene, const TMapFrame& frame, TMapPainter& p) {
    // A name's width is estimated as its byte count times 6.3 pixels at size 11.
    constexpr double kSize = 11, kCharWidth = 6.3, kMaxAvoided = 2000;
    std::vector<TBox> placed;
    // Above 2000 objects no boxes are kept and every name goes to the right of its symbol.
    const bool avoid = scene.Objects.size() <= kMaxAvoided;
    for (const TSceneObject& o : scene.Objects) {
        if (!avoid || !o.Placed) continue;
        const TPoint at = frame.ToScreen(o.Position);
        // Every placed symbol first reserves a 16 × 16 box, so no name covers any symbol,
        // including symbols whose names come later.
        placed.push_back({at.X - 8, at.Y - 8, at.X + 8, at.Y + 8});
    }
    for (const TSceneObject& o : scene.Objects) {
        if (!o.Placed) continue;
        const TPoint at = frame.ToScreen(o.Position);
        const double w = kCharWidth * static_cast<double>(o.Name.size());
        // Candidates are tried in the order right, left, above, below. The 11 and 19 pixel offsets
        // keep each label box off its own symbol's box; above and below, the two boxes share only
        // an edge, which Overlaps ignores.
        const std::pair<TPoint, TAlign> places[] = {
            {{at.X + 11, at.Y + 4}, TAlign::Left},
            {{at.X - 11, at.Y + 4}, TAlign::Right},
            {{at.X, at.Y - 11}, TAlign::Center},
            {{at.X, at.Y + 19}, TAlign::Center},
        };
        auto box = [&](const std::pair<TPoint, TAlign>& place) {
            const double left = place.second == TAlign::Left ? place.first.X
                                : place.second == TAlign::Right ? place.first.X - w
                                                                : place.first.X - w / 2;
            // The box reaches from 11 pixels above the baseline (the font size) to 3 pixels below
            // it.
            return TBox{left, place.first.Y - kSize, left + w, place.first.Y + 3};
        };
        // If no candidate fits, the name still goes to the right (index 0), even if it overlaps.
        std::size_t chosen = 0;
        for (std::size_t i = 0; avoid && i < std::size(places); ++i) {
            const TBox b = box(places[i]);
            // Only the horizontal bounds are checked, so a label may leave the picture at the top
            // or bottom.
            if (b.Left < 0 || b.Right > frame.Width) continue;
            if (std::none_of(placed.begin(), placed.end(), [&](const TBox& other) { return b.Overlaps(other); })) {
                chosen = i;
                break;
            }
        }
        // Later names avoid this one.
        if (avoid) placed.push_back(box(places[chosen]));
        p.Text(places[chosen].first, o.Name, kInk, kSize, places[chosen].second, false);
    }
}

// Takes the largest nice world length that fits in 200 pixels or a quarter of the width, whichever
// is less. E.g. width 960 at 0.5 pixels per unit: 200 / 0.5 = 400 units, NiceStep gives 200 units,
// drawn as a 100 pixel bar.
void ScaleBar(const TMapFrame& frame, TMapPainter& p) {
    const double units = NiceStep(std::min(200.0, frame.Width / 4) / frame.Scale);
    if (!(units > 0) || !std::isfinite(units)) return;
    const double length = units * frame.Scale;
    // Sits at the bottom left, 20 pixels above the lower edge; on roomy pictures this is inside
    // the bottom margin.
    const double y = frame.Height - 20, x = kMarginLeft;
    p.Line({x, y}, {x + length, y}, kInk, 2);
    p.Line({x, y - 5}, {x, y + 1}, kInk, 2);
    p.Line({x + length, y - 5}, {x + length, y + 1}, kInk, 2);
    p.Text({x + length / 2, y - 7}, NumberText(units) + " units", kInk, 11, TAlign::Center, false);
}

// Line with a filled head. (ux, uy) is the unit direction and (-uy, ux) its normal; the head's
// base lies 7 pixels back from the tip and 3.5 pixels to each side. The name sits 8 pixels past
// the tip.
void Arrow(TMapPainter& p, TPoint from, TPoint to, const char* name) {
    p.Line(from, to, kInk, 1.5);
    const double dx = to.X - from.X, dy = to.Y - from.Y;
    const double len = std::hypot(dx, dy);
    const double ux = dx / len, uy = dy / len;
    p.Polygon({to, {to.X - 7 * ux - 3.5 * uy, to.Y - 7 * uy + 3.5 * ux}, {to.X - 7 * ux + 3.5 * uy, to.Y - 7 * uy - 3.5 * ux}},
              kInk, kInk);
    p.Text({to.X + 8 * ux, to.Y + 8 * uy + 4}, name, kInk, 12, TAlign::Center, true);
}

// The names of the two coordinates that run right and up.
void Axes(const TMapFrame& frame, TMapPainter& p) {
    static const char* const names[3] = {"x", "y", "z"};
    const TViewAxes axes = AxesOf(frame.View);
    const TPoint origin{frame.Width - 64, frame.Height - 20};
    // names is indexed by coordinate number, from 0 for x to 2 for z.
    Arrow(p, origin, {origin.X + 36, origin.Y}, names[axes.Right]);
    Arrow(p, origin, {origin.X, origin.Y - 36}, names[axes.Up]);
}

// One row per style that at least one object uses, in kStyles order with Other last, each with its
// count. Objects are counted whether placed or not. StyleOf returns a reference into kStyles or
// kOtherStyle, so comparing addresses identifies each object's style.
void Legend(const TScene& scene, const TMapFrame& frame, TMapPainter& p) {
    std::vector<std::pair<const TTypeStyle*, int>> entries;
    auto count = [&](const TTypeStyle& style) {
        int n = 0;
        for (const TSceneObject& o : scene.Objects) n += &StyleOf(o) == &style;
        if (n) entries.emplace_back(&style, n);
    };
    for (const TTypeStyle& style : kStyles) count(style);
    count(kOtherStyle);
    if (entries.empty()) return;
    const double left = frame.Width - kLegendWidth - 10, top = 12;
    // Panel height is 12 plus 20 per row, placed 10 pixels in from the right edge.
    p.Rect({left, top}, kLegendWidth, 12 + 20.0 * entries.size(), kAxisLine, kPanel);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const double y = top + 16 + 20.0 * i;
        Marker(p, entries[i].first->Marker, {left + 16, y}, entries[i].first->Color, std::nullopt);
        p.Text({left + 32, y + 4}, std::string(entries[i].first->Label) + " (" + std::to_string(entries[i].second) + ")",
               kInk, 12, TAlign::Left, false);
    }
}

void Header(const TScene& scene, const TMapFrame& frame, const std::string& title, TMapPainter& p) {
    static const char* const names[3] = {"x", "y", "z"};
    const TViewAxes axes = AxesOf(frame.View);
    p.Text({kMarginLeft, 24}, title, kInk, 15, TAlign::Left, true);
    p.Text({kMarginLeft, 40},
           std::string(MapViewName(frame.View)) + " view: " + names[axes.Right] + " right, " + names[axes.Up] + " up",
           kInk, 11, TAlign::Left, false);
    // E.g. 8 problems: five rows at y 58 to 118, then "... and 3 more" at 133.
    const int shown = std::min<int>(kMaxProblemLines, static_cast<int>(scene.Problems.size()));
    for (int i = 0; i < shown; ++i)
        p.Text({kMarginLeft, 58 + 15.0 * i}, "not drawn: " + scene.Problems[static_cast<std::size_t>(i)], kProblem, 11,
               TAlign::Left, false);
    if (scene.Problems.size() > static_cast<std::size_t>(shown))
        p.Text({kMarginLeft, 58 + 15.0 * shown}, "... and " + std::to_string(scene.Problems.size() - shown) + " more",
               kProblem, 11, TAlign::Left, false);
}

}  // namespace

// Exact, case-sensitive match, so "Top" is rejected.
std::optional<TMapView> ParseMapView(std::string_view name) {
    if (name == "top") return TMapView::Top;
    if (name == "side") return TMapView::Side;
    if (name == "front") return TMapView::Front;
    return std::nullopt;
}

const char* MapViewName(TMapView view) {
    switch (view) {
        case TMapView::Side: return "side";
        case TMapView::Front: return "front";
        // Any other value is named top, matching AxesOf's default.
        default: return "top";
    }
}

// Indexes are 0 for x, 1 for y and 2 for z: side puts z right and y up, front puts x right and y
// up, top puts x right and z up.
TViewAxes AxesOf(TMapView view) {
    switch (view) {
        case TMapView::Side: return {2, 1};
        case TMapView::Front: return {0, 1};
        default: return {0, 2};
    }
}

// Linear search with exact keyword comparison; an empty or unknown keyword gets kOtherStyle.
const TTypeStyle& StyleOf(const TSceneObject& object) {
    for (const TTypeStyle& style : kStyles)
        if (style.Keyword == object.TypeKeyword) return style;
    return kOtherStyle;
}

// Pixel y is flipped so that larger up coordinates land higher on screen. E.g. 960 × 720 top view,
// centre (0, 0), scale 0.01: z = 1000 gives y = 357 − 10 = 347.
TPoint TMapFrame::ToScreen(const std::array<double, 3>& position) const {
    const auto [u, v] = Project(View, position);
    const TPoint c = MapArea(Width, Height).Center();
    return {c.X + (u - CenterU) * Scale, c.Y - (v - CenterV) * Scale};
}

// Inverse of ToScreen for the two shown coordinates.
std::array<double, 2> TMapFrame::ToWorld(TPoint pixel) const {
    const TPoint c = MapArea(Width, Height).Center();
    return {CenterU + (pixel.X - c.X) / Scale, CenterV - (pixel.Y - c.Y) / Scale};
}

// Reads the world point under the pixel at the old scale, then solves for the centre that puts
// that point back under the pixel at the new scale.
void TMapFrame::ZoomAt(double factor, TPoint pixel) {
    const auto world = ToWorld(pixel);
    const double scale = Scale * factor;
    // A new scale outside (1e-12, 1e12), or NaN (e.g. factor 0 gives 0), leaves the frame
    // unchanged.
    if (!(scale > 1e-12) || !(scale < 1e12)) return;
    const TPoint c = MapArea(Width, Height).Center();
    Scale = scale;
    CenterU = world[0] - (pixel.X - c.X) / Scale;
    CenterV = world[1] + (pixel.Y - c.Y) / Scale;
}

// dx and dy are pixels: every point's screen position shifts by exactly that amount. The centre
// therefore moves the opposite way in world units, with up flipped.
void TMapFrame::Pan(double dx, double dy) {
    CenterU -= dx / Scale;
    CenterV += dy / Scale;
}

// Bounds of every placed object projected onto the view, each widened by its radius (half of
// Diameter(), 0 when there is none); unplaced objects are ignored.
TMapFrame FitFrame(const TScene& scene, TMapView view, double width, double height) {
    TMapFrame frame{width, height, view, 1, 0, 0};
    double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
    for (const TSceneObject& o : scene.Objects) {
        if (!o.Placed) continue;
        const auto uv = Project(view, o.Position);
        const double r = o.Diameter().value_or(0) / 2;
        for (int i = 0; i < 2; ++i) {
            lo[i] = std::min(lo[i], uv[static_cast<std::size_t>(i)] - r);
            hi[i] = std::max(hi[i], uv[static_cast<std::size_t>(i)] + r);
        }
    }
    // With no placed object the bounds become a 1000 × 1000 box around the origin.
    if (lo[0] > hi[0]) lo[0] = lo[1] = -500, hi[0] = hi[1] = 500;
    // A scene without extent still gets a sensible scale.
    const double span = std::max({hi[0] - lo[0], hi[1] - lo[1], 1.0});
    const TArea area = MapArea(width, height);
    // Each axis's extent counts as at least a twentieth of span, which keeps the division finite
    // when an axis is flat; subtracting 2 × kMarker keeps symbols at the edge whole. E.g. a single
    // object at 960 × 720: span 1, both extents 0.05, su = 758 / 0.05 = 15160, sv = 614 / 0.05 =
    // 12280.
    const double su = (area.Right - area.Left - 2 * kMarker) / std::max(hi[0] - lo[0], span / 20);
    const double sv = (area.Bottom - area.Top - 2 * kMarker) / std::max(hi[1] - lo[1], span / 20);
    // Takes the smaller scale so both axes fit; the floor matches ZoomAt's lower limit.
    frame.Scale = std::max(std::min(su, sv), 1e-12);
    // The centre of the bounds lands on the middle of MapArea.
    frame.CenterU = (lo[0] + hi[0]) / 2;
    frame.CenterV = (lo[1] + hi[1]) / 2;
    return frame;
}

void DrawMap(const TScene& scene, const TMapFrame& frame, const std::string& title, TMapPainter& p) {
    // Clears the whole picture; every later element paints over what came before.
    p.Rect({0, 0}, frame.Width, frame.Height, kPaper, kPaper);
    Grid(frame, p);
    for (const TSceneObject& o : scene.Objects) {
        const auto diameter = o.Diameter();
        // Dashed circle of the object's real diameter, scaled to pixels. It is drawn before the
        // symbols, so the symbols stay on top.
        if (o.Placed && diameter)
            p.Circle(frame.ToScreen(o.Position), *diameter / 2 * frame.Scale, StyleOf(o).Color, std::nullopt, true);
    }
    for (const TSceneObject& o : scene.Objects) {
        if (!o.Placed) continue;
        const TTypeStyle& style = StyleOf(o);
        Marker(p, style.Marker, frame.ToScreen(o.Position), style.Color, LightColor(o));
    }
    Labels(scene, frame, p);
    Header(scene, frame, title, p);
    // "no objects" appears only when the list is empty; a scene with only unplaced objects shows
    // neither symbols nor this text.
    if (scene.Objects.empty()) p.Text(MapArea(frame.Width, frame.Height).Center(), "no objects", kInk, 13, TAlign::Center, false);
    Legend(scene, frame, p);
    ScaleBar(frame, p);
    Axes(frame, p);
}

// Returns the index of the nearest placed symbol centre within kHitRadius pixels, or -1. Unplaced
// objects are skipped, and `<=` lets a later object at an equal distance win.
int ObjectAt(const TScene& scene, const TMapFrame& frame, TPoint pixel) {
    int best = -1;
    double bestDistance = kHitRadius;
    for (std::size_t i = 0; i < scene.Objects.size(); ++i) {
        if (!scene.Objects[i].Placed) continue;
        const TPoint at = frame.ToScreen(scene.Objects[i].Position);
        const double d = std::hypot(at.X - pixel.X, at.Y - pixel.Y);
        if (d <= bestDistance) best = static_cast<int>(i), bestDistance = d;
    }
    return best;
}

std::string CoordinateLines(TMapView view, const std::array<double, 2>& point) {
    std::array<long long, 3> value{};
    const TViewAxes axes = AxesOf(view);
    // Rounds to whole units, half away from zero (-2.5 gives -3); the clamp keeps the value inside
    // long long.
    value[static_cast<std::size_t>(axes.Right)] = std::llround(std::clamp(point[0], -1e15, 1e15));
    value[static_cast<std::size_t>(axes.Up)] = std::llround(std::clamp(point[1], -1e15, 1e15));
    return "x: " + std::to_string(value[0]) + ";\ny: " + std::to_string(value[1]) + ";\nz: " + std::to_string(value[2]) +
           ";\n";
}

// power is 10^floor(log10 span), and 5, 2 and 1 times power are tried in turn: 37000 gives power
// 10000, 50000 is too big, so 20000. Zero, negative, infinite and NaN spans give 0, which callers
// treat as no step.
double NiceStep(double span) {
    if (!(span > 0) || !std::isfinite(span)) return 0;
    const double power = std::pow(10.0, std::floor(std::log10(span)));
    for (double m : {5.0, 2.0, 1.0})
        if (m * power <= span) return m * power;
    return power;
}

}  // namespace vexmar
