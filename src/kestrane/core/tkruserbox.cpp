// The facade's life, the driver factory and the tracker type.
#include "kestrane/core/tkruserbox.h"

#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "kestrane/checks/admcheck_cal.h"
#include "kestrane/checks/ballbar.h"
#include "kestrane/checks/closure.h"
#include "kestrane/checks/drift.h"
#include "kestrane/checks/ifmcheck_cal.h"
#include "kestrane/checks/reflectorcenter.h"
#include "kestrane/checks/twoface.h"
#include "kestrane/core/driverregistry.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/ubmessenger.h"
#include "ulvo/dotnet.h"
#include "ulvo/ulvolang.h"

#include <QRegularExpression>
#include <iterator>

IMPLEMENT_SERIAL(TkrUserBox, CObject, 0)

namespace {

enum class Step { Create, NoDriver, Refuse };

// One tracker type of the factory: the step it runs and the driver family
// whose registered maker creates its driver. The types of a family no
// driver folder has registered are left without a driver.
struct FactoryRow {
    Step step;
    std::string_view family;
    // The wrapper's tracker type once the driver exists; -1 the type itself.
    int wrapperType;
};

constexpr FactoryRow kNoDriver{Step::NoDriver, {}, -1};
constexpr FactoryRow kRefused{Step::Refuse, {}, -1};
constexpr FactoryRow kTrackerSimulator{Step::Create, driverfamily::kTrackerSimulator,
                                       kTypeSimulator};
constexpr FactoryRow kTotalStation{Step::Create, driverfamily::kTotalStation, -1};
constexpr FactoryRow kATSL{Step::Create, driverfamily::kATSL, kTypeATSL};

constexpr FactoryRow kFactory[] = {
    {Step::Create, driverfamily::kTPLink, kTypeTPLink},                   // 0
    {Step::Create, driverfamily::kEmScon, kTypeEmScon},                   // 1
    kNoDriver,                                                            // 2
    kTrackerSimulator,                                                    // 3
    kNoDriver,                                                            // 4
    kTrackerSimulator,                                                    // 5
    kNoDriver,                                                            // 6
    kNoDriver,                                                            // 7
    kRefused,                                                             // 8
    {Step::Create, driverfamily::kEmSconAT401, kTypeEmSconAT401},         // 9
    kTrackerSimulator,                                                    // 10
    kNoDriver,                                                            // 11
    {Step::Create, driverfamily::kEmSconAT402, kTypeEmSconAT402},         // 12
    kRefused,                                                             // 13
    {Step::Create, driverfamily::kLmfAT9x0, kTypeLmfAT9x0},               // 14
    {Step::Create, driverfamily::kEmSconAT403, kTypeEmSconAT403},         // 15
    kATSL,                                                                // 16
    kTotalStation,                                                        // 17
    kTotalStation,                                                        // 18
    kTotalStation,                                                        // 19
    kTotalStation,                                                        // 20
    kTotalStation,                                                        // 21
    kTotalStation,                                                        // 22
    {Step::Create, driverfamily::kLmfAT500, kTypeLmfAT500},               // 23
    {Step::Create, driverfamily::kTotalStationSimulator, kTypeSimulator}, // 24
    kATSL,                                                                // 25
};
static_assert(std::size(kFactory) == kTrackerTypeCount, "one factory row per tracker type");

bool InRange(int type) {
    return static_cast<unsigned>(type) <= static_cast<unsigned>(TkrUserBox::kATSLTrackerType);
}

// A version text read as a decimal number from its leading digits ("4.7.2"
// is 4.7); text without leading digits reads as 0.
double LeadingNumber(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^\\d+(\\.\\d+)?"));
    return number.match(text.trimmed()).captured(0).toDouble();
}

} // namespace

TkrUserBox::TkrUserBox(UBMessenger* messenger)
    : m_messenger(messenger ? messenger : new UBMessenger),
      m_wrapper(std::make_unique<TrackerWrapper>()) {
    m_wrapper->SetOwner(this);
    m_closure = std::make_unique<Closure>(m_wrapper.get());
    m_admCheck = std::make_unique<ADMcheck_cal>(m_wrapper.get());
    m_ifmCheck = std::make_unique<IFMcheck_cal>(m_wrapper.get());
    m_ballBar = std::make_unique<BallBar>(m_wrapper.get());
    m_drift = std::make_unique<Drift>(m_wrapper.get());
    m_twoFace = std::make_unique<TwoFace>(m_wrapper.get());
    m_reflectorCenter = std::make_unique<ReflectorCenter>(m_wrapper.get());
}

TkrUserBox::TkrUserBox() : TkrUserBox(nullptr) {}

TkrUserBox::~TkrUserBox() {
    m_wrapper->DisconnectTracker();
    // The checks only point at the wrapper; they go first so that none of
    // them outlives it.
    m_closure.reset();
    m_admCheck.reset();
    m_ifmCheck.reset();
    m_ballBar.reset();
    m_drift.reset();
    m_twoFace.reset();
    m_reflectorCenter.reset();
    // The driver may still report to the messenger while it shuts down.
    m_wrapper.reset();
    m_messenger.reset();
}

