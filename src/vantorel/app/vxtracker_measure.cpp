// Measurements the host asks for, and the points that go back to it.
#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/base/units.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/model/macquisition.h"
#include "kestrane/model/moperation.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mstablept.h"
#include "kestrane/model/mtarget.h"
#include "ulvo/hostlink/packets_link.h"
#include "ulvo/hostlink/packets_measurement.h"
#include "ulvo/hostlink/packets_requests.h"
#include "ulvo/hostlink/packets_toolbar.h"
#include "ulvo/stringhelper.h"
#include "ulvo/ulvolang.h"
#include "ulvo/ulvomath.h"
#include "vantorel/app/vxtracker.h"
#include "vantorel/profiles/measprofilewrapper.h"
#include "vantorel/results/tkrubprocessor.h"

#include <QTimer>
#include <memory>

namespace {

MeasProfileWrapper* ProfileStore() {
    return VantorelApp::Link() ? VantorelApp::Link()->GetProfileStore() : nullptr;
}

// The acquisition mode of discrete single points and of stable points.
constexpr int kSinglePointMode = 0;
constexpr int kStablePointMode = 1;

} // namespace

// ---- Starting a measurement ---------------------------------------------------------

bool VXTracker::CheckMeasurementAllowed() {
    TkrUserBox* box = VantorelApp::TrackerService();
    MeasProfileWrapper* store = ProfileStore();
    if (!box || !store) {
        OnMeasurementDone(3);
        return false;
    }
    std::unique_ptr<MTarget> target(store->GetActiveTargetCopy());
    std::unique_ptr<MAcquisition> acquisition(store->GetCurrentAcquisition());
    std::unique_ptr<MOperation> operation(store->GetCurrentOperation());
    const bool sixD = target && target->reflector->is6D;
    const TrackerTypeTraits& traits = TrackerTraits(m_trackerType);
    if (traits.stablePointRefusesSixDProbe && acquisition &&
        acquisition->GetAcmode() == kStablePointMode && sixD) {
        OnMeasurementDone(3);
        SendInstReport(Tr("Invalid Measurement Attempted"), QString(),
                       {Tr("Can't do StablePt w/BProbe")});
        return false;
    }
    if (operation && (operation->SendFrames() || operation->SendFrameUpdates()) && !sixD) {
        const QString text =
            Tr("Operation is Send Frames or Frame Updates. Selected target is not a 6D target.");
        SendInstReport(Tr("Invalid Measurement Attempted"), QString(), {text});
        if (!Units::toolBarModeOn)
            AfxMessageBox(text, MB_OK | MB_ICONERROR | MB_TOPMOST);
        OnMeasurementDone(3);
        return false;
    }
    return !(traits.refusesMeasureWhileBusy && box->IsBusy());
}

bool VXTracker::StartMeasurement() {
    TkrUserBox* box = VantorelApp::TrackerService();
    MeasProfileWrapper* store = ProfileStore();
    if (!box || !store) {
        OnMeasurementDone(3);
        return false;
    }
    if (box->IsMeasuring()) {
        SendInstReport(Tr("Cannot Start Measurement"), QString(),
                       {Tr("Instrument is already measuring.")});
        OnMeasurementDone(3);
        return false;
    }
    if (!CheckMeasurementAllowed())
        return false;
    ReadNamesFromDialog();
    if (m_targetName.isEmpty())
        SetTargetName(Tr("1"));
    if (VantorelDlgLink* dialog = VantorelApp::MainDialog()) {
        m_autoIncrementGroup = dialog->IsAutoIncrementGroup();
        m_autoIncrementTarget = dialog->IsAutoIncrementTarget();
    }

    int count = store->GetCurrentIterations();
    {
        std::unique_ptr<MAcquisition> acquisition(store->GetCurrentAcquisition());
        box->SetIteratingDiscretePts(acquisition && acquisition->GetAcmode() == kSinglePointMode &&
                                     (count == 0 || count > 1));
    }
    if (count == 0)
        count = kEndlessIterations;
    bool measured = false;
    for (int i = 1; i <= count; ++i) {
        NamesFromDialog();
        OnMeasurementInitiated(m_collectionName, m_groupName, m_targetName,
                               store->GetCurrentProfileName());
        bool stop = false;
        measured = MeasureIteration(i, stop);
        if (stop)
            break;
    }
    OnMeasurementDone(measured ? 2 : 3);
    if (m_heartbeatStopped)
        OnHeartbeatStopped();
    box->SetIteratingDiscretePts(false);
    if (Units::toolBarModeOn) {
        SetTrafficLightFromDistance();
        m_status->changed = true;
        SendTrackerStatus();
    }
    return measured;
}

