#pragma once
// The display units are process-wide: a test that changes them holds one of
// these, which puts them back as it goes.
#include "kestrane/base/units.h"

class UnitsGuard {
public:
    UnitsGuard()
        : m_dist(Units::distunit), m_ang(Units::angunit), m_temp(Units::tempunit),
          m_press(Units::pressunit) {}
    ~UnitsGuard() {
        Units::distunit = m_dist;
        Units::angunit = m_ang;
        Units::tempunit = m_temp;
        Units::pressunit = m_press;
    }
    UnitsGuard(const UnitsGuard&) = delete;
    UnitsGuard& operator=(const UnitsGuard&) = delete;

private:
    int m_dist, m_ang, m_temp, m_press;
};
