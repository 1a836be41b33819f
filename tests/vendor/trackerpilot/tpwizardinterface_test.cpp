// The wizard remote control runs the Tracker Pilot program with its
// arguments and answers its exit code. A wizard a step on a fiber waits for
// holds only that step: the operator works in the wizard while the rest of
// the program goes on.
#include "framework/fiber.h"
#include "framework/waits.h"
#include "support/pumpuntil.h"
#include "vendor/trackerpilot/tpwizardinterface.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

namespace {

// A Tracker Pilot that notes its arguments and ends once the test lets it
// (or by itself after a while), with the code 0.
class HeldTrackerPilot {
public:
    HeldTrackerPilot() {
        QFile script(Path());
        script.open(QIODevice::WriteOnly);
        script.write(
            "#!/bin/sh\n"
            "dir=$(dirname \"$0\")\n"
            "echo \"$*\" >> \"$dir/calls\"\n"
            "i=0\n"
            "while [ ! -e \"$dir/go\" ] && [ $i -lt 1000 ]; do sleep 0.01; i=$((i+1)); done\n"
            "[ -e \"$dir/go\" ]\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString Path() const { return m_dir.filePath(QStringLiteral("trackerpilot")); }
    void LetItEnd() const {
        QFile(m_dir.filePath(QStringLiteral("go"))).open(QIODevice::WriteOnly);
    }
    QByteArray Calls() const {
        QFile calls(m_dir.filePath(QStringLiteral("calls")));
        return calls.open(QIODevice::ReadOnly) ? calls.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
};

TEST(TrackerPilotWizard, AWizardAStepWaitsForHoldsOnlyTheStep) {
    HeldTrackerPilot pilot;
    const QByteArray path = pilot.Path().toLocal8Bit();
    const int owner = 0;
    std::optional<int> result;
    Fiber::Start(
        [&] { result = WizardRemoteControl_RunCheckWizard(path.constData(), "", "10.0.0.7", 3); },
        &owner, nullptr);
    EXPECT_FALSE(result.has_value()) << "the wizard held the code beneath the step";
    EXPECT_EQ(Fiber::SuspendedCount(), 1);

    // A handler's wait in place ends at its own event while the wizard runs.
    bool replied = false;
    QTimer::singleShot(0, [&] { replied = true; });
    EXPECT_TRUE(WaitUntil(
        30.0, [&] { return replied; }, nullptr));
    EXPECT_FALSE(result.has_value());

    pilot.LetItEnd();
    ASSERT_TRUE(PumpUntil([&] { return result.has_value(); }, 60.0));
    EXPECT_EQ(*result, 0);
    EXPECT_EQ(pilot.Calls(), QByteArray("check 3 10.0.0.7\n"));
    EXPECT_EQ(Fiber::SuspendedCount(), 0);
}

TEST(TrackerPilotWizard, AProgramThatCannotStartAnswers1) {
    QTemporaryDir dir;
    const QByteArray missing = dir.filePath(QStringLiteral("none")).toLocal8Bit();
    EXPECT_EQ(WizardRemoteControl_RunCompensationWizard(missing.constData(), "", "10.0.0.7", 1), 1);
}

} // namespace
