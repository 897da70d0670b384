/*
 * Applies each path command to the caller's QPainterPath and appends a matching Dart statement to
 * code_. At the same time, include() grows a min/max box from every point passed. begin, arg and
 * end assemble one statement at a time, and each public command calls them in that order. The
 * object holds references to the path and the config, so both must outlive it.
 */
#include "path_wrapper.h"

#include <algorithm>

#include "number_format.h"
#include "size_string.h"

namespace vtn {

namespace {
const QLatin1String kIndentation("    ");
}  // namespace

PathWrapper::PathWrapper(const VTConfig& config, QSizeF size, QPainterPath& path, QString pathName)
    : config_(config), size_(size), path_(path), pathName_(std::move(pathName)) {
    code_.reserve(256);
    // The declaration line comes first, so code_ is complete Dart even when no command follows.
    code_ += QLatin1String("Path ") + pathName_ + QLatin1String(" = Path();\n");
}

void PathWrapper::begin(const char* method) {
    code_ += kIndentation;
    code_ += pathName_;
    code_ += QLatin1Char('.');
    code_ += QLatin1String(method);
    code_ += QLatin1Char('(');
}

// With responsiveCode each coordinate is written through appendSizeString relative to the canvas
// size; otherwise it is a literal in Dart's double form, such as 12.5 or 100.0. isWidth picks the
// axis, which is why x arguments pass true and y false.
void PathWrapper::arg(bool isWidth, double v, bool first) {
    if (!first) code_ += QLatin1Char(',');
    if (config_.responsiveCode)
        appendSizeString(code_, isWidth, size_, v, 7);
    else
        appendDartDouble(code_, v);
}

void PathWrapper::end() {
    code_ += QLatin1String(");\n");
}

void PathWrapper::include(double x, double y) {
    // The first point seeds all four extremes; starting from the zero defaults would stretch a
    // path at (50,50)-(60,60) to a box from (0,0).
    if (!hasPoints_) {
        hasPoints_ = true;
        minX_ = maxX_ = x;
        minY_ = maxY_ = y;
        return;
    }
    minX_ = std::min(minX_, x);
    maxX_ = std::max(maxX_, x);
    minY_ = std::min(minY_, y);
    maxY_ = std::max(maxY_, y);
}

QRectF PathWrapper::bounds() const {
    // With no points the result is QRectF(), the null rectangle at the origin.
    if (!hasPoints_) return QRectF();
    return QRectF(QPointF(minX_, minY_), QPointF(maxX_, maxY_));
}

void PathWrapper::moveTo(double x, double y) {
    include(x, y);
    path_.moveTo(x, y);
    begin("moveTo");
    arg(true, x, true);
    arg(false, y);
    end();
}

void PathWrapper::lineTo(double x, double y) {
    include(x, y);
    path_.lineTo(x, y);
    begin("lineTo");
    arg(true, x, true);
    arg(false, y);
    end();
}

void PathWrapper::quadraticBezierTo(double x1, double y1, double x2, double y2) {
    // The control point counts toward bounds even though the curve itself may not reach it.
    include(x1, y1);
    include(x2, y2);
    path_.quadTo(x1, y1, x2, y2);
    begin("quadraticBezierTo");
    arg(true, x1, true);
    arg(false, y1);
    arg(true, x2);
    arg(false, y2);
    end();
}

void PathWrapper::cubicTo(double x1, double y1, double x2, double y2, double x3, double y3) {
    include(x1, y1);
    include(x2, y2);
    include(x3, y3);
    path_.cubicTo(x1, y1, x2, y2, x3, y3);
    begin("cubicTo");
    arg(true, x1, true);
    arg(false, y1);
    arg(true, x2);
    arg(false, y2);
    arg(true, x3);
    arg(false, y3);
    end();
}

// close adds no point to the bounds; it only ends the subpath.
void PathWrapper::close() {
    path_.closeSubpath();
    code_ += kIndentation + pathName_ + QLatin1String(".close();\n");
}

}  // namespace vtn
