/*
 * Google Test checks of the map geometry: view parsing and axis choice, fitting a scene into a
 * picture, zoom and pan, hit testing, nice step values and per-type styles. Each test builds its
 * scene with At and calls the public functions directly, without any painter.
 */
#include "scene/MapDraw.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vexmar {
namespace {

// A placed object of the given type at (x, y, z), with both name fields set to the same name.
TSceneObject At(const std::string& name, double x, double y, double z, const char* type = "SHIP") {
    TSceneObject o;
    o.Name = o.GameName = name;
    o.TypeKeyword = type;
    o.Position = {x, y, z};
    o.Placed = true;
    return o;
}

TEST(MapDraw, ViewsProjectTheirAxes) {
    struct Case {
        const char* name;
        TMapView view;
        std::string lines;  // the declaration lines of world point (10, 20)
    } cases[] = {
        {"top", TMapView::Top, "x: 10;\ny: 0;\nz: 20;\n"},
        {"side", TMapView::Side, "x: 0;\ny: 20;\nz: 10;\n"},
        {"front", TMapView::Front, "x: 10;\ny: 20;\nz: 0;\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(ParseMapView(c.name), c.view);
        EXPECT_STREQ(MapViewName(c.view), c.name);
        // 10.4 and 19.6 round to 10 and 20, and the hidden coordinate prints 0.
        EXPECT_EQ(CoordinateLines(c.view, {10.4, 19.6}), c.lines);
    }
    EXPECT_FALSE(ParseMapView("Top"));
    // -0.4 rounds to 0 and prints without a sign; -2.5 rounds away from zero to -3.
    EXPECT_EQ(CoordinateLines(TMapView::Top, {-0.4, -2.5}), "x: 0;\ny: 0;\nz: -3;\n");
}

TEST(MapDraw, FittingPlacesEveryObjectInsideThePictureAndUpIsUp) {
    TScene scene;
    // The objects spread over tens of thousands of units along x and z, so the views have real
    // extent.
    scene.Objects = {At("a", -5000, 0, 0), At("b", 20000, 0, 100000), At("c", 0, 7, 50000)};
    scene.Objects.push_back(At("n", 0, 0, 0, "NAVPOINT"));
    scene.Objects.back().Properties = {{"NAVDATA", {"1", "30000"}}};
    // Far-off unplaced object: if fitting counted it, the other objects would shrink to a point.
    TSceneObject unplaced = At("u", 1e9, 1e9, 1e9);
    unplaced.Placed = false;
    scene.Objects.push_back(unplaced);
    for (TMapView view : {TMapView::Top, TMapView::Side, TMapView::Front}) {
        const TMapFrame frame = FitFrame(scene, view, 960, 720);
        for (const TSceneObject& o : scene.Objects) {
            if (!o.Placed) continue;
            const TPoint p = frame.ToScreen(o.Position);
            EXPECT_GT(p.X, 0);
            // At 960 pixels wide MapArea's right edge is 790, inside this bound.
            EXPECT_LT(p.X, 960 - 150);  // clear of the legend
            EXPECT_GT(p.Y, 40);         // clear of the title
            EXPECT_LT(p.Y, 720);
            const auto r = o.Diameter().value_or(0) / 2 * frame.Scale;
            EXPECT_GE(p.X - r, 0);
        }
    }
    const TMapFrame top = FitFrame(scene, TMapView::Top, 960, 720);
    // Larger z draws higher in the top view, and smaller x further left.
    EXPECT_LT(top.ToScreen({0, 0, 100000}).Y, top.ToScreen({0, 0, 0}).Y);
    EXPECT_LT(top.ToScreen({-5000, 0, 0}).X, top.ToScreen({0, 0, 0}).X);
    // An empty scene or a single object still gets a finite scale.
    EXPECT_TRUE(std::isfinite(FitFrame(TScene{}, TMapView::Top, 960, 720).Scale));
    TScene one;
    one.Objects = {At("a", 5, 5, 5)};
    const TMapFrame single = FitFrame(one, TMapView::Top, 960, 720);
    EXPECT_TRUE(std::isfinite(single.Scale) && single.Scale > 0);
}

TEST(MapDraw, ZoomKeepsThePointUnderTheMouseAndPanMovesTheMap) {
    TScene scene;
    scene.Objects = {At("a", 0, 0, 0), At("b", 1000, 0, 1000)};
    TMapFrame frame = FitFrame(scene, TMapView::Top, 800, 600);
    const TPoint mouse{123, 456};
    const auto before = frame.ToWorld(mouse);
    frame.ZoomAt(2.5, mouse);
    const auto after = frame.ToWorld(mouse);
    EXPECT_NEAR(after[0], before[0], 1e-6);
    EXPECT_NEAR(after[1], before[1], 1e-6);
    const TPoint a = frame.ToScreen({0, 0, 0});
    frame.Pan(30, -20);
    const TPoint moved = frame.ToScreen({0, 0, 0});
    EXPECT_NEAR(moved.X - a.X, 30, 1e-9);
    EXPECT_NEAR(moved.Y - a.Y, -20, 1e-9);
    const double scale = frame.Scale;
    frame.ZoomAt(0, mouse);  // refused: the map never collapses
    EXPECT_EQ(frame.Scale, scale);
}

TEST(MapDraw, TheNearestSymbolWithinReachIsHit) {
    TScene scene;
    scene.Objects = {At("a", 0, 0, 0), At("b", 100, 0, 0), At("c", 0, 0, 0)};
    // Same spot as a but unplaced; if it were placed, it would win the tie under `<=`.
    scene.Objects[2].Placed = false;
    // Scale 1 and right-axis centre 50 put a at pixel x 275 and b at 375, with the map centre at
    // (325, 297).
    TMapFrame frame{800, 600, TMapView::Top, 1, 50, 0};
    const TPoint a = frame.ToScreen(scene.Objects[0].Position);
    const TPoint b = frame.ToScreen(scene.Objects[1].Position);
    EXPECT_EQ(ObjectAt(scene, frame, a), 0);
    // 5 pixels left and 5 down from b is about 7.1 pixels away, within the 9 pixel reach.
    EXPECT_EQ(ObjectAt(scene, frame, {b.X - 5, b.Y + 5}), 1);
    // Halfway between a and b, 50 pixels from each.
    EXPECT_EQ(ObjectAt(scene, frame, {a.X + 50, a.Y}), -1);
    EXPECT_EQ(ObjectAt(scene, frame, {a.X, a.Y + 30}), -1);
}

TEST(MapDraw, StepsAreOneTwoOrFiveTimesAPowerOfTen) {
    struct Case {
        double span, step;
    } cases[] = {{1, 1}, {1.9, 1}, {2, 2}, {4.99, 2}, {5, 5}, {9.99, 5}, {10, 10}, {37000, 20000}, {0.03, 0.02}, {0, 0}, {-1, 0}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(NiceStep(c.span), c.step) << c.span;
    EXPECT_EQ(NiceStep(INFINITY), 0);
    EXPECT_EQ(NiceStep(NAN), 0);
}

TEST(MapDraw, EveryTypeHasItsOwnLookAndUnknownTypesShareOne) {
    TSceneObject o;
    std::vector<std::pair<TMarker, TRgb>> looks;
    for (const char* type : {"SHIP", "CAPSHIP", "PLAYER", "NAVPOINT", "ABSTART", "ABCPOINT", "JUMPPOINT", "HBODY", "LIGHT",
                             "ACAPMISS", "CLUSTER", "SYSTEM", "CAMERA", "DEBRSFLD", "GHOST", "CARGO"}) {
        o.TypeKeyword = type;
        const TTypeStyle& style = StyleOf(o);
        EXPECT_EQ(style.Keyword, type);
        // No two keywords may share both marker and colour.
        for (const auto& [marker, color] : looks) EXPECT_FALSE(marker == style.Marker && color == style.Color) << type;
        looks.emplace_back(style.Marker, style.Color);
    }
    o.TypeKeyword.clear();
    EXPECT_EQ(StyleOf(o).Label, "Other");
}

}  // namespace
}  // namespace vexmar
