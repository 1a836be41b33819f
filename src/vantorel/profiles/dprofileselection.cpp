// The two dialogs that choose the store's profile for a purpose.
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "ulvo/ulvolang.h"
#include "vantorel/app/vantorelapplink.h"
#include "vantorel/profiles/dprofilechoice.h"
#include "vantorel/profiles/dtrackarmmeasprofile.h"
#include "vantorel/profiles/dvxrequestautoproxselect.h"
#include "vantorel/profiles/measprofilewrapper.h"
#include "vantorel/profiles/profilenames.h"

#include <QComboBox>

// The list can't be filled here: FillProfileList is pure virtual and the derived part of the
// object is not built yet, so filling waits for OnInitDialog.
DProfileChoice::DProfileChoice(int idd, int listId, const QString& caption,
                               const QString& persistKey, QWidget* parent)
    : VantorelDialog(idd, parent), m_listId(listId) {
    SetWindowText(caption);
    KeepWindowRect(persistKey, kFixedSize);
    addCombo(listId);
    addButton(IDOK, QStringLiteral("OK"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));
}

bool DProfileChoice::OnInitDialog() {
    Dialog::OnInitDialog();
    SetSmallIcon();
    // The lists show the profiles' names as they are: no translation.
    FillProfileList();
    return true;
}

void DProfileChoice::OnOK() {
    // Read before Dialog::OnOK ends the dialog. The name goes straight into the program's store,
    // through the reference that ChosenName returns.
    const int item = ComboGetCurSel(m_listId);
    MeasProfileWrapper* store = VantorelApp::ProfileStore();
    if (store && item >= 0)
        ChosenName(*store) = ComboGetLBText(m_listId, item);
    Dialog::OnOK();
}

DVXRequestAutoProxSelect::DVXRequestAutoProxSelect(QWidget* parent)
    : DProfileChoice(IDD, IDC_PROFILE_LIST, QStringLiteral("Select Auto-Proximity Profile"),
                     QString::fromLatin1(kPersistKey), parent) {}

QString& DVXRequestAutoProxSelect::ChosenName(MeasProfileWrapper& store) const {
    return store.autoProximityProfileName;
}

void DVXRequestAutoProxSelect::FillProfileList() {
    ComboResetContent(IDC_PROFILE_LIST);
    MeasProfileWrapper* store = VantorelApp::ProfileStore();
    if (!store)
        return;
    QStringList names;
    QList<int> indices;
    store->GetProfilesByOperationType(QStringLiteral("Auto Proximity"), names, indices);
    if (names.isEmpty()) {
        // Listed from the next opening on.
        store->AddMissingDefaultProfiles();
        // The combo stays empty this time, so OK finds no selection and leaves the stored name
        // alone.
        return;
    }
    // Item 0 is selected when the stored name matches no profile, so OK then replaces that name
    // with the first one listed. If several names match, the last one wins.
    int selected = 0;
    for (int i = 0; i < names.size(); ++i) {
        const int item = ComboAddString(IDC_PROFILE_LIST, names[i]);
        ComboSetItemData(IDC_PROFILE_LIST, item, UINT_PTR(indices[i]));
        if (SameName(names[i], store->autoProximityProfileName))
            selected = item;
    }
    ComboSetCurSel(IDC_PROFILE_LIST, selected);
}

DTrackArmMeasProfile::DTrackArmMeasProfile(QWidget* parent)
    : DProfileChoice(IDD, IDC_PROFILE_LIST,
                     QStringLiteral("Select Profile for Arm Controlled Meas"),
                     QString::fromLatin1(kPersistKey), parent) {}

QString& DTrackArmMeasProfile::ChosenName(MeasProfileWrapper& store) const {
    return store.trackArmProfileName;
}

// Inserts the text after the items that sort before or equal to it, ignoring case, and returns its
// position. With Alpha and gamma listed, Beta passes Alpha, stops at gamma and lands at 1. This
// relies on the items already being in order, so the profiles must all be added through here.
int DTrackArmMeasProfile::AddSorted(const QString& text, int profileIndex) {
    auto* combo = static_cast<QComboBox*>(GetDlgItem(IDC_PROFILE_LIST));
    int position = 0;
    while (position < combo->count() &&
           QString::compare(combo->itemText(position), text, Qt::CaseInsensitive) <= 0)
        ++position;
    combo->insertItem(position, text);
    ComboSetItemData(IDC_PROFILE_LIST, position, UINT_PTR(profileIndex));
    return position;
}

void DTrackArmMeasProfile::FillProfileList() {
    ComboResetContent(IDC_PROFILE_LIST);
    MeasProfileWrapper* store = VantorelApp::ProfileStore();
    TkrUserBox* box = VantorelApp::TrackerService();
    if (!store || !box)
        return;
    if (TrackerTraits(box->GetTrackerType()).lacksPointScans) {
        ComboAddString(IDC_PROFILE_LIST, Tr("Not Supported"));
        // With no selection OnOK gets a negative item, so "Not Supported" is not stored as a
        // profile name.
        ComboSetCurSel(IDC_PROFILE_LIST, -1);
        return;
    }
    QStringList names;
    QList<int> indices;
    store->FindProfilesByTypes(QStringLiteral("Spatial Scan"), QStringLiteral("Send Points"), names,
                               indices);
    if (names.isEmpty()) {
        // Listed from the next opening on.
        store->AddMissingDefaultProfiles();
        return;
    }
    // The match is remembered by store index, because a position from AddSorted goes stale when a
    // later name is inserted above it: Beta added first sits at 0, then moves to 1 when Alpha
    // arrives.
    int chosenProfile = -1;
    for (int i = 0; i < names.size(); ++i) {
        AddSorted(names[i], indices[i]);
        if (SameName(names[i], store->trackArmProfileName))
            chosenProfile = indices[i];
    }
    // Positions are final only now, so the remembered profile is looked up through the item data.
    // Without a match chosenProfile is still -1 and the first item is selected.
    int selected = 0;
    for (int item = 0; item < ComboGetCount(IDC_PROFILE_LIST); ++item)
        if (chosenProfile >= 0 && int(ComboGetItemData(IDC_PROFILE_LIST, item)) == chosenProfile)
            selected = item;
    ComboSetCurSel(IDC_PROFILE_LIST, selected);
}
