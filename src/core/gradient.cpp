/*
 * Converts gradient settings to file records and back, and into toolkit shaders. A VTGradient
 * writes and reads both its linear and its radial part whatever its type, so the unused part keeps
 * its settings. Alignments are stored as integer codes. They become points of the painted
 * rectangle only when a shader is built, and the toUI methods keep those points in their offset
 * fields. Readers reject records lacking stops, the colour list or the radius, but fall back to
 * defaults for alignments and type.
 */
#include "gradient.h"

#include <algorithm>

#include "paint.h"

namespace vtn {

int mapAlignmentToInt(VTAlignment alignment) {
    const int code = static_cast<int>(alignment);
    // An out-of-range value, possible only through a cast, is written as 7 (centre-left), the same
    // fallback alignmentFromData uses.
    return (code >= 0 && code <= 8) ? code : 7;
}

VTAlignment alignmentFromData(const ordered_json* value) {
    if (value && value->is_number()) {
        const double d = value->get<double>();
        // Only an exact number from 0 to 8 is accepted: 3.0 gives bottomLeft, while 3.5, the text
        // "3", null or a missing key give centre-left.
        for (int code = 0; code <= 8; ++code)
            if (d == code) return static_cast<VTAlignment>(code);
    }
    return VTAlignment::centerLeft;
}

QPointF getOffsetFromAlignment(const QRectF& r, VTAlignment alignment) {
    // For a rect at (10, 20) sized 100 × 50, the centre is (60, 45) and centre-left is (10, 45).
    const double cx = r.left() + r.width() / 2, cy = r.top() + r.height() / 2;
    switch (alignment) {
        case VTAlignment::topLeft:
            return {r.left(), r.top()};
        case VTAlignment::topCenter:
            return {cx, r.top()};
        case VTAlignment::topRight:
            return {r.right(), r.top()};
        case VTAlignment::bottomLeft:
            return {r.left(), r.bottom()};
        case VTAlignment::bottomCenter:
            return {cx, r.bottom()};
        case VTAlignment::bottomRight:
            return {r.right(), r.bottom()};
        case VTAlignment::center:
            return {cx, cy};
        case VTAlignment::centerRight:
            return {r.right(), cy};
        case VTAlignment::centerLeft:
            break;
    }
    return {r.left(), cy};
}

namespace {

const ordered_json* findKey(const ordered_json& obj, const char* key) {
    auto it = obj.find(key);
    // The pointer refers into obj, so it is valid only while obj lives unchanged.
    return it == obj.end() ? nullptr : &*it;
}

ordered_json colorsToData(const QList<QRgb>& colors) {
    ordered_json out = ordered_json::array();
    for (QRgb c : colors) out.push_back(mapColorToData(c));
    return out;
}

ordered_json stopsToData(const QList<double>& stops) {
    ordered_json out = ordered_json::array();
    for (double s : stops) out.push_back(s);
    return out;
}

QList<QRgb> colorsFromData(const ordered_json& record) {
    QList<QRgb> out;
    for (const auto& c : requireArray(requireKey(record, "colors"), "colors"))
        out.append(mapDataToColor(c));
    return out;
}

QList<double> stopsFromData(const ordered_json& record) {
    QList<double> out;
    for (const auto& s : requireArray(requireKey(record, "stops"), "stops"))
        out.append(requireNumber(s, "stop"));
    return out;
}

}  // namespace

QGradientStops toGradientStops(const QList<QRgb>& colors, const QList<double>& stops) {
    QGradientStops out;
    const qsizetype n = std::min(colors.size(), stops.size());
    // Example: colours [black, white, red] with stops [1.2, 0.5] keep two pairs, (1.0, black) and
    // (0.5, white). These are sorted to white at 0.5 then black at 1.0, and red is dropped.
    for (qsizetype i = 0; i < n; ++i)
        out.append({std::clamp(stops[i], 0.0, 1.0), QColor::fromRgba(colors[i])});
    // The toolkit wants positions in ascending order; equal positions keep their order.
    std::stable_sort(out.begin(), out.end(), [](const QGradientStop& a, const QGradientStop& b) {
        return a.first < b.first;
    });
    return out;
}

VTLinearGradient VTLinearGradient::clone() const {
    VTLinearGradient g;
    g.from = from;
    g.to = to;
    g.colors = colors;
    g.stops = stops;
    return g;
}

ordered_json VTLinearGradient::toFileData() const {
    ordered_json out = ordered_json::object();
    out["from"] = mapAlignmentToInt(from);
    out["to"] = mapAlignmentToInt(to);
    out["colors"] = colorsToData(colors);
    out["stops"] = stopsToData(stops);
    return out;
}

VTLinearGradient VTLinearGradient::fromFileData(const ordered_json& record) {
    requireObject(record, "linear gradient");
    VTLinearGradient g;
    // Stops are read before colours, so a record lacking both fails on stops. The alignments never
    // throw.
    g.stops = stopsFromData(record);
    g.colors = colorsFromData(record);
    g.from = alignmentFromData(findKey(record, "from"));
    // A missing "to" becomes centre-left, not the struct's centre-right default.
    g.to = alignmentFromData(findKey(record, "to"));
    return g;
}

QLinearGradient VTLinearGradient::toUILinearGradient(const QRectF& rect) {
    // The offsets are stored on the gradient, which is why this method is not const.
    fromOffset = getOffsetFromAlignment(rect, from);
    toOffset = getOffsetFromAlignment(rect, to);
    QLinearGradient shader(fromOffset, toOffset);
    shader.setStops(toGradientStops(colors, stops));
    shader.setSpread(QGradient::PadSpread);
    return shader;
}

VTRadialGradient VTRadialGradient::clone() const {
    VTRadialGradient g;
    g.center = center;
    g.radius = radius;
    g.colors = colors;
    g.stops = stops;
    return g;
}

ordered_json VTRadialGradient::toFileData() const {
    ordered_json out = ordered_json::object();
    out["center"] = mapAlignmentToInt(center);
    out["radius"] = radius;
    out["colors"] = colorsToData(colors);
    out["stops"] = stopsToData(stops);
    return out;
}

VTRadialGradient VTRadialGradient::fromFileData(const ordered_json& record) {
    requireObject(record, "radial gradient");
    VTRadialGradient g;
    g.stops = stopsFromData(record);
    g.colors = colorsFromData(record);
    // A missing "center" becomes centre-left, not the struct's centre default.
    g.center = alignmentFromData(findKey(record, "center"));
    g.radius = requireNumber(requireKey(record, "radius"), "radius");
    return g;
}

QRadialGradient VTRadialGradient::toUIRadialGradient(const QRectF& rect) {
    centerOffset = getOffsetFromAlignment(rect, center);
    // The radius is used in pixels as stored and is not scaled to rect.
    QRadialGradient shader(*centerOffset, radius);
    shader.setStops(toGradientStops(colors, stops));
    shader.setSpread(QGradient::PadSpread);
    return shader;
}

VTGradient VTGradient::clone() const {
    VTGradient g;
    g.type = type;
    g.linear = linear.clone();
    g.radial = radial.clone();
    return g;
}

ordered_json VTGradient::toFileData() const {
    ordered_json out = ordered_json::object();
    out["type"] = static_cast<int>(type);
    out["l"] = linear.toFileData();
    out["r"] = radial.toFileData();
    return out;
}

VTGradient VTGradient::fromFileData(const ordered_json& record) {
    requireObject(record, "gradient");
    VTGradient g;
    const ordered_json* type = findKey(record, "type");
    if (type && type->is_number()) {
        const double t = type->get<double>();
        // Types are matched as numbers: 1 is linear, 2 is radial and anything else is none. A
        // missing or non-number type also stays none.
        g.type = t == 1   ? VTGradientType::LINEAR
                 : t == 2 ? VTGradientType::RADIAL
                          : VTGradientType::NONE;
    }
    // Both parts are required even when the type is none, so a record without "r" throws.
    g.linear = VTLinearGradient::fromFileData(requireKey(record, "l"));
    g.radial = VTRadialGradient::fromFileData(requireKey(record, "r"));
    return g;
}

}  // namespace vtn
