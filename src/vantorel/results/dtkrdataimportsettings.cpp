/*
 * Asks how a polar data file is to be read and under which names its points are stored. The caller
 * sets the members before opening; the dialog previews the file, fills the combos and, on OK, puts
 * the choices back into the members for the caller to read. The combos and the comment characters
 * are read by hand in OnOK, while the radios, the check box and the name fields go through
 * DoDataExchange.
 */
#include "vantorel/results/dtkrdataimportsettings.h"

#include "kestrane/base/units.h"
#include "ulvo/ulvolang.h"
#include "vantorel/results/datafile.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTextStream>

// Keeps only a pointer to the data file, so that object must live as long as the dialog.
DTkrDataImportSettings::DTkrDataImportSettings(DataFile* dataFile, const QString& path,
                                               QWidget* parent)
    : VantorelDialog(IDD, parent), m_dataFile(dataFile), m_path(path) {
    SetWindowText(QStringLiteral("Tracker Data Import Settings"));
    KeepWindowRect(QString::fromLatin1(kPersistKey), kFixedSize);
    addEdit(IDC_FILE_NAME, Place{0, 0, 1, 4})->setReadOnly(true);
    addControl(IDC_PREVIEW, new QListWidget(this), Place{1, 0, 1, 4});
    addStatic(IDC_STATIC, QStringLiteral("Format"), Place{2, 0});
    addCombo(IDC_FORMAT, false, Place{2, 1});
    addStatic(IDC_STATIC, QStringLiteral("Distance Units"), Place{3, 0});
    addCombo(IDC_DISTANCE_UNITS, false, Place{3, 1});
    addStatic(IDC_STATIC, QStringLiteral("Angle Units"), Place{4, 0});
    addCombo(IDC_ANGLE_UNITS, false, Place{4, 1});
    addStatic(IDC_STATIC, QStringLiteral("Comment Characters"), Place{5, 0});
    addEdit(IDC_COMMENT_CHARACTERS, Place{5, 1});
    // The order within each pair matters: the first button stands for 0 and the second for 1 in
    // azimuthRadio and verticalRadio, and DataFile::Import takes 1 as clockwise and as elevation.
    addRadio(IDC_AZIMUTH_CCW, QStringLiteral("Azimuth is Counter-Clockwise"), true,
             Place{2, 2, 1, 2});
    addRadio(IDC_AZIMUTH_CW, QStringLiteral("Azimuth is Clockwise (reversed)"), false,
             Place{3, 2, 1, 2});
    addRadio(IDC_ZENITH, QStringLiteral("Vertical Angle is Zenith (0 is vertical)"), true,
             Place{4, 2, 1, 2});
    addRadio(IDC_ELEVATION, QStringLiteral("Vertical Angle is Elevation (0 is horizontal)"), false,
             Place{5, 2, 1, 2});
    addCheck(IDC_WRITE_CARTESIAN, QStringLiteral("Write Resulting Cartesian Data to a Text File"),
             Place{6, 0, 1, 4});
    addGroup(IDC_NAMES_BOX, QStringLiteral("VX Storage Name Overrides"), Place{7, 0, 1, 4});
    // Places inside the box count their rows and columns from the box's own corner, which is why
    // they start at 0 again.
    addStatic(IDC_STATIC, QStringLiteral("Collection"), Place{0, 0, 1, 1, IDC_NAMES_BOX});
    addEdit(IDC_COLLECTION, Place{0, 1, 1, 1, IDC_NAMES_BOX});
    addStatic(IDC_STATIC, QStringLiteral("Group"), Place{1, 0, 1, 1, IDC_NAMES_BOX});
    addEdit(IDC_GROUP, Place{1, 1, 1, 1, IDC_NAMES_BOX});
    addStatic(IDC_STATIC, QStringLiteral("First Target"), Place{2, 0, 1, 1, IDC_NAMES_BOX});
    addEdit(IDC_FIRST_TARGET, Place{2, 1, 1, 1, IDC_NAMES_BOX});
    addStatic(IDC_STATIC, QStringLiteral("(Target Names from File are used if present)"),
              Place{3, 0, 1, 2, IDC_NAMES_BOX});
    addButton(IDOK, QStringLiteral("OK / Import"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));
}

