// The settings the operator changes on the emScon trackers, on the fake
// server: the general settings with the search parameters, the
// tracker-specific settings filled from and applied to the dialog's record,
// the beam-break behaviour, and the AT9xx park and self-test.
#include "esdriverfixture.h"
#include "essentcommands.h"
#include "framework/ui/dialogscript.h"
#include "kestrane/base/reflector.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/core/tkrsettingsdlg_general.h"
#include "support/kestrane/unitsguard.h"
#include "ulvo/ulvoprogress.h"

#include <cmath>

using namespace EsCodec;

// Each test performs one settings action on a started driver and compares what reached the fake
// server, what the driver now holds and which beeps, windows and waits came with it. SetUp starts
// the tracker and empties the recordings, so a test sees just the traffic it causes, and a test
// with several actions calls Clear between them. Expected commands are written in the text form of
// EsCommandsFrom, so order and arguments are checked together. The AT9xx and AT40x fixtures derive
// from this one and script the replies their own settings need; a changed tracker value reaches
// the server through Rescript.
template <typename Driver> class EsSettingsTest : public EsDriverTest<Driver> {
protected:
    void SetUp() override {
        EsDriverTest<Driver>::SetUp();
        // A failed start returns from SetUp here, and the test body is then not run, so no test
        // compares commands of a driver without a tracker.
        ASSERT_TRUE(this->Start());
        Clear();
    }

    // Empties the recordings alone. Scripted replies, driver fields and settings stay as they are,
    // which several tests rely on when they go on from the state of their first part.
    void Clear() {
        this->server.received.clear();
        this->callback.calls.clear();
    }

    // The commands since the last Clear, in the order received. Ids without a text form of their
    // own appear as the bare number, such as "7" or "97".
    QStringList Sent() const { return EsCommandsFrom(this->server); }
    // The progress waits: title, prompt, status text and the measuring flag.
    QStringList ProgressWaits() const {
        QStringList waits;
        // The first argument is dropped, the rest joined with bars. An empty status text shows as
        // two bars in a row, as in "Park Head|Parking Head - motors will be free...||false".
        for (const auto& call : this->callback.CallsOf("WaitForProcessDoneOrUserStop"))
            waits << call.args.mid(1).join(QLatin1Char('|'));
        return waits;
    }
    // Counts the calls whose argument is exactly this number. The tests expect 64 after accepted
    // search parameters and 48 after a refusal.
    int Beeps(int kind) const { return int(this->ArgsOf("BeepUser").count(QString::number(kind))); }
    bool IsAT402() const { return Driver::kProfile.model == EsModel::at402; }

    // The tracker as it answers after a change of the test's tracker.
    void Rescript() { ScriptTracker(this->server, this->tracker); }
};

// Each TYPED_TEST is built once per driver in EsDrivers, so an expectation that differs between
// trackers has to branch inside the test.
TYPED_TEST_SUITE(EsSettingsTest, EsDrivers);

// ---- General settings ----------------------------------------------------------------------

