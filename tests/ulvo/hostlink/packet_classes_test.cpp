// Every packet class of the measurement, toolbar, selection and host-request
// groups: one sample of each with every field away from its default, through
// the wire and through text; the cloud's blocks; one byte-exact measurement.
#include "framework/archive.h"
#include "support/recordbytes.h"
#include "ulvo/hostlink/packet.h"
#include "ulvo/hostlink/packets_hostrequests.h"
#include "ulvo/hostlink/packets_measurement.h"
#include "ulvo/hostlink/packets_selections.h"
#include "ulvo/hostlink/packets_toolbar.h"
#include "ulvo/hostlink/packettext.h"
#include "ulvo/vxipgeom.h"

#include <QColor>
#include <QImage>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Spaces and newlines are taken out first, so expected bytes can be written in groups: "FFFF 0100"
// gives the four bytes FF FF 01 00.
QByteArray Hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text).replace(' ', "").replace('\n', ""));
}

// A quarter turn about z followed by a shift: the point (1, 0, 0) goes to (x, y + 1, z). The
// rotation part is not symmetric, so a reader that mixed up rows and columns would give a
// different transform, which an identity rotation would hide.
Transform Shifted(double x, double y, double z) {
    Transform t;
    t.SetElement(0, 1, -1.0);
    t.SetElement(1, 0, 1.0);
    t.SetElement(0, 0, 0.0);
    t.SetElement(1, 1, 0.0);
    t.SetElement(0, 3, x);
    t.SetElement(1, 3, y);
    t.SetElement(2, 3, z);
    return t;
}

// Keeps the points in the order given, and repeated points stay repeated.
VectorArray Points(std::initializer_list<Vector> points) {
    VectorArray array;
    for (const Vector& point : points)
        array.Add(point);
    return array;
}

// All three readings are set, so none of them is in the invalid state that prints as null. The
// time stamp is a constant and not the current time, which keeps the samples the same from run to
// run.
WeatherMan Weather() {
    WeatherMan weather;
    weather.SetTemperature(20.5f);
    weather.SetPressure(760.0f);
    weather.SetHumidity(45.0f);
    weather.SetTimeStamp(1700000000);
    return weather;
}

// Only the distance varies, which is enough to tell two observations in one list apart. Everything
// else is set as well, because a packet field holding an observation is compared as one value: a
// member left at its default inside it would not be noticed by the default check.
VXIPMeasDataEDMTheo Observation(double distance) {
    VXIPMeasDataEDMTheo data;
    data.distance = distance;
    data.horizontalAngle = -45.5;
    data.verticalAngle = 91.25;
    data.valid = true;
    data.probing = true;
    data.probingTransform = Shifted(1, 2, 3);
    return data;
}

// Holds a function that builds the packet and not the packet itself, so each test gets a fresh one
// that it owns. The name is kept apart from the type so that the tests can compare it with the
// runtime class and show it in failures.
struct Sample {
    const char* className;
    std::function<std::unique_ptr<CObject>()> make;
};

// A packet of class P with request number 9, filled by fill.
template <class P> Sample Make(const char* name, std::function<void(P&)> fill = {}) {
    // fill is captured by value because the returned sample is used long after this call has
    // ended. Leaving fill out suits only classes with no field besides the request number; for
    // others the default check fails and names the field.
    return Sample{name, [fill] {
                      auto packet = std::make_unique<P>();
                      // The wire test expects this same 9 back from every sample, so the two
                      // places have to change together.
                      packet->requestNumber = 9;
                      // Calling an empty std::function throws, so samples without a fill skip it.
                      if (fill)
                          fill(*packet);
                      return std::unique_ptr<CObject>(std::move(packet));
                  }};
}

