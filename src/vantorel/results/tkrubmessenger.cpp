/*
 * Passes measurements, geometry, button presses and status changes from the tracker side to the
 * host, the main dialog and the profile store, and answers questions about them in return. The
 * partners are looked up through VantorelApp at the time of each call, and a missing one makes the
 * call do less or give a neutral answer. Points and scans go through the instrument link, while
 * shapes are packed here and written on its socket. Status changes are written into the link's one
 * status record, which is then sent as a whole. The last beam state is held in m_beamState,
 * separately from that record.
 */
#include "vantorel/results/tkrubmessenger.h"

#include "framework/log.h"
#include "framework/obarray.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/tkrdataset.h"
#include "kestrane/base/units.h"
#include "kestrane/base/vxdhvinches.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/model/moperation.h"
#include "kestrane/model/mtarget.h"
#include "ulvo/audibleerror.h"
#include "ulvo/hostlink/packets_toolbar.h"
#include "ulvo/hostlink/quicksock.h"
#include "ulvo/hostlink/vxinstbase.h"
#include "ulvo/stringhelper.h"
#include "ulvo/transform.h"
#include "ulvo/ulvolang.h"
#include "ulvo/vectorarray.h"
#include "ulvo/vectorobject.h"
#include "ulvo/vxipgeom.h"
#include "vantorel/app/dnamedlg.h"
#include "vantorel/app/vantorelapplink.h"
#include "vantorel/app/weaselwrapper.h"
#include "vantorel/profiles/measprofilewrapper.h"
#include "vantorel/results/programmable4buttonremote.h"
#include "vantorel/results/trackerrmsstatus.h"

#include <limits>
#include <memory>

namespace {

// The remotes by kind.
constexpr int kTriggerRemote = 0;
constexpr int kScannerRemote = 1;
constexpr int kProbeRemote = 2;

// Traffic-light states the messenger sets.
constexpr int kLightBeamBroken = 0;
constexpr int kLightIFM = 2;
constexpr int kLightADMOnly = 3;
constexpr int kLightWaiting = 5;
// OnBeamStatusUpdate copies the beam state straight into the traffic light, so both use one
// numbering and this value must stay equal to kLightWaiting.
constexpr int kBeamStateWaiting = 5;

// Null when there is no application link or it has no store, so callers test the result before
// use.
MeasProfileWrapper* Store() {
    VantorelAppLink* app = VantorelApp::Link();
    return app ? app->GetProfileStore() : nullptr;
}

// The active target's offsets in inches; both 0 without one.
void ActiveTargetOffsets(float& planar, float& radial) {
    // The store fills doubles, while the link's calls take pointers to floats, hence the narrowing
    // at the end. Without a store the zeros set here remain.
    double planarInches = 0.0;
    double radialInches = 0.0;
    if (MeasProfileWrapper* store = Store())
        store->GetActiveTargetOffsets(planarInches, radialInches);
    planar = float(planarInches);
    radial = float(radialInches);
}

void UpdateMeasureButton() {
    if (VantorelAppLink* app = VantorelApp::Link())
        app->UpdateMeasureButton();
}

void UpdateHomeButton(const QString& reflectorName) {
    if (VantorelAppLink* app = VantorelApp::Link())
        app->UpdateHomeButton(reflectorName);
}

// The waiting state, 5, lies in the middle of the numbers but does not count as locked, so this
// cannot be turned into a range test. Unlisted numbers are not locked either.
bool BeamLocked(int beamState) {
    switch (beamState) {
    case 2:
    case 3:
    case 4:
    case 6:
    case 7:
        return true;
    default:
        return false;
    }
}

// The link may be null, which leaves the collection name empty. Callers pass
// VantorelApp::Instrument() rather than Link(), so that a missing instrument is not logged here as
// well as in SendGeometry.
void FillItem(VXIPGeomItem& item, const QString& name, const QStringList& notes,
              VXTrackerLink* link) {
    item.name = name;
    item.collection = link ? QStringLiteral("%1").arg(link->GetCollectionName()) : QString();
    item.notes = notes;
}

} // namespace

TkrUBMessenger::TkrUBMessenger() = default;

TkrUBMessenger::~TkrUBMessenger() = default;

// Logs the missing instrument under the caller's name, so callers need only test for null and
// return.
VXTrackerLink* TkrUBMessenger::Link(const char* what) {
    VXTrackerLink* link = VantorelApp::Instrument();
    if (!link)
        AppLog::Warning(
            QStringLiteral("%1: the program has no tracker instrument").arg(QLatin1String(what)));
    return link;
}

