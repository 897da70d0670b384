#include <QPainter>

#include "configuration.h"
#include "landing_page_state.h"
#include "main_painter.h"

namespace vtn {

void LandingPageState::setSelectedLayerBounds(const QRectF& bounds, qint64 layerId) {
    if (layerId == selectedLayerId) selectedLayerBounds = bounds;
}

void LandingPageState::paintLayers(QPainter* canvas) const {
    // The hand-off stores are logically part of painting, not edits: they change no drawing
    // data and must not ask for another rebuild, hence the const_cast.
    auto* self = const_cast<LandingPageState*>(this);
    MainCustomPainter main(layers, selectedLayerId, vtConfig());
    main.onLayerBounds = [self](const QRectF& r, qint64 id) {
        self->setSelectedLayerBounds(r, id);
    };
    main.onWidgetCode = [self](const QString& t) { self->setCustomPaintCode(t); };
    main.onPainterCode = [self](const QString& t) { self->setPainterCode(t); };
    main.paint(canvas, canvasSize);

    // Mirror copies show on the canvas but never reach the code until they are merged.
    MainCustomPainter mirrors(reflectionLayers, selectedLayerId, vtConfig());
    mirrors.paint(canvas, canvasSize);
}

}  // namespace vtn