TYPED_TEST(EsSettingsTest, GeneralSettingsSendTheNewSearchParameters) {
    auto& d = *this->driver;
    UnitsGuard units;
    // With metres selected the typed 0.05 is also 0.05 in the settings and in the command, so the
    // three compare without a conversion.
    Units::distunit = 2; // metres
    QString specificCaption;
    // The script has to be in place before EditTrackerSettings opens the dialog. The caption is
    // copied out here because the dialog can be read only while it is up.
    DialogScript script(TkrSettingsDlg_General::IDD, [&](Dialog& dlg) {
        specificCaption = dlg.GetDlgItemText(TkrSettingsDlg_General::IDC_TKR_SPECIFIC);
        dlg.SetDlgItemText(TkrSettingsDlg_General::IDC_RADIUS, QStringLiteral("0.05"));
        dlg.SetDlgItemText(TkrSettingsDlg_General::IDC_ADM_TIMEOUT, QStringLiteral("25"));
        dlg.ClickButton(IDOK);
    });
    d.EditTrackerSettings();
    // If the dialog did not open, the caption would be empty and nothing would have been typed, so
    // the test ends here.
    ASSERT_EQ(script.Runs(), 1);
    EXPECT_EQ(specificCaption, this->IsAT401()   ? "Ruvav 401"
                               : this->IsAT402() ? "Ruvav 402"
                                                 : "Ruvav emScon");
    // Radius and time-out share one command. The time-out is typed and kept in seconds but sent in
    // milliseconds: 25 becomes 25000.
    EXPECT_EQ(this->Sent(), QStringList{"43:0.05/25000"});
    EXPECT_DOUBLE_EQ(d.settings.admSearchRadius, 0.05);
    EXPECT_EQ(d.settings.admSearchTimeOut, 25);
    EXPECT_EQ(this->Beeps(64), 1);

    // Without the spiral search the tracker gets no radius; the settings
    // keep the operator's.
    this->Clear();
    d.spiralSearchEnabled = false;
    // OK without an edit still sends the parameters: the dialog does not compare them with the
    // earlier ones. The time-out is the 25 seconds kept from the first part.
    DialogScript unchanged(TkrSettingsDlg_General::IDD, [](Dialog& dlg) { dlg.ClickButton(IDOK); });
    d.EditTrackerSettings();
    EXPECT_EQ(this->Sent(), QStringList{"43:0/25000"});
    EXPECT_DOUBLE_EQ(d.settings.admSearchRadius, 0.05);
}

// The new values are sent first and given up only when the refusal comes back, so the command
// carries 0.07 and 12 seconds while the settings end at 0.04 and 30.
TYPED_TEST(EsSettingsTest, RefusedSearchParametersPutTheOldValuesBack) {
    auto& d = *this->driver;
    UnitsGuard units;
    Units::distunit = 2;
    // The old values are set here and differ from the typed ones, so a missing roll-back would
    // show in both fields.
    d.settings.admSearchRadius = 0.04;
    d.settings.admSearchTimeOut = 30;
    this->server.Script(cmdSetSearchParameters, EsRefused());
    DialogScript script(TkrSettingsDlg_General::IDD, [](Dialog& dlg) {
        dlg.SetDlgItemText(TkrSettingsDlg_General::IDC_RADIUS, QStringLiteral("0.07"));
        dlg.SetDlgItemText(TkrSettingsDlg_General::IDC_ADM_TIMEOUT, QStringLiteral("12"));
        dlg.ClickButton(IDOK);
    });
    d.EditTrackerSettings();
    EXPECT_EQ(this->Sent(), QStringList{"43:0.07/12000"});
    EXPECT_DOUBLE_EQ(d.settings.admSearchRadius, 0.04);
    EXPECT_EQ(d.settings.admSearchTimeOut, 30);
    EXPECT_EQ(this->Beeps(48), 1);
    // A refusal must not be followed by the sound of an accepted change.
    EXPECT_EQ(this->Beeps(64), 0);
}

// ---- Beam-break behaviour ----------------------------------------------------------------------

