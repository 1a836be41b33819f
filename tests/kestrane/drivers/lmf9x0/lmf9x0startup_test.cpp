// The AT960/930's start-up on the simulated tracker: the full start, each
// way it can end early, and the end of the connection.
#include "framework/settings.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/trackerwrapper.h"
#include "lmf9x0fixture.h"
#include "vendor/lmf/simscheduler.h"

#include <QDesktopServices>
#include <QUrl>

using namespace lmf;

namespace {

// Takes the addresses the desktop would open.
class PageCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // setUrlHandler finds this slot by its name at run time, so it has to stay a slot called Open;
    // the moc file included at the end of the file makes it known.
    void Open(const QUrl& url) { opened.append(url); }
};

// The scheme has to be the one the tests hand to setUrlHandler. Then QDesktopServices gives the
// address to the catcher and no browser starts.
const QString kPage = QStringLiteral("kestranetest://firmware/at9x0");

// The entry is stored in the settings, outside the driver, so it outlives the driver that reads
// it. A test that writes a page has to clear it afterwards, or later starts would find it.
void SetDownloadPage(const QString& page) {
    AppSettings::WriteProfileString(QString::fromLatin1(RuvavLMFLowLevel::kSettingsSection),
                                    QString::fromLatin1(RuvavLMFLowLevel::kDownloadPageEntry),
                                    page);
}

} // namespace

TEST_F(Lmf9x0Test, TheSimulatorStartsWithItsConnectionsUnitsAndState) {
    driver->SetRunInSimulation();
    sim->SetWeather(21.5, 760.0, 45.0);
    ASSERT_TRUE(driver->StartTracker());
    EXPECT_TRUE(driver->m_Status.started);
    EXPECT_TRUE(driver->m_Status.initialized);
    EXPECT_TRUE(driver->m_Status.laserWarmedUp);
    EXPECT_TRUE(driver->m_Status.validDistance);
    EXPECT_TRUE(driver->inFace1);
    EXPECT_TRUE(driver->sinksAdvised);
    EXPECT_EQ(driver->trackerName, sim->Tracker()->Name());
    EXPECT_EQ(driver->firmwareVersion, (std::array<int, 4>{1, 6, 0, 0}));
    EXPECT_EQ(driver->lmfAssemblyVersion, LayerVersion());
    // The lists are compared element by element, so the nine writes have to come in this order and
    // with no extra one between them.
    EXPECT_EQ(sim->UnitWrites(), QList<qint32>({0, 3, 2, 0, 0, 0, 0, 0, 0}));
    // The order of the sinks counts, and so does the repeated LmfStateFlagEvents entry: a sink
    // left out, moved or advised once too often changes the list.
    EXPECT_EQ(Advised(QStringLiteral("advise")),
              Iids({LmfBoolSettingEvents::kIid, LmfStateFlagEvents::kIid, LmfStateFlagEvents::kIid,
                    LmfInclinationMonitoringEvents::kIid, LmfInclinationSensorEvents::kIid,
                    LmfBubbleReadoutEvents::kIid, LmfTrackerEvents::kAt9x0Iid,
                    LmfMeasurementConditionsEvents::kIid, LmfMeasurementEvents::kIid,
                    LmfCustomTriggerProfileEvents::kIid, LmfMeasurementStatusEvents::kIid,
                    LmfMeasurementProfilesEvents::kIid, LmfTargetsEvents::kIid,
                    LmfTargetSearchEvents::kIid, LmfMeteoStationEvents::kIid,
                    LmfTriggersEvents::kIid, LmfPowerSupplyKindEvents::kIid, LmfBatteryEvents::kIid,
                    LmfCameraDialogEvents::kIid}));
    EXPECT_EQ(driver->weatherSource, TrackerLowLevel::weatherInternal);
    EXPECT_FLOAT_EQ(driver->internalWeather.GetTemperature(), 21.5f);
    EXPECT_FLOAT_EQ(driver->internalWeather.GetPressure(), 760.0f);
    EXPECT_FLOAT_EQ(driver->internalWeather.GetHumidity(), 45.0f);
    EXPECT_FALSE(sim->Log().contains(QStringLiteral("LmfTracker.Initialize")));
    EXPECT_EQ(callback.Count("OnBatteryStatus"), 1);
    EXPECT_TRUE(driver->Messenger().IsCreated());
    EXPECT_FALSE(QuitMessagePosted());
}

