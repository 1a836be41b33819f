/*
 * Runs the Tracker Pilot wizards as an external program against the driver's tracker address and
 * turns their result codes into host reports and message boxes. A check run first finds the
 * program's path, then lets the tracker go, runs the caller's menu, whose buttons can start
 * wizards, and starts the tracker again. Single wizards pass through the guarded runner, which
 * wraps the plain one, and the plain one sends its result either to the caller's impediment
 * handler or to the common report.
 */
#include "kestrane/drivers/lmfcommon/lmftrackerpilot.h"

#include "framework/ui/messagebox.h"
#include "framework/ui/quitmessage.h"
#include "kestrane/core/tkrstatus.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/drivers/common/trackerpilot.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "ulvo/ulvolang.h"
#include "vendor/trackerpilot/tpwizardinterface.h"

#include <QByteArray>

namespace {

constexpr UINT kForeground = MB_SETFOREGROUND | MB_TOPMOST;
constexpr UINT kInformationBox = MB_ICONINFORMATION | kForeground;
constexpr UINT kErrorBox = MB_ICONERROR | kForeground;
constexpr int kWizardPassed = 0;
constexpr int kWizardImpediment = 8;
// The path is read into 1,024 bytes of two-byte characters.
constexpr qsizetype kPathChars = 512;

// The text is translated with its %s still in place, so the lookup does not depend on the address.
// The text and its translations must therefore hold exactly one %s.
QString WithAddress(const char* text, const QString& address) {
    return QString::asprintf(qUtf8Printable(Tr(text)), qUtf8Printable(address));
}

// The tracker's own page, as the questions name it.
void OpenTrackerPage(const QString& address) {
    OpenAddressInBrowser(QStringLiteral("http://") + address);
}

} // namespace

void ReportWizardResult(TrackerLowLevel& driver, int result, const QString& name, bool quiet) {
    const QString text = TrackerPilotWizardResultText(result);
    // The host gets the name and the text in every case; quiet and the mode without an operator
    // hold back the box alone.
    driver.OnReportDataAvailable({name, text});
    if (quiet || driver.GetUserInteractionMode() == 2)
        return;
    MessageBox(text + QStringLiteral("\r\n"), name,
               result == kWizardPassed ? kInformationBox : kErrorBox);
}

void RunLmfWizard(TrackerLowLevel& driver, const LmfWizard& wizard, const QString& path, bool quiet,
                  const std::function<void(int, const QString&, bool)>& showImpediment) {
    // The byte arrays are named so that they outlive the wizard call, which is given bare pointers
    // into them.
    const QByteArray program = path.toLocal8Bit();
    const QByteArray address = driver.GetTrackerIP().toLocal8Bit();
    // The kind selects the entry point as well as the meaning of the number: 200 starts the
    // two-face check through the first call and the ADM compensation through the second.
    const int result = wizard.check
                           ? WizardRemoteControl_RunCheckWizard(program.constData(), "",
                                                                address.constData(), wizard.number)
                           : WizardRemoteControl_RunCompensationWizard(
                                 program.constData(), "", address.constData(), wizard.number);
    const QString name = QString::fromLatin1(wizard.name);
    // An impediment is not a plain failure: its reason is in a separate list, of which the first
    // code is passed on. The name and quiet go along, so the handler can report in the same way as
    // ReportWizardResult.
    if (result == kWizardImpediment)
        showImpediment(WizardRemoteControl_GetImpediments()->firstCode, name, quiet);
    else
        ReportWizardResult(driver, result, name, quiet);
}

void RunGuardedLmfWizard(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker,
                         const LmfWizard& wizard, const QString& path, bool quiet,
                         const std::function<void(int, const QString&, bool)>& showImpediment) {
    // The guard sets what RunGuarded does with a failure inside the wizard call: an automation
    // error is reported and shown in a box, another one is handled with the general texts.
    // AtHandlerBoundary lies around it as the outer layer, under the wizard's name.
    LmfGuard guard;
    guard.comError = LmfGuard::OnComError::Report;
    guard.comErrorBox = true;
    guard.other = LmfGuard::OnOther::General;
    guard.texts = {"Exception when trying to run TrackerPilot WizardRemoteControl",
                   "WizardRemoteControl Failed"};
    AtHandlerBoundary(QString::fromLatin1(wizard.name), [&] {
        RunGuarded(driver, tracker, guard,
                   [&] { RunLmfWizard(driver, wizard, path, quiet, showImpediment); });
    });
}

bool ReadLmfTrackerPilotPath(TrackerLowLevel& driver, const char* key, QString& path) {
    const QString address = driver.GetTrackerIP();
    // Both missing cases give false whatever the operator answers: opening the page starts a
    // download at best, so there is still no path to go on with.
    switch (ReadTrackerPilotPath(key, kPathChars, path)) {
    case TrackerPilotPathRead::noKey:
        if (AfxMessageBox(WithAddress("Unable to query registry entry for Tracker Pilot "
                                      "path.\nPlease insure proper installation of current Tracker "
                                      "Pilot, and run it once.\n\nPress yes to download it now "
                                      "from\nhttp://%s",
                                      address),
                          MB_YESNO | MB_ICONERROR) == IDYES)
            OpenTrackerPage(address);
        return false;
    case TrackerPilotPathRead::noValue:
        // The host's report comes before the question and does not depend on it, so a run without
        // an operator still leaves a trace of why no wizard started.
        driver.OnReportDataAvailable(
            {Tr("Tracker Pilot Wizard Error"),
             WithAddress("No registry entry found for Tracker Pilot path. Can download from "
                         "http://%s",
                         address)});
        if (driver.GetUserInteractionMode() != 2 &&
            MessageBox(WithAddress("No registry entry found for Tracker Pilot path.\nPlease "
                                   "insure proper installation of Tracker Pilot, and run it "
                                   "once.\n\nPress yes to download it now from\nhttp://%s",
                                   address),
                       Tr("Tracker Pilot Wizard Error"),
                       MB_YESNO | MB_ICONQUESTION | kForeground) == IDYES)
            OpenTrackerPage(address);
        return false;
    case TrackerPilotPathRead::found:
        break;
    }
    return true;
}

bool RunLmfTrackerPilotChecks(TrackerLowLevel& driver, const char* key, QString& path,
                              const std::function<void()>& runMenu) {
    // The path is read while the tracker is still running, so a missing program costs no
    // shut-down. It is also filled before runMenu, which takes no arguments, so the caller's menu
    // can use it.
    if (!ReadLmfTrackerPilotPath(driver, key, path))
        return false;
    if (!driver.TerminateTracker()) {
        AfxMessageBox(Tr("Could not terminate tracker in order to run Tracker Pilot checks."),
                      MB_ICONERROR);
        return false;
    }
    driver.GetTkrStatus().started = false;
    // The tracker is restarted as soon as this returns, so runMenu must not return before the menu
    // is closed and its wizards are done.
    runMenu();
    // A stop or abort raised during the shut-down or the menu must not carry over into the
    // restart: a wait such as WaitForLmfLaser gives up when it finds stopFlag set.
    driver.stopFlag = false;
    driver.abortFlag = false;
    if (!driver.RestartTracker()) {
        AfxMessageBox(Tr("Could not re-start the tracker after running Tracker Pilot."),
                      MB_ICONERROR);
        // This only queues the end of the program, and the function still returns true. True
        // therefore says that the menu was run, not that the tracker is up again.
        PostQuitMessage(0);
    }
    return true;
}
