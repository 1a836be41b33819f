/*
 * Shows four push buttons and forwards each click to the simulator driver, with A to D calling its
 * trigger handlers 1 to 4. The constructor builds the controls and binds them; OnInitDialog then
 * translates the texts. Closing runs through OnCancel to PostNcDestroy, which schedules the
 * deletion, so the object must be created with new.
 */
#include "kestrane/drivers/simulator/simulated4buttonremote.h"

#include "kestrane/drivers/simulator/simlowlevel.h"
#include "ulvo/ulvolang.h"

#include <QLabel>

Simulated4ButtonRemote::Simulated4ButtonRemote(SimLowLevel* driver, ModelessDialogTracker& tracker,
                                               QWidget* parent)
    : Dialog(IDD, parent), m_driver(driver), m_helper(tracker, this) {
    SetPersistKey(QStringLiteral("kestrane_simulate4buttonremotedlg"));
    SetWindowText(QStringLiteral("Simulated Remote Control"));
    addButton(IDC_BUTTON_A, QStringLiteral("Button A"), Place{0, 0});
    addButton(IDC_BUTTON_B, QStringLiteral("Button B"), Place{0, 1});
    addButton(IDC_BUTTON_C, QStringLiteral("Button C"), Place{1, 0});
    addButton(IDC_BUTTON_D, QStringLiteral("Button D"), Place{1, 1});
    // The note wraps in some forty characters rather than widening the window.
    QLabel* note = addStatic(
        IDC_STATIC,
        QStringLiteral("NOTE: Each button runs the action programmed for it (Program Remote), "
                       "on a running measurement too (e.g. pause, resume, stop), as a real "
                       "remote's button does."),
        Place{2, 0, 1, 2});
    note->setWordWrap(true);
    QSizePolicy policy = note->sizePolicy();
    // Ignored makes the layout disregard the width the unwrapped text would ask for, so the
    // minimum width set below decides instead.
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    note->setSizePolicy(policy);
    note->setMinimumWidth(note->fontMetrics().averageCharWidth() * 40);

    // The handlers use m_driver without a null test, so the driver must be valid for as long as
    // the window can be clicked.
    OnCommand(IDC_BUTTON_A, [this] { m_driver->OnTriggerButton1Pressed(); });
    OnCommand(IDC_BUTTON_B, [this] { m_driver->OnTriggerButton2Pressed(); });
    OnCommand(IDC_BUTTON_C, [this] { m_driver->OnTriggerButton3Pressed(); });
    OnCommand(IDC_BUTTON_D, [this] { m_driver->OnTriggerButton4Pressed(); });
}

bool Simulated4ButtonRemote::OnInitDialog() {
    Dialog::OnInitDialog();
    UlvoLang.Translate(this, 1);
    return true;
}

void Simulated4ButtonRemote::OnOK() {}

void Simulated4ButtonRemote::OnCancel() {
    DestroyWindow();
}

void Simulated4ButtonRemote::PostNcDestroy() {
    deleteLater();
}
