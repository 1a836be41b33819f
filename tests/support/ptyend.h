#pragma once
// The test's end of a pseudo-terminal pair: writes bytes to the line and
// reads what the code under test wrote, waiting on the descriptor.
#include "support/pseudoterminal.h"

#include <QByteArray>
#include <algorithm>
#include <poll.h>
#include <unistd.h>

inline bool PtyWrite(const PseudoTerminal& pty, const QByteArray& bytes) {
    return ::write(pty.Controller(), bytes.constData(), size_t(bytes.size())) ==
           ssize_t(bytes.size());
}

// Reads until `count` bytes came or nothing more arrives within timeoutMs.
inline QByteArray PtyRead(const PseudoTerminal& pty, qsizetype count, int timeoutMs = 5000) {
    QByteArray got;
    while (got.size() < count) {
        pollfd ready{pty.Controller(), POLLIN, 0};
        if (::poll(&ready, 1, timeoutMs) <= 0 || !(ready.revents & POLLIN))
            break;
        char buffer[256];
        const ssize_t n = ::read(pty.Controller(), buffer,
                                 size_t(std::min<qsizetype>(count - got.size(), sizeof buffer)));
        if (n <= 0)
            break;
        got.append(buffer, n);
    }
    return got;
}

// Reads up to and with the first CR, or what came before nothing more did.
inline QByteArray PtyReadCommand(const PseudoTerminal& pty, char end = '\r', int timeoutMs = 5000) {
    QByteArray got;
    while (!got.endsWith(end)) {
        const QByteArray next = PtyRead(pty, 1, timeoutMs);
        if (next.isEmpty())
            break;
        got += next;
    }
    return got;
}
