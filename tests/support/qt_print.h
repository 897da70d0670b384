/*
 * When an assertion fails on a QString, QPointF, QSizeF or QRectF, gtest prints the value through
 * these overloads instead of its raw bytes.
 */
#pragma once
// Readable gtest failure messages for Qt values.
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QPointF& p, std::ostream* os) {
    *os << '(' << p.x() << ", " << p.y() << ')';
}
inline void PrintTo(const QSizeF& s, std::ostream* os) {
    *os << s.width() << 'x' << s.height();
}
// Prints the top-left and bottom-right corners.
inline void PrintTo(const QRectF& r, std::ostream* os) {
    *os << '(' << r.left() << ", " << r.top() << ")-(" << r.right() << ", " << r.bottom() << ')';
}
