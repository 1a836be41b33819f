// The popup menus of the main dialog's quick-select buttons and the
// window's part in the host's toolbar mode.
#include "framework/ui/popupmenu.h"
#include "kestrane/base/units.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/ubmessenger.h"
#include "kestrane/model/mprofile.h"
#include "kestrane/model/mtarget.h"
#include "ulvo/ulvolang.h"
#include "vantorel/app/cvantorelapp.h"
#include "vantorel/app/cvantoreldlg.h"
#include "vantorel/profiles/measprofilewrapper.h"

// Entering only minimises the window. Leaving reads the profile list, the current profile and the
// active target afresh, so changes made meanwhile show up.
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
    // Item ids are the store index plus one, leaving 0 for no choice. Hidden profiles are skipped
    // without renumbering: with the second of three hidden, the ids are 1 and 3, and choosing 3
    // gives index 2.
    for (int i = 0; i < store.profiles.GetSize(); ++i) {
        const MProfile* profile = store.profiles.GetAt(i);
        if (profile->show)
            items.append({i + 1, profile->name, profile->GetImageIndex() == slot});
    }
    const int chosen =
        TrackPopupMenu(this, Tr("Measure Profile Quick Select %1").arg(slot), items, at) - 1;
    if (chosen < 0)
        return;
    // SetProfileImageIndex takes both numbers by reference, so it gets copies and the chosen index
    // stays valid for the lookup below.
    int image = slot;
    int index = chosen;
    SetProfileImageIndex(image, index);
    QString message;
    if (!store.SetMeasureProfileByName(store.profiles.GetAt(chosen)->name, message))
        return;
    FillProfileCombo();
    UpdateProfileQuickSelectIcons();
    ShowProfileQuickSelectState(store.currentProfileIndex);
}

void CVantorelDlg::ChooseTargetQuickSelect(int slot, const QPoint& at) {
    MeasProfileWrapper& store = *m_app.GetProfileStore();
    TkrUserBox& box = *m_app.GetTrackerService();
    // Without this trait, targets with a 6D reflector are left out of the popup.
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
    // The name is what the messenger is given; without a messenger the activation is skipped, but
    // the slot is still assigned.
    const QString name = store.targets.GetAt(chosen)->name;
    if (UBMessenger* messenger = box.GetMessenger())
        messenger->SetActiveTargetByName(name);
    // Keeps each slot with one target at most. If target 0 holds slot 2 and target 3 is chosen for
    // it, target 0 drops to 0, meaning no slot, and target 3 gets 2, losing any slot it held
    // before.
    for (int i = 0; i < store.targets.GetSize(); ++i) {
        MTarget* target = store.targets.GetAt(i);
        if (i == chosen)
            target->SetQSIndex(slot);
        else if (target->GetQSIndex() == slot)
            target->SetQSIndex(0);
    }
    UpdateTargetQuickSelectIcons();
    ShowTargetQuickSelectState(store.GetActiveTargetIndex());
}
