// Instances of the program on one data root saving one settings file. A
// settings window's OK stores what its operator edited, not every field it
// showed: another instance's change of a field beside it survives, and
// nobody's log says both changed it. Two saves at the same moment are one
// after the other, and both changes reach the file. A save at close that the
// system refuses tells the operator why, in the system's words, and the old
// file stays whole.
#include "framework/log.h"
#include "framework/ui/dialog.h"
#include "kestrane/core/tkrsettingsdlg_general.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/weathersourcedlg.h"
#include "kestrane/devices/weathermanualinputdlg.h"
#include "kestrane/dialogs/dsetunits.h"
#include "mainwindowtestkit.h"
#include "programinstancekit.h"
#include "support/operatorinput.h"
#include "support/smallfilesystem.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <sys/stat.h>

using namespace apptest;

namespace instancesaves {

const QRect kScreen(0, 0, 1920, 1080);
const QString kBothChanged = QStringLiteral("this instance and another both changed");
const QString kTakenUp = QStringLiteral("its settings stay, and those this instance changed go "
                                        "over them");
const QString kHeld = QStringLiteral("is held after its check");
const QString kWaited = QStringLiteral("this one waits for that save");

// Menu items of the main window.
constexpr int kGeneralSettings = 32795;
constexpr int kUnits = 32772;
constexpr int kWeatherSetUp = 32806;
// Display units.
constexpr int kInches = 1;
constexpr int kMillimetres = 4;

// The settings as the program reads them at its next start.
struct Read {
    double radius = 0.0;
    double seed = 0.0;
    double timeout = 0.0;
    float humidity = 0.0F;
    int distunit = -1;
    int angunit = -1;
    int tempunit = -1;
    int pressunit = -1;
};

class InstanceSavesProgram : public MainWindowTest {
protected:
    InstanceSavesProgram() : m_environment(InstanceEnvironment(m_root, kScreen)) {
        m_environment.insert(QStringLiteral("VEXLAR_DATA"), data.Path());
    }

    ProgramInstance& Start(const QProcessEnvironment& environment) {
        m_instances.push_back(std::make_unique<ProgramInstance>(environment));
        ProgramInstance& instance = *m_instances.back();
        EXPECT_TRUE(PumpUntil([&] { return instance.InterfaceReady(); }, kBoundSeconds))
            << "instance " << m_instances.size() << " did not start:\n"
            << LogText(instance);
        return instance;
    }
    static std::string LogText(const ProgramInstance& instance) {
        return instance.Log().join(QLatin1Char('\n')).toStdString();
    }
    static std::string Lines(const QStringList& lines) {
        return lines.join(QLatin1Char('\n')).toStdString();
    }

    Read ReadByTheProgram() {
        Read read;
        RunProgram({}, [&](CVantorelDlg&) {
            read.radius = Box().GetADMSearchRadius();
            read.seed = Box().GetADMSeedDistance();
            read.timeout = Box().GetADMTimeout();
            read.humidity = Box().GetTrackerWrapper()->GetDriver()->manualWeather.GetHumidity();
            read.distunit = Units::distunit;
            read.angunit = Units::angunit;
            read.tempunit = Units::tempunit;
            read.pressunit = Units::pressunit;
        });
        return read;
    }

    // The one settings file in the persistence folder.
    QString SettingsFile() const {
        const QStringList files =
            QDir(data.Persistence())
                .entryList({QStringLiteral("VX_*_TkrSettings.bin")}, QDir::Files);
        return files.size() == 1 ? data.Persistence() + files.first() : QString();
    }

