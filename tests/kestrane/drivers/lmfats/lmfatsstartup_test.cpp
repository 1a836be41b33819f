// The start-up the ATS-L and ATS share, on the simulated tracker: how each
// way of reaching the tracker ends, the twenty connections, the units, the
// firmware question, the laser wait, the initialisation and the weather.
#include "lmfatsstartfixture.h"
#include "vendor/lmf/simscheduler.h"

#include <QDesktopServices>
#include <QUrl>
#include <functional>

using namespace lmf;

namespace {

// Takes the addresses the desktop would open.
class PageCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Called by its name through setUrlHandler, so it must remain a slot with this spelling. That
    // is also why the class needs Q_OBJECT and the test file includes its own moc output at the
    // end.
    void Open(const QUrl& url) { opened.append(url); }
};

// One way to start and what it must leave behind. The arrange step runs on the new driver after
// Fresh, so it can rely on default start parameters.
struct StartCase {
    const char* name;
    std::function<void(LmfAtsStartTest&)> arrange;
    bool started;
    QString status;     // the last status line; null: not checked
    QStringList report; // the report lines; empty: not checked
    QString boxCaption; // empty: no box
    bool initializes;   // the tracker's initialisation ran
};

// The same text is expected as the last status line and as the whole report, so the wording is
// compared exactly in both places.
const QString kShortComError =
    QStringLiteral("_com_error exception '2147467261' from Connect. Check installed .net "
                   "versions, network security, anti-virus.");

} // namespace

