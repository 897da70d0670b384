/*
 * Builds Dart expressions for a coordinate as a fraction of the widget size. sizeString only wraps
 * the appending form.
 */
#include "size_string.h"

#include "number_format.h"

namespace vtn {

void appendSizeString(QString& out, bool isWidth, QSizeF size, double value, int digits) {
    // For example, value 50 on width 200 gives r 0.25, written as "size.width*" and 0.25 with
    // `digits` decimals; value 200 gives plain "size.width".
    const double r = value / (isWidth ? size.width() : size.height());
    if (r == 0) {
        out.append(QLatin1Char('0'));
        return;
    }
    out.append(isWidth ? QLatin1String("size.width") : QLatin1String("size.height"));
    if (r == 1) return;
    out.append(QLatin1Char('*'));
    appendFixedDecimals(out, r, digits);
}

QString sizeString(bool isWidth, QSizeF size, double value, int digits) {
    QString out;
    appendSizeString(out, isWidth, size, value, digits);
    return out;
}

}  // namespace vtn