bool VXTracker::MeasureIteration(int iteration, bool& stop) {
    TkrUserBox* box = VantorelApp::TrackerService();
    MeasProfileWrapper* store = ProfileStore();
    std::unique_ptr<MAcquisition> acquisition(store ? store->GetCurrentAcquisition() : nullptr);
    std::unique_ptr<MOperation> operation(store ? store->GetCurrentOperation() : nullptr);
    if (!box || !acquisition || !operation) {
        stop = true;
        return false;
    }
    TkrUBProcessor processor(this, operation.get(), box->GetQuietMode(), box->GetQuietModeMin(),
                             box->GetQuietModeMinVal());
    processor.SetBasePointName(m_targetName);
    TkrProcessEndState endState;
    if (!box->DoMeasurement(acquisition.get(), &processor, endState, iteration)) {
        stop = endState.ProcessEndCode == TkrProcessEndState::EndStateUserAbort;
        return false;
    }
    if (auto* single = DynamicDowncast<MSinglePt>(acquisition.get()))
        processor.SetTwoShots(single->frontBack.GetValue() &&
                              single->sendFtBkPointsAs.GetValue() != 1);
    else if (auto* stable = DynamicDowncast<MStablePt>(acquisition.get()))
        processor.SetTwoShots(stable->frontBack.GetValue() &&
                              stable->sendFtBkPointsAs.GetValue() != 1);
    const bool measured = processor.MakeGeometry();
    VantorelDlgLink* dialog = VantorelApp::MainDialog();
    const auto nextGroup = [dialog](bool restartTarget) {
        if (!dialog)
            return;
        dialog->IncrementGroupName();
        if (restartTarget)
            dialog->SetTargetName(Tr("1"));
    };
    if (m_autoIncrementGroup && operation->SendPoints())
        nextGroup(true);
    else if (m_autoIncrementGroup && (operation->SendCloudPts() || operation->SendFrameUpdates()))
        nextGroup(false);
    // A fitted geometry with its cardinal points takes a name of its own.
    if (measured && operation->GetFitGeometryKind() != -1 &&
        operation->makeCardinalPts.GetValue()) {
        if (!m_autoIncrementGroup) {
            StringHelper::IncrementName(m_pointName);
            SetTargetName(m_pointName);
        } else if (!operation->SendPoints()) {
            nextGroup(true);
        }
    }
    return measured;
}

bool VXTracker::SetMeasProfileByName(const QString& name, QString& reply) {
    TkrUserBox* box = VantorelApp::TrackerService();
    MeasProfileWrapper* store = ProfileStore();
    if (!box || !store)
        return false;
    if (box->IsMeasuring())
        Delay(5.0, 1);
    if (box->IsMeasuring()) {
        reply = Tr("Instrument is busy.");
        return false;
    }
    if (!store->SetMeasureProfileByName(name, reply))
        return false;
    if (VantorelDlgLink* dialog = VantorelApp::MainDialog())
        dialog->FillProfileCombo();
    return true;
}

