#pragma once
// The program's command line (docs/command-line.md): the host link, the
// instrument's serial number or address, and the start-up options.
#include <QString>
#include <QStringList>

class CmdLineSocket {
public:
    // The arguments after the program's name. A malformed command line is
    // shown to the operator (a message box, logged when unattended) and
    // leaves every field as constructed, so start-up goes on without a
    // command-line link.
    bool ParseCommandLine(const QStringList& arguments);
    // The text of the last refusal; empty after a successful parse.
    const QString& GetParseError() const { return m_parseError; }

    // Non-zero when the command line named the host link; start-up later
    // stores the outcome of the tracker ping in it.
    int GetLinkFlag() const { return m_linkFlag; }
    void SetLinkFlag(int flag) { m_linkFlag = flag; }

    const QString& GetHostAddress() const { return m_hostAddress; }
    int GetHostPort() const { return m_hostPort; }
    const QString& GetInstrumentName() const { return m_instrumentName; }
    const QString& GetInstrumentSN() const { return m_instrumentSN; }
    const QString& GetInstrumentIP() const { return m_instrumentIP; }
    bool Simulate() const { return m_simulate; }
    bool InitAtStartUp() const { return m_initAtStartUp; }
    bool RunWithoutInitRequirements() const { return m_runWithoutInitRequirements; }

private:
    // Fills this object or returns the refusal's text.
    QString Parse(const QStringList& arguments);

    int m_linkFlag = 0;
    QString m_hostAddress;
    int m_hostPort = 0;
    QString m_instrumentName;
    QString m_instrumentSN;
    QString m_instrumentIP;
    bool m_simulate = false;
    bool m_initAtStartUp = false;
    bool m_runWithoutInitRequirements = false;
    QString m_parseError;
};
