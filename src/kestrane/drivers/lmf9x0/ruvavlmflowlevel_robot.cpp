// The I/O Control Box of the AT960/930 and the robot cell behind it: the box
// connected and let go, its channels found by name, and the hand-shake that
// starts a robot move and waits for the robot to reach its position.
#include "framework/clock.h"
#include "framework/waits.h"
#include "kestrane/drivers/lmf9x0/ruvavlmflowlevel.h"
#include "ulvo/stringhelper.h"
#include "ulvo/ulvolang.h"

using namespace lmf;

namespace {

const QString kRobotGo = QStringLiteral("Robot Go");
const QString kRobotProgramActive = QStringLiteral("Robot Program Active");
const QString kRobotPositionReached = QStringLiteral("Robot Position Reached");

// The robot's channels are read in steps of half a second; a time-out of 0
// or less waits two hours.
constexpr double kRobotStepSeconds = 0.5;
constexpr double kLongestRobotWaitSeconds = 7200.0;

constexpr const char* kPositionReachedMissing =
    "Could not retrieve Robot Position Reached command. Can't Set RobotGo";

bool IsOn(VARIANT_BOOL state) {
    return state == VARIANT_TRUE;
}

} // namespace

bool RuvavLMFLowLevel::ConnectLMFIO(const QString& address) {
    return Unguarded("ConnectLMFIO", [&] {
        if (ioBoxConnected) {
            OnReportDataAvailable({Tr("ConnectLMFIO called with active I/O Control Box "
                                      "connection. Already connected.")});
            return true;
        }
        ioBox = CreateIoConnector()->Connect(address, 0);
        if (!ioBox) {
            OnReportDataAvailable({Tr("Failed to connect to I/O Control Box")});
            return false;
        }
        ioBoxConnected = true;
        const QString name = ioBox->Name();
        const QString serial = ioBox->SerialNumber();
        OnReportDataAvailable({QStringLiteral("Digital I/O Control Box Connected"),
                               QString::asprintf("Name, '%s', Serial Number '%s'",
                                                 qUtf8Printable(name), qUtf8Printable(serial)),
                               IsOn(ioBox->IsCompatibleWithInstalledFirmware())
                                   ? QStringLiteral("IS compatible with Installed Firmware")
                                   : QStringLiteral("NOT compatible with Installed Firmware!")});
        return true;
    });
}

bool RuvavLMFLowLevel::DisconnectLMFIO() {
    return Unguarded("DisconnectLMFIO", [this] {
        if (ioBox && ioBoxConnected) {
            if (ioBox->Disconnect() != S_OK)
                return false;
        }
        ioBoxConnected = false;
        return true;
    });
}

int RuvavLMFLowLevel::FindIoChannel(const QString& name) {
    if (!ioBox)
        return -1;
    const LmfPtr<LmfIoChannels> channels = ioBox->Channels();
    for (int index = 0; index < channels->Count(); ++index) {
        if (StringHelper::NameCompare(channels->Item(index)->Name(), name) != 0)
            return index;
    }
    return -1;
}

LmfPtr<LmfIoChannel> RuvavLMFLowLevel::IoChannel(const QString& name, const char* missingText) {
    const int index = FindIoChannel(name);
    if (index < 0) {
        OnReportDataAvailable({Tr(missingText)});
        return nullptr;
    }
    return ioBox->Channels()->Item(index);
}

bool RuvavLMFLowLevel::IsRobotProgActive() {
    return Unguarded("IsRobotProgActive", [this] {
        if (!ioBox) {
            OnReportDataAvailable(
                {Tr("No I/O Control Box connection. Can't Query Robot Program Active")});
            return false;
        }
        const LmfPtr<LmfIoChannel> channel =
            IoChannel(kRobotProgramActive,
                      "Could not retrieve Robot Program Active command. Can't Set RobotGo");
        return channel && IsOn(channel.Query<LmfDigitalInput>()->State());
    });
}

bool RuvavLMFLowLevel::SendRobotGo(double timeOutSeconds) {
    return Unguarded("SendRobotGo", [&] {
        stopFlag = false;
        if (!ioBox) {
            OnReportDataAvailable({Tr("No I/O Control Box connection. Can't Set RobotGo")});
            return false;
        }
        const LmfPtr<LmfIoChannel> channel =
            IoChannel(kRobotGo, "Could not retrieve Robot Go command. Can't Set RobotGo");
        if (!channel)
            return false;
        const LmfPtr<LmfDigitalOutput> go = channel.Query<LmfDigitalOutput>();
        go->SetState(VARIANT_TRUE);
        // From here on a failure lowers Robot Go first, so the robot never
        // starts a move the host was told had failed.
        bool started = false;
        try {
            if (!IsOn(go->State())) {
                go->SetState(VARIANT_FALSE);
                OnReportDataAvailable({Tr("Set RobotGo TRUE failed.")});
                return false;
            }
            started = WaitForRobotMoveStart(timeOutSeconds);
        } catch (...) {
            go->SetState(VARIANT_FALSE);
            throw;
        }
        go->SetState(VARIANT_FALSE);
        return started && !IsOn(go->State());
    });
}

bool RuvavLMFLowLevel::WaitForRobotMoveStart(double timeOutSeconds) {
    if (!ioBox) {
        OnReportDataAvailable(
            {Tr("No I/O Control Box connection. Can't Wait for Robot Move Start")});
        return false;
    }
    return WaitForRobotPosition(
        false, timeOutSeconds, kPositionReachedMissing,
        "Wait for Robot Move start (RobotPosReached false) command timed out after %f seconds.");
}

bool RuvavLMFLowLevel::WaitForRobotPosReached(double timeOutSeconds) {
    return Unguarded("WaitForRobotPosReached", [&] {
        stopFlag = false;
        if (!ioBox) {
            OnReportDataAvailable(
                {Tr("No I/O Control Box connection. Can't Query Robot Position Reached")});
            return false;
        }
        return WaitForRobotPosition(true, timeOutSeconds, kPositionReachedMissing,
                                    "WaitForRobotPosReached command timed out after %f seconds.");
    });
}

bool RuvavLMFLowLevel::WaitForRobotPosition(bool reached, double timeOutSeconds,
                                            const char* missingText, const char* timedOutFormat) {
    const LmfPtr<LmfIoChannel> channel = IoChannel(kRobotPositionReached, missingText);
    if (!channel)
        return false;
    const LmfPtr<LmfPositionReachedInput> input = channel.Query<LmfPositionReachedInput>();
    const double limit = timeOutSeconds > 0.0 ? timeOutSeconds : kLongestRobotWaitSeconds;
    const quint32 start = Clock::GetTickCount();
    for (;;) {
        WaitUntil(
            kRobotStepSeconds, [] { return false; }, &stopFlag);
        if (stopFlag)
            return false;
        if (IsOn(input->State()) == reached)
            return true;
        if (double(quint32(Clock::GetTickCount() - start)) / 1000.0 >= limit) {
            OnReportDataAvailable({QString::asprintf(timedOutFormat, limit)});
            return false;
        }
    }
}