void VXTracker::OnMPConfigureAndMeasure(CObject* packet) {
    auto* request = DynamicDowncast<VXIPMPConfigureAndMeasure>(packet);
    TkrUserBox* box = VantorelApp::TrackerService();
    if (!request || !box) {
        OnMeasurementDone(3);
        return;
    }
    if (box->IsBusy() || box->IsMeasuring()) {
        request->replyText = Tr("Instrument is busy.");
        SendInstReport(Tr("MP Configure and Measure Command Failed"), QString(),
                       {Tr("Instrument is busy")});
        OnMeasurementDone(3);
        return;
    }
    VXIPSetCollectionGroupTarget names;
    names.collection = request->collection;
    names.group = request->group;
    names.target = request->target;
    OnSetCollectionGroupTarget(&names);
    if (!request->profileName.isEmpty()) {
        request->result = SetMeasProfileByName(request->profileName, request->replyText);
        // The request ends here: measuring on would use the profile current
        // before and complete the request a second time.
        if (!request->result) {
            OnMeasurementDone(3);
            return;
        }
    }
    if (!CheckMeasurementAllowed())
        return;
    if (!request->wait) {
        OnMeasurementDone(2);
        return;
    }
    if (request->measure) {
        m_timedMeasurement = request->measuringTime > 0.0;
        m_measuringTime = request->measuringTime;
        StartMeasurement();
        m_timedMeasurement = false;
        return;
    }
    if (request->measuringTime > 0.0) {
        bool stillPending = IsRequestPending();
        QTimer poll;
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, [&] { stillPending = IsRequestPending(); });
        poll.start();
        bool abort = false;
        Blocking(request->measuringTime, &stillPending, &abort).Wait();
        if (IsRequestPending())
            OnMeasurementDone(3);
    }
}

// ---- Points to the host -------------------------------------------------------------

QString VXTracker::LevelCompNote() const {
    TkrUserBox* box = VantorelApp::TrackerService();
    if (!box || !box->HasLevelComp())
        return {};
    return box->GetLevelCompName() + (box->LevelCompFlagIsOn() ? Tr(" is ON") : Tr(" is OFF"));
}

void VXTracker::AddStandardNotes(QStringList& notes, bool description, double rms, int rejected) {
    TkrUserBox* box = VantorelApp::TrackerService();
    MeasProfileWrapper* store = ProfileStore();
    const int facadeType = box ? box->GetTrackerType() : kTypeSimulator;
    if (TrackerTraits(facadeType).notesAsSimulation)
        notes << QStringLiteral("Simulation:");
    else
        notes << QStringLiteral("%1 %2").arg(box ? box->GetTrackerName() : QString(), m_trackerSN);
    const TrackerTypeTraits& signedOn = TrackerTraits(m_trackerType);
    if (description) {
        if (!signedOn.totalStation && !signedOn.absoluteDistanceOnly && box)
            notes << (box->ValidIFMDist() ? QStringLiteral("IFM Distance")
                                          : QStringLiteral("ADM Distance"));
        const MTarget* target = store ? store->GetActiveTarget() : nullptr;
        if (target) {
            const Reflector& reflector = *target->reflector;
            if (signedOn.totalStation)
                notes << QString::asprintf(
                    "%s '%s' %s = %f %s", "Reflector", qUtf8Printable(reflector.name),
                    qUtf8Printable(Tr("Prism Const")), reflector.distanceOffset * 1000.0, "mm");
            else if (signedOn.reflectorNoteByName)
                notes << QString::asprintf("%s '%s'", "Reflector", qUtf8Printable(reflector.name));
            else
                notes << QString::asprintf(
                    "%s '%s' %s = %f %s", "Reflector", qUtf8Printable(reflector.name),
                    qUtf8Printable(Tr("ADM Offset")),
                    reflector.distanceOffset / Units::UnitToMeters[Units::distunit],
                    qUtf8Printable(Units::DistUnitName(Units::distunit)));
            notes << QString::asprintf("%s '%s'", "Target", qUtf8Printable(target->name));
        }
    }
    if (rms > 0.0)
        notes << QString::asprintf("RMS Error %f %s", rms / Units::UnitToMeters[Units::distunit],
                                   qUtf8Printable(Units::DistUnitName(Units::distunit)));
    if (rejected > 0)
        notes << QString::asprintf("%d Samples Rejected by Sigma Filter", rejected);
    if (m_temperature != 0.0)
        notes << QString::asprintf(
            "Weather:T=%4.1f%s,P=%4.1f%s,H=%3.1f%%", Units::GetTempinDisplayUnits(m_temperature),
            qUtf8Printable(Units::TempUnitName(Units::tempunit)),
            m_pressure / Units::MmHgPerUnit(Units::pressunit),
            qUtf8Printable(Units::PressUnitName(Units::pressunit)), m_humidity);
    notes << LevelCompNote();
}