TYPED_TEST(EsSettingsTest, BeamBreakBehaviourByDriver) {
    auto& d = *this->driver;
    const bool small = d.IsSmallAT40x();
    // The hold switch goes out with the live switches; the AT40x always
    // stream reflector positions, the AT9xx as it was told.
    const SystemSettings live = d.systemSettings;
    // Built once from a copy of the live switches, before the loop changes anything. The hold is
    // fixed at h1 because this function sends the command just to turn the hold on; the other
    // values follow the driver.
    const QString expected = QStringLiteral("47:w%1 h1 s%2 n%3 c%4")
                                 .arg(live.weatherMonitor)
                                 .arg(d.IsAT9xx() ? 0 : 1)
                                 .arg(live.nivelEnabled)
                                 .arg(live.cameraEnabled);
    for (int behaviour : {0, 1, 2}) {
        for (bool holding : {true, false}) {
            SCOPED_TRACE(testing::Message() << "behaviour " << behaviour << " holding " << holding);
            this->Clear();
            // Both fields are set again in each round because the call below can write them;
            // otherwise a round would start from the result of the one before.
            d.holdPositionOnBeamBreak = holding;
            d.settings.beamBreakBehavior = behaviour;
            EXPECT_TRUE(d.SetBeamBreakBehavior(behaviour));
            // Behaviour 2 is the one that sends. With the hold already on, the AT9xx has nothing
            // to change and stays silent, while the small trackers send again; with the hold off,
            // both send. Behaviours 0 and 1 send nothing and still return true.
            const bool sends = behaviour == 2 && (small || !holding);
            EXPECT_EQ(this->Sent(), sends ? QStringList{expected} : QStringList());
            // The small trackers know one behaviour: asked for 0 or 1 they store 2, though nothing
            // is sent. The AT9xx stores what was asked.
            EXPECT_EQ(d.settings.beamBreakBehavior, small ? 2 : behaviour);
            // Choosing 0 or 1 does not take the hold away: with the flag set before the call it is
            // still set afterwards.
            EXPECT_EQ(d.holdPositionOnBeamBreak, holding || sends);
        }
    }
    this->Clear();
    // With the hold off and behaviour 2 every driver sends, so the refusal reaches each of them,
    // and a flag set too early would be seen.
    d.holdPositionOnBeamBreak = false;
    this->server.Script(cmdSetSystemSettings, EsRefused());
    EXPECT_FALSE(d.SetBeamBreakBehavior(2));
    EXPECT_FALSE(d.holdPositionOnBeamBreak);
}

// ---- The AT9xx tracker-specific settings
// ---------------------------------------------------------

class EsTrackerSettingsAT9xxTest : public EsSettingsTest<RuvavESLowLevel> {
protected:
    void SetUp() override {
        // The start runs first, with the answers of the healthy tracker. The replies below are for
        // the settings steps that follow it.
        EsSettingsTest<RuvavESLowLevel>::SetUp();
        // The trigger as the tracker reports it: internal, and the event
        // trigger with a high start signal every 100 ms.
        server.Script(cmdGetTriggerSource, {true, 0, EsWire().Int(1).Data(), {}});
        // The four integers are clock, mode, start signal and delay, in the order of command 115.
        // The trigger source reported above counts from 1 and the dialog's choice from 0, so
        // source 1 is shown as trigger 0.
        server.Script(cmdGetExternalTriggerParameters,
                      {true, 0, EsWire().Int(0).Int(0).Int(1).Int(100).Data(), {}});
        // These set commands are answered and then followed by their own status event, so a step
        // that waits for the event gets it.
        server.Script(cmdSetTriggerSource, EsAnsweredThenEvent(29));
        server.Script(cmdSetExternalTriggerParameters, EsAnsweredThenEvent(41));
        server.Script(cmdSetMeasurementMode, EsAnsweredThenEvent(17));
    }

    // The dialog's record as the driver fills it, without the power lock.
    EsTrackerSettings Shown() {
        // Parameter 410 says whether there is a power lock; with 0 the record comes back with
        // powerLockAvailable false. The server learns of the change only through Rescript. The
        // final Clear drops the queries of the read, which leaves Sent with the commands of the
        // apply.
        tracker.parameters[410] = 0;
        Rescript();
        const EsTrackerSettings shown = driver->ReadSpecificSettings();
        Clear();
        return shown;
    }

    void MakeActive6D() {
        Reflector probe;
        probe.name = QStringLiteral("T-Mac 1234");
        probe.is6D = true;
        driver->GetCurrentReflectors()->AddReflector(probe);
        // The probe has to be active, not just in the list, for the driver to treat the
        // measurement as 6D. The assertion leaves this helper only; the calling test goes on.
        ASSERT_TRUE(driver->GetCurrentReflectors()->SetActiveReflectorByName(probe.name));
        Clear();
    }
};