// Reaches the same object as Link() through its other interface. The warning therefore also
// appears when an instrument exists but is not a VXInstBase.
VXInstBase* TkrUBMessenger::Instrument(const char* what) {
    VXInstBase* instrument = dynamic_cast<VXInstBase*>(VantorelApp::Instrument());
    if (!instrument)
        AppLog::Warning(
            QStringLiteral("%1: the program has no tracker instrument").arg(QLatin1String(what)));
    return instrument;
}

Transform TkrUBMessenger::GetTkrToWorking() {
    // Without an instrument the caller gets a default-constructed Transform, and the log line is
    // the only sign of it.
    VXTrackerLink* link = Link("GetTkrToWorking");
    return link ? link->GetTkrToWorking() : Transform();
}

Transform TkrUBMessenger::GetTkrToWorld() {
    VXTrackerLink* link = Link("GetTkrToWorld");
    return link ? link->GetTkrToWorld() : Transform();
}

int TkrUBMessenger::GetUserInteractionMode() {
    VXTrackerLink* link = Link("GetUserInteractionMode");
    return link ? link->GetVXInteractionMode() : 0;
}

void TkrUBMessenger::StopVXMeasurement() {
    if (VXTrackerLink* link = Link("StopVXMeasurement"))
        link->RequestStop();
}

// Paused: resume. An update stream with a valid distance: its next sample
// goes to the host as a point. Otherwise the running process stops. With
// nothing running, a measurement starts under the current profile.
void TkrUBMessenger::OnTriggerButtonPressed() {
    TkrUserBox* box = VantorelApp::TrackerService();
    if (box && box->IsMeasuring()) {
        if (box->ActiveProcessIsPaused()) {
            box->ResumeProcess();
            return;
        }
        MeasProfileWrapper* store = Store();
        // The pointer is taken over here and deleted on leaving the block, whichever branch is
        // taken.
        const std::unique_ptr<MOperation> operation(store ? store->GetCurrentOperation() : nullptr);
        VXTrackerLink* link = VantorelApp::Instrument();
        // All four conditions are needed. A missing store or instrument also falls through to
        // Stop, so the press still has an effect when no point can be sent.
        if (operation && operation->SendUpdates() && box->ValidDist() && link)
            link->SetSendMeasWithUpdate(true);
        else
            box->Stop(true);
        return;
    }
    VXTrackerLink* link = Link("OnTriggerButtonPressed");
    if (!link)
        return;
    // The two notifications must stay paired around the start: a return added between them would
    // leave the host believing that the measurement it did not ask for is still going on.
    link->SendUnsolicitedMeasurementNotification(true);
    link->StartMeasurement();
    link->SendUnsolicitedMeasurementNotification(false);
}

void TkrUBMessenger::RunRemoteButton(int kind, int button) {
    Programmable4ButtonRemote* remote = VantorelApp::Remote(kind);
    if (!remote) {
        AppLog::Warning(QStringLiteral("No remote of kind %1 for button %2").arg(kind).arg(button));
        return;
    }
    // Buttons count from 0 here. The probe's buttons have an entry point of their own on the
    // remote; the trigger and the scanner share RunButton.
    if (kind == kProbeRemote)
        remote->RunAPIButton(button);
    else
        remote->RunButton(button);
}

// The button handlers from here on differ only in the kind and the index they pass. The names
// count from 1 and the indexes from 0: the scanner's button 4 is kind 1, button 3.
void TkrUBMessenger::OnTriggerButton1Pressed() {
    RunRemoteButton(kTriggerRemote, 0);
}

void TkrUBMessenger::OnTriggerButton2Pressed() {
    RunRemoteButton(kTriggerRemote, 1);
}

void TkrUBMessenger::OnTriggerButton3Pressed() {
    RunRemoteButton(kTriggerRemote, 2);
}

void TkrUBMessenger::OnTriggerButton4Pressed() {
    RunRemoteButton(kTriggerRemote, 3);
}

void TkrUBMessenger::OnRuvavScannerButton1Pressed() {
    RunRemoteButton(kScannerRemote, 0);
}

void TkrUBMessenger::OnRuvavScannerButton2Pressed() {
    RunRemoteButton(kScannerRemote, 1);
}

void TkrUBMessenger::OnRuvavScannerButton3Pressed() {
    RunRemoteButton(kScannerRemote, 2);
}

void TkrUBMessenger::OnRuvavScannerButton4Pressed() {
    RunRemoteButton(kScannerRemote, 3);
}

void TkrUBMessenger::OnAPIButtonEvent1() {
    RunRemoteButton(kProbeRemote, 0);
}

void TkrUBMessenger::OnAPIButtonEvent2() {
    RunRemoteButton(kProbeRemote, 1);
}

