#pragma once
// Connection points: an LMF object that raises events offers one point per
// event interface; a sink joins a point and receives that interface's events
// by dispatch number. Events are posted: they reach the sinks joined when
// they are delivered, in the order they were joined, after the raising call
// has returned.
#include "vendor/lmf/lmfcom.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace lmf {

// One event argument, by position: bool, short, long, double, text, object.
using EventArg = std::variant<bool, short, qint32, double, QString, LmfPtr<LmfUnknown>>;
using EventArgs = QList<EventArg>;

class EventSink {
public:
    virtual ~EventSink() = default;
    // Whether the sink takes events of this interface.
    virtual bool AnswersInterface(const IID& iid) const = 0;
    virtual void Invoke(const IID& iid, int dispid, const EventArgs& args) = 0;
};

// The connection points of one object.
class ConnectionPointContainer : public virtual LmfUnknown {
public:
    ConnectionPointContainer();
    ~ConnectionPointContainer() override;

    bool HasConnectionPoint(const IID& iid) const;
    bool Advise(const IID& iid, const std::shared_ptr<EventSink>& sink, bool holdsSink,
                quint32& cookie);
    bool Unadvise(const IID& iid, const std::shared_ptr<EventSink>& sink, quint32 cookie);
    // How many sinks are joined to the point now (for the simulator's tests).
    int ConnectionCount(const IID& iid) const;
    // Something that ends every connection of this object when called, as a
    // server going away does, and does nothing once the object is gone. A sink
    // that keeps the object it listens to would otherwise keep both alive.
    std::function<void()> ConnectionEnder() const;

protected:
    // Called once per event interface by the object's constructor.
    void OfferEvents(const IID& iid);
    // Queues the event for the sinks of `iid`; returns at once.
    void Fire(const IID& iid, int dispid, EventArgs args) const;
    // The simulator refuses or records joins here; true lets the join go on.
    virtual bool AcceptAdvise(const IID& iid);
    virtual void NoteUnadvise(const IID& iid, quint32 cookie);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// Joins `sink` to the point `iid` of `source`. With `holdsSink` the point
// keeps the sink alive; otherwise it holds it weakly and skips it once it is
// gone. False when the source is empty or offers no such point, the sink
// does not answer the interface, or the source refuses.
bool AfxConnectionAdvise(const LmfPtr<LmfUnknown>& source, const IID& iid,
                         const std::shared_ptr<EventSink>& sink, bool holdsSink, quint32& cookie);
// False for an unknown cookie, another sink or a point that does not exist.
bool AfxConnectionUnadvise(const LmfPtr<LmfUnknown>& source, const IID& iid,
                           const std::shared_ptr<EventSink>& sink, bool holdsSink, quint32 cookie);

// Delivers every event queued so far, as an apartment-threaded call that
// waits for its server pumps them.
void DeliverQueuedEvents();

} // namespace lmf