TEST_F(EsTrackerSettingsAT9xxTest, FillReadsTheTriggerAndTheDriversSettings) {
    UnitsGuard units;
    Units::distunit = 4; // mm
    // These two values come from the driver and not from a query: the range is shown as it is, and
    // the hold appears as beamBreak 1.
    driver->laserTemperatureRange = 2;
    driver->holdPositionOnBeamBreak = true;
    const EsTrackerSettings shown = driver->ReadSpecificSettings();
    // The first two queries are for the power lock, its presence in 410 and its switch in 411;
    // then come the trigger source and the trigger parameters.
    EXPECT_EQ(Sent(), QStringList({"121.410", "121.411", "97", "116"}));
    EXPECT_TRUE(shown.powerLockAvailable);
    EXPECT_FALSE(shown.powerLock);
    EXPECT_DOUBLE_EQ(shown.admTolerance, 0.0762);
    EXPECT_EQ(shown.admRetryTimeFrameMs, 5000);
    EXPECT_EQ(shown.laserTemperatureRange, 2);
    EXPECT_EQ(shown.beamBreak, 1);
    EXPECT_TRUE(shown.weatherStation);
    EXPECT_EQ(shown.trigger, 0);
    EXPECT_EQ(shown.startSignal, 1);
    EXPECT_EQ(shown.minimalDelayMs, 100);

    // Unanswered, the trigger fields keep the dialog's defaults.
    server.Silence(cmdGetTriggerSource);
    server.Silence(cmdGetExternalTriggerParameters);
    // Taken from the driver, source 3 would be shown as trigger 2. The 0 expected below proves
    // that a missing answer leaves the record's own default.
    driver->triggerSource = 3;
    const EsTrackerSettings defaults = driver->ReadSpecificSettings();
    EXPECT_EQ(defaults.trigger, 0);
    EXPECT_EQ(defaults.externalMode, 0);
    EXPECT_EQ(defaults.minimalDelayMs, 100);
    EXPECT_EQ(defaults.clockTransition, 0);
    EXPECT_EQ(defaults.startSignal, 0);
}

TEST_F(EsTrackerSettingsAT9xxTest, ConfirmedWithoutChangesSendsOnlyTheNoTipSwitch) {
    const EsTrackerSettings shown = Shown();
    // The progress window opens even when the two records agree, and just once.
    int windows = 0;
    DialogScript progress(UlvoProgress::IDD, [&](Dialog& window) {
        ++windows;
        EXPECT_EQ(window.GetWindowText(), QStringLiteral("Changing Controller Settings"));
    });
    // The same record goes in as shown and as chosen, so no step finds a difference; the no-tip
    // switch goes out without such a comparison.
    driver->ApplySpecificSettings(shown, shown);
    EXPECT_EQ(Sent(), QStringList{"120:52=0"});
    EXPECT_EQ(windows, 1);
}