void TkrUBMessenger::OnAPIButtonEvent3() {
    RunRemoteButton(kProbeRemote, 2);
}

// Targets of reloaded reflectors go; the rest follow the new definitions.
// Profiles are not touched.
void TkrUBMessenger::OnMfcrRetrosReloaded(QStringList& reflectorNames) {
    MeasProfileWrapper* store = Store();
    if (!store)
        return;
    TkrUserBox* box = VantorelApp::TrackerService();
    ReflectorWrapper* reflectors = box ? box->GetCurrentReflectors() : nullptr;
    // Removal comes first, so that the size test and the updates below deal only with targets that
    // stay. It needs no reflectors and so runs even without a tracker service.
    store->RemoveTargetsOfReflectors(reflectorNames);
    if (store->targets.GetSize() > 0 && reflectors) {
        // The targets are updated before the reflectors are updated from them. In the other order
        // the reflectors would be fed from targets that have not yet taken the new definitions.
        store->UpdateTargetsFromReflectors(*reflectors);
        store->SyncActiveTargetToReflector(*reflectors, true, false);
        store->UpdateReflectorsFromTargets(*reflectors);
        UpdateMeasureButton();
    }
    // This does not depend on the block above: a tracker type with the trait gets its 6D profiles
    // even when no target is left, provided that the store has at least one operation and one
    // profile.
    if (box && TrackerTraits(box->GetTrackerType()).adds6DProfilesOnReflectorReload &&
        store->operations.GetSize() > 0 && store->profiles.GetSize() > 0)
        store->Add6DProfiles();
}

void TkrUBMessenger::OnActiveReflectorChanged(const QString& reflectorName) {
    // Done ahead of the store test, so the home button follows the reflector even when there is no
    // profile store.
    UpdateHomeButton(reflectorName);
    MeasProfileWrapper* store = Store();
    if (!store)
        return;
    if (!StringHelper::NameCompare(store->GetActiveTargetReflectorName(), reflectorName))
        SetActiveTargetByName(store->GetActiveTargetName());
    else
        SetActiveTargetToMatchActiveReflector(false);
}

void TkrUBMessenger::SetActiveReflectorAndTargetInUI(const QString& reflectorName,
                                                     const QString& targetName) {
    if (MeasProfileWrapper* store = Store())
        store->MarkActiveTarget(reflectorName, targetName);
}

void TkrUBMessenger::SetActiveTargetToMatchActiveReflector(bool flag) {
    MeasProfileWrapper* store = Store();
    TkrUserBox* box = VantorelApp::TrackerService();
    ReflectorWrapper* reflectors = box ? box->GetCurrentReflectors() : nullptr;
    if (store && reflectors)
        store->SyncActiveTargetToReflector(*reflectors, false, flag);
    // Runs even when the store or the reflectors are missing and nothing was synchronised.
    UpdateMeasureButton();
}

void TkrUBMessenger::OnPowerLockStatusChanged() {
    VantorelDlgLink* dialog = VantorelApp::MainDialog();
    TkrUserBox* box = VantorelApp::TrackerService();
    if (dialog && box)
        dialog->ShowPowerLockState(box->IsPowerLockOn());
}

void TkrUBMessenger::OnPosUpdate(const TkrData& data, bool sendAlways) {
    VXTrackerLink* link = Link("OnPosUpdate");
    if (!link)
        return;
    float planar = 0.0f;
    float radial = 0.0f;
    // The helper takes planar first and radial second, while the link's calls below take radial
    // first. Both are floats, so the compiler would not notice a swap.
    ActiveTargetOffsets(planar, radial);
    // A record with rotation goes out as a frame, any other as a point. sendAlways has a say only
    // for points; the frame call does not receive it.
    if (data.hasRotation) {
        Transform frame = data.MakeTransform();
        link->SendFrameUpdate(dynamic_cast<VXInstBase*>(link), frame, &radial, &planar, true,
                              false);
    } else {
        // The driver base put the record into the host's form on its way here.
        link->SendUpdatePoint(VXdhvInches::FromPositionUpdate(data), sendAlways, &radial, &planar,
                              true, false);
    }
}

