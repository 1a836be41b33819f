#pragma once
// "Ruvav Tracker Status" of the emScon trackers: the eight indicators of
// the driver's RuvavESStatus, and "Initialize", which initialises the
// tracker again.
#include "kestrane/trackerdialogs/eightindicatorstatusdlg.h"

class TkrStatusDlg_RuvavES : public EightIndicatorStatusDlg {
    Q_OBJECT

public:
    enum { IDD = 1032 };
    enum { IDC_INITIALIZE = 3267 };

    // The driver is not owned and must outlive the dialog.
    explicit TkrStatusDlg_RuvavES(TrackerLowLevel* driver, QWidget* parent = nullptr);

protected:
    std::optional<Flags> ReadFlags(const TkrStatus& status) const override;

private:
    void OnInitialize();
};
