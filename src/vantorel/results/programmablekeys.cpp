/*
 * Holds the function keys' assignments and turns a key press into an action: the virtual-key
 * number becomes a key index, the cell at that index gives a code, and the code picks an entry of
 * the action table. The same cells are stored in the record, shown in the grid and copied between
 * objects, so the order of the action table is part of the record's meaning.
 */
#include "vantorel/results/programmablekeys.h"

#include "framework/archive.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/model/remotegrids.h"
#include "ulvo/dlgfontcode.h"
#include "vantorel/app/vantorelapplink.h"
#include "vantorel/results/dfcnkeys.h"
#include "vantorel/results/programmableactions.h"

IMPLEMENT_SERIAL(ProgrammableKeys, CObject, 0)

namespace {

constexpr BYTE kRecordVersion = 0;

// The combo cells' tag; the record keeps it, nothing reads it.
constexpr int kComboTag = 0;

using ProgrammableActions::Action;

// The keys' actions, by code.
constexpr Action kKeyActions[] = {
    Action::None,
    Action::MeasureResume,
    Action::WatchData,
    Action::IncrementGroup,
    Action::ChangeFace,
    Action::FindTarget,
    Action::RemoteHome,
    Action::Home,
    Action::CheckClosure,
    Action::MotorsOff,
    Action::MotorsOn,
    Action::DecrementGroup,
    Action::IncrementTarget,
    Action::DecrementTarget,
    Action::EndAcquisitionOK,
    Action::ProfileQuickSelect,
    Action::NavigationNext,
    Action::NavigationPrevious,
    Action::NavigationStop,
    Action::RemoveLastPoint,
    Action::TargetQuickSelect,
};

// The action codes of F1 to F12.
constexpr int kDefaultKeys[] = {12, 13, 1, 5, 14, 15, 3, 6, 7, 9, 8, 11};

// The virtual-key numbers of F1 and F12.
constexpr unsigned kVirtualF1 = 0x70;
constexpr unsigned kVirtualF12 = 0x7B;

} // namespace

ProgrammableKeys::ProgrammableKeys() : m_actionNames(ProgrammableActions::Names(kKeyActions)) {}

ProgrammableKeys::ProgrammableKeys(const ProgrammableKeys& source)
    : CObject(), m_actionNames(source.m_actionNames) {
    for (int i = 0; i < source.m_keys.GetSize(); ++i)
        AddProgrammableCombo(m_keys, m_actionNames, *source.m_keys[i]);
}

void ProgrammableKeys::Serialize(CArchive& ar) {
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kRecordVersion;
        m_keys.Serialize(ar);
        return;
    }
    BYTE version = 0;
    ar >> version;
    // The record is read into a local list, and m_keys is emptied only after that list has passed
    // its check.
    ProgrammableComboList loaded(RUNTIME_CLASS(MParamCombo));
    LoadProgrammableCombos(ar, loaded);
    TakeProgrammableCombos(m_keys, loaded);
}

void ProgrammableKeys::SetDefaultKeys() {
    m_keys.DeleteAll();
    int key = 1;
    // The codes index kKeyActions: F1 gets 12, IncrementTarget, and F5 gets 14, EndAcquisitionOK,
    // which RunKey leaves to the window.
    for (const int code : kDefaultKeys)
        AddProgrammableCombo(m_keys, m_actionNames,
                             MParamCombo(QStringLiteral("F%1").arg(key++), code, kComboTag));
}

bool ProgrammableKeys::RunKey(int key, int& handled) {
    handled = 0;
    if (key < 0 || key >= m_keys.GetSize())
        return false;
    handled = 1;
    TkrUserBox* box = VantorelApp::TrackerService();
    // This test comes before the lookup, so even a key set to EndAcquisitionOK is swallowed while
    // measuring.
    if (box && box->IsMeasuring())
        return true;
    Action action = Action::None;
    if (!ProgrammableActions::ActionOf(kKeyActions, m_keys[key]->GetValue(), action) ||
        action == Action::EndAcquisitionOK) {
        // The key goes on to the window.
        handled = 0;
        return false;
    }
    // A failed action leaves handled at 1, so the key still counts as taken.
    return ProgrammableActions::Run(action);
}

bool ProgrammableKeys::OnFunctionKey(unsigned virtualKey, int& handled) {
    // 0x74 becomes key 4, the cell named F5. The -1 for other numbers is turned down by RunKey's
    // range test.
    const int key =
        virtualKey >= kVirtualF1 && virtualKey <= kVirtualF12 ? int(virtualKey - kVirtualF1) : -1;
    return RunKey(key, handled);
}

void ProgrammableKeys::FillGrid(CGridCtrl& grid, int editable, int dragAndDrop) const {
    FillProgrammableGrid(m_keys, grid, RemoteGrids::InitializeFcnKeyGrid, editable, dragAndDrop);
}

void ProgrammableKeys::CopyKeysFrom(const ProgrammableKeys& source) {
    // The source must be another object, because the own keys are deleted before the copying
    // starts.
    m_keys.DeleteAll();
    for (int i = 0; i < source.m_keys.GetSize(); ++i)
        AddProgrammableCombo(m_keys, m_actionNames, *source.m_keys[i]);
}

bool ProgrammableKeys::EditWithDialog() {
    DFcnKeys dialog(*this);
    DlgFontCode::PreModalWithFont(&dialog);
    return dialog.DoModal() == IDOK;
}
