#include "vendor/lmf/simtrackerobject.h"

#include "framework/clock.h"
#include "vendor/lmf/simscan.h"
#include "vendor/lmf/simscheduler.h"

#include <QDir>
#include <array>
#include <cmath>

namespace lmf::sim {

TrackerObject::TrackerObject(std::weak_ptr<SimState> state, IID eventsIid)
    : Source(std::move(state)), m_events(eventsIid) {
    OfferEvents(m_events);
}

SimObjects& TrackerObject::Objects() const {
    return *Sim()->objects;
}

QString TrackerObject::Name() {
    Enter("LmfTracker", "Name");
    return Sim()->name;
}

QString TrackerObject::SerialNumber() {
    Enter("LmfTracker", "SerialNumber");
    return Sim()->serialNumber;
}

QString TrackerObject::ProductName() {
    Enter("LmfTracker", "ProductName");
    return Sim()->productName;
}

QString TrackerObject::FirmwareVersion() {
    Enter("LmfTracker", "FirmwareVersion");
    return Sim()->firmware;
}

QString TrackerObject::ExpectedFirmwareVersion() {
    Enter("LmfTracker", "ExpectedFirmwareVersion");
    return Sim()->expectedFirmware;
}

VARIANT_BOOL TrackerObject::IsCompatibleWithInstalledFirmware() {
    Enter("LmfTracker", "IsCompatibleWithInstalledFirmware");
    return ToVariantBool(Sim()->compatible);
}

LmfPtr<LmfSettings> TrackerObject::Settings() {
    Enter("LmfTracker", "Settings");
    return Objects().settings;
}

LmfPtr<LmfPowerSource> TrackerObject::PowerSource() {
    Enter("LmfTracker", "PowerSource");
    return Objects().power;
}

LmfPtr<LmfMeteoStation> TrackerObject::MeteoStation() {
    Enter("LmfTracker", "MeteoStation");
    return Objects().meteo;
}

LmfPtr<LmfMeasurement> TrackerObject::Measurement() {
    Enter("LmfTracker", "Measurement");
    return Objects().measurement;
}

LmfPtr<LmfTargetSearch> TrackerObject::TargetSearch() {
    Enter("LmfTracker", "TargetSearch");
    return Objects().search;
}

LmfPtr<LmfTargets> TrackerObject::Targets() {
    Enter("LmfTracker", "Targets");
    return Objects().targets;
}

LmfPtr<LmfTriggers> TrackerObject::Triggers() {
    Enter("LmfTracker", "Triggers");
    return Objects().triggers;
}

LmfPtr<LmfInclinationSensor> TrackerObject::InclinationSensor() {
    Enter("LmfTracker", "InclinationSensor");
    return Objects().inclination;
}

LmfPtr<LmfPowerLock> TrackerObject::PowerLock() {
    Enter("LmfTracker", "PowerLock");
    return Objects().powerLock;
}

LmfPtr<LmfFace> TrackerObject::Face() {
    Enter("LmfTracker", "Face");
    return Objects().face;
}

LmfPtr<LmfDialogs> TrackerObject::Dialogs() {
    Enter("LmfTracker", "Dialogs");
    return Objects().dialogs;
}

LmfPtr<LmfCompensations> TrackerObject::Compensations() {
    Enter("LmfTracker", "Compensations");
    return Objects().compensations;
}

std::shared_ptr<sim::Direction> TrackerObject::HeadDirection() const {
    const auto state = Sim();
    return std::make_shared<sim::Direction>(state->Angle(state->headH), state->Angle(state->headV));
}

void TrackerObject::Later(const QString& command, std::function<void(qint32)> finish) {
    const auto state = Sim();
    const qint32 failure = state->TakeCompletionFailure(command);
    std::weak_ptr<SimState> weakState = state;
    SimScheduler::Instance().After(state->Duration(command), [weakState, failure, finish] {
        const auto alive = weakState.lock();
        if (alive && alive->connected)
            finish(failure);
    });
}

EventArg ExceptionArg(qint32 failure) {
    return failure ? EventArg(LmfPtr<LmfUnknown>(MakeException(failure))) : NoObj();
}

void TrackerObject::Initialize() {
    Enter("LmfTracker", "Initialize");
    Later(QStringLiteral("Initialize"), [this](qint32 failure) {
        if (!failure) {
            Sim()->initialized = true;
            Objects().measurement->status->conditions->Set(LmfConditionNumber::NotInitialized,
                                                           false);
        }
        RaiseTracker(LmfTrackerEvents::InitializeFinished, {SelfArg(), ExceptionArg(failure)});
    });
}

void TrackerObject::GoHomePosition() {
    Enter("LmfTracker", "GoHomePosition");
    Later(QStringLiteral("GoHomePosition"), [this](qint32 failure) {
        if (!failure) {
            const auto state = Sim();
            state->headH = 0;
            state->headV = 90;
            if (state->TryLock())
                Objects().measurement->NoteLocked();
        }
        RaiseTracker(LmfTrackerEvents::GoHomePositionFinished, {SelfArg(), ExceptionArg(failure)});
    });
}

void TrackerObject::Move(const QString& command, int dispid, bool search, double h, double v) {
    Later(command, [this, dispid, search, h, v](qint32 failure) {
        const auto state = Sim();
        if (!failure) {
            state->headH = h;
            state->headV = v;
            // A search finds a reflector within its range; any other move
            // locks onto the reflector its beam comes to rest on, as a
            // tracker does, and a move that leaves the reflector loses it.
            const bool wasLocked = state->locked;
            if (state->TryLock(search ? state->searchRange : state->captureRange))
                Objects().measurement->NoteLocked();
            else if (wasLocked)
                Objects().measurement->NoteLost();
            if (!state->locked && search)
                failure = 200060;
        }
        RaiseTracker(dispid,
                     {SelfArg(), failure ? NoObj() : Obj(HeadDirection()), ExceptionArg(failure)});
    });
}

void TrackerObject::PositionTo(bool searchTarget, bool isRelative, double horizontalAngle,
                               double verticalAngle, double distance) {
    Enter("LmfTracker", "PositionTo");
    const auto state = Sim();
    state->commandedDistance = distance;
    const double toDegrees = 180.0 / state->Angle(180.0);
    double h = horizontalAngle * toDegrees, v = verticalAngle * toDegrees;
    if (isRelative) {
        h += state->headH;
        v += state->headV;
    }
    Move(QStringLiteral("PositionTo"), LmfTrackerEvents::PositionToFinished, searchTarget, h, v);
}

LmfPtr<LmfDirection> TrackerObject::PositionToTarget(const LmfPtr<LmfTarget>&,
                                                     double horizontalAngle, double verticalAngle,
                                                     double distance) {
    Enter("LmfTracker", "PositionToTarget");
    const auto state = Sim();
    state->commandedDistance = distance;
    if (state->answersNothing.remove(QStringLiteral("LmfTracker.PositionToTarget")))
        return nullptr;
    const double toDegrees = 180.0 / state->Angle(180.0);
    Move(QStringLiteral("PositionTo"), LmfTrackerEvents::PositionToTargetFinished, true,
         horizontalAngle * toDegrees, verticalAngle * toDegrees);
    return std::make_shared<sim::Direction>(horizontalAngle, verticalAngle);
}

void TrackerObject::GetDirection() {
    Enter("LmfTracker", "GetDirection");
    Later(QStringLiteral("GetDirection"), [this](qint32 failure) {
        RaiseTracker(LmfTrackerEvents::GetDirectionFinished,
                     {SelfArg(), failure ? NoObj() : Obj(HeadDirection()), ExceptionArg(failure)});
    });
}

LmfPtr<LmfDirection> TrackerObject::Direction() {
    Enter("LmfTracker", "Direction");
    return HeadDirection();
}

LmfPtr<LmfMeasurementResult> TrackerObject::LastMeasurement() {
    Enter("LmfTracker", "LastMeasurement");
    return Objects().measurement->last;
}

QString TrackerObject::GenerateLogFile() {
    Enter("LmfTracker", "GenerateLogFile");
    if (!Sim()->logFilePath.isEmpty())
        return Sim()->logFilePath;
    return QDir::temp().filePath(QStringLiteral("%1.lmflog").arg(Sim()->serialNumber));
}

void TrackerObject::EndConnection(bool pump) {
    const auto state = Sim();
    state->connected = false;
    state->locked = false;
    Objects().measurement->EndRun(LmfMeasurementStatusValue::NotReady);
    state->notReadySinceDisconnect = true;
    RaiseTracker(LmfTrackerEvents::Disconnected, {SelfArg(), NoObj()});
    if (pump)
        DeliverQueuedEvents();
}

void TrackerObject::ShutDown() {
    Enter("LmfTracker", "ShutDown");
    EndConnection(true);
}

void TrackerObject::SleepUntil(DATE) {
    Enter("LmfTracker", "SleepUntil");
    EndConnection(true);
}

void TrackerObject::Disconnect() {
    Enter("LmfTracker", "Disconnect");
    EndConnection(false);
}

LmfPtr<LmfError> TrackerObject::GetErrorDescription(qint32 number) {
    Enter("LmfTracker", "GetErrorDescription");
    return std::make_shared<ErrorObject>(number);
}

LmfPtr<LmfStateFlag> At9x0Tracker::QuickRelease() {
    Enter("LmfAT9x0Tracker", "QuickRelease");
    return Objects().quickRelease;
}

VARIANT_BOOL QuickRelease::IsClosed() {
    Enter("LmfQuickRelease", "IsClosed");
    return ToVariantBool(Sim()->quickReleaseClosed);
}

LmfPtr<LmfQuickRelease> AtsTracker::QuickRelease() {
    Enter("LmfTrackerAts600", "QuickRelease");
    return m_release;
}

// --- the component's creatable objects ---

class TrackerInfo : public LmfTrackerInfo {
public:
    TrackerInfo(QString address, QString name, QString serial)
        : m_address(std::move(address)), m_name(std::move(name)), m_serial(std::move(serial)) {}
    QString Address() override { return m_address; }
    QString Name() override { return m_name; }
    QString SerialNumber() override { return m_serial; }

private:
    QString m_address, m_name, m_serial;
};

} // namespace lmf::sim

