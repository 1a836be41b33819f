#pragma once
// What the arrival tests of the ATS-L and ATS build their cases from: the
// reflectors they measure on, an OLE date of a moment and a near-equal test
// of points.
#include "kestrane/base/reflector.h"
#include "vendor/lmf/oledate.h"

#include <gtest/gtest.h>

namespace lmfatsarrival {

inline Reflector Plain(double offset, bool maker) {
    Reflector r;
    r.name = QStringLiteral("RRR 1.5");
    r.distanceOffset = offset;
    r.isMfcr = maker;
    return r;
}

inline Reflector ProbeTip(std::int32_t tipKind) {
    Reflector r;
    r.name = QStringLiteral("Probe~Tip");
    r.is6D = true;
    r.targetCode = tipKind;
    return r;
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
