#pragma once
// Requests from the host besides the examples in packets_requests.h and the
// toolbar's: measuring, pointing, scans, profiles, weather and the rest.
#include "ulvo/hostlink/packet.h"
#include "ulvo/hostlink/packets_measurement.h"
#include "ulvo/transform.h"
#include "ulvo/vector.h"
#include "ulvo/vectorarray.h"
#include "ulvo/weatherman.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

// One vector of a batch: where the point is expected and the direction to
// search along.
struct VXIPBatchVector {
    QString collection;
    QString group;
    QString target;
    Vector point;
    Vector direction;

    static const FieldTable& Fields();
};

// One feature of an auto-proximity request.
struct VXIPProximityElement {
    QString name;
    Vector position;
    bool shank = false;
    double value = 0.0;
    // Not on the wire: set by a check that marks its hit, so a run sends
    // each feature once.
    bool measured = false;

    static const FieldTable& Fields();
};

// What a proximity check found: the nearest feature that took part (its
// name and position), the error the tone follows and the tone's range.
struct ProximityCheckResult {
    QString name;
    Vector position;
    double error = 0.0;
    double range = 0.0;
};

// A text command; the answer text goes back in reply.
class VXIPMPCommandString : public VXIPPacket {
    DECLARE_SERIAL(VXIPMPCommandString)
public:
    QString command;
    QString reply;
};

// Measure along host vectors (one item: at a position; two: search along the
// vector from the first through the second).
class VXIPMultiMeasVectorInput : public VXIPPacket {
    DECLARE_SERIAL(VXIPMultiMeasVectorInput)
public:
    QString collection;
    QString group;
    QString target;
    QString reflectorParameters1;
    QString reflectorParameters2;
    double measureHere = 0.0; // above 0.5: measure where the beam is
    std::vector<VXIPMeasDataEDMTheo> data;
};

// Asks for one position update (code 1) or an update stream (code 6).
class VXIPUpdateRequest : public VXIPPacket {
    DECLARE_SERIAL(VXIPUpdateRequest)
public:
    std::int32_t requestCode = 0;
    std::int32_t flag = 0;
};

// Saves ("SAVE_ENTIRE") or loads ("LOAD_ENTIRE") the profile store.
class VXIPSaveLoadProfiles : public VXIPPacket {
    DECLARE_SERIAL(VXIPSaveLoadProfiles)
public:
    QString mode;
    QString path;
};

// A numbered action, some at a position (distance and angles).
class VXIPInstrumentAction : public VXIPPacket {
    DECLARE_SERIAL(VXIPInstrumentAction)
public:
    std::int32_t actionCode = 0;
    Vector position;
};

class VXIPWindowPos : public VXIPPacket {
    DECLARE_SERIAL(VXIPWindowPos)
};

class VXIPWindowState : public VXIPPacket {
    DECLARE_SERIAL(VXIPWindowState)
};

// Code 2 asks for 6D frame updates.
class VXIP6DStreamUpdates : public VXIPPacket {
    DECLARE_SERIAL(VXIP6DStreamUpdates)
public:
    std::int32_t requestCode = 0;
};

// Scan within a boundary with a named parameter set ("mmP5", "inP1LW2", ...).
class VXIPMPScanWithinPerimeter : public VXIPPacket {
    DECLARE_SERIAL(VXIPMPScanWithinPerimeter)
public:
    QString collection;
    QString group;
    QString parameterSet;
    bool closed = false;
    VectorArray boundary;
};

class VXIPCreateDynamicReference : public VXIPPacket {
    DECLARE_SERIAL(VXIPCreateDynamicReference)
};

class VXIPCloudViewControl : public VXIPPacket {
    DECLARE_SERIAL(VXIPCloudViewControl)
};

class VXPPMachineCommand : public VXIPPacket {
    DECLARE_SERIAL(VXPPMachineCommand)
};

class VXIPAlignmentProjector : public VXIPPacket {
    DECLARE_SERIAL(VXIPAlignmentProjector)
};

// Search for a lost reflector on a circle: two points of its axis and a point
// on it, then the three points that place its frame. Kind 0 searches, kind 1
// points at circlePoint.
class VXIPDynamicBeamRecovery : public VXIPPacket {
    DECLARE_SERIAL(VXIPDynamicBeamRecovery)
public:
    std::int32_t kind = 0;
    Vector axisPoint1;
    Vector axisPoint2;
    Vector circlePoint;
    Vector framePoint1;
    Vector framePoint2;
    Vector framePoint3;
};

