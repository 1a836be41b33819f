#pragma once
// The function keys F1 to F12 and the action each runs: one combo cell per
// key, named "F1" to "F12", whose selected index is the action's code.
#include "framework/object.h"
#include "vantorel/results/programmablecombos.h"

#include <QStringList>

class CGridCtrl;

class ProgrammableKeys : public CObject {
    DECLARE_SERIAL(ProgrammableKeys)
public:
    // No keys; the key actions' names, translated.
    ProgrammableKeys();
    // The action names, and a copy of each key whose options are the
    // action names.
    ProgrammableKeys(const ProgrammableKeys& source);
    ProgrammableKeys& operator=(const ProgrammableKeys&) = delete;

    // Record: version byte 0 (read and not looked at), the key list. Loaded
    // keys have no option list. A record that fails to load leaves the keys
    // as they were.
    void Serialize(CArchive& ar) override;

    // Replaces the keys with the twelve default assignments.
    void SetDefaultKeys();

    // Runs the action of key (0 for F1). handled tells whether the key is
    // taken: 0 for a key outside the list, for "End Acquisition OK" and for
    // an action code outside the list, else 1. While a process runs every
    // key is taken and does nothing (the progress window has keys of its
    // own then). False when the action failed or could not run (a step of
    // the main dialog's names without the dialog).
    bool RunKey(int key, int& handled);
    // The same for a virtual-key number: F1 to F12 are keys 0 to 11, any
    // other number no key.
    bool OnFunctionKey(unsigned virtualKey, int& handled);

    // Lays the grid out for the keys and fills it, one combo row each.
    void FillGrid(CGridCtrl& grid, int editable, int dragAndDrop) const;
    // Deletes the keys and adds a copy of each of the source's.
    void CopyKeysFrom(const ProgrammableKeys& source);
    // Edits a copy of the keys in the key dialog; OK replaces the keys with
    // the copy's. True when the dialog closed with OK.
    bool EditWithDialog();

    const ProgrammableComboList& GetKeys() const { return m_keys; }
    ProgrammableComboList& GetKeys() { return m_keys; }
    const QStringList& GetActionNames() const { return m_actionNames; }

private:
    ProgrammableComboList m_keys{RUNTIME_CLASS(MParamCombo)};
    QStringList m_actionNames;
};
