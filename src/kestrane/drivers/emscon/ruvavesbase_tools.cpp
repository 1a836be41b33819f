// The maker's own tools: the Tracker Pilot program found through the
// settings, the tracker released to its wizards and taken back, each
// wizard's result reported, and the server's web application opened in
// the browser.
#include "framework/log.h"
#include "framework/settings.h"
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/core/tkrstatus.h"
#include "kestrane/drivers/common/trackerpilot.h"
#include "kestrane/drivers/emscon/ruvavesbase.h"
#include "kestrane/drivers/emscon/tkropchecksdlg_ruvav_es_9xx.h"
#include "kestrane/trackerdialogs/tkropchecks_emscon_buiortp.h"
#include "ulvo/dlgfontcode.h"
#include "ulvo/ulvolang.h"
#include "vendor/trackerpilot/tpwizardinterface.h"

namespace {

// Part of each box style below, so that a box comes up in front of other windows, whatever its
// icon and buttons.
constexpr UINT kForeground = MB_SETFOREGROUND | MB_TOPMOST;
constexpr UINT kInformationBox = MB_ICONINFORMATION | kForeground;
constexpr UINT kErrorBox = MB_ICONERROR | kForeground;
constexpr UINT kQuestionBox = MB_YESNO | MB_ICONQUESTION | kForeground;
constexpr UINT kStopQuestionBox = MB_YESNO | MB_ICONERROR | kForeground;

constexpr const char* kTrackerPilotKey = "Software\\TrackerPilot";
constexpr const char* kTMacTrackerPilotKey = "SOFTWARE\\TrackerPilotTMac";
// The buffers the paths are read into, in characters with the terminator.
constexpr qsizetype kTrackerPilotPathChars = 260;
constexpr qsizetype kTMacTrackerPilotPathChars = 512;

constexpr int kWizardPassed = 0;
// With this code the cause lies in the library's impediment list, so both wizard runners fetch the
// first entry's code instead of reporting the 8 itself.
constexpr int kWizardImpediment = 8;

// The maker's Tracker Pilot download page; empty until configured.
QString DownloadPage() {
    return AppSettings::GetProfileString(QStringLiteral("TrackerPilot"),
                                         QStringLiteral("DownloadPage"));
}

// Asks whether to download Tracker Pilot and opens the page on Yes.
// Without a caption the box carries the program's name.
void OfferDownload(const char* text, const QString& caption, UINT type) {
    // Read once, so the address shown in the question is the one opened on Yes. It is appended
    // after translation, so the text passed in has to lead up to it, as the callers' "from\n"
    // does.
    const QString page = DownloadPage();
    const QString shown = Tr(text) + page;
    // The type must carry MB_YESNO, as kQuestionBox and kStopQuestionBox do: a box with only an OK
    // button could never return IDYES.
    const int answer =
        caption.isEmpty() ? AfxMessageBox(shown, type) : MessageBox(shown, caption, type);
    if (answer == IDYES)
        OpenAddressInBrowser(page);
}

// An id is unique only together with the check flag: 200 is AT_TwoFaceCheck among the checks and
// AT_AdmCompensation among the compensations. A wrong flag would therefore start a different
// wizard rather than fail.
struct Wizard {
    bool check; // else a compensation wizard
    int id;
    const char* name;
};

constexpr Wizard kTwoFaceCheck{true, 200, "AT_TwoFaceCheck"};
constexpr Wizard kScaleBarCheck{true, 201, "AT_ScaleBarCheck"};
constexpr Wizard kAngleCheck{true, 202, "AT_AngleCheck"};
constexpr Wizard kADMCheck{true, 203, "AT_ADMCheck"};
constexpr Wizard kTipCheck{true, 204, "AT_TipCheck"};
constexpr Wizard kAdmCompensation{false, 200, "AT_AdmCompensation"};
constexpr Wizard kAngleCompensation{false, 201, "AT_AngleCompensation"};
constexpr Wizard kTipCompensation{false, 202, "AT_TipCompensation"};

// RunTMacWizard picks from this table by position, so the order is part of its interface: 0 to 2
// are the checks and 3 to 6 the compensation entries. Index 3, for example, runs compensation id
// 100. New entries belong at the end, or the numbers callers pass change their meaning.
constexpr Wizard kTMacWizards[] = {
    {true, 100, "AT9xx_MeasurementCheck3D"}, {true, 101, "AT9xx_MeasurementCheck6D"},
    {true, 102, "AT9xx_StylusCheck"},        {false, 100, "AT9xx_StylusCompensation"},
    {false, 101, "AT9xx_ShankCompensation"}, {false, 102, "AT9xx_CreateVirtualStylus"},
    {false, 103, "AT9xx_EditVirtualStylus"},
};

int RunWizard(const Wizard& wizard, const QString& path, const QString& address) {
    // Both byte arrays are named locals because the wizard calls take raw pointers from
    // constData(), which have to stay valid until the call returns.
    const QByteArray program = path.toLocal8Bit();
    const QByteArray tracker = address.toLatin1();
    return wizard.check ? WizardRemoteControl_RunCheckWizard(program.constData(), "",
                                                             tracker.constData(), wizard.id)
                        : WizardRemoteControl_RunCompensationWizard(program.constData(), "",
                                                                    tracker.constData(), wizard.id);
}

} // namespace

