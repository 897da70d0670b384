#pragma once
#include <QSizeF>
#include <QString>

namespace vtn {

// A value as a fraction of the widget size: "0", "size.width" or "size.height" for exactly the
// full size, otherwise "size.width*" / "size.height*" and the fraction with fixed decimals
// (7 for path coordinates, 2 for gradient positions and radii).
QString sizeString(bool isWidth, QSizeF size, double value, int digits);
void appendSizeString(QString& out, bool isWidth, QSizeF size, double value, int digits);
inline QString sizeString7(bool isWidth, QSizeF size, double value) {
    return sizeString(isWidth, size, value, 7);
}
inline QString sizeString2(bool isWidth, QSizeF size, double value) {
    return sizeString(isWidth, size, value, 2);
}

}  // namespace vtn
