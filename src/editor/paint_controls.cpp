/*
 * Number rules for the stroke width controls: two-decimal rounding for slider steps, the check on
 * a typed width, and the text a width is shown with.
 */
#include "paint_controls.h"

#include <cmath>
#include <string>

#include "number_format.h"

namespace vtn {

namespace {
constexpr double kMinStrokeWidth = 1;
constexpr double kMaxStrokeWidth = 50;
constexpr qsizetype kMaxStrokeWidthChars = 5;
}  // namespace

double roundToTwoDecimals(double v) {
    return std::stod(fixedDecimals(v, 2));
}

std::optional<double> acceptStrokeWidthText(const QString& text) {
    // Length is checked before parsing, so "1.2345", six characters, is refused though it lies
    // between 1 and 50.
    if (text.size() > kMaxStrokeWidthChars) return std::nullopt;
    bool ok = false;
    const double x = text.toDouble(&ok);  // white space around the number is ignored
    if (!ok || !std::isfinite(x) || x < kMinStrokeWidth || x > kMaxStrokeWidth) return std::nullopt;
    return x;
}

QString strokeWidthText(float width) {
    return dartDoubleQ(double(width));
}

}  // namespace vtn