// One sample per class. Every field differs from its default (checked
// below), so a field dropped from a table or read in the wrong order shows.
std::vector<Sample> Samples() {
    // The braces build an initializer list whose elements are copied into the vector, so a Sample
    // has to be copyable; one holding a unique_ptr to its packet would not be. A new packet class
    // needs an entry here, and a new field needs a value in its class's entry.
    return {
        // Sent with measurements.
        Make<VXIPMeasurement>(
            "VXIPMeasurement",
            [](VXIPMeasurement& p) {
                p.collection = QStringLiteral("Part A");
                p.group = QStringLiteral("Main");
                p.pointName = QStringLiteral("p12");
                // Fractions such as 0.25 and -0.5 are exact in binary, so they come back unchanged
                // from text without depending on rounding. The two offsets also differ in sign,
                // which shows them swapped.
                p.radialOffset = 0.25f;
                p.planarOffset = -0.5f;
                p.weather = Weather();
                // Two different distances make both the length of the list and the order of its
                // entries visible after a round trip.
                p.data = {Observation(120.5), Observation(121.0)};
                // Spaces, a colon and single quotes inside the notes put the quoting of the
                // readable text to the test.
                p.notes = {QStringLiteral("Simulation:"), QStringLiteral("Target 'T1'")};
            }),
        Make<VXIPUpdate>("VXIPUpdate",
                         [](VXIPUpdate& p) {
                             p.radialOffset = 0.75f;
                             p.planarOffset = 0.125f;
                             p.weather = Weather();
                             // Here data is a single observation, while VXIPMeasurement has a list
                             // of them, so the two classes cover both shapes in text and on the
                             // wire.
                             p.data = Observation(33.0);
                             p.notes = {QStringLiteral("Simulation Update:")};
                         }),
        Make<VXIPCloud>("VXIPCloud",
                        [](VXIPCloud& p) {
                            p.name = QStringLiteral("Main");
                            p.collection = QStringLiteral("Part A");
                            p.group = QStringLiteral("Main");
                            // No block has to be made first: AddPoint starts one when there is
                            // none, and both points land in it.
                            p.AddPoint({1.5, -2.0, 3.25});
                            p.AddPoint({4.0, 5.0, -6.5});
                        }),
        Make<VXIPScanStripeCloudE57>("VXIPScanStripeCloudE57",
                                     [](VXIPScanStripeCloudE57& p) {
                                         p.name = QStringLiteral("S");
                                         p.collection = QStringLiteral("C");
                                         p.group = QStringLiteral("G");
                                         VXIPScanStripeE57 stripe;
                                         stripe.sensorPose = Shifted(4, 5, 6);
                                         // The seven numbers of the point all differ, so two
                                         // members read in the wrong order change the result.
                                         stripe.points = {{1.0, 2.0, 3.0, 7, 200, 100, 50}};
                                         p.stripes = {stripe};
                                     }),
        Make<VXIPScanStripeCloud>("VXIPScanStripeCloud",
                                  [](VXIPScanStripeCloud& p) {
                                      p.name = QStringLiteral("S");
                                      p.collection = QStringLiteral("C");
                                      p.group = QStringLiteral("G");
                                      // A stripe comes first so that the point and the transform
                                      // have one to go to. The second AddStripe is followed by no
                                      // point, which takes a stripe without points through the
                                      // round trips too.
                                      p.AddStripe();
                                      p.AddPoint({1.0, 2.0, 3.0});
                                      p.SetCurrentLineTransform(Shifted(4, 5, 6));
                                      p.AddStripe();
                                  }),
        Make<VXIPParamsAndSendToVX>("VXIPParamsAndSendToVX"),
        Make<VXIPInstReportItem>("VXIPInstReportItem",
                                 [](VXIPInstReportItem& p) {
                                     // Spaces and parentheses in the title must not end the value
                                     // early when the readable line is parsed.
                                     p.title = QStringLiteral("Cannot Start Measurement (now)");
                                     p.subtitle = QStringLiteral("sub");
                                     p.lines = {QStringLiteral("Instrument is already measuring.")};
                                 }),
        Make<VXIPInspectionNavigation>(
            "VXIPInspectionNavigation",
            [](VXIPInspectionNavigation& p) { p.code = VXIPInspectionNavigation::next; }),
        Make<VXIPServoView>("VXIPServoView",
                            [](VXIPServoView& p) {
                                // The two tolerances differ so that one read in place of the other
                                // shows.
                                p.tolerance = 0.01;
                                p.tolerance2 = 0.02;
                                p.position = Vector(10, 20, 30);
                                p.name = QStringLiteral("G_t1");
                                p.end = true;
                            }),
        // Toolbar.
        Make<VXIRCActionTracker>("VXIRCActionTracker",
                                 [](VXIRCActionTracker& p) {
                                     p.actionCode = 215;
                                     p.index = 3;
                                     // The two values differ, as do the two strings further down,
                                     // so a swap within either pair shows in the round trips.
                                     p.value = 2.0;
                                     p.secondValue = 1000.0;
                                     p.firstFlag = true;
                                     p.secondFlag = true;
                                     p.actionName = QStringLiteral("Single Pt. To VX");
                                     p.stringValue = QStringLiteral("emScon");
                                 }),
        Make<VXIRCVisibility>("VXIRCVisibility",
                              [](VXIRCVisibility& p) {
                                  p.value1 = 1;
                                  // A negative value checks that the sign is kept.
                                  p.value2 = -2;
                              }),
        Make<VXIPAttributesRequest>("VXIPAttributesRequest"),
        Make<VXIPToolbarModeChanged>("VXIPToolbarModeChanged",
                                     [](VXIPToolbarModeChanged& p) { p.leave = true; }),
        Make<VXIPOVCScan>("VXIPOVCScan",
                          [](VXIPOVCScan& p) {
                              p.profileName = QStringLiteral("OVC Scan");
                              p.loadOnly = true;
                          }),
        Make<VXIRCStatusTracker>("VXIRCStatusTracker",
                                 [](VXIRCStatusTracker& p) {
                                     // This class has many fields of the same type. The flags are
                                     // false in a fresh packet, so each has to be true here for
                                     // the default check to pass.
                                     p.trafficLight = 3;
                                     p.impediments = {QStringLiteral("Not level")};
                                     p.alarm = true;
                                     p.levelCompensation = true;
                                     p.changed = true;
                                     p.motors = true;
                                     p.weather = Weather();
                                     p.measureStopped = true;
                                     p.beamLocked = true;
                                     // 0.0005 has no exact binary form, so the readable text must
                                     // carry enough digits for the parsed packet to store the same
                                     // bytes again.
                                     p.rms = 0.0005;
                                     p.rmsState = 2;
                                     p.battery1 = 87.5;
                                     p.battery2 = 12.5;
                                     p.statusFlag0 = true;
                                     p.statusFlag1 = true;
                                     p.statusFlag2 = true;
                                     p.statusFlag3 = true;
                                     p.error = true;
                                     p.errorText = QStringLiteral("Probe Error");
                                     p.measureText = QStringLiteral("Prism 62.5 mm");
                                     p.probeDiameter = 62.5;
                                 }),
        Make<VXIRCAttributesTracker>("VXIRCAttributesTracker",
                                     [](VXIRCAttributesTracker& p) {
                                         p.targets = {{QStringLiteral("T1"), 2, 5, 0.25f, 0.75f}};
                                         // Two entries with different names and numbers, so a
                                         // change in their order or count shows.
                                         p.profiles = {
                                             {QStringLiteral("Fast Pt. To VX"), 0, 1, 0.0f, 0.0f},
                                             {QStringLiteral("Area Scan"), 14, 2, 0.0f, 0.0f}};
                                         // Zero counts as a value away from the default here,
                                         // since the default check demands that a fresh packet
                                         // holds something else. The index points at the only
                                         // target, T1, and the profile index 1 below at the second
                                         // profile, "Area Scan".
                                         p.activeTargetIndex = 0;
                                         p.currentProfileIndex = 1;
                                         p.sixD = true;
                                         p.sixDSecond = true;
                                         p.singlePointTime = 2.0;
                                         p.singlePointSamples = 250;
                                         p.singlePointRate = 1000.0;
                                         p.stablePointTime = 5.0;
                                         p.stablePoints = 3;
                                         p.stablePointSamples = 500;
                                         p.stablePointRate = 100.0;
                                         p.spatialScanIncrement = 0.25;
                                         p.spatialScanStartTrigger = true;
                                         p.spatialScanLoop = true;
                                         p.toolingBallPoints = 4;
                                         p.toolingBallIncrement = 0.125;
                                         p.toolingBallStartTrigger = true;
                                         p.toolingBallLockRadius = 0.75;
                                         p.toolingBallLockRadiusOn = true;
                                         // The five flags are separate fields, and the default
                                         // check looks at each of them on its own.
                                         p.capability1 = true;
                                         p.capability2 = true;
                                         p.capability3 = true;
                                         p.capability4 = true;
                                         p.capability5 = true;
                                     }),
        Make<VXIRCMeasureStoppedAndUpdateBeamState>("VXIRCMeasureStoppedAndUpdateBeamState"),
        Make<VXIRCBeamStateWaiting>("VXIRCBeamStateWaiting"),
        Make<VXIRCLevelCompStatus>("VXIRCLevelCompStatus",
                                   [](VXIRCLevelCompStatus& p) { p.on = true; }),
        Make<VXIRCStatusErrorMsg>("VXIRCStatusErrorMsg",
                                  [](VXIRCStatusErrorMsg& p) {
                                      p.text = QStringLiteral("Setting Level Comp ON");
                                      p.error = true;
                                  }),
        Make<VXIRCStatusFlag>("VXIRCStatusFlag",
                              [](VXIRCStatusFlag& p) {
                                  p.value = true;
                                  p.index = 3;
                              }),
        Make<VXIRCStatus>("VXIRCStatus"),
        // Selections.
        Make<VXIPRequestObject>("VXIPRequestObject",
                                [](VXIPRequestObject& p) {
                                    p.objectType = hostObjectPlane;
                                    p.number = 1;
                                }),
        Make<VXIPRequestMultipleObjects>(
            "VXIPRequestMultipleObjects",
            [](VXIPRequestMultipleObjects& p) {
                p.objectType = hostObjectSphere;
                // Two different classes in one list, so each entry has to carry its own class
                // through the wire and the text.
                auto plane = std::make_unique<VXIPGeomPlane>();
                plane->name = QStringLiteral("PL1");
                // The boundary points have z = 1, the height to which the frame is shifted, so
                // they lie in the frame's own xy plane.
                plane->frame = Shifted(0, 0, 1);
                plane->boundary = Points({Vector(0, 0, 1), Vector(1, 0, 1)});
                auto sphere = std::make_unique<VXIPGeomSphere>();
                sphere->name = QStringLiteral("SPH1");
                sphere->centre = Vector(1, 2, 3);
                sphere->radius = 0.25;
                // The list owns its objects, so both are moved in and the local pointers are null
                // afterwards.
                p.objects.push_back(std::move(plane));
                p.objects.push_back(std::move(sphere));
            }),
        Make<VXIPRequestPoints>("VXIPRequestPoints",
                                [](VXIPRequestPoints& p) {
                                    p.points = Points({Vector(1, 2, 3), Vector(-4, 5, 6)});
                                }),
        Make<VXIPRequestPerimeters>(
            "VXIPRequestPerimeters",
            [](VXIPRequestPerimeters& p) {
                // The entry is filled by position: three texts, the points, then a flag. A change
                // in the order of the members has to be followed here.
                p.perimeters = {{QStringLiteral("mmP5"), QStringLiteral("C"), QStringLiteral("G"),
                                 Points({Vector(1, 2, 3), Vector(4, 5, 6)}), false}};
                p.profileName = QStringLiteral("Area Scan 2");
                p.create = true;
            }),
        // Requests from the host.
        Make<VXIPMPCommandString>("VXIPMPCommandString",
                                  [](VXIPMPCommandString& p) {
                                      p.command = QStringLiteral("Time Out 10");
                                      p.reply = QStringLiteral("ok");
                                  }),
        Make<VXIPMultiMeasVectorInput>("VXIPMultiMeasVectorInput",
                                       [](VXIPMultiMeasVectorInput& p) {
                                           p.collection = QStringLiteral("C");
                                           p.group = QStringLiteral("G");
                                           p.target = QStringLiteral("t");
                                           p.reflectorParameters1 = QStringLiteral("r1");
                                           p.reflectorParameters2 = QStringLiteral("r2");
                                           p.measureHere = 1.0;
                                           p.data = {Observation(50.0)};
                                       }),
        Make<VXIPUpdateRequest>("VXIPUpdateRequest",
                                [](VXIPUpdateRequest& p) {
                                    p.requestCode = 6;
                                    p.flag = 1;
                                }),
        Make<VXIPSaveLoadProfiles>("VXIPSaveLoadProfiles",
                                   [](VXIPSaveLoadProfiles& p) {
                                       p.mode = QStringLiteral("SAVE_ENTIRE");
                                       p.path = QStringLiteral("/tmp/profiles.msp");
                                   }),
        Make<VXIPInstrumentAction>("VXIPInstrumentAction",
                                   [](VXIPInstrumentAction& p) {
                                       p.actionCode = 2;
                                       p.position = Vector(100, 45, 90);
                                   }),
        Make<VXIPWindowPos>("VXIPWindowPos"),
        Make<VXIPWindowState>("VXIPWindowState"),
        Make<VXIP6DStreamUpdates>("VXIP6DStreamUpdates",
                                  [](VXIP6DStreamUpdates& p) { p.requestCode = 2; }),
        Make<VXIPMPScanWithinPerimeter>(
            "VXIPMPScanWithinPerimeter",
            [](VXIPMPScanWithinPerimeter& p) {
                p.collection = QStringLiteral("C");
                p.group = QStringLiteral("G");
                p.parameterSet = QStringLiteral("mmP5LW2LtoL3");
                p.closed = true;
                // The first corner is not repeated at the end, although closed is set.
                p.boundary = Points({Vector(0, 0, 0), Vector(1, 1, 0), Vector(1, 0, 0)});
            }),
        Make<VXIPCreateDynamicReference>("VXIPCreateDynamicReference"),
        Make<VXIPCloudViewControl>("VXIPCloudViewControl"),
        Make<VXPPMachineCommand>("VXPPMachineCommand"),
        Make<VXIPAlignmentProjector>("VXIPAlignmentProjector"),
        Make<VXIPDynamicBeamRecovery>("VXIPDynamicBeamRecovery",
                                      [](VXIPDynamicBeamRecovery& p) {
                                          p.kind = 1;
                                          // The six vectors from here on all differ, so any two of
                                          // them read in the wrong order show.
                                          p.axisPoint1 = Vector(1, 0, 0);
                                          p.axisPoint2 = Vector(2, 0, 0);
                                          p.circlePoint = Vector(1.5, 1, 0);
                                          p.framePoint1 = Vector(0, 1, 0);
                                          p.framePoint2 = Vector(0, 2, 0);
                                          p.framePoint3 = Vector(0, 0, 3);
                                      }),
        Make<VXIPADMSearchLock>("VXIPADMSearchLock",
                                [](VXIPADMSearchLock& p) {
                                    p.collection = QStringLiteral("C");
                                    p.group = QStringLiteral("G");
                                    p.target = QStringLiteral("t");
                                }),
        Make<VXIPADMPointCheck>("VXIPADMPointCheck",
                                [](VXIPADMPointCheck& p) {
                                    p.collection = QStringLiteral("C");
                                    p.group = QStringLiteral("G");
                                    p.target = QStringLiteral("t");
                                    // A single point is enough to make the list differ from an
                                    // empty one.
                                    p.positions = Points({Vector(200, 10, 80)});
                                }),
        Make<VXIPGetAirTemperature>("VXIPGetAirTemperature",
                                    [](VXIPGetAirTemperature& p) { p.value = 21.5f; }),
        Make<VXIPReadPartTemperature>("VXIPReadPartTemperature",
                                      [](VXIPReadPartTemperature& p) { p.value = 68.25f; }),
        Make<VXIPSetWeather>("VXIPSetWeather",
                             [](VXIPSetWeather& p) {
                                 p.weather = Weather();
                                 p.set = true;
                                 p.source = true;
                             }),
        Make<VXIPGetBeamStatus>("VXIPGetBeamStatus",
                                [](VXIPGetBeamStatus& p) {
                                    p.validDistance = true;
                                    p.reflectorName = QStringLiteral("1.5in SMR");
                                    p.faceCount = 4;
                                    p.lockedFace = 2;
                                }),
        Make<VXIPPointGroup>("VXIPPointGroup"),
        Make<VXIPMeasBatchOfVectors>("VXIPMeasBatchOfVectors",
                                     [](VXIPMeasBatchOfVectors& p) {
                                         // The position and the second vector differ, so reading
                                         // them the wrong way round shows.
                                         p.vectors = {{QStringLiteral("C"), QStringLiteral("G"),
                                                       QStringLiteral("t1"), Vector(1, 2, 3),
                                                       Vector(0, 0, 1)}};
                                     }),
        Make<VXIPMeasureSpecifiedGeometry>("VXIPMeasureSpecifiedGeometry"),
        Make<VXIPConstructMirrorFromPlane>("VXIPConstructMirrorFromPlane"),
        Make<VXIPImage>("VXIPImage",
                        [](VXIPImage& p) {
                            p.collection = QStringLiteral("Site");
                            p.name = QStringLiteral("Photo 1");
                            // The sides differ, so a swapped width and height would show. A new
                            // QImage has undefined pixels, so the fill has to come before anything
                            // compares or stores it.
                            p.picture = QImage(3, 2, QImage::Format_RGB32);
                            p.picture.fill(QColor(10, 200, 30));
                            // Comes after the fill, which would overwrite it. One corner of
                            // another colour shows a picture that was mirrored or turned, and any
                            // lossy coding of the pixels could spoil the byte comparison.
                            p.picture.setPixel(0, 0, qRgb(250, 0, 0));
                        }),
        Make<VXIPProjector>("VXIPProjector"),
        Make<VXIPProjectorCAL>("VXIPProjectorCAL"),
        Make<VXIPContextSensitiveMeasurement>("VXIPContextSensitiveMeasurement"),
        Make<VXIPOffsetAzimuthMeasurements>("VXIPOffsetAzimuthMeasurements"),
        Make<VXIPAutoMeasProximity>(
            "VXIPAutoMeasProximity",
            [](VXIPAutoMeasProximity& p) {
                p.stop = true;
                p.collection = QStringLiteral("C");
                p.group = QStringLiteral("G");
                p.elements = {{QStringLiteral("h1"), Vector(1, 2, 3), true, 0.5}};
                // Three different values, none of them exact in binary, so both the order of the
                // tolerances and the number of printed digits matter.
                p.tolerance1 = 0.1;
                p.tolerance2 = 0.2;
                p.tolerance3 = 0.3;
                p.shank = true;
            }),
        Make<VXIPContainerList>("VXIPContainerList"),
        Make<VXIPCollectionList>("VXIPCollectionList"),
        Make<VXIPSetMeasMode>("VXIPSetMeasMode"),
        Make<VXIPCloudSendingParameters>("VXIPCloudSendingParameters"),
        Make<VXIPMPResult>("VXIPMPResult"),
        Make<VXIPOpCheck>("VXIPOpCheck"),
        Make<VXIPSetMeasProfile>("VXIPSetMeasProfile",
                                 [](VXIPSetMeasProfile& p) { p.start = true; }),
        Make<VXIPMPSetOffsetFrame>("VXIPMPSetOffsetFrame",
                                   [](VXIPMPSetOffsetFrame& p) {
                                       p.probeName = QStringLiteral("B-Probe");
                                       p.faceId = 3;
                                       p.online = true;
                                       p.profileName = QStringLiteral("6D Frame");
                                       // The two frames have different shifts, so the raw frame
                                       // and the offset frame cannot be taken for each other.
                                       p.rawFrame = Shifted(1, 1, 1);
                                       p.offsetFrame = Shifted(2, 2, 2);
                                       p.timeOut = 15.0;
                                       p.offsetName = QStringLiteral("Face 3");
                                   }),
        Make<VXIPLRHardwareConnect>("VXIPLRHardwareConnect"),
        Make<VXIPLRHardwareDisconnect>("VXIPLRHardwareDisconnect"),
        Make<VXIPLRVerifyHardwareConnectionRequest>("VXIPLRVerifyHardwareConnectionRequest"),
        Make<VXIPLRSetRedLaserIntensity>("VXIPLRSetRedLaserIntensity"),
        Make<VXIPLRSelfTest>("VXIPLRSelfTest"),
        Make<VXIPLRSelfTestLinearization>("VXIPLRSelfTestLinearization"),
        Make<VXIPLRSelfTestFlipTest>("VXIPLRSelfTestFlipTest"),
        Make<VXIPLRSelfTestLOSep>("VXIPLRSelfTestLOSep"),
        Make<VXIPLRGetMostRecentSNRInfo>("VXIPLRGetMostRecentSNRInfo"),
        Make<VXIPLRActivateMcmCalibration>("VXIPLRActivateMcmCalibration"),
        Make<VXIPLRGetActiveMcmCalibration>("VXIPLRGetActiveMcmCalibration"),
        Make<VXIPCloudInfo>("VXIPCloudInfo"),
        Make<VXIPMakeVectorGroupSubset>("VXIPMakeVectorGroupSubset"),
        Make<VXIPWRTLChannel>("VXIPWRTLChannel",
                              [](VXIPWRTLChannel& p) {
                                  p.status = 1;
                                  // The negative channel has to keep its sign both on the wire and
                                  // in text.
                                  p.channel = -1;
                              }),
        Make<VXIPMPMultiMeasure>("VXIPMPMultiMeasure",
                                 [](VXIPMPMultiMeasure& p) {
                                     p.stop = true;
                                     p.profileName = QStringLiteral("Watch Update");
                                     p.replyText = QStringLiteral("r");
                                     p.result = true;
                                     p.timeStampOffset = 0.125;
                                 }),
        Make<VXIPGetEstimatedScanTime>("VXIPGetEstimatedScanTime",
                                       [](VXIPGetEstimatedScanTime& p) {
                                           p.profileName = QStringLiteral("Area Scan");
                                           p.time = 42.5;
                                       }),
    };
}

