/*
 * Turns calls on a messenger interface into entries a test can inspect. Each override passes its
 * own name and its arguments, in parameter order, to Record before it does anything else.
 * Overrides that return something then take the result from one of three places: a shared answer
 * field, Answer looked up by the method's name, or a fixed string. Some that receive non-const
 * references also hand those objects to Mark, after the entry has been made. The order matters,
 * because Arg has to see the caller's values before Mark is given the same objects.
 */
#pragma once
// A program messenger for the wrapper's tests: records every report with its
// arguments and answers its questions from the recorder's fields.
#include "kestrane/core/ubmessenger.h"
#include "support/kestrane/recorder.h"

// The two bases split the work: UBMessenger supplies the virtual methods that code under test
// calls, and Recorder supplies what a test reads and sets. One object therefore serves as both
// collaborator and log. The names are plain string literals, so the compiler does not tie them to
// the methods: renaming an override means changing its literal too, and the one given to Answer
// where there is one.
class RecordingMessenger : public UBMessenger, public recording::Recorder {
public:
    // Returns the same transformAnswer as GetTkrToWorld. A test can tell the two calls apart by
    // the recorded name, but not by the value returned.
    Transform GetTkrToWorking() override {
        Record(QStringLiteral("GetTkrToWorking"), {});
        return transformAnswer;
    }
    Transform GetTkrToWorld() override {
        Record(QStringLiteral("GetTkrToWorld"), {});
        return transformAnswer;
    }
    // intAnswer is shared with LockContainer and UnLockContainer. If a test sets it to 3, all
    // three return 3 until it is changed.
    int GetUserInteractionMode() override {
        Record(QStringLiteral("GetUserInteractionMode"), {});
        return intAnswer;
    }
    void StopVXMeasurement() override { Record(QStringLiteral("StopVXMeasurement"), {}); }
    // The data is passed through Arg while the caller's reference is still valid, so the entry is
    // built during the call and not afterwards.
    void OnAutomationData(const TkrData& data) override {
        Record(QStringLiteral("OnAutomationData"), {recording::Arg(data)});
    }
    // The button without a number has an entry name of its own, distinct from buttons 1 to 4.
    // Pressing button 1 records only OnTriggerButton1Pressed, and nothing here forwards one button
    // event to another.
    void OnTriggerButtonPressed() override { Record(QStringLiteral("OnTriggerButtonPressed"), {}); }
    void OnTriggerButton1Pressed() override {
        Record(QStringLiteral("OnTriggerButton1Pressed"), {});
    }
    void OnTriggerButton2Pressed() override {
        Record(QStringLiteral("OnTriggerButton2Pressed"), {});
    }
    void OnTriggerButton3Pressed() override {
        Record(QStringLiteral("OnTriggerButton3Pressed"), {});
    }
    void OnTriggerButton4Pressed() override {
        Record(QStringLiteral("OnTriggerButton4Pressed"), {});
    }
    // The scanner buttons record under their own names, so button 1 here is never confused with
    // trigger button 1 or API button event 1.
    void OnRuvavScannerButton1Pressed() override {
        Record(QStringLiteral("OnRuvavScannerButton1Pressed"), {});
    }
    void OnRuvavScannerButton2Pressed() override {
        Record(QStringLiteral("OnRuvavScannerButton2Pressed"), {});
    }
    void OnRuvavScannerButton3Pressed() override {
        Record(QStringLiteral("OnRuvavScannerButton3Pressed"), {});
    }
    void OnRuvavScannerButton4Pressed() override {
        Record(QStringLiteral("OnRuvavScannerButton4Pressed"), {});
    }
    void OnAPIButtonEvent1() override { Record(QStringLiteral("OnAPIButtonEvent1"), {}); }
    void OnAPIButtonEvent2() override { Record(QStringLiteral("OnAPIButtonEvent2"), {}); }
    void OnAPIButtonEvent3() override { Record(QStringLiteral("OnAPIButtonEvent3"), {}); }
    // The list arrives by non-const reference, so the callee may alter the caller's own object.
    // That is why it goes to Mark as well as to Record.
    void OnMfcrRetrosReloaded(QStringList& reflectorNames) override {
        Record(QStringLiteral("OnMfcrRetrosReloaded"), {recording::Arg(reflectorNames)});
        // Must stay after Record: the argument list is evaluated in that call, so Arg sees the
        // names as the caller passed them.
        recording::Mark(reflectorNames);
    }
    void OnActiveReflectorChanged(const QString& reflectorName) override {
        Record(QStringLiteral("OnActiveReflectorChanged"), {recording::Arg(reflectorName)});
    }
    // Both arguments are strings, so only their position tells them apart: the reflector comes
    // first in the entry and the target second.
    void SetActiveReflectorAndTargetInUI(const QString& reflectorName,
                                         const QString& targetName) override {
        Record(QStringLiteral("SetActiveReflectorAndTargetInUI"),
               {recording::Arg(reflectorName), recording::Arg(targetName)});
    }
    void SetActiveTargetToMatchActiveReflector(bool flag) override {
        Record(QStringLiteral("SetActiveTargetToMatchActiveReflector"), {recording::Arg(flag)});
    }
    void OnPowerLockStatusChanged() override {
        Record(QStringLiteral("OnPowerLockStatusChanged"), {});
    }
    void OnPosUpdate(const TkrData& data, bool flag) override {
        Record(QStringLiteral("OnPosUpdate"), {recording::Arg(data), recording::Arg(flag)});
    }
    // The entry has seven arguments. Counting from zero, temperature, pressure and humidity are at
    // 3, 4 and 5, and kind is at 6.
    void OnMeasurementForVX(const Vector& dhv, bool dontUse, const Transform& frame,
                            const float& temperature, const float& pressure, const float& humidity,
                            const int& kind) override {
        Record(QStringLiteral("OnMeasurementForVX"),
               {recording::Arg(dhv), recording::Arg(dontUse), recording::Arg(frame),
                recording::Arg(temperature), recording::Arg(pressure), recording::Arg(humidity),
                recording::Arg(kind)});
    }
    // Also seven arguments, with the two offsets where the single-point report has its flag and
    // frame. Temperature, pressure and humidity therefore stay at 3, 4 and 5, and a test can check
    // them by the same positions in both reports.
    void OnMeasurementsForVX(const TkrDataSet& points, const float& radialOffset,
                             const float& planarOffset, const float& temperature,
                             const float& pressure, const float& humidity, int kind) override {
        Record(QStringLiteral("OnMeasurementsForVX"),
               {recording::Arg(points), recording::Arg(radialOffset), recording::Arg(planarOffset),
                recording::Arg(temperature), recording::Arg(pressure), recording::Arg(humidity),
                recording::Arg(kind)});
    }
    // The cloud is a non-const reference but is only recorded, not passed to Mark. The same holds
    // for the two line scanner reports that follow.
    void OnScannerMeasurementForVX(VXIPCloud& cloud, bool advanceGroup) override {
        Record(QStringLiteral("OnScannerMeasurementForVX"),
               {recording::Arg(cloud), recording::Arg(advanceGroup)});
    }
    void OnLineScannerMeasurementForVX(VXIPScanStripeCloud& stripes, bool advanceGroup) override {
        Record(QStringLiteral("OnLineScannerMeasurementForVX"),
               {recording::Arg(stripes), recording::Arg(advanceGroup)});
    }
    void OnLineScannerMeasurementE57ForVX(VXIPScanStripeCloudE57& stripes,
                                          bool advanceGroup) override {
        Record(QStringLiteral("OnLineScannerMeasurementE57ForVX"),
               {recording::Arg(stripes), recording::Arg(advanceGroup)});
    }
    // All four reference parameters are marked; kind is passed by value, so changing it could not
    // reach the caller.
    void OnLineForVX(Vector& start, Vector& end, unsigned char kind, QString& name,
                     QStringList& notes) override {
        Record(QStringLiteral("OnLineForVX"),
               {recording::Arg(start), recording::Arg(end), recording::Arg(kind),
                recording::Arg(name), recording::Arg(notes)});
        // The whole entry is made before the first Mark. Moving one of these calls above Record
        // would let Arg see an object that Mark had already been given.
        recording::Mark(start);
        recording::Mark(end);
        recording::Mark(name);
        recording::Mark(notes);
    }
    // Only name and notes go to Mark. The frame is recorded but not marked, unlike the points of
    // the line, sphere and cylinder reports, and the slot and plane reports treat their frames the
    // same way.
    void OnCircleForVX(Transform& frame, double radius, double arcAngle, QString& name,
                       QStringList& notes) override {
        Record(QStringLiteral("OnCircleForVX"),
               {recording::Arg(frame), recording::Arg(radius), recording::Arg(arcAngle),
                recording::Arg(name), recording::Arg(notes)});
        recording::Mark(name);
        recording::Mark(notes);
    }
    void OnSphereForVX(Vector& centre, double radius, QString& name, QStringList& notes) override {
        Record(QStringLiteral("OnSphereForVX"), {recording::Arg(centre), recording::Arg(radius),
                                                 recording::Arg(name), recording::Arg(notes)});
        recording::Mark(centre);
        recording::Mark(name);
        recording::Mark(notes);
    }
    // With kind added after the two lengths, name is at position 4 and notes at 5, counting from
    // zero, where the circle report has them at 3 and 4.
    void OnSlotForVX(Transform& frame, double firstLength, double secondLength, int kind,
                     QString& name, QStringList& notes) override {
        Record(QStringLiteral("OnSlotForVX"),
               {recording::Arg(frame), recording::Arg(firstLength), recording::Arg(secondLength),
                recording::Arg(kind), recording::Arg(name), recording::Arg(notes)});
        recording::Mark(name);
        recording::Mark(notes);
    }
    // Both vectors are marked along with name and notes, so the radius, passed by value, is the
    // only argument left out.
    void OnCylinderForVX(Vector& axisPoint, Vector& axisDirection, double radius, QString& name,
                         QStringList& notes) override {
        Record(QStringLiteral("OnCylinderForVX"),
               {recording::Arg(axisPoint), recording::Arg(axisDirection), recording::Arg(radius),
                recording::Arg(name), recording::Arg(notes)});
        recording::Mark(axisPoint);
        recording::Mark(axisDirection);
        recording::Mark(name);
        recording::Mark(notes);
    }
    // Neither the frame nor the points array is marked, so the entry is the only use made of them
    // here.
    void OnPlaneForVX(Transform& frame, CObArray& points, QString& name,
                      QStringList& notes) override {
        Record(QStringLiteral("OnPlaneForVX"), {recording::Arg(frame), recording::Arg(points),
                                                recording::Arg(name), recording::Arg(notes)});
        recording::Mark(name);
        recording::Mark(notes);
    }
    void OnImage(VXIPImage& image) override {
        Record(QStringLiteral("OnImage"), {recording::Arg(image)});
    }
    void OnReportDataAvailable(const QStringList& lines) override {
        Record(QStringLiteral("OnReportDataAvailable"), {recording::Arg(lines)});
    }
    void OnBeamResetInitiated() override { Record(QStringLiteral("OnBeamResetInitiated"), {}); }
    void OnBeamResetComplete() override { Record(QStringLiteral("OnBeamResetComplete"), {}); }
    void OnBeamStatusUpdate() override { Record(QStringLiteral("OnBeamStatusUpdate"), {}); }
    void SetVXIRCMeasureStoppedAndUpdateBeamState() override {
        Record(QStringLiteral("SetVXIRCMeasureStoppedAndUpdateBeamState"), {});
    }
    void OnBatteryStatus(const double& sensorLevel, const double& controllerLevel) override {
        Record(QStringLiteral("OnBatteryStatus"),
               {recording::Arg(sensorLevel), recording::Arg(controllerLevel)});
    }
    void UpdateVXIRCStatus() override { Record(QStringLiteral("UpdateVXIRCStatus"), {}); }
    void UpdateVXIRCLevelCompStatus(bool on) override {
        Record(QStringLiteral("UpdateVXIRCLevelCompStatus"), {recording::Arg(on)});
    }
    // The value comes before the index, so a call with true and 4 is recorded as true, then 4.
    // Bool and int convert to each other silently, so swapped arguments would still compile and
    // show up only in the entry.
    void UpdateVXIRCStatusFlag(bool value, int index) override {
        Record(QStringLiteral("UpdateVXIRCStatusFlag"),
               {recording::Arg(value), recording::Arg(index)});
    }
    // Keeps no lock count: the result is intAnswer whatever the flag, and pairing with
    // UnLockContainer can be checked only from the order of the entries.
    int LockContainer(bool incrementGroup) override {
        Record(QStringLiteral("LockContainer"), {recording::Arg(incrementGroup)});
        return intAnswer;
    }
    int UnLockContainer() override {
        Record(QStringLiteral("UnLockContainer"), {});
        return intAnswer;
    }
    void OnMeasurementLineForVX(Vector& start, Vector& end) override {
        Record(QStringLiteral("OnMeasurementLineForVX"),
               {recording::Arg(start), recording::Arg(end)});
        recording::Mark(start);
        recording::Mark(end);
    }
    void OnSetVXIRCBeamStateWaiting() override {
        Record(QStringLiteral("OnSetVXIRCBeamStateWaiting"), {});
    }
    void UpdateVXIRCStatusErrorMsg(const QString& message, bool isError) override {
        Record(QStringLiteral("UpdateVXIRCStatusErrorMsg"),
               {recording::Arg(message), recording::Arg(isError)});
    }
    void SendAutoHomingNotificationToVXIRC(bool homing) override {
        Record(QStringLiteral("SendAutoHomingNotificationToVXIRC"), {recording::Arg(homing)});
    }
    void SendUnsolicitedMeasurementNotificationToVXIRC(bool measuring) override {
        Record(QStringLiteral("SendUnsolicitedMeasurementNotificationToVXIRC"),
               {recording::Arg(measuring)});
    }
    void On6DStatusChange(bool is6D) override {
        Record(QStringLiteral("On6DStatusChange"), {recording::Arg(is6D)});
    }
    // The name given to Answer is the one just recorded, so this result is chosen separately from
    // those of the other yes-or-no methods, whereas the int and Transform answers are shared.
    bool SetActiveTargetByName(const QString& targetName) override {
        Record(QStringLiteral("SetActiveTargetByName"), {recording::Arg(targetName)});
        return Answer(QStringLiteral("SetActiveTargetByName"));
    }
    // The text is fixed, not taken from a field. GetInstrumentIdentificationFromHighLevel and
    // GetAName return the same word, so the returned string does not show which of them was
    // called.
    QString GetWorkingDirectory() override {
        Record(QStringLiteral("GetWorkingDirectory"), {});
        return QStringLiteral("answer");
    }
    void OnSaveSettings() override { Record(QStringLiteral("OnSaveSettings"), {}); }
    QString GetInstrumentIdentificationFromHighLevel() override {
        Record(QStringLiteral("GetInstrumentIdentificationFromHighLevel"), {});
        return QStringLiteral("answer");
    }
    QString GetAName(const QString& prompt) override {
        Record(QStringLiteral("GetAName"), {recording::Arg(prompt)});
        return QStringLiteral("answer");
    }
    bool IsSendMeasWithUpdateSet() override {
        Record(QStringLiteral("IsSendMeasWithUpdateSet"), {});
        return Answer(QStringLiteral("IsSendMeasWithUpdateSet"));
    }
    bool IsRunWithoutHardwareSet() override {
        Record(QStringLiteral("IsRunWithoutHardwareSet"), {});
        return Answer(QStringLiteral("IsRunWithoutHardwareSet"));
    }
    void Remove6DTargetModel() override { Record(QStringLiteral("Remove6DTargetModel"), {}); }
    void Program4ButtonRemote(const QString& program) override {
        Record(QStringLiteral("Program4ButtonRemote"), {recording::Arg(program)});
    }
    void ProgramRuvavScannerButtons(const QString& program) override {
        Record(QStringLiteral("ProgramRuvavScannerButtons"), {recording::Arg(program)});
    }
    void ProgramAPIButton(const QString& program) override {
        Record(QStringLiteral("ProgramAPIButton"), {recording::Arg(program)});
    }
    // The message is recorded as it came in, then marked, then the result is looked up. Marking
    // does not depend on the result, so it happens whether the answer is true or false.
    bool SelectMeasureProfileByName(const QString& profileName, QString& message) override {
        Record(QStringLiteral("SelectMeasureProfileByName"),
               {recording::Arg(profileName), recording::Arg(message)});
        recording::Mark(message);
        return Answer(QStringLiteral("SelectMeasureProfileByName"));
    }
    bool RemoveMeasureProfileByName(const QString& profileName, QString& message) override {
        Record(QStringLiteral("RemoveMeasureProfileByName"),
               {recording::Arg(profileName), recording::Arg(message)});
        recording::Mark(message);
        return Answer(QStringLiteral("RemoveMeasureProfileByName"));
    }
    // Has no message parameter, unlike the select and remove calls, so there is nothing to mark
    // between the entry and the answer.
    bool SetMeasProfileQuickSelectFromName(const QString& profileName, const int& index) override {
        Record(QStringLiteral("SetMeasProfileQuickSelectFromName"),
               {recording::Arg(profileName), recording::Arg(index)});
        return Answer(QStringLiteral("SetMeasProfileQuickSelectFromName"));
    }
    bool GetPtUsingVXIPParamsAndSendToVX() override {
        Record(QStringLiteral("GetPtUsingVXIPParamsAndSendToVX"), {});
        return Answer(QStringLiteral("GetPtUsingVXIPParamsAndSendToVX"));
    }
    // The regions are recorded as passed in, and this method assigns nothing to them; the scripted
    // part of the reply is the returned bool. GetCurrentScanLines works the same way.
    bool GetCurrentScanRegions(ScanRegions& regions) override {
        Record(QStringLiteral("GetCurrentScanRegions"), {recording::Arg(regions)});
        return Answer(QStringLiteral("GetCurrentScanRegions"));
    }
    // Stores the regions nowhere but in the entry, so a later GetCurrentScanRegions does not hand
    // them back.
    bool SetCurrentScanRegions(const ScanRegions& regions) override {
        Record(QStringLiteral("SetCurrentScanRegions"), {recording::Arg(regions)});
        return Answer(QStringLiteral("SetCurrentScanRegions"));
    }
    bool GetCurrentScanLines(ScanPolyLines& lines) override {
        Record(QStringLiteral("GetCurrentScanLines"), {recording::Arg(lines)});
        return Answer(QStringLiteral("GetCurrentScanLines"));
    }
    bool SetCurrentScanLines(const ScanPolyLines& lines) override {
        Record(QStringLiteral("SetCurrentScanLines"), {recording::Arg(lines)});
        return Answer(QStringLiteral("SetCurrentScanLines"));
    }
    void OnTrackingStatus() override { Record(QStringLiteral("OnTrackingStatus"), {}); }
    // Two bools in a row: on is recorded first and enabled second, so a call with true and false
    // means on but not enabled.
    void SetLevelCompButtonStatus(bool on, bool enabled) override {
        Record(QStringLiteral("SetLevelCompButtonStatus"),
               {recording::Arg(on), recording::Arg(enabled)});
    }
    void OnProcessStarted() override { Record(QStringLiteral("OnProcessStarted"), {}); }
    void OnProcessStopped() override { Record(QStringLiteral("OnProcessStopped"), {}); }
};
