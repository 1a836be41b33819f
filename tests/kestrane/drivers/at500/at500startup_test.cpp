// The AT500's start-up on the simulated tracker, its stop, sleep and
// shut-down, and the seven connections of its own sinks.
#include "at500startfixture.h"
#include "framework/settings.h"
#include "framework/ui/messagebox.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/drivers/at500/lmfeventsinks.h"
#include "vendor/lmf/simscheduler.h"

#include <QDesktopServices>
#include <QSettings>
#include <QUrl>
#include <functional>

namespace {

// Takes the addresses the desktop would open.
class PageCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void Open(const QUrl& url) { opened.append(url); }
};

// A driver that stops hearing the tracker's events when told.
class DeafAT500 : public RuvavLMFAT500LowLevel {
public:
    using RuvavLMFAT500LowLevel::RuvavLMFAT500LowLevel;
    // Releases the connections while the tracker stays joined, so its disconnection event no
    // longer reaches the driver and a wait for that event has to run out.
    void StopListening() { m_adviseCookies.ReleaseAll(); }
};

// The scheme is the test's own, so the page reaches the handler registered for it and not a
// browser.
const QString kPage = QStringLiteral("kestranetest://firmware/at500");

} // namespace

TEST_F(At500StartTest, TheSimulatorStartsWithItsConnectionsUnitsAndState) {
    driver->SetRunInSimulation();
    // Set before the start, because the start itself reads the weather that is checked below.
    sim->SetWeather(21.5, 760.0, 45.0);
    ASSERT_TRUE(driver->StartTracker());
    EXPECT_TRUE(driver->m_Status.started);
    EXPECT_TRUE(driver->m_Status.initialized);
    EXPECT_TRUE(driver->m_Status.laserWarmedUp);
    EXPECT_TRUE(driver->m_bFrontFace);
    EXPECT_EQ(driver->trackerName, sim->Tracker()->Name());
    EXPECT_EQ(sim->UnitWrites(), QList<qint32>({0, 3, 2, 0, 0, 0, 0, 0, 0}));
    const QStringList advised = AdvisedInterfaces(sim->Log(), QStringLiteral("advise"));
    ASSERT_GE(advised.size(), 7);
    // The set-up's connections come first and their number is not what is tested here, so only the
    // last seven entries are compared with the driver's own sinks.
    EXPECT_EQ(advised.mid(advised.size() - 7), OwnIids()) << "after the set-up's, in order";
    EXPECT_EQ(driver->weatherSource, TrackerLowLevel::weatherInternal);
    EXPECT_FLOAT_EQ(driver->internalWeather.GetTemperature(), 21.5f);
    // Joining a tracker does not initialise it by itself; that takes the initializeTracker start
    // parameter, which is off here.
    EXPECT_FALSE(sim->Log().contains(QStringLiteral("LmfTracker.Initialize")));
    EXPECT_EQ(callback.Count("OnBatteryStatus"), 1);
    EXPECT_TRUE(driver->Messenger().IsCreated());
}

// One start and its expected end. The arrange function runs on the new driver after Fresh, so the
// trackers it registers and the failures it arms are still in place when StartTracker runs.
struct StartCase {
    const char* name;
    std::function<void(At500StartTest&, RuvavLMFAT500LowLevel&)> arrange;
    bool started;
    QString status; // the last status line, when one is expected
};