// Looks up the field table by the packet's runtime class, so it does not rely on the name written
// in the sample. EXPECT is used because ASSERT needs a function returning void; the message names
// the class that was not found.
const PacketClassInfo& InfoOf(const CObject& packet) {
    const PacketClassInfo* info = PacketRegistry::Find(packet.GetRuntimeClass());
    EXPECT_TRUE(info) << packet.GetRuntimeClass()->ClassName().toStdString();
    return *info;
}

// Guards the samples the two round-trip tests rely on. A field left at its default would pass a
// round trip even if it were never written, so each registered field is compared with the same
// field of a fresh packet.
TEST(PacketClasses, SamplesAreRegisteredWithEveryFieldSet) {
    for (const Sample& sample : Samples()) {
        // Adds the class name to every failure in this pass of the loop, which could otherwise
        // come from any sample.
        SCOPED_TRACE(sample.className);
        std::unique_ptr<CObject> packet = sample.make();
        // Catches an entry whose name and template argument do not agree. As an ASSERT it ends the
        // whole test, so later samples are not looked at.
        ASSERT_EQ(packet->GetRuntimeClass()->ClassName(), QString::fromLatin1(sample.className));
        const PacketClassInfo& info = InfoOf(*packet);
        EXPECT_TRUE(info.HasRequestNumber());
        // CreateObject returns a plain pointer, which the unique_ptr takes over. The fresh packet
        // supplies the defaults, so none are written down in the test.
        std::unique_ptr<CObject> fresh(info.runtimeClass->CreateObject());
        // Turning both values into JSON lets one comparison serve fields of any type. fieldOwner
        // gives the object that the field functions work on, so both packets have to go through
        // it. The request number is covered by the 9 set in Make if it is among the fields.
        for (const PacketField& field : info.fields)
            EXPECT_NE(field.toJson(info.fieldOwner(packet.get())),
                      field.toJson(info.fieldOwner(fresh.get())))
                << "field " << field.name.toStdString() << " keeps its default";
    }
}