// Each case arranges its tracker, runs one StartTracker and then compares the result, the host's
// lines, the error box and the initialisation wait. A case leaves a field empty where it makes no
// claim, except for the box caption, where empty demands that no box appears.
TEST_P(LmfAtsStartTest, EachWayOfReachingTheTrackerEndsAsItAllows) {
    // The returned function keeps the bare pointer, which is sound because the table passes string
    // literals.
    const auto address = [](const char* text) {
        return [text](LmfAtsStartTest& test) { test.UseAddress(QString::fromLatin1(text)); };
    };
    const QList<StartCase> cases = {
        {"the simulator",
         [](LmfAtsStartTest& t) { t.driver->SetRunInSimulation(); },
         true,
         {},
         {},
         {},
         false},
        {"a registered address", address("10.0.0.5"), true, {}, {}, {}, false},
        {"a serial number found",
         [](LmfAtsStartTest& t) {
             t.UseAddress(QStringLiteral("10.0.0.6"))
                 ->SetIdentity(QStringLiteral("ATS800 F"), QStringLiteral("S-606"), "ATS800");
             // Replaces the address UseAddress has just set with one where this case registers no
             // tracker, so the start can succeed only by finding the serial number.
             t.driver->StartParams().address = IPAddressField(192, 168, 0, 1);
             t.driver->StartParams().useSerialNumber = 1;
             t.driver->StartParams().serialNumber = QStringLiteral("S-606");
         },
         true,
         {},
         {},
         {},
         false},
        {"a serial number not found",
         [](LmfAtsStartTest& t) {
             // Set by hand because no tracker is registered here, and UseAddress would otherwise
             // have set it.
             t.driver->StartParams().connectToTracker = true;
             t.driver->StartParams().useSerialNumber = 1;
             t.driver->StartParams().serialNumber = QStringLiteral("S-999");
         },
         false,
         QStringLiteral("Serial number S-999 not found "),
         {},
         {},
         false},
        {"serial-number mode without a number uses the address",
         [](LmfAtsStartTest& t) {
             t.UseAddress(QStringLiteral("10.0.0.7"));
             // The serial number stays as a new driver has it, so the mode is on with nothing to
             // search for and the registered address has to serve.
             t.driver->StartParams().useSerialNumber = 1;
         },
         true,
         {},
         {},
         {},
         false},
        {"no tracker at the address",
         [](LmfAtsStartTest& t) {
             t.driver->StartParams().connectToTracker = true;
             // The address is set without registering a tracker there, which is what makes the
             // connection fail.
             t.driver->SetTrackerIP(QStringLiteral("10.0.0.9"));
         },
         false,
         QStringLiteral("Could not establish connection to address 10.0.0.9"),
         {},
         {},
         false},
        {"a COM error with a short description",
         [](LmfAtsStartTest& t) {
             t.driver->StartParams().connectToTracker = true;
             t.driver->SetTrackerIP(QStringLiteral("10.0.0.9"));
             // Armed on the class, since no tracker object exists in this case on which a failure
             // could be scripted.
             SimTracker::FailNextCreation();
         },
         false,
         kShortComError,
         {kShortComError},
         QStringLiteral("Connection Failed"),
         false},
        {"an LMF exception",
         [](LmfAtsStartTest& t) {
             // The failure is scripted for the next Connect of the registered tracker. The status
             // is not checked here; the error box is what must show.
             t.UseAddress(QStringLiteral("10.0.0.5"))
                 ->FailNext(QStringLiteral("LmfConnection.Connect"), SimFailure::LmfException,
                            E_FAIL, 200004);
         },
         false,
         {},
         {},
         QStringLiteral("<title>"),
         false},
        {"a COM error connecting the simulator",
         [](LmfAtsStartTest& t) {
             t.driver->SetRunInSimulation();
             // The same failing call as in the address cases, but on the simulator it must reach
             // the status and report lines without a box.
             t.sim->FailNext(QStringLiteral("LmfConnection.Connect"), SimFailure::ComError);
         },
         false,
         QStringLiteral("Scripted failure of LmfConnection.Connect"),
         {QStringLiteral("Scripted failure of LmfConnection.Connect")},
         {},
         false},
        {"a COM error with the tracker of an earlier start",
         [](LmfAtsStartTest& t) {
             const auto tracker = t.UseAddress(QStringLiteral("10.0.0.5"));
             // A failed ASSERT leaves just this lambda, not the test, so the case would carry on
             // with a driver that never started.
             ASSERT_TRUE(t.driver->StartTracker());
             // Drops what the first, successful start told the host, so that the checks below see
             // the second start alone.
             t.callback.calls.clear();
             tracker->FailNext(QStringLiteral("LmfConnection.Connect"), SimFailure::ComError);
         },
         false,
         {},
         {},
         QStringLiteral("<title>"),
         false},
        {"another exception",
         [](LmfAtsStartTest& t) {
             t.UseAddress(QStringLiteral("10.0.0.5"))
                 ->FailNext(QStringLiteral("LmfConnection.Connect"), SimFailure::Other);
         },
         false,
         QStringLiteral("Exception when trying to connect to LMF tracker at ip 10.0.0.5"),
         {QStringLiteral("Connection Failed"),
          QStringLiteral("Exception when trying to connect to LMF tracker at ip 10.0.0.5")},
         {},
         false},
        {"\"Initialize Tracker\" on",
         [](LmfAtsStartTest& t) {
             // The simulator is already initialised in this case, so the wait shows that the
             // option by itself forces an initialisation.
             t.driver->SetRunInSimulation();
             t.driver->StartParams().initializeTracker = true;
         },
         true,
         {},
         {},
         {},
         true},
        {"a tracker not initialised",
         [](LmfAtsStartTest& t) {
             t.driver->SetRunInSimulation();
             // The reverse of the case before: the option is left alone, and the tracker's own
             // state must bring the initialisation about.
             t.sim->SetInitialized(false);
         },
         true,
         {},
         {},
         {},
         true},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        c.arrange(*this);
        // Created after the arrange step, so that a start made there does not count towards the
        // boxes expected below.
        MessageBoxScript boxes;
        const bool before = driver->m_status.started;
        EXPECT_EQ(driver->StartTracker(), c.started);
        // A failed start leaves the flag as it stood. For the case with an earlier start that is
        // false || true, so it stays true; in the other failing cases it stays false.
        EXPECT_EQ(driver->m_status.started, c.started || before) << "a failed start changes it not";
        // The {} in the table makes a null string, which is the mark for a status that is not
        // checked.
        if (!c.status.isNull()) {
            // An ASSERT, because last() on an empty list is not allowed.
            ASSERT_FALSE(Lines("SetStatusText").isEmpty());
            EXPECT_EQ(Lines("SetStatusText").last(), c.status);
        }
        if (!c.report.isEmpty()) {
            // Joining both sides compares the number, the order and the text of the lines in one
            // step.
            EXPECT_EQ(Lines("OnReportDataAvailable").join('|'), c.report.join('|'));
        }
        if (c.boxCaption.isEmpty()) {
            EXPECT_TRUE(boxes.Boxes().isEmpty());
        } else {
            ASSERT_EQ(boxes.Boxes().size(), 1);
            // "<title>" is a marker within this table: a box must appear, but its caption is not
            // compared.
            if (c.boxCaption != QStringLiteral("<title>")) {
                EXPECT_EQ(boxes.Boxes()[0].caption, c.boxCaption);
            }
            EXPECT_EQ(boxes.Boxes()[0].icon, UINT(MB_ICONERROR));
        }
        // The initialisation is seen through the host's progress wait, which must run exactly once
        // or not at all.
        EXPECT_EQ(callback.Count("WaitForProcessDoneOrUserStop"), c.initializes ? 1 : 0);
        EXPECT_FALSE(QuitMessagePosted());
    }
}

