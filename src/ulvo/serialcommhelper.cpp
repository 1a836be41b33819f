#include "ulvo/serialcommhelper.h"

#include "framework/clock.h"
#include "framework/serialports.h"

#include <QSerialPort>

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
    m_port = std::move(port);
    m_buffer.clear();
    return true;
}

void SerialCommHelper::Close() {
    if (m_port && m_port->isOpen())
        m_port->close();
    m_port.reset();
    m_buffer.clear();
}

bool SerialCommHelper::IsOpen() const {
    return m_port && m_port->isOpen();
}

bool SerialCommHelper::SendCommand(const QByteArray& command) {
    if (!IsOpen())
        return false;
    const QByteArray bytes = command + m_suffix;
    if (m_port->write(bytes) != bytes.size())
        return false;
    m_port->flush();
    return true;
}

template <class Enough> bool SerialCommHelper::Fill(int timeoutMs, Enough enough) {
    if (!IsOpen())
        return false;
    m_buffer += m_port->readAll();
    quint32 last = Clock::GetTickCount();
    qint64 elapsed = 0;
    while (!enough()) {
        if (elapsed >= timeoutMs)
            return false;
        const bool injected = Clock::TicksInjected();
        if (m_port->waitForReadyRead(injected ? kInjectedSliceMs : int(timeoutMs - elapsed)))
            m_buffer += m_port->readAll();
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
    return true;
}

bool SerialCommHelper::ReadCount(QByteArray& bytes, int count, int timeoutMs) {
    if (!Fill(timeoutMs, [this, count] { return m_buffer.size() >= count; }))
        return false;
    bytes = m_buffer.left(count);
    m_buffer.remove(0, count);
    return true;
}