    QTemporaryDir m_root;
    QProcessEnvironment m_environment;
    std::vector<std::unique_ptr<ProgramInstance>> m_instances;
};

// The operator replaces an edit's text by keys, as typed.
void Type(Dialog& dialog, int id, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(dialog.GetDlgItem(id));
    ASSERT_NE(edit, nullptr);
    OperatorClick(edit);
    edit->selectAll();
    QTest::keyClicks(edit, text);
    ASSERT_EQ(edit->text(), text);
}

using Scripts = std::vector<std::shared_ptr<DialogScript>>;

// One row: the window the operator of the program run here opens and what
// it edits there, and what the host of instance B changes beside it
// meanwhile.
struct WindowEdit {
    const char* name;
    int distunit;
    int menuItem;
    // The scripts that act on the window as it opens; `neighbour` changes
    // the field beside it in B and closes B, before the operator presses OK.
    std::function<Scripts(std::function<void()> neighbour)> edit;
    // B's change: a host packet.
    const char* change;
    std::function<void(const Read&)> check;
};

class InstanceSavesWindowEdit : public InstanceSavesProgram,
                                public ::testing::WithParamInterface<WindowEdit> {};

TEST_P(InstanceSavesWindowEdit, TheNeighboursChangeSurvivesAndNoFieldIsNamed) {
    const WindowEdit& row = GetParam();
    ProgramInstance& b = Start(m_environment);
    ASSERT_FALSE(HasFailure());
    Units::distunit = row.distunit;
    AppLog::TakeRecentLines();
    QStringList aLog;
    RunProgram({}, [&](CVantorelDlg& dialog) {
        const auto neighbour = [&] {
            ASSERT_TRUE(b.Send(QString::fromLatin1(row.change)));
            ASSERT_TRUE(b.Close()) << LogText(b);
        };
        const Scripts scripts = row.edit(neighbour);
        QAction* item = dialog.FindMenuItem(row.menuItem);
        ASSERT_NE(item, nullptr);
        item->trigger();
    });
    aLog = AppLog::TakeRecentLines();
    ASSERT_FALSE(HasFailure());
    // The program run here saved last, over B's file, naming no field.
    EXPECT_EQ(aLog.filter(kTakenUp).size(), 1) << Lines(aLog);
    EXPECT_EQ(aLog.filter(kBothChanged).size(), 0) << Lines(aLog);
    row.check(ReadByTheProgram());
}

// The General Settings window: the operator types a new seed distance and
// presses OK, the radius shown at its default.
Scripts EditSeedDistance(std::function<void()> neighbour, const QString& typed) {
    return {std::make_shared<DialogScript>(TkrSettingsDlg_General::IDD, [=](Dialog& dialog) {
        Type(dialog, TkrSettingsDlg_General::IDC_SEED_DISTANCE, typed);
        neighbour();
        OperatorClick(dialog.GetDlgItem(IDOK));
    })};
}

const WindowEdit kWindowEdits[] = {
    {"GeneralSettings", kInches, kGeneralSettings,
     [](std::function<void()> neighbour) {
         return EditSeedDistance(neighbour, QStringLiteral("12.5"));
     },
     "VXIPMPCommandString command=\"ADM Search Radius 3.25\"",
     [](const Read& read) {
         EXPECT_NEAR(read.radius, 3.25, 1e-12);
         EXPECT_NEAR(read.seed, 12.5, 1e-12);
     }},
    {"GeneralSettingsMetric", kMillimetres, kGeneralSettings,
     [](std::function<void()> neighbour) {
         return EditSeedDistance(neighbour, QStringLiteral("300"));
     },
     "VXIPMPCommandString command=\"ADM Search Radius 3.25\"",
     [](const Read& read) {
         EXPECT_NEAR(read.radius, 3.25, 1e-12);
         EXPECT_NEAR(read.seed, 300.0 / 25.4, 1e-12);
     }},
    {"WeatherSetUp", kInches, kWeatherSetUp,
     [](std::function<void()> neighbour) {
         // The operator makes the manual entry the source (its Set Active
         // opens the entry), edits the humidity, and OK applies it.
         return Scripts{std::make_shared<DialogScript>(WeatherManualInputDlg::IDD,
                                                       [=](Dialog& dialog) {
                                                           Type(dialog,
                                                                WeatherManualInputDlg::IDC_HUMIDITY,
                                                                QStringLiteral("55"));
                                                           neighbour();
                                                           OperatorClick(dialog.GetDlgItem(IDOK));
                                                       }),
                        std::make_shared<DialogScript>(WeatherSourceDlg::IDD, [](Dialog& dialog) {
                            OperatorClick(dialog.GetDlgItem(WeatherSourceDlg::IDC_MANUAL));
                            OperatorClick(dialog.GetDlgItem(WeatherSourceDlg::IDC_SET_ACTIVE));
                            OperatorClick(dialog.GetDlgItem(IDOK));
                        })};
     },
     "VXIPMPCommandString command=\"ADM Timeout 17\"",
     [](const Read& read) {
         EXPECT_EQ(read.timeout, 17.0);
         EXPECT_EQ(read.humidity, 55.0F);
     }},
    {"Units", kInches, kUnits,
     [](std::function<void()> neighbour) {
         return Scripts{std::make_shared<DialogScript>(DSetUnits::IDD, [=](Dialog& dialog) {
             auto* angles =
                 qobject_cast<QComboBox*>(dialog.GetDlgItem(DSetUnits::IDC_ANGULAR_UNITS));
             ASSERT_NE(angles, nullptr);
             angles->setFocus();
             QTest::keyClick(angles, Qt::Key_Down);
             ASSERT_EQ(angles->currentIndex(), 1);
             neighbour();
             OperatorClick(dialog.GetDlgItem(IDOK));
         })};
     },
     // Millimetres and Celsius, as the host gives its units.
     "VXIPSetUnits distanceCode=3 temperatureCode=1",
     [](const Read& read) {
         EXPECT_EQ(read.distunit, kMillimetres);
         EXPECT_EQ(read.angunit, 1);
         EXPECT_EQ(read.tempunit, 0);
         // Hectopascals go with Celsius.
         EXPECT_EQ(read.pressunit, 4);
     }},
};

INSTANTIATE_TEST_SUITE_P(Windows, InstanceSavesWindowEdit, ::testing::ValuesIn(kWindowEdits),
                         [](const ::testing::TestParamInfo<WindowEdit>& info) {
                             return std::string(info.param.name);
                         });

// A further instance whose operator edits one field of General Settings
// through the window and presses OK: this test program run again as a
// process, driving the window of the program it runs as the test here
// drives its own. It says when OK is pressed, and closes its program once
// the file named appears.
const char* const kWindowEdit = "VEXLAR_TEST_INSTANCE_WINDOW_EDIT"; // "<control id>=<text>"
const char* const kWindowEditData = "VEXLAR_TEST_INSTANCE_WINDOW_EDIT_DATA";
const char* const kWindowEditClose = "VEXLAR_TEST_INSTANCE_WINDOW_EDIT_CLOSE";
const char* const kWindowEditTaken = "window edit taken";
const char* const kWindowEditLog = "instance log: ";

class WindowEditInstance : public MainWindowTest {
public:
    void TestBody() override {
        const QStringList edit = qEnvironmentVariable(kWindowEdit).split(QLatin1Char('='));
        ASSERT_EQ(edit.size(), 2);
        const int id = edit[0].toInt();
        const QString text = edit[1];
        const QString close = qEnvironmentVariable(kWindowEditClose);
        qputenv("VEXLAR_DATA", qgetenv(kWindowEditData));
        AppLog::TakeRecentLines();
        RunProgram({}, [&](CVantorelDlg& dialog) {
            DialogScript window(TkrSettingsDlg_General::IDD, [&](Dialog& shown) {
                Type(shown, id, text);
                OperatorClick(shown.GetDlgItem(IDOK));
            });
            QAction* item = dialog.FindMenuItem(kGeneralSettings);
            ASSERT_NE(item, nullptr);
            item->trigger();
            ASSERT_EQ(window.Runs(), 1);
            std::cout << kWindowEditTaken << std::endl;
            ASSERT_TRUE(PumpUntil([&] { return QFile::exists(close); }, 4 * kBoundSeconds));
        });
        for (const QString& line : AppLog::TakeRecentLines())
            std::cout << kWindowEditLog << line.toStdString() << '\n';
        std::cout << std::flush;
    }
};

// Present only in the process started as such an instance.
const bool kWindowEditInstance = [] {
    if (qEnvironmentVariableIsEmpty(kWindowEdit))
        return false;
    ::testing::RegisterTest("WindowEditInstance", "EditsOneFieldAndClosesWhenTold", nullptr,
                            nullptr, __FILE__, __LINE__,
                            []() -> MainWindowTest* { return new WindowEditInstance; });
    return true;
}();

// The process of such an instance, on the data root given.
class WindowEditProcess {
public:
    WindowEditProcess(QProcessEnvironment environment, const QString& dataRoot,
                      const QString& closeFile, int id, const QString& text) {
        environment.insert(QString::fromLatin1(kWindowEdit),
                           QStringLiteral("%1=%2").arg(id).arg(text));
        environment.insert(QString::fromLatin1(kWindowEditData), dataRoot);
        environment.insert(QString::fromLatin1(kWindowEditClose), closeFile);
        m_close = closeFile;
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        QObject::connect(&m_process, &QProcess::readyRead,
                         [this] { m_output += m_process.readAll(); });
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_filter=WindowEditInstance.*")});
    }
    ~WindowEditProcess() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    WindowEditProcess(const WindowEditProcess&) = delete;
    WindowEditProcess& operator=(const WindowEditProcess&) = delete;