// Search, lock and measure one point; empty names are the main dialog's.
class VXIPADMSearchLock : public VXIPPacket {
    DECLARE_SERIAL(VXIPADMSearchLock)
public:
    QString collection;
    QString group;
    QString target;
};

// Measure at the first position and check it.
class VXIPADMPointCheck : public VXIPPacket {
    DECLARE_SERIAL(VXIPADMPointCheck)
public:
    QString collection;
    QString group;
    QString target;
    VectorArray positions;
};

// Answered with the air temperature in degrees Celsius.
class VXIPGetAirTemperature : public VXIPPacket {
    DECLARE_SERIAL(VXIPGetAirTemperature)
public:
    float value = 0.0f;
};

// Answered with the part temperature in degrees Fahrenheit.
class VXIPReadPartTemperature : public VXIPPacket {
    DECLARE_SERIAL(VXIPReadPartTemperature)
public:
    float value = 0.0f;
};

// Sets the weather (set) or asks for it; source tells whether the tracker
// has a weather source.
class VXIPSetWeather : public VXIPPacket {
    DECLARE_SERIAL(VXIPSetWeather)
public:
    WeatherMan weather;
    bool set = false;
    bool source = false;
};

// Answered with the beam state.
class VXIPGetBeamStatus : public VXIPPacket {
    DECLARE_SERIAL(VXIPGetBeamStatus)
public:
    bool validDistance = false;
    QString reflectorName;
    std::int32_t faceCount = 0;
    std::int32_t lockedFace = 0;
};

class VXIPPointGroup : public VXIPPacket {
    DECLARE_SERIAL(VXIPPointGroup)
};

// Search along each vector and measure where it meets the surface.
class VXIPMeasBatchOfVectors : public VXIPPacket {
    DECLARE_SERIAL(VXIPMeasBatchOfVectors)
public:
    std::vector<VXIPBatchVector> vectors;
};

class VXIPMeasureSpecifiedGeometry : public VXIPPacket {
    DECLARE_SERIAL(VXIPMeasureSpecifiedGeometry)
};

class VXIPConstructMirrorFromPlane : public VXIPPacket {
    DECLARE_SERIAL(VXIPConstructMirrorFromPlane)
};

// Sent back to the host as it came. A picture the tracker interface sends
// (a total station's photo) carries its collection, name and picture.
class VXIPImage : public VXIPPacket {
    DECLARE_SERIAL(VXIPImage)
public:
    QString collection;
    QString name;
    QImage picture;
};

class VXIPProjector : public VXIPPacket {
    DECLARE_SERIAL(VXIPProjector)
};

class VXIPProjectorCAL : public VXIPPacket {
    DECLARE_SERIAL(VXIPProjectorCAL)
};

class VXIPContextSensitiveMeasurement : public VXIPPacket {
    DECLARE_SERIAL(VXIPContextSensitiveMeasurement)
};

class VXIPOffsetAzimuthMeasurements : public VXIPPacket {
    DECLARE_SERIAL(VXIPOffsetAzimuthMeasurements)
};

// The features the host wants measured as the reflector comes near them; a
// request with stop set ends a run.
class VXIPAutoMeasProximity : public VXIPPacket {
    DECLARE_SERIAL(VXIPAutoMeasProximity)
public:
    bool stop = false;
    QString collection;
    QString group;
    std::vector<VXIPProximityElement> elements;
    double tolerance1 = 0.0;
    double tolerance2 = 0.0;
    double tolerance3 = 0.0;
    bool shank = false;

    int GetElementCount() const { return int(elements.size()); }
    const VXIPProximityElement& GetElement(int index) const { return elements[size_t(index)]; }
    // The tone's range, the shank tolerance and the hit tolerance.
    void GetTolerances(double& first, double& second, double& third) const;

    // Checks a reflector centre of the given radius against the point
    // features (and the shank features with withShank): the nearest one
    // gives the error |distance - radius| and is a hit within the third
    // tolerance. markHit marks a hit feature measured; skipMeasured leaves
    // measured features out. True on a hit. Without a feature taking part
    // the error is not a number, so the tone stays silent.
    bool CheckPoint(const Vector& position, double radius, bool markHit, bool withShank,
                    bool skipMeasured, ProximityCheckResult& result);
    // Checks a probe shank (the line through origin along axis) against the
    // shank features (and the point features with withPoints): the error is
    // the feature's distance from the line beyond the shank's radius, and
    // the hit tolerance is the second one.
    bool CheckShankVector(const Vector& origin, const Vector& axis, double radius, bool markHit,
                          bool withPoints, bool skipMeasured, ProximityCheckResult& result);

private:
    // The nearest feature that takes part by the error function; -1 when
    // none does.
    template <typename ErrorOf>
    int Nearest(bool points, bool shanks, bool skipMeasured, ErrorOf errorOf, double& error) const;
    bool Finish(int index, double error, double tolerance, bool markHit,
                ProximityCheckResult& result);
};

