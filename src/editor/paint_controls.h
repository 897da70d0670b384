#pragma once
// The number rules of the paint controls, kept free of widgets so the bar and the dialogs share
// them and tests can check them directly.
#include <QString>
#include <optional>

namespace vtn {

// Two decimals, halves away from zero, read back as a number (slider steps, dragged points).
double roundToTwoDecimals(double v);

// The stroke width dialog's field: the number a text stands for when it is accepted (1 to 50,
// at most 5 characters), nothing when the field must fall back to the last accepted value.
std::optional<double> acceptStrokeWidthText(const QString& text);

// The width as the box and the dialog show it: the number's default text (5.0, 7.25).
QString strokeWidthText(float width);

}  // namespace vtn
