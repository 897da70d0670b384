#include "size_string.h"

#include "number_format.h"

namespace vtn {

QString sizeString(bool isWidth, QSizeF size, double value, int digits) {
    const double r = value / (isWidth ? size.width() : size.height());
    if (r == 0) return QStringLiteral("0");
    const QLatin1String name = isWidth ? QLatin1String("size.width") : QLatin1String("size.height");
    if (r == 1) return name;
    return name + QLatin1Char('*') + fixedDecimalsQ(r, digits);
}

}  // namespace vtn
