#pragma once
// What a healthy total station answers: the requests of its start, and a
// measurement of angles and distance.
#include "support/geocom/fakegeocomstation.h"

#include <cmath>

// The answers a healthy station gives at connect time.
inline void ScriptHealthyStation(FakeGeoComStation& station) {
    using Station = FakeGeoComStation;
    station.Script(5035, {Station::Reply(0, "910,2718")});
    station.Script(5100, {Station::Reply(0, "2")});
    station.Script(5003, {Station::Reply(0, "123456")});
    station.Script(5004, {Station::Reply(0, "\"MS60\"")});
    station.Script(2007, {Station::Reply(0, "1")});
    station.Script(110, {Station::Reply(0, "1,50,0")});
    station.Script(5034, {Station::Reply(0, "7,10,2")});
    station.Script(5039, {Station::Reply(0, "87")});
    station.Script(2009, {Station::Reply(0, "0,0,0,0")});
}

// A measurement reply: angles in degrees, sent in radians; distance in metres.
inline FakeGeoComStation::Answer Measured(double horizontal, double vertical, double distance) {
    constexpr double kRadiansPerDegree = M_PI / 180.0;
    return FakeGeoComStation::Reply(
        0, QByteArray::number(horizontal * kRadiansPerDegree, 'f', 9) + "," +
               QByteArray::number(vertical * kRadiansPerDegree, 'f', 9) + "," +
               QByteArray::number(distance, 'f', 6));
}
