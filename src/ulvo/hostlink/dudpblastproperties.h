#pragma once
// The UDP data stream's window: whether the stream is on and where its
// datagrams go (address and port pairs). OK hands the properties to the
// stream; what the stream refuses is shown and the window stays open.
#include "framework/ui/dialog.h"
#include "ulvo/hostlink/udpdatablaster.h"

class QListWidget;

class DUDPBlastProperties : public Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = 29010;
    static constexpr int IDC_ON = 29011;
    static constexpr int IDC_DESTINATIONS = 29012;
    static constexpr int IDC_ADDRESS = 29013;
    static constexpr int IDC_PORT = 29014;
    static constexpr int IDC_ADD = 29015;
    static constexpr int IDC_REMOVE = 29016;

    explicit DUDPBlastProperties(UDPDataBlaster& blaster, QWidget* parent = nullptr);

    QListWidget* GetList() const { return m_list; }

protected:
    bool OnInitDialog() override;
    // A destination typed but not added yet is added first.
    void OnOK() override;

private:
    // False (and the operator told) for an address or port that is no
    // destination, or one too many.
    bool OnAdd();
    void OnRemove();
    void ShowDestinations();

    UDPDataBlaster& m_blaster;
    UDPBlastProperties m_properties;
    QListWidget* m_list;
};
