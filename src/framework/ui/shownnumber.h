#pragma once
// A number shown in a control by an exchange of its own kind (a text form of
// its own, or a window that reads its edits quietly): the control remembers
// the text and the value it stood for, as DDX_Text's do. While the control
// shows that text, untouched or typed back to it, it reads as the value it
// was given to the last bit, though the text would read back as another
// double; once it shows another text, that text is what the operator meant.
class Dialog;
class QString;

void ShowGivenNumber(Dialog& dialog, int id, const QString& text, double value);
// The value given, when the control still shows its text; false otherwise.
bool ReadsAsGiven(const Dialog& dialog, int id, double& value);
