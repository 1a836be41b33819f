/*
 * Issues NetBIOS commands through a single control block. The command methods start with Prepare,
 * which wipes the block and puts the stored adapter in, then set their own fields and issue it.
 * Reset chooses the adapter and a successful Call stores the session number, which the caller
 * passes back to Send, Receive and HangUp. Since the block is reused, a received length has to be
 * read before the next command.
 */
#include "kestrane/drivers/tplink/netbiossession.h"

#include <algorithm>
#include <cstring>

void NetBiosSession::Prepare(BYTE command) {
    Clear();
    m_block.command = command;
    m_block.adapter = m_adapter;
}

void NetBiosSession::Clear() {
    m_block = NetBiosControlBlock{};
}

BYTE NetBiosSession::Reset(BYTE adapter) {
    // Stored before Prepare, which copies it into the block, and kept even if the reset fails.
    m_adapter = adapter;
    Prepare(NetBios::commandReset);
    return NetBiosCommand(m_block);
}

BYTE NetBiosSession::AddName(const QString& name) {
    Prepare(NetBios::commandAddName);
    CopyName(m_block.name, name);
    return NetBiosCommand(m_block);
}

BYTE NetBiosSession::Call(const QString& localName, const QString& remoteName, BYTE receiveTimeout,
                          BYTE sendTimeout) {
    Prepare(NetBios::commandCall);
    CopyName(m_block.name, localName);
    CopyName(m_block.callName, remoteName);
    m_block.receiveTimeout = receiveTimeout;
    m_block.sendTimeout = sendTimeout;
    const BYTE rc = NetBiosCommand(m_block);
    m_sessionNumber = rc == NetBios::rcSuccess ? m_block.sessionNumber : 0;
    return rc;
}

BYTE NetBiosSession::Send(BYTE sessionNumber, const char* buffer, WORD length) {
    Prepare(NetBios::commandSend);
    m_block.sessionNumber = sessionNumber;
    // The block has one writable buffer pointer for both directions, hence the cast on data that
    // is only sent.
    m_block.buffer = reinterpret_cast<BYTE*>(const_cast<char*>(buffer));
    m_block.length = length;
    return NetBiosCommand(m_block);
}

BYTE NetBiosSession::Receive(BYTE sessionNumber, char* buffer, WORD length) {
    Prepare(NetBios::commandReceive);
    m_block.sessionNumber = sessionNumber;
    m_block.buffer = reinterpret_cast<BYTE*>(buffer);
    m_block.length = length;
    return NetBiosCommand(m_block);
}

BYTE NetBiosSession::DropIncompleteMessage(QByteArray& begun, qsizetype shortestMessage) {
    return NetBios::DropIncompleteMessage(m_adapter, m_sessionNumber, begun, shortestMessage);
}

void NetBiosSession::HangUp(BYTE sessionNumber) {
    Prepare(NetBios::commandHangUp);
    m_block.sessionNumber = sessionNumber;
    NetBiosCommand(m_block);
}

BYTE NetBiosSession::EnumAdapters(NetBiosAdapterList& list) {
    Prepare(NetBios::commandEnumerate);
    list = NetBiosAdapterList{};
    m_block.buffer = reinterpret_cast<BYTE*>(&list);
    m_block.length = sizeof list;
    return NetBiosCommand(m_block);
}

void NetBiosSession::CopyName(BYTE (&field)[NetBios::kNameSize], const QString& name) {
    const QByteArray ansi = name.toLatin1();
    // Filled with blanks first, then overwritten from the left: controller 1 gives "01/" and 13
    // blanks. A name that fills the field has no terminating zero.
    std::memset(field, ' ', sizeof field);
    std::memcpy(field, ansi.constData(), std::min<size_t>(size_t(ansi.size()), sizeof field));
}

QString NetBiosSession::ClientName(int adapter) {
    return QString::asprintf("NBCLIENT%02d", adapter);
}

QString NetBiosSession::ControllerName(int controller) {
    return QString::asprintf("%02d/", controller);
}
