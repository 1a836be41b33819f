#include "vantorel/profiles/dmeasentities.h"

#include "framework/grid/gridtypes.h"
#include "framework/ui/messagebox.h"
#include "framework/ui/sharedicons.h"
#include "framework/waits.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/model/cgridctrl.h"
#include "kestrane/model/macquisition.h"
#include "kestrane/model/moperation.h"
#include "kestrane/model/mstablept.h"
#include "ulvo/ulvoddx.h"
#include "ulvo/ulvolang.h"
#include "vantorel/app/dnamedlg.h"
#include "vantorel/app/strippictures.h"
#include "vantorel/app/vantorelapplink.h"
#include "vantorel/app/vxtracker.h"
#include "vantorel/profiles/measprofilewrapper.h"
#include "vantorel/profiles/profilenames.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <algorithm>
#include <memory>

namespace {

bool IsSendOperation(const MOperation& operation) {
    return SameName(operation.GetTypeName(), QStringLiteral("Send Points")) ||
           SameName(operation.GetTypeName(), QStringLiteral("Send Updates"));
}

constexpr int kComboImageSize = 20;

// The pictures of the two combos, as the main window shows the same indexes.
QIcon ImageFor(int strip, int imageIndex) {
    return QIcon(StripPictures::Picture(strip, kComboImageSize, imageIndex));
}
// Room beside a grid text for the cell's margins.
constexpr int kLabelPadding = 16;

} // namespace

DMeasEntities::DMeasEntities(ModelessDialogTracker& editorTracker, MeasProfileWrapper& store,
                             QWidget* parent)
    : Dialog(IDD, parent), ModelessDialogHelper(editorTracker, this), m_store(store),
      m_acquisitionGrid(new CGridCtrl(this)), m_operationGrid(new CGridCtrl(this)) {
    SetWindowText(QStringLiteral("Meas Profile Parameters"));
    SetPersistKey(QString::fromLatin1(kPersistKey));

    addGroup(IDC_PROFILE_NAME, QString(), Place{0, 0, 1, 2});
    addStatic(IDC_ITERATE_LABEL, QStringLiteral("Iterate this Profile"),
              Place{0, 0, 1, 1, IDC_PROFILE_NAME});
    addEdit(IDC_ITERATIONS, Place{0, 1, 1, 1, IDC_PROFILE_NAME});
    addStatic(IDC_TIMES_LABEL, QStringLiteral("time(s)"), Place{0, 2, 1, 1, IDC_PROFILE_NAME});
    addButton(IDC_SAVE, QStringLiteral("Save"), Place{0, 3, 1, 1, IDC_PROFILE_NAME})
        ->setAutoDefault(false);
    addButton(IDC_SAVE_AS, QStringLiteral("Save As..."), Place{0, 4, 1, 1, IDC_PROFILE_NAME})
        ->setAutoDefault(false);
    QPushButton* help = addButton(IDC_HELP_NOTES, QString(), Place{0, 5, 1, 1, IDC_PROFILE_NAME});
    help->setAutoDefault(false);
    help->setIcon(SharedIcons::FromFile(QStringLiteral(":/icons/235.png")));
    help->setText(QStringLiteral("Help Notes"));
    help->setToolTip(QStringLiteral("Help Notes"));

    addGroup(IDC_ACQUISITION_GROUP, QStringLiteral("Acquisition"), Place{1, 0});
    addCombo(IDC_ACQUISITION_COMBO, false, Place{0, 0, 1, 1, IDC_ACQUISITION_GROUP});
    m_acquisitionGrid->SetDlgCtrlID(IDC_ACQUISITION_GRID);
    addControl(IDC_ACQUISITION_GRID, m_acquisitionGrid, Place{1, 0, 1, 1, IDC_ACQUISITION_GROUP});
    addGroup(IDC_OPERATION_GROUP, QStringLiteral("Operation"), Place{1, 1});
    addCombo(IDC_OPERATION_COMBO, false, Place{0, 0, 1, 1, IDC_OPERATION_GROUP});
    m_operationGrid->SetDlgCtrlID(IDC_OPERATION_GRID);
    addControl(IDC_OPERATION_GRID, m_operationGrid, Place{1, 0, 1, 1, IDC_OPERATION_GROUP});

    QPushButton* def = addButton(IDC_DEF, QStringLiteral("Def"), Place{2, 0});
    def->setDefault(true);
    def->setEnabled(false);
    def->setVisible(false);

    OnCommand(IDC_DEF, [] {});
    OnCommand(IDC_SAVE, [this] { OnSave(); });
    OnCommand(IDC_SAVE_AS, [this] { OnSaveAs(); });
    OnCommand(IDC_HELP_NOTES, [this] { OnHelpNotes(); });
    OnSelChange(IDC_ACQUISITION_COMBO, [this] {
        ShowAcquisition();
        FlashSaveButtons();
    });
    OnSelChange(IDC_OPERATION_COMBO, [this] {
        ShowOperation();
        FlashSaveButtons();
    });
    for (CGridCtrl* grid : {m_acquisitionGrid, m_operationGrid})
        connect(grid, &GridCtrlBase::notified, this, &DMeasEntities::OnGridNotified);
}

