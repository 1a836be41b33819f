// The sample window: its buttons reach its own facade and report as the
// operator reads them; closing it deletes the facade with its driver.
#include "kestrane/core/dtkruserboxsamples.h"

#include "framework/ui/dialogscript.h"
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/ubmessenger.h"
#include "kestrane/drivers/simulator/simlowlevel.h"
#include "kestrane/drivers/simulator/simulated4buttonremote.h"
#include "ulvo/trafficlight.h"
#include "ulvo/ulvolang.h"

#include <QApplication>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

using D = DTkrUserBoxSamples;

// Gives null when there is no driver or it is not the simulator, as after IDC_API. A new dialog
// already has the simulator, so some tests use the result without pressing IDC_SIM.
SimLowLevel* Simulator(D& dialog) {
    return dynamic_cast<SimLowLevel*>(dialog.GetUserBox()->GetTrackerWrapper()->GetDriver());
}

// Clicks the button and answers the text of the one box it shows.
QString Report(D& dialog, int id) {
    // Made before the click because the box appears during it, and local so that each report
    // counts only its own boxes.
    MessageBoxScript boxes;
    EXPECT_TRUE(dialog.ClickButton(id));
    // The ASSERT macros cannot be used in a function that returns a value, so the empty string
    // below keeps last() away from an empty list.
    EXPECT_EQ(boxes.Boxes().size(), 1);
    return boxes.Boxes().isEmpty() ? QString() : boxes.Boxes().last().text;
}

// The remote is a window of its own, not a child of the dialog, so it is looked for among the
// top-level widgets. Hidden ones are passed over, and null means none is open.
Simulated4ButtonRemote* OpenRemote() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* remote = qobject_cast<Simulated4ButtonRemote*>(widget);
            remote && remote->isVisible())
            return remote;
    }
    return nullptr;
}

} // namespace

TEST(DTkrUserBoxSamplesTest, ButtonsSelectTheTrackerTypeAndStartIt) {
    D dialog;
    EXPECT_EQ(dialog.GetWindowText(), "TkrUserBox Samples");
    ASSERT_TRUE(dialog.ClickButton(D::IDC_API));
    // This choice leaves the wrapper without a driver, yet the tracker type is already recorded.
    EXPECT_EQ(dialog.GetUserBox()->GetTrackerWrapper()->GetDriver(), nullptr);
    EXPECT_EQ(dialog.GetUserBox()->GetTrackerType(), 2);

    ASSERT_TRUE(dialog.ClickButton(D::IDC_SIM));
    ASSERT_NE(Simulator(dialog), nullptr);
    // The setting lives in the driver object, so it can be made only once IDC_SIM has put the
    // simulator in place.
    Simulator(dialog)->settings.updateRateWhenNotMeasuring = 10.0;
    EXPECT_EQ(Report(dialog, D::IDC_IS_STARTED), "Tracker HAS NOT been Started");

    ASSERT_TRUE(dialog.ClickButton(D::IDC_START_TRACKER));
    EXPECT_EQ(Report(dialog, D::IDC_IS_STARTED), "Tracker HAS been Started");
    // The "is stopped" button reports whether the tracker is busy, not whether it was started: a
    // started, idle tracker reads as not busy.
    EXPECT_EQ(Report(dialog, D::IDC_IS_STOPPED), "Tracker IS NOT Busy");
    EXPECT_TRUE(Report(dialog, D::IDC_STOP).startsWith("TkrUserBox::Stop, "));
}

TEST(DTkrUserBoxSamplesTest, DrivesGoToTheTargetInInches) {
    D dialog;
    SimLowLevel* sim = Simulator(dialog);
    ASSERT_NE(sim, nullptr);
    sim->settings.updateRateWhenNotMeasuring = 10.0;
    ASSERT_TRUE(dialog.ClickButton(D::IDC_START_TRACKER));

    // The target is in inches and the simulator's x is a distance in metres: a length of 100
    // inches would have to arrive as 2.54.
    const double inches = D::kTarget.Length();
    for (int id : {D::IDC_POINT, D::IDC_REMOTE, D::IDC_ADM_DRIVE}) {
        SCOPED_TRACE(id);
        // Moved away before each button, so a button that drives nowhere fails instead of passing
        // on the position the previous one reached.
        sim->currentPosition = Vector(1.0, 180.0, 125.0);
        ASSERT_TRUE(dialog.ClickButton(id));
        EXPECT_NEAR(sim->currentPosition.x, inches * 0.0254, 1e-9);
        const QString polled = Report(dialog, D::IDC_POLL);
        EXPECT_TRUE(polled.startsWith("PollPosition, got...\n")) << polled.toStdString();
    }
}

