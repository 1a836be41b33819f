#include "framework/io/datagramreader.h"

#include "framework/log.h"

#include <QPointer>
#include <QUdpSocket>
#include <utility>

DatagramReader::DatagramReader(QUdpSocket* socket, const QString& name, Bounds bounds,
                               Filter filter, Handler handler)
    : QObject(socket), m_socket(socket), m_name(name), m_bounds(bounds),
      m_filter(std::move(filter)), m_handler(std::move(handler)) {
    connect(socket, &QUdpSocket::readyRead, this, [this] {
        ReadBatch();
        if (!m_queue.isEmpty())
            PostPass();
    });
}

void DatagramReader::Stop() {
    m_stopped = true;
    m_queue.clear();
    disconnect(m_socket, nullptr, this, nullptr);
}

void DatagramReader::ReadBatch() {
    for (int read = 0; read < m_bounds.batch && !m_stopped && m_socket->hasPendingDatagrams();
         ++read) {
        QNetworkDatagram datagram = m_socket->receiveDatagram(m_bounds.datagramBytes);
        if (!m_filter(datagram))
            continue;
        if (m_queue.size() >= m_bounds.queued) {
            if (m_dropped++ == 0)
                AppLog::Warning(QStringLiteral("%1: datagrams dropped: %2 wait to be handled")
                                    .arg(m_name)
                                    .arg(m_queue.size()));
            continue;
        }
        m_queue.append(std::move(datagram));
    }
}

void DatagramReader::NoteDropsEnded() {
    if (m_dropped == 0 || !m_queue.isEmpty())
        return;
    AppLog::Warning(QStringLiteral("%1: %2 datagram(s) were dropped while the handler was behind")
                        .arg(m_name)
                        .arg(m_dropped));
    m_dropped = 0;
}

void DatagramReader::PostPass() {
    if (m_passPosted || m_stopped)
        return;
    m_passPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_passPosted = false;
            Pass();
        },
        Qt::QueuedConnection);
}

void DatagramReader::Pass() {
    const QPointer<DatagramReader> alive(this);
    for (int handed = 0; handed < m_bounds.batch && !m_stopped && !m_queue.isEmpty(); ++handed) {
        const QNetworkDatagram datagram = m_queue.takeFirst();
        // A handler that waits in a loop of its own hears what comes behind
        // it through the next pass.
        if (!m_queue.isEmpty())
            PostPass();
        m_handler(datagram);
        if (!alive)
            return;
    }
    NoteDropsEnded();
    if (!m_queue.isEmpty())
        PostPass();
}
