/*
 * Matches replies to requests by kind and age. Records are appended at the back and searched from
 * the front, so the oldest of a kind ends first. They are shared pointers, so a waiter can still
 * read the state of a record that has left the list.
 */
#include "kestrane/drivers/tplink/tpawaitedreplies.h"

TPAwaitedReplies::Record TPAwaitedReplies::Open(int kind) {
    m_open.append(std::make_shared<TPAwaitedReply>(kind));
    return m_open.last();
}

TPAwaitedReplies::Record TPAwaitedReplies::End(int kind, int state) {
    for (qsizetype i = 0; i < m_open.size(); ++i) {
        if (m_open[i]->kind != kind)
            continue;
        const Record ended = m_open.takeAt(i);
        ended->state = state;
        if (ended->givenUp) {
            // With A given up and B waiting, the first reply ends A and marks B overtaken; the
            // second ends B.
            for (const Record& newer : m_open) {
                if (newer->kind == kind)
                    newer->overtaken = true;
            }
        }
        return ended;
    }
    return nullptr;
}

void TPAwaitedReplies::Fail(const Record& record) {
    // A record already ended keeps its state, and removeOne then finds nothing to remove.
    if (record->state == TPAwaitedReply::awaiting)
        record->state = TPAwaitedReply::failed;
    m_open.removeOne(record);
}

void TPAwaitedReplies::GiveUp(const Record& record) {
    if (record->overtaken)
        m_open.removeOne(record);
    else
        record->givenUp = true;
}

void TPAwaitedReplies::FailAll() {
    for (const Record& record : m_open)
        record->state = TPAwaitedReply::failed;
    m_open.clear();
}

bool TPAwaitedReplies::Awaiting(int kind) const {
    for (const Record& record : m_open) {
        if (record->kind == kind)
            return true;
    }
    return false;
}

bool TPAwaitedReplies::Busy(int except, int quietWhenHeld) const {
    for (const Record& record : m_open) {
        if (record->kind != except && !(record->kind == quietWhenHeld && record->givenUp))
            return true;
    }
    return false;
}
