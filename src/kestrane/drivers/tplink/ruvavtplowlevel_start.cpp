// Booting, calibrating and initialising the controller through the start
// tool, and the manufacturer reflectors of the tracker's database.
#include "framework/ui/dialog.h"
#include "framework/waits.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/drivers/tplink/cststarttracker.h"
#include "kestrane/drivers/tplink/druvavtprefdefs.h"
#include "kestrane/drivers/tplink/druvavtpstart.h"
#include "kestrane/drivers/tplink/ruvavtplowlevel.h"
#include "kestrane/drivers/tplink/tprecord.h"
#include "ulvo/stringhelper.h"

#include <QScopeGuard>
#include <algorithm>

namespace {

constexpr int kProgressRange = 30;
constexpr double kTransferPauseSeconds = 3.0;
constexpr double kInitialisePauseSeconds = 5.0;
constexpr int kInitialiseSteps = 7;
constexpr double kLastPauseSeconds = 1.5;

} // namespace

// The path is built on the first call and then kept, so a later change of the working directory
// has no effect. No separator is put in, so GetWorkingDirectory must end with one for the file to
// lie inside that directory.
QString RuvavTPLowLevel::StartSettingsPath() {
    if (startSettingsPath.isEmpty())
        startSettingsPath = QStringLiteral("%1TPStartSettings.bin").arg(GetWorkingDirectory());
    return startSettingsPath;
}

// Returns true only when boot, calibration and initialisation have all succeeded; a cancelled
// dialog or a failed step returns false at once. The fixed pauses alone take 48.5 seconds: twice 6
// for the transfers, 35 for the initialisation and 1.5 at the end.
bool RuvavTPLowLevel::InitTracker() {
    const QString settingsPath = StartSettingsPath();
    startTool->LoadSettings(settingsPath);
    DRuvavTPStart dialog;
    dialog.mdbPath = startTool->mdbPath;
    dialog.pgmPath = startTool->pgmPath;
    if (dialog.DoModal() != IDOK)
        return false;
    startTool->mdbPath = dialog.mdbPath;
    startTool->pgmPath = dialog.pgmPath;
    if (!startTool->Open())
        return false;
    // The tool's session ends with the initialisation, however it ends. The
    // driver's start resets the adapter the two may share, which drops the
    // tool's session and frees its number for another: a session kept past
    // the initialisation would leave the next one sending on a number that
    // is no longer the tool's.
    const auto endToolSession = qScopeGuard([this] { startTool->HangUp(); });
    SetBufferText(QString());
    SetBufferProgress(1, kProgressRange);
    if (tpStatus.started) {
        // A controller that is already started is reset first, and measuring is barred before the
        // command goes out.
        readyToMeasure = false;
        // Raised before the send, so that a quick reply cannot be overwritten by it. A failed send
        // lowers it again, since there is then nothing to wait for.
        waitCommand = true;
        if (SendRecord(TPRecord("C_RESET")) != NetBios::rcSuccess)
            waitCommand = false;
        else
            WaitForProcessDoneOrUserStop(
                &waitCommand, QStringLiteral("ResetTP"),
                QStringLiteral("Resetting TP...\nTracker will go to Park position when done."),
                QString(), false);
        UpdateTkrStatus();
    }
    // Each transfer is followed by two pauses that move the progress on.
    const auto pauses = [this](int firstProgress) {
        Delay(kTransferPauseSeconds, 1);
        SetBufferProgress(firstProgress, kProgressRange);
        Delay(kTransferPauseSeconds, 1);
        SetBufferProgress(firstProgress + 2, kProgressRange);
    };
    SetStatusText(QStringLiteral("Please wait...\n  Sending PGM Data"));
    if (!startTool->Boot())
        return false;
    pauses(3);
    // If the session cannot be taken up again after the boot, a new one is opened for the
    // calibration.
    if (!startTool->Reconnect())
        startTool->Open();
    SetStatusText(QStringLiteral("Please wait...\n  Sending MDB Data"));
    if (!startTool->SendCalibration())
        return false;
    pauses(7);
    SetStatusText(QStringLiteral("Please wait...\n  Initializing Tracker"));
    if (!startTool->Initialize())
        return false;
    for (int step = 1; step <= kInitialiseSteps; ++step) {
        Delay(kInitialisePauseSeconds, 1);
        // Goes from 12 at step 1 to 30 at step 7, which is the full range, so kInitialiseSteps and
        // kProgressRange have to change together.
        SetBufferProgress(9 + 3 * step, kProgressRange);
    }
    Delay(kLastPauseSeconds, 1);
    // Saved only after complete success: a failed start leaves the settings file as it was, and
    // the next start reads the old paths back from it.
    startTool->SaveSettings(settingsPath);
    return true;
}

// False means that the dialog was not confirmed; the reflector definitions are then still
// untouched.
bool RuvavTPLowLevel::ReloadMfcrReflectorsAndProbes(bool report) {
    QStringList formerNames;
    // The names and the active reflector must be noted before ClearMfcrDefs, because the steps
    // after the reload compare against them.
    reflectors->GetMfcrDefNames(formerNames);
    const QString formerActive = reflectors->GetActiveReflectorName();
    startTool->LoadSettings(StartSettingsPath());
    DRuvavTPRefDefs dialog;
    dialog.mdbPath = startTool->mdbPath;
    if (dialog.DoModal() != IDOK)
        return false;
    reflectors->ClearMfcrDefs();
    for (Reflector& reflector : dialog.accurateReflectors)
        ReportReflectorAdded(reflector);
    startTool->SaveSettings(StartSettingsPath());

    QStringList currentNames;
    // Read back from the wrapper, not from the dialog, so that the comparison sees what is
    // registered now.
    reflectors->GetMfcrDefNames(currentNames);
    QStringList gone;
    for (const QString& name : formerNames) {
        const bool kept =
            std::any_of(currentNames.cbegin(), currentNames.cend(), [&](const QString& current) {
                return StringHelper::NameCompare(name, current) != 0;
            });
        if (!kept)
            gone.append(name);
    }
    Reflector found;
    QString fallback;
    // The former active reflector is chosen again if its name can still be found. Otherwise one
    // with both CCR and 1.5 in its name takes its place; if there is none, no active reflector is
    // set here.
    if (!formerActive.isEmpty() && reflectors->GetReflector(formerActive, found))
        reflectors->SetActiveReflectorByName(formerActive);
    else if (reflectors->FindReflectorWithStringsInName(QStringLiteral("CCR"),
                                                        QStringLiteral("1.5"), fallback))
        reflectors->SetActiveReflectorByName(fallback);
    if (report)
        OnMfcrRetrosReloaded(gone);
    return true;
}
