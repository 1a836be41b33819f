#pragma once
// The function keys F1 to F12 and the action each runs: one combo cell per
// key, named "F1" to "F12", whose selected index is the action's code.
#include "framework/object.h"
#include "vantorel/app/programmablecombos.h"

#include <QStringList>

class ProgrammableKeys : public CObject {
    DECLARE_SERIAL(ProgrammableKeys)
public:
    // No keys; the key actions' names, translated.
    ProgrammableKeys();
    ProgrammableKeys(const ProgrammableKeys&) = delete;
    ProgrammableKeys& operator=(const ProgrammableKeys&) = delete;

    // Record: version byte 0 (read and not looked at), the key list. Loaded
    // keys have no option list. A record that fails to load leaves the keys
    // as they were.
    void Serialize(CArchive& ar) override;

    // Replaces the keys with the twelve default assignments.
    void SetDefaultKeys();

    // The key dialog is not part of this build: logged, false.
    bool EditWithDialog();

    const ProgrammableComboList& GetKeys() const { return m_keys; }
    const QStringList& GetActionNames() const { return m_actionNames; }

private:
    ProgrammableComboList m_keys{RUNTIME_CLASS(MParamCombo)};
    QStringList m_actionNames;
};
