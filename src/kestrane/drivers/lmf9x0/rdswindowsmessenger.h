#pragma once
// The AT960/930 driver's link to a line scanner through the scanner
// service: a hidden window that runs the scan hand-off timer, and the
// service's client, whose callbacks turn the scanner's states, poses and
// points into the driver's reflector, position updates and clouds.
#include "framework/messenger.h"
#include "kestrane/base/tkrdata.h"
#include "ulvo/transform.h"
#include "vendor/rds/rdsclient.h"

#include <QString>
#include <array>

class RuvavLMFLowLevel;

class RDSWindowsMessenger : public MessengerWindow,
                            public Ruvav::Rds::Api::Client,
                            public Ruvav::Rds::Api::Wrtl::IObserver {
    Q_OBJECT
public:
    static constexpr UINT_PTR kScanTimer = 1036;
    // How long the requests with an answer wait for it, and the version
    // request's fixed pause.
    static constexpr quint32 kAnswerWaitMs = 6000;
    static constexpr quint32 kProfileWaitMs = 3000;
    static constexpr double kVersionPause = 0.5; // seconds
    static constexpr double kAnswerStep = 0.1;   // seconds

    explicit RDSWindowsMessenger(RuvavLMFLowLevel* driver);

    // The text of an RDS return code (through the language object); empty
    // for 0 and for codes the service does not define.
    static QString ReturnCodeText(int code);
    // Context + the code's text on the driver's status line and as a
    // one-line report.
    void ReportRdsError(int code, const QString& context);

    bool CreateMessengerWindow();
    bool ConnectToTracker(const QString& address);
    void Disconnect();
    // The number before the first "." of the version text; -1 without an
    // answer within the pause or when that is no number.
    int GetRdsMajorVersion();
    bool GetMeasurementStatus();
    // xyz in metres in the host's frame.
    bool PositionToTarget(const Vector& xyz);
    bool GetScanningProfiles();
    bool SetScanningProfile(const QString& name);
    bool GetPrismPosition();
    bool StartMeasurement();
    bool StopMeasurement();
    bool SetPowerLock(bool on);
    bool SetWrtlChannel(int channel);
    void GetWrtlStatusAndChannel(bool& present, int& channel) const;
    void GetProbeFaceInfo(long& faces, long& faceIndex, QString& name) const;

    // The scan hand-off's period: the driver's in whole milliseconds.
    UINT ScanTimerPeriodMs() const;
    void OnTimer(UINT_PTR id) override;

    // ---- The client's callbacks -------------------------------------------

    void OnPointSummary(const Ruvav::Rds::Api::PointSummary& summary) override;
    void OnReserved1() override;
    void OnServiceStatus(int serviceState, int scannerState) override;
    void OnMeasurementState(int state,
                            const Ruvav::Rds::Api::MeasurementStateRecord& record) override;
    void OnToolStatus(int status) override;
    void OnPose(const Ruvav::Rds::Api::PoseRecord& pose) override;
    void OnMeasurementStatusAnswer(int code, int state) override;
    void OnScanningProfiles(int code, const QStringList& profiles) override;
    void OnSetProfileAnswer(int code) override;
    void OnPositionToTargetAnswer(int code) override;
    void OnPointChunk(int count, const QByteArray& records) override;
    void OnReserved2() override;
    void OnScannerButton(const Ruvav::Rds::Api::ScannerButtonRecord& record) override;
    void OnStatusPose(const Ruvav::Rds::Api::PoseRecord& pose) override;
    void OnResultChunk(int resultId, int code, const QByteArray& chunk) override;
    void OnWrtlBoxes(const QList<Ruvav::Rds::Api::Wrtl::Box>& boxes) override;
    void OnWrtlSetChannelAnswer(int code) override;
    void OnWrtlGetBoxAnswer(int code, const Ruvav::Rds::Api::Wrtl::Box& box) override;

    // ---- Fields, in their documented order --------------------------------

    bool windowCreated = false;
    QString rdsVersion;
    bool serviceBusy = true;
    std::array<quint8, 3> probeStatus{};
    int poseReceived = 0;
    bool scanning = false;
    bool wrtlBoxPresent = false;
    int wrtlChannel = -1;
    int poseCounter = 0;
    int poseDecimation = 10;
    Transform poseTransform;
    TkrData scannerPosition;
    Transform recordRotation;
    Transform frameRotation;
    int measurementState = -1;
    QString probeName;
    long probeFaceCount = 1;
    long probeFaceIndex = 0;
    bool positionToTargetWaiting = false;
    bool positionToTargetResult = false;
    bool measurementStatusWaiting = false;
    bool measurementStatusResult = false;
    bool setProfileWaiting = false;
    bool setProfileResult = false;

private:
    // A request's code: 0 true, else reported under the context and false.
    bool Checked(int code, const char* context);
    // After an accepted request: waits in 0.1 s steps until the answer
    // clears the flag (true) or `ms` have passed (false).
    bool WaitForAnswer(bool& waiting, quint32 ms);
    // A request with an answer: checked, then waited for; the answer's
    // result, false when refused or unanswered.
    bool AskAndWait(int code, const char* context, bool& waiting, bool& result, quint32 ms);
    // The throttled position update of both pose callbacks.
    void CountPose(const Ruvav::Rds::Api::PoseRecord& pose);
    // A pose whose position or rotation is not finite: logged, and its
    // values are not taken.
    bool PoseRefused(const Ruvav::Rds::Api::PoseRecord& pose);
    // The pose's position and rotation as range, angles and orientation.
    TkrData PoseObservation(const Ruvav::Rds::Api::PoseRecord& pose);
    void UpdateActiveProbe(int state, const Ruvav::Rds::Api::MeasurementStateRecord& record);

    RuvavLMFLowLevel* m_pDriver;
};
