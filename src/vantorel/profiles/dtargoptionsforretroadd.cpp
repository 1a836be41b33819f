/*
 * Shows which targets use the checked reflector and lets the operator pick what happens to them.
 * The constructor creates the controls and keeps the text and names, which OnInitDialog fills in;
 * the data exchange ties the radio group to option. No target is changed here, as the caller acts
 * on the option.
 */
#include "vantorel/profiles/dtargoptionsforretroadd.h"

#include "framework/ui/sharedicons.h"
#include "ulvo/ulvolang.h"

#include <QLabel>
#include <QListWidget>

DTargOptionsForRetroAdd::DTargOptionsForRetroAdd(const QString& text, const QStringList& names,
                                                 int option, QWidget* parent)
    : Dialog(IDD, parent), option(option), m_text(text), m_names(names) {
    SetWindowText(QStringLiteral("Target Options"));
    SetPersistKey(QStringLiteral("vantorel_DTargOptionsForRetroAdd"));
    addStatic(IDC_TEXT, QString())->setWordWrap(true);
    addControl(IDC_TARGET_LIST, new QListWidget(this));
    addRadio(IDC_REPLACE,
             QStringLiteral("Replace the Reflector in these Targets with the new one."), true);
    addRadio(IDC_MAKE_SIMILAR, QStringLiteral("Make similar Targets using the new Reflector."));
    addRadio(IDC_DO_NOTHING, QStringLiteral("Do nothing.  I'll take care of it."));
    addButton(IDOK, QStringLiteral("OK"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));
}

bool DTargOptionsForRetroAdd::OnInitDialog() {
    Dialog::OnInitDialog();
    setWindowIcon(SharedIcons::FromFile(QStringLiteral(":/icons/128.png")));
    SetDlgItemText(IDC_TEXT, m_text);
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(IDC_TARGET_LIST));
    for (const QString& name : m_names)
        list->addItem(name);
    UpdateData(true);
    UlvoLang.Translate(this, 1);
    return true;
}

void DTargOptionsForRetroAdd::DoDataExchange(DataExchange& dx) {
    Dialog::DoDataExchange(dx);
    // Counts from IDC_REPLACE in the order the buttons were added, giving the 0, 1 and 2 that
    // OfferTargetOptionsForNewReflector works with.
    DDX_Radio(dx, IDC_REPLACE, option);
}