    bool Edited() {
        return PumpUntil([this] { return m_output.contains(kWindowEditTaken) || Ended(); },
                         kBoundSeconds) &&
               m_output.contains(kWindowEditTaken);
    }
    bool Close() {
        QFile file(m_close);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        const bool ended = PumpUntil([this] { return Ended(); }, kBoundSeconds);
        m_output += m_process.readAll();
        return ended && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }
    bool Ended() const { return m_process.state() == QProcess::NotRunning; }
    QStringList Log() const {
        QStringList log;
        for (const QString& line : QString::fromUtf8(m_output).split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String(kWindowEditLog)))
                log << line.mid(int(std::strlen(kWindowEditLog)));
        return log;
    }
    std::string Output() const { return m_output.toStdString(); }

private:
    QProcess m_process;
    QByteArray m_output;
    QString m_close;
};

// Three instances on one data root, each operator editing one field of
// General Settings through the window: A the seed distance, B the radius
// from its default, C the time-out. They close B, A, C. Every field holds,
// and no log says another instance changed a field its operator left.
TEST_F(InstanceSavesProgram, ThreeInstancesEachKeepTheFieldTheirOperatorEdited) {
    Units::distunit = kInches;
    Read before;
    RunProgram({}, [&](CVantorelDlg&) {
        before.radius = Box().GetADMSearchRadius();
        before.seed = Box().GetADMSeedDistance();
        before.timeout = Box().GetADMTimeout();
    });
    ASSERT_NE(before.radius, 3.25);
    ASSERT_NE(before.seed, 12.5);
    ASSERT_NE(before.timeout, 17.0);
    WindowEditProcess b(m_environment, data.Path(), m_root.filePath(QStringLiteral("close-b")),
                        TkrSettingsDlg_General::IDC_RADIUS, QStringLiteral("3.25"));
    WindowEditProcess c(m_environment, data.Path(), m_root.filePath(QStringLiteral("close-c")),
                        TkrSettingsDlg_General::IDC_ADM_TIMEOUT, QStringLiteral("17"));
    ASSERT_TRUE(b.Edited()) << b.Output();
    ASSERT_TRUE(c.Edited()) << c.Output();

    AppLog::TakeRecentLines();
    RunProgram({}, [&](CVantorelDlg& dialog) {
        const Scripts scripts = EditSeedDistance([] {}, QStringLiteral("12.5"));
        QAction* item = dialog.FindMenuItem(kGeneralSettings);
        ASSERT_NE(item, nullptr);
        item->trigger();
        ASSERT_TRUE(b.Close()) << b.Output();
    });
    const QStringList aLog = AppLog::TakeRecentLines();
    ASSERT_TRUE(c.Close()) << c.Output();

    // A and C each took up the file of the instance that closed before.
    EXPECT_EQ(aLog.filter(kTakenUp).size(), 1) << Lines(aLog);
    EXPECT_EQ(c.Log().filter(kTakenUp).size(), 1) << Lines(c.Log());
    for (const QStringList& log : {aLog, b.Log(), c.Log()})
        EXPECT_EQ(log.filter(kBothChanged).size(), 0) << Lines(log);
    const Read read = ReadByTheProgram();
    EXPECT_NEAR(read.seed, 12.5, 1e-12);
    EXPECT_NEAR(read.radius, 3.25, 1e-12);
    EXPECT_EQ(read.timeout, 17.0);
}