QString DMeasEntities::NamesQuestion(const char* head, const QStringList& names,
                                     const char* question, const char* alternative) {
    QString text = Tr(head);
    for (const QString& name : names)
        text += QString::asprintf("  %s\n", qUtf8Printable(name));
    return text + Tr(question) + Tr(alternative);
}

DMeasEntities::~DMeasEntities() {
    closing = true;
}

VXTracker* DMeasEntities::Instrument() const {
    return dynamic_cast<VXTracker*>(VantorelApp::Instrument());
}

MAcquisition& DMeasEntities::SelectedAcquisition() const {
    return *m_store.acquisitions.GetAt(selectedAcquisition);
}

MOperation& DMeasEntities::SelectedOperation() const {
    return *m_store.operations.GetAt(selectedOperation);
}

bool DMeasEntities::OnInitDialog() {
    Dialog::OnInitDialog();
    setWindowIcon(SharedIcons::FromFile(QStringLiteral(":/icons/128.png")));
    UlvoLang.Translate(this, 1);
    iterations = m_store.profiles.GetAt(m_store.currentProfileIndex)->GetIterations();
    FillCombos();
    selectedAcquisition = m_store.currentAcquisitionIndex;
    ComboSetCurSel(IDC_ACQUISITION_COMBO, selectedAcquisition);
    UpdateData(false);
    ShowAcquisition();
    selectedOperation = m_store.currentOperationIndex;
    ComboSetCurSel(IDC_OPERATION_COMBO, selectedOperation);
    UpdateData(false);
    UpdateData(true);
    m_store.currentOperationIndex = selectedOperation;
    RebuildOperationGrid();
    return true;
}

void DMeasEntities::DoDataExchange(DataExchange& dx) {
    Dialog::DoDataExchange(dx);
    DDX_CBIndex(dx, IDC_ACQUISITION_COMBO, selectedAcquisition);
    DDX_CBIndex(dx, IDC_OPERATION_COMBO, selectedOperation);
    UlvoDDXFunctions::DDX_TextUlvo(dx, IDC_ITERATIONS, iterations);
    if (auto* box = qobject_cast<QGroupBox*>(GetDlgItem(IDC_PROFILE_NAME));
        box && !dx.SaveAndValidate())
        box->setTitle(profileName);
}

void DMeasEntities::AddAcquisitionComboItem(int index) {
    auto* combo = qobject_cast<QComboBox*>(GetDlgItem(IDC_ACQUISITION_COMBO));
    const MAcquisition& entry = *m_store.acquisitions.GetAt(index);
    combo->insertItem(index, ImageFor(StripPictures::kAcquisitions, entry.GetImageIndex()),
                      entry.name);
    combo->setIconSize(QSize(kComboImageSize, kComboImageSize));
}

