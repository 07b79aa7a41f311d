/*
 * Tests the map window through the IDE fixture on a two-object mission. The tests cover clicks and
 * drags, hover text, double clicks, recompiles, the view switch, export and switching to a new
 * unit. Screen positions of objects come from the canvas frame, so the tests do not depend on the
 * fitted scale.
 */
#include "ide/MapWindow.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QToolButton>

#include "editor/SyntaxEdit.h"
#include "ide/WidgetTesting.h"
#include "platform/Files.h"

namespace vexmar {
namespace {

const char* const kMission =
    "mission m;\n"
    "object A(NAVPOINT)\n"
    "  x: 0; y: 0; z: 0;\n"
    "  NAVDATA: 1, 500;\n"
    "end;\n"
    "\n"
    "object B(SHIP) as \"Bee\"\n"
    "  OBJ: \"moray\";\n"
    "  x: 1000; y: 5; z: 2000;\n"
    "end;\n";

class TMapWindow : public TIdeTest {
protected:
    TMapCanvas* Canvas() { return main->Map->Canvas; }
    // Rounds the object's screen position to the nearest pixel.
    QPoint PixelOf(std::size_t index) {
        const TPoint p = Canvas()->Frame().ToScreen(Canvas()->Scene().Objects.at(index).Position);
        return QPoint(static_cast<int>(std::lround(p.X)), static_cast<int>(std::lround(p.Y)));
    }
    void StartWith(const std::string& source) {
        Start({QString::fromStdString(dir.Write("m.pas", source))});
        // Floating and sized, so the canvas has room and the dock-width step in showEvent is
        // skipped.
        main->Map->setFloating(true);
        main->Map->resize(700, 560);
        main->Map->show();
        QCoreApplication::processEvents();
    }
};

TEST_F(TMapWindow, AClickSelectsTheObjectUnderTheCursorAndJumpsToItsLine) {
    StartWith(kMission);
    // The objects come from the scan after loading, before any compile.
    ASSERT_EQ(Canvas()->Scene().Objects.size(), 2u);  // from the scan after loading
    TfrmEdit* ed = main->ActiveEditor();
    ASSERT_NE(ed, nullptr);
    ed->Memo->SetCaret(10, 1);

    QTest::mouseClick(Canvas(), Qt::LeftButton, {}, PixelOf(1) + QPoint(3, -2));
    EXPECT_EQ(ed->CaretLine(), 7);
    QTest::mouseClick(Canvas(), Qt::LeftButton, {}, PixelOf(0));
    EXPECT_EQ(ed->CaretLine(), 2);
    // Empty space and a drag select nothing.
    const QPoint empty = (PixelOf(0) + PixelOf(1)) / 2;
    ed->Memo->SetCaret(10, 1);
    QTest::mouseClick(Canvas(), Qt::LeftButton, {}, empty);
    QTest::mousePress(Canvas(), Qt::LeftButton, {}, PixelOf(1));
    QTest::mouseMove(Canvas(), PixelOf(1) + QPoint(40, 30));
    QTest::mouseRelease(Canvas(), Qt::LeftButton, {}, PixelOf(1) + QPoint(40, 30));
    EXPECT_EQ(ed->CaretLine(), 10);
    EXPECT_EQ(Canvas()->HoverText(PixelOf(1)), "B as \"Bee\"\nSHIP \"moray\"\nx 1000, y 5, z 2000");
    EXPECT_EQ(Canvas()->HoverText(empty), "");
}

TEST_F(TMapWindow, DoubleClickOnEmptySpaceCopiesItsCoordinates) {
    StartWith(kMission);
    const QPoint empty = (PixelOf(0) + PixelOf(1)) / 2;
    const auto world = Canvas()->Frame().ToWorld({double(empty.x()), double(empty.y())});
    QTest::mouseDClick(Canvas(), Qt::LeftButton, {}, empty);
    const std::string copied = QGuiApplication::clipboard()->text().toStdString();
    // In the top view the copied y line is 0, as the next check shows.
    EXPECT_EQ(copied, CoordinateLines(TMapView::Top, world));
    EXPECT_EQ(copied.rfind("x: ", 0), 0u);
    EXPECT_NE(copied.find("\ny: 0;\n"), std::string::npos);
    // A double click on an object copies nothing.
    QGuiApplication::clipboard()->setText("kept");
    QTest::mouseDClick(Canvas(), Qt::LeftButton, {}, PixelOf(1));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "kept");
}

TEST_F(TMapWindow, TheMapFollowsCompilesViewsAndExports) {
    StartWith(kMission);
    TfrmEdit* ed = main->ActiveEditor();
    ed->SetText(std::string(kMission) + "object C(CAPSHIP)\n  x: 5; y: 6; z: -700;\nend;\n");
    Trigger("MenuCompileCompile");
    ASSERT_EQ(Canvas()->Scene().Objects.size(), 3u);
    EXPECT_EQ(Canvas()->Scene().Objects[2].Position, (std::array<double, 3>{5, 6, -700}));
    EXPECT_EQ(main->Map->lblStatus->text().toStdString(), "3 objects, 0 not drawn");
    // A failed compile keeps the last snapshot, and so the map.
    ed->SetText("mission m;\nobject D(SHIP)\n  x: 1; y: 2; z: NOPE;\nend;\n");
    Trigger("MenuCompileCompile");
    EXPECT_EQ(Canvas()->Scene().Objects.size(), 3u);

    main->Map->cbView->setCurrentIndex(1);
    EXPECT_EQ(Canvas()->Frame().View, TMapView::Side);
    // In the side view A (z 0) lies left of B (z 2000).
    EXPECT_LT(PixelOf(0).x(), PixelOf(1).x());  // z runs right

    auto* exportButton = main->Map->findChild<QToolButton*>("btnExport");
    ASSERT_NE(exportButton, nullptr);
    saveAnswers = {dir.Path() + "map.svg"};
    exportButton->click();
    EXPECT_EQ(ReadFileBytes(dir.Path() + "map.svg").rfind("<?xml", 0), 0u);
    EXPECT_NE(ReadFileBytes(dir.Path() + "map.svg").find("side view"), std::string::npos);
    saveAnswers = {dir.Path() + "map.png"};
    exportButton->click();
    // A PNG file starts with this signature.
    EXPECT_EQ(ReadFileBytes(dir.Path() + "map.png").substr(0, 4), "\x89PNG");
    // The directory does not exist, so the write fails and produces exactly one error dialog.
    saveAnswers = {dir.Path() + "missing/dir/map.png"};
    exportButton->click();
    EXPECT_EQ(errors.size(), 1u);

    // Another page shows its own objects; a page without a snapshot shows none.
    Trigger("MenuFileNewUnit");
    EXPECT_TRUE(Canvas()->Scene().Objects.empty());
    EXPECT_EQ(main->Map->lblStatus->text().toStdString(), "No symbols yet: compile (Ctrl+F9)");
}

}  // namespace
}  // namespace vexmar
