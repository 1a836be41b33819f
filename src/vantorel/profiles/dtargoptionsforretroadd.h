#pragma once
// "Target Options": what to do with the targets of a reflector once a check
// has made a new user definition from it: 0 replace their reflector, 1 make
// similar targets on the new one, 2 nothing. The caller reads the option
// after IDOK.
#include "framework/ui/dialog.h"

#include <QStringList>

class DTargOptionsForRetroAdd : public Dialog {
    Q_OBJECT
public:
    enum { IDD = 170 };
    enum {
        IDC_TARGET_LIST = 1008,
        IDC_REPLACE = 1046,
        IDC_MAKE_SIMILAR = 1047,
        IDC_DO_NOTHING = 1048,
        IDC_TEXT = 1049,
    };

    DTargOptionsForRetroAdd(const QString& text, const QStringList& names, int option,
                            QWidget* parent = nullptr);

    int option;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;

private:
    QString m_text;
    QStringList m_names;
};
