#pragma once
// Requests from the host: what the host asks the instrument to do.
#include "ulvo/hostlink/packet.h"
#include "ulvo/vector.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// Measure with the current or a named profile.
class VXIPMPConfigureAndMeasure : public VXIPPacket {
    DECLARE_SERIAL(VXIPMPConfigureAndMeasure)
public:
    QString collection;
    QString group;
    QString target;
    QString profileName;
    QString replyText;
    bool result = false;
    bool measure = false;
    bool wait = false;
    double measuringTime = 0.0; // seconds
};

// Where the next measurement goes in the host.
class VXIPSetCollectionGroupTarget : public VXIPPacket {
    DECLARE_SERIAL(VXIPSetCollectionGroupTarget)
public:
    QString collection;
    QString group;
    QString target;
};

// Point the beam at a position given as distance and angles.
class VXIPPointAt : public VXIPPacket {
    DECLARE_SERIAL(VXIPPointAt)
public:
    double distance = 0.0;
    double horizontalAngle = 0.0;
    double verticalAngle = 0.0;
};

// A probe trigger; kind 0 stops.
class VXIPTriggerProbeMeasurement : public VXIPPacket {
    DECLARE_SERIAL(VXIPTriggerProbeMeasurement)
public:
    std::int32_t kind = 0;
};

class VXIPSetUnits : public VXIPPacket {
    DECLARE_SERIAL(VXIPSetUnits)
public:
    std::int32_t distanceCode = 0;
    std::int32_t temperatureCode = 0;
};

// Filled with the target and profile names and sent back.
class VXIPGetMeasProfileList : public VXIPPacket {
    DECLARE_SERIAL(VXIPGetMeasProfileList)
public:
    QStringList targetNames;
    QStringList profileNames;
};

// One point of a batch: where it is and under which names it goes.
struct VXIPBatchPoint {
    QString group;
    QString target;
    Vector position;

    static const FieldTable& Fields();
};

// Measure a list of points one after the other within a tolerance.
class VXIPMeasureBatchOfPoints : public VXIPPacket {
    DECLARE_SERIAL(VXIPMeasureBatchOfPoints)
public:
    QString groupSuffix;
    QString targetSuffix;
    double tolerance = 0.0;
    double tolerance2 = 0.0;
    std::vector<VXIPBatchPoint> points;
};
