/*
 * Lays out a menu as a row of group boxes and stacks buttons inside them. A derived constructor
 * calls AddGroups with the titles, then AddWizardButton for each button.
 */
#include "kestrane/trackerdialogs/tkropchecksmenu.h"

#include "kestrane/dialogs/trackerdialoglook.h"

TkrOpChecksMenu::TkrOpChecksMenu(int idd, const QString& caption, const QString& persistKey,
                                 QWidget* parent)
    : Dialog(idd, parent) {
    SetWindowText(caption);
    if (!persistKey.isEmpty())
        SetPersistKey(persistKey);
}

void TkrOpChecksMenu::AddGroups(const QStringList& titles) {
    for (int column = 0; column < titles.size(); ++column)
        addGroup(kFirstGroup + column, titles[column], Place{0, column});
    addButton(IDOK, QStringLiteral("OK"));
}

void TkrOpChecksMenu::AddWizardButton(const Button& button, std::function<void()> run) {
    // A group not seen before starts at row 0, and row++ moves the stored value on: three buttons
    // in one group land in rows 0, 1 and 2.
    int& row = m_rows[button.group];
    addButton(button.id, QString::fromLatin1(button.caption), Place{row++, 0, 1, 1, button.group});
    if (run)
        OnCommand(button.id, std::move(run));
}

bool TkrOpChecksMenu::OnInitDialog() {
    Dialog::OnInitDialog();
    ApplyTrackerDialogLook(*this);
    return true;
}