// A point above the out-of-tolerance limit is reported to the host's
// toolbar; with withholding on it goes no further and gets no beep.
void TkrUBMessenger::OnMeasurementForVX(const Vector& dhv, bool dontUse, const Transform& frame,
                                        const float& temperature, const float& pressure,
                                        const float& humidity, const int& kind) {
    VXTrackerLink* link = Link("OnMeasurementForVX");
    if (!link)
        return;
    TkrUserBox* box = VantorelApp::TrackerService();
    double rms = 0.0;
    double outLimit = 0.0;
    double warningLimit = 0.0;
    // Without a tracker service the error and both limits stay 0 and are judged as such below.
    if (box) {
        // Not known is not 0: it is out of tolerance.
        if (!box->GetControllerSamplingRMSErr(rms))
            rms = std::numeric_limits<double>::quiet_NaN();
        box->GetRMSMonitorThresholds(outLimit, warningLimit);
    }
    // The status call must stand on the left of &&: it has to run for every point, and with
    // dontUse first it would be skipped whenever withholding is off. The early return comes before
    // the beep and the send.
    if (SetTrackerRmsStatus(*link, rms, outLimit, warningLimit) && dontUse)
        return;

    float planar = 0.0f;
    float radial = 0.0f;
    ActiveTargetOffsets(planar, radial);
    MessageBeep(MB_ICONWARNING);

    double rmsNow = 0.0;
    QString inputParams;
    QString outputParams;
    bool sixD = false;
    if (box) {
        // The error is read again for the point itself, so the value sent can differ from the one
        // judged above. Here too an unknown value becomes NaN, while a missing tracker service
        // leaves 0 and empty parameter texts.
        if (!box->GetControllerSamplingRMSErr(rmsNow))
            rmsNow = std::numeric_limits<double>::quiet_NaN();
        inputParams = box->GetControllerSamplingInputParams();
        outputParams = box->GetControllerSamplingOutputParams();
        Reflector active;
        // The order matters: is6D is looked at only once the active reflector has been filled in.
        // If there is none, the point counts as not 6D.
        sixD = box->GetActiveReflector(active) && active.is6D;
    }
    // Local copies, so that nothing done through the pointers handed to the link can reach the
    // caller's const values.
    Vector polar = dhv;
    Transform probing = frame;
    float t = temperature;
    float p = pressure;
    float h = humidity;
    int rejected = 0;
    link->SendMeasurement(dynamic_cast<VXInstBase*>(link), polar, probing, &radial, &planar, &t, &p,
                          &h, &rmsNow, &rejected, QString(), inputParams, outputParams, false, sixD,
                          true, kind);
}

void TkrUBMessenger::OnMeasurementsForVX(const TkrDataSet& points, const float& radialOffset,
                                         const float& planarOffset, const float& temperature,
                                         const float& pressure, const float& humidity, int kind) {
    // Needed before the last point is read further down, where a size of 0 would give index -1. An
    // empty set ends here without a warning.
    if (points.IsEmpty())
        return;
    VXTrackerLink* link = Link("OnMeasurementsForVX");
    if (!link)
        return;
    TkrDataSet copy(points);
    // The last point decides for the whole set: with 50 points it is the one at index 49. A set
    // should therefore have rotation in all its points or in none.
    const bool hasRotation = copy.GetAt(copy.GetSize() - 1)->hasRotation;
    TransformArray frames;
    if (hasRotation)
        copy.MakeTransformArray(frames);
    const VXdhvInchesArray polars = VXdhvInches::FromDataSet(copy);
    DoubleArray times;
    copy.MakeDoubleArrayTimeStamps(times);
    // Unlike in OnMeasurementForVX, the offsets come from the caller and not from the active
    // target, and are in local units. If the local unit is the millimetre, 19.05 goes out as 0.75.
    float radial = float(radialOffset * Units::LocalToInches);
    float planar = float(planarOffset * Units::LocalToInches);
    float t = temperature;
    float p = pressure;
    float h = humidity;
    // Without rotation the link gets a null pointer in place of the frames, not an empty array.
    link->SendMeasurementArray(dynamic_cast<VXInstBase*>(link), polars, times,
                               hasRotation ? &frames : nullptr, &radial, &planar, &t, &p, &h,
                               hasRotation, kind);
}

void TkrUBMessenger::OnScannerMeasurementForVX(VXIPCloud& cloud, bool advanceGroup) {
    // Scan clouds do not pass through SendGeometry: the link takes them by reference together with
    // the caller's wish to advance the group.
    if (VXTrackerLink* link = Link("OnScannerMeasurementForVX"))
        link->OnScannerMeasurementForVX(cloud, advanceGroup);
}

void TkrUBMessenger::OnLineScannerMeasurementForVX(VXIPScanStripeCloud& stripes,
                                                   bool advanceGroup) {
    if (VXTrackerLink* link = Link("OnLineScannerMeasurementForVX"))
        link->OnLineScannerMeasurementForVX(stripes, advanceGroup);
}