TEST_F(Lmf9x0Test, AManualMeteoStationFillsTheManualWeatherRecord) {
    // A connection of the test's own prepares the station before the driver starts. It works in
    // the driver's units, so the 18.0 and 750.0 written here are the same numbers the driver has
    // to read back.
    const LmfPtr<LmfTracker> tracker = ConnectInDriverUnits(QStringLiteral("AT960Simulator"));
    const LmfPtr<LmfMeteoStation> station = tracker->MeteoStation();
    // Mode 0 is what leads to weatherManual below; the start without this write ends at
    // weatherInternal, as the test before shows.
    station->Mode()->SetValue(0);
    station->ManualTemperature()->SetValue(18.0);
    station->ManualPressure()->SetValue(750.0);
    station->ManualHumidity()->SetValue(40.0);
    driver->SetRunInSimulation();
    ASSERT_TRUE(driver->StartTracker());
    EXPECT_EQ(driver->weatherSource, TrackerLowLevel::weatherManual);
    EXPECT_FLOAT_EQ(driver->manualWeather.GetTemperature(), 18.0f);
    EXPECT_FLOAT_EQ(driver->manualWeather.GetPressure(), 750.0f);
    EXPECT_FLOAT_EQ(driver->manualWeather.GetHumidity(), 40.0f);
}

struct StartCase {
    const char* name;
    std::function<void(Lmf9x0Test&, RuvavLMFLowLevel&)> arrange;
    bool started;
    // Whether the start ends the program by a quit message. A start can fail without one: a serial
    // number not found gives false for both fields, while an AT402 gives started false and quit
    // true.
    bool quit;
    QString status;          // a status line shown, when one is expected
    QStringList boxCaptions; // the boxes shown, in order
    QList<int> answers;      // to the questions
};

