// The two dialogs that choose the store's profile for a purpose.
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "ulvo/dlgfontcode.h"
#include "ulvo/stringhelper.h"
#include "ulvo/ulvolang.h"
#include "vantorel/app/vantorelapplink.h"
#include "vantorel/profiles/dtrackarmmeasprofile.h"
#include "vantorel/profiles/dvxrequestautoproxselect.h"
#include "vantorel/profiles/measprofilewrapper.h"

#include <QComboBox>
#include <QIcon>

namespace {

MeasProfileWrapper* ProgramStore() {
    VantorelAppLink* link = VantorelApp::Link();
    return link ? link->GetProfileStore() : nullptr;
}

void SetSmallIcon(Dialog& dialog) {
    dialog.setWindowIcon(QIcon(QStringLiteral(":/icons/128.png")));
}

// The selected item's text into the stored name; nothing selected keeps it.
void TakeSelectedName(const Dialog& dialog, int id, QString& name) {
    const int item = dialog.ComboGetCurSel(id);
    if (item >= 0)
        name = dialog.ComboGetLBText(id, item);
}

} // namespace

DVXRequestAutoProxSelect::DVXRequestAutoProxSelect(QWidget* parent) : Dialog(IDD, parent) {
    SetWindowText(QStringLiteral("Select Auto-Proximity Profile"));
    SetPersistKey(QString::fromLatin1(kPersistKey));
    addCombo(IDC_PROFILE_LIST);
    addButton(IDOK, QStringLiteral("OK"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));
}

int DVXRequestAutoProxSelect::DoModal() {
    DlgFontCode::PreModalWithFont(this);
    return Dialog::DoModal();
}

bool DVXRequestAutoProxSelect::OnInitDialog() {
    Dialog::OnInitDialog();
    SetSmallIcon(*this);
    FillProfileList();
    return true;
}

void DVXRequestAutoProxSelect::FillProfileList() {
    ComboResetContent(IDC_PROFILE_LIST);
    MeasProfileWrapper* store = ProgramStore();
    if (!store)
        return;
    QStringList names;
    QList<int> indices;
    store->GetProfilesByOperationType(QStringLiteral("Auto Proximity"), names, indices);
    if (names.isEmpty()) {
        // Listed from the next opening on.
        store->AddMissingDefaultProfiles();
        return;
    }
    int selected = 0;
    for (int i = 0; i < names.size(); ++i) {
        const int item = ComboAddString(IDC_PROFILE_LIST, names[i]);
        ComboSetItemData(IDC_PROFILE_LIST, item, UINT_PTR(indices[i]));
        if (StringHelper::NameCompare(names[i], store->autoProximityProfileName))
            selected = item;
    }
    ComboSetCurSel(IDC_PROFILE_LIST, selected);
}

void DVXRequestAutoProxSelect::OnOK() {
    if (MeasProfileWrapper* store = ProgramStore())
        TakeSelectedName(*this, IDC_PROFILE_LIST, store->autoProximityProfileName);
    Dialog::OnOK();
}

DTrackArmMeasProfile::DTrackArmMeasProfile(QWidget* parent) : Dialog(IDD, parent) {
    SetWindowText(QStringLiteral("Select Profile for Arm Controlled Meas"));
    SetPersistKey(QString::fromLatin1(kPersistKey));
    addCombo(IDC_PROFILE_LIST);
    addButton(IDOK, QStringLiteral("OK"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));
}

int DTrackArmMeasProfile::DoModal() {
    DlgFontCode::PreModalWithFont(this);
    return Dialog::DoModal();
}

bool DTrackArmMeasProfile::OnInitDialog() {
    Dialog::OnInitDialog();
    SetSmallIcon(*this);
    FillProfileList();
    return true;
}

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
    MeasProfileWrapper* store = ProgramStore();
    TkrUserBox* box = VantorelApp::TrackerService();
    if (!store || !box)
        return;
    if (TrackerTraits(box->GetTrackerType()).lacksPointScans) {
        ComboAddString(IDC_PROFILE_LIST, Tr("Not Supported"));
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
    int chosenProfile = -1;
    for (int i = 0; i < names.size(); ++i) {
        AddSorted(names[i], indices[i]);
        if (StringHelper::NameCompare(names[i], store->trackArmProfileName))
            chosenProfile = indices[i];
    }
    int selected = 0;
    for (int item = 0; item < ComboGetCount(IDC_PROFILE_LIST); ++item)
        if (chosenProfile >= 0 && int(ComboGetItemData(IDC_PROFILE_LIST, item)) == chosenProfile)
            selected = item;
    ComboSetCurSel(IDC_PROFILE_LIST, selected);
}

void DTrackArmMeasProfile::OnOK() {
    if (MeasProfileWrapper* store = ProgramStore())
        TakeSelectedName(*this, IDC_PROFILE_LIST, store->trackArmProfileName);
    Dialog::OnOK();
}
