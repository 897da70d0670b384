/*
 * One generator, seeded once from the system source on first use, backs every value made here.
 * seedRandomSource reseeds that same object, so later getRandomInteger and getRandomString calls
 * repeat for a given seed.
 */
#include "random_ids.h"

namespace vtn {

namespace {
QRandomGenerator& storage() {
    static QRandomGenerator gen(QRandomGenerator::system()->generate());
    return gen;
}
}  // namespace

QRandomGenerator& randomSource() {
    return storage();
}

void seedRandomSource(quint32 seed) {
    storage().seed(seed);
}

qint64 getRandomInteger() {
    qint64 value = 0;
    for (int i = 0; i < 13; ++i) value = value * 10 + randomSource().bounded(10);
    return value;
}

QString getRandomString(int length) {
    static const char kChars[] = "AaBbCcDdEeFfGgHhIiJjKkLlMmNnOoPpQqRrSsTtUuVvWwXxYyZz1234567890";
    QString out;
    out.reserve(length);
    // sizeof kChars - 1 leaves out the terminating NUL, so bounded draws only from the 62 letters
    // and digits.
    for (int i = 0; i < length; ++i)
        out.append(QChar::fromLatin1(kChars[randomSource().bounded(int(sizeof kChars - 1))]));
    return out;
}

}  // namespace vtn
