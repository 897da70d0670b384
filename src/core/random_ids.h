#pragma once
// The one random source of the program, seedable so tests can repeat a run.
#include <QRandomGenerator>
#include <QString>

namespace vtn {

QRandomGenerator& randomSource();
// Replaces the source with a seeded one (tests only).
void seedRandomSource(quint32 seed);

// 13 random decimal digits read as one integer (leading zeros allowed): 0 … 9,999,999,999,999.
qint64 getRandomInteger();
// `length` random letters of both cases and digits.
QString getRandomString(int length);

}  // namespace vtn