void VXTracker::AddNotes(QStringList& notes, double rms, int rejected, const QString& note,
                         const QString& extraNote, bool site, bool description, int kind) {
    TkrUserBox* box = VantorelApp::TrackerService();
    QString siteText;
    if (m_alternateSite) {
        m_alternateSite = false;
        siteText = QStringLiteral("Site 2: ");
    } else if (site) {
        m_alternateSite = true;
        siteText = QStringLiteral("Site 1: ");
    }
    QString face;
    if (!siteText.isEmpty() && box && box->GetCurrentFace(face))
        siteText = face + Tr(": ");
    if (!siteText.isEmpty())
        notes << siteText;
    if (kind == 7)
        notes << QStringLiteral("Measured from OVC");
    else if (kind == 9)
        notes << QStringLiteral("Total Station Triggered Measurement");
    AddStandardNotes(notes, description, rms, rejected);
    if (kind == 8)
        notes << QStringLiteral("Reflector Center from Scanner Absolute Positioner");
    if (description && kind != 3 && kind != 8) {
        if (!note.isEmpty()) {
            MeasProfileWrapper* store = ProfileStore();
            std::unique_ptr<MAcquisition> acquisition(store ? store->GetCurrentAcquisition()
                                                            : nullptr);
            notes << (acquisition ? acquisition->name : QString()) + note;
        } else {
            NotInThisBuild("The profile's description in the notes of a point");
        }
    } else if (!note.isEmpty()) {
        notes << note;
    }
    if (!extraNote.isEmpty())
        notes << extraNote;
}

bool VXTracker::SendMeasurement(VXInstBase*, Vector& polar, Transform& probingFrame, float* radial,
                                float* planar, float* temperature, float* pressure, float* humidity,
                                double* rms, int* rejected, const QString& groupSuffix,
                                const QString& note, const QString& extraNote, bool site,
                                bool probing, bool description, int kind) {
    if (!IsConnectedToVX())
        return false;
    m_temperature = temperature ? *temperature : 0.0;
    m_pressure = pressure ? *pressure : 0.0;
    m_humidity = humidity ? *humidity : 0.0;
    VXIPMeasurement& packet = *m_measurement;
    FillWeatherMan(float(m_temperature), float(m_pressure), float(m_humidity), packet.weather);
    VXIPMeasDataEDMTheo item;
    item.distance = polar.x;
    item.horizontalAngle = -UnwrapAngle360(polar.y);
    item.verticalAngle = polar.z;
    item.valid = true;
    if (probing) {
        item.probing = true;
        item.probingTransform = probingFrame;
    }
    packet.data.push_back(item);

    // Kind 1 goes without notes.
    if (kind != 1)
        AddNotes(packet.notes, rms ? *rms : 0.0, rejected ? *rejected : 0, note, extraNote, site,
                 description, kind);

    const bool namesFromDialog = kind == 1 || kind == 3 || kind == 7 || kind == 9;
    if (namesFromDialog)
        NamesFromDialog();
    packet.collection = m_collectionName;
    packet.group = m_groupName;
    if (description && !namesFromDialog) {
        MeasProfileWrapper* store = ProfileStore();
        std::unique_ptr<MOperation> operation(store ? store->GetCurrentOperation() : nullptr);
        if (operation && operation->GetFitGeometryKind() != -1)
            packet.group = QStringLiteral("%1_%2-Meas").arg(m_groupName, m_pointName);
        else
            packet.group = m_groupName + groupSuffix;
    }
    packet.pointName = m_targetName;
    packet.radialOffset = radial ? *radial : 0.0f;
    packet.planarOffset = planar ? *planar : 0.0f;

    const bool sent = GetQuickSock()->SendPacket(packet);
    m_status->weather = packet.weather;
    SendTrackerStatus();
    if (!site && m_autoIncrementTarget) {
        QString next = m_targetName;
        StringHelper::IncrementName(next);
        SetTargetName(next);
    }
    packet.data.clear();
    packet.notes.clear();
    const Vector stream(polar.x, UnwrapAngle360(polar.y), polar.z);
    Blast3dUDPData(stream.RTPtoXYZ(), GetInstrumentUnitFactor(), -1.0);
    if (kind == 3 || kind == 7 || kind == 9)
        OnMeasurementDone(2);
    return sent;
}

