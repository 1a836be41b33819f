#pragma once
// "emScon Check/Compensate": whether the server's web application or
// Tracker Pilot checks and compensates the tracker.
#include "framework/ui/dialog.h"

class TkrOpChecks_emScon_BUIorTP : public Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = 3290;
    static constexpr int IDC_BUI_WEB_APP = 3103;
    static constexpr int IDC_TRACKER_PILOT = 3303;

    explicit TkrOpChecks_emScon_BUIorTP(QWidget* parent = nullptr);

    int choice = 0; // 0 the web application, 1 Tracker Pilot

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
};