TEST_F(At500StartTest, StartTrackerEndsAsEachTargetAllows) {
    // Returns a function that holds its own copy of the address, since it is called long after
    // addressOf has returned.
    const auto addressOf = [](const QString& address) {
        return [address](At500StartTest& test, RuvavLMFAT500LowLevel& at500) {
            test.UseAddress(address);
            at500.StartParams().connectToTracker = true;
        };
    };
    const QList<StartCase> cases = {
        {"a registered address",
         [&](At500StartTest& test, RuvavLMFAT500LowLevel& at500) {
             SimTracker::Register(QStringLiteral("10.0.0.5"), SimModel::AT500);
             addressOf(QStringLiteral("10.0.0.5"))(test, at500);
         },
         true,
         {}},
        {"a serial number found",
         [](At500StartTest&, RuvavLMFAT500LowLevel& at500) {
             // The case sets no address: the driver has only the serial number to go by and must
             // find the tracker registered under it.
             SimTracker::Register(QStringLiteral("10.0.0.6"), SimModel::AT500)
                 ->SetIdentity(QStringLiteral("AT500 F"), QStringLiteral("S-606"), "AT500");
             at500.StartParams().connectToTracker = true;
             at500.StartParams().serialNumber = QStringLiteral("S-606");
         },
         true,
         {}},
        {"a serial number not found",
         [](At500StartTest&, RuvavLMFAT500LowLevel& at500) {
             at500.StartParams().connectToTracker = true;
             at500.StartParams().serialNumber = QStringLiteral("S-999");
         },
         false, QStringLiteral("Serial number S-999 not found ")},
        {"no tracker at the address", addressOf(QStringLiteral("10.0.0.9")), false,
         QStringLiteral("Could not establish connection to address 10.0.0.9")},
        {"no connection object for an address",
         [&](At500StartTest& test, RuvavLMFAT500LowLevel& at500) {
             // The address is set first and the failure armed last, which leaves the failure for
             // the object that StartTracker creates.
             addressOf(QStringLiteral("10.0.0.9"))(test, at500);
             SimTracker::FailNextCreation();
         },
         false,
         QStringLiteral("_com_error exception '2147467261' from Connect. Check installed .net "
                        "versions, network security, anti-virus.")},
        {"no connection object for the simulator",
         [](At500StartTest&, RuvavLMFAT500LowLevel& at500) {
             at500.SetRunInSimulation();
             SimTracker::FailNextCreation();
         },
         false, QString()},
        {"\"Initialize Tracker\" on",
         [](At500StartTest&, RuvavLMFAT500LowLevel& at500) {
             at500.SetRunInSimulation();
             at500.StartParams().initializeTracker = true;
         },
         true,
         {}},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        c.arrange(*this, *driver);
        MessageBoxScript boxes;
        EXPECT_EQ(driver->StartTracker(), c.started);
        EXPECT_EQ(driver->m_Status.started, c.started);
        // A null status means that the text is not checked. It differs from an empty string, which
        // would be compared; both {} and QString() in the table give null.
        if (!c.status.isNull()) {
            ASSERT_FALSE(StatusLines().isEmpty());
            EXPECT_EQ(StatusLines().last(), c.status);
        }
        // None of these failed starts ends the program. A tracker of another model does, as a
        // later test shows.
        EXPECT_FALSE(QuitMessagePosted());
    }
}

TEST_F(At500StartTest, InitializeTrackerOnRunsTheInitialisationUnderTheProgressWait) {
    driver->SetRunInSimulation();
    driver->StartParams().initializeTracker = true;
    // The initialisation takes 2000 ms of the virtual clock, and the host's wait turns the event
    // loop until the driver's flag drops. A start that did not wait would return sooner and fail
    // the time check below.
    sim->SetDuration(QStringLiteral("Initialize"), 2000);
    const quint32 start = Now();
    ASSERT_TRUE(driver->StartTracker());
    EXPECT_GE(Now() - start, 2000u) << "InitializeFinished ended the wait";
    EXPECT_FALSE(driver->m_bInitializePending);
    const auto waits = callback.CallsOf(QStringLiteral("WaitForProcessDoneOrUserStop"));
    ASSERT_EQ(waits.size(), 1);
    EXPECT_EQ(waits[0].args.mid(1, 2),
              QStringList({"Initialize Tracker", "Initializing Tracker......"}));
}

TEST_F(At500StartTest, AnotherModelIsReportedAndEndsTheProgram) {
    // The address answers, but with another model. Connecting therefore succeeds, and it is the
    // check of the model afterwards that ends the start.
    SimTracker::Register(QStringLiteral("10.0.0.7"), SimModel::AT9x0)
        ->SetIdentity(QStringLiteral("AT960 G"), QStringLiteral("S-707"), "AT960");
    UseAddress(QStringLiteral("10.0.0.7"));
    const quint32 start = Now();
    EXPECT_FALSE(driver->StartTracker());
    // An exact comparison is possible because the clock is virtual: the driver's pause is the only
    // time that passes.
    EXPECT_EQ(Now() - start, 3500u);
    const QString message =
        QStringLiteral("Expecting AT500, connected to tracker AT960 G at ipaddress 10.0.0.7");
    // The report carries a heading and the message, while the status line gets the message alone.
    EXPECT_EQ(ReportLines(), QStringList({"Connection Failed", message}));
    EXPECT_EQ(StatusLines(), QStringList{message});
    EXPECT_EQ(callback.CallsOf("SetBufferText")[0].args, QStringList{"App will close."});
    EXPECT_TRUE(QuitMessagePosted());
}