// Instance A's save is held just after its check, while B saves: B waits
// for A's save to end, then takes it up; both changes are in the file.
TEST_F(InstanceSavesProgram, TwoSavesAtOneMomentAreOneAfterTheOther) {
    const QString pipe = m_root.filePath(QStringLiteral("hold"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0) << std::strerror(errno);
    QProcessEnvironment held = m_environment;
    held.insert(QStringLiteral("VEXLAR_TEST_HOLD_SETTINGS_SAVE"), pipe);
    ProgramInstance& a = Start(held);
    ProgramInstance& b = Start(m_environment);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(a.Command(QStringLiteral("ADM Timeout 17")));
    ASSERT_TRUE(b.Command(QStringLiteral("ADM Search Radius 3.25")));

    a.RequestClose();
    ASSERT_TRUE(PumpUntil([&] { return a.Logged(kHeld); }, kBoundSeconds)) << LogText(a);
    b.RequestClose();
    // B waits on A's save; a B that did not wait ends.
    ASSERT_TRUE(PumpUntil([&] { return b.Logged(kWaited) || b.Ended(); }, kBoundSeconds))
        << LogText(b);
    QFile release(pipe);
    ASSERT_TRUE(release.open(QIODevice::WriteOnly));
    release.write("x", 1);
    release.close();
    ASSERT_TRUE(a.Closed()) << LogText(a);
    ASSERT_TRUE(b.Closed()) << LogText(b);

    EXPECT_EQ(b.Log().filter(kWaited).size(), 1) << LogText(b);
    EXPECT_EQ(b.Log().filter(kTakenUp).size(), 1) << LogText(b);
    EXPECT_EQ(a.Log().filter(kBothChanged).size() + b.Log().filter(kBothChanged).size(), 0);
    const Read read = ReadByTheProgram();
    EXPECT_EQ(read.timeout, 17.0);
    EXPECT_NEAR(read.radius, 3.25, 1e-12);
}

// The save at close fails on a full disk and on a read-only settings file:
// the operator is told in a box, with the system's reason, and the file
// keeps what it held.
TEST_F(InstanceSavesProgram, ASaveThatFailsAtCloseTellsTheOperatorWhy) {
    const struct {
        const char* name;
        bool readOnly;
        int error;
    } cases[] = {{"full", false, ENOSPC}, {"read-only", true, ::geteuid() == 0 ? EROFS : EACCES}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SmallFileSystem disk(data.Persistence(), 1024);
        if (!disk.Mounted())
            GTEST_SKIP() << disk.WhyNot();
        RunProgram({}, [](CVantorelDlg&) {});
        const QString path = SettingsFile();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray before = file.readAll();
        file.close();
        ASSERT_FALSE(before.isEmpty());
        if (c.readOnly)
            ASSERT_TRUE(::geteuid() == 0 ? disk.MakeReadOnly()
                                         : ::chmod(QFile::encodeName(path).constData(), 0444) == 0);
        else
            ASSERT_TRUE(disk.Fill());

        const qsizetype boxesBefore = boxes.Boxes().size();
        RunProgram({}, [&](CVantorelDlg&) { Box().SetADMTimeout(23.0); });
        QStringList told;
        for (qsizetype i = boxesBefore; i < boxes.Boxes().size(); ++i)
            if (boxes.Boxes()[i].caption == QStringLiteral("Settings Not Saved"))
                told << boxes.Boxes()[i].text;
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told.first().contains(path)) << told.first().toStdString();
        EXPECT_TRUE(told.first().contains(QString::fromLocal8Bit(std::strerror(c.error))))
            << told.first().toStdString();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
        file.close();
    }
}

} // namespace instancesaves