TEST_P(LmfAtsStartTest, TheStartJoinsTwentyConnectionsInOrderAndSetsTheUnits) {
    ASSERT_TRUE(StartOnSimulator());
    // The order is checked from both sides: here by the interfaces the tracker saw being advised,
    // and next by the row tags the driver keeps in its records.
    EXPECT_EQ(AdvisedInterfaces(sim->Log(), QStringLiteral("advise")), RowIids(Rows(1, 20)));
    EXPECT_EQ(RecordedRows(), Rows(1, 20));
    EXPECT_TRUE(driver->m_bSinksAdvised);
    // Nine writes in this exact order; a unit added, left out or moved in the start-up changes the
    // list.
    EXPECT_EQ(sim->UnitWrites(), QList<qint32>({0, 3, 2, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(driver->m_bFrontFace);
    EXPECT_TRUE(driver->m_status.initialized);
    EXPECT_TRUE(driver->m_status.laserWarmedUp);
    EXPECT_TRUE(driver->m_status.validDistance);
    EXPECT_FALSE(driver->m_status.secondStateFlag);
    EXPECT_EQ(driver->trackerName, sim->Tracker()->Name());
    EXPECT_EQ(driver->m_lmfVersion, LayerVersion());
    EXPECT_TRUE(driver->Messenger().IsCreated());
    EXPECT_EQ(callback.Count("OnBatteryStatus"), 1);
    // The simulator reports itself initialised and the option is off, so the start must leave the
    // initialisation out.
    EXPECT_FALSE(sim->Log().contains(QStringLiteral("LmfTracker.Initialize")));
}

TEST_P(LmfAtsStartTest, TheWeatherSourceIsReadAsTheStationIsSet) {
    for (const qint32 mode : {1, 0}) {
        SCOPED_TRACE(mode);
        Fresh();
        // Values scripted before the start, so that 21.5 in the driver can only have been read
        // from the station.
        sim->SetWeather(21.5, 760.0, 45.0);
        // The mode is set over a separate connection before the driver starts, because the start
        // is what reads it.
        Connect(QString::fromLatin1(GetParam().simulator))->MeteoStation()->Mode()->SetValue(mode);
        // Clears the events caused by the mode change, so that the driver does not meet them
        // during its start.
        Deliver();
        ASSERT_TRUE(StartOnSimulator());
        const auto station = Objects().meteo;
        if (mode == 1) {
            EXPECT_EQ(driver->weatherSource, int(TrackerLowLevel::weatherInternal));
            EXPECT_FLOAT_EQ(driver->internalWeather.GetTemperature(), 21.5f);
        } else {
            EXPECT_EQ(driver->weatherSource, int(TrackerLowLevel::weatherManual));
            // The expected value is read back from the station and narrowed to float, the
            // precision in which it is compared.
            EXPECT_FLOAT_EQ(driver->manualWeather.GetTemperature(),
                            float(station->ManualTemperature()->Value()));
        }
    }
}

struct FirmwareCase {
    const char* name;
    QString installed;
    int answer; // to the question; 0 for the newer firmware's notice
    bool started;
    UINT icon;
};

TEST_P(LmfAtsStartTest, AFirmwareMismatchAsksAndAnOpenedTrackerPageEndsTheStart) {
    // With 9.0 expected, 10.0 is the larger version but the smaller text, so a comparison as
    // strings would take the newer firmware for an older one. The older version runs twice, since
    // the answer decides how the start ends.
    const QList<FirmwareCase> cases = {
        {"newer", QStringLiteral("10.0"), 0, true, MB_ICONINFORMATION},
        {"older, No", QStringLiteral("1.4"), IDNO, true, MB_ICONQUESTION},
        {"older, Yes", QStringLiteral("1.4"), IDYES, false, MB_ICONQUESTION},
    };
    for (const FirmwareCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        const auto tracker = UseAddress(QStringLiteral("10.0.0.5"));
        tracker->SetFirmware(c.installed, QStringLiteral("9.0"), false);
        PageCatcher catcher;
        // The handler takes over the http scheme, so the page reaches the catcher and no browser
        // opens.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "Open");
        MessageBoxScript boxes(QList<int>{c.answer});
        EXPECT_EQ(driver->StartTracker(), c.started);
        // The handler holds for the whole application, so it is given back before the first
        // ASSERT, which could leave the test early.
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        ASSERT_FALSE(boxes.Boxes().isEmpty());
        EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Version Mismatch"));
        EXPECT_EQ(boxes.Boxes()[0].icon, c.icon);
        EXPECT_TRUE(boxes.Boxes()[0].text.contains("Installed firmware v. " + c.installed));
        EXPECT_TRUE(boxes.Boxes()[0].text.contains("Expected firmware v. 9.0.x.xxxx"));
        // In this table the start fails for one reason, the page having been opened, so the two
        // are opposites.
        const bool opened = !c.started;
        ASSERT_EQ(catcher.opened.size(), opened ? 1 : 0);
        if (opened) {
            EXPECT_EQ(catcher.opened[0], QUrl(QStringLiteral("http://10.0.0.5")));
        }
        EXPECT_EQ(driver->m_bClosingForUpdate, opened);
        if (opened) {
            // Emptied so that the check below sees the disconnect alone.
            tracker->ClearLog();
            // Disconnecting still reports success, though it must not make a single call on the
            // tracker.
            EXPECT_TRUE(driver->DisconnectTracker());
            EXPECT_TRUE(tracker->Log().isEmpty()) << "nothing is undone after the update page";
        }
    }
}

TEST_P(LmfAtsStartTest, TheFirmwareIsNotCheckedWhileTheScannerSwitchRuns) {
    // The same mismatch that brings up the question in the test above, so the missing box is due
    // to the switch flag.
    sim->SetFirmware(QStringLiteral("1.4"), QStringLiteral("9.0"), false);
    // Set after SetUp, which clears it; TearDown clears it again, also when a check fails.
    LmfAtsDriverBase::s_bSwitchingLmfLas = true;
    MessageBoxScript boxes;
    EXPECT_TRUE(StartOnSimulator());
    EXPECT_TRUE(boxes.Boxes().isEmpty());
    EXPECT_EQ(callback.Count("OnBatteryStatus"), 0) << "no status is taken over during the switch";
}

// The scripted change comes 4000 ms into the start. For "No" it does not matter, since the start
// gives up without waiting.
struct LaserCase {
    const char* name;
    int mode;     // the host's interaction mode
    int answer;   // to "Would you like to wait?"
    bool warmsUp; // the laser becomes stable during the wait, else Stop ends it
    bool started;
};

TEST_P(LmfAtsStartTest, AColdLaserIsWaitedForUntilStableOrStopped) {
    const QList<LaserCase> cases = {
        {"No", 0, IDNO, true, false},
        {"Yes", 0, IDYES, true, true},
        {"Stop", 0, IDYES, false, false},
        {"mode 2 asks nothing", 2, 0, true, true},
    };
    for (const LaserCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // Must follow Fresh, which puts the mode back to 0.
        callback.userInteractionMode = c.mode;
        sim->SetLaserWarmedUp(false);
        driver->SetRunInSimulation();
        // Runs on the virtual clock while StartTracker waits, which is the one way to act in the
        // middle of the blocking call. It refers to the loop's case and to the current driver, so
        // it must not outlive this round.
        const quint64 change = SimScheduler::Instance().After(4000, [&] {
            if (c.warmsUp)
                sim->SetLaserWarmedUp(true);
            else
                driver->Stop(0);
        });
        MessageBoxScript boxes(QList<int>{c.answer});
        EXPECT_EQ(driver->StartTracker(), c.started);
        // After "No" the change is still pending and would later run with a case and a driver that
        // are gone.
        SimScheduler::Instance().Cancel(change);
        // Mode 2 goes straight to the wait, so the answer 0 in its row is not used.
        ASSERT_EQ(boxes.Boxes().size(), c.mode == 2 ? 0 : 1);
        if (c.mode != 2) {
            EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Laser Stabilizing"));
        }
        if (c.answer != IDNO) {
            EXPECT_TRUE(
                Lines("SetStatusText").contains(QStringLiteral("Waiting for Laser to Stabilize")));
            // Fresh began a new clock, so a time of at least 4000 shows that the start lasted
            // until the scripted change.
            EXPECT_GE(Now(), 4000u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, LmfAtsStartTest, ::testing::ValuesIn(kLmfAtsDriverRows),
                         LmfAtsRowName);

#include "lmfatsstartup_test.moc"
