/*
 * Carries values between dialog members and controls, one call per control, in the direction the
 * DataExchange was built with. Filling a numeric control also records its text and value as
 * properties on the widget, which outlive the exchange, so a later saving pass can return the
 * exact value if the text still matches. Each check relies on the control named last, so it must
 * directly follow the call that exchanged its value.
 */
#include "framework/ui/dataexchange.h"

#include "framework/ui/dialog.h"
#include "framework/ui/messagebox.h"
#include "framework/ui/shownnumber.h"

#include <QLineEdit>
#include <QVariant>
#include <cmath>

namespace {

// As many digits as a double holds, so a value survives a round trip.
QString formatDouble(double value) {
    return QString::asprintf("%.*g", 15, value);
}

// The text the exchange last put in a control and the value it stood for:
// a control that still shows that text was not edited, or was edited back,
// and its member takes the value it was given, whatever the text would read
// back as.
const char* const kShownText = "vexlarShownText";
const char* const kShownValue = "vexlarShownValue";

void Show(Dialog& dialog, int id, const QString& text, const QVariant& value) {
    dialog.SetDlgItemText(id, text);
    if (QWidget* control = dialog.GetDlgItem(id)) {
        control->setProperty(kShownText, text);
        control->setProperty(kShownValue, value);
    }
}

// Returns an invalid variant when there is no control, nothing was recorded or the text differs.
// The comparison is exact, so even an added space makes the caller parse the text.
QVariant GivenValue(const Dialog& dialog, int id) {
    const QWidget* control = dialog.GetDlgItem(id);
    if (!control)
        return {};
    const QVariant shown = control->property(kShownText);
    if (!shown.isValid() || shown.toString() != dialog.GetDlgItemText(id))
        return {};
    return control->property(kShownValue);
}

} // namespace

DataExchange::DataExchange(Dialog& dialog, bool saveAndValidate)
    : m_dialog(dialog), m_saveAndValidate(saveAndValidate) {}

QWidget* DataExchange::PrepareCtrl(int id) {
    m_lastControl = id;
    return m_dialog.GetDlgItem(id);
}

// Only the first failure is reported. An empty message skips the box but still fails the exchange
// and moves the focus.
void DataExchange::Fail(const QString& message) {
    if (m_failed)
        return;
    m_failed = true;
    if (!message.isEmpty())
        AfxMessageBox(message, MB_ICONEXCLAMATION);
    if (QWidget* control = m_dialog.GetDlgItem(m_lastControl)) {
        control->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->selectAll();
    }
}

// For callers that format the number themselves: 1.49999 shown as "1.5" comes back from
// ReadsAsGiven as 1.49999 while the text stays "1.5".
void ShowGivenNumber(Dialog& dialog, int id, const QString& text, double value) {
    Show(dialog, id, text, value);
}

bool ReadsAsGiven(const Dialog& dialog, int id, double& value) {
    const QVariant given = GivenValue(dialog, id);
    // The type test also turns away a value recorded by the integer exchange; value is then left
    // untouched.
    if (given.typeId() != QMetaType::Double)
        return false;
    value = given.toDouble();
    return true;
}

void DDX_Text(DataExchange& dx, int id, int& value) {
    if (dx.Failed())
        return;
    dx.PrepareCtrl(id);
    Dialog& dialog = dx.DialogWnd();
    if (!dx.SaveAndValidate()) {
        Show(dialog, id, QString::number(value), value);
        return;
    }
    // A control filled with a double fails this type test and has its text parsed, so a fraction
    // is not silently converted to an integer.
    if (const QVariant given = GivenValue(dialog, id); given.typeId() == QMetaType::Int) {
        value = given.toInt();
        return;
    }
    bool ok = false;
    // Empty text, "12.5" and numbers beyond the range of int all fail here, and the member keeps
    // its old value.
    const int read = dialog.GetDlgItemText(id).trimmed().toInt(&ok);
    if (!ok) {
        dx.Fail(QStringLiteral("Please enter an integer."));
        return;
    }
    value = read;
}

