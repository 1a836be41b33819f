/*
 * Holds a remote's buttons as combo cells and turns a button press into a program action. A cell's
 * value is an index into one of two action tables, and that code is what gets stored, shown in the
 * grid and looked up when the button runs. Default buttons, loaded records and copies all end up
 * in the same list, m_buttons. Since records hold bare codes, reordering a table or inserting in
 * its middle would change what saved buttons do; new actions belong at the end.
 */
#include "vantorel/results/programmable4buttonremote.h"

#include "framework/archive.h"
#include "framework/log.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/model/remotegrids.h"
#include "ulvo/dlgfontcode.h"
#include "ulvo/ulvolang.h"
#include "vantorel/app/vantorelapplink.h"
#include "vantorel/results/d4buttonremote.h"
#include "vantorel/results/programmableactions.h"

#include <cstdint>
#include <iterator>
#include <span>

IMPLEMENT_SERIAL(Programmable4ButtonRemote, CObject, 0)

namespace {

// Written first in each record. On loading, version 0 means that no kind follows; any other
// version is read as having one.
constexpr BYTE kRecordVersion = 1;

// The combo cells' tag; the record keeps it, nothing reads it.
constexpr int kComboTag = 0;

using ProgrammableActions::Action;

// The actions of kinds 0 and 1, by code.
constexpr Action kButtonActions[] = {
    Action::None,
    Action::StartStopMeas,
    Action::WatchUpdate,
    Action::PauseResume,
    Action::IncrementGroup,
    Action::DecrementGroup,
    Action::IncrementTarget,
    Action::DecrementTarget,
    Action::ToolbarOrProfileQuickSelect,
    Action::NavigationNext,
    Action::NavigationPrevious,
    Action::NavigationStop,
    Action::RemoveLastPoint,
};

// The actions of kind 2: those of kinds 0 and 1 without the watch update
// and pause/resume.
constexpr Action kProbeButtonActions[] = {
    Action::None,
    Action::StartStopMeas,
    Action::IncrementGroup,
    Action::DecrementGroup,
    Action::IncrementTarget,
    Action::DecrementTarget,
    Action::ToolbarOrProfileQuickSelect,
    Action::NavigationNext,
    Action::NavigationPrevious,
    Action::NavigationStop,
    Action::RemoveLastPoint,
};

// A button's label and its action code. The code counts from 0 in the action table of the kind the
// button is meant for.
struct DefaultButton {
    const char* label;
    int code;
};

// The same four for every kind: the codes are those of kinds 0 and 1 even
// on a kind-2 remote, which has only three button events.
// They are also the trigger-button remote's defaults on other types.
constexpr DefaultButton kLetteredButtons[] = {{"A", 1}, {"B", 3}, {"C", 9}, {"D", 8}};
// By the table of kinds 0 and 1: start/stop, pause/resume, navigation next and quick select.
constexpr DefaultButton kNumberedButtons[] = {{"1", 1}, {"2", 3}, {"3", 9}, {"4", 8}};
// Increment group, decrement group, navigation next and navigation previous.
constexpr DefaultButton kScannerDefaults[] = {{"A", 4}, {"B", 5}, {"C", 9}, {"D", 10}};
// These codes follow the shorter kind 2 table: 1 is start/stop, 6 is quick select and 2 is
// increment group. In the longer table 6 would be increment target and 2 the watch update.
constexpr DefaultButton kProbeDefaults[] = {{"Click", 1}, {"Double Click", 6}, {"Hold", 2}};

template <std::size_t N> QList<DefaultButton> Buttons(const DefaultButton (&buttons)[N]) {
    return QList<DefaultButton>(std::begin(buttons), std::end(buttons));
}

// The tracker type decides first; the kind counts only when the type says ByKind. A scanner remote
// on a type marked Numbered therefore gets buttons 1 to 4, not the scanner's own set.
QList<DefaultButton> DefaultButtons(DefaultRemoteButtons byType, int kind) {
    switch (byType) {
    case DefaultRemoteButtons::Lettered:
        return Buttons(kLetteredButtons);
    case DefaultRemoteButtons::Numbered:
        return Buttons(kNumberedButtons);
    case DefaultRemoteButtons::ByKind:
        break;
    }
    if (kind == Programmable4ButtonRemote::kScannerButtons)
        return Buttons(kScannerDefaults);
    if (kind == Programmable4ButtonRemote::kProbeButtons)
        return Buttons(kProbeDefaults);
    return Buttons(kLetteredButtons);
}

// The button's action from the list; false for a button or code outside it.
bool RunFromList(const ProgrammableComboList& buttons, int button, std::span<const Action> list) {
    // The range test must come first, as the cell is only read for a button that exists. ActionOf
    // then rejects a code beyond the table, so action is set whenever Run is reached.
    Action action = Action::None;
    if (button < 0 || button >= buttons.GetSize() ||
        !ProgrammableActions::ActionOf(list, buttons[button]->GetValue(), action))
        return false;
    return ProgrammableActions::Run(action);
}

} // namespace