TEST_F(EsTrackerSettingsAT9xxTest, ChangesGoOutInTheirOrder) {
    EsTrackerSettings shown = Shown();
    // Shown reads the power lock as missing. It is made available before the copy, so that both
    // records offer the lock that chosen turns on.
    shown.powerLockAvailable = true;
    EsTrackerSettings chosen = shown;
    chosen.measureWithNoTip = true;
    chosen.beamBreak = 0;
    chosen.camera = true;
    chosen.admRetries = 7;
    chosen.laserTemperatureRange = 0;
    chosen.parkHead = true;
    chosen.spiralSearch = false;
    chosen.powerLock = true;
    chosen.trigger = 2;
    chosen.startSignal = 5;
    chosen.externalMode = 9;
    driver->ApplySpecificSettings(shown, chosen);
    // Beam break and camera travel in one command, h0 and c1 in a single 47. Trigger choice 2 goes
    // out as source 3. After the source and after the parameters the driver reads the tracker's
    // values back, with 97 and 116.
    EXPECT_EQ(Sent(), QStringList({"120:52=1", "47:w2 h0 s0 n0 c1", "45", "3:0", "120:411=1",
                                   "96:3", "97", "115:0,0,1,100", "116"}));
    EXPECT_TRUE(driver->measureWithNoTip);
    EXPECT_EQ(driver->noTipState, 1);
    EXPECT_FALSE(driver->holdPositionOnBeamBreak);
    EXPECT_TRUE(driver->cameraInstalled);
    EXPECT_EQ(driver->admNumberOfRetries, 7);
    EXPECT_EQ(driver->laserTemperatureRange, 0);
    EXPECT_TRUE(driver->parkHeadAtShutDown);
    EXPECT_FALSE(driver->spiralSearchEnabled);
    EXPECT_TRUE(driver->powerLockOn);
    EXPECT_EQ(callback.Count("OnPowerLockStatusChanged"), 1);
    EXPECT_EQ(driver->triggerSource, 3);
    // The start signal goes out as 1 for any choice; an unknown mode is
    // not taken.
    EXPECT_EQ(driver->triggerParameters, (std::array<qint32, 4>{0, 0, 1, 100}));
}

TEST_F(EsTrackerSettingsAT9xxTest, TheAutomaticLaserRangeNeedsServerThree) {
    const EsTrackerSettings shown = Shown();
    EsTrackerSettings chosen = shown;
    chosen.laserTemperatureRange = 3;
    // One version just below the limit and the limit itself, which already counts as new enough.
    for (double version : {2.9, 3.0}) {
        SCOPED_TRACE(version);
        Clear();
        // Put back in each round, so that the 1 expected for version 2.9 is the driver's value
        // before the call and not a leftover.
        driver->laserTemperatureRange = 1;
        driver->emsconVersion = version;
        driver->ApplySpecificSettings(shown, chosen);
        const bool sends = version >= 3.0;
        EXPECT_EQ(Sent(), sends ? QStringList({"120:52=0", "3:3"}) : QStringList{"120:52=0"});
        EXPECT_EQ(driver->laserTemperatureRange, sends ? 3 : 1);
    }
}

TEST_F(EsTrackerSettingsAT9xxTest, AnExternalTriggerSetsTheTriggeredModeForA6DProbeFirst) {
    const EsTrackerSettings shown = Shown();
    EsTrackerSettings chosen = shown;
    chosen.trigger = 1;
    driver->ApplySpecificSettings(shown, chosen);
    // Without an active 6D probe the source is set directly and no measurement mode is sent.
    EXPECT_EQ(Sent(), QStringList({"120:52=0", "96:2", "97"}));

    MakeActive6D();
    // The first apply left the source at 2; the second one starts from the internal trigger again.
    driver->triggerSource = 1;
    driver->ApplySpecificSettings(shown, chosen);
    // Mode 7 has to be ahead of the source: the sequence differs from the one above by this
    // command alone.
    EXPECT_EQ(Sent(), QStringList({"120:52=0", "24:7", "96:2", "97"}));
    EXPECT_EQ(driver->triggerSource, 2);
}