// Stores each sample, loads it and compares the two packets in several ways, because the same
// bytes twice would not by themselves show that the fields were read into the right places.
TEST(PacketClasses, SamplesSurviveTheWire) {
    for (const Sample& sample : Samples()) {
        SCOPED_TRACE(sample.className);
        std::unique_ptr<CObject> packet = sample.make();
        const QByteArray bytes = StoreObject(*packet);
        std::unique_ptr<CObject> back = LoadObject(bytes);
        // The lines below dereference the loaded packet, so a null result has to stop the test
        // here.
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetRuntimeClass(), packet->GetRuntimeClass());
        EXPECT_EQ(RequestNumberOf(*back), 9u);
        // The JSON form shows which field changed when the comparison fails; converting to
        // std::string lets gtest print both sides as text.
        EXPECT_EQ(PacketText::Json(*back).toStdString(), PacketText::Json(*packet).toStdString());
        // Storing the loaded packet again catches a difference that the JSON form does not show.
        EXPECT_EQ(StoreObject(*back), bytes);
    }
}

// The text form has to lose nothing: a printed line is parsed into a new packet, which must print
// the same line and store the same bytes as the original.
TEST(PacketClasses, SamplesSurviveTheReadableText) {
    for (const Sample& sample : Samples()) {
        SCOPED_TRACE(sample.className);
        std::unique_ptr<CObject> packet = sample.make();
        const QString line = PacketText::Readable(*packet);
        QString error;
        std::unique_ptr<CObject> parsed = PacketText::Parse(line, &error);
        // A refused line is shown together with the parser's own message, which says more than the
        // null result.
        ASSERT_TRUE(parsed) << line.toStdString() << ": " << error.toStdString();
        EXPECT_EQ(PacketText::Readable(*parsed).toStdString(), line.toStdString());
        // Two packets could print alike after rounding and still differ, so the stored bytes
        // decide.
        EXPECT_EQ(StoreObject(*parsed), StoreObject(*packet));
    }
}

