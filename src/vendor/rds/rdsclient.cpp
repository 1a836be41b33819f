#include "vendor/rds/rdsclient.h"

#include "vendor/rds/rdsservice.h"

#include <QMetaObject>
#include <QPointer>

namespace Ruvav::Rds::Api {

using Sim::Service;

void IInternalErrorHandler::OnInternalError(int, const QString&) {}

Client::Client() : m_context(std::make_unique<QObject>()) {}

Client::~Client() {
    if (const auto service = Service::Current())
        service->Detach(this);
}

void Client::Post(std::function<void(Client&)> call) {
    // The context goes with the client, and a queued call whose context is
    // gone is dropped.
    QPointer<QObject> context = m_context.get();
    QMetaObject::invokeMethod(
        m_context.get(),
        [this, context, call = std::move(call)] {
            if (context)
                call(*this);
        },
        Qt::QueuedConnection);
}

int Client::RegisterWrtlObserver(Wrtl::IObserver* observer) {
    const auto service = Service::Current();
    if (!service)
        return RDSRC_SERVER_NOT_AVAILABLE;
    if (const int code = service->Receive(QStringLiteral("RegisterWrtlObserver")))
        return code;
    m_observer = observer;
    return RDSRC_OK;
}

int Client::Initialize(int mode, void*, int flags, bool callbacksOnEventLoop) {
    const auto service = Service::Current();
    if (!service)
        return RDSRC_SERVER_NOT_AVAILABLE;
    const int code = service->Receive(
        QStringLiteral("Initialize"),
        QStringLiteral("%1 %2 %3").arg(mode).arg(flags).arg(callbacksOnEventLoop ? 1 : 0));
    if (code != RDSRC_OK)
        return code;
    m_initialized = true;
    service->Attach(this);
    return RDSRC_OK;
}

namespace {

// A request of an initialised client: logged by the service, refused with
// the code it was told, else carried out.
int Run(bool initialized, const QString& name, const QString& arguments,
        const std::function<int(Service&)>& act) {
    const auto service = Service::Current();
    if (!service)
        return RDSRC_SERVER_NOT_AVAILABLE;
    if (!initialized)
        return RDSRC_NOT_INITIALIZED;
    if (const int code = service->Receive(name, arguments))
        return code;
    return act(*service);
}

} // namespace

int Client::Connect(int kind, int port, int protocol, const QString& address) {
    return Run(m_initialized, QStringLiteral("Connect"),
               QStringLiteral("%1 %2 %3 %4").arg(kind).arg(port).arg(protocol).arg(address),
               [&](Service& s) { return s.Connect(*this, address); });
}

int Client::Disconnect() {
    return Run(m_initialized, QStringLiteral("Disconnect"), QString(),
               [&](Service& s) { return s.Disconnect(*this); });
}

int Client::RequestResult(int resultId) {
    return Run(m_initialized, QStringLiteral("RequestResult"), QString::number(resultId),
               [&](Service& s) { return s.RequestResult(*this, resultId); });
}

int Client::RequestMeasurementStatus() {
    return Run(m_initialized, QStringLiteral("RequestMeasurementStatus"), QString(),
               [&](Service& s) { return s.RequestMeasurementStatus(*this); });
}

int Client::PositionToTarget(double x, double y, double z, const QString& targetName) {
    return Run(m_initialized, QStringLiteral("PositionToTarget"),
               QStringLiteral("%1 %2 %3 '%4'").arg(x).arg(y).arg(z).arg(targetName),
               [&](Service& s) { return s.PositionToTarget(*this); });
}

int Client::RequestScanningProfiles() {
    return Run(m_initialized, QStringLiteral("RequestScanningProfiles"), QString(),
               [&](Service& s) { return s.RequestScanningProfiles(*this); });
}

int Client::SetScanningProfile(const QString& name) {
    return Run(m_initialized, QStringLiteral("SetScanningProfile"),
               QLatin1Char('\'') + name + QLatin1Char('\''),
               [&](Service& s) { return s.SetScanningProfile(*this, name); });
}

int Client::RequestPrismPosition() {
    return Run(m_initialized, QStringLiteral("RequestPrismPosition"), QString(),
               [&](Service& s) { return s.RequestPrismPosition(*this); });
}

int Client::StartMeasurement() {
    return Run(m_initialized, QStringLiteral("StartMeasurement"), QString(),
               [](Service& s) { return s.SetMeasuring(true); });
}

int Client::StopMeasurement() {
    return Run(m_initialized, QStringLiteral("StopMeasurement"), QString(),
               [](Service& s) { return s.SetMeasuring(false); });
}

int Client::SetPowerLock(bool on) {
    return Run(m_initialized, QStringLiteral("SetPowerLock"), QString::number(on ? 1 : 0),
               [on](Service& s) { return s.SetPowerLock(on); });
}

int Client::SetWrtlChannel(int channel, int mode) {
    return Run(m_initialized, QStringLiteral("SetWrtlChannel"),
               QStringLiteral("%1 %2").arg(channel).arg(mode),
               [&](Service& s) { return s.SetWrtlChannel(*this, channel); });
}

int Client::RequestWrtlBox() {
    return Run(m_initialized, QStringLiteral("RequestWrtlBox"), QString(),
               [&](Service& s) { return s.RequestWrtlBox(*this); });
}

void Client::OnPointSummary(const PointSummary&) {}
void Client::OnReserved1() {}
void Client::OnServiceStatus(int, int) {}
void Client::OnMeasurementState(int, const MeasurementStateRecord&) {}
void Client::OnToolStatus(int) {}
void Client::OnPose(const PoseRecord&) {}
void Client::OnMeasurementStatusAnswer(int, int) {}
void Client::OnScanningProfiles(int, const QStringList&) {}
void Client::OnSetProfileAnswer(int) {}
void Client::OnPositionToTargetAnswer(int) {}
void Client::OnPointChunk(int, const QByteArray&) {}
void Client::OnReserved2() {}
void Client::OnScannerButton(const ScannerButtonRecord&) {}
void Client::OnStatusPose(const PoseRecord&) {}
void Client::OnResultChunk(int, int, const QByteArray&) {}

} // namespace Ruvav::Rds::Api
