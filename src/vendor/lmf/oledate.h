#pragma once
// Calendar times and OLE dates converted as the platform converts them:
// whole seconds only (milliseconds are neither read nor written), years 100
// to 9999, and a negative date whose fraction counts forward from the
// midnight of its day (-1.25 is 29 December 1899, 06:00).
#include "vendor/lmf/lmfcom.h"

#include <QtGlobal>

namespace lmf {

struct SYSTEMTIME {
    quint16 wYear = 0;
    quint16 wMonth = 0;
    quint16 wDayOfWeek = 0; // 0 Sunday
    quint16 wDay = 0;
    quint16 wHour = 0;
    quint16 wMinute = 0;
    quint16 wSecond = 0;
    quint16 wMilliseconds = 0;
};

// False for fields out of range or a year outside 100 to 9999.
bool SystemTimeToVariantTime(const SYSTEMTIME& time, DATE* date);
// False for a non-finite date or one outside years 100 to 9999. The time is
// rounded to the nearest second.
bool VariantTimeToSystemTime(DATE date, SYSTEMTIME* time);

} // namespace lmf