TEST(PacketClasses, WeatherPrintsInvalidValuesAsNull) {
    VXIPSetWeather packet;
    // Only the temperature is set, so pressure and humidity stay invalid and have to print as null
    // and not as a number.
    packet.weather.SetTemperature(18.5f);
    const QString line = PacketText::Readable(packet);
    EXPECT_TRUE(line.contains(QStringLiteral("\"humidity\":null"))) << line.toStdString();
    QString error;
    std::unique_ptr<CObject> parsed = PacketText::Parse(line, &error);
    ASSERT_TRUE(parsed) << error.toStdString();
    // A reference into the parsed packet, so parsed has to stay alive while it is used.
    const WeatherMan& weather = DynamicDowncast<VXIPSetWeather>(parsed.get())->weather;
    EXPECT_TRUE(weather.ValidTemperature());
    // Reading null must leave the value invalid; turning it into a valid 0 would change what the
    // packet says.
    EXPECT_FALSE(weather.ValidPressure());
    EXPECT_FALSE(weather.ValidHumidity());
    // 18.5 is exact in a float, so comparing for equality is sound here.
    EXPECT_EQ(weather.GetTemperature(), 18.5f);
}

TEST(PacketClasses, ParseRefusesWhatDoesNotFitTheNewKinds) {
    // The lines cover a value of the wrong type, a member that does not exist, a list in place of
    // an object and a class the object list does not take. Several put the mistake inside a nested
    // object or a list, so the refusal has to come up from there to the field.
    const char* lines[] = {
        "VXIPSetWeather weather={\"temperature\":\"warm\"}",
        "VXIPSetWeather weather={\"wind\":3}",
        "VXIPUpdate data={\"distance\":1,\"speed\":2}",
        "VXIPUpdate data=[1]",
        "VXIPRequestMultipleObjects objects=[{\"class\":\"VXIPFlags\",\"fields\":{}}]",
        "VXIPRequestMultipleObjects objects=[{\"class\":\"VXIPGeomSphere\",\"fields\":"
        "{\"radius\":\"big\"}}]",
        "VXIPRequestMultipleObjects objects=[{\"class\":\"VXIPGeomSphere\",\"extra\":1}]",
        "VXIPCloud blocks=[{\"points\":[{\"x\":1,\"w\":2}]}]",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        QString error;
        EXPECT_FALSE(PacketText::Parse(QString::fromUtf8(line), &error));
        // Checks the reason too: a line refused for something else, such as a misspelt class name,
        // would also give a null packet.
        EXPECT_TRUE(error.contains(QStringLiteral("does not fit"))) << error.toStdString();
    }
}

