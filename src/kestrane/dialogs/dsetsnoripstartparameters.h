#pragma once
// Start parameters of an LMF tracker: reached by its serial number or by its
// address, with the trackers the driver discovered offered for choice.
#include "framework/ui/dialog.h"
#include "kestrane/base/ipaddressfield.h"

#include <QStringList>

class DSetSNorIPStartParameters : public Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = 3398;
    static constexpr int IDC_CONNECT = 3003;
    static constexpr int IDC_ADDRESS = 3004;
    static constexpr int IDC_INITIALIZE = 3006;
    static constexpr int IDC_PING = 3236;
    static constexpr int IDC_DISCOVER = 3347;
    static constexpr int IDC_TRACKER_LIST = 3348;
    static constexpr int IDC_SERIAL_MODE = 3393;
    static constexpr int IDC_ADDRESS_MODE = 3396;
    static constexpr int IDC_SERIAL_NUMBER = 3397;

    DSetSNorIPStartParameters(const QString& caption, bool showDiscover, QWidget* parent = nullptr);

    QString serialNumber;
    int useSerialNumber = 0; // 0 address mode, 1 serial-number mode
    IPAddressField address;
    bool connect = true;
    bool initialize = true;
    QStringList discoveredTrackers;
    QString filter; // "9x0", "ATS", "500" or empty for all

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;

private:
    void ApplyConnectEnabling();
    void ApplyModeEnabling();
    void OnDiscover();
    void ApplyListSelection();
    void OnPing();
    bool Matches(const QString& entry) const;

    bool m_showDiscover;
    bool m_listVisible = false;
};
