#pragma once
// What the instrument sends with its measurements: points, updates, clouds,
// scan stripes, reports, inspection navigation and the servo view.
#include "ulvo/hostlink/packet.h"
#include "ulvo/transform.h"
#include "ulvo/vector.h"
#include "ulvo/weatherman.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// One observation: distance (inches) and angles (degrees).
struct VXIPMeasDataEDMTheo {
    double distance = 0.0;
    double horizontalAngle = 0.0;
    double verticalAngle = 0.0;
    bool valid = false;
    // Taken with a probe; probingTransform then holds the probe's pose.
    bool probing = false;
    Transform probingTransform;

    static const FieldTable& Fields();
};

// One measured point (or several, one item each) under the host's names.
class VXIPMeasurement : public VXIPPacket {
    DECLARE_SERIAL(VXIPMeasurement)
public:
    QString collection;
    QString group;
    QString pointName;
    float radialOffset = 0.0f; // inches
    float planarOffset = 0.0f; // inches
    WeatherMan weather;
    std::vector<VXIPMeasDataEDMTheo> data;
    QStringList notes;
};

// A live position from the update stream.
class VXIPUpdate : public VXIPPacket {
    DECLARE_SERIAL(VXIPUpdate)
public:
    float radialOffset = 0.0f;
    float planarOffset = 0.0f;
    WeatherMan weather;
    VXIPMeasDataEDMTheo data;
    QStringList notes;
};

// One scanned point, inches in the instrument's frame.
struct VXIPCloudBlockPt {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    static const FieldTable& Fields();
};

// A run of points of a cloud.
struct VXIPCloudBlock {
    std::vector<VXIPCloudBlockPt> points;

    static const FieldTable& Fields();
};

// Scanned points for the host, kept in blocks of at most kBlockSize points
// so that a large cloud is a list of bounded runs.
class VXIPCloud : public VXIPPacket {
    DECLARE_SERIAL(VXIPCloud)
public:
    static constexpr std::size_t kBlockSize = 1000;

    QString name;
    QString collection;
    QString group;
    std::vector<VXIPCloudBlock> blocks;

    // Appends to the last block, opening a new one when it is full.
    void AddPoint(const VXIPCloudBlockPt& point);
    // Empties the cloud; the names stay.
    void ClearCB();
    std::size_t GetPointCount() const;
};

// One point of a line-scanner stripe: inches, then four bytes of which the
// scanners fill red, green and blue.
struct VXIPScanStripePointE57 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    BYTE reserved = 0;
    BYTE red = 0;
    BYTE green = 0;
    BYTE blue = 0;

    static const FieldTable& Fields();
};

// One stripe and the scanner's pose while it was taken.
struct VXIPScanStripeE57 {
    Transform sensorPose;
    std::vector<VXIPScanStripePointE57> points;

    static const FieldTable& Fields();
};

class VXIPScanStripeCloudE57 : public VXIPPacket {
    DECLARE_SERIAL(VXIPScanStripeCloudE57)
public:
    QString name;
    QString collection;
    QString group;
    std::vector<VXIPScanStripeE57> stripes;

    // Appends to the last stripe, opening one when there is none.
    void AddPoint(const Vector& point, BYTE red, BYTE green, BYTE blue);
    std::size_t GetTotalPointCount() const;
    // Empties the cloud; the names stay.
    void ClearData() { stripes.clear(); }
};

// One stripe of a line scanner: its points (inches) and the transform of
// the scan line they were taken on (inches).
struct VXIPScanStripe {
    Transform lineTransform;
    std::vector<VXIPCloudBlockPt> points;

    static const FieldTable& Fields();
};

// The older line-scanner stripe cloud: stripes with their line transforms.
class VXIPScanStripeCloud : public VXIPPacket {
    DECLARE_SERIAL(VXIPScanStripeCloud)
public:
    QString name;
    QString collection;
    QString group;
    std::vector<VXIPScanStripe> stripes;

    // Opens a new stripe, which the next points and line transform go to.
    void AddStripe();
    // Appends to the current stripe, opening one when there is none.
    void AddPoint(const VXIPCloudBlockPt& point);
    void SetCurrentLineTransform(const Transform& transform);
    std::size_t GetStripeCount() const { return stripes.size(); }
    // Empties the cloud; the names stay.
    void Clear() { stripes.clear(); }
};

// The measurement library's parameters that go with a point.
class VXIPParamsAndSendToVX : public VXIPPacket {
    DECLARE_SERIAL(VXIPParamsAndSendToVX)
};

// A report the host shows: a title, a subtitle and lines.
class VXIPInstReportItem : public VXIPPacket {
    DECLARE_SERIAL(VXIPInstReportItem)
public:
    QString title;
    QString subtitle;
    QStringList lines;
};

// Steps the host's inspection.
class VXIPInspectionNavigation : public VXIPPacket {
    DECLARE_SERIAL(VXIPInspectionNavigation)
public:
    enum Code : std::int32_t { stop = 0, previous = 1, next = 2 };
    std::int32_t code = stop;
};

// Shows the host where the next point of a batch is and how close it must be.
class VXIPServoView : public VXIPPacket {
    DECLARE_SERIAL(VXIPServoView)
public:
    double tolerance = 0.0;
    double tolerance2 = 0.0;
    Vector position;
    QString name;
    // The batch has ended; the host closes the view.
    bool end = false;
};
