#include "framework/grid/gridcellcombo.h"

#include "framework/grid/gridinplacelist.h"

#include <QPointer>
#include <QTimer>

IMPLEMENT_DYNCREATE(CGridCellCombo, CGridCell)

QWidget* CGridCellCombo::CreateInPlaceEditor(QWidget* parent, UINT firstChar) {
    auto* list = new GridInPlaceList(parent);
    list->setEditable(m_dwStyle == CBS_DROPDOWN);
    list->addItems(m_Strings);
    int index = list->findText(GetText(), Qt::MatchExactly);
    if (index < 0)
        index = list->findText(GetText(), Qt::MatchStartsWith);
    list->setCurrentIndex(index);
    if (list->isEditable())
        list->setEditText(GetText());
    if (firstChar == VK_LBUTTON) {
        // A click opens the list at once, once the editor is in place.
        QPointer<GridInPlaceList> guard(list);
        QTimer::singleShot(0, list, [guard] {
            if (guard && guard->isVisible())
                guard->showPopup();
        });
    }
    return list;
}

QString CGridCellCombo::GetEditorText(QWidget* editor) const {
    auto* list = qobject_cast<QComboBox*>(editor);
    // A list left without a choice keeps the cell's text.
    if (!list || (!list->isEditable() && list->currentIndex() < 0))
        return GetText();
    return list->currentText();
}
