#pragma once
// Time text for the "Last Backup" line and the gallery cards.
#include <QString>

#include "random_ids.h"  // getRandomInteger lives in core; callers of these helpers expect both

namespace vtn {

// "Just Now", "n min(s) ago", "n hour(s) ago", "n day(s) ago" or, exactly one hour ago, the
// local date ("5 Jan, 2023"). `mills` is milliseconds since the epoch.
QString getTimeDifferenceFromMills(qint64 mills);
// Same, measured against `nowMills` instead of the clock.
QString getTimeDifferenceFromMills(qint64 mills, qint64 nowMills);

}  // namespace vtn
