#include "kestrane/process/driveno.h"

#include "framework/waits.h"
#include "kestrane/base/units.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/process/dprog.h"
#include "kestrane/process/nowindowsmessenger.h"
#include "ulvo/ulvolang.h"

namespace {

QString ModeText(const DriveInstructions& drive) {
    QString text;
    if (drive.admSearch && drive.searchAroundCurrentDirection)
        text = Tr("Performing ADM Search");
    else if (drive.admSearch)
        text = Tr("Performing ADM Drive/Search");
    else if (!drive.ifmLock)
        text = Tr("Performing Point - No Lock") +
               (drive.pointAtOption ? Tr(" - Camera View") : QString());
    else if (drive.waitForTarget)
        text = Tr("Performing Point and Lock - Wait for Target");
    else
        text = Tr("Performing Point and Lock - No Wait");
    if (!drive.target.name.isEmpty())
        text += QString::asprintf(" - %s", qUtf8Printable(drive.target.name));
    return text;
}

QString SearchText(const QString& first, double firstValue, const QString& second,
                   double secondValue, const QString& unit) {
    return QString::asprintf("%s %f %s\n%s %f %s", qUtf8Printable(first), firstValue,
                             qUtf8Printable(unit), qUtf8Printable(second), secondValue,
                             qUtf8Printable(unit));
}

} // namespace

NotificationObject* DriveNO::MakeNewCopy() const {
    NotificationObject* copy = new DriveNO;
    *copy = *this;
    return copy;
}

void DriveNO::InitDialog() {
    if (!m_dialog)
        return;
    SetTitle(Tr("Tracker Drive"));
    m_dialog->StartBusyIndicator();
    m_dialog->ShowItem(IDOK, false);
    SetPromptText(ModeText(m_driveInstructions));
    if (!m_driveInstructions.admSearch)
        return;
    TrackerLowLevel* driver = m_owner ? m_owner->GetDriver() : nullptr;
    if (driver && driver->IsTotalStation()) {
        // A total station's fields hold the horizontal and vertical search
        // windows, already in the angle unit.
        DriverSetStatusText(SearchText(Tr("Hz Search ="), m_driveInstructions.seedDistance,
                                       Tr("V Search ="), m_driveInstructions.searchRadius,
                                       Units::AngUnitNames[0]));
    } else {
        const double metresPerUnit = Units::MetersPerUnit(Units::distunit);
        DriverSetStatusText(
            SearchText(Tr("Search Radius ="), m_driveInstructions.searchRadius / metresPerUnit,
                       Tr("Seed Distance ="), m_driveInstructions.seedDistance / metresPerUnit,
                       Units::DistUnitName(Units::distunit)));
    }
}

bool DriveNO::Start() {
    TrackerLowLevel* driver = m_owner ? m_owner->GetDriver() : nullptr;
    if (!driver)
        return Finish(false);
    driver->ResetMeasurementState();
    const DriveInstructions& drive = m_driveInstructions;
    bool ok = false;
    if (drive.admSearch && drive.searchAroundCurrentDirection)
        ok = driver->ADMSearchLock(drive.searchRadius, drive.seedDistance, drive.timeOut);
    else if (drive.admSearch)
        ok = driver->ADMGoToSearchLock(drive.target, drive.searchRadius, drive.timeOut,
                                       drive.waitForTarget);
    else if (drive.serviceRunningProcess)
        ok = driver->ServiceActiveProcess();
    else if (!drive.ifmLock)
        ok = driver->PointAt(drive.target, drive.pointAtOption);
    else if (drive.waitForTarget)
        ok = driver->IFMGoToWaitLock(drive.target);
    else
        ok = driver->IFMGoToLock(drive.target);
    return Finish(ok);
}

bool DriveNO::PauseProcessAndWaitForStable() {
    if (!m_dialog || !Driver())
        return false;
    ShowPaused();

    Driver()->stopFlag = false;
    SetStatusText(Tr("Waiting for Stable Condition..."));
    if (m_processor)
        m_processor->OnWaitingForStable();
    if (m_dialog)
        m_dialog->SetStatusWaitForStable();

    // The operator's Done or Abort stays as the dialog set it, and the driver
    // hears nothing more from this wait.
    TrackerLowLevel* driver = nullptr;
    do {
        if (!WaitPass(0.1))
            return false;
        driver = Driver();
    } while (driver && !driver->IsPositionStable(m_stableTime, m_stableDistance));
    if (!driver)
        return Finish(false);
    if (!m_dialog)
        return false;
    SetStatusText(QString());
    m_messenger->PostMessage(NOWindowsMessenger::kContinueMessage);
    return true;
}
