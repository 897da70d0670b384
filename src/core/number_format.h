#pragma once
// Number texts exactly as the generated Dart code and the project files need them.
#include <QString>
#include <string>

namespace vtn {

// Dart's double.toString(): shortest round-trip digits, ".0" on whole numbers,
// exponent form outside [1e-6, 1e21) ("1e-7", "1e+21").
std::string dartDouble(double v);
QString dartDoubleQ(double v);

// Dart's toStringAsFixed(digits): the exact binary value rounded to `digits` decimals,
// halves away from zero. Magnitudes from 1e21 fall back to dartDouble.
std::string fixedDecimals(double v, int digits);
QString fixedDecimalsQ(double v, int digits);
// Appending forms for the code writer, which formats many numbers per repaint.
void appendFixedDecimals(QString& out, double v, int digits);
void appendDartDouble(QString& out, double v);
// The same through the C library's printf plus an exact tie rule; slower, any magnitude.
std::string fixedDecimalsByPrintf(double v, int digits);

}  // namespace vtn