void TkrUBMessenger::OnLineScannerMeasurementE57ForVX(VXIPScanStripeCloudE57& stripes,
                                                      bool advanceGroup) {
    if (VXTrackerLink* link = Link("OnLineScannerMeasurementE57ForVX"))
        link->OnLineScannerMeasurementE57ForVX(stripes, advanceGroup);
}

void TkrUBMessenger::SendGeometry(CObject& packet) {
    const char* className = packet.GetRuntimeClass()->m_lpszClassName;
    // With no instrument two warnings appear: the one from Instrument() and the one below, which
    // also covers a missing socket and a failed send. Nothing is returned, so the log is the only
    // place where a lost shape shows.
    VXInstBase* instrument = Instrument(className);
    QuickSock* socket = instrument ? instrument->GetQuickSock() : nullptr;
    if (!socket || !socket->SendPacket(packet))
        AppLog::Warning(QStringLiteral("%1 did not reach the host").arg(QLatin1String(className)));
}

void TkrUBMessenger::OnLineForVX(Vector& start, Vector& end, unsigned char kind, QString& name,
                                 QStringList& notes) {
    VXIPGeomLine line;
    line.point1 = start;
    line.point2 = end;
    // The kind is passed on unchanged, whereas SocketGeometry::SendLine puts only 0 or 1 into this
    // field.
    line.flag = kind;
    FillItem(line, name, notes, VantorelApp::Instrument());
    SendGeometry(line);
}

// The host's circle has no arc: the second value stays here.
void TkrUBMessenger::OnCircleForVX(Transform& frame, double radius, double, QString& name,
                                   QStringList& notes) {
    VXIPGeomCircle circle;
    circle.frame = frame;
    circle.radius = radius;
    FillItem(circle, name, notes, VantorelApp::Instrument());
    SendGeometry(circle);
}

void TkrUBMessenger::OnSphereForVX(Vector& centre, double radius, QString& name,
                                   QStringList& notes) {
    VXIPGeomSphere sphere;
    sphere.centre = centre;
    sphere.radius = radius;
    FillItem(sphere, name, notes, VantorelApp::Instrument());
    SendGeometry(sphere);
}

void TkrUBMessenger::OnSlotForVX(Transform& frame, double firstLength, double secondLength,
                                 int kind, QString& name, QStringList& notes) {
    VXIPGeomSlot slot;
    slot.frame = frame;
    // The first length becomes the slot's length and the second its width. Both are plain doubles,
    // so the order of the arguments is all that tells them apart.
    slot.length = firstLength;
    slot.width = secondLength;
    slot.kind = kind;
    FillItem(slot, name, notes, VantorelApp::Instrument());
    SendGeometry(slot);
}

void TkrUBMessenger::OnCylinderForVX(Vector& axisPoint, Vector& axisDirection, double radius,
                                     QString& name, QStringList& notes) {
    VXIPGeomCylinder cylinder;
    cylinder.point1 = axisPoint;
    cylinder.point2 = axisDirection;
    cylinder.radius = radius;
    FillItem(cylinder, name, notes, VantorelApp::Instrument());
    SendGeometry(cylinder);
}

void TkrUBMessenger::OnPlaneForVX(Transform& frame, CObArray& points, QString& name,
                                  QStringList& notes) {
    // Cast here without the warning of Instrument(), since SendGeometry logs a missing instrument
    // at the end. The scale is then 1.
    VXInstBase* instrument = dynamic_cast<VXInstBase*>(VantorelApp::Instrument());
    const double scale = instrument ? instrument->GetInstrumentScaleFactor() : 1.0;
    VXIPGeomPlane plane;
    plane.frame = frame;
    // The scale applies to the origin and to the boundary points but not to the orientation. At a
    // scale of 0.5 an origin of (10, 0, 4) goes out as (5, 0, 2).
    plane.frame.SetTranslation(frame.GetTranslation() * scale);
    for (int i = 0; i < points.GetSize(); ++i) {
        // Entries that are null or not a VectorObject are passed over, so the boundary can be
        // shorter than the array: five entries with one of another type give four points.
        const auto* point = dynamic_cast<const VectorObject*>(points.GetAt(i));
        if (point)
            plane.boundary.Add(point->point * scale);
    }
    FillItem(plane, name, notes, VantorelApp::Instrument());
    SendGeometry(plane);
}

void TkrUBMessenger::OnImage(VXIPImage& image) {
    if (VXTrackerLink* link = Link("OnImage"))
        link->OnImage(image);
}

void TkrUBMessenger::OnReportDataAvailable(const QStringList& lines) {
    if (VXTrackerLink* link = Link("OnReportDataAvailable"))
        link->SendInstReportLines(lines);
}

void TkrUBMessenger::OnBeamResetInitiated() {
    if (WeaselWrapper* feedback = VantorelApp::AudibleFeedback())
        feedback->Stop();
}

