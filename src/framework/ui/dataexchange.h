#pragma once
// Moving values between a dialog's members and its controls, as the
// dialogs' DoDataExchange is written: DDX_ functions move one value either
// way; DDV_ functions check the value just read. A failed read or check
// tells the operator in a message box, focuses the control and stops the
// exchange: every later DDX_/DDV_ call of that exchange does nothing.
#include <QString>

class Dialog;
class QWidget;

class DataExchange {
public:
    DataExchange(Dialog& dialog, bool saveAndValidate);

    // True when reading the controls into the members, false when filling
    // the controls from the members.
    bool SaveAndValidate() const { return m_saveAndValidate; }
    Dialog& DialogWnd() const { return m_dialog; }

    // Names the control being exchanged, the one a failed check focuses.
    QWidget* PrepareCtrl(int id);
    int LastControl() const { return m_lastControl; }

    void Fail(const QString& message);
    bool Failed() const { return m_failed; }

private:
    Dialog& m_dialog;
    bool m_saveAndValidate;
    int m_lastControl = 0;
    bool m_failed = false;
};

// A number whose edit still shows the text the exchange gave it keeps its
// value as it was: an edit the operator did not touch changes nothing,
// though its text would read back as another double.
void DDX_Text(DataExchange& dx, int id, int& value);
void DDX_Text(DataExchange& dx, int id, double& value);
void DDX_Text(DataExchange& dx, int id, QString& value);
// 0 unchecked, 1 checked, 2 indeterminate.
void DDX_Check(DataExchange& dx, int id, int& value);
void DDX_Check(DataExchange& dx, int id, bool& value);
// The selected item's index, -1 for none.
void DDX_CBIndex(DataExchange& dx, int id, int& value);
// The index of the checked button in the radio group that starts at firstId,
// -1 for none.
void DDX_Radio(DataExchange& dx, int firstId, int& value);

void DDV_MinMaxInt(DataExchange& dx, int value, int minValue, int maxValue);
void DDV_MinMaxDouble(DataExchange& dx, double value, double minValue, double maxValue);
// Also limits the edit to count characters when the controls are filled.
void DDV_MaxChars(DataExchange& dx, const QString& value, int count);

// A stored value that a window showed converted (into display units): kept
// as it was where the window hands back the value it was given (the operator
// did not edit it), else what was entered, converted back. A value shown and
// taken back through a unit is no change unless the operator changed it.
template <typename ToStored>
double KeptUnlessEdited(double stored, double shown, double returned, ToStored toStored) {
    return returned == shown ? stored : toStored(returned);
}