// ---- Tracker type ------------------------------------------------------------

int TkrUserBox::StoredType(int type) {
    return InRange(type) ? type : kDefaultTrackerType;
}

QString TkrUserBox::DriverFamily(int type) {
    if (!InRange(type))
        return {};
    const std::string_view family = kFactory[type].family;
    return QString::fromUtf8(family.data(), qsizetype(family.size()));
}

QString TkrUserBox::MissingDriverFamily(int type) {
    if (!InRange(type) || kFactory[type].step != Step::Create ||
        DriverRegistry::Find(kFactory[type].family))
        return {};
    return DriverFamily(type);
}

bool TkrUserBox::SetTrackerType(int type) {
    // The old driver would be deleted under the call or process that uses it.
    if (m_wrapper->IsDriverInUse()) {
        const QString text = Tr("The tracker type cannot be changed while the tracker is busy.");
        AppLog::Warning(QStringLiteral("Tracker type %1 refused: the tracker is busy.").arg(type));
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    const bool inRange = InRange(type);
    m_trackerType = StoredType(type);
    const FactoryRow& row = kFactory[m_trackerType];

    if (row.step == Step::Refuse) {
        AfxMessageBox(
            Tr("You must run the API Device Interface with this tracker.\n\nInterface will close."),
            MB_OK | MB_ICONSTOP);
        return false;
    }
    const DriverRegistry::Maker make =
        row.step == Step::Create ? DriverRegistry::Find(row.family) : nullptr;
    if (!make) {
        if (row.step == Step::Create)
            AppLog::Warning(QStringLiteral("Tracker type %1: no %2 driver is registered.")
                                .arg(m_trackerType)
                                .arg(DriverFamily(m_trackerType)));
        m_wrapper->ReplaceDriver(nullptr, m_wrapper->GetTrackerType());
        return inRange;
    }
    const int created = m_trackerType;
    m_wrapper->ReplaceDriver(
        [make, created](TrackerLLCallBack* callback) { return make(callback, created); },
        row.wrapperType < 0 ? created : row.wrapperType);
    return inRange;
}

bool TkrUserBox::CheckSystemRequirements(int type) {
    m_trackerType = StoredType(type);
    if (!TrackerTraits(m_trackerType).needsDotNet)
        return InRange(type);

    for (const QString& version : InstalledDotNetVersions()) {
        if (LeadingNumber(version) >= 4.5)
            return true;
    }
    MessageBox(Tr("This tracker requires .Net version 4.5 or greater to be installed on this pc."),
               Tr("Need .Net Install"), MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
    return false;
}

QStringList TkrUserBox::InstalledDotNetVersions() const {
    return GetInstalledDotNetVersions();
}

bool TkrUserBox::StartTracker() {
    const QString family = MissingDriverFamily(m_trackerType);
    if (!family.isEmpty()) {
        AfxMessageBox(Tr("No %1 tracker driver is registered, so the tracker cannot be "
                         "started.\nRun the simulator instead.")
                          .arg(family),
                      MB_OK | MB_ICONSTOP);
        return false;
    }
    return m_wrapper->StartTracker();
}

bool TkrUserBox::RestartTracker() {
    if (!MissingDriverFamily(m_trackerType).isEmpty())
        return StartTracker();
    return m_wrapper->RestartTracker();
}

bool TkrUserBox::HasHome() const {
    return TrackerTraits(m_trackerType).hasHome;
}

QString TkrUserBox::GetLevelCompName() {
    if (m_wrapper->IsTotalStation())
        return Tr("Tilt Compensation");
    switch (TrackerTraits(m_trackerType).levelComp) {
    case LevelComp::Level:
        return Tr("Level Compensation");
    case LevelComp::OrientToGravity:
        return Tr("OTG (Orient to Gravity)");
    case LevelComp::VirtualLevel:
        return Tr("Virtual Level (Saved Transform from VL)");
    case LevelComp::Simulated:
        return Tr("Level Compensation (Sim)");
    case LevelComp::None:
        break;
    }
    return Tr("No Level Comp");
}

// ---- Beam and light notifications from the wrapper ----------------------------

void TkrUserBox::OnBeamBreak() {
    m_messenger->OnBeamBreak();
}

void TkrUserBox::OnBeamReturn() {
    m_messenger->OnBeamReturn();
}

void TkrUserBox::OnBeamSetADM() {
    m_messenger->OnBeamSetADM();
}

void TkrUserBox::OnBeamSetIFM() {
    m_messenger->OnBeamSetIFM();
}

void TkrUserBox::OnSmallAuxLightGreen() {
    m_messenger->OnSmallAuxLightGreen();
}

void TkrUserBox::OnSmallAuxLightRed() {
    m_messenger->OnSmallAuxLightRed();
}

void TkrUserBox::OnSmallAuxLightYellow() {
    m_messenger->OnSmallAuxLightYellow();
}
