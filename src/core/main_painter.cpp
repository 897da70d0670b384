/*
 * Draws each visible layer onto an optional QPainter and builds the Dart painter source in the
 * same loop. Each layer's points are walked once through a PathWrapper, which fills both the
 * QPainterPath and that layer's Dart path code. Gradients are sized to the path bounds, and the
 * selected layer's bounds go out through onLayerBounds. The widget and painter texts are delivered
 * through callbacks after the loop. generateCode reuses this pass with no canvas to collect just
 * the two texts.
 */
#include "main_painter.h"

#include "path_wrapper.h"
#include "point_walk.h"
#include "templates.h"

namespace vtn {

void drawLayerPath(QPainter& canvas, const QPainterPath& path, const VTPaint& paint,
                   const QBrush* shader) {
    // A gradient brush, when given, replaces the paint colour entirely.
    const QBrush brush = shader ? *shader : QBrush(QColor::fromRgba(paint.color));
    // save and restore keep the pen, brush and antialiasing set here out of the caller's painter
    // state.
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    if (paint.style == PaintingStyle::fill) {
        canvas.setPen(Qt::NoPen);
        canvas.setBrush(brush);
    } else {
        QPen pen(brush, paint.strokeWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(4.0);
        canvas.setPen(pen);
        canvas.setBrush(Qt::NoBrush);
    }
    canvas.drawPath(path);
    canvas.restore();
}

void MainCustomPainter::paint(QPainter* canvas, QSizeF size) const {
    QString body;
    for (size_t i = 0; i < layers.size(); ++i) {
        VTLayer& layer = *layers[i];
        // Hidden layers are skipped but keep their index, so names follow position: with layer 1
        // hidden, layers 0 and 2 produce path0 and path2.
        if (!layer.visible) continue;
        const QString index = QString::number(i);
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        PathWrapper wrapper(config, size, path, QLatin1String("path") + index);
        walkPoints(*layer.points, wrapper);

        // These bounds include control points, matching Path.getBounds() in the generated code, so
        // a gradient spans the same box on screen and in Dart.
        const QRectF bounds = wrapper.bounds();
        std::optional<QBrush> shader;
        switch (layer.gradient.type) {
            case VTGradientType::LINEAR:
                shader = QBrush(layer.gradient.linear.toUILinearGradient(bounds));
                break;
            case VTGradientType::RADIAL:
                shader = QBrush(layer.gradient.radial.toUIRadialGradient(bounds));
                break;
            case VTGradientType::NONE:
                break;
        }
        body += QLatin1String("\n\n");
        body +=
            getPathTemplate(size, wrapper.code(), wrapper.pathName(), layer.paint,
                            QLatin1String("paint") + index, layer.gradient, config.responsiveCode);
        if (canvas) drawLayerPath(*canvas, path, layer.paint, shader ? &*shader : nullptr);
        // Reported even when canvas is null.
        if (layer.id == selectedLayerId && onLayerBounds) onLayerBounds(bounds, layer.id);
    }
    if (onWidgetCode) onWidgetCode(getChildCustomPaintTemplate(size, config.responsiveCode));
    if (onPainterCode) onPainterCode(getCustomPainterTemplate(body));
}

GeneratedCode generateCode(const LayerList& layers, const VTConfig& config, QSizeF size) {
    GeneratedCode out;
    MainCustomPainter painter(layers, 0, config);
    painter.onWidgetCode = [&](const QString& t) { out.widgetCode = t; };
    painter.onPainterCode = [&](const QString& t) { out.painterCode = t; };
    // A null canvas runs only the code-building part; the callbacks capture out by reference,
    // which holds because painter does not outlive this call.
    painter.paint(nullptr, size);
    return out;
}

}  // namespace vtn
