#pragma once
// Runs the simulated tracker's timed work when the clock's time for it has
// come. With an injected clock it looks at every pass of the event loop, so
// tests move time without sleeping.
#include <QObject>
#include <QTimer>
#include <functional>
#include <vector>

namespace lmf {

class SimScheduler : public QObject {
public:
    static SimScheduler& Instance();

    // Runs `work` once `ms` of clock time have passed; returns its id.
    quint64 After(quint32 ms, std::function<void()> work);
    void Cancel(quint64 id);

private:
    SimScheduler();
    void RunDue();
    void Arm();

    struct Item {
        quint32 due;
        quint64 id;
        std::function<void()> work;
    };
    std::vector<Item> m_items;
    quint64 m_lastId = 0;
    QTimer m_timer;
};

} // namespace lmf
