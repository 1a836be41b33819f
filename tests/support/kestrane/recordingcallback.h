#pragma once
// A driver callback for tests: records every report by name with its
// arguments as text, and answers the questions a driver asks from fields
// the test sets.
#include "kestrane/base/tkrdataset.h"
#include "kestrane/core/trackerllcallback.h"

#include <QString>
#include <QStringList>
#include <functional>

class RecordingCallBack : public TrackerLLCallBack {
public:
    struct Call {
        QString name;
        QStringList args;
    };

    // The calls of the operation, in order.
    QList<Call> CallsOf(const QString& name) const {
        QList<Call> found;
        for (const Call& call : calls) {
            if (call.name == name)
                found.append(call);
        }
        return found;
    }
    int Count(const QString& name) const { return int(CallsOf(name).size()); }
    // The first argument of each call of the operation, in order.
    QStringList FirstArgsOf(const QString& name) const {
        QStringList args;
        for (const Call& call : CallsOf(name))
            args.append(call.args.first());
        return args;
    }
    // The report lines of each report, joined by '|'.
    QStringList ReportLines() const {
        QStringList lines;
        for (const Call& call : CallsOf(QStringLiteral("OnReportDataAvailable")))
            lines.append(call.args.join(QString()));
        return lines;
    }
    QStringList Names() const {
        QStringList names;
        for (const Call& call : calls)
            names.append(call.name);
        return names;
    }

    QList<Call> calls;
    bool checkTrackerTypeAnswer = true;
    bool admSearchLockAnswer = true;
    // When set, restarts the tracker as the tracker service would and
    // answers whether that succeeded; unset, the restart fails.
    std::function<bool()> restartTracker;
    bool measuringAnswer = false;
    // Whether a running process shows the driver's status texts.
    bool statusTextShown = true;
    int trackerType = 5;
    int userInteractionMode = 0;
    double rmsWarning = 0.0;
    double rmsOut = 0.0;
    bool rmsDontUse = false;
    std::int64_t dataReadyCount = -1;
    Vector lastPosUpdate;

    bool CheckTrackerType(int& code) override {
        Record("CheckTrackerType", {Arg(code)});
        return checkTrackerTypeAnswer;
    }

    void Stop(const bool& flag) override { Record("Stop", {Arg(flag)}); }

    bool OnDataReady(TkrDataSet& points) override {
        Record("OnDataReady", {Arg(points)});
        dataReadyCount = points.GetSize();
        return true;
    }

    void OnPosUpdate(const TkrData& data, bool a, bool b) override {
        Record("OnPosUpdate", {Arg(data), Arg(a), Arg(b)});
        lastPosUpdate = data.dhv;
    }

    void OnMeasurementForVX(const Vector& dhv, const Transform& frame, int& kind) override {
        Record("OnMeasurementForVX", {Arg(dhv), Arg(frame), Arg(kind)});
    }

    void OnMeasurementsForVX(TkrDataSet& points, int kind) override {
        Record("OnMeasurementsForVX", {Arg(points), Arg(kind)});
    }

    void OnMeasurementLineForVX(Vector& start, Vector& end) override {
        Record("OnMeasurementLineForVX", {Arg(start), Arg(end)});
    }

    void OnScannerMeasurementForVX(VXIPCloud& cloud, bool advanceGroup) override {
        Record("OnScannerMeasurementForVX", {Arg(cloud), Arg(advanceGroup)});
    }

    void OnLineScannerMeasurementForVX(VXIPScanStripeCloud& stripes, bool advanceGroup) override {
        Record("OnLineScannerMeasurementForVX", {Arg(stripes), Arg(advanceGroup)});
    }

    void OnLineScannerMeasurementE57ForVX(VXIPScanStripeCloudE57& stripes,
                                          bool advanceGroup) override {
        Record("OnLineScannerMeasurementE57ForVX", {Arg(stripes), Arg(advanceGroup)});
    }

    void OnLineForVX(Vector& start, Vector& end, unsigned char kind, QString& name,
                     QStringList& notes) override {
        Record("OnLineForVX", {Arg(start), Arg(end), Arg(kind), Arg(name), Arg(notes)});
    }

    void OnCircleForVX(Transform& frame, double radius, double arcAngle, QString& name,
                       QStringList& notes) override {
        Record("OnCircleForVX", {Arg(frame), Arg(radius), Arg(arcAngle), Arg(name), Arg(notes)});
    }