void DDX_Text(DataExchange& dx, int id, double& value) {
    if (dx.Failed())
        return;
    dx.PrepareCtrl(id);
    Dialog& dialog = dx.DialogWnd();
    if (!dx.SaveAndValidate()) {
        Show(dialog, id, formatDouble(value), value);
        return;
    }
    // One third is shown as 0.333333333333333, which parses to a different double; an unedited
    // control therefore gives back the recorded value instead.
    if (ReadsAsGiven(dialog, id, value))
        return;
    bool ok = false;
    const double read = dialog.GetDlgItemText(id).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(read)) {
        dx.Fail(QStringLiteral("Please enter a number."));
        return;
    }
    value = read;
}

// The text is the value itself, so nothing is recorded, and it is stored untrimmed.
void DDX_Text(DataExchange& dx, int id, QString& value) {
    if (dx.Failed())
        return;
    dx.PrepareCtrl(id);
    if (dx.SaveAndValidate())
        value = dx.DialogWnd().GetDlgItemText(id);
    else
        dx.DialogWnd().SetDlgItemText(id, value);
}

void DDX_Check(DataExchange& dx, int id, int& value) {
    if (dx.Failed())
        return;
    dx.PrepareCtrl(id);
    if (dx.SaveAndValidate())
        value = dx.DialogWnd().IsDlgButtonChecked(id);
    else
        dx.DialogWnd().CheckDlgButton(id, value);
}

// The indeterminate state, 2, reads as false. If the exchange has already failed, check keeps the
// 1 or 0 it started with and value does not change.
void DDX_Check(DataExchange& dx, int id, bool& value) {
    int check = value ? 1 : 0;
    DDX_Check(dx, id, check);
    value = check == 1;
}

// When filling, an index outside the list clears the selection, so it would read back as -1.
void DDX_CBIndex(DataExchange& dx, int id, int& value) {
    if (dx.Failed())
        return;
    dx.PrepareCtrl(id);
    if (dx.SaveAndValidate())
        value = dx.DialogWnd().ComboGetCurSel(id);
    else
        dx.DialogWnd().ComboSetCurSel(id, value);
}

// The value is a position in the group, not a control id: with buttons 10, 11 and 12 and 11
// checked, it is 1. Filling with -1 matches no position and so clears every button.
void DDX_Radio(DataExchange& dx, int firstId, int& value) {
    if (dx.Failed())
        return;
    dx.PrepareCtrl(firstId);
    Dialog& dialog = dx.DialogWnd();
    const QList<int> group = dialog.RadioGroup(firstId);
    if (dx.SaveAndValidate()) {
        value = -1;
        for (int i = 0; i < group.size(); ++i) {
            if (dialog.IsDlgButtonChecked(group.at(i)))
                value = i;
        }
        return;
    }
    for (int i = 0; i < group.size(); ++i)
        dialog.CheckDlgButton(group.at(i), i == value ? 1 : 0);
}

// Both bounds are allowed. The member has already received the value by now, so a failed check
// leaves the out-of-range number in it; the caller learns of it through Failed.
void DDV_MinMaxInt(DataExchange& dx, int value, int minValue, int maxValue) {
    if (dx.Failed() || !dx.SaveAndValidate())
        return;
    if (value < minValue || value > maxValue)
        dx.Fail(
            QString::asprintf("Please enter an integer between %d and %d.", minValue, maxValue));
}

void DDV_MinMaxDouble(DataExchange& dx, double value, double minValue, double maxValue) {
    if (dx.Failed() || !dx.SaveAndValidate())
        return;
    // Written so that a value that is not a number fails too.
    if (!(value >= minValue && value <= maxValue))
        dx.Fail(QStringLiteral("Please enter a number between %1 and %2.")
                    .arg(formatDouble(minValue), formatDouble(maxValue)));
}

// When filling, the limit goes to the control exchanged last, if that is a QLineEdit. Other text
// controls get no limit, so for them the length test on saving is what enforces it. The length
// counts UTF-16 units, so a character outside the basic plane counts as two.
void DDV_MaxChars(DataExchange& dx, const QString& value, int count) {
    if (dx.Failed())
        return;
    if (!dx.SaveAndValidate()) {
        if (auto* edit = qobject_cast<QLineEdit*>(dx.DialogWnd().GetDlgItem(dx.LastControl())))
            edit->setMaxLength(count);
        return;
    }
    if (value.size() > count)
        dx.Fail(QString::asprintf("Please enter no more than %d characters.", count));
}
