// The ATS's Tracker Pilot wizards: a script stands in for the program.
#include "framework/ui/messagebox.h"
#include "kestrane/drivers/ats/ruvavlmfatslowlevel.h"
#include "support/kestrane/recordingcallback.h"
#include "support/kestrane/scriptedtrackerpilot.h"
#include "support/trackererrortable.h"

#include <gtest/gtest.h>

namespace {

constexpr UINT kForeground = MB_SETFOREGROUND | MB_TOPMOST;

class AtsTrackerPilotTest : public ::testing::Test {
public:
    void SetUp() override {
        driver.SetTrackerIP(QStringLiteral("10.0.0.7"));
        driver.m_trackerPilotPath = trackerPilot.Path();
    }
    QStringList Reports() const {
        QStringList found;
        for (const auto& call : callback.CallsOf(QStringLiteral("OnReportDataAvailable")))
            found.append(call.args.join(QLatin1Char('|')));
        return found;
    }

    ScriptedTrackerPilot trackerPilot;
    RecordingCallBack callback;
    RuvavLMFATSLowLevel driver{&callback};
};

} // namespace

TEST_F(AtsTrackerPilotTest, EachLauncherRunsItsWizard) {
    struct Case {
        void (RuvavLMFATSLowLevel::*launcher)(bool);
        const char* name;
        const char* arguments;
    };
    const Case cases[] = {
        {&RuvavLMFATSLowLevel::RunTwoFaceCheckWizard, "AT_TwoFaceCheck", "check 200 10.0.0.7"},
        {&RuvavLMFATSLowLevel::RunScaleBarCheckWizard, "AT_ScaleBarCheck", "check 201 10.0.0.7"},
        {&RuvavLMFATSLowLevel::RunAngleCheckWizard, "AT_AngleCheck", "check 202 10.0.0.7"},
        {&RuvavLMFATSLowLevel::RunADMCheckWizard, "AT_ADMCheck", "check 203 10.0.0.7"},
        {&RuvavLMFATSLowLevel::RunAdmCompensationWizard, "AT_AdmCompensation",
         "compensation 200 10.0.0.7"},
        {&RuvavLMFATSLowLevel::RunAngleCompensationWizard, "AT_AngleCompensation",
         "compensation 201 10.0.0.7"},
        {&RuvavLMFATSLowLevel::RunScanAxesCompensationWizard, "AT_ScanAxesCompensation",
         "compensation 270 10.0.0.7"},
    };
    QStringList arguments;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        callback.calls.clear();
        MessageBoxScript boxes;
        (driver.*c.launcher)(false);
        arguments.append(c.arguments);
        EXPECT_EQ(trackerPilot.Calls(), arguments);
        EXPECT_EQ(Reports(), QStringList{QString(c.name) + "|Wizard passed."});
        ASSERT_EQ(boxes.Boxes().size(), 1);
        EXPECT_EQ(boxes.Boxes()[0].caption, c.name);
        EXPECT_EQ(boxes.Boxes()[0].type, MB_ICONINFORMATION | kForeground);
    }
}

TEST_F(AtsTrackerPilotTest, OtherResultsAreReportedAndAnImpedimentShowsItsErrorTexts) {
    for (const int code : {9, 10}) {
        SCOPED_TRACE(code);
        callback.calls.clear();
        trackerPilot.EndWith(code);
        MessageBoxScript boxes;
        driver.RunAngleCompensationWizard(true);
        EXPECT_EQ(Reports(), QStringList{"AT_AngleCompensation|TP Wizard failed for an "
                                         "unhandled reason."});
        EXPECT_TRUE(boxes.Boxes().isEmpty()) << "quiet";
    }

    TrackerErrorTable table{"731\t1\tDistance error\tThe distance was lost.\tResetting ADM.\n"};
    callback.calls.clear();
    trackerPilot.EndWith(8, "731\nmore lines\n");
    MessageBoxScript boxes;
    driver.RunScanAxesCompensationWizard(false);
    EXPECT_EQ(Reports(), QStringList{"AT_ScanAxesCompensation|Distance error|The distance was "
                                     "lost.|Resetting ADM."});
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Distance error");
}
