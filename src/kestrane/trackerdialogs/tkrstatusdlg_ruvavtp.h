#pragma once
// "Ruvav Tracker Status" of the TP-Link trackers: the eight indicators of
// the driver's RuvavTPStatus.
#include "kestrane/trackerdialogs/eightindicatorstatusdlg.h"

class TkrStatusDlg_RuvavTP : public EightIndicatorStatusDlg {
    Q_OBJECT

public:
    enum { IDD = 3027 };

    // The driver is not owned and must outlive the dialog.
    explicit TkrStatusDlg_RuvavTP(TrackerLowLevel* driver, QWidget* parent = nullptr);

protected:
    std::optional<Flags> ReadFlags(const TkrStatus& status) const override;
};