void DMeasEntities::AddOperationComboItem(int index) {
    auto* combo = qobject_cast<QComboBox*>(GetDlgItem(IDC_OPERATION_COMBO));
    const MOperation& entry = *m_store.operations.GetAt(index);
    combo->insertItem(index, ImageFor(StripPictures::kOperations, entry.GetImageIndex()),
                      entry.name);
    combo->setIconSize(QSize(kComboImageSize, kComboImageSize));
}

void DMeasEntities::FillOperationCombo() {
    ComboResetContent(IDC_OPERATION_COMBO);
    for (int i = 0; i < m_store.operations.GetSize(); ++i)
        AddOperationComboItem(i);
}

void DMeasEntities::FillCombos() {
    ComboResetContent(IDC_ACQUISITION_COMBO);
    for (int i = 0; i < m_store.acquisitions.GetSize(); ++i)
        AddAcquisitionComboItem(i);
    FillOperationCombo();
}

void DMeasEntities::RebuildAcquisitionGrid() {
    SelectedAcquisition().BuildGrid(*m_acquisitionGrid, 1, 1);
    FitGrid(*m_acquisitionGrid);
}

void DMeasEntities::FitGrid(CGridCtrl& grid) {
    // Every row and label shows without scrolling.
    grid.AutoSizeColumns();
    for (int column = 0; column < grid.GetColumnCount(); ++column) {
        int textWidth = 0;
        for (int row = 0; row < grid.GetRowCount(); ++row)
            textWidth = std::max(
                textWidth, grid.fontMetrics().horizontalAdvance(grid.GetItemText(row, column)));
        grid.SetColumnWidth(column,
                            std::max(grid.GetColumnWidth(column), textWidth + kLabelPadding));
    }
    const int frame = 2 * grid.frameWidth();
    grid.setMinimumSize(int(grid.GetVirtualWidth()) + frame, int(grid.GetVirtualHeight()) + frame);
    grid.ExpandRowsToFit(false);
}

void DMeasEntities::RebuildOperationGrid() {
    const bool shown = SelectedOperation().BuildGrid(*m_operationGrid, 1, 1);
    m_operationGrid->setVisible(shown);
    FitGrid(*m_operationGrid);
}

void DMeasEntities::ShowAcquisition() {
    UpdateData(true);
    m_store.currentAcquisitionIndex = selectedAcquisition;
    MAcquisition& acquisition = SelectedAcquisition();
    const int mode = acquisition.GetAcmode();
    const int stored = acquisition.sampleOnController.GetValue();
    bool shownOffOnly = false;
    if (mode == 0 || mode == 1 || mode == 7 || mode == 11) {
        if (TkrUserBox* box = VantorelApp::TrackerService()) {
            shownOffOnly = !box->HasDiscreteMeasurementOnController();
            if (shownOffOnly)
                acquisition.sampleOnController.SetValue(false);
            if (box->CanOnlyDoDiscreteMeasurementOnController()) {
                acquisition.sampleOnController.SetValue(true);
                shownOffOnly = false;
            }
        }
    }
    if (auto* stable = dynamic_cast<MStablePt*>(&acquisition);
        mode == 1 && stable && stable->measureWhenBeamFound.GetValue())
        stable->frontBack.SetValue(false);
    RebuildAcquisitionGrid();
    // Off only in the grid: every copy of a timed entry turns it on again, so
    // a look at the entry would rewrite the store. Measuring turns it off
    // on such a tracker anyway, and a save reads the grid into the entry.
    if (shownOffOnly)
        acquisition.sampleOnController.SetValue(stored);
}

void DMeasEntities::ShowOperation() {
    UpdateData(true);
    m_store.currentOperationIndex = selectedOperation;
    RebuildOperationGrid();
}