    void OnSphereForVX(Vector& centre, double radius, QString& name, QStringList& notes) override {
        Record("OnSphereForVX", {Arg(centre), Arg(radius), Arg(name), Arg(notes)});
    }

    void OnSlotForVX(Transform& frame, double firstLength, double secondLength, int kind,
                     QString& name, QStringList& notes) override {
        Record("OnSlotForVX",
               {Arg(frame), Arg(firstLength), Arg(secondLength), Arg(kind), Arg(name), Arg(notes)});
    }

    void OnCylinderForVX(Vector& axisPoint, Vector& axisDirection, double radius, QString& name,
                         QStringList& notes) override {
        Record("OnCylinderForVX",
               {Arg(axisPoint), Arg(axisDirection), Arg(radius), Arg(name), Arg(notes)});
    }

    void OnPlaneForVX(Transform& frame, CObArray& points, QString& name,
                      QStringList& notes) override {
        Record("OnPlaneForVX", {Arg(frame), Arg(points), Arg(name), Arg(notes)});
    }

    void OnImage(VXIPImage& image) override { Record("OnImage", {Arg(image)}); }

    void ToggleUpdateVXWhenNotMeasuring() override { Record("ToggleUpdateVXWhenNotMeasuring", {}); }

    void OnPowerLockStatusChanged() override { Record("OnPowerLockStatusChanged", {}); }

    void SetCheckStatusTimer(const int& ms) override { Record("SetCheckStatusTimer", {Arg(ms)}); }

    void KillCheckStatusTimer() override { Record("KillCheckStatusTimer", {}); }

    void OnBeamValidIFMDistance() override { Record("OnBeamValidIFMDistance", {}); }

    void OnBeamValidADMDistance() override { Record("OnBeamValidADMDistance", {}); }

    void OnBeamOnRetro() override { Record("OnBeamOnRetro", {}); }

    void OnBeamBroken() override { Record("OnBeamBroken", {}); }

    void On6DStatusChange(bool is6D) override { Record("On6DStatusChange", {Arg(is6D)}); }

    void OnTargetMismatch() override { Record("OnTargetMismatch", {}); }

    void AbortProcessDelayed() override { Record("AbortProcessDelayed", {}); }

    bool AbortProcess() override {
        Record("AbortProcess", {});
        return true;
    }

    void OnBatteryStatus(const double& sensorLevel, const double& controllerLevel) override {
        Record("OnBatteryStatus", {Arg(sensorLevel), Arg(controllerLevel)});
    }

    void SetPromptText(const QString& text) override { Record("SetPromptText", {Arg(text)}); }

    bool SetStatusText(const QString& text) override {
        Record("SetStatusText", {Arg(text)});
        return statusTextShown;
    }

    bool SetProgress(int position, int range) override {
        Record("SetProgress", {Arg(position), Arg(range)});
        return true;
    }

    void SetBufferText(const QString& text) override { Record("SetBufferText", {Arg(text)}); }

    void SetBufferProgress(int position, int range) override {
        Record("SetBufferProgress", {Arg(position), Arg(range)});
    }

    void BeepUser(const int& kind) override { Record("BeepUser", {Arg(kind)}); }

    void SetRMSMonitorReading(const double& out, const double& warning, bool dontUse) override {
        Record("SetRMSMonitorReading", {Arg(out), Arg(warning), Arg(dontUse)});
    }

    void GetRMSMonitorThresholds(double& warning, double& out, bool& dontUse) override {
        Record("GetRMSMonitorThresholds", {Arg(warning), Arg(out), Arg(dontUse)});
        warning = rmsWarning;
        out = rmsOut;
        dontUse = rmsDontUse;
    }

    void OnSetVXIRCBeamStateWaiting() override { Record("OnSetVXIRCBeamStateWaiting", {}); }

    void UpdateVXIRCStatusErrorMsg(const QString& message, bool isError) override {
        Record("UpdateVXIRCStatusErrorMsg", {Arg(message), Arg(isError)});
    }

    void UpdateVXIRCLevelCompStatus(bool on) override {
        Record("UpdateVXIRCLevelCompStatus", {Arg(on)});
    }

    void UpdateVXIRCStatusFlag(bool value, int index) override {
        Record("UpdateVXIRCStatusFlag", {Arg(value), Arg(index)});
    }

    int LockContainer(bool incrementGroup) override {
        Record("LockContainer", {Arg(incrementGroup)});
        return 0;
    }

    int UnLockContainer() override {
        Record("UnLockContainer", {});
        return 0;
    }

