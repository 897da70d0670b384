#pragma once
// The project configuration and the one global instance every part reads.
#include <QList>
#include <QSizeF>
#include <QString>
#include <optional>

#include "paint.h"

namespace vtn {

struct VTConfig {
    QString projectID;
    QString projectName = QStringLiteral("Untitled Project");
    QList<double> xRulerMarks;
    QList<double> yRulerMarks;
    std::optional<QSizeF> canvasSize;
    bool responsiveCode = true;
    bool gridSnapping = false;
    VTPaint paint = defaultPaint();

    VTConfig();  // a fresh 14-character id, every other value at its default
    explicit VTConfig(QString projectID, std::optional<QSizeF> canvasSize = std::nullopt,
                      bool gridSnapping = false, std::optional<VTPaint> paint = std::nullopt,
                      QString projectName = QStringLiteral("Untitled Project"),
                      bool responsiveCode = true);

    // Ruler labels every 50 pixels up to and including the canvas edge.
    void calculateRulers();

    ordered_json toJson() const;
    // Throws FormatError when "w"/"h" are missing or not numbers, or the paint record is broken.
    static VTConfig fromJson(const ordered_json& map);
};

// The project configuration of the running editor; replaced whole when a project is opened.
VTConfig& vtConfig();

// The canvas size for a window `physicalWidth` pixels wide: 65 % of it, whole hundreds,
// 500…1200 wide and 500…700 high at 16:9.
QSizeF canvasSizeForWindowWidth(double physicalWidth);
// Sizes vtConfig's canvas from the window width and recomputes the rulers.
void detectCanvasSize(double physicalWindowWidth);

}  // namespace vtn