TEST(PacketClasses, ObjectListRefusesSharedObjectsAndOtherClasses) {
    VXIPRequestMultipleObjects packet;
    // A plain pointer on purpose: the same object has to stand in the list twice, which two
    // unique_ptrs made in the usual way cannot do.
    auto* sphere = new VXIPGeomSphere;
    packet.objects.emplace_back(sphere);
    packet.objects.emplace_back(sphere); // written again: a back-reference
    const QByteArray shared = StoreObject(packet);
    // Both entries own the same sphere, so one has to let go before the packet is destroyed or the
    // sphere would be deleted twice. The bytes were taken before this, while both entries still
    // pointed at it.
    packet.objects.back().release();
    // Each entry has to be an object of its own when loaded: the list owns its entries, and a
    // back-reference would give one object two owners.
    EXPECT_THROW(LoadObject(shared), CArchiveException);

    VXIPRequestMultipleObjects single;
    single.objects.push_back(std::make_unique<VXIPGeomSphere>());
    // Starts from a valid packet and changes only the class name, so the class is the one thing
    // the loader can object to.
    QByteArray wrongClass = StoreObject(single);
    // A packet class of the same name length in place of the sphere: a class
    // the list does not hold.
    const QByteArray from = QByteArray("\x0E\x00VXIPGeomSphere", 16);
    // The pattern is the name length, 14, in two bytes with the low one first, then the 14
    // letters: 16 bytes. The size is given explicitly because the zero byte would otherwise end
    // the string after one byte. Equal lengths keep all the bytes that follow in place.
    const QByteArray to = QByteArray("\x0E\x00VXIPPointGroup", 16);
    // If the pattern were not there, replace would change nothing and the check below would no
    // longer be about the class.
    ASSERT_TRUE(wrongClass.contains(from));
    wrongClass.replace(from, to);
    EXPECT_THROW(LoadObject(wrongClass), CArchiveException);
}