    void UpdateVXIRCStatus() override { Record("UpdateVXIRCStatus", {}); }

    void SendUnsolicitedMeasurementNotificationToVXIRC(bool measuring) override {
        Record("SendUnsolicitedMeasurementNotificationToVXIRC", {Arg(measuring)});
    }

    void SetBeamBreakBehavior(int behavior) override {
        Record("SetBeamBreakBehavior", {Arg(behavior)});
    }

    void SetTrafficLightRed() override { Record("SetTrafficLightRed", {}); }

    void SetTrafficLightYellow() override { Record("SetTrafficLightYellow", {}); }

    void SetTrafficLightIFM() override { Record("SetTrafficLightIFM", {}); }

    void SetTrafficLightADM() override { Record("SetTrafficLightADM", {}); }

    void ResetStatusPollCount() override { Record("ResetStatusPollCount", {}); }

    void SetWeatherSourceLight() override { Record("SetWeatherSourceLight", {}); }

    bool RestartTracker() override {
        Record("RestartTracker", {});
        return restartTracker && restartTracker();
    }

    bool GoHome(double homeArgument) override {
        Record("GoHome", {Arg(homeArgument)});
        return true;
    }

    bool ADMSearchLock(double radius, double seedDistance, int timeOut) override {
        Record("ADMSearchLock", {Arg(radius), Arg(seedDistance), Arg(timeOut)});
        return admSearchLockAnswer;
    }

    bool WaitForProcessDoneOrUserStop(bool* flag, const QString& title, const QString& prompt,
                                      const QString& status, bool showMeasuring) override {
        Record("WaitForProcessDoneOrUserStop",
               {Arg(flag), Arg(title), Arg(prompt), Arg(status), Arg(showMeasuring)});
        return true;
    }

    int GetTrackerType() override {
        Record("GetTrackerType", {});
        return trackerType;
    }

    Transform GetTkrToWorld() override {
        Record("GetTkrToWorld", {});
        return Transform();
    }

    bool IsAreaScanAcquisition() override {
        Record("IsAreaScanAcquisition", {});
        return false;
    }

    bool IsLineScanAcquisition() override {
        Record("IsLineScanAcquisition", {});
        return false;
    }

    bool IsOtherScanAcquisition() override {
        Record("IsOtherScanAcquisition", {});
        return false;
    }

    QString GetWorkingDirectory() override {
        Record("GetWorkingDirectory", {});
        return QStringLiteral("/work");
    }

    void OnSaveSettings() override { Record("OnSaveSettings", {}); }

    QString GetAName(const QString& prompt) override {
        Record("GetAName", {Arg(prompt)});
        return QString();
    }

    bool IsSendMeasWithUpdateSet() override {
        Record("IsSendMeasWithUpdateSet", {});
        return false;
    }

    bool IsRunWithoutHardwareSet() override {
        Record("IsRunWithoutHardwareSet", {});
        return false;
    }

    int GetUserInteractionMode() override {
        Record("GetUserInteractionMode", {});
        return userInteractionMode;
    }

    Vector GetClosureBaseline() override {
        Record("GetClosureBaseline", {});
        return Vector();
    }

    void Remove6DTargetModel() override { Record("Remove6DTargetModel", {}); }

    bool IsTrackerMeasuring() override {
        Record("IsTrackerMeasuring", {});
        return measuringAnswer;
    }

    void Program4ButtonRemote(const QString& program) override {
        Record("Program4ButtonRemote", {Arg(program)});
    }

    void ProgramRuvavScannerButtons(const QString& program) override {
        Record("ProgramRuvavScannerButtons", {Arg(program)});
    }

    void ProgramAPIButton(const QString& program) override {
        Record("ProgramAPIButton", {Arg(program)});
    }

    void OnReportDataAvailable(const QStringList& lines) override {
        Record("OnReportDataAvailable", {Arg(lines)});
    }

    bool SelectMeasureProfileByName(const QString& profileName, QString& message) override {
        Record("SelectMeasureProfileByName", {Arg(profileName), Arg(message)});
        return false;
    }

    bool RemoveMeasureProfileByName(const QString& profileName, QString& message) override {
        Record("RemoveMeasureProfileByName", {Arg(profileName), Arg(message)});
        return false;
    }

    bool SetMeasProfileQuickSelectFromName(const QString& profileName, const int& index) override {
        Record("SetMeasProfileQuickSelectFromName", {Arg(profileName), Arg(index)});
        return false;
    }

