/*
 * Offers five unit choices as combos whose list positions are the values shared with the caller.
 * Track ties each combo to a member, and FillCombo later fills the combo and selects that member's
 * index. No data exchange is involved: a pick changes the member at once, even if the dialog is
 * then cancelled, so the caller has to go by the dialog's result.
 */
#include "kestrane/dialogs/dsetunits.h"

#include "ulvo/ulvolang.h"

namespace {

QStringList AngleEntries() {
    // The order carries the meaning: the position is the stored index, so 0 is decimal degrees and
    // 5 is seconds. Both angle combos use this list, which keeps an index equal in both.
    return {QStringLiteral("Decimal Degrees"),
            QStringLiteral("Deg:Min:Sec"),
            QStringLiteral("Radians"),
            QStringLiteral("Gons/Grad"),
            QStringLiteral("Mils"),
            QStringLiteral("Seconds")};
}

} // namespace

DSetUnits::DSetUnits(QWidget* parent) : Dialog(IDD, parent) {
    SetPersistKey(QStringLiteral("kestrane_DSetUnitsdlg"));
    SetWindowText(QStringLiteral("Units"));
    const struct {
        int id;
        const char* label;
    } rows[] = {{IDC_LINEAR_UNITS, "Linear Units"},
                {IDC_ANGULAR_UNITS, "Angular Units"},
                {IDC_TEMPERATURE_UNITS, "Temperature Units"},
                {IDC_PRESSURE_UNITS, "Pressure Units"},
                {IDC_LEVEL_ANGULAR_UNITS, "Angular Units for Level"}};
    int row = 0;
    for (const auto& [id, label] : rows) {
        addStatic(IDC_STATIC, QString::fromLatin1(label), Place{row, 0});
        addCombo(id, false, Place{row, 1});
        ++row;
    }
    addButton(IDOK, QStringLiteral("OK"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));

    Track(IDC_LINEAR_UNITS, distunit);
    Track(IDC_ANGULAR_UNITS, angunit);
    Track(IDC_TEMPERATURE_UNITS, tempunit);
    Track(IDC_PRESSURE_UNITS, pressunit);
    Track(IDC_LEVEL_ANGULAR_UNITS, levelangunit);
}

void DSetUnits::Track(int id, int& index) {
    // The handler holds index by reference and outlives this call, so index must refer to
    // something that lives as long as the dialog, as its members do.
    OnSelChange(id, [this, id, &index] { index = ComboGetCurSel(id); });
}

void DSetUnits::FillCombo(int id, const QStringList& entries, int current) {
    ComboResetContent(id);
    for (const QString& entry : entries)
        ComboAddString(id, UlvoLang.Translate(entry));
    ComboSetCurSel(id, current);
}

bool DSetUnits::OnInitDialog() {
    Dialog::OnInitDialog();
    // The default distunit of 1 selects "Inches"; inserting or reordering entries would change
    // what an index means to the caller.
    FillCombo(IDC_LINEAR_UNITS,
              {QStringLiteral("Feet"), QStringLiteral("Inches"), QStringLiteral("Meters"),
               QStringLiteral("Centimeters"), QStringLiteral("Millimeters")},
              distunit);
    FillCombo(IDC_ANGULAR_UNITS, AngleEntries(), angunit);
    FillCombo(IDC_TEMPERATURE_UNITS, {QStringLiteral("Celsius"), QStringLiteral("Farenheit")},
              tempunit);
    FillCombo(IDC_PRESSURE_UNITS,
              {QStringLiteral("mmHg"), QStringLiteral("inH2O"), QStringLiteral("inHg"),
               QStringLiteral("PSI"), QStringLiteral("hPA(mbar)")},
              pressunit);
    FillCombo(IDC_LEVEL_ANGULAR_UNITS, AngleEntries(), levelangunit);
    UlvoLang.Translate(this, 1);
    return true;
}
