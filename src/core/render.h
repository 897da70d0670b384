#pragma once
// The drawing as the canvas shows it, for tools without a window.
#include <QImage>

#include "vtn_file.h"

namespace vtn {

// White background, every visible layer, no grid; canvas size times scale.
QImage renderDocument(const VTNDocument& doc, double scale = 1.0);

}  // namespace vtn
