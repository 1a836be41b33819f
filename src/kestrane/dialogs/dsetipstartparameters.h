#pragma once
// Start parameters of a network tracker: its address, whether to connect and
// initialise, and, where the driver offers them, level compensation and the
// AT402 discovery.
#include "framework/ui/dialog.h"
#include "kestrane/base/ipaddressfield.h"

class DSetIPStartParameters : public Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = 3001;
    static constexpr int IDC_CONNECT = 3003;
    static constexpr int IDC_ADDRESS = 3004;
    static constexpr int IDC_INITIALIZE = 3006;
    static constexpr int IDC_PING = 3236;
    static constexpr int IDC_INCLINATION = 3278;
    static constexpr int IDC_DISCOVER = 3347;
    static constexpr int IDC_TRACKER_LIST = 3348;
    static constexpr int IDC_ADDRESS_LABEL = 3375;

    // The switches show the optional controls.
    DSetIPStartParameters(const QString& caption, bool showInclination, bool showInitialize,
                          bool showDiscover, QWidget* parent = nullptr);

    IPAddressField address;
    bool connect = true;
    bool initialize = true;
    bool inclinationOn = false;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;

private:
    void ApplyConnectEnabling();
    void OnDiscover();
    void ApplyListSelection();
    void OnPing();

    bool m_showInclination;
    bool m_showInitialize;
    bool m_showDiscover;
    bool m_listVisible = false;
};
