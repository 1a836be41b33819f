// The operations of the base the ATS-L and ATS drivers share: the
// idle-connected test, the readings from the tracker, the system
// information, the log file, the settings dialog's record and the small
// operations answered from the driver's members.
#include "framework/ui/messagebox.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/base/units.h"
#include "lmfatsfixture.h"
#include "support/kestrane/unitsguard.h"
#include "vendor/lmf/lmfenums.h"

#include <QDesktopServices>
#include <QDir>
#include <QTemporaryDir>
#include <QUrl>

using namespace lmf;

namespace {

// Keeps the folders the desktop is asked to open while it lives.
class FolderOpenings : public QObject {
    Q_OBJECT
public:
    // Qt invokes the handler by the slot's name, so Take must stay a slot under that name, and the
    // class needs Q_OBJECT and the moc include at the end of the file. While registered, it
    // receives the file URLs that would otherwise go to the desktop.
    FolderOpenings() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Take"); }
    // The registration is process-wide, so it ends with the object; later file URLs must not be
    // sent to a receiver that is gone.
    ~FolderOpenings() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList folders;
public slots:
    void Take(const QUrl& url) { folders.append(url.toLocalFile()); }
};

} // namespace

// Adds nothing to the shared fixture; its own suite name lets these tests be instantiated over the
// driver rows separately.
class LmfAtsOperationsTest : public LmfAtsDriverTest {};

TEST_P(LmfAtsOperationsTest, WithoutAnIdleTrackerTheLmfOperationsFailAndCallNothing) {
    struct State {
        const char* name;
        bool attached, scannerActive, switching;
    };
    // Each state breaks the idle-connected condition in one way: no tracker, an active scanner, or
    // a switch under way. The last two have a tracker attached, so there the refusal must come
    // from the flag alone.
    const State states[] = {
        {"unconnected", false, false, false},
        {"scanner active", true, true, false},
        {"switching to the scanner", true, false, true},
    };
    // The -5 is a marker: had FetchControllerData written a level before refusing, the check after
    // the operations would see another value.
    int level = -5, kind = -5;
    QStringList lines;
    // Operations without a result are wrapped to return false, so one loop can check them all; for
    // these only the empty logs say anything.
    const std::pair<const char*, std::function<bool()>> operations[] = {
        {"TogglePowerLock", [&] { return driver->TogglePowerLock(true); }},
        {"FetchControllerData", [&] { return driver->FetchControllerData(level, kind); }},
        {"IsOKToSend6DProbeModel", [&] { return driver->IsOKToSend6DProbeModel(); }},
        {"IsOKtoSet3dTargetActive", [&] { return driver->IsOKtoSet3dTargetActive(); }},
        {"GetSysInfo", [&] { return driver->GetSysInfo(lines); }},
        {"GenerateLogFile",
         [&] {
             driver->GenerateLogFile();
             return false;
         }},
        {"DisplayTkrStatus",
         [&] {
             driver->DisplayTkrStatus();
             return false;
         }},
        {"PopAlarmsDlg",
         [&] {
             driver->PopAlarmsDlg();
             return false;
         }},
    };
    for (const State& state : states) {
        SCOPED_TRACE(state.name);
        driver->m_pLmfTracker = {};
        if (state.attached)
            Attach();
        driver->m_bScannerActive = state.scannerActive;
        // This flag is a static of the base class, not a member of one driver, so it is written
        // for every state. After the loop it is still true, and the member answers below are
        // checked in that condition.
        LmfAtsDriverBase::s_bSwitchingLmfLas = state.switching;
        // GetSysInfo also refuses when the driver is not started. Setting this makes sure that its
        // refusal here comes from the idle-connected test.
        driver->m_status.started = true;
        for (const auto& [name, call] : operations) {
            SCOPED_TRACE(name);
            EXPECT_FALSE(call());
            if (sim) {
                EXPECT_TRUE(sim->Log().isEmpty()) << sim->Log().join(' ').toStdString();
            }
        }
        EXPECT_TRUE(callback.calls.isEmpty()) << callback.Names().join(' ').toStdString();
        EXPECT_EQ(level, -5);
        EXPECT_TRUE(lines.isEmpty());
    }

    // What the members hold is answered all the same.
    driver->m_bFrontFace = false;
    QString face;
    EXPECT_TRUE(driver->GetCurrentFace(face));
    EXPECT_EQ(face, QStringLiteral("Face 2"));
    driver->m_bFrontFace = true;
    driver->GetCurrentFace(face);
    EXPECT_EQ(face, QStringLiteral("Face 1"));
    double period = 0.0;
    EXPECT_TRUE(driver->GetCloudDataSendingPeriod(period));
    EXPECT_DOUBLE_EQ(period, 0.1);
    double deviation = 0, threshold = 0, rejection = 0, stationaryValue = 0;
    bool atEnd = true;
    // The driver keeps these lengths in metres: 0.0127, 7.62e-05 and 0.127 are the 0.5, 0.003 and
    // 5 inches that the settings record test expects. The list comparison is exact, so the values
    // must come back without any conversion.
    EXPECT_TRUE(driver->GetScanParameters(deviation, threshold, rejection, atEnd, stationaryValue));
    EXPECT_EQ(QList<double>({deviation, threshold, rejection, stationaryValue}),
              QList<double>({0.0127, 7.62e-05, 0.127, 0.5}));
    EXPECT_FALSE(atEnd);
    driver->m_bScannerActive = true;
    EXPECT_TRUE(driver->IsScannerActive());
    EXPECT_EQ(driver->GetTrackerIP(), QStringLiteral("192.168.0.1"));
}

