/*
 * Keeps eight yes/no indicator pairs in step with the driver's status record while the dialog is
 * open. A timer tick asks the driver to refresh the record, the derived class turns it into flags
 * through ReadFlags(), and each flag sets the pair in the row of the same index. Derived classes
 * can build those flags with FlagsOf(), which fixes their order.
 */
#include "kestrane/trackerdialogs/eightindicatorstatusdlg.h"

#include "kestrane/core/tkrstatus.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/dialogs/trackerdialoglook.h"
#include "kestrane/trackerdialogs/statusindicators.h"

#include <QStringList>

namespace {

struct Row {
    const char* label;
    int yesId;
    int noId;
};

using Dlg = EightIndicatorStatusDlg;

// The order is tied to the flags that FlagsOf() returns: entry i shows flag i. A row moved or
// added here needs the same change there and in the size of Flags.
constexpr Row kRows[] = {
    {"Tracker Initialized", Dlg::IDC_INITIALIZED_YES, Dlg::IDC_INITIALIZED_NO},
    {"Calibration Set", Dlg::IDC_CALIBRATION_YES, Dlg::IDC_CALIBRATION_NO},
    {"Tracking", Dlg::IDC_TRACKING_YES, Dlg::IDC_TRACKING_NO},
    {"Laser Ready", Dlg::IDC_LASER_YES, Dlg::IDC_LASER_NO},
    {"Reflector Found", Dlg::IDC_REFLECTOR_YES, Dlg::IDC_REFLECTOR_NO},
    {"Interferometer Locked", Dlg::IDC_INTERFEROMETER_YES, Dlg::IDC_INTERFEROMETER_NO},
    {"Motors On", Dlg::IDC_MOTORS_YES, Dlg::IDC_MOTORS_NO},
    {"Encoders OK", Dlg::IDC_ENCODERS_YES, Dlg::IDC_ENCODERS_NO}};

} // namespace

EightIndicatorStatusDlg::EightIndicatorStatusDlg(int idd, const QString& persistKey,
                                                 TrackerLowLevel* driver, QWidget* parent)
    : Dialog(idd, parent), m_driver(driver), m_timer([this] { OnTimer(kUpdateTimer); }) {
    SetPersistKey(persistKey);
    SetWindowText(QStringLiteral("Ruvav Tracker Status"));
    int row = 0;
    for (const Row& indicator : kRows)
        StatusIndicators::AddPair(*this, row++, QString::fromLatin1(indicator.label),
                                  indicator.yesId, indicator.noId);
}

bool EightIndicatorStatusDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    ApplyTrackerDialogLook(*this, TrackerDialogLook{true, true, false});
    // Started here and not in the constructor, where the derived class's ReadFlags() could not be
    // called yet.
    m_timer.Start(kUpdatePeriodMs);
    return true;
}

void EightIndicatorStatusDlg::done(int result) {
    // The timer stops before the base class ends the dialog, so no tick refreshes a window that is
    // closing.
    m_timer.Stop();
    Dialog::done(result);
}

EightIndicatorStatusDlg::Flags EightIndicatorStatusDlg::FlagsOf(const TkrStatus& status,
                                                                bool calibrationSet,
                                                                bool reflectorFound,
                                                                bool encodersOK) {
    // The interferometer counts as locked when the distance is valid and the tracker is tracking;
    // a valid distance without tracking shows No.
    return {status.started,       calibrationSet, status.tracking,
            status.laserWarmedUp, reflectorFound, status.validDistance && status.tracking,
            status.motorsOn,      encodersOK};
}

void EightIndicatorStatusDlg::OnTimer(UINT_PTR id) {
    // The record must be refreshed before it is read. If that fails, the indicators keep their
    // last state until a later tick succeeds.
    if (id != kUpdateTimer || !m_driver || !m_driver->UpdateTkrStatus())
        return;
    // A record of another kind gives no flags and leaves the indicators as they are, but the
    // status call below still runs.
    if (const std::optional<Flags> flags = ReadFlags(m_driver->GetTkrStatus())) {
        for (size_t i = 0; i < flags->size(); ++i)
            StatusIndicators::ShowPair(*this, kRows[i].yesId, kRows[i].noId, (*flags)[i]);
    }
    // The window shows the record only; the driver's report lines go unused.
    QStringList lines;
    m_driver->GetStatus(lines, false);
}
