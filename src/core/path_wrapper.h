#pragma once
// Builds a layer's path and, in the same call, the Dart line that builds the same path.
#include <QPainterPath>
#include <QSizeF>
#include <QString>

#include "configuration.h"

namespace vtn {

class PathWrapper {
public:
    PathWrapper(const VTConfig& config, QSizeF size, QPainterPath& path, QString pathName);

    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void quadraticBezierTo(double x1, double y1, double x2, double y2);
    void cubicTo(double x1, double y1, double x2, double y2, double x3, double y3);
    // Closes the path and writes the ".close();" line.
    void close();

    const QString& code() const { return code_; }
    // Bounds of every point given so far, control points included (a quadratic's control point
    // as given, not the cubic Qt stores for it), which is what the generated code's
    // Path.getBounds() reports. Empty path: the empty rectangle at the origin.
    QRectF bounds() const;
    const QString& pathName() const { return pathName_; }
    QPainterPath& path() { return path_; }

private:
    void begin(const char* method);
    void arg(bool isWidth, double v, bool first = false);
    void end();
    void include(double x, double y);

    const VTConfig& config_;
    QSizeF size_;
    QPainterPath& path_;
    QString pathName_;
    QString code_;
    bool hasPoints_ = false;
    double minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
};

}  // namespace vtn
