#include "kestrane/drivers/lmfats/lmfatsdriverbase.h"

#include "framework/archive.h"
#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/base/units.h"
#include "kestrane/drivers/common/tpierrortext.h"
#include "kestrane/drivers/lmfats/lmfatseventsinks.h"
#include "kestrane/drivers/lmfats/lmfatswindowsmessenger.h"
#include "kestrane/drivers/lmfcommon/lmfcommonoperations.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "kestrane/drivers/lmfcommon/lmfmotion.h"
#include "kestrane/drivers/lmfcommon/lmfsharedbodies.h"
#include "kestrane/drivers/lmfcommon/lmfstatusbodies.h"
#include "ulvo/hostlink/packets_measurement.h"
#include "ulvo/ulvolang.h"

using namespace lmf;

IMPLEMENT_DYNAMIC(LmfAtsDriverBase, TrackerLowLevel)

bool LmfAtsDriverBase::s_bSwitchingLmfLas = false;

LmfAtsDriverBase::LmfAtsDriverBase(TrackerLLCallBack* callback, const LmfFamilyTraits& traits)
    : TrackerLowLevel(callback), m_traits(traits), m_pScratchPoint(std::make_unique<TkrData>()),
      m_pScanLock(std::make_unique<CriticalSectionWrapper>()),
      m_pScanCloud(std::make_unique<VXIPCloud>()),
      m_pStripeCloud(std::make_unique<VXIPScanStripeCloudE57>()),
      m_pMessenger(std::make_unique<LmfAtsWindowsMessenger>(
          this, QString::fromLatin1(traits.messengerWindow))),
      m_pStartParams(std::make_unique<RuvavLMF1StartParams>()) {
    m_pStartParams->address = IPAddressField(192, 168, 0, 1);
}

LmfAtsDriverBase::~LmfAtsDriverBase() {
    ReleaseConnections();
    m_pMessenger->DestroyWindow();
}

bool LmfAtsDriverBase::IsIdleConnected() const {
    return m_pLmfTracker && !m_bScannerActive && !s_bSwitchingLmfLas;
}

// ---- The three answers and the guard --------------------------------------------------------

