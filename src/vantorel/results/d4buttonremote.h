#pragma once
// Edits the button assignments of one remote. The dialog works on a copy of
// the remote: OK reads the grid into the copy and gives its buttons to the
// remote; "Restore Defaults" puts the default buttons into the copy only, so
// closing without OK leaves the remote as it was.
#include "framework/ui/dialog.h"

#include <memory>

class CGridCtrl;
class Programmable4ButtonRemote;
class QHideEvent;
class QShowEvent;

class D4ButtonRemote : public Dialog {
    Q_OBJECT

public:
    enum { IDD = 177 };
    enum { IDC_GRID = 1057, IDC_RESTORE_DEFAULTS = 1056, IDC_HELP_BUTTON = 1058 };

    D4ButtonRemote(Programmable4ButtonRemote& remote, const QString& title,
                   QWidget* parent = nullptr);
    ~D4ButtonRemote() override;

    CGridCtrl* GetGrid() const;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void OnRestoreDefaults();
    void OnHelp();

    Programmable4ButtonRemote& m_remote;
    std::unique_ptr<Programmable4ButtonRemote> m_copy;
    QString m_title;
};
