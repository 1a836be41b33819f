#include "kestrane/process/edgemeasno.h"

#include "framework/clock.h"
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/model/medgepoints.h"
#include "kestrane/process/dprog.h"
#include "kestrane/process/makenotificationobject.h"
#include "ulvo/ulvolang.h"

namespace {

constexpr int kEdgePointsMode = 10;
constexpr int kBeepReady = 0x40;
constexpr double kInchesPerMetre = 39.37007874015748;

[[maybe_unused]] const bool kRegistered =
    NotificationObjectFactory::Register(kEdgePointsMode, [] { return new EdgeMeasNO; });

MEdgePoints* EdgeOf(MAcquisition* acquisition) {
    return dynamic_cast<MEdgePoints*>(acquisition);
}

// An edge point (inches) as a record.
TkrData EdgeRecord(const Vector& xyz) {
    TkrData record;
    Vector dhv = xyz.XYZtoRTP();
    dhv.x *= 0.0254;
    record.dhv = dhv;
    record.Setxyz();
    return record;
}

} // namespace

quint32 EdgeMeasNO::s_lastUpdateTime = 0;
bool EdgeMeasNO::s_lastUpdateKnown = false;

NotificationObject* EdgeMeasNO::MakeNewCopy() const {
    NotificationObject* copy = new EdgeMeasNO;
    *copy = *this;
    return copy;
}

void EdgeMeasNO::InitDialog() {
    SetTitle(Tr("Edge Measurement"));
    if (m_dialog)
        m_dialog->ShowItem(DProg::IDC_PAUSE, true);
}

QString EdgeMeasNO::ContactPrompt() const {
    return QString::asprintf("\n%s %s %s %d %s %d", qUtf8Printable(Tr("Measuring ")),
                             qUtf8Printable(m_acquisition ? m_acquisition->name : QString()),
                             qUtf8Printable(Tr("pt.")), m_contactsFound + 1,
                             qUtf8Printable(Tr("of")), kContactsNeeded);
}

double EdgeMeasNO::ReflectorRadiusInches() const {
    return (m_processor ? m_processor->GetPlanarOffset() : 0.0) * kInchesPerMetre;
}

bool EdgeMeasNO::Start() {
    MEdgePoints* edge = EdgeOf(m_acquisition);
    if (!edge || !edge->projectionPlane.HasPlaneDefined()) {
        const QString name = m_acquisition ? m_acquisition->name : QString();
        MessageBox(QString::asprintf(qUtf8Printable(Tr("Acquisition '%s' has no edge plane "
                                                       "defined.\nAdd plane and try again.\n\n"
                                                       "NOTE: Make certain you SAVE the "
                                                       "Acquisition")),
                                     qUtf8Printable(name)),
                   QString(), MB_OK | MB_ICONEXCLAMATION);
        // Every further iteration would be refused alike: the refusal ends
        // as the operator's Abort does, the one end a host's loop stops on.
        Stop(false);
        return false;
    }
    if (!m_dialog)
        return false;
    SetPromptText(ContactPrompt());
    if (!WaitForMoveAndStable(edge->stableTime.GetValue(), edge->stableSpace.GetValue()))
        return false;
    edge->edgePoints.SetPlane(edge->projectionPlane);
    if (m_processor)
        m_processor->ClearStoredDataSet();
    Delay(1.0, 1);
    StartEdgeScan();
    return true;
}

bool EdgeMeasNO::StartEdgeScan() {
    const DriverLoop loop(this);
    TrackerLowLevel* driver = BeginDriverScan(loop);
    if (!driver)
        return false;
    if (m_owner)
        m_owner->BeepUser(kBeepReady);
    driver->MeasureTemporalScan(m_acquisition->sampleRate.GetValue(), 1, 0, true);
    return true;
}

bool EdgeMeasNO::OnData(TkrDataSet& batch) {
    if (!m_dialog)
        return false;
    if (m_paused || m_waitingForMove) {
        batch.Clear();
        return true;
    }
    const quint32 now = Clock::GetTickCount();
    if (!s_lastUpdateKnown) {
        s_lastUpdateKnown = true;
        s_lastUpdateTime = now;
    }
    if (quint32(now - s_lastUpdateTime) > kUpdatePeriodMs && batch.GetSize() > 0) {
        if (m_processor)
            m_processor->SendUpdate(*batch.GetAt(0));
        s_lastUpdateTime = now;
    }
    MEdgePoints* edge = EdgeOf(m_acquisition);
    for (qint64 i = 0; edge && i < batch.GetSize(); ++i) {
        if (!m_dialog) {
            batch.Clear();
            return false;
        }
        if (m_paused)
            break;
        if (!edge->edgePoints.EvaluateLinePoint(ReflectorRadiusInches(), batch.GetAt(i)->Getxyz()))
            continue;
        const TkrData contact(*batch.GetAt(i));
        batch.Clear();
        PauseProcess(true);
        Delay(0.5, 1);
        AddEdgeContact(contact);
        SetPromptText(Tr("Break and Reset Beam to Continue"));
        ShowWaitForLock();
        if (m_owner)
            m_owner->BeepUser(kBeepReady);
        return true;
    }
    batch.Clear();
    return true;
}

bool EdgeMeasNO::AddEdgeContact(const TkrData& sample) {
    if (!m_processor)
        return false;
    m_processor->AddPtToStoredDataSet(sample);
    TkrDataSet& stored = m_processor->GetStoredDataSet();
    m_contactsFound = int(stored.GetSize());
    if (m_contactsFound < kContactsNeeded)
        return true;
    Vector edge1;
    Vector edge2;
    if (MEdgePoints* edge = EdgeOf(m_acquisition))
        edge->edgePoints.SetEdgePoints(ReflectorRadiusInches(), stored.GetAt(0)->Getxyz(),
                                       stored.GetAt(1)->Getxyz(), edge1, edge2);
    m_processor->ClearStoredDataSet();
    TkrDataSet points;
    points.AddPt(EdgeRecord(edge1));
    points.AddPt(EdgeRecord(edge2));
    m_processor->OnScanData(points);
    Finish(true);
    return true;
}

void EdgeMeasNO::OnTrackerEvent(int event) {
    switch (event) {
    case 0:
        PauseProcess(TrackerTraits(TrackerType()).edgeBeamBreakStopsTracker);
        if (m_dialog) {
            EnablePauseButton(false);
            SetPromptText(Tr("Beam Lost."));
            const QString report = BeamLossReport();
            if (!report.isEmpty())
                SetPromptText(report);
        }
        return;
    case 1:
        ResumeProcess(0, 0, 0);
        return;
    default:
        EndOnAbortEvent(event);
        return;
    }
}

bool EdgeMeasNO::ResumeProcess(UINT, WPARAM, LPARAM) {
    m_paused = false;
    ShowResumed();
    if (!m_preparingToMeasure) {
        SetPromptText(ContactPrompt());
        StartEdgeScan();
    } else {
        ShowMoveAwaited();
    }
    return true;
}
