#pragma once
// Whether nothing is on its way through a loopback connection between two
// ends in this process. A busy machine may hold bytes on the loopback for
// milliseconds of real time; a test clock that stands still while they are
// on their way lets a reply arrive before its wait's time-out however slowly
// the machine delivers it.
#include <QTcpSocket>

#include <linux/sockios.h>
#include <sys/ioctl.h>

// Nothing written by this end and not yet taken in by the far end, and
// nothing arrived that this end has not read.
inline bool SocketQuiet(QTcpSocket* socket) {
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return true;
    if (socket->bytesToWrite() > 0)
        return false;
    const int fd = int(socket->socketDescriptor());
    int unsent = 0;
    int unread = 0;
    return fd < 0 || (ioctl(fd, SIOCOUTQ, &unsent) == 0 && ioctl(fd, FIONREAD, &unread) == 0 &&
                      unsent == 0 && unread == 0);
}
