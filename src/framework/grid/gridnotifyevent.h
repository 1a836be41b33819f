#pragma once
// GridNotifyEvent: a grid's notification as its owner window receives it,
// sent synchronously (the window's event() handles it). The owner answers
// with SetResult; the record is valid only during the call.
#include "framework/grid/gridtypes.h"

#include <QEvent>

class GridNotifyEvent : public QEvent {
public:
    static QEvent::Type EventType();

    explicit GridNotifyEvent(const NM_GRIDVIEW* record);

    // The sender's control id (WPARAM of the notification).
    WPARAM ControlId() const { return m_record->hdr.idFrom; }
    int Code() const { return m_record->hdr.code; }
    // The record; grids that carry more than the kit's record derive from it.
    const NM_GRIDVIEW* Record() const { return m_record; }
    void SetResult(LRESULT result) { m_result = result; }
    LRESULT Result() const { return m_result; }

private:
    const NM_GRIDVIEW* m_record;
    LRESULT m_result = 0;
};
