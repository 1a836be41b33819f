/*
 * Gives grid notifications one event type, registered with Qt at first use and then reused.
 */
#include "framework/grid/gridnotifyevent.h"

QEvent::Type GridNotifyEvent::EventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

GridNotifyEvent::GridNotifyEvent(const NM_GRIDVIEW* record)
    : QEvent(EventType()), m_record(record) {
    // A QEvent starts out accepted, so this must be cleared explicitly.
    setAccepted(false);
}
