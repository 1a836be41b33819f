#pragma once
// Start parameters of a tracker on the NetBIOS session layer: the tracker's
// adapter number and the computer's, or an automatic connection.
#include "framework/ui/dialog.h"

class DSetNBStartParameters : public Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = 3017;
    static constexpr int IDC_PC_LANA = 3001;
    static constexpr int IDC_TRACKER_LANA = 3002;
    static constexpr int IDC_CONNECT = 3003;
    static constexpr int IDC_INITIALIZE = 3006;
    static constexpr int IDC_USE_PC_LANA = 3060;
    static constexpr int IDC_AUTO_CONNECT = 3061;

    explicit DSetNBStartParameters(const QString& caption, QWidget* parent = nullptr);

    int trackerLana = 1;
    int PCLana = 0;
    int usePCLana = 0;
    int choice = 0; // 0 "Use PC Lana", 1 "Auto-Connect from PC"
    bool connect = true;
    bool initialize = false;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;

private:
    void ApplyEnabling();
};