// One installed version against the expected 1.5, with the user's answer and the download page.
// The start ends early only when the answer is Yes and the page could be opened.
struct FirmwareCase {
    const char* name;
    QString installed;
    int answer;   // to the question, 0 for none
    QString page; // the download page set
    bool started;
    UINT icon;
};

TEST_F(At500StartTest, AFirmwareMismatchAsksAndOnlyAnOpenedPageEndsTheStart) {
    // The newer 2.1 is only announced, with the information icon. The older 1.4 leads to a
    // question, and after No, without a page, or with an address that cannot be opened, the start
    // goes on.
    const QList<FirmwareCase> cases = {
        {"newer", QStringLiteral("2.1.0.1"), 0, kPage, true, MB_ICONINFORMATION},
        {"older, No", QStringLiteral("1.4.0.1"), IDNO, kPage, true, MB_ICONQUESTION},
        {"older, Yes with a page", QStringLiteral("1.4.0.1"), IDYES, kPage, false, MB_ICONQUESTION},
        {"older, Yes without a page", QStringLiteral("1.4.0.1"), IDYES, QString(), true,
         MB_ICONQUESTION},
        {"older, Yes with no address", QStringLiteral("1.4.0.1"), IDYES, QStringLiteral("::"), true,
         MB_ICONQUESTION},
    };
    for (const FirmwareCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The driver reads the page's address from the settings when it is made.
        AppSettings::WriteProfileString(QStringLiteral("AT500"),
                                        QStringLiteral("FirmwareDownloadPage"), c.page);
        Fresh();
        // The driver has read the page by now, so the group is removed at once and does not reach
        // later cases or tests.
        AppSettings::Store().remove(QStringLiteral("AT500"));
        PageCatcher catcher;
        // Qt finds the slot by its name through the meta-object, which is why PageCatcher needs
        // Q_OBJECT and this source includes its moc output.
        QDesktopServices::setUrlHandler(QStringLiteral("kestranetest"), &catcher, "Open");
        sim->SetFirmware(c.installed, QStringLiteral("1.5"), false);
        driver->SetRunInSimulation();
        MessageBoxScript boxes(QList<int>{c.answer});
        EXPECT_EQ(driver->StartTracker(), c.started);
        // Comes before the ASSERT below, which returns on failure and would skip it, leaving the
        // scheme registered.
        QDesktopServices::unsetUrlHandler(QStringLiteral("kestranetest"));
        ASSERT_FALSE(boxes.Boxes().isEmpty());
        EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Version Mismatch"));
        EXPECT_EQ(boxes.Boxes()[0].icon, c.icon);
        EXPECT_TRUE(boxes.Boxes()[0].text.contains("Installed firmware v. " + c.installed));
        EXPECT_TRUE(boxes.Boxes()[0].text.contains("Expected firmware v. 1.5.x.xxxx"));
        // In this table a start fails for one reason only, the opened page, so the expected result
        // also tells whether the page was opened.
        const bool pageOpened = !c.started;
        EXPECT_EQ(catcher.opened.size(), pageOpened ? 1 : 0);
        EXPECT_EQ(driver->m_bConnectAborted, pageOpened);
        if (pageOpened) {
            // Clearing the log first means that any unadvise entry found below would come from
            // this disconnect. It still returns true although it releases nothing.
            sim->ClearLog();
            EXPECT_TRUE(driver->DisconnectTracker());
            EXPECT_TRUE(AdvisedInterfaces(sim->Log(), QStringLiteral("unadvise")).isEmpty())
                << "nothing is released after the download page";
        }
    }
}

// One start with a cold laser. A mode of 2 skips the question and waits at once, so its answer of
// 0 is not used.
struct LaserCase {
    const char* name;
    int mode;     // the host's interaction mode
    int answer;   // to "Would you like to wait?"
    bool warmsUp; // the laser becomes stable during the wait
    bool started;
};