// ---- Results -------------------------------------------------------------------------------

void RuvavESBase::ReportEsWizardResult(int code, const QString& name, bool quiet) {
    // The result goes out as report data first, so a quiet run still leaves a record. The message
    // box is skipped only if the profile allows it and either quiet is set or the interaction mode
    // is 2; with wizardResultQuietable false, even a quiet call shows the box.
    const QString text = TrackerPilotWizardResultText(code);
    OnReportDataAvailable({UlvoLang.Translate(name), text});
    if (m_profile.wizardResultQuietable && (quiet || GetUserInteractionMode() == 2))
        return;
    // Only code 0 gets the information icon; any other code is shown as an error.
    MessageBox(text + QStringLiteral("\r\n"), name,
               code == kWizardPassed ? kInformationBox : kErrorBox);
}

// ---- AT40x wizards -----------------------------------------------------------------------

namespace {

// An AT40x wizard slot; the AT9xx has none, the AT401 no tip wizards.
void RunAT40xWizard(RuvavESBase& driver, const Wizard& wizard, bool needsTips = false) {
    // A slot the profile doesn't offer returns without a report or a box, before the library is
    // called.
    if (!driver.Profile().hasAT40xWizards || (needsTips && !driver.Profile().hasTipWizards))
        return;
    // Uses the path that TrackerSpecificOpChecks_Cals reads from the settings before it opens the
    // check menu; a new caller has to see to it that trackerPilotPath is filled first.
    const int result = RunWizard(wizard, driver.trackerPilotPath, driver.GetTrackerIP());
    const QString name = QString::fromLatin1(wizard.name);
    if (result == kWizardImpediment)
        driver.ShowTPIErrorDescriptionBox(WizardRemoteControl_GetImpediments()->firstCode, name);
    else
        driver.ReportEsWizardResult(result, name);
}

} // namespace

void RuvavESBase::TPWizardTwoFaceCheck() {
    RunAT40xWizard(*this, kTwoFaceCheck);
}

void RuvavESBase::TPWizardScaleBarCheck() {
    RunAT40xWizard(*this, kScaleBarCheck);
}

void RuvavESBase::TPWizardAngleCheck() {
    RunAT40xWizard(*this, kAngleCheck);
}

void RuvavESBase::TPWizardADMCheck() {
    RunAT40xWizard(*this, kADMCheck);
}

// The true marks a tip wizard, so this slot also needs hasTipWizards in the profile.
void RuvavESBase::TPWizardTipCheck() {
    RunAT40xWizard(*this, kTipCheck, true);
}

void RuvavESBase::TPWizardAdmCompensation() {
    RunAT40xWizard(*this, kAdmCompensation);
}

void RuvavESBase::TPWizardAngleCompensation() {
    RunAT40xWizard(*this, kAngleCompensation);
}

void RuvavESBase::TPWizardTipCompensation() {
    RunAT40xWizard(*this, kTipCompensation, true);
}