TEST_P(LmfAtsOperationsTest, TheBatteryLevelIsTruncatedAndTheSupplyKindPassedOn) {
    Attach();
    // 87.9 tells truncation from rounding, which would give 88.
    sim->SetBattery(87.9);
    sim->SetSupplyKind(LmfSupplyKindValue::Battery);
    int level = 0, kind = 0;
    EXPECT_TRUE(driver->FetchControllerData(level, kind));
    EXPECT_EQ(level, 87);
    EXPECT_EQ(kind, LmfSupplyKindValue::Battery);
}

TEST_P(LmfAtsOperationsTest, TheSelectedTargetDecidesBetween6DProbeModelAnd3DTarget) {
    Attach();
    sim->AddProbe("Kind 0", {{"Tip", 1}}, 1);
    sim->AddProbe("Kind 1", {{"Tip", 1}}, 1);
    sim->AddProbe("Kind 2", {{"Tip", 1}}, 1);
    ASSERT_TRUE(sim->SetProbeStatus("Kind 1", 1));
    ASSERT_TRUE(sim->SetProbeStatus("Kind 2", 2));
    struct Case {
        const char* selected;
        bool probeModel, target3D;
    };
    // Both answers can be false at once: a selected probe is no 3D target whatever its status
    // here, and of the three probes just the one with status 1 allows the 6D probe model.
    const Case cases[] = {
        {"RRR 1.5in", false, true},
        {"Kind 0", false, false},
        {"Kind 1", true, false},
        {"Kind 2", false, false},
    };
    const auto targets = driver->m_pLmfTracker->Targets();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        const auto target = targets->FindByName(QString::fromLatin1(c.selected));
        // The query for a probe comes back empty for the reflector, which is then selected through
        // its own interface.
        if (const auto probe = target.Query<LmfProbe>())
            probe->Select();
        else
            target.Query<LmfReflector>()->Select();
        // Both operations judge the tracker's current selection, so a selection that did not take
        // effect would test the previous case's target again; the assertion stops that.
        ASSERT_EQ(targets->Selected()->Name(), QString::fromLatin1(c.selected));
        EXPECT_EQ(driver->IsOKToSend6DProbeModel(), c.probeModel);
        EXPECT_EQ(driver->IsOKtoSet3dTargetActive(), c.target3D);
    }
}

TEST_P(LmfAtsOperationsTest, SystemInformationNamesTheTrackerAndTheLayerVersion) {
    Attach();
    // The line already in the list shows two things: a refused call leaves the list alone, and a
    // successful one appends to it instead of replacing it.
    QStringList lines{QStringLiteral("before")};
    EXPECT_FALSE(driver->GetSysInfo(lines)) << "not started";
    EXPECT_EQ(lines, QStringList{QStringLiteral("before")});

    driver->m_status.started = true;
    driver->levelCompOn = true;
    SetLayerVersion(QStringLiteral("2.7.1.44"));
    const bool answered = driver->GetSysInfo(lines);
    // Set ahead of the assertion because a failing ASSERT_TRUE leaves the test at once and would
    // skip this line.
    SetLayerVersion(QStringLiteral("1.3.0.0"));
    ASSERT_TRUE(answered);
    const auto tracker = sim->Tracker();
    EXPECT_EQ(lines.first(), QStringLiteral("before"));
    EXPECT_EQ(driver->m_sysInfo.model, tracker->Name());
    EXPECT_EQ(driver->m_sysInfo.serial, tracker->SerialNumber());
    EXPECT_EQ(driver->m_sysInfo.versionText, QStringLiteral("LMF DLL Version: 2.7.1.44"));
    EXPECT_EQ(driver->m_sysInfo.firmware, tracker->FirmwareVersion());
    EXPECT_TRUE(driver->m_sysInfo.admCapable);
    EXPECT_FALSE(driver->m_sysInfo.ifmCapable);
    EXPECT_TRUE(driver->m_sysInfo.overviewCamera && driver->m_sysInfo.levelEnabled &&
                driver->m_sysInfo.weatherStationEnabled);
    EXPECT_TRUE(driver->m_sysInfo.firmwareCompatible);
    EXPECT_TRUE(driver->m_sysInfo.secondFlag) << "the level compensation";
    EXPECT_TRUE(lines.join('\n').contains(QStringLiteral("LMF DLL Version: 2.7.1.44")));
    EXPECT_EQ(driver->systemInfo.versionText, driver->m_sysInfo.versionText);
    // The addresses are compared because the getter hands out the member itself, not a copy;
    // systemInfo is a second record that GetSysInfo fills too.
    EXPECT_EQ(&driver->GetTkrSystemInfo(), &driver->m_sysInfo);
}