TEST_F(At500StartTest, AnUnstableLaserIsWaitedForUntilStableOrStopped) {
    const QList<LaserCase> cases = {
        {"declined", 0, IDNO, true, false},
        {"waited for", 0, IDYES, true, true},
        {"stopped", 0, IDYES, false, false},
        {"mode 2 asks nothing", 2, 0, true, true},
    };
    for (const LaserCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        callback.userInteractionMode = c.mode;
        sim->SetLaserWarmedUp(false);
        driver->SetRunInSimulation();
        // Fires 4000 ms later on the virtual clock, while StartTracker is waiting. It either makes
        // the laser stable or raises the driver's stop flag, which are the two ways out of the
        // wait that are tested here.
        const quint64 change = SimScheduler::Instance().After(4000, [&] {
            if (c.warmsUp)
                sim->SetLaserWarmedUp(true);
            else
                driver->stopFlag = true;
        });
        MessageBoxScript boxes(QList<int>{c.answer});
        EXPECT_EQ(driver->StartTracker(), c.started);
        // In the declined case StartTracker returns before the 4000 ms are over. The pending
        // action refers to this pass's case, so it must not be left to fire in a later one.
        SimScheduler::Instance().Cancel(change);
        EXPECT_EQ(boxes.Boxes().size(), c.mode == 2 ? 0 : 1);
        // True for Yes and also for the 0 of mode 2, so both ways into the wait are checked. Now()
        // is compared directly because Fresh began a new clock.
        if (c.answer != IDNO) {
            EXPECT_TRUE(StatusLines().contains(QStringLiteral("Waiting for Laser to Stabilize")));
            EXPECT_GE(Now(), 4000u);
        }
    }
}

TEST_F(At500StartTest, DisconnectReleasesEveryConnectionButTheTrackersOwnEventsInOrder) {
    driver->SetRunInSimulation();
    ASSERT_TRUE(driver->StartTracker());
    QStringList advised = AdvisedInterfaces(sim->Log(), QStringLiteral("advise"));
    ASSERT_EQ(advised.size(), 22) << "the set-up's fifteen and the driver's seven";
    sim->ClearLog();
    EXPECT_TRUE(driver->DisconnectTracker());
    const QString trackerEvents = LmfTrackerEvents::kAt500Iid.toString(QUuid::WithBraces);
    // Takes the tracker's own events off the front of the list. The other 21 of the 22 must then
    // appear as releases in the order in which they were joined.
    ASSERT_EQ(advised.takeFirst(), trackerEvents);
    EXPECT_EQ(AdvisedInterfaces(sim->Log(), QStringLiteral("unadvise")), advised);
    ASSERT_EQ(driver->AdviseCookies().size(), 1u);
    EXPECT_EQ(driver->AdviseCookies().front().iid, LmfTrackerEvents::kAt500Iid);

    callback.calls.clear();
    // Both changes come from sources whose connections have just been released, so delivering the
    // queue must bring no battery report to the host.
    sim->SetBattery(40.0);
    sim->SetInclination(0.001, 0.001);
    DeliverQueuedEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(callback.Count("OnBatteryStatus"), 0);
    // This is why one connection is kept: TerminateTracker waits for the tracker's disconnection
    // event, and without that connection it would wait until its time ran out, as the test with
    // DeafAT500 shows.
    EXPECT_TRUE(driver->TerminateTracker()) << "the disconnection is still heard";
}

TEST_F(At500StartTest, TerminateWaitsForTheDisconnectionUpToTenSeconds) {
    EXPECT_TRUE(driver->TerminateTracker()) << "not connected";
    driver->SetRunInSimulation();
    ASSERT_TRUE(driver->StartTracker());
    EXPECT_TRUE(driver->TerminateTracker());
    // The driver has let go of its tracker, and no quit message follows, because this
    // disconnection was asked for.
    EXPECT_FALSE(driver->m_pTracker) << "released silently";
    EXPECT_FALSE(QuitMessagePosted());

    Fresh();
    auto deaf = std::make_unique<DeafAT500>(&callback);
    deaf->SetRunInSimulation();
    ASSERT_TRUE(deaf->StartTracker());
    deaf->StopListening();
    // The assignment deletes the driver that Fresh made and hands the deaf one to the fixture, so
    // TearDown destroys it in the usual order.
    driver = std::move(deaf);
    const quint32 start = Now();
    EXPECT_FALSE(driver->TerminateTracker());
    // The wait must last its full 10000 ms, and the upper bound leaves less than 100 ms for the
    // last step of the wait to overrun.
    EXPECT_GE(Now() - start, 10000u);
    EXPECT_LT(Now() - start, 10100u);
}