TEST_F(Lmf9x0Test, StartTrackerEndsAsEachTrackerAndAnswerAllows) {
    // Builds an arrange step for a tracker at an address. The inner lambda captures by copy
    // because it runs after this one has returned. An ASSERT inside it leaves only the lambda, so
    // the loop still goes on to StartTracker.
    const auto atAddress = [](const QString& address, SimModel model, const QString& name) {
        return [=](Lmf9x0Test&, RuvavLMFLowLevel& d) {
            SimTracker::Register(address, model)
                ->SetIdentity(name, QStringLiteral("S-77"), QStringLiteral("AT"));
            d.StartParams().connectToTracker = true;
            ASSERT_TRUE(d.SetTrackerIP(address));
        };
    };
    const auto simulator = [](const std::function<void(Lmf9x0Test&)>& more) {
        return [=](Lmf9x0Test& test, RuvavLMFLowLevel& d) {
            d.SetRunInSimulation();
            more(test);
        };
    };
    // The page is written when the arrange step runs, not when the table is built; otherwise the
    // rows would overwrite each other's page before the first start.
    const auto mismatch = [&](const QString& installed, const QString& page) {
        return simulator([=](Lmf9x0Test& test) {
            test.sim->SetFirmware(installed, QStringLiteral("1.6"), false);
            SetDownloadPage(page);
        });
    };
    const QString shortCom =
        QStringLiteral("_com_error exception '2147467261' from Connect. Check installed .net "
                       "versions, network security, anti-virus.");
    // Among the rows with a tracker at an address, AT402 and 40 AT960 are both registered as the
    // AT9x0 model, so the name alone makes the difference: AT402 is refused, while a 40 at the
    // start of the name is not enough. AT500 X is refused for its missing interface.
    const QList<StartCase> cases = {
        {"the simulator", simulator([](Lmf9x0Test&) {}), true, false, {}, {}, {}},
        {"a serial number not found",
         [](Lmf9x0Test&, RuvavLMFLowLevel& d) {
             d.StartParams().connectToTracker = true;
             d.StartParams().useSerialNumber = 1;
             d.StartParams().serialNumber = QStringLiteral("S-999");
         },
         false,
         false,
         QStringLiteral("Serial number S-999 not found "),
         {},
         {}},
        {"an AT402",
         atAddress(QStringLiteral("10.0.0.7"), SimModel::AT9x0, QStringLiteral("AT402")),
         false,
         true,
         QStringLiteral("AT402 found at ip 10.0.0.7"),
         {},
         {}},
        {"a name starting with 40",
         atAddress(QStringLiteral("10.0.0.8"), SimModel::AT9x0, QStringLiteral("40 AT960")),
         true,
         false,
         {},
         {},
         {}},
        {"no AT9x0 interface",
         atAddress(QStringLiteral("10.0.0.9"), SimModel::AT500, QStringLiteral("AT500 X")),
         false,
         true,
         QStringLiteral("Expecting AT9x0, connected to tracker AT500 X at ipaddress 10.0.0.9"),
         {},
         {}},
        {"the quick release open",
         simulator([](Lmf9x0Test& test) { test.sim->SetQuickReleaseClosed(false); }),
         true,
         false,
         {},
         {"Quick Release"},
         {}},
        {"newer firmware",
         mismatch(QStringLiteral("1.7.0.1"), kPage),
         true,
         false,
         {},
         {"Version Mismatch"},
         {}},
        {"older firmware, No",
         mismatch(QStringLiteral("1.5.0.1"), kPage),
         true,
         false,
         {},
         {"Version Mismatch"},
         {IDNO}},
        {"older firmware, Yes with a page",
         mismatch(QStringLiteral("1.5.0.1"), kPage),
         false,
         false,
         {},
         {"Version Mismatch"},
         {IDYES}},
        {"older firmware, Yes without a page",
         mismatch(QStringLiteral("1.5.0.1"), QString()),
         true,
         false,
         {},
         {"Version Mismatch", "Connection Failed"},
         {IDYES}},
        {"the laser unstable, No",
         simulator([](Lmf9x0Test& test) { test.sim->SetLaserWarmedUp(false); }),
         false,
         false,
         {},
         {"Laser Stabilizing"},
         {IDNO}},
        {"Stop in the laser wait",
         simulator([](Lmf9x0Test& test) {
             test.sim->SetLaserWarmedUp(false);
             // StartTracker does not return while it waits for the laser, so Stop has to come from
             // the scheduler: it fires after 4000 on the simulated clock, while the wait is
             // running. The driver is looked up through test when it fires.
             SimScheduler::Instance().After(4000, [&test] { test.driver->Stop(0); });
         }),
         false,
         false,
         QStringLiteral("Waiting for Laser to Stabilize"),
         {"Laser Stabilizing"},
         {IDYES}},
        {"the laser stable during the wait",
         simulator([](Lmf9x0Test& test) {
             test.sim->SetLaserWarmedUp(false);
             SimScheduler::Instance().After(4000, [&test] { test.sim->SetLaserWarmedUp(true); });
         }),
         true,
         false,
         {},
         {"Laser Stabilizing"},
         {IDYES}},
        {"no connection object, a short COM description",
         [&](Lmf9x0Test& test, RuvavLMFLowLevel& d) {
             atAddress(QStringLiteral("10.0.0.5"), SimModel::AT9x0, QStringLiteral("AT960"))(test,
                                                                                             d);
             SimTracker::FailNextCreation();
         },
         false,
         false,
         shortCom,
         {"Connection Failed"},
         {}},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        PageCatcher catcher;
        // The handler is global to the process and holds a pointer to the local catcher. It is
        // therefore removed right after the start, before the checks and before the catcher goes
        // out of scope.
        QDesktopServices::setUrlHandler(QStringLiteral("kestranetest"), &catcher, "Open");
        c.arrange(*this, *driver);
        MessageBoxScript boxes(c.answers);
        EXPECT_EQ(driver->StartTracker(), c.started);
        QDesktopServices::unsetUrlHandler(QStringLiteral("kestranetest"));
        SetDownloadPage(QString());
        EXPECT_EQ(driver->m_Status.started, c.started);
        EXPECT_EQ(QuitMessagePosted(), c.quit);
        if (!c.status.isNull()) {
            // On a string list, contains asks for a whole equal line, so the wording counts down
            // to the trailing space of the serial number message.
            EXPECT_TRUE(Texts("SetStatusText").contains(c.status))
                << Texts("SetStatusText").join('|').toStdString();
        }
        QStringList captions;
        for (const auto& box : boxes.Boxes())
            captions.append(box.caption);
        // The whole list is compared, so an unexpected box fails the case as much as a missing
        // one: Yes without a page has to show the mismatch first and the failed connection second.
        EXPECT_EQ(captions, c.boxCaptions);
        // The expectation hangs on the case's name. Only the row "Yes with a page" contains this
        // text; "without a page" does not, because "out" follows "with". Renaming a row can change
        // what is checked here.
        const bool pageOpened = QString::fromUtf8(c.name).contains("with a page");
        EXPECT_EQ(catcher.opened, pageOpened ? QList<QUrl>{QUrl(kPage)} : QList<QUrl>{});
        EXPECT_EQ(driver->firmwareUpdateLaunched, pageOpened);
    }
}