bool DMeasEntities::ReadAcquisitionGrid() {
    MAcquisition& acquisition = SelectedAcquisition();
    acquisition.GetDataFromGrid(*m_acquisitionGrid);
    const int mode = acquisition.GetAcmode();
    TkrUserBox* box = VantorelApp::TrackerService();
    if ((mode == 0 || mode == 1 || mode == 7 || mode == 11) && box) {
        if (!box->HasDiscreteMeasurementOnController() &&
            acquisition.sampleOnController.GetValue()) {
            acquisition.sampleOnController.SetValue(false);
            RebuildAcquisitionGrid();
            // A value no copy keeps is not stored: the next copy of the store
            // (a profile's part, the manager's OK) would rewrite it.
            if (std::unique_ptr<MAcquisition>(acquisition.MakeNewCopy())
                    ->sampleOnController.GetValue())
                acquisition.sampleOnController.SetValue(true);
        }
        if (box->CanOnlyDoDiscreteMeasurementOnController() &&
            !acquisition.sampleOnController.GetValue()) {
            acquisition.sampleOnController.SetValue(true);
            RebuildAcquisitionGrid();
        }
    }
    if (auto* stable = dynamic_cast<MStablePt*>(&acquisition);
        mode == 1 && stable && stable->measureWhenBeamFound.GetValue()) {
        stable->frontBack.SetValue(false);
        RebuildAcquisitionGrid();
    }
    if (box && (mode == 14 || mode == 18 || mode == 20))
        box->LoadCurrentScanRegions(acquisition.scanRegions);
    if (box && mode == 15)
        box->LoadCurrentScanLines(acquisition.scanPolyLines);
    if (box && mode == 17) {
        box->LoadCurrentScanRegions(acquisition.scanRegions);
        if (acquisition.scanRegions.HasSavedPatchPts()) {
            acquisition.GetDataFromGrid(*m_acquisitionGrid);
            ViewPatches();
        }
    }
    return acquisition.GetDataFromGrid(*m_acquisitionGrid);
}

bool DMeasEntities::ReadOperationGrid() {
    return SelectedOperation().GetDataFromGrid(*m_operationGrid);
}

int DMeasEntities::GetIterations() {
    UpdateData(true);
    return iterations;
}

void DMeasEntities::TakeProfile(int iterationCount, int acquisitionIndex, int operationIndex,
                                const QString& name) {
    // The catalogue may have been rebuilt since the combos were filled.
    FillCombos();
    iterations = iterationCount;
    selectedAcquisition = acquisitionIndex;
    selectedOperation = operationIndex;
    profileName = name;
    UpdateData(false);
    ShowAcquisition();
    ShowOperation();
}

void DMeasEntities::FlashSaveButtons() {
    const QString save = Tr("Save");
    const QString saveAs = Tr("Save As...");
    // Save blanks first; then each state follows a wait.
    const QList<QPair<QString, QString>> states = {{QString(), QString()},
                                                   {QString(), saveAs},
                                                   {save, QString()},
                                                   {QString(), saveAs},
                                                   {save, saveAs}};
    SetDlgItemText(IDC_SAVE, QString());
    for (const auto& [saveText, saveAsText] : states) {
        if (!Waited([] {
                Delay(0.1, 1);
                return true;
            }))
            return;
        SetDlgItemText(IDC_SAVE, saveText);
        SetDlgItemText(IDC_SAVE_AS, saveAsText);
    }
}