bool DTkrDataImportSettings::OnInitDialog() {
    Dialog::OnInitDialog();
    SetSmallIcon();
    // The preview is filled as part of this test. Without presets, or with a file that is missing
    // or empty, the combos stay unfilled.
    if (!m_dataFile || m_dataFile->presets.GetSize() == 0 || !ShowFirstLines())
        return true;
    QStringList presetNames;
    for (int i = 0; i < m_dataFile->presets.GetSize(); ++i)
        presetNames.append(m_dataFile->presets[i]->name);
    // The names go in by their order in presets, so the chosen item's data can serve as
    // presetIndex.
    FillCombo(IDC_FORMAT, presetNames, 0);
    FillCombo(IDC_DISTANCE_UNITS,
              QStringList(std::begin(Units::DistUnitNames), std::end(Units::DistUnitNames)), 2);
    FillCombo(IDC_ANGLE_UNITS,
              QStringList(std::begin(Units::AngUnitNames), std::end(Units::AngUnitNames)), 0);
    SetDlgItemText(IDC_COMMENT_CHARACTERS, commentCharacters);
    UlvoLang.Translate(this, 1);
    return true;
}

bool DTkrDataImportSettings::ShowFirstLines() {
    SetDlgItemText(IDC_FILE_NAME, m_path);
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    auto* preview = static_cast<QListWidget*>(GetDlgItem(IDC_PREVIEW));
    QTextStream stream(&file);
    QString line;
    int shown = 0;
    while (stream.readLineInto(&line)) {
        preview->addItem(line);
        // A longer file shows its first kPreviewLines lines and then three rows with a single dot.
        // The dots also follow a file of exactly that length, as the loop does not look ahead.
        if (++shown == kPreviewLines) {
            for (int dot = 0; dot < 3; ++dot)
                preview->addItem(QStringLiteral("."));
            break;
        }
    }
    // An empty file counts as a failure, just like one that cannot be opened.
    return shown > 0;
}

void DTkrDataImportSettings::FillCombo(int id, const QStringList& texts, int selected) {
    // Each item carries its index in texts, attached at the position the combo reported. The
    // choice thus stays right even if the combo orders its items differently.
    for (int i = 0; i < texts.size(); ++i)
        ComboSetItemData(id, ComboAddString(id, texts[i]), UINT_PTR(i));
    ComboSetCurSel(id, selected);
}

int DTkrDataImportSettings::SelectedData(int id) const {
    const int item = ComboGetCurSel(id);
    // With nothing selected the result is -1, which DataFile rejects as a preset and as a unit
    // when it reads a data line.
    return item >= 0 ? int(ComboGetItemData(id, item)) : -1;
}

void DTkrDataImportSettings::DoDataExchange(DataExchange& dx) {
    // Each radio pair is exchanged through its first button, and the member holds the position of
    // the checked one.
    DDX_Radio(dx, IDC_AZIMUTH_CCW, azimuthRadio);
    DDX_Radio(dx, IDC_ZENITH, verticalRadio);
    DDX_Check(dx, IDC_WRITE_CARTESIAN, writeCartesian);
    DDX_Text(dx, IDC_COLLECTION, collection);
    DDX_Text(dx, IDC_GROUP, group);
    DDX_Text(dx, IDC_FIRST_TARGET, firstTarget);
}

void DTkrDataImportSettings::OnOK() {
    // The combos are read before the base class handles OK. On Cancel these lines do not run, and
    // the caller ignores the members.
    presetIndex = SelectedData(IDC_FORMAT);
    distanceUnit = SelectedData(IDC_DISTANCE_UNITS);
    angleUnit = SelectedData(IDC_ANGLE_UNITS);
    commentCharacters = GetDlgItemText(IDC_COMMENT_CHARACTERS);
    Dialog::OnOK();
}
