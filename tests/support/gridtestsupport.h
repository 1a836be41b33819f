#pragma once
// A window that owns grids in tests: it records every notification the grid
// sends it and answers with a chosen result.
#include "framework/grid/gridctrlbase.h"
#include "framework/grid/gridnotifyevent.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>

struct GridNote {
    int code = 0;
    int row = -1;
    int col = -1;
    UINT_PTR id = 0;
    QString text; // the cell's text when the notification arrived
};

class NotifyRecorder : public QWidget {
public:
    QList<GridNote> notes;
    std::function<LRESULT(const GridNotifyEvent&)> answer;

    QList<int> Codes() const {
        QList<int> codes;
        for (const GridNote& note : notes)
            codes << note.code;
        return codes;
    }
    // The notes of one code only.
    QList<GridNote> Of(int code) const {
        QList<GridNote> found;
        for (const GridNote& note : notes)
            if (note.code == code)
                found << note;
        return found;
    }

protected:
    bool event(QEvent* e) override {
        if (e->type() != GridNotifyEvent::EventType())
            return QWidget::event(e);
        auto* notify = static_cast<GridNotifyEvent*>(e);
        const NM_GRIDVIEW* record = notify->Record();
        GridCtrlBase* grid = record->hdr.hwndFrom;
        notes.append({notify->Code(), record->iRow, record->iColumn, notify->ControlId(),
                      grid ? grid->GetItemText(record->iRow, record->iColumn) : QString()});
        notify->SetResult(answer ? answer(*notify) : 0);
        return true;
    }
};

// Shows the owner with the grid filling it, so editors, focus and drawing
// behave as on screen.
inline void ShowOwner(QWidget& owner, QWidget& grid, QSize size = QSize(420, 300)) {
    if (!owner.layout()) {
        auto* layout = new QVBoxLayout(&owner);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    owner.layout()->addWidget(&grid);
    owner.resize(size);
    owner.show();
    owner.activateWindow();
    (void)QTest::qWaitForWindowExposed(&owner);
    grid.setFocus();
}

inline QPoint CellCentre(const GridCtrlBase& grid, int row, int col) {
    QRect rect;
    grid.GetCellRect(row, col, rect);
    return rect.center();
}

inline void ClickCell(GridCtrlBase& grid, int row, int col, Qt::KeyboardModifiers mods = {}) {
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, mods, CellCentre(grid, row, col));
}

// The editor the grid has open, or null.
inline QWidget* OpenEditor(const GridCtrlBase& grid) {
    QWidget* focus = QApplication::focusWidget();
    return focus && grid.viewport()->isAncestorOf(focus) ? focus : nullptr;
}
