/*
 * Creates, copies and stores layer paints. A colour goes to and from an {r,g,b,a} record, and the
 * paint record adds style and stroke width. The readers validate through the require helpers and
 * throw FormatError on a missing or mistyped member.
 */
#include "paint.h"

namespace vtn {

VTPaint defaultPaint() {
    // Stored as ARGB, so the top byte 0xFF makes it opaque.
    return VTPaint{0xFF2196F3, PaintingStyle::stroke, 1.0f};
}

VTPaint clonePaint(const VTPaint& paint) {
    return VTPaint{paint.color, paint.style, paint.strokeWidth};
}

ordered_json mapColorToData(QRgb color) {
    ordered_json out = ordered_json::object();
    out["r"] = qRed(color);
    out["g"] = qGreen(color);
    out["b"] = qBlue(color);
    out["a"] = qAlpha(color);
    return out;
}

QRgb mapDataToColor(const ordered_json& record) {
    requireObject(record, "colour");
    auto channel = [&](const char* key) {
        // A channel of 256 keeps only its low byte and reads as 0; -1 becomes 255.
        return static_cast<quint32>(requireInt(requireKey(record, key), key)) & 0xFFu;
    };
    const quint32 r = channel("r"), g = channel("g"), b = channel("b"), a = channel("a");
    return (a << 24) | (r << 16) | (g << 8) | b;
}

ordered_json paintToData(const VTPaint& paint) {
    ordered_json out = ordered_json::object();
    out["pStyle"] = paint.style == PaintingStyle::fill ? 1 : 2;
    out["pColor"] = mapColorToData(paint.color);
    out["pStrokeWidth"] = static_cast<double>(paint.strokeWidth);
    return out;
}

VTPaint paintFromData(const ordered_json& record) {
    requireObject(record, "paint");
    VTPaint paint;
    paint.color = mapDataToColor(requireKey(record, "pColor"));
    auto style = record.find("pStyle");
    // Only a pStyle equal to 1 means fill; a missing key, 2 or any other value reads as stroke.
    paint.style =
        (style != record.end() && equalsOne(*style)) ? PaintingStyle::fill : PaintingStyle::stroke;
    // The double is narrowed to float, as VTPaint holds it.
    paint.strokeWidth =
        static_cast<float>(requireNumber(requireKey(record, "pStrokeWidth"), "pStrokeWidth"));
    return paint;
}

QColor toQColor(QRgb color) {
    return QColor::fromRgba(color);
}

}  // namespace vtn