TEST(DTkrUserBoxSamplesTest, ReportsOfWeatherStatusAndSystemInformation) {
    D dialog;
    Simulator(dialog)->settings.updateRateWhenNotMeasuring = 10.0;
    ASSERT_TRUE(dialog.ClickButton(D::IDC_START_TRACKER));

    const QString weather = Report(dialog, D::IDC_READ_WEATHER);
    EXPECT_TRUE(weather.startsWith("Asked for Weather, got...\n temp=")) << weather.toStdString();
    EXPECT_TRUE(weather.contains("\n source=")) << weather.toStdString();

    QStringList lines;
    dialog.GetUserBox()->GetStatus(lines, false);
    // The last line ends with a newline too, but an empty list adds none: lines a and b give
    // "a\nb\n" after the heading, no lines give the heading alone.
    EXPECT_EQ(Report(dialog, D::IDC_GET_STATUS),
              "Asked for status, got...\n" + lines.join('\n') + (lines.isEmpty() ? "" : "\n"));
    lines.clear();
    dialog.GetUserBox()->GetSysInfo(lines);
    EXPECT_EQ(Report(dialog, D::IDC_GET_SYSTEM_INFO), "Asked for system information, got...\n" +
                                                          lines.join('\n') +
                                                          (lines.isEmpty() ? "" : "\n"));
}

TEST(DTkrUserBoxSamplesTest, TheMeasurementReportShowsTheRmsInInches) {
    // 0.001 in measured as metres.
    EXPECT_EQ(D::MeasurementMessage(Vector(1.5, -2.25, 3.0), 2.54e-05, 0),
              "Got a measurement, x=1.500000, y=-2.250000, z=3.000000,  rmsErr=0.001000 INCHES, "
              "ProcessEndState = 0");

    D dialog;
    // Without a driver the measurement cannot succeed, which brings up the failure text.
    ASSERT_TRUE(dialog.ClickButton(D::IDC_API));
    MessageBoxScript boxes;
    ASSERT_TRUE(dialog.ClickButton(D::IDC_MEASURE));
    // Other boxes may come before the report, so only the last one is compared.
    ASSERT_FALSE(boxes.Boxes().isEmpty());
    EXPECT_TRUE(boxes.Boxes().last().text.startsWith("Measurement FAILED, ProcessEndState = "));
}

TEST(DTkrUserBoxSamplesTest, TheSmallLightShowsTheFacadesBeamState) {
    D dialog;
    SmallTrafficLightStaticCtrl* light = dialog.GetTrafficLight();
    ASSERT_EQ(dialog.GetDlgItem(D::IDC_TRAFFIC_LIGHT), light);
    // Calling the messenger directly stands in for beam events from a tracker and checks the path
    // from the facade to the light.
    dialog.GetUserBox()->GetMessenger()->OnBeamSetIFM();
    EXPECT_EQ(light->GetState(), TrafficLightStaticCtrl::Green);
    dialog.GetUserBox()->GetMessenger()->OnBeamBreak();
    EXPECT_EQ(light->GetState(), TrafficLightStaticCtrl::Red);

    MessageBoxScript boxes;
    // Emitting the signal takes the place of a mouse click on the light.
    emit light->clicked();
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text, "Small traffic light clicked.");
    EXPECT_EQ(boxes.Boxes()[0].icon, 0u);
}

TEST(DTkrUserBoxSamplesTest, LanguageTestModeToggles) {
    const bool before = UlvoLang.IsTestMode();
    // The mode is global, so it is forced off here to make the first click turn it on whatever ran
    // earlier.
    UlvoLang.SetTestMode(false);
    D dialog;
    ASSERT_TRUE(dialog.ClickButton(D::IDC_LANGUAGE_TEST));
    EXPECT_TRUE(UlvoLang.IsTestMode());
    EXPECT_EQ(dialog.GetDlgItemText(D::IDC_LANGUAGE_TEST), "Language Test Mode ON");
    ASSERT_TRUE(dialog.ClickButton(D::IDC_LANGUAGE_TEST));
    EXPECT_FALSE(UlvoLang.IsTestMode());
    EXPECT_EQ(dialog.GetDlgItemText(D::IDC_LANGUAGE_TEST), "Language Test Mode OFF");
    UlvoLang.SetTestMode(before);
}

TEST(DTkrUserBoxSamplesTest, ClosingDeletesTheFacadeWithItsDriver) {
    // Kept outside the script because it is examined after the dialog has gone; it turns null if
    // the remote is deleted.
    QPointer<Simulated4ButtonRemote> remote;
    // Registered before PopDlg, which is modal and returns only because the script clicks OK.
    DialogScript script(D::IDD, [&](Dialog& d) {
        auto& samples = static_cast<D&>(d);
        Simulator(samples)->ShowSimulated4ButtonRemote();
        remote = OpenRemote();
        EXPECT_FALSE(remote.isNull());
        d.ClickButton(IDOK);
    });
    UBSamples samples;
    samples.PopDlg();
    // Proves the script ran; otherwise the pointer would still be null and the last check would
    // pass without testing anything.
    EXPECT_EQ(script.Runs(), 1);
    // The simulator closes its remote window as it goes.
    Delay(0.05, 1);
    EXPECT_TRUE(remote.isNull() || !remote->isVisible());
}
