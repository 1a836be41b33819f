#pragma once
// The simulated scanner service behind the client kit: one per process,
// started by a test or the demo. It keeps the service's and the scanner's
// states, answers the clients' requests by its settings and sends every
// answer and report through the clients' event loops. A request it is told
// to refuse answers that code; an answer it is told to withhold never comes.
#include "vendor/rds/rdsclient.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace Ruvav::Rds::Sim {

using namespace Ruvav::Rds::Api;

class Service {
public:
    // Starts a fresh service in place of the one running; Stop ends it, after
    // which requests answer RDSRC_SERVER_NOT_AVAILABLE.
    static std::shared_ptr<Service> Start();
    static void Stop();
    static std::shared_ptr<Service> Current();

    // ---- What the service is and answers ---------------------------------

    // The state reported when a client initialises and when it connects.
    int serviceState = 20;
    // Connecting to a tracker succeeds only when set up for it.
    bool configuredForTracker = true;
    // The scanner state reported once connected (0: no scanner).
    int scannerStateOnConnect = kScannerConnected;
    // Disconnecting reports the scanner gone (state 0).
    bool confirmsDisconnect = true;
    // The version answer; empty: none comes.
    QString versionText = QStringLiteral("6.2");
    ValueType versionType = ValueType::WideText;
    // Measurement status answer: its code and state; withheld when clear.
    bool answersMeasurementStatus = true;
    int measurementStatusCode = RDSRC_OK;
    int measurementStatusState = 2;
    bool answersPositionToTarget = true;
    int positionToTargetCode = RDSRC_OK;
    bool answersSetProfile = true;
    int setProfileCode = RDSRC_OK;
    QStringList profiles;
    // The pose the prism-position request answers with.
    PoseRecord prismPose;
    bool powerLock = false;
    QList<Wrtl::Box> wrtlBoxes;
    int wrtlGetBoxCode = RDSRC_OK;
    int wrtlSetChannelCode = RDSRC_OK;
    // Request name -> the code it answers instead of 0 ("Connect",
    // "PositionToTarget", "RegisterWrtlObserver", ...).
    QHash<QString, int> refusals;
    // Told of every request as it arrives, with its logged line.
    std::function<void(const QString&)> onRequest;

    // Every request received, one line each ("Connect 4 0 3 10.0.0.5").
    QStringList Log() const { return m_log; }
    void ClearLog() { m_log.clear(); }
    // The measurement the scanner runs (start and stop requests).
    bool Measuring() const { return m_measuring; }
    QString ActiveProfile() const { return m_activeProfile; }

    // ---- Reports to every initialised client -----------------------------

    void ReportServiceStatus(int serviceState, int scannerState);
    void ReportMeasurementState(int state, const MeasurementStateRecord& record);
    void ReportPose(const PoseRecord& pose);
    void ReportStatusPose(const PoseRecord& pose);
    void ReportPointChunk(int count, const QByteArray& records);
    void ReportScannerButton(const ScannerButtonRecord& record);
    void ReportResult(int resultId, int code, const QByteArray& chunk);
    void ReportWrtlBoxes();

    // Records as the service writes them: 36-byte points (millimetres) and
    // result chunks with their type word and the value at byte 48.
    static QByteArray PointRecords(const std::vector<std::array<double, 3>>& points);
    static QByteArray ResultChunk(ValueType type, const QByteArray& value);
    static QByteArray WideText(const QString& text);

    // ---- The client's side ------------------------------------------------

    void Attach(Client* client);
    void Detach(Client* client);
    // The request logged; the refusal told for it, else 0.
    int Receive(const QString& name, const QString& arguments = QString());
    int Connect(Client& client, const QString& address);
    int Disconnect(Client& client);
    int RequestResult(Client& client, int resultId);
    int RequestMeasurementStatus(Client& client);
    int PositionToTarget(Client& client);
    int RequestScanningProfiles(Client& client);
    int SetScanningProfile(Client& client, const QString& name);
    int RequestPrismPosition(Client& client);
    int SetMeasuring(bool on);
    int SetPowerLock(bool on);
    int SetWrtlChannel(Client& client, int channel);
    int RequestWrtlBox(Client& client);

private:
    void ToAll(const std::function<void(Client&)>& call);

    QList<Client*> m_clients;
    QStringList m_log;
    bool m_measuring = false;
    QString m_activeProfile;
};

} // namespace Ruvav::Rds::Sim
