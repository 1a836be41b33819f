#pragma once
// "Ruvav ATS Settings": the SVI settings of the ATS-L, with the OVC scan's
// "Send Cloud Data with Features".
#include "kestrane/trackerdialogs/tkrsettingsdlg_ruvavlmfats.h"

class TkrSettingsDlg_RuvavLMFATSL : public TkrSettingsDlg_RuvavLMFATS {
    Q_OBJECT

public:
    enum { IDD = 3473 };
    enum { IDC_SEND_CLOUD_WITH_FEATURES = 3476 };

    explicit TkrSettingsDlg_RuvavLMFATSL(QWidget* parent = nullptr);

    int sendCloudWithFeatures = 0;

protected:
    bool OnInitDialog() override;
};
