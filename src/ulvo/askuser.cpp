/*
 * Builds a modal dialog in code, showing the prompt as both title and label and the incoming
 * answer in the edit; answer is overwritten only after OK.
 */
#include "ulvo/askuser.h"

#include "framework/ui/dialog.h"

bool AskUser(const QString& prompt, QString& answer, QWidget* parent) {
    Dialog dialog(kAskUserDialogId, parent);
    dialog.SetWindowText(prompt);
    dialog.addStatic(kAskUserPromptId, prompt, Dialog::Place{0, 0});
    dialog.addEdit(kAskUserAnswerId, Dialog::Place{1, 0});
    dialog.addButton(IDOK, QStringLiteral("OK"));
    dialog.addButton(IDCANCEL, QStringLiteral("Cancel"));
    dialog.SetDlgItemText(kAskUserAnswerId, answer);
    if (dialog.DoModal() != IDOK)
        return false;
    answer = dialog.GetDlgItemText(kAskUserAnswerId);
    return true;
}