void TkrUBMessenger::OnBeamResetComplete() {
    // The pointer is used without a null test, so this relies on AudibleFeedbackRunning()
    // answering true only while the feedback object exists.
    if (VantorelApp::AudibleFeedbackRunning())
        VantorelApp::AudibleFeedback()->GetTone().Start();
}

// A beam broken while measuring shows as waiting.
void TkrUBMessenger::OnBeamStatusUpdate() {
    VXTrackerLink* link = Link("OnBeamStatusUpdate");
    if (!link)
        return;
    VXIRCStatusTracker& status = link->GetTrackerStatus();
    status.trafficLight = m_beamState;
    TkrUserBox* box = VantorelApp::TrackerService();
    // Only the light is changed. m_beamState keeps the broken state, so the next update after the
    // process has ended shows the beam as broken.
    if (m_beamState == BeamBroken && box && box->IsMeasuring())
        status.trafficLight = kLightWaiting;
    if (BeamLocked(m_beamState))
        status.beamLocked = true;
    UpdateVXIRCStatus();
}

void TkrUBMessenger::SetVXIRCMeasureStoppedAndUpdateBeamState() {
    // Outside the host's toolbar mode nothing is changed or sent, and a missing instrument is not
    // logged.
    if (!Units::toolBarModeOn)
        return;
    VXTrackerLink* link = Link("SetVXIRCMeasureStoppedAndUpdateBeamState");
    if (!link)
        return;
    TkrUserBox* box = VantorelApp::TrackerService();
    VXIRCStatusTracker& status = link->GetTrackerStatus();
    // The distance is tested first, because without a valid one the IFM answer does not count. No
    // service or no valid distance gives light 0, a valid distance gives 2 with the IFM and 3
    // without it. m_beamState is not touched, so the next OnBeamStatusUpdate sets the light from
    // it again.
    if (!box || !box->ValidDist())
        status.trafficLight = kLightBeamBroken;
    else if (box->ValidIFMDist())
        status.trafficLight = kLightIFM;
    else
        status.trafficLight = kLightADMOnly;
    status.measureStopped = true;
    link->SendTrackerStatus();
}

void TkrUBMessenger::OnBatteryStatus(const double& sensorLevel, const double& controllerLevel) {
    if (VXTrackerLink* link = Link("OnBatteryStatus")) {
        link->GetTrackerStatus().battery1 = sensorLevel;
        link->GetTrackerStatus().battery2 = controllerLevel;
    }
    UpdateVXIRCStatus();
}

// Sends the link's whole status record. The methods that change single fields rely on this call to
// get them out; without an instrument they log one warning and this call adds its own.
void TkrUBMessenger::UpdateVXIRCStatus() {
    if (VXTrackerLink* link = Link("UpdateVXIRCStatus"))
        link->SendTrackerStatus();
}

void TkrUBMessenger::UpdateVXIRCLevelCompStatus(bool on) {
    VXTrackerLink* link = Link("UpdateVXIRCLevelCompStatus");
    if (!link)
        return;
    link->GetTrackerStatus().levelCompensation = on;
    link->SendTrackerStatus();
}

void TkrUBMessenger::UpdateVXIRCStatusFlag(bool value, int index) {
    if (VXTrackerLink* link = Link("UpdateVXIRCStatusFlag")) {
        VXIRCStatusTracker& status = link->GetTrackerStatus();
        // The table turns the index into the field to write. An index outside 0 to 3 changes no
        // flag, yet the status is still sent.
        bool* flags[] = {&status.statusFlag0, &status.statusFlag1, &status.statusFlag2,
                         &status.statusFlag3};
        if (index >= 0 && index < 4)
            *flags[index] = value;
    }
    UpdateVXIRCStatus();
}

// The names come from the main dialog: without it nothing is locked.
int TkrUBMessenger::LockContainer(bool incrementGroup) {
    VantorelDlgLink* dialog = VantorelApp::MainDialog();
    VXInstBase* instrument = Instrument("LockContainer");
    if (!dialog || !instrument)
        return 0;
    // The new group name must be in the dialog before the lock, because the lock below takes its
    // names from there. VantorelApp::Instrument() needs no null test here, as the cast above has
    // already succeeded on that object.
    if (incrementGroup) {
        dialog->IncrementGroupName();
        VantorelApp::Instrument()->ReadNamesFromDialog();
    }
    int changed = 0;
    const int locked =
        instrument->LockContainer(dialog->GetCollectionName(), dialog->GetGroupName(), &changed);
    // The lock reports through `changed` whether the names are different, so the instrument is
    // told only after the call and only when it is nonzero.
    if (changed)
        instrument->OnCGTargetNameChanged();
    // Any nonzero answer becomes 1, whereas UnLockContainer passes the instrument's answer on as
    // it is.
    return locked != 0;
}

