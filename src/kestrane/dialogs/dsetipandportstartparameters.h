#pragma once
// Start parameters of a total station: a serial port, or TCP/IP with an address.
#include "framework/ui/dialog.h"
#include "kestrane/base/ipaddressfield.h"

class DSetIPAndPortStartParameters : public Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = 3415;
    static constexpr int IDC_PORT_LIST = 1005;
    static constexpr int IDC_CONNECT = 3003;
    static constexpr int IDC_ADDRESS = 3004;
    static constexpr int IDC_PING = 3236;
    static constexpr int IDC_ADDRESS_LABEL = 3452;

    explicit DSetIPAndPortStartParameters(const QString& caption, QWidget* parent = nullptr);

    IPAddressField address;
    bool connect = true;
    int selectedPort = 0; // a port number, or 1212 for TCP/IP; -1 when none was chosen
    bool offerTCPIP = true;
    int tcpIndex = -1; // list index of the "TCP" entry

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;

private:
    void ApplyEnabling();
    void OnPing();
};
