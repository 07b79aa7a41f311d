/*
 * Draws the map of a scene with Qt. TQtMapPainter turns each primitive of the TMapPainter
 * interface into pen and brush settings on a borrowed QPainter, followed by one draw call. Each
 * shape sets its own pen, and its brush where it fills, so no call leans on settings left by
 * another. RenderMapImage paints a white, antialiased image of the frame's size through DrawMap.
 * RenderMapPng wraps that in an offscreen Qt application when none runs and returns the encoded
 * PNG bytes.
 */
#include "painter/MapPainter.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <memory>
#include <stdexcept>

namespace vexmar {

namespace {

QColor Q(TRgb c) { return QColor(c.R, c.G, c.B); }
QPointF Q(TPoint p) { return QPointF(p.X, p.Y); }

// No fill means Qt::NoBrush, so the polygon or circle is drawn as an outline only.
void Brush(QPainter& p, std::optional<TRgb> fill) { p.setBrush(fill ? QBrush(Q(*fill)) : QBrush(Qt::NoBrush)); }

}  // namespace

void TQtMapPainter::Line(TPoint a, TPoint b, TRgb color, double width) {
    p_.setPen(QPen(Q(color), width, Qt::SolidLine, Qt::RoundCap));
    p_.drawLine(Q(a), Q(b));
}

void TQtMapPainter::Polygon(const std::vector<TPoint>& points, TRgb stroke, std::optional<TRgb> fill) {
    QPolygonF polygon;
    for (const TPoint& pt : points) polygon << Q(pt);
    p_.setPen(QPen(Q(stroke), 1));
    Brush(p_, fill);
    p_.drawPolygon(polygon);
}

void TQtMapPainter::Circle(TPoint center, double radius, TRgb stroke, std::optional<TRgb> fill, bool dashed) {
    QPen pen(Q(stroke), 1);
    // Qt counts dash lengths in pen widths; at width 1 this is 6 pixels drawn, then 4 left out.
    if (dashed) pen.setDashPattern({6, 4});
    p_.setPen(pen);
    Brush(p_, fill);
    p_.drawEllipse(Q(center), radius, radius);
}

void TQtMapPainter::Rect(TPoint topLeft, double width, double height, TRgb stroke, TRgb fill) {
    p_.setPen(QPen(Q(stroke), 1));
    p_.setBrush(Q(fill));
    p_.drawRect(QRectF(topLeft.X, topLeft.Y, width, height));
}

void TQtMapPainter::Text(TPoint at, const std::string& text, TRgb color, double size, TAlign align, bool bold) {
    QFont font("sans-serif");
    // Rounds to the nearest whole pixel size: 11.6 becomes 12, 11.4 becomes 11.
    font.setPixelSize(static_cast<int>(size + 0.5));
    font.setBold(bold);
    p_.setFont(font);
    p_.setPen(Q(color));
    const QString t = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const double width = QFontMetricsF(font).horizontalAdvance(t);
    // The measured width moves the start: for a 40-pixel text at X 100, Left starts at 100, Center
    // at 80 and the remaining alignment at 60. The Y is the text's baseline.
    const double x = align == TAlign::Left ? at.X : align == TAlign::Center ? at.X - width / 2 : at.X - width;
    p_.drawText(QPointF(x, at.Y), t);
}

QImage RenderMapImage(const TScene& scene, const TMapFrame& frame, const std::string& title) {
    QImage image(static_cast<int>(frame.Width), static_cast<int>(frame.Height), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    TQtMapPainter map(painter);
    DrawMap(scene, frame, title, map);
    return image;
}

std::string RenderMapPng(const TScene& scene, const TMapFrame& frame, const std::string& title) {
    // Declared first, so an application made here is destroyed last, after the image, bytes and
    // buffer.
    std::unique_ptr<QGuiApplication> app;
    if (!QCoreApplication::instance()) {
        // The console tool shows no window: no display is needed.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Static, because QGuiApplication keeps referring to argc and argv for as long as it
        // lives.
        static int argc = 1;
        static char name[] = "vexmar-iff";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    const QImage image = RenderMapImage(scene, frame, title);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) throw std::runtime_error("the PNG picture could not be made");
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace vexmar