void DMeasEntities::OnSave() {
    if (m_store.profilesDialogOpen) {
        MessageBox(this, QStringLiteral("You must close the Manage Profiles dialog first."),
                   QString(), MB_OK);
        return;
    }
    UpdateData(true);
    MProfile& profile = *m_store.profiles.GetAt(m_store.currentProfileIndex);
    profile.SetIterations(iterations);

    const QString n = QString::asprintf(
        "%s %s", qUtf8Printable(SelectedAcquisition().GetTypeName()), qUtf8Printable(profile.name));
    if (m_store.AcquisitionNameExists(n, -1)) {
        QStringList names;
        QList<int> indices;
        m_store.GetProfilesUsingAcquisition(SelectedAcquisition().name, names, indices);
        if (names.size() >= 2 &&
            MessageBox(this,
                       NamesQuestion("The following Measurement Profiles are using this "
                                     "Acquisition:\n",
                                     names,
                                     "\nDo you wish to change these profiles by saving this "
                                     "Acquisition?",
                                     "\n(The alternative is to Save As)"),
                       QString(), MB_YESNO) == IDNO) {
            ShowAcquisition();
            return;
        }
    } else {
        m_store.AddAcquisition(SelectedAcquisition());
        selectedAcquisition = m_store.acquisitions.GetSize() - 1;
        SelectedAcquisition().name = n;
        AddAcquisitionComboItem(selectedAcquisition);
        ComboSetCurSel(IDC_ACQUISITION_COMBO, selectedAcquisition);
    }
    ReadAcquisitionGrid();
    UpdateData(false);
    ShowAcquisition();
    m_acquisitionGrid->SetDefaultCellColor();

    if (!IsSendOperation(SelectedOperation())) {
        const QString m =
            QString::asprintf("%s %s", qUtf8Printable(SelectedOperation().GetTypeName()),
                              qUtf8Printable(profile.name));
        if (m_store.OperationNameExists(m, -1)) {
            QStringList names;
            QList<int> indices;
            m_store.GetProfilesUsingOperation(SelectedOperation().name, names, indices);
            if (names.size() >= 2 &&
                MessageBox(this,
                           NamesQuestion("The following Measurement Profiles are using this "
                                         "Operation:\n",
                                         names,
                                         "\nDo you wish to change these profiles by saving "
                                         "this Operation?",
                                         "\n(The alternative is to Save As)"),
                           QString(), MB_YESNO) == IDNO) {
                ShowOperation();
                return;
            }
        } else {
            selectedOperation = m_store.AddOperation(SelectedOperation(), true);
            SelectedOperation().name = m;
            AddOperationComboItem(selectedOperation);
            ComboSetCurSel(IDC_OPERATION_COMBO, selectedOperation);
        }
        ReadOperationGrid();
        UpdateData(false);
        ShowOperation();
        m_operationGrid->SetDefaultCellColor();
    }
    profile.SetAc(SelectedAcquisition());
    profile.SetOp(SelectedOperation());
    if (VantorelDlgLink* dialog = VantorelApp::MainDialog())
        dialog->UpdateProfileQuickSelectIcons();
}

void DMeasEntities::OnSaveAs() {
    if (m_store.profilesDialogOpen) {
        MessageBox(this, Tr("You must close the Manage Profiles dialog first."), QString(), MB_OK);
        return;
    }
    DNameDlg nameDialog(this);
    nameDialog.caption = Tr("New Measure Profile");
    nameDialog.name = Tr("My Profile");
    if (nameDialog.DoModal() != IDOK)
        return;
    QString p = nameDialog.name.isEmpty() ? Tr("My Profile") : nameDialog.name;
    while (m_store.ProfileNameExists(p, -1))
        p += QLatin1Char('*');

    UpdateData(true);
    auto* profile = new MProfile;
    profile->SetIterations(iterations);
    profile->name = p;
    if (MTarget* active = m_store.GetTarget(QStringLiteral("Active")))
        profile->AddPart(std::unique_ptr<MEntity>(active->MakeNewCopy()));
    else
        profile->AddPart(std::make_unique<MTarget>());
    m_store.currentProfileIndex = m_store.profiles.Add(profile);

    QString a = QString::asprintf("%s %s", qUtf8Printable(SelectedAcquisition().GetTypeName()),
                                  qUtf8Printable(p));
    while (m_store.AcquisitionNameExists(a, selectedAcquisition))
        a += QLatin1Char('*');
    m_store.AddAcquisition(SelectedAcquisition());
    selectedAcquisition = m_store.acquisitions.GetSize() - 1;
    SelectedAcquisition().name = a;
    AddAcquisitionComboItem(selectedAcquisition);
    ComboSetCurSel(IDC_ACQUISITION_COMBO, selectedAcquisition);
    profile->AddPart(std::unique_ptr<MEntity>(SelectedAcquisition().MakeNewCopy()));
    ReadAcquisitionGrid();
    UpdateData(false);
    ShowAcquisition();
    m_acquisitionGrid->SetDefaultCellColor();

    if (IsSendOperation(SelectedOperation())) {
        profile->AddPart(std::unique_ptr<MEntity>(SelectedOperation().MakeNewCopy()));
    } else {
        QString o = QString::asprintf("%s %s", qUtf8Printable(SelectedOperation().GetTypeName()),
                                      qUtf8Printable(p));
        while (m_store.OperationNameExists(o, selectedOperation))
            o += QLatin1Char('*');
        selectedOperation = m_store.AddOperation(SelectedOperation(), true);
        SelectedOperation().name = o;
        AddOperationComboItem(selectedOperation);
        ComboSetCurSel(IDC_OPERATION_COMBO, selectedOperation);
        profile->AddPart(std::unique_ptr<MEntity>(SelectedOperation().MakeNewCopy()));
        ReadOperationGrid();
        UpdateData(false);
        ShowOperation();
        m_operationGrid->SetDefaultCellColor();
    }
    profile->SetAc(SelectedAcquisition());
    profile->SetOp(SelectedOperation());
    if (VantorelDlgLink* dialog = VantorelApp::MainDialog()) {
        dialog->FillProfileCombo();
        dialog->UpdateProfileQuickSelectIcons();
    }
}

