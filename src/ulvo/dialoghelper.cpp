/*
 * Changes fonts by copying a widget's present one, altering its weight alone and setting it back,
 * so face and size stay as they were.
 */
#include "ulvo/dialoghelper.h"

#include <QGroupBox>

void DialogHelper::MakeAllGroupBoxesBold(QWidget* dialog) {
    if (!dialog)
        return;
    const QList<QGroupBox*> groups = dialog->findChildren<QGroupBox*>();
    for (QGroupBox* group : groups) {
        QFont bold = group->font();
        bold.setBold(true);
        group->setFont(bold);
        // A child takes its parent's font unless it has one of its own.
        for (QWidget* child : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // A nested group box is in the outer list as well and gets its bold title there;
            // making it plain here could undo that.
            if (qobject_cast<QGroupBox*>(child))
                continue;
            QFont plain = child->font();
            plain.setBold(false);
            child->setFont(plain);
        }
    }
}

void DialogHelper::MakeControlBold(QWidget* control) {
    if (!control)
        return;
    QFont bold = control->font();
    bold.setBold(true);
    control->setFont(bold);
}
