#pragma once
// One NetBIOS session to a TP-Link controller: a control block, the adapter
// the session uses and the session number a call gave. Each command zeroes
// the block, puts the stored adapter in it, fills its own fields and issues
// it; the result is the block's return code (0 success).
#include "framework/io/netbios.h"

#include <QString>

class NetBiosSession {
public:
    NetBiosSession() = default;

    // Makes the adapter the session's and resets it.
    BYTE Reset(BYTE adapter);
    BYTE AddName(const QString& name);
    // Time-outs in 500-millisecond units, 0 for none. Stores the session
    // number on success, 0 on failure.
    BYTE Call(const QString& localName, const QString& remoteName, BYTE receiveTimeout,
              BYTE sendTimeout);
    BYTE Send(BYTE sessionNumber, const char* buffer, WORD length);
    // Blocks until a message arrives; GetReceivedLength then says how much of
    // the buffer it filled.
    BYTE Receive(BYTE sessionNumber, char* buffer, WORD length);
    WORD GetReceivedLength() const { return m_block.length; }
    // Drops a message the session began to receive and did not complete
    // (NetBios::DropIncompleteMessage); `begun` gets what came of its body.
    // While its rest is owed, no message shorter than `shortestMessage` is
    // taken.
    BYTE DropIncompleteMessage(QByteArray& begun, qsizetype shortestMessage = 1);
    // Its return code is of no use to anyone.
    void HangUp(BYTE sessionNumber);
    BYTE EnumAdapters(NetBiosAdapterList& list);
    void SetAdapter(BYTE adapter) { m_adapter = adapter; }
    BYTE GetAdapter() const { return m_adapter; }
    BYTE GetSessionNumber() const { return m_sessionNumber; }
    // Zeroes the block, keeping adapter and session number.
    void Clear();

    // A name on the session: ANSI, blank-padded or cut to 16 bytes.
    static void CopyName(BYTE (&field)[NetBios::kNameSize], const QString& name);
    // "NBCLIENT%02d" for the adapter; "%02d/" for the controller.
    static QString ClientName(int adapter);
    static QString ControllerName(int controller);

private:
    void Prepare(BYTE command);

    NetBiosControlBlock m_block;
    BYTE m_adapter = 0;
    BYTE m_sessionNumber = 0;
};