TEST_P(LmfAtsOperationsTest, TheLogFilesFolderIsOpenedOnlyWhenItExistsHere) {
    QTemporaryDir existing;
    ASSERT_TRUE(existing.isValid());
    struct Case {
        const char* name;
        QString path;
        bool opened;
    };
    // The folder decides, not the file: the test never creates tracker.lmflog in the temporary
    // folder, and that folder is still expected to open.
    const Case cases[] = {
        {"existing folder", existing.filePath(QStringLiteral("tracker.lmflog")), true},
        {"missing folder", QStringLiteral("/no/such/folder/tracker.lmflog"), false},
    };
    Attach();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        callback.calls.clear();
        sim->SetLogFilePath(c.path);
        // Made anew for each case, so its list starts empty and the handler is gone before the
        // next case begins.
        FolderOpenings openings;
        driver->GenerateLogFile();
        EXPECT_TRUE(sim->Log().contains(QStringLiteral("LmfTracker.GenerateLogFile")));
        if (c.opened) {
            ASSERT_EQ(openings.folders.size(), 1);
            // Compared as directories, so a different spelling of the same path, such as a
            // trailing slash, does not matter.
            EXPECT_EQ(QDir(openings.folders.first()), QDir(existing.path()));
            EXPECT_TRUE(ReportLines().isEmpty());
        } else {
            EXPECT_TRUE(openings.folders.isEmpty());
            // With no folder to open, the host is told the full path in a single report line
            // instead.
            EXPECT_EQ(ReportLines(),
                      QStringList{QStringLiteral("Tracker log file: %1").arg(c.path)});
        }
    }
}

TEST_P(LmfAtsOperationsTest, SmallOperationsSetTheirMembers) {
    // No tracker is attached in this test: the operations work on the driver's members alone, and
    // the last check confirms that none of them calls the host.
    driver->m_bInitInProgress = true;
    int h = 3, v = 4;
    EXPECT_TRUE(driver->VelocityDrive(h, v, true));
    EXPECT_FALSE(driver->m_bInitInProgress);
    EXPECT_EQ(driver->m_homeState, 0);
    EXPECT_EQ(driver->m_moveState, 0);
    EXPECT_EQ(driver->m_searchState, 1) << "only the two motion states";
    EXPECT_EQ(QList<int>({h, v}), QList<int>({3, 4}));

    EXPECT_TRUE(driver->ToggleSendReflectorPositions(false));
    EXPECT_FALSE(driver->m_bSendReflectorPositions);
    EXPECT_TRUE(driver->SetRunInSimulation());
    // Simulation is chosen by clearing connectToTracker. The motion fixture therefore sets it back
    // to true after starting, to have its simulated tracker treated as a real one.
    EXPECT_FALSE(driver->StartParams().connectToTracker);
    EXPECT_EQ(&driver->GetTkrStatus(), &driver->m_status);

    driver->m_status.statusText = QStringLiteral("No target");
    QString list;
    EXPECT_TRUE(driver->GetMeasurementImpedimentList(list));
    EXPECT_EQ(list, QStringLiteral("No target"));

    driver->m_status.laserWarmedUp = true;
    // Both flags are needed: warmed up but not started gives false, both give true, and started
    // but not warmed up gives false again.
    EXPECT_FALSE(driver->IsLaserWarmedUp()) << "not started";
    driver->m_status.started = true;
    EXPECT_TRUE(driver->IsLaserWarmedUp());
    driver->m_status.laserWarmedUp = false;
    EXPECT_FALSE(driver->IsLaserWarmedUp());
    EXPECT_TRUE(callback.calls.isEmpty());
}