TEST_F(At500StartTest, ShutDownAndSleepReleaseTheTrackerSilently) {
    // Without a tracker both operations return false.
    EXPECT_FALSE(driver->ShutDownTracker());
    EXPECT_FALSE(driver->TrackerSleep(QDateTime::currentDateTime()));
    using Operation = std::function<bool(RuvavLMFAT500LowLevel&)>;
    const QList<QPair<const char*, Operation>> operations = {
        {"ShutDownTracker", [](RuvavLMFAT500LowLevel& d) { return d.ShutDownTracker(); }},
        {"TrackerSleep",
         [](RuvavLMFAT500LowLevel& d) {
             return d.TrackerSleep(QDateTime(QDate(2027, 1, 2), QTime(6, 30)));
         }},
    };
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        Fresh();
        driver->SetRunInSimulation();
        ASSERT_TRUE(driver->StartTracker());
        EXPECT_TRUE(operation(*driver));
        EXPECT_FALSE(driver->m_pTracker);
        // The flag must be down again after a completed operation too, not only after a failed
        // one.
        EXPECT_FALSE(driver->m_bShuttingDown);
        EXPECT_FALSE(QuitMessagePosted());
    }
}

// One request that the tracker fails. An empty report means that the host is told nothing, as for
// the exception that carries no object.
struct FailureCase {
    const char* name;
    const char* member;
    SimFailure kind;
    std::function<bool(RuvavLMFAT500LowLevel&)> operation;
    QStringList report;
};

TEST_F(At500StartTest, AFailedShutDownOrSleepReportsAndALaterLossIsReportedAsLost) {
    const auto shutDown = [](RuvavLMFAT500LowLevel& d) { return d.ShutDownTracker(); };
    const auto sleep = [](RuvavLMFAT500LowLevel& d) {
        return d.TrackerSleep(QDateTime(QDate(2027, 1, 2), QTime(6, 30)));
    };
    // The three lines of a single exception: title, explanation and remedy. They arrive in one
    // report call, which ReportLines splits at '|'.
    const QStringList exceptionLines = {"Not initialized", "The tracker has not been initialized.",
                                        "Initialize the tracker."};
    const QList<FailureCase> cases = {
        {"shut-down, LMF exception", "LmfTracker.ShutDown", SimFailure::LmfException, shutDown,
         exceptionLines},
        {"shut-down, null exception",
         "LmfTracker.ShutDown",
         SimFailure::NullException,
         shutDown,
         {}},
        {"sleep, LMF exception", "LmfTracker.SleepUntil", SimFailure::LmfException, sleep,
         exceptionLines},
        {"sleep, other failure",
         "LmfTracker.SleepUntil",
         SimFailure::Other,
         sleep,
         {"GoToSleep Failed", "Exception when calling GoToSleep"}},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        driver->SetRunInSimulation();
        ASSERT_TRUE(driver->StartTracker());
        callback.calls.clear();
        // Arms one failure of the named member. The number 200004 selects the LMF exception whose
        // text is in exceptionLines; the "other failure" case reports the driver's own text
        // instead.
        sim->FailNext(QString::fromUtf8(c.member), c.kind, E_FAIL, 200004);
        MessageBoxScript boxes;
        EXPECT_FALSE(c.operation(*driver));
        // The flag has to drop after a failed request. The tracker is still connected, and the
        // Disconnected event raised below must count as a loss and not as the end that was asked
        // for.
        EXPECT_FALSE(driver->m_bShuttingDown);
        EXPECT_EQ(ReportLines(), c.report);
        EXPECT_TRUE(driver->m_Status.started) << "the tracker is still there";
        // The cable is pulled later: that is a lost connection.
        callback.calls.clear();
        // The failed request may have shown a box of its own, so the loss is measured as exactly
        // one box more than this count.
        const qsizetype shown = boxes.Boxes().size();
        const auto tracker = sim->State()->objects->tracker;
        sim->RaiseEvent(LmfPtr<LmfUnknown>(tracker), LmfTrackerEvents::kAt500Iid,
                        LmfTrackerEvents::Disconnected, {sim::Obj(tracker), sim::NoObj()});
        DeliverQueuedEvents();
        QCoreApplication::sendPostedEvents();
        EXPECT_FALSE(driver->m_Status.started);
        ASSERT_EQ(boxes.Boxes().size(), shown + 1);
        EXPECT_EQ(boxes.Boxes().last().caption, QStringLiteral("Tracker Connection Lost"));
        EXPECT_EQ(ReportLines(), QStringList({"Tracker Connection Lost",
                                              "Cable or WiFi connection should be checked."}));
        EXPECT_TRUE(QuitMessagePosted());
        ResetQuitMessage();
    }
}

