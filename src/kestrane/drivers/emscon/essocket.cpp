#include "kestrane/drivers/emscon/essocket.h"

#include "framework/messenger.h"
#include "framework/ui/messagebox.h"
#include "kestrane/drivers/emscon/ruvaveslink.h"
#include "ulvo/ulvolang.h"

#include <QTcpSocket>

namespace {

// The longest a connect may block before it counts as failed.
constexpr int kConnectTimeoutMs = 10000;

} // namespace

ESSocket::ESSocket(RuvavESLink& owner, int& instances) : m_owner(owner), m_instances(instances) {
    ++m_instances;
}

ESSocket::~ESSocket() {
    Close();
    --m_instances;
}

bool ESSocket::Create() {
    if (m_instances != 1)
        return false;
    m_handle = std::make_unique<QTcpSocket>();
    lastError = 0;
    return true;
}

bool ESSocket::Connect(const QString& address, quint16 port) {
    if (!m_owner.CreateMessengerWindow()) {
        AfxMessageBox(Tr(m_owner.m_profile.windowFailureText), MB_ICONERROR);
        return false;
    }
    if (!m_handle)
        return false;
    m_handle->connectToHost(address, port);
    if (!m_handle->waitForConnected(kConnectTimeoutMs)) {
        lastError = int(m_handle->error());
        return false;
    }
    // An arrival and the end of the connection alike: the receive reads
    // what is whole and finds the connection gone once nothing more is.
    QObject::connect(m_handle.get(), &QTcpSocket::readyRead, m_owner.m_messenger.get(),
                     [owner = &m_owner] { owner->PostSocketNotice(); });
    QObject::connect(m_handle.get(), &QTcpSocket::disconnected, m_owner.m_messenger.get(),
                     [owner = &m_owner] { owner->PostSocketNotice(); });
    lastError = 0;
    return true;
}

void ESSocket::Close() {
    if (!m_handle)
        return;
    lastError = 0;
    QObject::disconnect(m_handle.get(), nullptr, nullptr, nullptr);
    m_handle->abort();
    m_handle.reset();
}

void ESSocket::OnReceive(int error) {
    m_owner.ReceiveOnePacket(error);
}
