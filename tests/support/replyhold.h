#pragma once
// Holds a test clock still while a peer's thread owes the program a reply it
// waits for: the reply then comes before the wait's time-out, however slowly
// the peer's thread is scheduled. Each reply is held for at most a stated
// real time, so a reply that never comes still lets its wait end.
#include <QElapsedTimer>
#include <functional>

class ReplyHold {
public:
    // `awaited` names the replies awaited now, a bit each (0: none). A wait
    // that follows another at once (the first reply cleared its bit, the next
    // command set another) changes the value and so gets a hold of its own.
    ReplyHold(std::function<quint32()> awaited, qint64 mostMs)
        : m_awaited(std::move(awaited)), m_mostMs(mostMs) {}

    // Told once for each hold that ran out before the reply came, with the
    // replies awaited: the peer's thread had no time to answer, so the wait
    // that follows may end by its time-out.
    std::function<void(quint32 awaited)> onRunOut;

    // Whether the clock stands still now.
    bool Holding() {
        const quint32 awaited = m_awaited ? m_awaited() : 0;
        if (awaited == 0) {
            m_held.invalidate();
            return false;
        }
        if (awaited != m_heldFor || !m_held.isValid()) {
            m_heldFor = awaited;
            m_held.start();
            m_toldRunOut = false;
        }
        if (m_held.elapsed() < m_mostMs)
            return true;
        if (!m_toldRunOut && onRunOut)
            onRunOut(awaited);
        m_toldRunOut = true;
        return false;
    }

private:
    std::function<quint32()> m_awaited;
    qint64 m_mostMs;
    quint32 m_heldFor = 0;
    bool m_toldRunOut = false;
    QElapsedTimer m_held;
};