Programmable4ButtonRemote::Programmable4ButtonRemote()
    : Programmable4ButtonRemote(kTriggerButtons) {}

Programmable4ButtonRemote::Programmable4ButtonRemote(int kind) : m_kind(kind) {
    m_actionNames = ActionNames(GetKind());
}

// Use this, not m_kind, wherever the kind selects behaviour: a stored kind of 7, say, stays 7 in
// m_kind but works as 0 here.
int Programmable4ButtonRemote::GetKind() const {
    return m_kind >= kTriggerButtons && m_kind <= kProbeButtons ? m_kind : kTriggerButtons;
}

Programmable4ButtonRemote::Programmable4ButtonRemote(const Programmable4ButtonRemote& source)
    : CObject(), m_actionNames(source.m_actionNames), m_kind(source.m_kind) {
    // Each cell is added anew from the source's cell, so the two remotes share no cells and can be
    // edited apart.
    for (int i = 0; i < source.m_buttons.GetSize(); ++i)
        AddProgrammableCombo(m_buttons, m_actionNames, *source.m_buttons[i]);
}

QStringList Programmable4ButtonRemote::ActionNames(int kind) {
    if (kind == kProbeButtons)
        return ProgrammableActions::Names(kProbeButtonActions);
    return ProgrammableActions::Names(kButtonActions);
}

// Storing and loading must handle the fields in the same order: version, kind, buttons.
void Programmable4ButtonRemote::Serialize(CArchive& ar) {
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kRecordVersion << std::int32_t(m_kind);
        m_buttons.Serialize(ar);
        return;
    }
    BYTE version = 0;
    ar >> version;
    // Starts as the object's own kind, which is what remains when a version 0 record supplies
    // none.
    std::int32_t kind = m_kind;
    if (version != 0)
        ar >> kind;
    // Read into a temporary list, with the members changed only afterwards, so a load that breaks
    // off by an exception leaves the kind, names and buttons as they were.
    ProgrammableComboList loaded(RUNTIME_CLASS(MParamCombo));
    LoadProgrammableCombos(ar, loaded);
    // The action names depend on the kind, so they are rebuilt only when it changes.
    if (kind != m_kind) {
        m_kind = kind;
        m_actionNames = ActionNames(GetKind());
    }
    // Kept as read so that it is written back unchanged.
    if (GetKind() != m_kind)
        AppLog::Warning(
            QStringLiteral("A remote of unknown kind %1 is used as a trigger-button remote.")
                .arg(m_kind));
    TakeProgrammableCombos(m_buttons, loaded);
}

void Programmable4ButtonRemote::SetDefaultButtons() {
    TkrUserBox* box = VantorelApp::TrackerService();
    // Without a tracker service the traits are looked up for type -1.
    const TrackerTypeTraits& traits = TrackerTraits(box ? box->GetTrackerType() : -1);
    m_buttons.DeleteAll();
    for (const DefaultButton& button : DefaultButtons(traits.defaultRemoteButtons, GetKind()))
        AddButton(QString::fromLatin1(button.label), button.code);
}

void Programmable4ButtonRemote::AddButton(const QString& label, int code) {
    AddProgrammableCombo(m_buttons, m_actionNames, MParamCombo(label, code, kComboTag));
}

// The method called picks the table; the remote's kind is not consulted. Code 2 runs the watch
// update here but increments the group through RunAPIButton, so the caller must use the one that
// fits the kind.
bool Programmable4ButtonRemote::RunButton(int button) {
    return RunFromList(m_buttons, button, kButtonActions);
}

bool Programmable4ButtonRemote::RunAPIButton(int button) {
    return RunFromList(m_buttons, button, kProbeButtonActions);
}

void Programmable4ButtonRemote::FillGrid(CGridCtrl& grid, int editable, int dragAndDrop) const {
    FillProgrammableGrid(m_buttons, grid, RemoteGrids::InitializeProgrammableRemoteGrid, editable,
                         dragAndDrop);
}

// The source must be another object, as its buttons are read after this list is emptied. Codes are
// copied unchanged under this remote's action names, so the kinds should share a table: code 3 is
// pause/resume for kind 0 but decrement group for kind 2.
void Programmable4ButtonRemote::CopyButtonsFrom(const Programmable4ButtonRemote& source) {
    m_buttons.DeleteAll();
    for (int i = 0; i < source.m_buttons.GetSize(); ++i)
        AddProgrammableCombo(m_buttons, m_actionNames, *source.m_buttons[i]);
}

bool Programmable4ButtonRemote::EditWithDialog(const QString& title) {
    D4ButtonRemote dialog(*this, title);
    DlgFontCode::PreModalWithFont(&dialog);
    return dialog.DoModal() == IDOK;
}