void DMeasEntities::OnHelpNotes() {
    const char* paragraphs[] = {
        "Notes regarding structure:\n  A measurement profile consists of an Acquisition and an "
        "Operation.\n  Within this interface, there exist databases populated by the "
        "following:\n  Targets - a target is a reflector and a set of tooling offsets.\n  "
        "Acquisitions - an acquisition is a method for acquiring data, and a set of parameters "
        "for that method.\n  Operations - an operation is a method for processing data, and a "
        "set of parameters for that method.  Depending on the type of operation,\n  the "
        "parameters may include a Fit Profile.\n  Fit Profile - a fit profile is a type of "
        "geometry fit and a set of parameters for that fit.",
        "When any of the above components are edited, the interface informs the user of any "
        "affects that edit will have on the other databases.\n  For example, if the user edits "
        "an existing acquisition, but there are other measurement profiles using that "
        "acquisition, the user will be\n  shown a list of affected profiles.",
        "To define a new Measurement Profile, edit the acquisition and operation as desired, "
        "and hit 'Save As'.\n  This will save a new profile to the new name which you edit.\n  "
        "All profiles, including newly created profiles, use the 'Active' Target, as selected "
        "in the 'Targets/Retros' database."};
    QString text;
    for (const char* paragraph : paragraphs)
        text += QString::asprintf("- %s\n\n", qUtf8Printable(Tr(paragraph)));
    MessageBox(this, text, QString(), MB_OK | MB_ICONINFORMATION);
}

void DMeasEntities::OnOK() {}

void DMeasEntities::OnCancel() {
    closing = true;
    DestroyWindow();
}

void DMeasEntities::PostNcDestroy() {
    // A command waiting for the host still holds the object.
    if (m_waiting > 0)
        m_deletePending = true;
    else
        deleteLater();
}

void DMeasEntities::closeEvent(QCloseEvent* event) {
    if (busy) {
        event->ignore();
        return;
    }
    closing = true;
    Dialog::closeEvent(event);
}

bool DMeasEntities::IsCellRow(const CGridCtrl& grid, int row) {
    return row >= 0 && row >= grid.GetFixedRowCount() && row < grid.GetRowCount();
}

void DMeasEntities::ShowInValueCell(CGridCtrl& grid, int row, const QString& text) {
    grid.SetItemText(row, 1, text);
    grid.RedrawCell(row, 1);
}

bool DMeasEntities::Labelled(const QString& label, const char* text) const {
    return SameName(label, Tr(text));
}

void DMeasEntities::OnGridNotified(const NM_GRIDVIEW& record) {
    const auto& row = static_cast<const NM_GRIDVIEWROW&>(record);
    const bool acquisition = record.hdr.idFrom == UINT_PTR(IDC_ACQUISITION_GRID);
    if (record.hdr.code == NM_CLICK) {
        if (acquisition)
            OnAcquisitionGridClick(row);
        else
            OnOperationGridClick(row);
    } else if (record.hdr.code == NM_RCLICK && !acquisition) {
        OnOperationGridRightClick(row);
    }
}
