/*
 * Holds the function-key assignments as combo cells and saves or loads them as one record. A
 * cell's number is an index into kKeyActions, whose translated names the constructor collects for
 * the cells that SetDefaultKeys builds.
 */
#include "vantorel/app/programmablekeys.h"

#include "framework/archive.h"
#include "framework/log.h"
#include "ulvo/ulvolang.h"

IMPLEMENT_SERIAL(ProgrammableKeys, CObject, 0)

namespace {

constexpr BYTE kRecordVersion = 0;

// The combo cells' tag; the record keeps it, nothing reads it.
constexpr int kComboTag = 0;

// The position is the action's code, and codes are what the record and kDefaultKeys hold.
// Inserting or reordering names would change what saved keys do; the first default, 12, makes F1
// "Increment Target".
const char* const kKeyActions[] = {
    "none",
    "Measure/Resume",
    "Watch Data",
    "Increment Group",
    "Change Face",
    "Find Target",
    "Remote Home",
    "Home",
    "Check Closure",
    "Motors Off",
    "Motors On",
    "Decrement Group",
    "Increment Target",
    "Decrement Target",
    "End Acquisition OK",
    "Iterate Quick Select Meas-Mode",
    "Navigation Next",
    "Navigation Previous",
    "Navigation Stop",
    "Remove Last Point",
    "Iterate Quick Select Target",
};

// The action codes of F1 to F12.
constexpr int kDefaultKeys[] = {12, 13, 1, 5, 14, 15, 3, 6, 7, 9, 8, 11};

} // namespace

ProgrammableKeys::ProgrammableKeys() {
    for (const char* name : kKeyActions)
        m_actionNames.append(Tr(name));
}

void ProgrammableKeys::Serialize(CArchive& ar) {
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kRecordVersion;
        m_keys.Serialize(ar);
        return;
    }
    // The byte has to be taken off the archive even though its value is unused, or the key list
    // would be read one byte early.
    BYTE version = 0;
    ar >> version;
    // Loading goes into a separate list, and m_keys is touched only by the last call.
    ProgrammableComboList loaded(RUNTIME_CLASS(MParamCombo));
    LoadProgrammableCombos(ar, loaded);
    TakeProgrammableCombos(m_keys, loaded);
}

void ProgrammableKeys::SetDefaultKeys() {
    m_keys.DeleteAll();
    int key = 1;
    for (const int code : kDefaultKeys)
        AddProgrammableCombo(m_keys, m_actionNames,
                             MParamCombo(QStringLiteral("F%1").arg(key++), code, kComboTag));
}

bool ProgrammableKeys::EditWithDialog() {
    AppLog::Warning(QStringLiteral("The function-key dialog is not part of this build."));
    return false;
}