class VXIPContainerList : public VXIPPacket {
    DECLARE_SERIAL(VXIPContainerList)
};

class VXIPCollectionList : public VXIPPacket {
    DECLARE_SERIAL(VXIPCollectionList)
};

class VXIPSetMeasMode : public VXIPPacket {
    DECLARE_SERIAL(VXIPSetMeasMode)
};

class VXIPCloudSendingParameters : public VXIPPacket {
    DECLARE_SERIAL(VXIPCloudSendingParameters)
};

class VXIPMPResult : public VXIPPacket {
    DECLARE_SERIAL(VXIPMPResult)
};

class VXIPOpCheck : public VXIPPacket {
    DECLARE_SERIAL(VXIPOpCheck)
};

// Starts (start) or stops a measurement with the arm-controlled profile.
class VXIPSetMeasProfile : public VXIPPacket {
    DECLARE_SERIAL(VXIPSetMeasProfile)
public:
    bool start = false;
};

// Sets a probe face's offset from a raw frame (sent, or measured when online)
// and the host's offset frame; timeOut in seconds, 15 when not positive.
class VXIPMPSetOffsetFrame : public VXIPPacket {
    DECLARE_SERIAL(VXIPMPSetOffsetFrame)
public:
    QString probeName;
    std::int32_t faceId = 0;
    bool online = false;
    QString profileName;
    Transform rawFrame;
    Transform offsetFrame;
    double timeOut = 0.0;
    QString offsetName;
};

class VXIPLRHardwareConnect : public VXIPPacket {
    DECLARE_SERIAL(VXIPLRHardwareConnect)
};

class VXIPLRHardwareDisconnect : public VXIPPacket {
    DECLARE_SERIAL(VXIPLRHardwareDisconnect)
};

class VXIPLRVerifyHardwareConnectionRequest : public VXIPPacket {
    DECLARE_SERIAL(VXIPLRVerifyHardwareConnectionRequest)
};

class VXIPLRSetRedLaserIntensity : public VXIPPacket {
    DECLARE_SERIAL(VXIPLRSetRedLaserIntensity)
};

class VXIPLRSelfTest : public VXIPPacket {
    DECLARE_SERIAL(VXIPLRSelfTest)
};

class VXIPLRSelfTestLinearization : public VXIPPacket {
    DECLARE_SERIAL(VXIPLRSelfTestLinearization)
};

class VXIPLRSelfTestFlipTest : public VXIPPacket {
    DECLARE_SERIAL(VXIPLRSelfTestFlipTest)
};

class VXIPLRSelfTestLOSep : public VXIPPacket {
    DECLARE_SERIAL(VXIPLRSelfTestLOSep)
};

class VXIPLRGetMostRecentSNRInfo : public VXIPPacket {
    DECLARE_SERIAL(VXIPLRGetMostRecentSNRInfo)
};

class VXIPLRActivateMcmCalibration : public VXIPPacket {
    DECLARE_SERIAL(VXIPLRActivateMcmCalibration)
};

class VXIPLRGetActiveMcmCalibration : public VXIPPacket {
    DECLARE_SERIAL(VXIPLRGetActiveMcmCalibration)
};

class VXIPCloudInfo : public VXIPPacket {
    DECLARE_SERIAL(VXIPCloudInfo)
};

class VXIPMakeVectorGroupSubset : public VXIPPacket {
    DECLARE_SERIAL(VXIPMakeVectorGroupSubset)
};

// Channel -1 asks for the wireless status and channel; another sets it.
class VXIPWRTLChannel : public VXIPPacket {
    DECLARE_SERIAL(VXIPWRTLChannel)
public:
    std::int32_t status = 0;
    std::int32_t channel = 0;
};

// Measure with a named profile and a time-stamp offset (s), or stop.
class VXIPMPMultiMeasure : public VXIPPacket {
    DECLARE_SERIAL(VXIPMPMultiMeasure)
public:
    bool stop = false;
    QString profileName;
    QString replyText;
    bool result = false;
    double timeStampOffset = 0.0;
};

// Answered with the time (s) a scan with the profile would take.
class VXIPGetEstimatedScanTime : public VXIPPacket {
    DECLARE_SERIAL(VXIPGetEstimatedScanTime)
public:
    QString profileName;
    double time = 0.0;
};
