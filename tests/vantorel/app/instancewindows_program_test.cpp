// Three instances of the program itself on one computer: one settings store,
// one data root, one screen. Each opens where it hides none of the windows
// already open, and each closes on its host's request without taking what
// the others keep in the settings.
#include "programinstancekit.h"

#include <QFileInfo>
#include <QMap>
#include <QSettings>
#include <QUdpSocket>

namespace instancesprogram {

// A desktop's screen: room for three windows of the program side by side.
const QRect kScreen(0, 0, 1920, 1080);
// What the program keeps between the windows of two instances.
constexpr int kInstanceGap = 8;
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

class InstanceWindowsProgram : public ::testing::Test {
protected:
    InstanceWindowsProgram() : m_environment(InstanceEnvironment(m_root, kScreen)) {}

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
    ProgramInstance& StartInstance() {
        m_instances.push_back(std::make_unique<ProgramInstance>(m_environment));
        ProgramInstance& instance = *m_instances.back();
        const bool up = PumpUntil(
            [&] { return instance.InterfaceReady() && RecordedFrames().contains(instance.Pid()); },
            kBoundSeconds);
        EXPECT_TRUE(up) << "instance " << m_instances.size() << " did not start:\n"
                        << instance.Log().join(QLatin1Char('\n')).toStdString();
        return instance;
    }

    QTemporaryDir m_root;
    QProcessEnvironment m_environment;
    std::vector<std::unique_ptr<ProgramInstance>> m_instances;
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
        ProgramInstance& instance = *m_instances[closing];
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

// The first instance on the computer keeps the main window's stored place
// whoever holds the remote-control port: a program of another kind (or a
// program of another data root) may hold it.
TEST_F(InstanceWindowsProgram, TheFirstInstanceKeepsTheStoredPlaceWhoeverHoldsTheRemotePort) {
    QUdpSocket other;
    // Where it cannot bind, another program holds the port already.
    other.bind(QHostAddress::AnyIPv4, 10001, QUdpSocket::DontShareAddress);
    ProgramInstance& instance = StartInstance();
    ASSERT_FALSE(HasFailure());
    const QRect frame = RecordedFrames().value(instance.Pid());
    ASSERT_TRUE(instance.Close()) << instance.Log().join(QLatin1Char('\n')).toStdString();
    const QRect stored = StoredMainWindowPlace();
    EXPECT_TRUE(stored.isValid()) << Text(stored);
    EXPECT_TRUE(frame.contains(stored)) << Text(stored) << " outside " << Text(frame);
}

} // namespace instancesprogram
