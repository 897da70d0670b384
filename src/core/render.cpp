/*
 * Renders a document into a white ARGB image of canvas size times scale. The painter is scaled so
 * that drawing stays in canvas units and is clipped to the canvas, and MainCustomPainter draws the
 * layers.
 */
#include "render.h"

#include <QPainter>
#include <cmath>

#include "main_painter.h"

namespace vtn {

QImage renderDocument(const VTNDocument& doc, double scale) {
    const QSizeF size = doc.config.canvasSize.value_or(QSizeF(0, 0));
    // Each side is at least 1 pixel, so a missing canvas size (0 by 0) still gives a 1×1 image.
    const QSize pixels(std::max(1, int(std::lround(size.width() * scale))),
                       std::max(1, int(std::lround(size.height() * scale))));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    painter.setClipRect(QRectF(QPointF(0, 0), size));
    MainCustomPainter(doc.layers, 0, doc.config).paint(&painter, size);
    painter.end();
    return image;
}

}  // namespace vtn
