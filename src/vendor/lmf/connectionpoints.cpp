/*
 * Queues the events an object raises and hands each to the sinks joined when it is delivered. Fire
 * posts a closure to one shared queue object; when the event loop or DeliverQueuedEvents runs it,
 * State::Deliver calls the sinks of that interface. The connections live in a State behind a
 * shared pointer, which queued events and connection enders hold only weakly, so neither keeps it
 * alive. An interface must be offered before a sink can join it.
 */
#include "vendor/lmf/connectionpoints.h"

#include "framework/log.h"

#include <QCoreApplication>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QScopeGuard>

namespace lmf {

namespace {

struct Connection {
    quint32 cookie;
    std::shared_ptr<EventSink> held;
    std::weak_ptr<EventSink> weak;

    // Null once a weakly held sink is gone; otherwise the result keeps the sink alive while the
    // caller uses it.
    std::shared_ptr<EventSink> Sink() const { return held ? held : weak.lock(); }
};

// The object every event is posted to, so that events keep their order.
QObject* EventQueue() {
    // The QPointer turns null when the queue is deleted, so the next call builds a new one.
    static QPointer<QObject> queue;
    if (!queue) {
        queue = new QObject;
        queue->setObjectName(QStringLiteral("LmfEventQueue"));
        if (QCoreApplication::instance())
            QObject::connect(QCoreApplication::instance(), &QObject::destroyed, queue.data(),
                             &QObject::deleteLater);
    }
    return queue;
}

// How deep event delivery is nested: a sink's own outgoing calls do not
// deliver the events behind the one it handles, so batches keep their order.
int g_delivering = 0;

} // namespace

struct ConnectionPointContainer::State {
    QHash<IID, std::vector<Connection>> points;
    quint32 lastCookie = 0;

    void Deliver(const IID& iid, int dispid, const EventArgs& args) const {
        const auto point = points.constFind(iid);
        if (point == points.constEnd())
            return;
        // Invoke may make a sink join or leave, which changes the vector behind `point`, so the
        // live sinks are copied first. One that leaves during the loop still gets this event.
        std::vector<std::shared_ptr<EventSink>> sinks;
        for (const Connection& connection : *point)
            if (auto sink = connection.Sink())
                sinks.push_back(std::move(sink));
        ++g_delivering;
        const auto leave = qScopeGuard([] { --g_delivering; });
        for (const auto& sink : sinks) {
            try {
                sink->Invoke(iid, dispid, args);
            } catch (const std::exception& e) {
                AppLog::Warning(QStringLiteral("LMF event %1 of %2 left its sink: %3")
                                    .arg(dispid)
                                    .arg(iid.toString(), QString::fromLocal8Bit(e.what())));
            } catch (...) {
                AppLog::Warning(QStringLiteral("LMF event %1 of %2 left its sink")
                                    .arg(dispid)
                                    .arg(iid.toString()));
            }
        }
    }
};

ConnectionPointContainer::ConnectionPointContainer() : m_state(std::make_shared<State>()) {}

ConnectionPointContainer::~ConnectionPointContainer() = default;

bool ConnectionPointContainer::HasConnectionPoint(const IID& iid) const {
    return m_state->points.contains(iid);
}

bool ConnectionPointContainer::Advise(const IID& iid, const std::shared_ptr<EventSink>& sink,
                                      bool holdsSink, quint32& cookie) {
    auto point = m_state->points.find(iid);
    if (point == m_state->points.end() || !sink || !sink->AnswersInterface(iid) ||
        !AcceptAdvise(iid))
        return false;
    // Cookies count up across the object's points: the first join gets 1, the next 2, even on
    // another interface. The weak pointer is set either way; only `held` makes the point an owner.
    Connection connection{++m_state->lastCookie, nullptr, sink};
    if (holdsSink)
        connection.held = sink;
    point->push_back(std::move(connection));
    cookie = m_state->lastCookie;
    return true;
}

bool ConnectionPointContainer::Unadvise(const IID& iid, const std::shared_ptr<EventSink>& sink,
                                        quint32 cookie) {
    auto point = m_state->points.find(iid);
    if (point == m_state->points.end())
        return false;
    for (auto it = point->begin(); it != point->end(); ++it) {
        if (it->cookie != cookie)
            continue;
        // Null for a weak sink that is gone: the cookie alone then removes its entry. A live sink
        // must be the one passed in.
        const auto joined = it->Sink();
        if (joined && joined != sink)
            return false;
        point->erase(it);
        NoteUnadvise(iid, cookie);
        return true;
    }
    return false;
}

int ConnectionPointContainer::ConnectionCount(const IID& iid) const {
    const auto point = m_state->points.constFind(iid);
    return point == m_state->points.constEnd() ? 0 : int(point->size());
}

std::function<void()> ConnectionPointContainer::ConnectionEnder() const {
    std::weak_ptr<State> weak = m_state;
    return [weak] {
        // Declared before `ended`, so the state outlives the release of the sinks. The points stay
        // offered, with empty lists.
        const auto state = weak.lock();
        if (!state)
            return;
        // The sinks are released after the points are empty: a sink that goes
        // may take this object's last owner with it.
        QHash<IID, std::vector<Connection>> ended;
        for (auto point = state->points.begin(); point != state->points.end(); ++point)
            ended.insert(point.key(), std::exchange(point.value(), {}));
    };
}

void ConnectionPointContainer::OfferEvents(const IID& iid) {
    // Inserting replaces the value of an existing key, so offering an interface again would drop
    // its connections.
    m_state->points.insert(iid, {});
}

void ConnectionPointContainer::Fire(const IID& iid, int dispid, EventArgs args) const {
    std::weak_ptr<State> state = m_state;
    QMetaObject::invokeMethod(
        EventQueue(),
        [state, iid, dispid, args = std::move(args)] {
            // The lock keeps the state alive through Deliver even if a sink releases the object;
            // an event whose object is already gone is dropped.
            if (auto alive = state.lock())
                alive->Deliver(iid, dispid, args);
        },
        Qt::QueuedConnection);
}

bool ConnectionPointContainer::AcceptAdvise(const IID&) {
    return true;
}

void ConnectionPointContainer::NoteUnadvise(const IID&, quint32) {}

bool AfxConnectionAdvise(const LmfPtr<LmfUnknown>& source, const IID& iid,
                         const std::shared_ptr<EventSink>& sink, bool holdsSink, quint32& cookie) {
    // get() gives null for an empty source, where -> would throw, and casting null gives null, so
    // the answer is false.
    auto* container = dynamic_cast<ConnectionPointContainer*>(source.get());
    return container && container->Advise(iid, sink, holdsSink, cookie);
}

bool AfxConnectionUnadvise(const LmfPtr<LmfUnknown>& source, const IID& iid,
                           const std::shared_ptr<EventSink>& sink, bool, quint32 cookie) {
    auto* container = dynamic_cast<ConnectionPointContainer*>(source.get());
    return container && container->Unadvise(iid, sink, cookie);
}

void DeliverQueuedEvents() {
    if (g_delivering > 0)
        return;
    // Runs the queue's posted calls only; events of other objects stay queued.
    QCoreApplication::sendPostedEvents(EventQueue(), QEvent::MetaCall);
}

} // namespace lmf
