/*
 * Runs the wizard program as a child process, waits for its end and turns the way it ended into a
 * result code. The two run functions differ just in the first argument they pass. Result 8 also
 * fills one shared record, whose address GetImpediments hands out; its content lasts until the
 * next result 8.
 */
#include "vendor/trackerpilot/tpwizardinterface.h"

#include "framework/waits.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace {

constexpr int kPathWrong = 1;
constexpr int kUnexpected = 7;
constexpr int kImpediment = 8;

TPWizardImpediments s_impediments;

int RunWizard(const char* kind, const char* path, const char* address, int wizardId) {
    QProcess program;
    program.setProgram(QString::fromLocal8Bit(path));
    program.setArguments(
        {QString::fromLatin1(kind), QString::number(wizardId), QString::fromLocal8Bit(address)});
    program.setProcessChannelMode(QProcess::SeparateChannels);
    // With the null device as input, a program that reads its standard input gets end of file
    // instead of waiting for text.
    program.setStandardInputFile(QProcess::nullDevice());
    program.start();
    // The wizard runs as long as the operator works in it; a step on a fiber
    // suspends meanwhile rather than hold another's wait.
    WaitUntil(
        kNoLimitSeconds, [&program] { return program.state() == QProcess::NotRunning; }, nullptr);
    // A program that failed to start is also NotRunning, so the wait ends for it too. This check
    // has to come before the exit status, which means nothing without a run.
    if (program.error() == QProcess::FailedToStart)
        return kPathWrong;
    // After a crash the exit code is not meaningful, so a fixed code stands in for it.
    if (program.exitStatus() != QProcess::NormalExit)
        return kUnexpected;
    const int result = program.exitCode();
    if (result == kImpediment) {
        const QByteArray firstLine = program.readAllStandardOutput().split('\n').value(0);
        s_impediments.firstCode = firstLine.trimmed().toInt();
    }
    return result;
}

} // namespace

int WizardRemoteControl_RunCheckWizard(const char* trackerPilotPath, const char*,
                                       const char* trackerAddress, int wizardId) {
    return RunWizard("check", trackerPilotPath, trackerAddress, wizardId);
}

int WizardRemoteControl_RunCompensationWizard(const char* trackerPilotPath, const char*,
                                              const char* trackerAddress, int wizardId) {
    return RunWizard("compensation", trackerPilotPath, trackerAddress, wizardId);
}

const TPWizardImpediments* WizardRemoteControl_GetImpediments() {
    return &s_impediments;
}
