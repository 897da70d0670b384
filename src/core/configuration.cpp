/*
 * Builds, stores and sizes the project configuration. Both constructors end in calculateRulers, so
 * the marks match the canvas size a config starts with. Any later change to canvasSize needs
 * another call, as detectCanvasSize makes on the shared instance that vtConfig returns.
 */
#include "configuration.h"

#include <algorithm>
#include <cmath>

#include "random_ids.h"

namespace vtn {

VTConfig::VTConfig() : VTConfig(getRandomString(14)) {}

VTConfig::VTConfig(QString id, std::optional<QSizeF> size, bool snapping, std::optional<VTPaint> p,
                   QString name, bool responsive)
    : projectID(std::move(id)),
      projectName(std::move(name)),
      canvasSize(size),
      responsiveCode(responsive),
      gridSnapping(snapping),
      paint(p.value_or(defaultPaint())) {
    calculateRulers();
}

void VTConfig::calculateRulers() {
    // Without a canvas size the old marks are kept, not cleared, so a default-constructed config
    // has none.
    if (!canvasSize) return;
    xRulerMarks.clear();
    yRulerMarks.clear();
    // A 525-pixel width gives 10 marks ending at 500, and a width under 50 gives none.
    for (double x = 50; x <= canvasSize->width(); x += 50) xRulerMarks.append(x);
    for (double y = 50; y <= canvasSize->height(); y += 50) yRulerMarks.append(y);
}

ordered_json VTConfig::toJson() const {
    ordered_json out = ordered_json::object();
    const QSizeF size = canvasSize.value_or(QSizeF(0, 0));
    out["projectID"] = projectID.toStdString();
    out["projectName"] = projectName.toStdString();
    out["w"] = size.width();
    out["h"] = size.height();
    out["responsive"] = responsiveCode ? 1 : 0;
    out["gSnap"] = gridSnapping ? 1 : 0;
    out["paint"] = paintToData(paint);
    return out;
}

VTConfig VTConfig::fromJson(const ordered_json& map) {
    requireObject(map, "config");
    std::optional<VTPaint> paint;
    if (auto it = map.find("paint"); it != map.end() && !it->is_null()) paint = paintFromData(*it);
    QString id;
    // A missing or null id gets a fresh random one, as a new config would.
    if (auto it = map.find("projectID"); it != map.end() && !it->is_null())
        id = QString::fromStdString(requireString(*it, "projectID"));
    else
        id = getRandomString(14);
    QString name = QStringLiteral("Untitled Project");
    if (auto it = map.find("projectName"); it != map.end() && !it->is_null())
        name = QString::fromStdString(requireString(*it, "projectName"));
    const double w = requireNumber(requireKey(map, "w"), "w");
    const double h = requireNumber(requireKey(map, "h"), "h");
    // A flag is on only when its key is present and equalsOne accepts the value. A record without
    // "responsive" therefore loads with it off, though new configs default to on.
    auto flag = [&](const char* key) {
        auto it = map.find(key);
        return it != map.end() && equalsOne(*it);
    };
    return VTConfig(id, QSizeF(w, h), flag("gSnap"), paint, name, flag("responsive"));
}

VTConfig& vtConfig() {
    static VTConfig config;
    return config;
}

QSizeF canvasSizeForWindowWidth(double W) {
    const double w0 = 0.65 * W;
    const double h0 = w0 * 9 / 16;
    // Rounds down to whole hundreds, negatives included. For a 1440-pixel window, 936 × 526.5
    // becomes 900 × 500; at 2560, 1600 × 900 is clamped to 1200 × 700.
    auto wholeHundreds = [](double v) {
        return std::round(v - std::fmod(std::fmod(v, 100) + 100, 100));
    };
    const double width = std::clamp(wholeHundreds(w0), 500.0, 1200.0);
    const double height = std::clamp(wholeHundreds(h0), 500.0, 700.0);
    return {width, height};
}

void detectCanvasSize(double physicalWindowWidth) {
    vtConfig().canvasSize = canvasSizeForWindowWidth(physicalWindowWidth);
    vtConfig().calculateRulers();
}

}  // namespace vtn