TEST(VXIPCloud, AddPointFillsBlocksInOrder) {
    VXIPCloud cloud;
    EXPECT_EQ(cloud.GetPointCount(), 0u);
    // The <= is intended: it adds one point more than a block holds, so the last one has to open a
    // second block. Each x is the point's own index, which makes the order checkable.
    for (std::size_t i = 0; i <= VXIPCloud::kBlockSize; ++i)
        cloud.AddPoint({double(i), 0.0, -1.0});
    ASSERT_EQ(cloud.blocks.size(), 2u);
    EXPECT_EQ(cloud.blocks[0].points.size(), VXIPCloud::kBlockSize);
    // An ASSERT, because the next line reads the first point of this block.
    ASSERT_EQ(cloud.blocks[1].points.size(), 1u);
    // The last point added has x equal to kBlockSize, so finding it at the start of the second
    // block shows that none was skipped or doubled at the boundary.
    EXPECT_EQ(cloud.blocks[1].points[0].x, double(VXIPCloud::kBlockSize));
    EXPECT_EQ(cloud.blocks[0].points[7].x, 7.0);
    EXPECT_EQ(cloud.GetPointCount(), VXIPCloud::kBlockSize + 1);

    // Takes a full block and a partly filled one through the wire; the total must not be rounded
    // to whole blocks.
    std::unique_ptr<CObject> back = LoadObject(StoreObject(cloud));
    ASSERT_TRUE(back);
    EXPECT_EQ(DynamicDowncast<VXIPCloud>(back.get())->GetPointCount(), VXIPCloud::kBlockSize + 1);
}