// ---- Operations of the host link that come later ---------------------------------------

bool VXTracker::SendMeasurementArray(VXInstBase*, VectorArray&, DoubleArray&, TransformArray*,
                                     float*, float*, float*, float*, float*, bool, int) {
    NotInThisBuild("Sending a set of points to the host");
    return false;
}

bool VXTracker::SendUpdate(VXInstBase*, Vector&, Transform&, bool, float*, float*, float*, float*,
                           float*, bool, bool, bool) {
    NotInThisBuild("Sending updates to the host");
    return false;
}

bool VXTracker::SendUpdatePoint(Vector&, bool, float*, float*, bool, bool) {
    NotInThisBuild("Sending update points to the host");
    return false;
}

bool VXTracker::SendFrameUpdate(VXInstBase*, Transform&, float*, float*, bool, bool) {
    NotInThisBuild("Sending frame updates to the host");
    return false;
}

bool VXTracker::SendMeasuredFrame(VXInstBase*, Transform&, float*, float*, const QString&,
                                  QStringList&, int, int, int) {
    NotInThisBuild("Sending measured frames to the host");
    return false;
}

bool VXTracker::SendFrameScan(VXInstBase*, TransformArray&, DoubleArray&, float*, float*, bool) {
    NotInThisBuild("Sending frame scans to the host");
    return false;
}

bool VXTracker::SendCloudPoints(VXInstBase*, VectorArray&, float*, float*) {
    NotInThisBuild("Sending clouds to the host");
    return false;
}

void VXTracker::BlastPointsUDP(VectorArray&, DoubleArray&) {
    NotInThisBuild("Streaming point sets over UDP");
}

void VXTracker::BlastFramesUDP(TransformArray&, DoubleArray&) {
    NotInThisBuild("Streaming frame sets over UDP");
}

void VXTracker::AutoProximityCheckFrame(TransformArray&, float*, float*, float*, float*) {
    NotInThisBuild("Auto-proximity measurement");
}

void VXTracker::AutoProximityCheckPoints(VectorArray&, VectorArray&, float*, float*, float*, float*,
                                         float*) {
    NotInThisBuild("Auto-proximity measurement");
}

bool VXTracker::CheckAutoProximityPoint(VXInstBase*, Vector&, float*, QString&) {
    NotInThisBuild("Auto-proximity measurement");
    return false;
}

bool VXTracker::SendAutoMeasuredPoint(VXInstBase*, Vector&, QString&, float*, float*, float*,
                                      float*, float*, bool) {
    NotInThisBuild("Auto-proximity measurement");
    return false;
}

void VXTracker::SendUnsolicitedMeasurementNotification(bool) {
    NotInThisBuild("The host toolbar's measurement notices");
}

void VXTracker::SendAutoHomingNotification(bool) {
    NotInThisBuild("The host toolbar's auto-homing notices");
}

void VXTracker::OnLineScannerMeasurementForVX(VXIPScanStripeCloud&, bool) {
    NotInThisBuild("Line-scanner stripes for the host");
}

void VXTracker::OnLineScannerMeasurementE57ForVX(VXIPScanStripeCloudE57&, bool) {
    NotInThisBuild("Line-scanner stripes for the host");
}

void VXTracker::OnImage(VXIPImage&) {
    NotInThisBuild("Images for the host");
}

void VXTracker::SendGeomLine(const Vector&, const Vector&) {
    NotInThisBuild("Sending lines to the host");
}

bool VXTracker::SendAutoMeasDiscretePt(Vector&, double, int, Vector&, double, int, WeatherMan&,
                                       float, float, const QString&, const QString&,
                                       const QString&) {
    NotInThisBuild("Sending auto-measured discrete points to the host");
    return false;
}
