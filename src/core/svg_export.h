#pragma once
// The drawing as an SVG document: one <path> per visible layer, drawn by the same point walk
// and with the same gradient positions as the canvas.
#include <QByteArray>

#include "vtn_file.h"

namespace vtn {

QByteArray exportSvg(const VTNDocument& doc);

}  // namespace vtn