// ---- T-Mac wizards (AT9xx) ----------------------------------------------------------------

void RuvavESBase::RunTMacWizard(int which, bool quiet) {
    // Valid indexes are 0 to 6; -1 or 7 returns here without a report. The size is cast to int so
    // that the comparison stays signed.
    if (!m_profile.hasTMacWizards || which < 0 || which >= int(std::size(kTMacWizards)))
        return;
    const Wizard& wizard = kTMacWizards[which];
    // The path must have been filled by FindTMacTrackerPilot, which both routes in this file call
    // before they release the tracker.
    const int result = RunWizard(wizard, tmacTrackerPilotPath, GetTrackerIP());
    const QString name = QString::fromLatin1(wizard.name);
    if (result == kWizardImpediment)
        ShowTPIErrorDescription(WizardRemoteControl_GetImpediments()->firstCode, name, quiet);
    else
        ReportEsWizardResult(result, name, quiet);
}

// Fills tmacTrackerPilotPath and returns true only if the path was found. Otherwise the user may
// be offered the download, and the result is false even after a Yes, so the caller stops and has
// to be started again. missingPathReport is used for a missing value only and gets the page
// address appended, hence its trailing space.
bool RuvavESBase::FindTMacTrackerPilot(const char* missingPathReport) {
    switch (ReadTrackerPilotPath(kTMacTrackerPilotKey, kTMacTrackerPilotPathChars,
                                 tmacTrackerPilotPath)) {
    case TrackerPilotPathRead::noKey:
        OfferDownload("Unable to query registry entry for TMAC Tracker Pilot path.\nPlease insure "
                      "proper installation of current Tracker Pilot, and run it once.\n\nPress yes "
                      "to download it now from\n",
                      QString(), kStopQuestionBox);
        return false;
    case TrackerPilotPathRead::noValue:
        // The report goes out in every interaction mode, while the question below, which waits for
        // an answer, is left out in mode 2.
        OnReportDataAvailable(
            {Tr("TMAC Tracker Pilot Wizard Error"), Tr(missingPathReport) + DownloadPage()});
        if (GetUserInteractionMode() != 2)
            OfferDownload("No registry entry found for TMAC Tracker Pilot path.\nPlease insure "
                          "proper installation of Tracker Pilot, and run it once.\n\nPress yes to "
                          "download it now from\n",
                          QString(), kStopQuestionBox);
        return false;
    case TrackerPilotPathRead::found:
        return true;
    }
    // Reached only by a value outside the three cases, which counts as not found.
    return false;
}

// Runs one T-Mac wizard without the menu: find the program, release the tracker, run, take the
// tracker back. The path is checked first so that a missing Tracker Pilot leaves the tracker
// connected. True means the tracker was released for the run, not that the check passed; the
// outcome goes out through the wizard's report.
bool RuvavESBase::RunAutomatedMfcrChecks_Cals(const int& which) {
    if (!m_profile.hasTMacWizards ||
        !FindTMacTrackerPilot("No registry entry found for TMAC Tracker Pilot path. "
                              "Can download Tracker Pilot from "))
        return false;
    if (!ReleaseForTrackerPilot())
        return false;
    RunTMacWizard(which, true);
    // ReleaseForTrackerPilot cleared this flag, so true here means it was set during the wizard,
    // and the tracker is then not restarted.
    if (!closing) {
        EsGetSystemStatus();
        RestartAfterTMacTrackerPilot();
    }
    return true;
}

// Both T-Mac routes call this before a wizard may use the tracker. If terminating fails, the flags
// below stay as they were and the caller must not go on.
bool RuvavESBase::ReleaseForTrackerPilot() {
    if (!TerminateTracker()) {
        AfxMessageBox(Tr("Could not terminate tracker in order to run Tracker Pilot checks."),
                      MB_ICONERROR);
        return false;
    }
    // Cleared only after the termination, so that a later true can be told apart from a value left
    // from before.
    closing = false;
    GetTkrStatus().started = false;
    return true;
}

