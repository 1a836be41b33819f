#pragma once
// NetBIOS sessions, carried as the NetBIOS session service over TCP. A caller
// fills a control block and issues it; the block comes back with its return
// code (also the result) and the fields the command fills. Every command runs
// synchronously on blocking sockets: a receive blocks its thread until a
// message arrives, while other threads send and hang up on the same session.
//
// The service has no name server: a called name resolves through the
// settings (section "NetBIOS", entry "Names": a list of "name=host:port",
// port 139 when left out), and adapters are plain numbers (entry "Adapters":
// a list of numbers, {0} when unset). docs/netbios-session.md has the rest.
#include "framework/types.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace NetBios {

enum Command : BYTE {
    commandCall = 0x10,
    commandHangUp = 0x12,
    commandSend = 0x14,
    commandReceive = 0x15,
    commandAddName = 0x30,
    commandReset = 0x32,
    commandEnumerate = 0x37,
};

// Return codes, in NetBIOS's numbering.
enum ReturnCode : BYTE {
    rcSuccess = 0x00,
    rcBufferLength = 0x01,     // the buffer cannot hold the answer
    rcIllegalCommand = 0x03,   // unknown command
    rcTimedOut = 0x05,         // the session's time-out passed
    rcSessionNumber = 0x08,    // no session with that number on the adapter
    rcSessionClosed = 0x0A,    // the far end or a hang up closed the session
    rcDuplicateName = 0x0D,    // the name is on the adapter already
    rcSessionTableFull = 0x11, // every session number is in use
    rcIllegalName = 0x13,      // a name beginning with '*' or a 0 byte
    rcNoAnswer = 0x14,         // the called name is unknown, unreachable or refused
    rcNameNotFound = 0x15,     // the local name was not added on the adapter
    rcSessionAborted = 0x18,   // the connection broke or the far end broke the framing
    rcInvalidAdapter = 0x23,   // the adapter is not configured
    rcNotReset = 0x34,         // the adapter was not reset before use
};

inline constexpr int kNameSize = 16;
inline constexpr quint16 kDefaultPort = 139;
inline constexpr int kMaxAdapters = 255;

} // namespace NetBios

// One command. Time-outs count 500-millisecond units, 0 for none.
struct NetBiosControlBlock {
    BYTE command = 0;
    BYTE returnCode = 0;
    BYTE sessionNumber = 0; // set by call; used by send, receive and hang up
    BYTE nameNumber = 0;    // set by add name
    BYTE* buffer = nullptr;
    WORD length = 0; // the buffer's size; a receive leaves the message's length
    BYTE callName[NetBios::kNameSize] = {};
    BYTE name[NetBios::kNameSize] = {};
    BYTE receiveTimeout = 0;
    BYTE sendTimeout = 0;
    BYTE adapter = 0;
};

// The answer of an adapter enumeration: a count, then the adapter numbers.
struct NetBiosAdapterList {
    BYTE length = 0;
    BYTE adapters[NetBios::kMaxAdapters] = {};
};
static_assert(sizeof(NetBiosAdapterList) == 256);

// Issues the command and returns its return code.
BYTE NetBiosCommand(NetBiosControlBlock& block);

namespace NetBios {

// A name the settings resolve, as the service reads it.
struct Address {
    QString host;
    quint16 port = kDefaultPort;
};

// The address the settings give a name (trailing blanks ignored); nothing
// when no entry names it or its port is not a number from 1 to 65535.
std::optional<Address> Resolve(const QByteArray& name);
// Writes the name's entry, replacing an earlier one of the same name.
void SetAddress(const QString& name, const QString& host, quint16 port);
// The configured adapters, {0} when none are.
QList<BYTE> ConfiguredAdapters();
// For a caller whose request's reply wait ended: a message the session began
// to receive and did not complete is no reply to anything still asked, and
// is dropped (logged with its length), so the next message is framed from
// its own header. `begun` gets the part of its body that came. Bytes that
// arrive after the drop and before the session's next send are dropped too,
// and until a message's header is accepted, a header that is not a session
// message's or a keep-alive's, or a message longer than the receiving buffer,
// drops what is buffered in the same way. Whole messages received before the
// drop stay to be received. No effect on a session without a begun message.
// While the rest of the dropped message is owed, a reading of the bytes that
// holds a message shorter than `shortestMessage` bytes (at least 1: an empty
// message) is not taken: the rest of a message is no message of the caller's.
BYTE DropIncompleteMessage(BYTE adapter, BYTE sessionNumber, QByteArray& begun,
                           qsizetype shortestMessage = 1);
void SetAdapters(const QList<BYTE>& adapters);

} // namespace NetBios
