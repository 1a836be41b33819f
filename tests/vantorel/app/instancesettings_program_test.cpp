// Three instances of the program itself on one data root, each changing a
// setting through its host, closing in every order: what each changed is in
// the settings file at the end, as the program reads it at its next start.
// Two that change the same setting: the one that saves later holds, and its
// log names the setting.
#include "programinstancekit.h"
#include "simulatedprogramkit.h"

#include <array>
#include <cmath>

using namespace apptest;

namespace {

const QRect kScreen(0, 0, 1920, 1080);
const QString kSaved = QStringLiteral("Settings saved to ");
const QString kTakenUp = QStringLiteral("its settings stay, and those this instance changed go "
                                        "over them");
const QString kBothChanged = QStringLiteral("this instance and another both changed");
const QString kRadiusField =
    QStringLiteral("\"tracker service > General Tracker Settings > ADM Search Radius\"");

using Order = std::array<int, 3>;

class InstanceSettingsProgram : public SimulatedProgramTest {
protected:
    InstanceSettingsProgram() : m_environment(InstanceEnvironment(m_root, kScreen)) {
        // The instances share this test's data root, which the program run
        // in the test then reads.
        m_environment.insert(QStringLiteral("VEXLAR_DATA"), data.Path());
    }

    void StartInstances() {
        for (int started = 0; started < 3; ++started) {
            m_instances.push_back(std::make_unique<ProgramInstance>(m_environment));
            ProgramInstance& instance = *m_instances.back();
            EXPECT_TRUE(PumpUntil([&] { return instance.InterfaceReady(); }, kBoundSeconds))
                << "instance " << started + 1 << " did not start:\n"
                << instance.Log().join(QLatin1Char('\n')).toStdString();
        }
    }

    void CloseInOrder(const Order& order) {
        for (int one : order) {
            ASSERT_TRUE(m_instances[size_t(one)]->Close())
                << "instance " << one + 1 << " did not close:\n"
                << m_instances[size_t(one)]->Log().join(QLatin1Char('\n')).toStdString();
        }
    }

    QStringList Log(int one) const { return m_instances[size_t(one)]->Log(); }
    std::string LogText(int one) const { return Log(one).join(QLatin1Char('\n')).toStdString(); }

    // The settings as the program reads them at its next start.
    struct Read {
        double radius = 0.0;
        double timeout = 0.0;
        bool holdPositionOff = false;
    };
    Read ReadByTheProgram() {
        Read read;
        RunProgram([&](CVantorelDlg&) {
            read.radius = Box().GetADMSearchRadius();
            read.timeout = Box().GetADMTimeout();
            read.holdPositionOff = Tracker().GetHoldPositionOff();
        });
        return read;
    }

    QTemporaryDir m_root;
    QProcessEnvironment m_environment;
    std::vector<std::unique_ptr<ProgramInstance>> m_instances;
};

class InstanceSettingsCloseOrder : public InstanceSettingsProgram,
                                   public ::testing::WithParamInterface<Order> {};

TEST_P(InstanceSettingsCloseOrder, EachInstancesChangeOfADifferentSettingSurvives) {
    StartInstances();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(m_instances[0]->Command(QStringLiteral("ADM Search Radius 1.75")));
    ASSERT_TRUE(m_instances[1]->Command(QStringLiteral("ADM Timeout 17")));
    ASSERT_TRUE(m_instances[2]->Command(QStringLiteral("HoldPositionNoBeamLock Off")));
    CloseInOrder(GetParam());
    ASSERT_FALSE(HasFailure());

    for (int closed = 0; closed < 3; ++closed) {
        const int one = GetParam()[size_t(closed)];
        SCOPED_TRACE("instance " + std::to_string(one + 1));
        EXPECT_EQ(Log(one).filter(kSaved).size(), 1) << LogText(one);
        // The first to close found the file as it was; each later one took up
        // what those before it saved.
        EXPECT_EQ(Log(one).filter(kTakenUp).size(), closed == 0 ? 0 : 1) << LogText(one);
        EXPECT_TRUE(Log(one).filter(kBothChanged).isEmpty()) << LogText(one);
    }
    const Read read = ReadByTheProgram();
    EXPECT_NEAR(read.radius, 1.75, 1e-9);
    EXPECT_EQ(read.timeout, 17.0);
    EXPECT_TRUE(read.holdPositionOff);
}

INSTANTIATE_TEST_SUITE_P(EveryOrder, InstanceSettingsCloseOrder,
                         ::testing::Values(Order{0, 1, 2}, Order{0, 2, 1}, Order{1, 0, 2},
                                           Order{1, 2, 0}, Order{2, 0, 1}, Order{2, 1, 0}));

class InstanceSettingsSameSetting : public InstanceSettingsProgram,
                                    public ::testing::WithParamInterface<Order> {};

// Instances 1 and 2 change the radius to different values, instance 3 the
// time-out; the one of the two that closes later holds the radius.
TEST_P(InstanceSettingsSameSetting, TheLaterSaveHoldsAndItsLogNamesTheSetting) {
    const std::array<double, 2> radii = {1.25, 2.25};
    StartInstances();
    ASSERT_FALSE(HasFailure());
    for (int one : {0, 1})
        ASSERT_TRUE(m_instances[size_t(one)]->Command(
            QStringLiteral("ADM Search Radius %1").arg(radii[size_t(one)])));
    ASSERT_TRUE(m_instances[2]->Command(QStringLiteral("ADM Timeout 17")));
    CloseInOrder(GetParam());
    ASSERT_FALSE(HasFailure());

    const Order& order = GetParam();
    const int earlier = order[0] == 2 ? order[1] : order[0];
    const int later = earlier == 0 ? 1 : 0;
    const QStringList named = Log(later).filter(kBothChanged);
    ASSERT_EQ(named.size(), 1) << LogText(later);
    EXPECT_TRUE(named.first().contains(kRadiusField)) << named.first().toStdString();
    EXPECT_TRUE(Log(earlier).filter(kBothChanged).isEmpty()) << LogText(earlier);
    EXPECT_TRUE(Log(2).filter(kBothChanged).isEmpty()) << LogText(2);

    const Read read = ReadByTheProgram();
    EXPECT_NEAR(read.radius, radii[size_t(later)], 1e-9);
    EXPECT_EQ(read.timeout, 17.0);
}

INSTANTIATE_TEST_SUITE_P(BothOrders, InstanceSettingsSameSetting,
                         ::testing::Values(Order{0, 1, 2}, Order{1, 0, 2}, Order{2, 1, 0}));

} // namespace