    bool GetPtUsingVXIPParamsAndSendToVX() override {
        Record("GetPtUsingVXIPParamsAndSendToVX", {});
        return false;
    }

    bool PauseProcessAndWaitForStable() override {
        Record("PauseProcessAndWaitForStable", {});
        return false;
    }

    void ResumeActiveProcess() override { Record("ResumeActiveProcess", {}); }

    bool GetCurrentScanRegions(ScanRegions& regions) override {
        Record("GetCurrentScanRegions", {Arg(regions)});
        return false;
    }

    bool SetCurrentScanRegions(const ScanRegions& regions) override {
        Record("SetCurrentScanRegions", {Arg(regions)});
        return false;
    }

    bool GetCurrentScanLines(ScanPolyLines& lines) override {
        Record("GetCurrentScanLines", {Arg(lines)});
        return false;
    }

    bool SetCurrentScanLines(const ScanPolyLines& lines) override {
        Record("SetCurrentScanLines", {Arg(lines)});
        return false;
    }

    void SetLevelCompButtonStatus(bool on, bool enabled) override {
        Record("SetLevelCompButtonStatus", {Arg(on), Arg(enabled)});
    }

    void OnAutomationData(const TkrData& data) override { Record("OnAutomationData", {Arg(data)}); }

    void OnTriggerButtonPressed() override { Record("OnTriggerButtonPressed", {}); }

    void OnTriggerButton1Pressed() override { Record("OnTriggerButton1Pressed", {}); }

    void OnTriggerButton2Pressed() override { Record("OnTriggerButton2Pressed", {}); }

    void OnTriggerButton3Pressed() override { Record("OnTriggerButton3Pressed", {}); }

    void OnTriggerButton4Pressed() override { Record("OnTriggerButton4Pressed", {}); }

    void OnRuvavScannerButton1Pressed() override { Record("OnRuvavScannerButton1Pressed", {}); }

    void OnRuvavScannerButton2Pressed() override { Record("OnRuvavScannerButton2Pressed", {}); }

    void OnRuvavScannerButton3Pressed() override { Record("OnRuvavScannerButton3Pressed", {}); }

    void OnRuvavScannerButton4Pressed() override { Record("OnRuvavScannerButton4Pressed", {}); }

    void OnAPIButtonEvent1() override { Record("OnAPIButtonEvent1", {}); }

    void OnAPIButtonEvent2() override { Record("OnAPIButtonEvent2", {}); }

    void OnAPIButtonEvent3() override { Record("OnAPIButtonEvent3", {}); }

    void OnMfcrRetrosReloaded(QStringList& reflectorNames) override {
        Record("OnMfcrRetrosReloaded", {Arg(reflectorNames)});
    }

    void SetActiveReflectorAndTargetInUI(const QString& reflectorName,
                                         const QString& targetName) override {
        Record("SetActiveReflectorAndTargetInUI", {Arg(reflectorName), Arg(targetName)});
    }

    void SetActiveTargetToMatchActiveReflector(bool flag) override {
        Record("SetActiveTargetToMatchActiveReflector", {Arg(flag)});
    }

    void SetWeatherFromSource() override { Record("SetWeatherFromSource", {}); }

    void SetGetWeatherTimer(const int& ms) override { Record("SetGetWeatherTimer", {Arg(ms)}); }

    void KillGetWeatherTimer() override { Record("KillGetWeatherTimer", {}); }

    bool SpareEntry() override {
        Record("SpareEntry", {});
        return false;
    }

    void UpdateTrackingStatus() override { Record("UpdateTrackingStatus", {}); }

    void OnScanEnded() override { Record("OnScanEnded", {}); }

private:
    static QString Arg(bool value) {
        return value ? QStringLiteral("true") : QStringLiteral("false");
    }
    static QString Arg(int value) { return QString::number(value); }
    static QString Arg(unsigned char value) { return QString::number(value); }
    static QString Arg(double value) { return QString::number(value); }
    static QString Arg(const QString& value) { return value; }
    static QString Arg(const QStringList& value) { return value.join(QLatin1Char('|')); }
    static QString Arg(const Vector& value) {
        return QStringLiteral("(%1,%2,%3)").arg(value.x).arg(value.y).arg(value.z);
    }
    template <class T> static QString Arg(const T&) { return QStringLiteral("..."); }
    template <class T> static QString Arg(T*) { return QStringLiteral("*"); }

    void Record(const QString& name, const QStringList& args) { calls.append({name, args}); }
};
