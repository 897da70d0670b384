/*
 * Writes a document as SVG text, with one path element per visible layer. Each layer's points are
 * walked twice: once into a PathWrapper, only to get the bounds that gradients are placed against,
 * and once into SvgPathData for the d attribute. A linear or radial gradient becomes a defs entry
 * keyed by the layer index, and the path refers to it with url(#…). Without a gradient the path
 * uses the paint colour, with its alpha as the opacity. The XML header, svg element, title and
 * defs are assembled last, around the collected path elements.
 */
#include "svg_export.h"

#include "number_format.h"
#include "path_wrapper.h"
#include "point_walk.h"

namespace vtn {

namespace {

// SVG numbers: shortest round-trip text; SVG reads "1e-7" and "12.0" alike.
std::string num(double v) {
    return dartDouble(v);
}

// Takes the same path calls as the canvas path builder through walkPoints and appends absolute SVG
// commands with no separator between commands.
struct SvgPathData {
    std::string d;
    void moveTo(double x, double y) { d += "M" + num(x) + " " + num(y); }
    void lineTo(double x, double y) { d += "L" + num(x) + " " + num(y); }
    void quadraticBezierTo(double x1, double y1, double x2, double y2) {
        d += "Q" + num(x1) + " " + num(y1) + " " + num(x2) + " " + num(y2);
    }
    void cubicTo(double x1, double y1, double x2, double y2, double x3, double y3) {
        d += "C" + num(x1) + " " + num(y1) + " " + num(x2) + " " + num(y2) + " " + num(x3) + " " +
             num(y3);
    }
    void close() { d += "Z"; }
};

std::string color(QRgb c) {
    char buf[8];
    // Only RGB goes into the #rrggbb text (7 characters plus NUL fit the buffer); alpha goes out
    // separately through opacity().
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", qRed(c), qGreen(c), qBlue(c));
    return buf;
}

std::string opacity(QRgb c) {
    // Alpha 0–255 maps to 0–1, e.g. 51 gives 0.2.
    return num(qAlpha(c) / 255.0);
}

std::string stopsXml(const QList<QRgb>& colors, const QList<double>& stops) {
    std::string out;
    for (const auto& s : toGradientStops(colors, stops)) {
        const QRgb c = s.second.rgba();
        out += "<stop offset=\"" + num(s.first) + "\" stop-color=\"" + color(c) +
               "\" stop-opacity=\"" + opacity(c) + "\"/>";
    }
    return out;
}

std::string escapeXml(const QString& text) {
    return text.toHtmlEscaped().toStdString();
}

}  // namespace

QByteArray exportSvg(const VTNDocument& doc) {
    const QSizeF size = doc.config.canvasSize.value_or(QSizeF(0, 0));
    std::string defs, body;
    for (size_t i = 0; i < doc.layers.size(); ++i) {
        // This is a non-const reference through the shared pointer, although doc is const; the
        // gradient conversions below are called on this layer's own gradient objects.
        VTLayer& layer = *doc.layers[i];
        if (!layer.visible) continue;
        // Gradient positions come from the same bounds the canvas painter uses.
        QPainterPath unused;
        PathWrapper bounds(doc.config, size, unused, QString());
        walkPoints(*layer.points, bounds);
        SvgPathData data;
        walkPoints(*layer.points, data);
        const QRectF rect = bounds.bounds();

        std::string paintRef = color(layer.paint.color);
        std::string paintOpacity = opacity(layer.paint.color);
        // The id uses the index among all layers, hidden ones included, so ids stay unique but may
        // skip numbers.
        const std::string id = "g" + std::to_string(i);
        if (layer.gradient.type == VTGradientType::LINEAR) {
            auto& g = layer.gradient.linear;
            // The offsets are read only after this call with the path bounds rect.
            g.toUILinearGradient(rect);
            defs += "<linearGradient id=\"" + id + "\" gradientUnits=\"userSpaceOnUse\" x1=\"" +
                    num(g.fromOffset.x()) + "\" y1=\"" + num(g.fromOffset.y()) + "\" x2=\"" +
                    num(g.toOffset.x()) + "\" y2=\"" + num(g.toOffset.y()) + "\">" +
                    stopsXml(g.colors, g.stops) + "</linearGradient>";
            paintRef = "url(#" + id + ")";
            // With a gradient the paint colour's alpha is not applied; each stop carries its own
            // stop-opacity instead.
            paintOpacity = "1";
        } else if (layer.gradient.type == VTGradientType::RADIAL) {
            auto& g = layer.gradient.radial;
            g.toUIRadialGradient(rect);
            defs += "<radialGradient id=\"" + id + "\" gradientUnits=\"userSpaceOnUse\" cx=\"" +
                    num(g.centerOffset->x()) + "\" cy=\"" + num(g.centerOffset->y()) + "\" r=\"" +
                    num(g.radius) + "\">" + stopsXml(g.colors, g.stops) + "</radialGradient>";
            paintRef = "url(#" + id + ")";
            paintOpacity = "1";
        }
        body += "<path id=\"layer" + std::to_string(i) + "\" data-name=\"" + escapeXml(layer.name) +
                "\" d=\"" + data.d + "\"";
        // Any style other than fill is written as a stroke.
        if (layer.paint.style == PaintingStyle::fill) {
            body += " fill=\"" + paintRef + "\" fill-opacity=\"" + paintOpacity +
                    "\" fill-rule=\"nonzero\" stroke=\"none\"";
        } else {
            // Width 0 is a hairline on the canvas; one pixel is the closest SVG has.
            const double width = layer.paint.strokeWidth > 0 ? layer.paint.strokeWidth : 1.0;
            body += " fill=\"none\" stroke=\"" + paintRef + "\" stroke-opacity=\"" + paintOpacity +
                    "\" stroke-width=\"" + num(width) +
                    "\" stroke-linecap=\"butt\" stroke-linejoin=\"miter\" stroke-miterlimit=\"4\"";
            // non-scaling-stroke keeps the 1-unit fallback at one screen pixel whatever the SVG is
            // scaled to.
            if (layer.paint.strokeWidth <= 0) body += " vector-effect=\"non-scaling-stroke\"";
        }
        body += "/>\n";
    }
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // width, height and viewBox all use the canvas size, so one user unit is one canvas unit; a
    // missing canvasSize gives 0 by 0.
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(size.width()) +
           "\" height=\"" + num(size.height()) + "\" viewBox=\"0 0 " + num(size.width()) + " " +
           num(size.height()) + "\">\n";
    out += "<title>" + escapeXml(doc.config.projectName) + "</title>\n";
    // defs is written only when at least one visible layer has a linear or radial gradient.
    if (!defs.empty()) out += "<defs>" + defs + "</defs>\n";
    out += body;
    out += "</svg>\n";
    return QByteArray::fromStdString(out);
}

}  // namespace vtn