TEST(VXIPCloud, ClearCBEmptiesThePointsAndKeepsTheNames) {
    VXIPCloud cloud;
    cloud.name = QStringLiteral("Main");
    cloud.collection = QStringLiteral("Part A");
    cloud.group = QStringLiteral("G2");
    // There has to be a point before ClearCB, or the empty cloud afterwards would prove nothing.
    cloud.AddPoint({1, 2, 3});
    cloud.ClearCB();
    EXPECT_EQ(cloud.GetPointCount(), 0u);
    // The blocks themselves must be gone and not merely emptied, since the count alone would be 0
    // in both cases.
    EXPECT_TRUE(cloud.blocks.empty());
    EXPECT_EQ(cloud.name, QStringLiteral("Main"));
    EXPECT_EQ(cloud.collection, QStringLiteral("Part A"));
    EXPECT_EQ(cloud.group, QStringLiteral("G2"));
    // Adding after the clear has to start a new first block, so the cloud can be used again
    // without its names being set anew.
    cloud.AddPoint({4, 5, 6});
    ASSERT_EQ(cloud.blocks.size(), 1u);
    EXPECT_EQ(cloud.blocks[0].points[0].z, 6.0);
}

// Built by hand from the field encodings and the records of Transform and
// WeatherMan.
TEST(PacketClasses, MeasurementWithOneObservationIsByteExact) {
    // The bytes expected below follow from these values one by one, so a value changed here has to
    // be changed there as well.
    VXIPMeasurement packet;
    packet.requestNumber = 7;
    packet.collection = QStringLiteral("C");
    packet.group = QStringLiteral("G");
    packet.pointName = QStringLiteral("p1");
    packet.radialOffset = 0.25f;
    packet.planarOffset = 0.5f;
    // The time stamp is left alone, which is why the weather record ends in eight zero bytes.
    packet.weather.SetTemperature(20.0f);
    packet.weather.SetPressure(760.0f);
    packet.weather.SetHumidity(50.0f);
    VXIPMeasDataEDMTheo data;
    data.distance = 100.0;
    data.horizontalAngle = 45.0;
    data.verticalAngle = 90.0;
    data.valid = true;
    // probing and probingTransform keep their defaults, so the expected bytes show 00 for the flag
    // and an identity for the transform.
    packet.data = {data};
    packet.notes = {QStringLiteral("n")};

    // Numbers stand with the low byte first: 0.25 as a float is 3E800000 and is written 0000803E.
    // The class name's length, 15, is 0F00, and the name is appended as plain letters because Hex
    // takes only digits. A text gives its length in characters before two bytes for each, so "p1"
    // is 02 and then 7000 3100. The transform's twelve doubles are the first three rows of an
    // identity, four to a row. The order of the groups is the order on the wire.
    const QByteArray expected =
        Hex("FFFF 0100 0F00") + QByteArray("VXIPMeasurement") +
        Hex("07000000"                                              // request number
            "FFFEFF01 4300"                                         // collection "C"
            "FFFEFF01 4700"                                         // group "G"
            "FFFEFF02 7000 3100"                                    // point name "p1"
            "0000803E"                                              // radial offset 0.25
            "0000003F"                                              // planar offset 0.5
            "01 0000A041 00003E44 00004842 010101 0000000000000000" // weather
            "0100"                                                  // one observation
            "0000000000005940 0000000000804640 0000000000805640"    // 100, 45, 90
            "01 00"                                                 // valid, not probing
            "01 000000000000F03F 0000000000000000 0000000000000000 0000000000000000"
            "0000000000000000 000000000000F03F 0000000000000000 0000000000000000"
            "0000000000000000 0000000000000000 000000000000F03F 0000000000000000"
            "0100 FFFEFF01 6E00"); // notes ["n"]
    // Compared as hex text so that a failure prints both sides readably.
    EXPECT_EQ(StoreObject(packet).toHex().toStdString(), expected.toHex().toStdString());
    // Loads the bytes written by hand and not those from StoreObject, so reading is checked on its
    // own: a mistake made alike in storing and loading would pass a round trip but not this.
    std::unique_ptr<CObject> back = LoadObject(expected);
    ASSERT_TRUE(back);
    // Compares the loaded packet with the original through their JSON forms, which covers the
    // fields without listing them again.
    EXPECT_EQ(PacketText::Json(*back), PacketText::Json(packet));
}

} // namespace
