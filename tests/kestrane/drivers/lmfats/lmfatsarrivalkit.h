#pragma once
// What the arrival tests of the ATS-L and ATS share: the active reflector
// set, every record the host was handed, an OLE date of a moment and a
// near-equal test of points.
#include "kestrane/base/reflector.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/core/trackerlowlevel.h"
#include "support/kestrane/keepingcallback.h"
#include "vendor/lmf/oledate.h"

#include <gtest/gtest.h>

namespace lmfatsarrival {

// The driver's library holds the one definition, active.
inline void MakeActive(TrackerLowLevel& driver, Reflector reflector) {
    reflector.isActive = true;
    driver.reflectors->Clear();
    driver.reflectors->AddReflector(reflector);
}

// The records of every hand-off, in order.
inline QList<HandedPoint> AllHanded(const KeepingCallBack& host) {
    QList<HandedPoint> all;
    for (const auto& handOff : host.handOffs)
        all.append(handOff);
    return all;
}

inline lmf::DATE OleDate(int year, int month, int day, int hour, int minute, int second,
                         int ms = 0) {
    lmf::SYSTEMTIME t{};
    t.wYear = quint16(year);
    t.wMonth = quint16(month);
    t.wDay = quint16(day);
    t.wHour = quint16(hour);
    t.wMinute = quint16(minute);
    t.wSecond = quint16(second);
    t.wMilliseconds = quint16(ms);
    lmf::DATE date = 0;
    EXPECT_TRUE(lmf::SystemTimeToVariantTime(t, &date));
    return date;
}

inline void ExpectNear(const Vector& actual, const Vector& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace lmfatsarrival
