// Three instances of the program itself on one computer: one settings store,
// one data root, one screen. Each opens where it hides none of the windows
// already open, and each closes on its host's request without taking what
// the others keep in the settings.
#include "hostsim.h"
#include "support/pumpuntil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <sys/prctl.h>

namespace instancesprogram {

// A desktop's screen: room for three windows of the program side by side.
const QRect kScreen(0, 0, 1920, 1080);
// What the program keeps between the windows of two instances.
constexpr int kInstanceGap = 8;
// Start-up and close each take about a second; a loaded machine takes a few.
constexpr double kBoundSeconds = 15.0;
const QString kOverwritten =
    QStringLiteral("was written by another instance since this one read it");
const QString kSaved = QStringLiteral("Settings saved to ");

std::string Text(const QRect& rect) {
    return QStringLiteral("(%1,%2 %3x%4)")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height())
        .toStdString();
}

// One instance: its host, which signs it on, and the process, whose output
// (its log) is kept.
class Instance {
public:
    explicit Instance(const QProcessEnvironment& environment) {
        HostSimOptions options;
        options.code = 43;
        options.collection = QStringLiteral("Part A");
        options.fullName = QStringLiteral("Test Tracker");
        options.quiet = true;
        options.timeoutSeconds = kBoundSeconds;
        m_host = std::make_unique<HostSim>(options, [](const QString&) {});
        QString error;
        EXPECT_TRUE(m_host->Listen(&error)) << error.toStdString();
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // A test ended by force (its time-out) leaves no instance behind to
        // hold the program's port for the next.
        m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        QObject::connect(&m_process, &QProcess::readyRead,
                         [this] { m_output += m_process.readAll(); });
        m_process.start(QStringLiteral(VANTOREL_PROGRAM),
                        {QStringLiteral("--host=127.0.0.1:%1").arg(m_host->Port()),
                         QStringLiteral("--instrument=Tracker"), QStringLiteral("--simulate")});
        PumpUntil([this] { return m_process.state() != QProcess::Starting; }, kBoundSeconds);
        EXPECT_EQ(m_process.state(), QProcess::Running) << m_process.errorString().toStdString();
        m_pid = m_process.processId();
    }
    ~Instance() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    qint64 Pid() const { return m_pid; }
    bool InterfaceReady() const { return m_host->IsInterfaceReady(); }

    // The program's own close: the host asks it to close.
    bool Close() {
        QString error;
        EXPECT_TRUE(m_host->Send(QStringLiteral("VXIPCloseRequest"), &error))
            << error.toStdString();
        const bool ended =
            PumpUntil([this] { return m_process.state() == QProcess::NotRunning; }, kBoundSeconds);
        m_output += m_process.readAll();
        return ended && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

    QStringList Log() const {
        return QString::fromUtf8(m_output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    std::unique_ptr<HostSim> m_host;
    QProcess m_process;
    QByteArray m_output;
    qint64 m_pid = 0;
};

class InstanceWindowsProgram : public ::testing::Test {
protected:
    InstanceWindowsProgram() {
        EXPECT_TRUE(m_root.isValid());
        QFile screens(m_root.filePath(QStringLiteral("screens.json")));
        EXPECT_TRUE(screens.open(QIODevice::WriteOnly));
        screens.write(QStringLiteral("{\"screens\": [{\"name\": \"Desk\", \"x\": %1, \"y\": %2, "
                                     "\"width\": %3, \"height\": %4}]}")
                          .arg(kScreen.x())
                          .arg(kScreen.y())
                          .arg(kScreen.width())
                          .arg(kScreen.height())
                          .toUtf8());
        screens.close();
        const QString data = m_root.filePath(QStringLiteral("data"));
        QDir().mkpath(data);
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("HOME"), m_root.path());
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                             m_root.filePath(QStringLiteral("config")));
        m_environment.insert(QStringLiteral("VEXLAR_DATA"), data);
        m_environment.insert(QStringLiteral("VEXLAR_DMS_DATA"),
                             m_root.filePath(QStringLiteral("dms")));
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                             QStringLiteral("offscreen:configfile=") + screens.fileName());
    }

    // The store every instance shares.
    QString SettingsPath() const {
        return m_root.filePath(QStringLiteral("config/Ulvo Works/Vantorel.conf"));
    }
    // The frames the instances keep in the store, by process id.
    QMap<qint64, QRect> RecordedFrames() const {
        QSettings store(SettingsPath(), QSettings::IniFormat);
        store.beginGroup(QStringLiteral("instances"));
        QMap<qint64, QRect> frames;
        for (const QString& key : store.childKeys())
            frames.insert(key.toLongLong(), store.value(key).toRect());
        return frames;
    }
    QRect StoredMainWindowPlace() const {
        QSettings store(SettingsPath(), QSettings::IniFormat);
        return store.value(QStringLiteral("windows/vantorel_vantoreldlg")).toRect();
    }

