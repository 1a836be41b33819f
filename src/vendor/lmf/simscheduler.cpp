/*
 * Keeps pending work in a list and drives it from one single-shot timer. After adds an item and
 * arms the timer for the soonest one; RunDue takes out what is due, runs it by due time and then
 * by id, and arms the timer again.
 */
#include "vendor/lmf/simscheduler.h"

#include "framework/clock.h"

#include <algorithm>

namespace lmf {

SimScheduler& SimScheduler::Instance() {
    static SimScheduler* scheduler = new SimScheduler;
    return *scheduler;
}

SimScheduler::SimScheduler() {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { RunDue(); });
}

quint64 SimScheduler::After(quint32 ms, std::function<void()> work) {
    m_items.push_back({Clock::GetTickCount() + ms, ++m_lastId, std::move(work)});
    Arm();
    return m_lastId;
}

void SimScheduler::Cancel(quint64 id) {
    std::erase_if(m_items, [id](const Item& item) { return item.id == id; });
}

void SimScheduler::RunDue() {
    const quint32 now = Clock::GetTickCount();
    std::vector<Item> due;
    for (auto it = m_items.begin(); it != m_items.end();) {
        // The signed difference keeps the order right when the 32-bit tick count wraps: with now
        // at 4294967290 and due at 5, it is -11, so the item waits.
        if (qint32(now - it->due) >= 0) {
            due.push_back(std::move(*it));
            it = m_items.erase(it);
        } else {
            ++it;
        }
    }
    std::sort(due.begin(), due.end(), [](const Item& a, const Item& b) {
        return qint32(a.due - b.due) < 0 || (a.due == b.due && a.id < b.id);
    });
    // The due items have already left m_items, so work that calls After cannot upset this loop.
    for (auto& item : due)
        item.work();
    Arm();
}

void SimScheduler::Arm() {
    if (m_items.empty()) {
        m_timer.stop();
        return;
    }
    qint64 wait = 0;
    if (!Clock::TicksInjected()) {
        const quint32 now = Clock::GetTickCount();
        qint64 soonest = std::numeric_limits<qint64>::max();
        for (const auto& item : m_items)
            soonest = std::min<qint64>(soonest, qint32(item.due - now));
        wait = std::max<qint64>(0, soonest);
    }
    m_timer.start(int(wait));
}

} // namespace lmf