TEST_F(EsTrackerSettingsAT9xxTest, AStoppedProgressWindowSkipsTheLaterSteps) {
    const EsTrackerSettings shown = Shown();
    EsTrackerSettings chosen = shown;
    chosen.beamBreak = 0;
    chosen.useAdmForFrontBack = true;
    chosen.admRetries = 9;
    // Taken as the opposite of the shown value, so the direction differs whatever the default is,
    // and a step that ran in spite of the stop would be noticed.
    chosen.homeCounterClockwise = !shown.homeCounterClockwise;
    chosen.trigger = 1;
    // Stop is clicked in the script of the progress window. The no-tip switch goes out all the
    // same; the steps after it leave tracker and driver fields unchanged.
    DialogScript stop(UlvoProgress::IDD,
                      [](Dialog& window) { window.ClickButton(UlvoProgress::IDC_STOP); });
    driver->ApplySpecificSettings(shown, chosen);
    EXPECT_EQ(stop.Runs(), 1);
    EXPECT_EQ(Sent(), QStringList{"120:52=0"});
    EXPECT_TRUE(driver->holdPositionOnBeamBreak);
    EXPECT_FALSE(driver->useAdmForFrontBack);
    EXPECT_EQ(driver->homeExitDirection, shown.homeCounterClockwise);
    EXPECT_EQ(driver->triggerSource, 1);
}

// ---- The AT40x tracker-specific settings
// ----------------------------------------------------------

template <typename Driver> class EsTrackerSettingsAT40xTest : public EsSettingsTest<Driver> {
protected:
    void SetUp() override {
        EsSettingsTest<Driver>::SetUp();
        // The level compensation ends with the event 852.
        this->server.Script(cmdSetSystemParameter, EsAnsweredThenEvent(852));
    }
};

using EsAT40xDrivers =
    ::testing::Types<Ruvav403ESLowLevel, RuvavLittleESLowLevel, RuvavPathfinderESLowLevel>;
TYPED_TEST_SUITE(EsTrackerSettingsAT40xTest, EsAT40xDrivers);

TYPED_TEST(EsTrackerSettingsAT40xTest, FillReadsLevelCompOutdoorModeAndTiltDetection) {
    auto& d = *this->driver;
    // The firmware flag decides the fourth query: 25 reads the measurement mode, where 23 means
    // outdoor, while older firmware is asked for parameter 450.
    d.newerFirmware = true;
    this->server.Script(cmdGetMeasurementMode, {true, 0, EsWire().Int(23).Data(), {}});
    this->tracker.parameters[5003] = 1;
    this->Rescript();
    const EsTrackerSettings shown = d.ReadSpecificSettings();
    EXPECT_EQ(this->Sent(), QStringList({"121.410", "121.411", "121.5002", "25", "121.5003"}));
    EXPECT_TRUE(shown.levelComp);
    EXPECT_EQ(this->ArgsOf("UpdateVXIRCLevelCompStatus"), QStringList{"true"});
    EXPECT_TRUE(shown.outdoor);
    EXPECT_TRUE(shown.tiltDetection);
    EXPECT_EQ(shown.sensorBatteryWarning, 25);

    // The older firmware offers the power-lock mode instead.
    this->Clear();
    d.newerFirmware = false;
    const EsTrackerSettings older = d.ReadSpecificSettings();
    EXPECT_EQ(this->Sent(), QStringList({"121.410", "121.411", "121.5002", "121.450", "121.5003"}));
    EXPECT_EQ(older.powerLockMode, 1);
}

