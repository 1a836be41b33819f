// "Total Station Settings" opened by the driver on the fake GeoCOM station:
// the options applied after OK and kept after Cancel, the PowerSearch window
// read from and written to the station, the corners read from its angles,
// and the SVI values in the shared SVI dialog.
#include "framework/ui/dialogscript.h"
#include "kestrane/drivers/totalstation/tkrsettingsdlg_totalstation.h"
#include "kestrane/trackerdialogs/tkrsettingsdlg_ruvavlmfats.h"
#include "support/kestrane/unitsguard.h"
#include "tslinkfixture.h"
#include "ulvo/ulvomath.h"

#include <tuple>

using Station = FakeGeoComStation;
using TS = TkrSettingsDlg_TotalStation;
using Svi = TkrSettingsDlg_RuvavLMFATS;

namespace {

// The station's PowerSearch window in its reply's terms: four angles in
// radians and the enabled flag.
QByteArray WindowFields(double hCentre, double vCentre, double hRange, double vRange, int enabled) {
    // Arguments are in degrees and go out in radians, so 90 becomes 1.5707963268. Ten decimals
    // keep the later conversion back to degrees exact enough for the corner texts to come out as
    // whole numbers.
    return QString::asprintf("%.10f,%.10f,%.10f,%.10f,%d", hCentre * DTR, vCentre * DTR,
                             hRange * DTR, vRange * DTR, enabled)
        .toLatin1();
}

// Takes degrees in the same order as WindowFields, so a scripted reply and an expected request can
// be read side by side. The text comes from the driver's own GeoCom builder: a comparison with it
// checks the values and their order, not the spelling of the command.
QByteArray WindowSet(double hCentre, double vCentre, double hRange, double vRange, int enabled) {
    return GeoCom::SetPowerSearchWindow(hCentre * DTR, vCentre * DTR, hRange * DTR, vRange * DTR,
                                        enabled)
        .toLatin1();
}

} // namespace

class TotalStationSettingsDlgTest : public TotalStationLinkTest {
protected:
    // The scripts are set after Start, and the requests are cleared last, so that the lists
    // compared in the tests begin with what the dialog sends and hold nothing from the start-up.
    void SetUp() override {
        TotalStationLinkTest::SetUp();
        Start();
        // Return code 0 with the value 0: the station says its compensator is off. A test that
        // sets levelCompOn to true beforehand can thus tell the station's answer from the driver's
        // own copy.
        station->Script(2007, {Station::Reply(0, "0")});
        // Centre 5, 90; ranges 30, 20; enabled.
        station->Script(9042, {Station::Reply(0, WindowFields(5.0, 90.0, 30.0, 20.0, 1))});
        station->ClearRequests();
    }
    // What the opener's run sent, without the compensator's read.
    QList<QByteArray> Sent() const {
        // With the compensator's read taken out, the window's read is the first entry and a window
        // that is set is the second, which TheWindowFromItsCorners relies on when it looks at
        // index 1.
        QList<QByteArray> lines = station->Requests();
        lines.removeAll(GeoCom::TiltCompensatorState().toLatin1());
        return lines;
    }
};

