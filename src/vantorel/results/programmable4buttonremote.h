#pragma once
// The button assignments of one of the program's three button sets: the
// tracker's trigger-button remote (kind 0), the laser scanner's buttons
// (kind 1) and the probe's or scanner's buttons reported through the probe
// interface (kind 2). Each button is a combo cell named after the button's
// label whose selected index is the code of its action in the kind's list.
#include "framework/object.h"
#include "vantorel/results/programmablecombos.h"

#include <QString>
#include <QStringList>

class CGridCtrl;

class Programmable4ButtonRemote : public CObject {
    DECLARE_SERIAL(Programmable4ButtonRemote)
public:
    enum Kind { kTriggerButtons = 0, kScannerButtons = 1, kProbeButtons = 2 };

    // A trigger-button remote.
    Programmable4ButtonRemote();
    // No buttons; the kind's action names, translated.
    explicit Programmable4ButtonRemote(int kind);
    // The same kind and action names, and a copy of each button whose
    // options are the action names.
    Programmable4ButtonRemote(const Programmable4ButtonRemote& source);
    Programmable4ButtonRemote& operator=(const Programmable4ButtonRemote&) = delete;

    // Record: version byte 1, the kind (int32), the button list. A record of
    // version 0 holds no kind: the object keeps its own. A kind outside 0 to
    // 2 is kept as read and written back, and the remote works as kind 0.
    // Loaded buttons have no option list. A record that fails to load leaves
    // the object as it was.
    void Serialize(CArchive& ar) override;

    // Replaces the buttons with the defaults for the tracker type the
    // tracker service has, and for this kind.
    void SetDefaultButtons();

    // Runs the button's action from the list of kinds 0 and 1 (RunButton)
    // or of kind 2 (RunAPIButton). False for a button outside the list, an
    // action code outside the kind's list, a step of the main dialog's names
    // without the dialog, and an action that failed.
    bool RunButton(int button);
    bool RunAPIButton(int button);

    // Lays the grid out for the buttons and fills it, one combo row each.
    void FillGrid(CGridCtrl& grid, int editable, int dragAndDrop) const;
    // Deletes the buttons and adds a copy of each of the source's.
    void CopyButtonsFrom(const Programmable4ButtonRemote& source);
    // Edits the buttons in the remote dialog under the title; true when it
    // closed with OK (the buttons then replaced).
    bool EditWithDialog(const QString& title);

    // The kind the remote works as: 0 for one outside the known kinds.
    int GetKind() const;
    // The kind as constructed or read.
    int GetStoredKind() const { return m_kind; }
    const ProgrammableComboList& GetButtons() const { return m_buttons; }
    ProgrammableComboList& GetButtons() { return m_buttons; }
    const QStringList& GetActionNames() const { return m_actionNames; }

private:
    static QStringList ActionNames(int kind);
    void AddButton(const QString& label, int code);

    ProgrammableComboList m_buttons{RUNTIME_CLASS(MParamCombo)};
    QStringList m_actionNames;
    int m_kind = kTriggerButtons;
};