TYPED_TEST(EsTrackerSettingsAT40xTest, ClearingOutdoorSetsTheStationaryModeOfTheMeasuringTime) {
    auto& d = *this->driver;
    d.newerFirmware = true;
    // The records are made by hand and agree with the live weather and camera switches, so outdoor
    // is the one difference and the mode the one command.
    EsTrackerSettings shown;
    shown.outdoor = true;
    shown.weatherStation = true;
    shown.camera = d.systemSettings.cameraEnabled != 0;
    EsTrackerSettings chosen = shown;
    chosen.outdoor = false;
    // The limits are 2 and 5 seconds, and each belongs to the longer mode: 1.999 gives 20 and 2.0
    // gives 21, 4.999 gives 21 and 5.0 gives 22.
    const struct {
        double seconds;
        int mode;
    } cases[] = {{0.5, 20}, {2.0, 21}, {5.0, 22}, {1.999, 20}, {4.999, 21}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        this->Clear();
        d.stationaryMeasTime = c.seconds;
        d.ApplySpecificSettings(shown, chosen);
        EXPECT_EQ(this->Sent(), QStringList{QStringLiteral("24:%1").arg(c.mode)});
        EXPECT_EQ(d.measurementMode, c.mode);
    }
    // The time is lowered to the start of its range: the last case came in with 4.999 and mode 21
    // leaves 2.0.
    EXPECT_DOUBLE_EQ(d.stationaryMeasTime, 2.0);

    // No measuring time, no command; outdoor chosen is mode 23.
    this->Clear();
    // NaN compares false with any limit, so it falls into none of the three ranges.
    d.stationaryMeasTime = std::nan("");
    d.ApplySpecificSettings(shown, chosen);
    EXPECT_TRUE(this->Sent().isEmpty());
    // The swapped records turn outdoor on. The measuring time is still NaN here, which shows that
    // mode 23 does not depend on it.
    d.ApplySpecificSettings(chosen, shown);
    EXPECT_EQ(this->Sent(), QStringList{"24:23"});
    EXPECT_EQ(d.measurementMode, 23);

    // A refused mode is a warning beep.
    this->Clear();
    this->server.Script(cmdSetMeasurementMode, EsRefused());
    // A valid time again, as without one there would be no command to refuse. The driver keeps 23,
    // the last mode the tracker accepted.
    d.stationaryMeasTime = 0.5;
    d.ApplySpecificSettings(shown, chosen);
    EXPECT_EQ(this->Beeps(48), 1);
    EXPECT_EQ(d.measurementMode, 23);
}

TYPED_TEST(EsTrackerSettingsAT40xTest, LevelCompensationBeforeOrAfterTheOtherSettings) {
    auto& d = *this->driver;
    d.newerFirmware = true;
    EsTrackerSettings shown;
    shown.weatherStation = true;
    shown.camera = d.systemSettings.cameraEnabled != 0;
    // Shown on and chosen off, to provoke the write that must not come.
    shown.tiltDetection = true;
    EsTrackerSettings chosen = shown;
    chosen.levelComp = true;
    chosen.camera = !shown.camera;
    chosen.tiltDetection = false;
    chosen.sensorBatteryWarning = 40;
    // A start leaves the level compensation on, so it is switched off here to make the change
    // visible.
    d.levelCompOn = false;
    d.ApplySpecificSettings(shown, chosen);
    const QStringList sent = this->Sent();
    const QString camera = QStringLiteral("47:w2 h1 s1 n1 c%1").arg(chosen.camera ? 1 : 0);
    const qsizetype level = sent.indexOf("120:5002=2");
    // indexOf gives -1 for a command that was not sent, and the order checks below mean nothing
    // with that.
    ASSERT_GE(level, 0) << sent.join(' ').toStdString();
    // The AT401 and AT402 switch it first, the AT403 after the window closed.
    if (this->IsAT403())
        EXPECT_GT(level, sent.indexOf(camera));
    else
        EXPECT_EQ(level, 0);
    // Needed besides the order check: with the camera command missing its index would be -1, and
    // the AT403 comparison would pass.
    EXPECT_TRUE(sent.contains(camera));
    EXPECT_TRUE(d.levelCompOn);
    EXPECT_EQ(d.sensorBatteryWarning, 40);
    // The tilt detection is never written.
    for (const QString& command : sent)
        EXPECT_FALSE(command.startsWith("120:5003")) << command.toStdString();
}