#include "at500startup_test.moc"

TEST_F(At500StartTest, TheFacadeStartsQueriesAndEndsType23OnTheSimulator) {
    TkrUserBox box;
    ASSERT_TRUE(box.SetTrackerType(23));
    // A borrowed pointer: the box owns the driver. The driver is still there after
    // TerminateTracker, so its released tracker can be checked through this pointer.
    auto* at500 = dynamic_cast<RuvavLMFAT500LowLevel*>(box.GetTrackerWrapper()->GetDriver());
    ASSERT_NE(at500, nullptr);
    at500->SetRunInSimulation();
    ASSERT_TRUE(box.StartTracker());
    QStringList lines;
    EXPECT_TRUE(box.GetSysInfo(lines));
    // The box's driver reached the same simulated tracker that the fixture looked up, so sim can
    // supply the expected serial number.
    EXPECT_TRUE(lines.join('\n').contains(sim->Tracker()->SerialNumber()));
    EXPECT_TRUE(box.TerminateTracker());
    EXPECT_FALSE(at500->m_pTracker);
    EXPECT_FALSE(QuitMessagePosted());
}

// One failing Connect and everything the user should see of it: the last status line, the report,
// the box if there is one, and the pause on the virtual clock.
struct ConnectFailureCase {
    const char* name;
    bool simulator;
    SimFailure kind;
    int mode; // the host's interaction mode
    QString status;
    QStringList report;
    QString boxCaption; // empty: no box
    quint32 pauseMs;
};

TEST_F(At500StartTest, AFailingConnectIsReportedByItsKind) {
    const QString scripted = QStringLiteral("Scripted failure of LmfConnection.Connect");
    const QString general =
        QStringLiteral("Exception when trying to connect to LMF tracker at ip 10.0.0.5");
    // A COM error passes on its own text, with a box only for an address in mode 0. The LMF
    // exception shows its remedy as the status and pauses 3500 ms. The null exception has no text,
    // so the general line about the address is used and nothing is reported.
    const QList<ConnectFailureCase> cases = {
        {"COM error", false, SimFailure::ComError, 0, scripted, {scripted}, "Connection Failed", 0},
        {"COM error, mode 2", false, SimFailure::ComError, 2, scripted, {scripted}, "", 0},
        {"LMF exception",
         false,
         SimFailure::LmfException,
         0,
         "Initialize the tracker.",
         {"Not initialized", "The tracker has not been initialized.", "Initialize the tracker."},
         "Not initialized",
         3500},
        {"null LMF exception",
         false,
         SimFailure::NullException,
         0,
         "Could not establish connection to address 10.0.0.5",
         {},
         "",
         0},
        {"other failure",
         false,
         SimFailure::Other,
         0,
         general,
         {"Connection Failed", general},
         "",
         3500},
        {"simulator, COM error", true, SimFailure::ComError, 0, scripted, {scripted}, "", 0},
    };
    for (const ConnectFailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        callback.userInteractionMode = c.mode;
        std::shared_ptr<SimTracker> target;
        if (c.simulator) {
            target = sim;
            driver->SetRunInSimulation();
        } else {
            target = SimTracker::Register(QStringLiteral("10.0.0.5"), SimModel::AT500);
            UseAddress(QStringLiteral("10.0.0.5"));
        }
        // Armed on the tracker that this case will join, after the address is set, so that the
        // next Connect on it fails.
        target->FailNext(QStringLiteral("LmfConnection.Connect"), c.kind, E_FAIL, 200004);
        MessageBoxScript boxes;
        const quint32 start = Now();
        EXPECT_FALSE(driver->StartTracker());
        // Exact for both kinds: 3500 where the driver pauses, and 0 where it returns without
        // letting the virtual clock move.
        EXPECT_EQ(Now() - start, c.pauseMs);
        ASSERT_FALSE(StatusLines().isEmpty());
        EXPECT_EQ(StatusLines().last(), c.status);
        EXPECT_EQ(ReportLines(), c.report);
        EXPECT_EQ(boxes.Boxes().size(), c.boxCaption.isEmpty() ? 0 : 1);
        if (!c.boxCaption.isEmpty()) {
            EXPECT_EQ(boxes.Boxes()[0].caption, c.boxCaption);
        }
    }
}