int TkrUBMessenger::UnLockContainer() {
    VXInstBase* instrument = Instrument("UnLockContainer");
    return instrument ? instrument->UnLockContainer() : 0;
}

void TkrUBMessenger::OnMeasurementLineForVX(Vector& start, Vector& end) {
    // Sends the two end points only; a line with a name and notes goes through OnLineForVX.
    if (VXTrackerLink* link = Link("OnMeasurementLineForVX"))
        link->SendGeomLine(start, end);
}

void TkrUBMessenger::OnSetVXIRCBeamStateWaiting() {
    // Stored even when there is no instrument, so a later OnBeamStatusUpdate also shows waiting
    // until the state changes.
    m_beamState = kBeamStateWaiting;
    if (VXTrackerLink* link = Link("OnSetVXIRCBeamStateWaiting"))
        link->GetTrackerStatus().trafficLight = kLightWaiting;
    UpdateVXIRCStatus();
}

void TkrUBMessenger::UpdateVXIRCStatusErrorMsg(const QString& message, bool isError) {
    if (VXTrackerLink* link = Link("UpdateVXIRCStatusErrorMsg")) {
        // Both fields are overwritten on every call, so a call with false also replaces the text
        // of the last error.
        link->GetTrackerStatus().error = isError;
        link->GetTrackerStatus().errorText = message;
    }
    UpdateVXIRCStatus();
}

void TkrUBMessenger::SendAutoHomingNotificationToVXIRC(bool homing) {
    if (VXTrackerLink* link = Link("SendAutoHomingNotificationToVXIRC"))
        link->SendAutoHomingNotification(homing);
}

void TkrUBMessenger::SendUnsolicitedMeasurementNotificationToVXIRC(bool measuring) {
    if (VXTrackerLink* link = Link("SendUnsolicitedMeasurementNotificationToVXIRC"))
        link->SendUnsolicitedMeasurementNotification(measuring);
}

bool TkrUBMessenger::SetActiveTargetByName(const QString& targetName) {
    MeasProfileWrapper* store = Store();
    // An unknown name or a missing store ends here, before the reflectors or the buttons are
    // touched.
    if (!store || !store->SetActiveTarget(targetName, false))
        return false;
    TkrUserBox* box = VantorelApp::TrackerService();
    if (ReflectorWrapper* reflectors = box ? box->GetCurrentReflectors() : nullptr)
        store->SyncActiveTargetToReflector(*reflectors, true, false);
    // The name is asked for after the synchronisation, so the button shows the reflector that is
    // active by then. Without a tracker service it gets an empty name.
    UpdateHomeButton(box ? box->GetActiveReflectorName() : QString());
    UpdateMeasureButton();
    return true;
}

QString TkrUBMessenger::GetWorkingDirectory() {
    VXTrackerLink* link = Link("GetWorkingDirectory");
    return link ? link->GetWorkingDirectory() : QString();
}

void TkrUBMessenger::OnSaveSettings() {
    if (VXInstBase* instrument = Instrument("OnSaveSettings"))
        instrument->SaveSettings();
}

QString TkrUBMessenger::GetInstrumentIdentificationFromHighLevel() {
    VXInstBase* instrument = Instrument("GetInstrumentIdentificationFromHighLevel");
    if (!instrument)
        return QString();
    // A collection "Shop" with index 2 gives "Shop::2". The name is turned into UTF-8 because that
    // is what asprintf expects for %s.
    return QString::asprintf("%s::%d", qUtf8Printable(instrument->GetInstrumentCollection()),
                             instrument->GetInstrumentArrayIndex());
}

// Cancel keeps the empty preset.
QString TkrUBMessenger::GetAName(const QString& prompt) {
    DNameDlg dialog;
    // The prompt is put in after the translation, so only the pattern is looked up and the prompt
    // appears as the caller worded it.
    dialog.caption = UlvoLang.Translate(QStringLiteral("%s")).replace(QLatin1String("%s"), prompt);
    dialog.name.clear();
    dialog.DoModal();
    return dialog.name;
}

bool TkrUBMessenger::IsSendMeasWithUpdateSet() {
    VXTrackerLink* link = Link("IsSendMeasWithUpdateSet");
    return link && link->GetSendMeasWithUpdate();
}

bool TkrUBMessenger::IsRunWithoutHardwareSet() {
    VantorelAppLink* app = VantorelApp::Link();
    return app && app->IsRunWithoutHardware();
}

