// The main dialog's picture buttons, their popup menus and the window's
// part in the host's toolbar mode.
#include "framework/ui/popupmenu.h"
#include "kestrane/base/units.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/ubmessenger.h"
#include "kestrane/model/mprofile.h"
#include "kestrane/model/mtarget.h"
#include "ulvo/stringhelper.h"
#include "ulvo/ulvolang.h"
#include "vantorel/app/cvantorelapp.h"
#include "vantorel/app/cvantoreldlg.h"
#include "vantorel/app/picturebuttons.h"
#include "vantorel/profiles/measprofilewrapper.h"

namespace {

constexpr int kQuickSelectSlots = 4;
constexpr int kProfileQuickSelectIds[kQuickSelectSlots] = {1031, 1032, 1033, 1034};
constexpr int kTargetQuickSelectIds[kQuickSelectSlots] = {1035, 1037, 1038, 1039};

// Icons of the picture buttons.
constexpr int kDeleteLastPtIcon = 179;
constexpr int kInspectLastIcon = 212;
constexpr int kInspectNextIcon = 213;
constexpr int kInspectStopIcon = 214;

bool IsSlot(int slot) {
    return slot >= 1 && slot <= kQuickSelectSlots;
}

} // namespace

int CVantorelDlg::ProfileQuickSelectButtonId(int slot) {
    return IsSlot(slot) ? kProfileQuickSelectIds[slot - 1] : 0;
}

int CVantorelDlg::TargetQuickSelectButtonId(int slot) {
    return IsSlot(slot) ? kTargetQuickSelectIds[slot - 1] : 0;
}

void CVantorelDlg::CreatePictureButtons() {
    addControl(IDC_GROUP_INC, new GroupInc(this), {1, 3});
    addControl(IDC_TARG_INC, new TargInc(this), {2, 3});
    auto* deleteLast = new DeleteLastPtButton(this);
    deleteLast->SetIcon(kDeleteLastPtIcon);
    addControl(IDC_DELETE_LAST_PT, deleteLast, {5, 3});
    for (int slot = 1; slot <= kQuickSelectSlots; ++slot) {
        addControl(ProfileQuickSelectButtonId(slot), new MPQuickSelectPictureButton(this, slot),
                   {8, slot - 1});
        addControl(TargetQuickSelectButtonId(slot), new TargetQuickSelectPictureButton(this, slot),
                   {9, slot - 1});
    }
    const struct {
        int id;
        PictureButton* button;
        int icon;
        const char* text;
    } navigation[] = {
        {IDC_INSPECT_LAST, new InspectLastButton(this), kInspectLastIcon, "Previous"},
        {IDC_INSPECT_STOP, new InspectStopButton(this), kInspectStopIcon, "Stop"},
        {IDC_INSPECT_NEXT, new InspectNextButton(this), kInspectNextIcon, "Next"},
    };
    int column = 0;
    for (const auto& entry : navigation) {
        if (!entry.button->SetIcon(entry.icon))
            entry.button->setText(Tr(entry.text));
        addControl(entry.id, entry.button, {10, column++});
    }
    auto* powerSearch = new PowerSearchButton(this);
    powerSearch->setText(Tr("Power Search"));
    addControl(IDC_POWER_SEARCH, powerSearch, {10, column});
}

void CVantorelDlg::IncrementGroupName(int step) {
    QString group = GetGroupName();
    StringHelper::IncrementName(group, step);
    SetGroupName(group);
}

void CVantorelDlg::ShowInToolbarMode(bool on) {
    if (on) {
        showMinimized();
        return;
    }
    showNormal();
    FillProfileCombo();
    MeasProfileWrapper& store = *m_app.GetProfileStore();
    ShowProfileQuickSelectState(store.currentProfileIndex);
    ShowTargetQuickSelectState(store.GetActiveTargetIndex());
}

void CVantorelDlg::ChooseProfileQuickSelect(int slot, const QPoint& at) {
    MeasProfileWrapper& store = *m_app.GetProfileStore();
    QList<PopupMenuItem> items;
    for (int i = 0; i < store.profiles.GetSize(); ++i) {
        const MProfile* profile = store.profiles.GetAt(i);
        if (profile->show)
            items.append({i + 1, profile->name, profile->GetImageIndex() == slot});
    }
    const int chosen =
        TrackPopupMenu(this, Tr("Measure Profile Quick Select %1").arg(slot), items, at) - 1;
    if (chosen < 0)
        return;
    int image = slot;
    int index = chosen;
    SetProfileImageIndex(image, index);
    QString message;
    if (!store.SetMeasureProfileByName(store.profiles.GetAt(chosen)->name, message))
        return;
    FillProfileCombo();
    ShowProfileQuickSelectState(store.currentProfileIndex);
}

void CVantorelDlg::ChooseTargetQuickSelect(int slot, const QPoint& at) {
    MeasProfileWrapper& store = *m_app.GetProfileStore();
    TkrUserBox& box = *m_app.GetTrackerService();
    const bool probes = TrackerTraits(box.GetTrackerType()).probeTargetsInQuickSelects;
    QList<PopupMenuItem> items;
    for (int i = 0; i < store.targets.GetSize(); ++i) {
        const MTarget* target = store.targets.GetAt(i);
        if (probes || !target->reflector->is6D)
            items.append({i + 1, target->name, target->GetQSIndex() == slot});
    }
    const int chosen = TrackPopupMenu(this, Tr("QS %1").arg(slot), items, at) - 1;
    if (chosen < 0)
        return;
    const QString name = store.targets.GetAt(chosen)->name;
    if (UBMessenger* messenger = box.GetMessenger())
        messenger->SetActiveTargetByName(name);
    for (int i = 0; i < store.targets.GetSize(); ++i) {
        MTarget* target = store.targets.GetAt(i);
        if (i == chosen)
            target->SetQSIndex(slot);
        else if (target->GetQSIndex() == slot)
            target->SetQSIndex(0);
    }
    ShowTargetQuickSelectState(store.GetActiveTargetIndex());
}
