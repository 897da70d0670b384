#pragma once
// The layer paint as the drawing model sees it, and its stored records.
#include <QColor>
#include <QRgb>

#include "json_text.h"

namespace vtn {

enum class PaintingStyle { fill, stroke };

// Colour, style and stroke width; everything else a paint can carry stays at its default.
// The width is a 32-bit float, as the target toolkit's paint holds it.
struct VTPaint {
    QRgb color = 0xFF000000;
    PaintingStyle style = PaintingStyle::fill;
    float strokeWidth = 0.0f;

    bool operator==(const VTPaint&) const = default;
};

// Opaque blue stroke of width 1: the paint of every new layer.
VTPaint defaultPaint();
VTPaint clonePaint(const VTPaint& paint);

// {"r","g","b","a"} with alpha from the top 8 bits.
ordered_json mapColorToData(QRgb color);
// Each member cut to its low 8 bits; all four must be integers.
QRgb mapDataToColor(const ordered_json& record);

// {"pStyle": 1 fill | 2 stroke, "pColor": colour record, "pStrokeWidth": number}
ordered_json paintToData(const VTPaint& paint);
VTPaint paintFromData(const ordered_json& record);

// A QPen/QBrush-ready description for the canvas (no shader).
QColor toQColor(QRgb color);

}  // namespace vtn