void TkrUBMessenger::Remove6DTargetModel() {
    // Only the two request fields are set. The frame, name and collection keep the packet's
    // defaults, since FillItem is not called here.
    VXIPGeomFrame frame;
    frame.endStreamRequest = 1;
    frame.removeModelRequest = 1;
    SendGeometry(frame);
}

void TkrUBMessenger::EditRemote(int kind, const QString& title) {
    if (Programmable4ButtonRemote* remote = VantorelApp::Remote(kind))
        remote->EditWithDialog(title);
    else
        AppLog::Warning(QStringLiteral("No remote of kind %1 to edit").arg(kind));
}

void TkrUBMessenger::Program4ButtonRemote(const QString& program) {
    EditRemote(kTriggerRemote, program);
}

void TkrUBMessenger::ProgramRuvavScannerButtons(const QString& program) {
    EditRemote(kScannerRemote, program);
}

void TkrUBMessenger::ProgramAPIButton(const QString& program) {
    EditRemote(kProbeRemote, program);
}

bool TkrUBMessenger::SelectMeasureProfileByName(const QString& profileName, QString& message) {
    MeasProfileWrapper* store = Store();
    if (!store)
        return false;
    // Without a store the method has already returned false with message as the caller gave it.
    // The dialog's combo is refilled only after a successful selection, and a missing dialog does
    // not turn success into failure.
    const bool selected = store->SetMeasureProfileByName(profileName, message);
    if (selected)
        if (VantorelDlgLink* dialog = VantorelApp::MainDialog())
            dialog->FillProfileCombo();
    return selected;
}

bool TkrUBMessenger::RemoveMeasureProfileByName(const QString& profileName, QString&) {
    MeasProfileWrapper* store = Store();
    // The message parameter is unnamed, so the caller's text stays as it was even on failure.
    return store && store->RemoveMeasureProfileByName(profileName);
}

bool TkrUBMessenger::SetMeasProfileQuickSelectFromName(const QString& profileName,
                                                       const int& index) {
    MeasProfileWrapper* store = Store();
    // The icons are redrawn only once the slot has been assigned. The answer is true even without
    // a main dialog, because the store holds the change.
    if (!store || !store->SetProfileImageIndexByName(profileName, index))
        return false;
    // The quick-select buttons show the slots' profiles.
    if (VantorelDlgLink* dialog = VantorelApp::MainDialog())
        dialog->UpdateProfileQuickSelectIcons();
    return true;
}

bool TkrUBMessenger::GetPtUsingVXIPParamsAndSendToVX() {
    VXTrackerLink* link = Link("GetPtUsingVXIPParamsAndSendToVX");
    return link && link->MeasureAndSendDiscretePt();
}

bool TkrUBMessenger::GetCurrentScanRegions(ScanRegions& regions) {
    MeasProfileWrapper* store = Store();
    // This and the three scan methods below answer false without a store; the getters then leave
    // the caller's object as it was.
    return store && store->GetCurrentScanRegions(regions);
}

bool TkrUBMessenger::SetCurrentScanRegions(const ScanRegions& regions) {
    MeasProfileWrapper* store = Store();
    return store && store->SetCurrentScanRegions(regions);
}

bool TkrUBMessenger::GetCurrentScanLines(ScanPolyLines& lines) {
    MeasProfileWrapper* store = Store();
    return store && store->GetCurrentScanPolyLines(lines);
}

bool TkrUBMessenger::SetCurrentScanLines(const ScanPolyLines& lines) {
    MeasProfileWrapper* store = Store();
    return store && store->SetCurrentScanPolyLines(lines);
}

void TkrUBMessenger::OnTrackingStatus() {
    VantorelDlgLink* dialog = VantorelApp::MainDialog();
    TkrUserBox* box = VantorelApp::TrackerService();
    // Shown through the same dialog call as in OnPowerLockStatusChanged, so the later of the two
    // events decides what the user sees.
    if (dialog && box)
        dialog->ShowPowerLockState(box->IsTrackingOn());
}

void TkrUBMessenger::SetLevelCompButtonStatus(bool on, bool enabled) {
    if (VantorelDlgLink* dialog = VantorelApp::MainDialog())
        dialog->ShowLevelCompState(on, enabled);
}

void TkrUBMessenger::OnProcessStarted() {
    // A missing main dialog is passed over without a log line, unlike a missing instrument.
    if (VantorelDlgLink* dialog = VantorelApp::MainDialog())
        dialog->OnProcessStarted();
}

void TkrUBMessenger::OnProcessStopped() {
    if (VantorelDlgLink* dialog = VantorelApp::MainDialog())
        dialog->OnProcessStopped();
}