    // Starts one more instance and waits until it has started up and its
    // window's frame stands in the store.
    Instance& StartInstance() {
        m_instances.push_back(std::make_unique<Instance>(m_environment));
        Instance& instance = *m_instances.back();
        const bool up = PumpUntil(
            [&] { return instance.InterfaceReady() && RecordedFrames().contains(instance.Pid()); },
            kBoundSeconds);
        EXPECT_TRUE(up) << "instance " << m_instances.size() << " did not start:\n"
                        << instance.Log().join(QLatin1Char('\n')).toStdString();
        return instance;
    }

    QTemporaryDir m_root;
    QProcessEnvironment m_environment;
    std::vector<std::unique_ptr<Instance>> m_instances;
};

TEST_F(InstanceWindowsProgram, EachFurtherInstanceOpensWhereItHidesNoneAndClosesKeepingTheOthers) {
    for (int started = 0; started < 3; ++started)
        StartInstance();
    ASSERT_FALSE(HasFailure());

    // Three windows open at once, side by side on the screen, the program's
    // gap apart.
    const QMap<qint64, QRect> recorded = RecordedFrames();
    QList<QRect> frames;
    for (const auto& instance : m_instances) {
        ASSERT_TRUE(recorded.contains(instance->Pid()));
        frames.append(recorded.value(instance->Pid()));
    }
    for (qsizetype one = 0; one < frames.size(); ++one) {
        EXPECT_TRUE(kScreen.contains(frames[one]))
            << "instance " << one + 1 << " at " << Text(frames[one]);
        const QRect around =
            frames[one].adjusted(-kInstanceGap, -kInstanceGap, kInstanceGap, kInstanceGap);
        for (qsizetype other = one + 1; other < frames.size(); ++other) {
            EXPECT_TRUE(frames[one].intersected(frames[other]).isEmpty())
                << "instance " << other + 1 << " at " << Text(frames[other]) << " hides instance "
                << one + 1 << " at " << Text(frames[one]);
            EXPECT_TRUE(around.intersected(frames[other]).isEmpty())
                << "instance " << other + 1 << " at " << Text(frames[other])
                << " stands closer than the gap to instance " << one + 1 << " at "
                << Text(frames[one]);
        }
    }

    // They close in the order they started. The first keeps the main
    // window's stored place; those still open keep their frames.
    QRect firstPlace;
    for (size_t closing = 0; closing < m_instances.size(); ++closing) {
        Instance& instance = *m_instances[closing];
        ASSERT_TRUE(instance.Close()) << "instance " << closing + 1 << " did not close:\n"
                                      << instance.Log().join(QLatin1Char('\n')).toStdString();
        const QMap<qint64, QRect> left = RecordedFrames();
        for (size_t open = closing + 1; open < m_instances.size(); ++open)
            EXPECT_EQ(left.value(m_instances[open]->Pid()), frames[qsizetype(open)])
                << "instance " << open + 1 << " after instance " << closing + 1 << " closed";
        if (closing == 0)
            firstPlace = StoredMainWindowPlace();
    }
    EXPECT_TRUE(frames.first().contains(firstPlace)) << Text(firstPlace);
    EXPECT_EQ(StoredMainWindowPlace(), firstPlace);

    // Each saved its settings to the one file; those that wrote after
    // another had said so before writing.
    QString settingsFile;
    for (size_t one = 0; one < m_instances.size(); ++one) {
        const QStringList log = m_instances[one]->Log();
        const QStringList saved = log.filter(kSaved);
        ASSERT_EQ(saved.size(), 1) << "instance " << one + 1;
        const QString path = saved.first().mid(saved.first().indexOf(kSaved) + kSaved.size());
        if (settingsFile.isEmpty())
            settingsFile = path;
        EXPECT_EQ(path, settingsFile);
        if (one > 0) {
            const QStringList told = log.filter(kOverwritten);
            ASSERT_EQ(told.size(), 1) << "instance " << one + 1 << ":\n"
                                      << log.join(QLatin1Char('\n')).toStdString();
            EXPECT_LT(log.indexOf(told.first()), log.indexOf(saved.first()));
        }
    }
    EXPECT_GT(QFileInfo(settingsFile).size(), 0);
}

} // namespace instancesprogram
