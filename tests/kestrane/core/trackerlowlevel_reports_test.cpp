// The driver's reports: each reaches the callback operation of its name.
#include "kestrane/core/trackerlowlevel.h"

#include "kestrane/base/tkrdata.h"
#include "ostwick/scanpolylines.h"
#include "ostwick/scanregions.h"
#include "support/kestrane/recordingcallback.h"
#include "ulvo/hostlink/packets_hostrequests.h"
#include "ulvo/hostlink/packets_measurement.h"

#include <gtest/gtest.h>

namespace {

// Table test with one row per call: the expected callback operation, a lambda that makes the call
// on the driver, and the arguments the recorder should have noted as text. One driver and one
// callback serve all rows, so any state a row changes on them stays for the rows after it. A new
// report needs a new row here.
TEST(TrackerLowLevelReportsTest, EachReportReachesTheCallbackOperationOfItsName) {
    RecordingCallBack callback;
    TrackerLowLevel driver(&callback);
    // These locals are declared outside the table because the lambdas capture them by reference
    // and run later, in the loop. They must outlive it, and a row that changes one changes it for
    // later rows too.
    Vector a(1, 2, 3);
    Vector b(4, 5, 6);
    Transform frame;
    QString name = "n";
    QStringList notes{"x"};
    int kind = 3;
    // The three threshold variables start at zero and false. The recorder notes those starting
    // values as the arguments of the threshold call, before the callback's own numbers reach them.
    double warning = 0;
    double out = 0;
    bool dontUse = false;
    // Passed by address to the waiting call, where the recorder notes a pointer as "*" and not the
    // value behind it.
    bool flag = true;
    ScanRegions regions;
    ScanPolyLines lines;
    TkrData data;
    // The clouds and the image stay empty, because the recorder notes such objects as "..." and
    // does not look at their contents here. What these rows check is that the call arrives and
    // that the flag beside the object is passed on.
    VXIPCloud cloud;
    VXIPScanStripeCloud stripes;
    VXIPScanStripeCloudE57 stripesE57;
    VXIPImage image;
    const struct {
        // Name of the callback operation, which is not always that of the driver's method:
        // CallBackCheckTrackerType arrives as CheckTrackerType, and CallBackADMSearchLock as
        // ADMSearchLock.
        const char* report;
        // Checks on return values sit inside the lambda, since the loop below sees nothing but the
        // recorded name and arguments.
        std::function<void()> call;
        // Arguments as the recorder writes them, in the callback's order: a vector appears as
        // "(1,2,3)", a list is joined with "|", and larger objects are shortened to "...". An
        // argument noted as "..." therefore proves its position but not its content.
        QStringList args;
    } cases[] = {
        {"CheckTrackerType",
         [&] {
             int code = 2;
             driver.CallBackCheckTrackerType(code);
         },
         {"2"}},
        {"OnMeasurementForVX",
         [&] { driver.OnMeasurementForVX(a, frame, kind); },
         {"(1,2,3)", "...", "3"}},
        {"OnMeasurementLineForVX",
         [&] { driver.OnMeasurementLineForVX(a, b); },
         {"(1,2,3)", "(4,5,6)"}},
        {"OnScannerMeasurementForVX",
         [&] { driver.OnScannerMeasurementForVX(cloud, true); },
         {"...", "true"}},
        {"OnLineScannerMeasurementForVX",
         [&] { driver.OnLineScannerMeasurementForVX(stripes, false); },
         {"...", "false"}},
        {"OnLineScannerMeasurementE57ForVX",
         [&] { driver.OnLineScannerMeasurementE57ForVX(stripesE57, true); },
         {"...", "true"}},
        {"OnCircleForVX",
         [&] { driver.OnCircleForVX(frame, 0.5, 90.0, name, notes); },
         {"...", "0.5", "90", "n", "x"}},
        {"OnSphereForVX",
         [&] { driver.OnSphereForVX(a, 0.25, name, notes); },
         {"(1,2,3)", "0.25", "n", "x"}},
        {"OnSlotForVX",
         [&] { driver.OnSlotForVX(frame, 1.0, 2.0, 4, name, notes); },
         {"...", "1", "2", "4", "n", "x"}},
        {"OnImage", [&] { driver.OnImage(image); }, {"..."}},
        {"OnPowerLockStatusChanged", [&] { driver.OnPowerLockStatusChanged(); }, {}},
        {"OnBeamValidIFMDistance", [&] { driver.OnBeamValidIFMDistance(); }, {}},
        {"OnBeamValidADMDistance", [&] { driver.OnBeamValidADMDistance(); }, {}},
        {"OnBeamBroken", [&] { driver.OnBeamBroken(); }, {}},
        {"On6DStatusChange", [&] { driver.On6DStatusChange(true); }, {"true"}},
        {"OnTargetMismatch", [&] { driver.OnTargetMismatch(); }, {}},
        {"AbortProcessDelayed", [&] { driver.AbortProcessDelayed(); }, {}},
        {"AbortProcess", [&] { EXPECT_TRUE(driver.AbortProcess()); }, {}},
        {"OnBatteryStatus", [&] { driver.OnBatteryStatus(80.0, -1.0); }, {"80", "-1"}},
        {"SetPromptText", [&] { driver.SetPromptText("p"); }, {"p"}},
        {"SetStatusText", [&] { EXPECT_TRUE(driver.SetStatusText("s")); }, {"s"}},
        {"SetStatusText",
         [&] {
             // Makes the callback refuse the text, to show that its answer comes back through the
             // driver. The row before needs the opposite answer, and the flag is not restored, so
             // a further row that expects true has to stand above this one or set the flag itself.
             callback.statusTextShown = false;
             EXPECT_FALSE(driver.SetStatusText("t"));
         },
         {"t"}},
        {"SetProgress", [&] { EXPECT_TRUE(driver.SetProgress(3, 10)); }, {"3", "10"}},
        {"SetBufferText", [&] { driver.SetBufferText("b"); }, {"b"}},
        {"SetBufferProgress", [&] { driver.SetBufferProgress(4, 9); }, {"4", "9"}},
        {"BeepUser", [&] { driver.BeepUser(64); }, {"64"}},
        // The callback takes the out level first.
        {"SetRMSMonitorReading",
         [&] { driver.SetRMSMonitorReading(0.001, 0.002, true); },
         {"0.002", "0.001", "true"}},
        {"GetRMSMonitorThresholds",
         [&] {
             // The answers are planted in the callback first, and the driver must carry them back
             // through its reference parameters. The warning level goes from 0 to 0.0005, the out
             // level from 0 to 0.0015, and the flag from false to true. Three different answers
             // would show up a swap of the two levels.
             callback.rmsWarning = 0.0005;
             callback.rmsOut = 0.0015;
             callback.rmsDontUse = true;
             driver.GetRMSMonitorThresholds(warning, out, dontUse);
             EXPECT_EQ(warning, 0.0005);
             EXPECT_EQ(out, 0.0015);
             EXPECT_TRUE(dontUse);
         },
         {"0", "0", "false"}},
        {"OnSetVXIRCBeamStateWaiting", [&] { driver.OnSetVXIRCBeamStateWaiting(); }, {}},
        {"UpdateVXIRCStatusErrorMsg",
         [&] { driver.UpdateVXIRCStatusErrorMsg("e", true); },
         {"e", "true"}},
        {"UpdateVXIRCLevelCompStatus",
         [&] { driver.UpdateVXIRCLevelCompStatus(false); },
         {"false"}},
        {"UpdateVXIRCStatusFlag", [&] { driver.UpdateVXIRCStatusFlag(true, 2); }, {"true", "2"}},
        {"LockContainer", [&] { driver.LockContainer(true); }, {"true"}},
        {"UnLockContainer", [&] { driver.UnLockContainer(); }, {}},
        {"UpdateVXIRCStatus", [&] { driver.UpdateVXIRCStatus(); }, {}},
        {"SendUnsolicitedMeasurementNotificationToVXIRC",
         [&] { driver.SendUnsolicitedMeasurementNotificationToVXIRC(true); },
         {"true"}},
        {"SetTrafficLightRed", [&] { driver.SetTrafficLightRed(); }, {}},
        {"SetTrafficLightYellow", [&] { driver.SetTrafficLightYellow(); }, {}},
        {"ResetStatusPollCount", [&] { driver.ResetStatusPollCount(); }, {}},
        {"SetWeatherSourceLight", [&] { driver.SetWeatherSourceLight(); }, {}},
        {"RestartTracker", [&] { EXPECT_FALSE(driver.RestartTracker()); }, {}},
        {"ADMSearchLock",
         [&] { EXPECT_TRUE(driver.CallBackADMSearchLock(0.04, 7.5, 40)); },
         {"0.04", "7.5", "40"}},
        {"WaitForProcessDoneOrUserStop",
         [&] { driver.WaitForProcessDoneOrUserStop(&flag, "t", "p", "s", true); },
         {"*", "t", "p", "s", "true"}},
        {"GetTrackerType", [&] { EXPECT_EQ(driver.GetTrackerType(), 5); }, {}},
        {"GetTkrToWorld", [&] { driver.GetTkrToWorld(); }, {}},
        {"GetWorkingDirectory", [&] { EXPECT_EQ(driver.GetWorkingDirectory(), "/work"); }, {}},
        {"IsSendMeasWithUpdateSet", [&] { driver.IsSendMeasWithUpdateSet(); }, {}},
        {"IsRunWithoutHardwareSet", [&] { driver.IsRunWithoutHardwareSet(); }, {}},
        {"GetUserInteractionMode", [&] { driver.GetUserInteractionMode(); }, {}},
        {"Remove6DTargetModel", [&] { driver.Remove6DTargetModel(); }, {}},
        {"IsTrackerMeasuring", [&] { driver.IsTrackerMeasuring(); }, {}},
        {"OnReportDataAvailable",
         [&] {
             // Two lines are sent so that the recorded text "l1|l2" shows both their order and
             // that neither is lost.
             driver.OnReportDataAvailable({"l1", "l2"});
         },
         {"l1|l2"}},
        {"SelectMeasureProfileByName",
         [&] { driver.SelectMeasureProfileByName("P", name); },
         {"P", "n"}},
        {"GetPtUsingVXIPParamsAndSendToVX", [&] { driver.GetPtUsingVXIPParamsAndSendToVX(); }, {}},
        {"PauseProcessAndWaitForStable", [&] { driver.PauseProcessAndWaitForStable(); }, {}},
        {"ResumeActiveProcess", [&] { driver.ResumeActiveProcess(); }, {}},
        {"GetCurrentScanRegions", [&] { driver.GetCurrentScanRegions(regions); }, {"..."}},
        {"SetCurrentScanRegions", [&] { driver.SetCurrentScanRegions(regions); }, {"..."}},
        {"GetCurrentScanLines", [&] { driver.GetCurrentScanLines(lines); }, {"..."}},
        {"SetCurrentScanLines", [&] { driver.SetCurrentScanLines(lines); }, {"..."}},
        {"SetLevelCompButtonStatus",
         [&] { driver.SetLevelCompButtonStatus(true, false); },
         {"true", "false"}},
        {"OnAutomationData", [&] { driver.OnAutomationData(data); }, {"..."}},
        {"OnTriggerButtonPressed", [&] { driver.OnTriggerButtonPressed(); }, {}},
        {"OnTriggerButton1Pressed", [&] { driver.OnTriggerButton1Pressed(); }, {}},
        {"OnTriggerButton2Pressed", [&] { driver.OnTriggerButton2Pressed(); }, {}},
        {"OnTriggerButton3Pressed", [&] { driver.OnTriggerButton3Pressed(); }, {}},
        {"OnTriggerButton4Pressed", [&] { driver.OnTriggerButton4Pressed(); }, {}},
        {"OnRuvavScannerButton1Pressed", [&] { driver.OnRuvavScannerButton1Pressed(); }, {}},
        {"OnRuvavScannerButton2Pressed", [&] { driver.OnRuvavScannerButton2Pressed(); }, {}},
        {"OnRuvavScannerButton3Pressed", [&] { driver.OnRuvavScannerButton3Pressed(); }, {}},
        {"OnRuvavScannerButton4Pressed", [&] { driver.OnRuvavScannerButton4Pressed(); }, {}},
        {"OnMfcrRetrosReloaded", [&] { driver.OnMfcrRetrosReloaded(notes); }, {"x"}},
        {"SetActiveReflectorAndTargetInUI",
         [&] { driver.SetActiveReflectorAndTargetInUI("r", "t"); },
         {"r", "t"}},
        {"SetActiveTargetToMatchActiveReflector",
         [&] { driver.SetActiveTargetToMatchActiveReflector(true); },
         {"true"}},
        {"SetWeatherFromSource", [&] { driver.SetWeatherFromSource(); }, {}},
        {"UpdateTrackingStatus", [&] { driver.UpdateTrackingStatus(); }, {}},
        {"OnDataReady",
         [&] {
             // A point is placed in the driver's own data before the report, as OnDataReady takes
             // no argument and hands that data to the callback. The count of 1 shows that the
             // callback received this one point.
             driver.dataReady.AddPt(Vector(1, 0, 90), 0.0);
             EXPECT_TRUE(driver.OnDataReady());
             EXPECT_EQ(callback.dataReadyCount, 1);
         },
         {"..."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        // Clearing the calls keeps each row apart; without it the second row would already find
        // two names in the list.
        callback.calls.clear();
        c.call();
        // Comparing the full list means one report makes exactly one callback call, with no side
        // calls. It is fatal because the next line reads the first call, which would not exist if
        // the report had gone nowhere.
        ASSERT_EQ(callback.Names(), QStringList{c.report});
        EXPECT_EQ(callback.calls[0].args, c.args);
    }
}

} // namespace
