#pragma once
// A host name and a TCP port, as the network links keep their peer.
#include <QString>

class SockAddress {
public:
    SockAddress() = default;
    SockAddress(const QString& host, quint16 port) : m_host(host), m_port(port) {}

    const QString& Host() const { return m_host; }
    quint16 Port() const { return m_port; }
    void Set(const QString& host, quint16 port) {
        m_host = host;
        m_port = port;
    }

private:
    QString m_host;
    quint16 m_port = 0;
};
