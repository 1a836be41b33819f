#pragma once
// The controller replies the TP-Link driver awaits, one record per request.
// A record is opened just before its command goes out and ends once: by the
// first reply of its kind that no older record awaits (answered, or refused
// when the reply could not be read), by a send that failed, or, with every
// other record, by a lost session. A wait looks only at its own record, so
// no wait can end another, however the waits nest.
#include <QList>
#include <memory>

class TPAwaitedReply {
public:
    // The values a BlockingTriState wait reads: 0 while awaited, 1 answered.
    enum State { awaiting = 0, answered = 1, refused = 2, failed = 3 };

    explicit TPAwaitedReply(int kind) : kind(kind) {}

    const int kind; // the reply's class (TPReply::Class)
    int state = awaiting;
    // Set when its waiter gave up: the request stays owed, so the driver
    // stays busy, until a reply of its kind comes or a new request of that
    // kind takes its place.
    bool givenUp = false;
};

class TPAwaitedReplies {
public:
    using Record = std::shared_ptr<TPAwaitedReply>;

    // A new record awaiting a reply of `kind`; the records of that kind whose
    // waiters gave up are forgotten.
    Record Open(int kind);
    // Ends the oldest record of `kind` as `state`; false when none awaits one.
    bool End(int kind, int state);
    // Ends the record as failed; it keeps nothing busy.
    void Fail(const Record& record);
    // The record's waiter gives up; the request stays owed.
    static void GiveUp(const Record& record) { record->givenUp = true; }
    // Ends every record as failed.
    void FailAll();
    // Whether a reply of `kind` is owed.
    bool Awaiting(int kind) const;
    // Whether any reply is owed except ones of `except`.
    bool AnyExcept(int except) const;

private:
    QList<Record> m_open; // oldest first
};