namespace lmf {

namespace {

struct Registry {
    QHash<QString, std::shared_ptr<SimTracker>> registered; // by address
    QHash<QString, std::shared_ptr<SimTracker>> defaults;   // by simulator name, lower case
    bool failNextCreation = false;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

std::optional<SimModel> SimulatorModel(const QString& name) {
    static const QHash<QString, SimModel> names = {
        {"at500simulator", SimModel::AT500},
        {"at960simulator", SimModel::AT9x0},
        {"ats800simulator", SimModel::AtsL},
        {"ats600simulator", SimModel::Ats600},
    };
    const auto it = names.constFind(name.toLower());
    if (it == names.constEnd())
        return std::nullopt;
    return *it;
}

class Connection : public LmfConnection {
public:
    LmfPtr<LmfTracker> Connect(const QString& address) override {
        const auto tracker = SimTracker::Find(address);
        if (!tracker)
            return nullptr;
        const auto state = tracker->State();
        state->Record(QStringLiteral("LmfConnection.Connect"));
        state->ThrowScripted(QStringLiteral("LmfConnection.Connect"), "LmfConnection");
        state->connected = true;
        // The tracker stayed on its target while nobody was connected: a new
        // connection finds it ready, as the last one left it.
        if (state->TryLock() && state->notReadySinceDisconnect)
            state->objects->measurement->status->Change(LmfMeasurementStatusValue::Ready);
        state->notReadySinceDisconnect = false;
        return tracker->Tracker();
    }
};

class FoundTrackers : public LmfFoundTrackers {
public:
    explicit FoundTrackers(QList<std::shared_ptr<sim::TrackerInfo>> found)
        : m_found(std::move(found)) {}
    qint32 Count() override { return qint32(m_found.size()); }
    LmfPtr<LmfTrackerInfo> Item(int index) override {
        sim::CheckIndex(m_found, index, "LmfFoundTrackers");
        return m_found.at(index);
    }

private:
    QList<std::shared_ptr<sim::TrackerInfo>> m_found;
};

class Finder : public LmfTrackerFinder {
public:
    Finder() { Refresh(); }
    qint32 Count() override { return qint32(m_found.size()); }
    LmfPtr<LmfTrackerInfo> Item(int index) override {
        sim::CheckIndex(m_found, index, "LmfTrackerFinder");
        return m_found.at(index);
    }
    LmfPtr<LmfFoundTrackers> Trackers() override {
        return std::make_shared<FoundTrackers>(m_found);
    }
    void Refresh() override {
        m_found.clear();
        for (const auto& tracker : registry().registered) {
            const auto state = tracker->State();
            m_found.append(std::make_shared<sim::TrackerInfo>(state->address, state->name,
                                                              state->serialNumber));
        }
        std::sort(m_found.begin(), m_found.end(),
                  [](const auto& a, const auto& b) { return a->Address() < b->Address(); });
    }

private:
    QList<std::shared_ptr<sim::TrackerInfo>> m_found;
};

bool TakeCreationFailure() {
    const bool fail = registry().failNextCreation;
    registry().failNextCreation = false;
    return fail;
}

} // namespace

LmfPtr<LmfConnection> CreateConnection() {
    if (TakeCreationFailure())
        return nullptr;
    return LmfPtr<LmfConnection>(std::make_shared<Connection>());
}

LmfPtr<LmfTrackerFinder> CreateTrackerFinder() {
    if (TakeCreationFailure())
        return nullptr;
    return LmfPtr<LmfTrackerFinder>(std::make_shared<Finder>());
}

std::shared_ptr<SimTracker> SimTracker::Find(const QString& address) {
    auto& reg = registry();
    if (const auto it = reg.registered.constFind(address); it != reg.registered.constEnd())
        return *it;
    const auto model = SimulatorModel(address);
    if (!model)
        return nullptr;
    auto& tracker = reg.defaults[address.toLower()];
    if (!tracker)
        tracker = std::make_shared<SimTracker>(*model, address);
    return tracker;
}

std::shared_ptr<SimTracker> SimTracker::Register(const QString& address, SimModel model) {
    auto tracker = std::make_shared<SimTracker>(model, address);
    registry().registered.insert(address, tracker);
    return tracker;
}

void SimTracker::ResetAll() {
    registry().registered.clear();
    registry().defaults.clear();
    registry().failNextCreation = false;
}

void SimTracker::FailNextCreation() {
    registry().failNextCreation = true;
}

namespace {

struct ModelTraits {
    IID events;
    const char* product;
    const char* firmware;
    bool scans;
    bool featureScan;
};

ModelTraits Traits(SimModel model) {
    switch (model) {
    case SimModel::AT500:
        return {LmfTrackerEvents::kAt500Iid, "AT500", "1.4", false, false};
    case SimModel::AT9x0:
        return {LmfTrackerEvents::kAt9x0Iid, "AT960", "1.6", false, false};
    case SimModel::AtsL:
        return {LmfTrackerEvents::kAtsLIid, "ATS800", "2.1", true, true};
    case SimModel::Ats600:
        return {LmfTrackerEvents::kAts600Iid, "ATS600", "2.3", true, false};
    }
    return {};
}

} // namespace

SimTracker::SimTracker(SimModel model, QString address) : m_state(std::make_shared<SimState>()) {
    using namespace sim;
    const ModelTraits traits = Traits(model);
    SimState& s = *m_state;
    s.model = model;
    s.address = std::move(address);
    s.productName = QString::fromLatin1(traits.product);
    s.name = s.productName + QStringLiteral(" Simulator");
    s.serialNumber = QStringLiteral("%1-%2").arg(s.productName).arg(700000 + int(model));
    s.firmware = s.expectedFirmware = QString::fromLatin1(traits.firmware);
    s.target.present = true;
    s.target.d = 5.0;

    std::weak_ptr<SimState> w = m_state;
    auto objects = std::make_shared<SimObjects>();
    switch (model) {
    case SimModel::AT500:
        objects->tracker = Make<At500Tracker>(w, traits.events);
        break;
    case SimModel::AT9x0:
        objects->tracker = Make<At9x0Tracker>(w, traits.events);
        break;
    case SimModel::AtsL:
    case SimModel::Ats600:
        objects->tracker = Make<AtsTracker>(w, traits.events);
        break;
    }
    objects->settings = std::make_shared<sim::Settings>(w);
    objects->power = std::make_shared<sim::PowerSource>(w);
    objects->meteo = Make<sim::MeteoStation>(w);
    objects->measurement = Make<sim::Measurement>(w);
    objects->search = Make<sim::TargetSearch>(w);
    objects->targets = Make<sim::Targets>(w);
    objects->triggers = Make<sim::Triggers>(w);
    objects->inclination = Make<sim::InclinationSensor>(w);
    objects->powerLock = std::make_shared<sim::PowerLock>(w);
    objects->face = std::make_shared<sim::Face>(w);
    objects->dialogs = std::make_shared<sim::Dialogs>(w);
    objects->compensations = std::make_shared<sim::Compensations>(w);
    objects->quickRelease = Make<StateFlag>(w, QStringLiteral("Quick Release"), true);

    auto& profiles = objects->measurement->profiles->items;
    profiles.append(Make<StationaryProfile>(w));
    profiles.append(Make<ContinuousTimeProfile>(w));
    profiles.append(Make<ContinuousDistanceProfile>(w));
    profiles.append(Make<CustomTriggerProfile>(w));
    profiles.append(Make<TouchTriggerProfile>(w));
    if (traits.scans) {
        profiles.append(Make<AreaScanProfile>(w));
        profiles.append(Make<LineScanProfile>(w));
        profiles.append(Make<RingScanProfile>(w));
    }
    if (traits.featureScan)
        profiles.append(Make<FeatureScanProfile>(w));
    objects->measurement->profiles->selected = profiles.first();
    s.objects = objects;

    AddReflector(QStringLiteral("RRR 1.5in"), 0.0190500);
    objects->targets->selected = objects->targets->items.first();
}

// The objects handed out stay usable, but their sinks are let go: a sink that
// kept an event's sender would otherwise keep that object, and through it the
// sink, alive for good.
SimTracker::~SimTracker() {
    for (const auto& end : std::exchange(m_state->connectionEnders, {}))
        end();
}

SimModel SimTracker::Model() const {
    return m_state->model;
}
QString SimTracker::Address() const {
    return m_state->address;
}
LmfPtr<LmfTracker> SimTracker::Tracker() const {
    return m_state->objects->tracker;
}
bool SimTracker::IsConnected() const {
    return m_state->connected;
}

void SimTracker::SetIdentity(const QString& name, const QString& serialNumber,
                             const QString& productName) {
    m_state->name = name;
    m_state->serialNumber = serialNumber;
    m_state->productName = productName;
}

void SimTracker::SetFirmware(const QString& installed, const QString& expected, bool compatible) {
    m_state->firmware = installed;
    m_state->expectedFirmware = expected;
    m_state->compatible = compatible;
}

void SimTracker::SetQuickReleaseClosed(bool closed) {
    m_state->quickReleaseClosed = closed;
    m_state->objects->quickRelease->Change(closed);
}

void SimTracker::SetInitialized(bool initialized) {
    m_state->initialized = initialized;
    m_state->objects->measurement->status->conditions->Set(LmfConditionNumber::NotInitialized,
                                                           !initialized);
}

void SimTracker::SetLaserWarmedUp(bool warmedUp) {
    m_state->laserWarmedUp = warmedUp;
    m_state->objects->measurement->status->conditions->Set(LmfConditionNumber::LaserWarmingUp,
                                                           !warmedUp);
}

void SimTracker::SetDuration(const QString& command, quint32 ms) {
    m_state->durations.insert(command, ms);
}

void SimTracker::SetLimits(const QString& setting, double min, double max) {
    m_state->limits.insert(setting, {min, max});
}

void SimTracker::SetLogFilePath(const QString& path) {
    m_state->logFilePath = path;
}

void SimTracker::SetCompensations(const QList<QPair<QString, DATE>>& namesAndDates) {
    auto& list = *m_state->objects->compensations;
    list.items.clear();
    for (const auto& [name, date] : namesAndDates)
        list.items.append(sim::Make<sim::Compensation>(m_state, name, date));
    list.selected = list.items.isEmpty() ? nullptr : list.items.first();
}

void SimTracker::FailNext(const QString& member, SimFailure kind, HRESULT hr, qint32 number) {
    m_state->failures[member].push_back({kind, hr, number});
}

void SimTracker::AnswerNothingNext(const QString& member) {
    m_state->answersNothing.insert(member);
}

void SimTracker::FailNextCompletion(const QString& command, qint32 number) {
    m_state->completionFailures[command].push_back(number);
}

void SimTracker::FailNextQuery(const IID& iid, HRESULT hr) {
    m_state->queryFailures[iid].push_back(hr);
}

void SimTracker::RefuseNextAdvise(const IID& iid) {
    ++m_state->refusedAdvises[iid];
}

void SimTracker::RaiseError(qint32 number) {
    m_state->objects->tracker->RaiseTracker(LmfTrackerEvents::ErrorArrived,
                                            {m_state->objects->tracker->SelfArg(),
                                             sim::Obj(std::make_shared<sim::ErrorObject>(number))});
}

void SimTracker::RaiseWarning(qint32 number) {
    m_state->objects->tracker->RaiseTracker(
        LmfTrackerEvents::WarningArrived, {m_state->objects->tracker->SelfArg(),
                                           sim::Obj(std::make_shared<sim::WarningObject>(number))});
}

void SimTracker::RaiseInformation(const QString& title) {
    m_state->objects->tracker->RaiseTracker(
        LmfTrackerEvents::InformationArrived,
        {m_state->objects->tracker->SelfArg(), sim::Obj(std::make_shared<sim::InformationObject>(
                                                   SimErrorText{title, title, QString()}))});
}

void SimTracker::CloseCameraDialog() {
    m_state->objects->dialogs->camera->Closed();
}

void SimTracker::RaiseEvent(const LmfPtr<LmfUnknown>& source, const IID& iid, int dispid,
                            const EventArgs& args) {
    auto* node = dynamic_cast<sim::Source*>(source.get());
    if (!node)
        throw LmfComError(E_INVALIDARG, QStringLiteral("SimTracker"),
                          QStringLiteral("Not an event source of the simulator."));
    node->Raise(iid, dispid, args);
}

QStringList SimTracker::Log() const {
    return m_state->log;
}
QList<qint32> SimTracker::UnitWrites() const {
    return m_state->unitWrites;
}

void SimTracker::ClearLog() {
    m_state->log.clear();
    m_state->unitWrites.clear();
}

void SimTracker::SetRecording(bool on) {
    m_state->recording = on;
}

} // namespace lmf
