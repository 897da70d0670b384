/*
 * The layer template embeds the gradient template's shader line, and the colour and stop helpers
 * render the lists inside that line. kImportStatement is the dart:ui import that the generated
 * ui.Gradient calls refer to.
 */
#pragma once
// The Dart source texts: the painter class, one layer's block, the widget snippet.
#include <QList>
#include <QRgb>
#include <QSizeF>
#include <QString>

#include "gradient.h"
#include "paint.h"

namespace vtn {

QString getCustomPainterTemplate(const QString& body);
QString getPathTemplate(QSizeF size, const QString& pathCode, const QString& pathName,
                        const VTPaint& paint, const QString& paintName, const VTGradient& gradient,
                        bool responsive);
QString getGradientTemplate(const QString& paintName, const VTGradient& gradient, QSizeF size,
                            bool responsive);
QString getChildCustomPaintTemplate(QSizeF size, bool responsive);

QString getCommaSeparatedColors(const QList<QRgb>& colors);
QString getCommaSeparatedStops(const QList<double>& stops);

inline const char* kImportStatement = "import 'dart:ui' as ui;";

}  // namespace vtn
