/*
 * Renders a map as SVG text. TSvgPainter implements each TMapPainter call by appending one SVG
 * element to its Out string, and RenderMapSvg wraps DrawMap's output in the svg root element. Num,
 * Color and Escaped format every number, colour and piece of text, so the output does not depend
 * on the locale and remains valid XML.
 */
#include "scene/MapSvg.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vexmar {

namespace {

// Numbers with at most one decimal, never in the locale's notation.
std::string Num(double value) {
    // Far outside the picture every number draws alike; so the text stays short.
    value = std::isfinite(value) ? std::clamp(value, -1e9, 1e9) : 0;
    // Keeps one decimal: 12.345 becomes 123.45, rounds to 123, then 12.3.
    value = std::round(value * 10) / 10;
    if (value == 0) value = 0;  // no "-0"
    char text[64];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    std::string s(text, ec == std::errc() ? end : text);
    // Drops a trailing ".0", so 7.04 prints as "7".
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    return s;
}

std::string Color(TRgb c) {
    // Two lowercase hex digits per channel: (31, 158, 58) gives "#1f9e3a".
    static const char* const digits = "0123456789abcdef";
    std::string s = "#";
    for (std::uint8_t v : {c.R, c.G, c.B}) {
        s += digits[v >> 4];
        s += digits[v & 15];
    }
    return s;
}

std::string Escaped(const std::string& text) {
    std::string s;
    // Bytes of 128 and above pass through unchanged, so UTF-8 names keep their characters.
    for (char ch : text) {
        switch (ch) {
            case '&': s += "&amp;"; break;
            case '<': s += "&lt;"; break;
            case '>': s += "&gt;"; break;
            case '"': s += "&quot;"; break;
            default:
                // Control bytes are not allowed in XML text.
                if (static_cast<unsigned char>(ch) < 32) s += ' ';
                else s += ch;
        }
    }
    return s;
}

// "none" leaves the shape unfilled.
std::string Fill(std::optional<TRgb> fill) { return fill ? Color(*fill) : "none"; }

class TSvgPainter : public TMapPainter {
public:
    // Collects elements in call order; later elements render above earlier ones.
    std::string Out;

    void Line(TPoint a, TPoint b, TRgb color, double width) override {
        Out += "<line x1=\"" + Num(a.X) + "\" y1=\"" + Num(a.Y) + "\" x2=\"" + Num(b.X) + "\" y2=\"" + Num(b.Y) +
               "\" stroke=\"" + Color(color) + "\" stroke-width=\"" + Num(width) + "\"/>\n";
    }
    void Polygon(const std::vector<TPoint>& points, TRgb stroke, std::optional<TRgb> fill) override {
        Out += "<polygon points=\"";
        for (std::size_t i = 0; i < points.size(); ++i)
            Out.append(i ? " " : "").append(Num(points[i].X)).append(",").append(Num(points[i].Y));
        Out += "\" fill=\"" + Fill(fill) + "\" stroke=\"" + Color(stroke) + "\"/>\n";
    }
    void Circle(TPoint c, double radius, TRgb stroke, std::optional<TRgb> fill, bool dashed) override {
        // A dashed circle closes the stroke attribute early and adds a dash pattern of 6 drawn, 4
        // blank.
        Out += "<circle cx=\"" + Num(c.X) + "\" cy=\"" + Num(c.Y) + "\" r=\"" + Num(radius) + "\" fill=\"" + Fill(fill) +
               "\" stroke=\"" + Color(stroke) + (dashed ? "\" stroke-dasharray=\"6,4" : "") + "\"/>\n";
    }
    void Rect(TPoint topLeft, double width, double height, TRgb stroke, TRgb fill) override {
        Out += "<rect x=\"" + Num(topLeft.X) + "\" y=\"" + Num(topLeft.Y) + "\" width=\"" + Num(width) +
               "\" height=\"" + Num(height) + "\" fill=\"" + Color(fill) + "\" stroke=\"" + Color(stroke) + "\"/>\n";
    }
    void Text(TPoint at, const std::string& text, TRgb color, double size, TAlign align, bool bold) override {
        static const char* const anchors[] = {"start", "middle", "end"};
        // text-anchor is omitted for Left because SVG's default anchor is start; the anchors array
        // follows TAlign's order.
        Out += "<text x=\"" + Num(at.X) + "\" y=\"" + Num(at.Y) + "\" font-size=\"" + Num(size) + "\"" +
               (bold ? " font-weight=\"bold\"" : "") +
               (align == TAlign::Left ? "" : std::string(" text-anchor=\"") + anchors[static_cast<int>(align)] + "\"") +
               " fill=\"" + Color(color) + "\">" + Escaped(text) + "</text>\n";
    }
};

}  // namespace

std::string RenderMapSvg(const TScene& scene, const TMapFrame& frame, const std::string& title) {
    TSvgPainter painter;
    // width, height and viewBox are equal, so one SVG unit is one pixel of the frame.
    painter.Out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                  Num(frame.Width) + "\" height=\"" + Num(frame.Height) + "\" viewBox=\"0 0 " + Num(frame.Width) + " " +
                  Num(frame.Height) + "\" font-family=\"sans-serif\">\n";
    DrawMap(scene, frame, title, painter);
    painter.Out += "</svg>\n";
    // Moves the text out of the painter instead of copying it.
    return std::move(painter.Out);
}

}  // namespace vexmar