// The total station's opener: OK applies, Cancel leaves the settings.
TEST_P(TotalStationSettingsDlgTest, OkAppliesAndCancelLeavesTheSettings) {
    // Each option starts as the opposite of what the change below makes of it, so one that is
    // wrongly applied after Cancel, or forgotten after OK, shows up in the checks.
    driver->levelCompOn = true;
    driver->anglesOnly = 0;
    driver->atr = true;
    driver->pauseDuringTwoFace = true;
    driver->swing = 1;
    driver->laserAfterTrackingLoss = 1;
    driver->pointAtWithLaser = 0;
    // Runs in both dialogs. Its opening checks therefore also prove, the second time, that the
    // cancelled run left the options and the station's window as they were.
    const auto change = [](Dialog& d) {
        // The compensator as the station reports it, not as the driver kept it.
        EXPECT_EQ(d.IsDlgButtonChecked(TS::IDC_TILT_COMPENSATOR), 0);
        EXPECT_EQ(d.IsDlgButtonChecked(TS::IDC_ATR), 1);
        EXPECT_EQ(d.IsDlgButtonChecked(TS::IDC_WINDOW_ENABLE), 1);
        // The corners are the centre plus and minus half the range: 5 - 15 = -10, shown as 350,
        // and 5 + 15 = 20; vertically 90 - 10 = 80 and 90 + 10 = 100.
        EXPECT_EQ(d.GetDlgItemText(TS::IDC_HZ_LEFT), "350");
        EXPECT_EQ(d.GetDlgItemText(TS::IDC_HZ_RIGHT), "20");
        EXPECT_EQ(d.GetDlgItemText(TS::IDC_V_UPPER), "80");
        EXPECT_EQ(d.GetDlgItemText(TS::IDC_V_LOWER), "100");
        d.CheckDlgButton(TS::IDC_TILT_COMPENSATOR, 1);
        d.CheckDlgButton(TS::IDC_ANGLES_ONLY, 1);
        d.CheckDlgButton(TS::IDC_ATR, 0);
        d.CheckDlgButton(TS::IDC_PAUSE_DURING_TWO_FACE, 0);
        d.CheckDlgButton(TS::IDC_SWING, 0);
        d.CheckDlgButton(TS::IDC_LASER_AFTER_TRACKING_LOSS, 0);
        d.CheckDlgButton(TS::IDC_POINT_AT_WITH_LASER, 1);
        // Only this corner moves. The vertical window then runs from 80 to 110, which gives the
        // centre 95 and the range 30 expected in the request after OK.
        d.SetDlgItemText(TS::IDC_V_LOWER, "110");
    };

    DialogScript cancel(TS::IDD, [&](Dialog& d) {
        change(d);
        d.ClickButton(IDCANCEL);
    });
    driver->PopTrackerSpecificSettingsDlg();
    EXPECT_EQ(cancel.Runs(), 1);
    // Opening the dialog reads the window once; Cancel adds neither a window nor a compensator
    // setting.
    EXPECT_EQ(Sent(), QList<QByteArray>{GeoCom::PowerSearchWindow().toLatin1()});
    EXPECT_EQ(driver->anglesOnly, 0);
    EXPECT_TRUE(driver->atr);
    EXPECT_TRUE(driver->pauseDuringTwoFace);
    EXPECT_EQ(driver->swing, 1);
    EXPECT_EQ(driver->laserAfterTrackingLoss, 1);
    EXPECT_EQ(driver->pointAtWithLaser, 0);
    // The station's answer is kept: the compensator is off.
    EXPECT_FALSE(driver->levelCompOn);

    // Otherwise the read made by the cancelled run would still stand at the head of the list
    // compared below.
    station->ClearRequests();
    DialogScript ok(TS::IDD, [&](Dialog& d) {
        change(d);
        d.ClickButton(IDOK);
    });
    driver->PopTrackerSpecificSettingsDlg();
    EXPECT_EQ(ok.Runs(), 1);
    // The window first, then the compensator.
    EXPECT_EQ(Sent(), QList<QByteArray>({GeoCom::PowerSearchWindow().toLatin1(),
                                         WindowSet(5.0, 95.0, 30.0, 30.0, 1),
                                         GeoCom::TiltCompensator(1).toLatin1()}));
    EXPECT_TRUE(driver->levelCompOn);
    EXPECT_EQ(driver->anglesOnly, 1);
    EXPECT_FALSE(driver->atr);
    EXPECT_FALSE(driver->pauseDuringTwoFace);
    EXPECT_EQ(driver->swing, 0);
    EXPECT_EQ(driver->laserAfterTrackingLoss, 0);
    EXPECT_EQ(driver->pointAtWithLaser, 1);
}

