#pragma once
// The event connections one start of an LMF driver makes between the
// tracker's objects and the driver's sinks. Every family keeps its
// connections here: the list releases what the driver's disconnection picks,
// everything (and detaches the start's sinks) before the next start, and
// everything when the driver goes, so that a tracker is never heard twice and
// no event reaches a driver that is gone.
#include "kestrane/drivers/lmfcommon/lmfdriversink.h"
#include "vendor/lmf/connectionpoints.h"

#include <functional>
#include <memory>
#include <vector>

class LmfEventConnections {
public:
    // One connection: the family's label for it (a row, a cookie kind), the
    // LMF object (not kept alive by the entry), its event interface, the
    // sink, whether the connection holds the sink, and the cookie the join
    // returned.
    struct Connection {
        int tag = 0;
        std::weak_ptr<lmf::LmfUnknown> source;
        lmf::IID iid;
        std::shared_ptr<lmf::EventSink> sink;
        bool holdsSink = false;
        quint32 cookie = 0;
    };

    LmfEventConnections() = default;
    LmfEventConnections(const LmfEventConnections&) = delete;
    LmfEventConnections& operator=(const LmfEventConnections&) = delete;
    ~LmfEventConnections();

    // A sink of this start: detached when the whole list is released.
    void KeepSink(const std::shared_ptr<LmfDetachableSink>& sink);
    // Joins the sink to the object's interface and keeps the connection; a
    // refused join is left out silently (false).
    bool Advise(int tag, const lmf::LmfPtr<lmf::LmfUnknown>& source, const lmf::IID& iid,
                const std::shared_ptr<lmf::EventSink>& sink, bool holdsSink);
    // Ends the connections `which` picks, lowest `rank` first and in the
    // order they were made within a rank. A source already gone has ended
    // its connections itself; a refused release is ignored.
    void Release(const std::function<bool(const Connection&)>& which,
                 const std::function<int(const Connection&)>& rank = {});
    // Ends the connection labelled `tag` on the object as fetched now; one
    // the object refuses to end stays listed.
    void Release(int tag, const lmf::LmfPtr<lmf::LmfUnknown>& source);
    // Ends every connection and detaches every sink kept so far: before a
    // new start and when the driver goes.
    void ReleaseAll();

    const std::vector<Connection>& Connections() const { return m_connections; }

private:
    std::vector<Connection> m_connections;
    std::vector<std::shared_ptr<LmfDetachableSink>> m_sinks;
};
