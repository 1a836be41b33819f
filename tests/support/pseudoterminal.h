#pragma once
// A pseudo-terminal pair: the test holds the controller end, the code under
// test opens the device path of the other end as its serial line.
#include <QString>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

class PseudoTerminal {
public:
    PseudoTerminal() {
        m_controller = posix_openpt(O_RDWR | O_NOCTTY);
        char name[128] = {};
        if (m_controller < 0 || grantpt(m_controller) != 0 || unlockpt(m_controller) != 0 ||
            ptsname_r(m_controller, name, sizeof name) != 0)
            return;
        m_devicePath = QString::fromLocal8Bit(name);
    }
    ~PseudoTerminal() { Close(); }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // Empty when the pair could not be made.
    QString DevicePath() const { return m_devicePath; }
    int Controller() const { return m_controller; }
    // Closes the controller end: the line hangs up under whoever holds the
    // device.
    void Close() {
        if (m_controller >= 0)
            close(m_controller);
        m_controller = -1;
    }

private:
    int m_controller = -1;
    QString m_devicePath;
};