TEST_P(TotalStationSettingsDlgTest, TheWindowFromItsCorners) {
    // The horizontal window runs clockwise from left to right and may cross zero: 350 to 20 is 30
    // wide around 5, and 300 to 200 is 260 wide around 300 + 130 - 360 = 70. The vertical corners
    // may come in either order, so 100 and 80 give the same window as 80 and 100, and equal
    // corners give a range of 0.
    const struct {
        const char *hzLeft, *hzRight, *vUpper, *vLower;
        QByteArray sent;
    } cases[] = {
        {"350", "20", "100", "80", WindowSet(5.0, 90.0, 30.0, 20.0, 1)},
        {"10", "50", "80", "100", WindowSet(30.0, 90.0, 40.0, 20.0, 1)},
        {"300", "200", "45", "45", WindowSet(70.0, 45.0, 260.0, 0.0, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hzLeft);
        // Each pass opens the dialog anew and reads the window again, so index 1 is this pass's
        // setting only if the earlier requests are gone.
        station->ClearRequests();
        DialogScript script(TS::IDD, [&](Dialog& d) {
            d.SetDlgItemText(TS::IDC_HZ_LEFT, c.hzLeft);
            d.SetDlgItemText(TS::IDC_HZ_RIGHT, c.hzRight);
            d.SetDlgItemText(TS::IDC_V_UPPER, c.vUpper);
            d.SetDlgItemText(TS::IDC_V_LOWER, c.vLower);
            d.ClickButton(IDOK);
        });
        driver->PopTrackerSpecificSettingsDlg();
        const QList<QByteArray> sent = Sent();
        // An assertion rather than an expectation, because the next line reads index 1 and must
        // not run on a shorter list.
        ASSERT_GE(sent.size(), 2);
        EXPECT_EQ(sent[1], c.sent);
    }
}

TEST_P(TotalStationSettingsDlgTest, ARefusedWindowKeepsTheDialogOpenAndAppliesNothing) {
    // Any code but 0 in the reply is a refusal; here the setting of the window is refused while
    // its read still succeeds.
    station->Script(9043, {Station::Reply(9043)});
    driver->anglesOnly = 0;
    bool stayedOpen = false;
    DialogScript script(TS::IDD, [&](Dialog& d) {
        d.CheckDlgButton(TS::IDC_ANGLES_ONLY, 1);
        d.ClickButton(IDOK);
        // Has to be taken before the Cancel below, which closes the dialog in either case.
        stayedOpen = d.isVisible();
        // The refused OK leaves the dialog running, so the script must end it itself for the
        // opener to return.
        d.ClickButton(IDCANCEL);
    });
    driver->PopTrackerSpecificSettingsDlg();
    EXPECT_TRUE(stayedOpen);
    ASSERT_FALSE(boxes.Boxes().isEmpty());
    EXPECT_EQ(boxes.Boxes().last().text, "Error setting power search window.");
    EXPECT_EQ(driver->anglesOnly, 0);
    // The window goes to the station before the compensator, so a refusal must stop the rest: no
    // further setting is sent, and the ticked option does not reach the driver.
    EXPECT_EQ(station->RequestCount(2006), 0);
}

TEST_P(TotalStationSettingsDlgTest, AnUnreadableWindowLeavesTheCornersAtZero) {
    // Replaces the good reply from SetUp with a failing one that carries no fields.
    station->Script(9042, {Station::Reply(1)});
    DialogScript script(TS::IDD, [](Dialog& d) {
        for (const int id : {TS::IDC_HZ_LEFT, TS::IDC_HZ_RIGHT, TS::IDC_V_UPPER, TS::IDC_V_LOWER})
            EXPECT_EQ(d.GetDlgItemText(id), "0") << id;
        EXPECT_EQ(d.IsDlgButtonChecked(TS::IDC_WINDOW_ENABLE), 0);
        // The failed read does not lock the fields: the operator can still type a window. Whether
        // they are enabled follows the device type, as the next test shows.
        EXPECT_TRUE(d.GetDlgItem(TS::IDC_HZ_LEFT)->isEnabled());
        d.ClickButton(IDCANCEL);
    });
    driver->PopTrackerSpecificSettingsDlg();
    EXPECT_EQ(script.Runs(), 1);
    EXPECT_EQ(station->RequestCount(9043), 0);
}

TEST_P(TotalStationSettingsDlgTest, WithoutPowerSearchNothingIsAskedOrSent) {
    // The device type is a set of bits. With this one alone the PowerSearch controls are disabled,
    // and the window is neither read on opening nor sent on OK.
    driver->deviceTypeBits = RuvavTotalStationLowLevel::kLaserPointerBit;
    DialogScript script(TS::IDD, [](Dialog& d) {
        for (const int id : {TS::IDC_HZ_LEFT, TS::IDC_HZ_RIGHT, TS::IDC_V_UPPER, TS::IDC_V_LOWER,
                             TS::IDC_READ_SET_LEFT, TS::IDC_READ_SET_RIGHT, TS::IDC_WINDOW_ENABLE,
                             TS::IDC_SWING, TS::IDC_LOCK_FLY_MODE})
            EXPECT_FALSE(d.GetDlgItem(id)->isEnabled()) << id;
        EXPECT_TRUE(d.GetDlgItem(TS::IDC_POINT_AT_WITH_LASER)->isEnabled());
        EXPECT_EQ(d.GetDlgItemText(TS::IDC_HZ_LEFT), "0");
        d.ClickButton(IDOK);
    });
    driver->PopTrackerSpecificSettingsDlg();
    EXPECT_EQ(script.Runs(), 1);
    EXPECT_EQ(station->RequestCount(9042), 0);
    EXPECT_EQ(station->RequestCount(9043), 0);
}

TEST_P(TotalStationSettingsDlgTest, WithoutLaserPointerItsOptionsAreDisabledButKept) {
    // The reverse of the test above: PowerSearch without a laser pointer. The lock-fly option is
    // disabled in both tests, so neither bit alone is enough for it.
    driver->deviceTypeBits = RuvavTotalStationLowLevel::kPowerSearchBit;
    driver->laserAfterTrackingLoss = 1;
    driver->pointAtWithLaser = 1;
    driver->lockFlyMode = 1;
    DialogScript script(TS::IDD, [](Dialog& d) {
        EXPECT_FALSE(d.GetDlgItem(TS::IDC_POINT_AT_WITH_LASER)->isEnabled());
        EXPECT_FALSE(d.GetDlgItem(TS::IDC_LASER_AFTER_TRACKING_LOSS)->isEnabled());
        EXPECT_FALSE(d.GetDlgItem(TS::IDC_LOCK_FLY_MODE)->isEnabled());
        // A disabled box still shows the driver's value. OK reads the boxes back, so one left
        // empty here would clear an option the operator could not even reach.
        EXPECT_EQ(d.IsDlgButtonChecked(TS::IDC_POINT_AT_WITH_LASER), 1);
        EXPECT_EQ(d.IsDlgButtonChecked(TS::IDC_LASER_AFTER_TRACKING_LOSS), 1);
        d.ClickButton(IDOK);
    });
    driver->PopTrackerSpecificSettingsDlg();
    EXPECT_EQ(script.Runs(), 1);
    EXPECT_EQ(driver->laserAfterTrackingLoss, 1);
    EXPECT_EQ(driver->pointAtWithLaser, 1);
    EXPECT_EQ(driver->lockFlyMode, 1);
}

TEST_P(TotalStationSettingsDlgTest, ReadAndSetTakesTheStationsAnglesIntoACorner) {
    // 0.5 and 1.6 radians: 28.6479 and 91.6732 degrees.
    station->Script(
        2107, {Station::Reply(0, "0.5,1.6"), Station::Reply(0, "1,1.5"), Station::Reply(1283)});
    DialogScript script(TS::IDD, [](Dialog& d) {
        // Typed before any reading, to show that taking the left corner does not refill the right
        // one.
        d.SetDlgItemText(TS::IDC_HZ_RIGHT, "123.4");
        EXPECT_TRUE(d.ClickButton(TS::IDC_READ_SET_LEFT));
        EXPECT_EQ(d.GetDlgItemText(TS::IDC_HZ_LEFT), "28.6");
        EXPECT_EQ(d.GetDlgItemText(TS::IDC_V_UPPER), "91.7");
        // What was typed in the other corner stays.
        EXPECT_EQ(d.GetDlgItemText(TS::IDC_HZ_RIGHT), "123.4");
        // The second reply, 1 and 1.5 radians, is 57.2958 and 85.9437 degrees, shown with one
        // decimal.
        EXPECT_TRUE(d.ClickButton(TS::IDC_READ_SET_RIGHT));
        EXPECT_EQ(d.GetDlgItemText(TS::IDC_HZ_RIGHT), "57.3");
        EXPECT_EQ(d.GetDlgItemText(TS::IDC_V_LOWER), "85.9");
        // The third reply fails. The box is shown and the corner keeps the 28.6 from the first
        // reading.
        EXPECT_TRUE(d.ClickButton(TS::IDC_READ_SET_LEFT));
        EXPECT_EQ(d.GetDlgItemText(TS::IDC_HZ_LEFT), "28.6");
        d.ClickButton(IDCANCEL);
    });
    driver->PopTrackerSpecificSettingsDlg();
    ASSERT_FALSE(boxes.Boxes().isEmpty());
    EXPECT_EQ(boxes.Boxes().last().text, "Unable to get device angles.");
    EXPECT_EQ(station->RequestCount(2107), 3);
}

TEST_P(TotalStationSettingsDlgTest, SviSettingsInTheDisplayUnitWithoutSpeed) {
    UnitsGuard units;
    // The unit is a static shared by the whole process, hence the guard declared ahead of this
    // change.
    Units::distunit = 4; // mm
    ASSERT_DOUBLE_EQ(Units::UnitToMeters[4], 0.001);
    // In metres, in the order deviation, threshold, rejection, stationary, dwell. With the factor
    // 0.001 the dialog shows 0.0254 as 25.4 and 0.000762 as 0.762.
    driver->SetScanParameters(0.0254, 0.000762, 0.127, false, 0.5);
    const auto scanParameters = [this] {
        double deviation = 0.0, threshold = 0.0, rejection = 0.0, dwell = 0.0;
        bool stationary = false;
        driver->GetScanParameters(deviation, threshold, rejection, stationary, dwell);
        return std::make_tuple(deviation, threshold, rejection, stationary, dwell);
    };
    const auto before = scanParameters();
    // Cancel comes first: the OK pass then meets the same starting values, and its checks at the
    // top of the script hold only if Cancel stored nothing.
    for (const int button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button);
        // Must exist before the settings dialog opens, because the SVI dialog is opened from
        // inside that dialog's script.
        DialogScript svi(Svi::IDD, [&](Dialog& d) {
            EXPECT_EQ(d.GetWindowText(), "Ruvav SVI Settings");
            EXPECT_EQ(d.GetDlgItemText(Svi::IDC_THRESHOLD), "0.762");
            EXPECT_EQ(d.GetDlgItemText(Svi::IDC_MAX_PART_DEVIATION), "25.4");
            EXPECT_TRUE(d.GetDlgItem(Svi::IDC_SPEED)->isHidden());
            d.SetDlgItemText(Svi::IDC_THRESHOLD, "0.5");
            // The click turns the flag from false to true, which only the OK pass may carry over
            // to the driver.
            EXPECT_TRUE(d.ClickButton(Svi::IDC_STATIONARY_AT_END));
            d.ClickButton(button);
        });
        // The values go to the driver at the SVI dialog's OK, whatever the
        // settings dialog ends with.
        DialogScript settings(TS::IDD, [](Dialog& d) {
            EXPECT_TRUE(d.ClickButton(TS::IDC_SVI_SETTINGS));
            d.ClickButton(IDCANCEL);
        });
        driver->PopTrackerSpecificSettingsDlg();
        EXPECT_EQ(svi.Runs(), 1);
        if (button == IDCANCEL) {
            EXPECT_EQ(scanParameters(), before);
        }
    }
    const auto [deviation, threshold, rejection, stationary, dwell] = scanParameters();
    // 0.5 typed in millimetres is stored as 0.0005 m. The values nobody touched must come back
    // from display units unchanged.
    EXPECT_DOUBLE_EQ(threshold, 0.0005);
    EXPECT_DOUBLE_EQ(deviation, 0.0254);
    EXPECT_DOUBLE_EQ(rejection, 0.127);
    EXPECT_TRUE(stationary);
    EXPECT_DOUBLE_EQ(dwell, 0.5);
}

// Every test above runs twice, once over TCP and once over a pseudo-terminal.
INSTANTIATE_TEST_SUITE_P(Links, TotalStationSettingsDlgTest,
                         ::testing::Values(Station::Link::Tcp, Station::Link::Pty));
