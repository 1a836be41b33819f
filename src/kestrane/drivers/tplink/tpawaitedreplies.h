#pragma once
// The controller replies the TP-Link driver awaits, one record per request.
// A record is opened just before its command goes out and ends once: by the
// first reply of its kind that no older record awaits (answered, or refused
// when the reply could not be read), by a send that failed, or, with every
// other record, by a lost session. A wait looks only at its own record, so
// no wait can end another, however the waits nest.
//
// The replies carry no request number. A record whose waiter gave up is held
// until one reply of its kind has come, so that a late reply goes to it and
// not to the next request of its kind. What that cannot tell apart: a reply
// held records take while a newer request waits may have been the newer
// one's (its own was lost, or came before the late one); such a newer
// request is overtaken: the reply it then receives may be the late one, so
// its waiter takes no values from it, and when it gives up it is forgotten
// rather than held, so a reply that never comes costs one request after it,
// not every one.
#include "ulvo/vector.h"

#include <QList>
#include <memory>

class TPAwaitedReply {
public:
    // The values a BlockingTriState wait reads: 0 while awaited, 1 answered.
    enum State { awaiting = 0, answered = 1, refused = 2, failed = 3 };

    explicit TPAwaitedReply(int kind) : kind(kind) {}

    const int kind; // the reply's class (TPReply::Class)
    int state = awaiting;
    // Set when its waiter gave up: the request stays owed until a reply of
    // its kind comes; that reply's values are no one's.
    bool givenUp = false;
    // Set when a held record took a reply of this kind while this one
    // waited: that reply may have been this one's.
    bool overtaken = false;
    // The position a position reply brought to this request.
    Vector position;
};

class TPAwaitedReplies {
public:
    using Record = std::shared_ptr<TPAwaitedReply>;

    // A new record awaiting a reply of `kind`, behind every record of that
    // kind still owed, held ones too.
    Record Open(int kind);
    // Ends the oldest record of `kind` as `state`; null when none awaits
    // one. A held record that ends so marks the newer ones of its kind
    // overtaken.
    Record End(int kind, int state);
    // Ends the record as failed; it keeps nothing busy.
    void Fail(const Record& record);
    // The record's waiter gives up: the record is held until a reply of its
    // kind comes, unless it was overtaken, when it is forgotten.
    void GiveUp(const Record& record);
    // Ends every record as failed.
    void FailAll();
    // Whether a reply of `kind` is owed, to a waiter or a held record.
    bool Awaiting(int kind) const;
    // Whether any reply keeps the driver busy: any but ones of `except`, and
    // of `quietWhenHeld` only while its waiter still waits.
    bool Busy(int except, int quietWhenHeld) const;

private:
    QList<Record> m_open; // oldest first
};
