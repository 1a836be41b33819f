/*
 * Turns the start-up arguments into checked settings, or into one refusal text. ParseCommandLine
 * runs Parse on a scratch object, and Parse walks the arguments once, splits each into option and
 * value and passes the value to the small Is… checks. The first refusal ends the walk, so later
 * arguments are not looked at. The scratch object replaces the real one when the whole line is
 * good, which keeps a half-read command line from reaching the getters.
 */
#include "ulvo/hostlink/cmdlinesocket.h"

#include "framework/ui/messagebox.h"
#include "ulvo/ulvolang.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QSet>

namespace {

constexpr int kMaxSerialLength = 32;
constexpr int kMaxInstrumentNameLength = 259;
constexpr int kMaxHostNameLength = 253;

bool IsIPv4(const QString& text) {
    static const QRegularExpression octets(
        QStringLiteral("^(0|[1-9][0-9]{0,2})\\.(0|[1-9][0-9]{0,2})\\."
                       "(0|[1-9][0-9]{0,2})\\.(0|[1-9][0-9]{0,2})$"));
    const QRegularExpressionMatch match = octets.match(text);
    if (!match.hasMatch())
        return false;
    for (int i = 1; i <= 4; ++i) {
        if (match.captured(i).toInt() > 255)
            return false;
    }
    return true;
}

bool IsIPv6(const QString& text) {
    QHostAddress address;
    // The protocol is compared as well because setAddress also takes IPv4 text.
    return text.contains(QLatin1Char(':')) && address.setAddress(text) &&
           address.protocol() == QAbstractSocket::IPv6Protocol;
}

// Letters, digits and hyphens in dot-separated labels of 1 to 63, no label
// beginning or ending with a hyphen, and not all digits and dots (which
// would be a malformed IPv4 address).
bool IsHostName(const QString& text) {
    // One character, up to 61 in the middle and one at the end make the 63 a label may have; the
    // optional group lets a single character stand alone.
    static const QRegularExpression label(
        QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    static const QRegularExpression numeric(QStringLiteral("^[0-9.]+$"));
    if (text.isEmpty() || text.size() > kMaxHostNameLength || numeric.match(text).hasMatch())
        return false;
    const QStringList labels = text.split(QLatin1Char('.'));
    // An empty label fails the pattern, so "a..b" and a name ending in a dot are refused.
    for (const QString& part : labels) {
        if (!label.match(part).hasMatch())
            return false;
    }
    return true;
}

bool IsPort(const QString& text, int& port) {
    // Five digits at most keep toInt from overflowing; 99999 still gets through here and is
    // stopped by the range test below.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    if (!digits.match(text).hasMatch())
        return false;
    port = text.toInt();
    return port >= 1 && port <= 65535;
}

bool IsSerialNumber(const QString& text) {
    static const QRegularExpression serial(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return text.size() <= kMaxSerialLength && serial.match(text).hasMatch();
}

bool IsInstrumentName(const QString& text) {
    // Trimming serves the test for a blank name only; an accepted name is stored with its outer
    // spaces.
    if (text.size() > kMaxInstrumentNameLength || text.trimmed().isEmpty())
        return false;
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

const QSet<QString>& ValueOptions() {
    static const QSet<QString> options{QStringLiteral("--host"), QStringLiteral("--instrument"),
                                       QStringLiteral("--sn"), QStringLiteral("--ip")};
    return options;
}

const QSet<QString>& FlagOptions() {
    static const QSet<QString> options{QStringLiteral("--simulate"), QStringLiteral("--init"),
                                       QStringLiteral("--no-init-requirements")};
    return options;
}

} // namespace

bool CmdLineSocket::ParseCommandLine(const QStringList& arguments) {
    CmdLineSocket parsed;
    const QString error = parsed.Parse(arguments);
    // An empty argument list gives no error either, and leaves the defaults in place.
    if (error.isEmpty()) {
        *this = parsed;
        return true;
    }
    *this = CmdLineSocket();
    // Set after the reset, which would otherwise wipe the text again.
    m_parseError = error;
    MessageBox(error, Tr("Command Line"), MB_OK | MB_ICONERROR);
    return false;
}

QString CmdLineSocket::Parse(const QStringList& arguments) {
    QSet<QString> seen;
    for (const QString& argument : arguments) {
        // The first equals sign separates option and value, so --instrument=A=B names the
        // instrument "A=B".
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        const QString option = equals < 0 ? argument : argument.left(equals);
        const QString value = equals < 0 ? QString() : argument.mid(equals + 1);
        const bool takesValue = ValueOptions().contains(option);
        if (!takesValue && !FlagOptions().contains(option))
            return Tr("Unknown command-line argument '%1'.").arg(argument);
        // Repeats are found by option name alone, so the same option with another value is refused
        // too.
        if (seen.contains(option))
            return Tr("The command-line option '%1' is given twice.").arg(option);
        seen.insert(option);
        if (!takesValue) {
            // Tests for the sign and not for the text behind it, so "--simulate=" is refused as
            // well.
            if (equals >= 0)
                return Tr("The command-line option '%1' takes no value.").arg(option);
            if (option == QLatin1String("--simulate"))
                m_simulate = true;
            else if (option == QLatin1String("--init"))
                m_initAtStartUp = true;
            else
                m_runWithoutInitRequirements = true;
            continue;
        }
        // Both "--sn" and "--sn=" end here, as each leaves the value empty.
        if (value.isEmpty())
            return Tr("The command-line option '%1' needs a value.").arg(option);
        if (option == QLatin1String("--host")) {
            // ADDRESS:PORT, an IPv6 address in brackets.
            const qsizetype colon = value.lastIndexOf(QLatin1Char(':'));
            if (colon < 0)
                return Tr("The host link '%1' on the command line needs an address and a port.")
                    .arg(value);
            QString address = value.left(colon);
            const QString portText = value.mid(colon + 1);
            bool validAddress = false;
            if (address.startsWith(QLatin1Char('[')) && address.endsWith(QLatin1Char(']'))) {
                address = address.mid(1, address.size() - 2);
                validAddress = IsIPv6(address);
            } else {
                validAddress = IsIPv4(address) || IsHostName(address);
            }
            if (!validAddress)
                return Tr("The host address '%1' on the command line is not valid.")
                    .arg(value.left(colon));
            int port = 0;
            if (!IsPort(portText, port))
                return Tr("The host port '%1' on the command line is not valid (1 to 65535).")
                    .arg(portText);
            // Stored without the brackets, and only once address and port have both passed.
            m_hostAddress = address;
            m_hostPort = port;
            m_linkFlag = 1;
        } else if (option == QLatin1String("--instrument")) {
            if (!IsInstrumentName(value))
                return Tr("The instrument name '%1' on the command line is not valid.").arg(value);
            m_instrumentName = value;
        } else if (option == QLatin1String("--sn")) {
            if (!IsSerialNumber(value))
                return Tr("The instrument serial number '%1' on the command line is not valid.")
                    .arg(value);
            m_instrumentSN = value;
        } else {
            if (!IsIPv4(value) && !IsIPv6(value))
                return Tr("The instrument IP address '%1' on the command line is not valid.")
                    .arg(value);
            m_instrumentIP = value;
        }
    }
    return QString();
}
