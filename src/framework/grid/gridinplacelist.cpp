/*
 * Hides the popup first, then emits closedUp, so listeners find it closed.
 */
#include "framework/grid/gridinplacelist.h"

GridInPlaceList::GridInPlaceList(QWidget* parent) : QComboBox(parent) {}

void GridInPlaceList::hidePopup() {
    QComboBox::hidePopup();
    emit closedUp();
}
