#pragma once
// "System Information": the lines the caller fills, one row each, with a
// button that copies the selected rows to the clipboard.
#include "vantorel/app/vantoreldialog.h"

#include <QStringList>

class FancyList;

class DSysInfo : public VantorelDialog {
    Q_OBJECT
public:
    enum { IDD = 160 };
    enum { IDC_LIST = 1008, IDC_COPY = 1021 };
    static constexpr const char* kPersistKey = "vantorel_sysinfodlg";

    explicit DSysInfo(QWidget* parent = nullptr);

    FancyList& List() const { return *m_list; }

    QStringList lines;

protected:
    bool OnInitDialog() override;

private:
    FancyList* m_list;
};
