#include "kestrane/drivers/tplink/tpawaitedreplies.h"

TPAwaitedReplies::Record TPAwaitedReplies::Open(int kind) {
    m_open.removeIf([kind](const Record& r) { return r->kind == kind && r->givenUp; });
    m_open.append(std::make_shared<TPAwaitedReply>(kind));
    return m_open.last();
}

bool TPAwaitedReplies::End(int kind, int state) {
    for (qsizetype i = 0; i < m_open.size(); ++i) {
        if (m_open[i]->kind == kind) {
            m_open[i]->state = state;
            m_open.removeAt(i);
            return true;
        }
    }
    return false;
}

void TPAwaitedReplies::Fail(const Record& record) {
    if (record->state == TPAwaitedReply::awaiting)
        record->state = TPAwaitedReply::failed;
    m_open.removeOne(record);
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

bool TPAwaitedReplies::AnyExcept(int except) const {
    for (const Record& record : m_open) {
        if (record->kind != except)
            return true;
    }
    return false;
}
