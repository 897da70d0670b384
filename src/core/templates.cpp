/*
 * Produces Dart source text for a Flutter CustomPainter export. A layer block declares a Paint
 * with colour, style and stroke width, adds a shader line when the layer has a gradient, then
 * inserts the caller's path code and a drawPath call. The painter template wraps a given body in
 * the paint method, and the child template gives the CustomPaint widget and its size. With
 * responsive on, gradient positions become expressions relative to size through sizeString2;
 * otherwise they are written as literal doubles.
 */
#include "templates.h"

#include "number_format.h"
#include "size_string.h"

namespace vtn {

QString getCustomPainterTemplate(const QString& body) {
    return QLatin1String(
               "class KTZCustomPainter extends CustomPainter{\n  \n  @override\n  void "
               "paint(Canvas "
               "canvas, Size size) {\n    \n    ") +
           body +
           QLatin1String(
               "\n    \n  }\n\n  @override\n  bool shouldRepaint(covariant CustomPainter "
               "oldDelegate) {\n    return true;\n  }\n  \n}\n");
}

QString getPathTemplate(QSizeF size, const QString& pathCode, const QString& pathName,
                        const VTPaint& paint, const QString& paintName, const VTGradient& gradient,
                        bool responsive) {
    QString out;
    out.reserve(pathCode.size() + 256);
    out += QLatin1String("  Paint ") + paintName +
           QLatin1String(" = Paint()\n      ..color = const Color.fromARGB(");
    // Color.fromARGB takes alpha first, so the QRgb components are written in the order A, R, G,
    // B.
    out += QString::number(qAlpha(paint.color)) + QLatin1String(", ") +
           QString::number(qRed(paint.color)) + QLatin1String(", ") +
           QString::number(qGreen(paint.color)) + QLatin1String(", ") +
           QString::number(qBlue(paint.color));
    out += QLatin1String(")\n      ..style = ");
    out += paint.style == PaintingStyle::fill ? QLatin1String("PaintingStyle.fill")
                                              : QLatin1String("PaintingStyle.stroke");
    out += QLatin1String("\n      ..strokeWidth = ") +
           dartDoubleQ(static_cast<double>(paint.strokeWidth)) + QLatin1String(";\n    ");
    // For a NONE gradient this appends nothing, and only the spacing text follows.
    out += getGradientTemplate(paintName, gradient, size, responsive);
    out += QLatin1String(" \n         \n    ");
    out += pathCode;
    out += QLatin1String("\n    canvas.drawPath(") + pathName + QLatin1String(", ") + paintName +
           QLatin1String(");\n  ");
    return out;
}

QString getGradientTemplate(const QString& paintName, const VTGradient& gradient, QSizeF size,
                            bool responsive) {
    // The radius also goes through X, so in responsive mode it is written relative to the width.
    auto X = [&](double v) { return responsive ? sizeString2(true, size, v) : dartDoubleQ(v); };
    auto Y = [&](double v) { return responsive ? sizeString2(false, size, v) : dartDoubleQ(v); };
    switch (gradient.type) {
        case VTGradientType::LINEAR: {
            const auto& g = gradient.linear;
            return paintName + QLatin1String(".shader = ui.Gradient.linear(Offset(") +
                   X(g.fromOffset.x()) + ',' + Y(g.fromOffset.y()) + QLatin1String("),Offset(") +
                   X(g.toOffset.x()) + ',' + Y(g.toOffset.y()) + QLatin1String("),[") +
                   getCommaSeparatedColors(g.colors) + QLatin1String("],[") +
                   getCommaSeparatedStops(g.stops) + QLatin1String("]);");
        }
        case VTGradientType::RADIAL: {
            const auto& g = gradient.radial;
            // A missing centre is written as Offset(0,0), or as "0","0" when responsive.
            const QPointF c = g.centerOffset.value_or(QPointF());
            return paintName + QLatin1String(".shader = ui.Gradient.radial(Offset(") + X(c.x()) +
                   ',' + Y(c.y()) + QLatin1String("),") + X(g.radius) + QLatin1String(",[") +
                   getCommaSeparatedColors(g.colors) + QLatin1String("],[") +
                   getCommaSeparatedStops(g.stops) + QLatin1String("]);");
        }
        case VTGradientType::NONE:
            break;
    }
    // NONE, and any value not handled by the switch, gives an empty string.
    return {};
}

QString getChildCustomPaintTemplate(QSizeF size, bool responsive) {
    QString w, h, comment;
    if (responsive) {
        w = QStringLiteral("WIDTH");
        // The height is the width times the canvas aspect ratio; for example, a 400×300 canvas
        // gives the ratio 0.75.
        h = QLatin1String("(WIDTH*") + dartDoubleQ(size.height() / size.width()) +
            QLatin1String(").toDouble()");
        comment = QStringLiteral(
            "//You can Replace [WIDTH] with your desired width for Custom Paint and height will be "
            "calculated automatically");
    } else {
        w = dartDoubleQ(size.width());
        h = dartDoubleQ(size.height());
    }
    return QLatin1String("child: CustomPaint(\n  size: Size(") + w + ',' + h +
           QLatin1String("), ") + comment + QLatin1String("\n  painter: KTZCustomPainter(),\n),");
}

QString getCommaSeparatedColors(const QList<QRgb>& colors) {
    QString out;
    for (qsizetype i = 0; i < colors.size(); ++i) {
        if (i) out += ',';
        // Each colour prints as 8 zero-padded hex digits in QRgb's AARRGGBB order, which is the
        // order Dart's Color(0x…) takes.
        out += QLatin1String("Color(0x") +
               QStringLiteral("%1").arg(colors[i], 8, 16, QLatin1Char('0')) + ')';
    }
    return out;
}

QString getCommaSeparatedStops(const QList<double>& stops) {
    QString out;
    for (qsizetype i = 0; i < stops.size(); ++i) {
        if (i) out += ',';
        // Each stop is written with 2 fixed decimals, joined by commas with no spaces.
        out += fixedDecimalsQ(stops[i], 2);
    }
    return out;
}

}  // namespace vtn