TEST_F(Lmf9x0Test, TheFirmwareBoxesNameBothVersions) {
    const QList<QPair<QString, UINT>> cases = {{QStringLiteral("1.7.0.1"), MB_ICONINFORMATION},
                                               {QStringLiteral("1.5.0.1"), MB_ICONQUESTION}};
    for (const auto& [installed, icon] : cases) {
        const bool asks = icon == UINT(MB_ICONQUESTION);
        SCOPED_TRACE(installed.toStdString());
        Fresh();
        sim->SetFirmware(installed, QStringLiteral("1.6"), false);
        driver->SetRunInSimulation();
        MessageBoxScript boxes(asks ? QList<int>{IDNO} : QList<int>{});
        EXPECT_TRUE(driver->StartTracker());
        ASSERT_FALSE(boxes.Boxes().isEmpty());
        EXPECT_EQ(boxes.Boxes()[0].icon, icon);
        EXPECT_TRUE(boxes.Boxes()[0].text.contains("Installed firmware v. " + installed));
        EXPECT_TRUE(boxes.Boxes()[0].text.contains("Expected firmware v. 1.6.x.xxxx"));
    }
}

TEST_F(Lmf9x0Test, AfterTheDownloadPageOpenedDisconnectReleasesNothing) {
    sim->SetFirmware(QStringLiteral("1.5.0.1"), QStringLiteral("1.6"), false);
    SetDownloadPage(kPage);
    PageCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("kestranetest"), &catcher, "Open");
    driver->SetRunInSimulation();
    MessageBoxScript boxes(QList<int>{IDYES});
    EXPECT_FALSE(driver->StartTracker());
    QDesktopServices::unsetUrlHandler(QStringLiteral("kestranetest"));
    SetDownloadPage(QString());
    // The start that ended at the download page has left no sinks advised, which is why the
    // disconnect below has nothing to take back.
    EXPECT_FALSE(driver->sinksAdvised);
    sim->ClearLog();
    EXPECT_TRUE(driver->DisconnectTracker());
    EXPECT_TRUE(Advised(QStringLiteral("unadvise")).isEmpty());
}

TEST_F(Lmf9x0Test, AStartThatEndsAtTheLaserKeepsTheTrackerAndTheSinks) {
    sim->SetLaserWarmedUp(false);
    driver->SetRunInSimulation();
    MessageBoxScript boxes(QList<int>{IDNO});
    // Unlike the end at the firmware box, No at the laser leaves the connection and the sinks in
    // place, so the caller still has something to disconnect.
    EXPECT_FALSE(driver->StartTracker());
    EXPECT_TRUE(driver->lmfTracker);
    EXPECT_TRUE(driver->sinksAdvised);
}

TEST_F(Lmf9x0Test, TerminateWaitsForTheDisconnectionWithoutReportingALoss) {
    // Without a connection there is nothing to end and that counts as success; ShutDownTracker and
    // TrackerSleep return false in the same state.
    EXPECT_TRUE(driver->TerminateTracker()) << "not connected";
    StartOnSimulator();
    const quint32 start = Now();
    EXPECT_TRUE(driver->TerminateTracker());
    EXPECT_EQ(Now() - start, 50u) << "the simulator ends the wait after one step";
    // A disconnection event still queued is handled here. Without this the quit check below could
    // pass merely because nothing had arrived yet.
    Deliver();
    EXPECT_FALSE(driver->lmfTracker);
    EXPECT_FALSE(driver->m_Status.started);
    EXPECT_FALSE(QuitMessagePosted());
}