TYPED_TEST(EsTrackerSettingsAT40xTest, PowerLockAndItsModeWhenChanged) {
    auto& d = *this->driver;
    d.newerFirmware = false;
    d.powerLockMode = 1;
    EsTrackerSettings shown;
    shown.powerLockAvailable = true;
    shown.weatherStation = true;
    shown.camera = d.systemSettings.cameraEnabled != 0;
    shown.powerLockMode = 1;
    EsTrackerSettings chosen = shown;
    chosen.powerLock = true;
    chosen.powerLockMode = 2;
    // The started server is 3.8.300. Its build is below 394, but the higher minor version decides
    // first, so the mode is sent.
    d.ApplySpecificSettings(shown, chosen);
    EXPECT_EQ(this->Sent(), QStringList({"120:411=1", "120:450=2"}));
    EXPECT_EQ(this->callback.Count("OnPowerLockStatusChanged"), 1);

    // A server before 3.6 build 394 keeps its mode.
    this->Clear();
    d.emsconVersionMinor = 6;
    // Version 3.6.393 is one build short. The power lock does not depend on the version and still
    // goes out.
    d.emsconVersionBuild = 393;
    d.ApplySpecificSettings(shown, chosen);
    EXPECT_EQ(this->Sent(), QStringList{"120:411=1"});
}

TYPED_TEST(EsTrackerSettingsAT40xTest, AStoppedProgressWindowSkipsTheLaterSteps) {
    auto& d = *this->driver;
    d.newerFirmware = true;
    EsTrackerSettings shown;
    shown.powerLockAvailable = true;
    shown.weatherStation = true;
    shown.camera = d.systemSettings.cameraEnabled != 0;
    EsTrackerSettings chosen = shown;
    chosen.weatherStation = false;
    chosen.powerLock = true;
    chosen.outdoor = true;
    chosen.controllerBatteryWarning = 50;
    // The weather switch is the first step here, so its command is sent before the stop takes
    // effect. Power lock, outdoor mode and battery warning follow later and are left out.
    DialogScript stop(UlvoProgress::IDD,
                      [](Dialog& window) { window.ClickButton(UlvoProgress::IDC_STOP); });
    d.ApplySpecificSettings(shown, chosen);
    EXPECT_EQ(this->Sent(),
              QStringList{QStringLiteral("47:w0 h1 s1 n1 c%1").arg(shown.camera ? 1 : 0)});
    EXPECT_EQ(d.controllerBatteryWarning, 20);
}

// ---- Park and self-test ------------------------------------------------------------------------

class EsUtilitiesAT9xxTest : public EsSettingsTest<RuvavESLowLevel> {};

TEST_F(EsUtilitiesAT9xxTest, InitialiseAndParkWaitUntilTheirAnswer) {
    // Set beforehand to show that the self-test switches the recovery off.
    driver->autoRecoverAfterBeamBreak = 1;
    driver->InitializeAndSelfTest();
    // The command itself is followed by a status query, here and after parking.
    EXPECT_EQ(Sent(), QStringList({"7", "1"}));
    EXPECT_EQ(driver->autoRecoverAfterBeamBreak, 0);
    EXPECT_EQ(ProgressWaits(),
              QStringList{"Init / Self Test|Initializing and Performing Self Test...\nTracker will "
                          "go to Park position when done.||false"});

    Clear();
    driver->ParkHead();
    EXPECT_EQ(Sent(), QStringList({"10", "1"}));
    EXPECT_EQ(ProgressWaits(),
              QStringList{"Park Head|Parking Head - motors will be free...||false"});

    // The operator stops the wait: the status is read all the same.
    Clear();
    server.Silence(cmdPark);
    // With the park command unanswered, the operator's stop is what ends the wait.
    callback.operatorStops = true;
    driver->ParkHead();
    EXPECT_EQ(Sent(), QStringList({"10", "1"}));
}

TEST_F(EsUtilitiesAT9xxTest, NothingBeforeTheTrackerHasStarted) {
    // The link is still up, so it is the flag that holds both commands back, and no wait is begun
    // either.
    driver->GetTkrStatus().started = false;
    driver->InitializeAndSelfTest();
    driver->ParkHead();
    EXPECT_TRUE(Sent().isEmpty());
    EXPECT_EQ(callback.Count("WaitForProcessDoneOrUserStop"), 0);
}
