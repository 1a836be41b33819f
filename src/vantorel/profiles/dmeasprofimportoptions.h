#pragma once
// "Import Measurement Profiles": whether an imported profile file joins the
// present profiles or replaces them.
#include "vantorel/app/vantoreldialog.h"

class DMeasProfImportOptions : public VantorelDialog {
    Q_OBJECT
public:
    enum { IDD = 238 };
    enum { IDC_APPEND = 1307, IDC_REPLACE = 1308 };
    enum { kAppend = 0, kReplace = 1 };
    static constexpr const char* kPersistKey = "vantorel_measprofimportopts";

    explicit DMeasProfImportOptions(QWidget* parent = nullptr);

    QString caption;
    int importMode = kAppend;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
};