TEST_F(Lmf9x0Test, ShutDownAndSleepReleaseTheTrackerSilently) {
    using Operation = std::function<bool(RuvavLMFLowLevel&)>;
    const QList<QPair<const char*, Operation>> operations = {
        {"ShutDownTracker", [](RuvavLMFLowLevel& d) { return d.ShutDownTracker(); }},
        {"TrackerSleep",
         [](RuvavLMFLowLevel& d) {
             return d.TrackerSleep(QDateTime(QDate(2027, 1, 2), QTime(6, 30)));
         }},
    };
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        Fresh();
        EXPECT_FALSE(operation(*driver)) << "not connected";
        StartOnSimulator();
        EXPECT_TRUE(operation(*driver));
        EXPECT_FALSE(driver->lmfTracker);
        EXPECT_FALSE(driver->shuttingDown);
        EXPECT_FALSE(QuitMessagePosted());
    }
}

TEST_F(Lmf9x0Test, AFailedShutDownOrSleepReportsAndALaterLossIsReportedAsLost) {
    const QList<QPair<const char*, SimFailure>> cases = {
        {"LmfTracker.ShutDown", SimFailure::LmfException},
        {"LmfTracker.SleepUntil", SimFailure::Other},
    };
    for (const auto& [member, kind] : cases) {
        SCOPED_TRACE(member);
        Fresh();
        StartOnSimulator();
        sim->FailNext(QString::fromUtf8(member), kind, E_FAIL, 200004);
        MessageBoxScript boxes;
        // The member's name picks the operation, so a row whose name does not end in ShutDown runs
        // TrackerSleep.
        const bool done = QString::fromUtf8(member).endsWith("ShutDown")
                              ? driver->ShutDownTracker()
                              : driver->TrackerSleep(QDateTime(QDate(2027, 1, 2), QTime(6, 30)));
        EXPECT_FALSE(done);
        EXPECT_FALSE(driver->shuttingDown);
        EXPECT_FALSE(ReportLines().isEmpty());
        EXPECT_TRUE(driver->m_Status.started) << "the tracker is still there";
        // The cable is pulled later: that is a lost connection.
        callback.calls.clear();
        // The failed operation may have shown a box of its own. Counting from here makes the check
        // below ask for exactly one more, the one for the loss.
        const qsizetype shown = boxes.Boxes().size();
        const auto tracker = sim->State()->objects->tracker;
        sim->RaiseEvent(LmfPtr<LmfUnknown>(tracker), LmfTrackerEvents::kAt9x0Iid,
                        LmfTrackerEvents::Disconnected, {sim::Obj(tracker), sim::NoObj()});
        Deliver();
        EXPECT_FALSE(driver->m_Status.started);
        ASSERT_EQ(boxes.Boxes().size(), shown + 1);
        EXPECT_EQ(boxes.Boxes().last().caption, QStringLiteral("Tracker Connection Lost"));
        EXPECT_EQ(ReportLines(), QStringList({"Tracker Connection Lost",
                                              "Cable or WiFi connection should be checked."}));
        EXPECT_TRUE(QuitMessagePosted());
        // The posted quit message is taken back, or it would still be pending in the next round
        // and after the test.
        ResetQuitMessage();
    }
}

TEST_F(Lmf9x0Test, TheFacadeStartsQueriesAndEndsTheAT960OnTheSimulator) {
    TkrUserBox box;
    ASSERT_TRUE(box.SetTrackerType(kTypeLmfAT9x0));
    // The facade makes its own driver, separate from the fixture's. The cast gives access to
    // SetRunInSimulation, which has to come before StartTracker, and yields null if the type chose
    // another driver.
    auto* at9x0 = dynamic_cast<RuvavLMFLowLevel*>(box.GetTrackerWrapper()->GetDriver());
    ASSERT_NE(at9x0, nullptr);
    at9x0->SetRunInSimulation();
    ASSERT_TRUE(box.StartTracker());
    QStringList lines;
    EXPECT_TRUE(box.GetSysInfo(lines));
    EXPECT_TRUE(lines.join('\n').contains(sim->Tracker()->SerialNumber()));
    EXPECT_TRUE(lines.join('\n').contains("LMF DLL Version: " + LayerVersion()));
    EXPECT_TRUE(box.TerminateTracker());
    EXPECT_FALSE(at9x0->lmfTracker);
    EXPECT_FALSE(QuitMessagePosted());
}

#include "lmf9x0startup_test.moc"
