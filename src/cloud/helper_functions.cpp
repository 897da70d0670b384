#include "helper_functions.h"

#include <QDateTime>

namespace vtn {

namespace {

constexpr qint64 kMinute = 60'000;
constexpr qint64 kHour = 3'600'000;
constexpr qint64 kDay = 86'400'000;

QString ago(qint64 n, const char* one, const char* many) {
    return QStringLiteral("%1 %2 ago").arg(n).arg(QLatin1String(n <= 1 ? one : many));
}

}  // namespace

QString getTimeDifferenceFromMills(qint64 mills) {
    return getTimeDifferenceFromMills(mills, QDateTime::currentMSecsSinceEpoch());
}

QString getTimeDifferenceFromMills(qint64 mills, qint64 nowMills) {
    const qint64 d = nowMills - mills;
    if (d > kDay) return ago(d / kDay, "day", "days");
    if (d > kHour) return ago(d / kHour, "hour", "hours");
    if (d < kHour) {
        // Integer division truncates toward zero, so any time in the future reads as "Just Now".
        const qint64 n = d < 0 ? 0 : d / kMinute;
        if (n < 1) return QStringLiteral("Just Now");
        return ago(n, "min", "mins");
    }
    // Exactly one hour: the date form, kept as the gallery has always shown it.
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate date = QDateTime::fromMSecsSinceEpoch(mills).date();
    return QStringLiteral("%1 %2, %3")
        .arg(date.day())
        .arg(QLatin1String(kMonths[date.month() - 1]))
        .arg(date.year());
}

}  // namespace vtn