bool LmfAtsDriverBase::ReportLmfException(const LmfPtr<ILmfExceptionCOM>& exception, bool lines,
                                          double pauseSeconds, bool box) {
    const auto form = lines ? LmfFailure::ExceptionForm::Full : LmfFailure::ExceptionForm::Short;
    if (!LmfFailure::ReportException(*this, exception, form, pauseSeconds))
        return false;
    if (box)
        MessageBox(QString::asprintf("%s\n%s", qUtf8Printable(exception->Description()),
                                     qUtf8Printable(exception->Hint())),
                   exception->Title(), MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
    return true;
}

void LmfAtsDriverBase::ReportLmfError(const LmfComError& error, bool box) {
    LmfFailure::ReportComError(*this, m_pLmfTracker, error, box);
}

void LmfAtsDriverBase::ReportOperationException(const char* status, const char* prompt,
                                                const char* error, const char* report) {
    LmfFailure::ReportGeneralFailure(*this, {status, prompt, error, report});
}

bool LmfAtsDriverBase::Guarded(const char* operation, const std::function<bool()>& work) {
    return AtDriverBoundary(QString::fromUtf8(operation), [&] {
        try {
            return work();
        } catch (const LmfComError& error) {
            ReportLmfError(error, false);
        } catch (const LmfPtr<ILmfExceptionCOM>& exception) {
            ReportLmfException(exception, true, 3.0, false);
        }
        return false;
    });
}

// ---- Small operations ----------------------------------------------------------------------

bool LmfAtsDriverBase::IsScannerActive() {
    return m_bScannerActive;
}

QString LmfAtsDriverBase::GetTrackerIP() {
    return m_pStartParams->address.GetAsString();
}

bool LmfAtsDriverBase::SetRunInSimulation() {
    m_pStartParams->connectToTracker = false;
    return true;
}

TkrStatus& LmfAtsDriverBase::GetTkrStatus() {
    return m_status;
}

TkrSystemInfo& LmfAtsDriverBase::GetTkrSystemInfo() {
    return m_sysInfo;
}

void LmfAtsDriverBase::DisplayTkrStatus() {
    if (IsIdleConnected())
        m_dialogs.IsAlreadyPopped(true);
}

bool LmfAtsDriverBase::ToggleSendReflectorPositions(bool on) {
    m_bSendReflectorPositions = on;
    return true;
}

bool LmfAtsDriverBase::VelocityDrive(int&, int&, bool) {
    m_bInitInProgress = false;
    // A stopped move's end stays owed: the head may still be turning.
    ClearLmfMoveState(m_homeState);
    ClearLmfMoveState(m_moveState);
    return true;
}

bool LmfAtsDriverBase::EnsureInFrontFace() {
    return Guarded("EnsureInFrontFace", [this] {
        m_bFrontFace = m_pLmfTracker->Face()->Value() == 0;
        return m_bFrontFace || ChangeFace();
    });
}

bool LmfAtsDriverBase::TogglePowerLock(bool on) {
    return Guarded("TogglePowerLock", [&] {
        if (!IsIdleConnected())
            return false;
        m_pLmfTracker->PowerLock()->Enabled()->SetValue(on ? VARIANT_TRUE : VARIANT_FALSE);
        return true;
    });
}

bool LmfAtsDriverBase::FetchControllerData(int& level, int& kind) {
    return Guarded("FetchControllerData", [&] {
        if (!IsIdleConnected())
            return false;
        ReadLmfControllerData(m_pLmfTracker, level, kind);
        return true;
    });
}

bool LmfAtsDriverBase::GetScanParameters(double& maxPartDeviation, double& threshold,
                                         double& rejection, bool& stationaryAtEnd,
                                         double& stationaryValue) {
    maxPartDeviation = m_sviMaxPartDeviation;
    threshold = m_sviThreshold;
    rejection = m_sviRejection;
    stationaryAtEnd = m_bSviStationaryAtEnd;
    stationaryValue = m_sviStationaryMeasValue;
    return true;
}

bool LmfAtsDriverBase::ConvertXYZToTrackerAngles(const Vector& xyz, Vector& rtp) {
    return ::ConvertXYZToTrackerAngles(xyz, rtp);
}

bool LmfAtsDriverBase::GetCurrentFace(QString& face) {
    face = m_bFrontFace ? Tr("Face 1") : Tr("Face 2");
    return true;
}

bool LmfAtsDriverBase::UpdateTkrSystemInfo() {
    return ::UpdateTkrSystemInfo(*this);
}

bool LmfAtsDriverBase::IsOKToSend6DProbeModel() {
    return Guarded("IsOKToSend6DProbeModel", [this] {
        if (!IsIdleConnected())
            return false;
        const LmfPtr<LmfProbe> probe = m_pLmfTracker->Targets()->Selected().Query<LmfProbe>();
        return probe && probe->Status()->Value() == 1;
    });
}

bool LmfAtsDriverBase::GetCloudDataSendingPeriod(double& period) {
    period = m_pointDeliveryPeriod;
    return true;
}

bool LmfAtsDriverBase::GetSysInfo(QStringList& lines) {
    return Guarded("GetSysInfo", [&] {
        if (!IsIdleConnected() || !m_status.started)
            return false;
        FillLmfSystemInfo(*this, m_pLmfTracker, m_traits.modelText, m_sysInfo, lines);
        return true;
    });
}

bool LmfAtsDriverBase::IsLaserWarmedUp() {
    return m_status.started && m_status.laserWarmedUp;
}

bool LmfAtsDriverBase::IsOKtoSet3dTargetActive() {
    return Guarded("IsOKtoSet3dTargetActive", [this] {
        return IsIdleConnected() && !m_pLmfTracker->Targets()->Selected().Query<LmfProbe>();
    });
}

void LmfAtsDriverBase::PopAlarmsDlg() {
    if (IsIdleConnected())
        TrackerLowLevel::PopAlarmsDlg();
}

bool LmfAtsDriverBase::GetMeasurementImpedimentList(QString& list) {
    list = m_status.statusText;
    return true;
}

void LmfAtsDriverBase::ShowTPIErrorDescription(int code, const QString& heading, bool quiet) {
    ::ShowTPIErrorDescription(*this, code, heading, quiet, false);
}

void LmfAtsDriverBase::GenerateLogFile() {
    Guarded("GenerateLogFile", [this] {
        if (!IsIdleConnected())
            return false;
        GenerateLmfLogFile(*this, m_pLmfTracker);
        return true;
    });
}

// ---- Settings dialog record --------------------------------------------------------------------

LmfAtsSettingsRecord LmfAtsDriverBase::FillSettingsRecord() const {
    const double unit = Units::MetersPerUnit(Units::distunit);
    LmfAtsSettingsRecord record;
    record.maxPartDeviation = m_sviMaxPartDeviation / unit;
    record.threshold = m_sviThreshold / unit;
    record.rejection = m_sviRejection / unit;
    record.stationaryAtEnd = m_bSviStationaryAtEnd;
    record.stationaryChoice = m_sviStationaryMeasValue < 2.0   ? 0
                              : m_sviStationaryMeasValue < 5.0 ? 1
                                                               : 2;
    record.offersSendCloudWithFeatures = m_traits.offersSendCloudWithFeatures;
    record.sendCloudWithFeatures = m_bSendCloudWithFeatures;
    return record;
}

void LmfAtsDriverBase::TakeSettingsRecord(int dialogResult, const LmfAtsSettingsRecord& record) {
    if (dialogResult != IDOK)
        return;
    const double unit = Units::MetersPerUnit(Units::distunit);
    m_sviMaxPartDeviation = record.maxPartDeviation * unit;
    m_sviThreshold = record.threshold * unit;
    m_sviRejection = record.rejection * unit;
    m_bSviStationaryAtEnd = record.stationaryAtEnd;
    static constexpr double kTimes[] = {kStationaryFast, kStationaryStandard, kStationaryPrecise};
    m_sviStationaryMeasValue = kTimes[qBound(0, record.stationaryChoice, 2)];
    if (m_traits.offersSendCloudWithFeatures)
        m_bSendCloudWithFeatures = record.sendCloudWithFeatures;
}

// ---- Points and scan buffers --------------------------------------------------------------------

void LmfAtsDriverBase::DeliverLmfPointBuffer(bool waitForLock) {
    if (waitForLock) {
        m_pScanLock->Lock();
        m_pScanLock->Unlock();
    }
    const auto count = dataReady.GetSize();
    if (count <= 0)
        return;
    SetBufferText(QString::asprintf("processing %d pts\n", int(count)));
    OnDataReady();
}

int LmfAtsDriverBase::FlushScanBuffers() {
    CriticalSectionLock lock(*m_pScanLock);
    if (stripeMode) {
        if (m_pStripeCloud->stripes.empty())
            return 0;
        // The open stripe may go out here, before a stripe change poses it.
        for (VXIPScanStripeE57& stripe : m_pStripeCloud->stripes)
            SetScanStripeSensorPose(stripe);
        OnLineScannerMeasurementE57ForVX(*m_pStripeCloud, false);
        m_pStripeCloud->stripes.clear();
        return 1;
    }
    if (m_pScanCloud->GetPointCount() == 0)
        return 0;
    OnScannerMeasurementForVX(*m_pScanCloud, false);
    m_pScanCloud->ClearCB();
    return 1;
}

void LmfAtsDriverBase::SendStripesAndClosingCloud() {
    for (VXIPScanStripeE57& stripe : m_pStripeCloud->stripes)
        SetScanStripeSensorPose(stripe);
    OnLineScannerMeasurementE57ForVX(*m_pStripeCloud, false);
    m_pStripeCloud->stripes.clear();
    VXIPCloud closing;
    OnScannerMeasurementForVX(closing, true);
    m_bMeasurementPending = false;
}

bool LmfAtsDriverBase::SendStoredScanData() {
    if (!m_pStripeCloud->stripes.empty())
        SendStripesAndClosingCloud();
    return true;
}

bool LmfAtsDriverBase::SendStoredScanDataAll() {
    return SendStoredScanData();
}

bool LmfAtsDriverBase::HasStoredScanData() {
    if (m_pStripeCloud->stripes.empty())
        return false;
    SendStripesAndClosingCloud();
    return true;
}

void LmfAtsDriverBase::StopLmfPollTimer() {
    m_pMessenger->KillTimer(LmfAtsWindowsMessenger::kPointTimer);
}

void LmfAtsDriverBase::DeliverCurrentPosition() {
    SendPosUpdate(*m_pScratchPoint, true, false);
}

bool LmfAtsDriverBase::SetScanStripeSensorPose(VXIPScanStripeE57& stripe) {
    const std::size_t n = stripe.points.size();
    if (n == 0)
        return false;
    const VXIPScanStripePointE57& middle = stripe.points[n / 2];
    Vector p(middle.x, middle.y, middle.z);
    const Vector d = p.Normalized();
    p = p - d * (p.Length() * 0.25);
    const Vector q(p.x, p.y, p.z - 3.0);
    const Vector y = d.Cross(q).Normalized();
    const Vector x = y.Cross(d).Normalized();
    Transform pose;
    pose.SetAxes(x, y, d);
    pose.SetTranslation(p);
    stripe.sensorPose = pose;
    return true;
}

// ---- The settings record ------------------------------------------------------------------

void LmfAtsDriverBase::StoreSharedRecord(CArchive& ar, BYTE version) {
    TrackerLowLevel::Serialize(ar);
    m_pStartParams->Serialize(ar);
    ar << version << m_bScanEndCloudFlag << m_sviMaxPartDeviation << m_sviThreshold
       << m_bSviStationaryAtEnd << m_sviStationaryMeasValue << m_sviRejection;
}

BYTE LmfAtsDriverBase::LoadSharedRecord(CArchive& ar, BYTE newest) {
    TrackerLowLevel::Serialize(ar);
    m_pStartParams->Serialize(ar);
    BYTE version = 0;
    ar >> version;
    if (version > newest)
        throw CArchiveException(CArchiveException::badSchema,
                                QStringLiteral("driver settings of version %1, newest known %2")
                                    .arg(version)
                                    .arg(newest));
    if (version >= 1)
        ar >> m_bScanEndCloudFlag;
    if (version >= 2)
        ar >> m_sviMaxPartDeviation >> m_sviThreshold;
    if (version >= 3)
        ar >> m_bSviStationaryAtEnd >> m_sviStationaryMeasValue;
    if (version >= 4)
        ar >> m_sviRejection;
    return version;
}
