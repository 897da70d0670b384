#pragma once
// Layer gradients: the stored settings, their records, and the shaders built from them.
#include <QLinearGradient>
#include <QList>
#include <QPointF>
#include <QRadialGradient>
#include <QRectF>
#include <QRgb>
#include <optional>

#include "json_text.h"

namespace vtn {

enum class VTGradientType { NONE = 0, LINEAR = 1, RADIAL = 2 };

// The nine anchor alignments; the values are the codes stored in project files.
enum class VTAlignment {
    topLeft = 0,
    topCenter = 1,
    topRight = 2,
    bottomLeft = 3,
    bottomCenter = 4,
    bottomRight = 5,
    center = 6,
    centerLeft = 7,
    centerRight = 8,
};

int mapAlignmentToInt(VTAlignment alignment);
// Any value outside the table (or not a number) means centre-left.
VTAlignment alignmentFromData(const ordered_json* value);
QPointF getOffsetFromAlignment(const QRectF& rect, VTAlignment alignment);

struct VTLinearGradient {
    QPointF fromOffset;  // computed at every paint
    QPointF toOffset;    // computed at every paint
    VTAlignment from = VTAlignment::centerLeft;
    VTAlignment to = VTAlignment::centerRight;
    QList<QRgb> colors{0xFF000000, 0xFFFFFFFF};
    QList<double> stops{0.0, 1.0};

    // Settings only: the computed offsets are not carried over.
    VTLinearGradient clone() const;
    ordered_json toFileData() const;
    static VTLinearGradient fromFileData(const ordered_json& record);
    // Sets fromOffset/toOffset within rect and returns the shader between them.
    QLinearGradient toUILinearGradient(const QRectF& rect);
};

struct VTRadialGradient {
    std::optional<QPointF> centerOffset;  // computed at every paint
    VTAlignment center = VTAlignment::center;
    double radius = 50;
    QList<QRgb> colors{0xFF000000, 0xFFFFFFFF};
    QList<double> stops{0.0, 1.0};

    VTRadialGradient clone() const;
    ordered_json toFileData() const;
    static VTRadialGradient fromFileData(const ordered_json& record);
    // Sets centerOffset within rect and returns the shader around it.
    QRadialGradient toUIRadialGradient(const QRectF& rect);
};

struct VTGradient {
    VTGradientType type = VTGradientType::NONE;
    VTLinearGradient linear;
    VTRadialGradient radial;

    VTGradient clone() const;
    ordered_json toFileData() const;
    static VTGradient fromFileData(const ordered_json& record);
};

// Colour stops as the toolkit takes them. Lists of unequal length are cut to the shorter one
// so a malformed file can never make painting fail.
QGradientStops toGradientStops(const QList<QRgb>& colors, const QList<double>& stops);

}  // namespace vtn
