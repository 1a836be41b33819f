/*
 * Keeps the list of joined event connections and ends them singly, by choice or all together.
 * Advise adds an entry only after the join succeeded, and the entry's cookie is what later ends
 * it. Sources are held weakly, so the list never keeps an LMF object alive, while sinks are shared
 * and live at least as long as their entry.
 */
#include "kestrane/drivers/lmfcommon/lmfeventconnections.h"

#include <algorithm>
#include <utility>

using namespace lmf;

namespace {

void End(const LmfEventConnections::Connection& connection) {
    if (const auto source = connection.source.lock())
        AfxConnectionUnadvise(LmfPtr<LmfUnknown>(source), connection.iid, connection.sink,
                              connection.holdsSink, connection.cookie);
}

} // namespace

LmfEventConnections::~LmfEventConnections() {
    ReleaseAll();
}

void LmfEventConnections::KeepSink(const std::shared_ptr<LmfDetachableSink>& sink) {
    m_sinks.push_back(sink);
}

bool LmfEventConnections::Advise(int tag, const LmfPtr<LmfUnknown>& source, const IID& iid,
                                 const std::shared_ptr<EventSink>& sink, bool holdsSink) {
    quint32 cookie = 0;
    if (!AfxConnectionAdvise(source, iid, sink, holdsSink, cookie))
        return false;
    m_connections.push_back({tag, source.shared(), iid, sink, holdsSink, cookie});
    return true;
}

void LmfEventConnections::Release(const std::function<bool(const Connection&)>& which,
                                  const std::function<int(const Connection&)>& rank) {
    std::vector<Connection> kept;
    std::vector<Connection> ending;
    for (Connection& connection : m_connections)
        (which(connection) ? ending : kept).push_back(std::move(connection));
    // The list is cut down before the first connection ends, so it no longer shows entries that
    // are on their way out.
    m_connections = std::move(kept);
    // The sort is stable: ranks 2, 1, 2 end the second connection, then the first, then the third.
    if (rank)
        std::stable_sort(
            ending.begin(), ending.end(),
            [&](const Connection& a, const Connection& b) { return rank(a) < rank(b); });
    for (const Connection& connection : ending)
        End(connection);
}

void LmfEventConnections::Release(int tag, const LmfPtr<LmfUnknown>& source) {
    // Only the first entry with the tag is taken, even if several share it.
    const auto found = std::find_if(m_connections.begin(), m_connections.end(),
                                    [tag](const Connection& made) { return made.tag == tag; });
    if (found == m_connections.end())
        return;
    if (AfxConnectionUnadvise(source, found->iid, found->sink, found->holdsSink, found->cookie))
        m_connections.erase(found);
}

void LmfEventConnections::ReleaseAll() {
    // Connections end before the sinks are detached. Both lists are emptied by the exchange, so a
    // second call finds nothing to do.
    for (const Connection& connection : std::exchange(m_connections, {}))
        End(connection);
    for (const auto& sink : std::exchange(m_sinks, {}))
        sink->Detach();
}