// A failed restart is not handed back to the caller: the box is shown and then the program quits.
void RuvavESBase::RestartAfterTMacTrackerPilot() {
    if (RestartTracker())
        return;
    AfxMessageBox(Tr("Could not re-start the tracker after running TMac Tracker Pilot."),
                  MB_ICONERROR);
    QuitProgram();
}

// ---- Check runs ----------------------------------------------------------------------------

bool RuvavESBase::OpenBUIWebApp() {
    const bool opened = OpenAddressInBrowser(
        QStringLiteral("http://%1:8099/emscon/default.aspx").arg(GetTrackerIP()));
    AfxMessageBox(Tr("WARNING: emScon server html applications change\ninternal settings "
                     "in some cases.\n\nYou may need to restart the tracker after running "
                     "the server app FieldChecks,\nCompensations, or after any server "
                     "settings changes performed with the apps."),
                  MB_ICONINFORMATION);
    // The result tells only whether the page was opened; the warning above is shown in either
    // case.
    return opened;
}

// Goes the same way as RunAutomatedMfcrChecks_Cals, but opens a menu in place of the single quiet
// wizard. The tracker stays released for as long as the menu is open.
bool RuvavESBase::RunTMacTrackerPilot() {
    if (!m_profile.hasTMacWizards ||
        !FindTMacTrackerPilot("No registry entry found for TMAC Tracker Pilot path. Can download "
                              "from "))
        return false;
    if (!ReleaseForTrackerPilot())
        return false;
    TkrOpChecksDlg_Ruvav_ES_9xx menu(this);
    DlgFontCode::PreModalWithFont(&menu);
    menu.DoModal();
    // Something that shut the tracker down meanwhile keeps it down.
    if (!closing) {
        // Cleared before the restart, so that an abort or stop requested earlier isn't still
        // pending when the tracker comes back.
        abortFlag = false;
        stopFlag = false;
        RestartAfterTMacTrackerPilot();
    }
    return true;
}

// Chooses the tool by profile and server version. With a web app, version 1.2 is refused, 2.4 goes
// straight to the web application, and 4.0 lets the user choose between it and Tracker Pilot.
// Without one, the AT40x check menu is opened once its program path is found.
bool RuvavESBase::TrackerSpecificOpChecks_Cals() {
    if (m_profile.hasWebApp) {
        if (emsconVersion < 1.5) {
            AfxMessageBox(Tr("The BUI Web App is only supported by emScon versions 1.5 and "
                             "later.\nThe Tracker Pilot Wizard is only supported by emScon "
                             "3.8 and later."),
                          MB_ICONERROR);
            return false;
        }
        if (emsconVersion < 3.8)
            return OpenBUIWebApp();
        TkrOpChecks_emScon_BUIorTP chooser;
        DlgFontCode::PreModalWithFont(&chooser);
        // Cancelling returns false with the tracker untouched, since nothing has been released
        // yet.
        if (chooser.DoModal() != IDOK)
            return false;
        return chooser.choice == 0 ? OpenBUIWebApp() : RunTMacTrackerPilot();
    }
    // This route doesn't release the tracker here; it requires one that is already started.
    if (!GetTkrStatus().started)
        return false;
    // Stores the path in the member that RunAT40xWizard later hands to the library, so it has to
    // come before the menu.
    switch (ReadTrackerPilotPath(kTrackerPilotKey, kTrackerPilotPathChars, trackerPilotPath)) {
    case TrackerPilotPathRead::noKey:
        OfferDownload("No registry entry found for Tracker Pilot path.\nPlease insure proper "
                      "installation of Tracker Pilot for AT401, and run it once.\n\nPress yes to "
                      "download it now from\n",
                      Tr("No Tracker Pilot"), kQuestionBox);
        return false;
    case TrackerPilotPathRead::noValue:
        OfferDownload("Unable to query registry entry for Ruvav Tracker Pilot path.\nPlease insure "
                      "proper installation of current Tracker Pilot for AT401, and run it "
                      "once.\n\nPress yes to download it now from\n",
                      QString(), kStopQuestionBox);
        return false;
    case TrackerPilotPathRead::found:
        break;
    }
    return RunAT40xCheckMenu();
}
