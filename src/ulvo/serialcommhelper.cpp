#include "ulvo/serialcommhelper.h"

#include "framework/clock.h"
#include "framework/log.h"
#include "framework/serialports.h"

#include <QSerialPort>
#include <algorithm>

namespace {

// How often a wait on a test clock reads it again.
constexpr int kInjectedSliceMs = 10;

QSerialPort::Parity ToParity(int parity) {
    return parity == 1   ? QSerialPort::OddParity
           : parity == 2 ? QSerialPort::EvenParity
                         : QSerialPort::NoParity;
}

QSerialPort::FlowControl ToFlowControl(int flow) {
    return flow == 1   ? QSerialPort::SoftwareControl
           : flow == 2 ? QSerialPort::HardwareControl
                       : QSerialPort::NoFlowControl;
}

} // namespace

SerialCommHelper::SerialCommHelper() = default;

SerialCommHelper::~SerialCommHelper() {
    Close();
}

bool SerialCommHelper::Start() {
    Close();
    const QString device = SerialPorts::DevicePath(m_settings.port);
    if (device.isEmpty())
        return false;
    auto port = std::make_unique<QSerialPort>(device);
    const bool opened =
        port->open(QIODevice::ReadWrite) && port->setBaudRate(m_settings.baud) &&
        port->setDataBits(m_settings.dataBits >= 5 && m_settings.dataBits <= 8
                              ? QSerialPort::DataBits(m_settings.dataBits)
                              : QSerialPort::Data8) &&
        port->setParity(ToParity(m_settings.parity)) &&
        port->setStopBits(m_settings.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop) &&
        port->setFlowControl(ToFlowControl(m_settings.flowControl));
    if (!opened)
        return false;
    port->clear();
    port->setReadBufferSize(kLongestReply);
    QObject::connect(port.get(), &QSerialPort::errorOccurred, port.get(),
                     [this](QSerialPort::SerialPortError error) { OnError(int(error)); });
    m_port = std::move(port);
    DropHeldBytes();
    m_lost = false;
    return true;
}

void SerialCommHelper::OnError(int error) {
    if (m_lost)
        return;
    const QString loss = SerialPorts::LossOf(*m_port, error);
    if (loss.isEmpty())
        return;
    m_lost = true;
    AppLog::Warning(QStringLiteral("Serial port %1 (%2): %3; it is closed and commands on it "
                                   "fail until it is started again")
                        .arg(m_settings.port)
                        .arg(m_port->portName(), loss));
    // The error comes from inside the port's own notifier or wait: it is
    // closed once that has returned (from the loop, or by the wait itself).
    QMetaObject::invokeMethod(
        m_port.get(),
        [this] {
            if (m_port && m_port->isOpen())
                m_port->close();
        },
        Qt::QueuedConnection);
}

void SerialCommHelper::Close() {
    if (m_port && m_port->isOpen())
        m_port->close();
    m_port.reset();
    DropHeldBytes();
}

bool SerialCommHelper::IsOpen() const {
    return m_port && m_port->isOpen() && !m_lost;
}

bool SerialCommHelper::SendCommand(const QByteArray& command) {
    if (!IsOpen())
        return false;
    m_port->clear(QSerialPort::Input);
    DropHeldBytes();
    const QByteArray bytes = command + m_suffix;
    if (m_port->write(bytes) != bytes.size())
        return false;
    m_port->flush();
    return true;
}

void SerialCommHelper::TakeAvailable() {
    const QByteArray bytes = m_port->readAll();
    for (const char byte : bytes) {
        const bool terminator = m_terminators.contains(byte);
        if (m_overflowing) {
            if (!terminator) {
                ++m_overlongLength;
                continue;
            }
            LogOverlongLine(true);
            continue;
        }
        m_buffer.append(byte);
        m_runLength = terminator ? 0 : m_runLength + 1;
        if (m_runLength <= kLongestReply)
            continue;
        // The line outgrew its room: it goes whole, with its terminator when
        // that comes; only its head is kept to say what was dropped.
        m_overflowing = true;
        m_overlongLength = m_runLength;
        m_overlongHead = m_buffer.right(m_runLength).left(kQuotedBytes);
        m_buffer.chop(m_runLength);
        m_runLength = 0;
    }
}

void SerialCommHelper::LogOverlongLine(bool ended) {
    AppLog::Warning(QStringLiteral("Serial port %1: a line of %2%3 bytes (longer than %4) "
                                   "dropped%5: %6...")
                        .arg(m_settings.port)
                        .arg(ended ? QString() : QStringLiteral("at least "))
                        .arg(m_overlongLength)
                        .arg(kLongestReply)
                        .arg(ended ? QString() : QStringLiteral(" unended"))
                        .arg(QString::fromLatin1(m_overlongHead)));
    m_overflowing = false;
    m_overlongLength = 0;
    m_overlongHead.clear();
}

void SerialCommHelper::DropHeldBytes() {
    if (m_overflowing)
        LogOverlongLine(false);
    m_buffer.clear();
    m_runLength = 0;
}

template <class Enough> bool SerialCommHelper::Fill(int timeoutMs, Enough enough) {
    if (!IsOpen())
        return false;
    TakeAvailable();
    quint32 last = Clock::GetTickCount();
    qint64 elapsed = 0;
    while (!enough()) {
        if (elapsed >= timeoutMs)
            return false;
        const bool injected = Clock::TicksInjected();
        if (m_port->waitForReadyRead(injected ? kInjectedSliceMs : int(timeoutMs - elapsed)))
            TakeAvailable();
        // A port lost while waiting answers nothing more.
        if (m_lost) {
            m_port->close();
            return false;
        }
        const quint32 now = Clock::GetTickCount();
        const quint32 step = now - last;
        last = now;
        elapsed += step;
        // Nothing on this thread moves a test clock that stands still.
        if (injected && step == 0 && !enough())
            return false;
    }
    return true;
}

bool SerialCommHelper::ReadToTerminator(QByteArray& reply, int timeoutMs) {
    qsizetype at = -1;
    const auto found = [this, &at] {
        for (qsizetype i = 0; i < m_buffer.size(); ++i) {
            if (m_terminators.contains(m_buffer[i])) {
                at = i;
                return true;
            }
        }
        return false;
    };
    if (!Fill(timeoutMs, found))
        return false;
    reply = m_buffer.left(at);
    m_lastTerminator = m_buffer[at];
    m_buffer.remove(0, at + 1);
    m_runLength = std::min(m_runLength, m_buffer.size());
    return true;
}

bool SerialCommHelper::ReadCount(QByteArray& bytes, int count, int timeoutMs) {
    if (!Fill(timeoutMs, [this, count] { return m_buffer.size() >= count; }))
        return false;
    bytes = m_buffer.left(count);
    m_buffer.remove(0, count);
    m_runLength = std::min(m_runLength, m_buffer.size());
    return true;
}
