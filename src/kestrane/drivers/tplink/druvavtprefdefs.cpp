/*
 * Lists the reflector definitions found in a chosen MDB and, on OK, turns the accurately defined
 * ones into Reflector objects. The path travels between the edit field and mdbPath through
 * UpdateData, and both FillList and OnOK load the definitions afresh from mdbPath. The list holds
 * text for the operator only; the result is built from the loaded definitions and left in
 * accurateReflectors.
 */
#include "kestrane/drivers/tplink/druvavtprefdefs.h"

#include "framework/ui/filedialog.h"
#include "kestrane/base/units.h"
#include "kestrane/drivers/tplink/cstmdbreflectordefinitions.h"
#include "ulvo/ulvolang.h"

#include <QListWidget>

DRuvavTPRefDefs::DRuvavTPRefDefs(QWidget* parent) : Dialog(IDD, parent) {
    SetPersistKey(QStringLiteral("ruvavTPRefDefs"));
    SetWindowText(QStringLiteral("Reflector Definitions from the MDB"));
    const int group = 100;
    addGroup(group, QStringLiteral("MDB"), Place{0, 0});
    addStatic(IDC_STATIC, QStringLiteral("Path:"), Place{0, 0, 1, 1, group});
    addEdit(IDC_PATH, Place{0, 1, 1, 1, group});
    addButton(IDC_BROWSE, QStringLiteral("Browse"), Place{0, 2, 1, 1, group});
    addControl(IDC_LIST, new QListWidget(this), Place{1, 0});
    addButton(IDC_READ, QStringLiteral("Read from Specified MDB"));
    addButton(IDOK, QStringLiteral("Add Accurate Definitions to SMR Database"));
    OnCommand(IDC_BROWSE, [this] {
        FileDialogRequest request;
        request.fileName = QStringLiteral("*.mdb;");
        request.filter =
            QStringLiteral("Lecia TP Tracker mdb File (*.mdb)|*.mdb| All Files (*.*)|*.*||");
        request.title = QStringLiteral("Select Ruvav Tracker MDB File");
        // Only the field shows the new path here; the list keeps its old lines until Read is
        // pressed.
        if (const std::optional<QString> chosen = GetFilePath(request, this)) {
            mdbPath = *chosen;
            UpdateData(false);
        }
    });
    OnCommand(IDC_READ, [this] {
        // FillList works from mdbPath, so a typed path has to be fetched from the field first.
        UpdateData(true);
        FillList();
    });
}

QString DRuvavTPRefDefs::ListLine(const CSTReflectorDefinition& definition) {
    return QString::asprintf("%s %10.6lf %10.6lf %10.6lf %s", qPrintable(definition.name),
                             definition.angle1, definition.angle2, definition.distance,
                             definition.accuratelyDefined ? "Accurately Defined" : "Manual Input");
}

// Size, type and offset are all taken from substrings of the name. Lengths are in metres: "1.5in"
// gives 0.0254 * 0.75 = 0.01905, half the diameter, and a name with no known size gets the same
// radius.
Reflector DRuvavTPRefDefs::MakeReflector(const CSTReflectorDefinition& definition) {
    const QString& name = definition.name;
    Reflector reflector;
    reflector.name = QStringLiteral("Mfcr:%1").arg(name);
    if (name.contains(QLatin1String("0.5in")))
        reflector.radius = 0.0254 * 0.25;
    else if (name.contains(QLatin1String("1.5in")))
        reflector.radius = 0.0254 * 0.75;
    else if (name.contains(QLatin1String("75mm")))
        reflector.radius = 0.0375;
    else
        reflector.radius = 0.0254 * 0.75;
    // "CCR" contains the letters "CR", so it has to be excluded below, or "CCR 1.5in" would become
    // type 2 instead of 1. "TBR 0.5in" becomes type 3 with offset 0.00531, "CR 75mm" type 2 with
    // offset 0.05911.
    if (name.contains(QLatin1String("TBR"))) {
        reflector.reflectorType = 3;
        reflector.distanceOffset = name.contains(QLatin1String("0.5in")) ? 0.00531 : 0.0;
    } else if ((name.contains(QLatin1String("CR")) || name.contains(QLatin1String("CE"))) &&
               !name.contains(QLatin1String("CCR"))) {
        reflector.reflectorType = 2;
        reflector.distanceOffset = name.contains(QLatin1String("75mm")) ? 0.05911 : 0.0;
    } else {
        reflector.reflectorType = 1;
        reflector.distanceOffset = 0.0;
    }
    reflector.nestPosition =
        Vector(definition.distance, definition.angle1 / Units::DTR, definition.angle2 / Units::DTR);
    return reflector;
}

bool DRuvavTPRefDefs::OnInitDialog() {
    Dialog::OnInitDialog();
    FillList();
    UlvoLang.Translate(this, 1);
    setWindowFlag(Qt::WindowStaysOnTopHint, Units::toolBarModeOn);
    return true;
}

void DRuvavTPRefDefs::DoDataExchange(DataExchange& dx) {
    DDX_Text(dx, IDC_PATH, mdbPath);
}

void DRuvavTPRefDefs::FillList() {
    mdbFolder = CSTMDBInterfaceWrapper::FolderOf(mdbPath);
    auto* list = static_cast<QListWidget*>(GetDlgItem(IDC_LIST));
    // Cleared first, so a second read replaces the lines instead of adding to them.
    list->clear();
    CSTMDBReflectorDefinitions definitions;
    definitions.mdbPath = mdbPath;
    definitions.Load();
    for (const auto& definition : definitions.definitions)
        list->addItem(ListLine(*definition));
    UpdateData(false);
}

void DRuvavTPRefDefs::OnOK() {
    CSTMDBReflectorDefinitions definitions;
    definitions.mdbPath = mdbPath;
    definitions.Load();
    // Emptied before filling, so the result holds this load only; without an accurately defined
    // entry it stays empty.
    accurateReflectors.clear();
    for (const auto& definition : definitions.definitions) {
        if (definition->accuratelyDefined)
            accurateReflectors.append(MakeReflector(*definition));
    }
    EndDialog(IDOK);
}
