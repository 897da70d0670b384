#pragma once
// Paints every visible layer and, in the same pass, writes the painter class source.
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>

#include "configuration.h"
#include "vt_layer.h"

namespace vtn {

class MainCustomPainter {
public:
    const LayerList& layers;
    qint64 selectedLayerId = 0;
    std::function<void(const QRectF&, qint64)> onLayerBounds;
    std::function<void(const QString&)> onWidgetCode;
    std::function<void(const QString&)> onPainterCode;
    const VTConfig& config;

    explicit MainCustomPainter(const LayerList& layers, qint64 selectedLayerId = 0,
                               const VTConfig& config = vtConfig())
        : layers(layers), selectedLayerId(selectedLayerId), config(config) {}

    // `canvas` may be null: the code and bounds are produced all the same.
    void paint(QPainter* canvas, QSizeF size) const;
};

// What the canvas draws a layer with: flat caps, miter joins, non-zero fill, as the generated
// code's Paint does.
void drawLayerPath(QPainter& canvas, const QPainterPath& path, const VTPaint& paint,
                   const QBrush* shader);

// Convenience for tools without a screen: both texts from one paint pass.
struct GeneratedCode {
    QString widgetCode;
    QString painterCode;
};
GeneratedCode generateCode(const LayerList& layers, const VTConfig& config, QSizeF size);

}  // namespace vtn