TEST_P(LmfAtsOperationsTest, PowerLockAndFaceAreTheTrackers) {
    Attach();
    const auto enabled = driver->m_pLmfTracker->PowerLock()->Enabled();
    for (const bool on : {true, false}) {
        EXPECT_TRUE(driver->TogglePowerLock(on));
        // VARIANT_TRUE is -1, so the value is compared with the two constants and not with the
        // bool itself.
        EXPECT_EQ(enabled->Value(), on ? VARIANT_TRUE : VARIANT_FALSE);
    }
    // Deliberately out of step with the tracker: EnsureInFrontFace has to go by the tracker's own
    // face and bring the member up to date.
    driver->m_bFrontFace = false;
    EXPECT_TRUE(driver->EnsureInFrontFace()) << "the tracker is in face 1";
    EXPECT_TRUE(driver->m_bFrontFace);
}

TEST_P(LmfAtsOperationsTest, TheSettingsRecordShowsTheProgramsUnitsAndTakesOnlyOk) {
    UnitsGuard units;
    Units::distunit = 1; // inches
    LmfAtsSettingsRecord record = driver->FillSettingsRecord();
    // Metres become inches by dividing by 0.0254: 0.0127 gives 0.5, 7.62e-05 gives 0.003 and 0.127
    // gives 5.
    EXPECT_NEAR(record.maxPartDeviation, 0.5, 1e-12);
    EXPECT_NEAR(record.threshold, 0.003, 1e-12);
    EXPECT_NEAR(record.rejection, 5.0, 1e-12);
    EXPECT_FALSE(record.stationaryAtEnd);
    EXPECT_EQ(record.stationaryChoice, 0);

    // The times sit on both sides of the limits: below 2 is choice 0, from 2 up to but not
    // including 5 is choice 1, and from 5 on is choice 2.
    const std::pair<double, int> choices[] = {{0.5, 0},  {1.99, 0}, {2.0, 1},
                                              {4.99, 1}, {5.0, 2},  {10.0, 2}};
    for (const auto& [time, choice] : choices) {
        SCOPED_TRACE(time);
        driver->m_sviStationaryMeasValue = time;
        EXPECT_EQ(driver->FillSettingsRecord().stationaryChoice, choice);
    }

    // The loop above left 10.0 here. With 0.5 back in place, a cancel that wrongly took choice 1
    // would show as 2.5.
    driver->m_sviStationaryMeasValue = 0.5;
    record.maxPartDeviation = 1.0;
    record.threshold = 0.01;
    record.rejection = 2.0;
    record.stationaryAtEnd = true;
    record.stationaryChoice = 1;
    driver->TakeSettingsRecord(IDCANCEL, record);
    EXPECT_DOUBLE_EQ(driver->m_sviMaxPartDeviation, 0.0127) << "cancel changes nothing";
    EXPECT_DOUBLE_EQ(driver->m_sviThreshold, 7.62e-05);
    EXPECT_DOUBLE_EQ(driver->m_sviRejection, 0.127);
    EXPECT_FALSE(driver->m_bSviStationaryAtEnd);
    EXPECT_DOUBLE_EQ(driver->m_sviStationaryMeasValue, 0.5);

    // Each choice stands for one fixed time inside its own band, so reading the record back gives
    // the same choice. A time between them is not kept through OK: 4.99 is shown as choice 1 and
    // comes back as 2.5.
    const std::pair<int, double> times[] = {{0, 0.5}, {1, 2.5}, {2, 10.0}};
    for (const auto& [choice, time] : times) {
        record.stationaryChoice = choice;
        driver->TakeSettingsRecord(IDOK, record);
        EXPECT_DOUBLE_EQ(driver->m_sviStationaryMeasValue, time);
    }
    // Three OKs with the same lengths still give one conversion, 1.0 inch to 0.0254, 0.01 to
    // 0.000254 and 2.0 to 0.0508, since the members are replaced and not scaled again.
    EXPECT_DOUBLE_EQ(driver->m_sviMaxPartDeviation, 0.0254);
    EXPECT_DOUBLE_EQ(driver->m_sviThreshold, 0.000254);
    EXPECT_DOUBLE_EQ(driver->m_sviRejection, 0.0508);
    EXPECT_TRUE(driver->m_bSviStationaryAtEnd);
}

INSTANTIATE_TEST_SUITE_P(Drivers, LmfAtsOperationsTest, ::testing::ValuesIn(kLmfAtsDriverRows),
                         LmfAtsRowName);

#include "lmfatsoperations_test.moc"
