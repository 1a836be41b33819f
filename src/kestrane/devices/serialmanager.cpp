#include "kestrane/devices/serialmanager.h"

#include "framework/clock.h"
#include "framework/log.h"
#include "framework/serialports.h"
#include "kestrane/devices/serialsocket.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QSerialPort>
#include <QThread>
#include <cstring>

namespace {

QSerialPort::Parity ToParity(BYTE parity) {
    switch (parity) {
    case 1:
        return QSerialPort::OddParity;
    case 2:
        return QSerialPort::EvenParity;
    case 3:
        return QSerialPort::MarkParity;
    case 4:
        return QSerialPort::SpaceParity;
    default:
        return QSerialPort::NoParity;
    }
}

QSerialPort::StopBits ToStopBits(BYTE stopBits) {
    switch (stopBits) {
    case 1:
        return QSerialPort::OneAndHalfStop;
    case 2:
        return QSerialPort::TwoStop;
    default:
        return QSerialPort::OneStop;
    }
}

QSerialPort::DataBits ToDataBits(BYTE dataBits) {
    return dataBits >= 5 && dataBits <= 8 ? QSerialPort::DataBits(dataBits) : QSerialPort::Data8;
}

// How often a wait on a test clock reads it again.
constexpr qint64 kInjectedSliceMs = 10;
// How long in real time a wait on a test clock that nothing on this thread
// moves still gives the peer's thread to answer: a loaded machine may not
// run it within one slice.
constexpr qint64 kStillClockPatienceMs = 250;
// The most one read takes from the port.
constexpr qint64 kReadChunk = 1000;

} // namespace

// Lives on the reader thread and owns the port there; the manager hands it
// opening, writing and closing.
class SerialReader : public QObject {
public:
    explicit SerialReader(SerialManager* manager) : m_manager(manager) {}

    bool Open(const QString& device, DWORD baud, BYTE dataBits, BYTE parity, BYTE stopBits) {
        m_port = new QSerialPort(this);
        m_port->setPortName(device);
        m_port->setReadBufferSize(4096);
        const bool configured =
            m_port->open(QIODevice::ReadWrite) && m_port->setBaudRate(qint32(baud)) &&
            m_port->setDataBits(ToDataBits(dataBits)) && m_port->setParity(ToParity(parity)) &&
            m_port->setStopBits(ToStopBits(stopBits)) &&
            m_port->setFlowControl(QSerialPort::SoftwareControl);
        if (!configured) {
            Close();
            return false;
        }
        m_port->clear();
        // A pseudo-terminal has no DTR line; the line stays open without it.
        m_port->setDataTerminalReady(true);
        connect(m_port, &QSerialPort::readyRead, this, &SerialReader::Drain);
        connect(m_port, &QSerialPort::errorOccurred, this, &SerialReader::OnError);
        return true;
    }

    // A request: what the line holds before it (in the port and in the
    // queue) answers an earlier one and is dropped; then the bytes go. True
    // once they are queued; they leave at once, so a Disconnect right after
    // does not purge them.
    bool Request(const QByteArray& bytes) {
        if (!m_port || !m_port->isOpen())
            return false;
        m_port->clear(QSerialPort::Input);
        m_manager->DropHeldInput();
        return Send(bytes);
    }

    // The bytes go; what the line holds stays to be read.
    bool Send(const QByteArray& bytes) {
        if (!m_port || !m_port->isOpen())
            return false;
        if (m_port->write(bytes) != bytes.size())
            return false;
        m_port->flush();
        return true;
    }

    void Close() {
        if (!m_port)
            return;
        if (m_port->isOpen()) {
            m_port->setDataTerminalReady(false);
            m_port->clear();
            m_port->close();
        }
        delete m_port;
        m_port = nullptr;
    }

private:
    // A port whose read fails because it hung up or reports an error has
    // gone (a pseudo-terminal whose far end closed, a USB adapter pulled
    // out): it would fail again at every pass of the loop, so it is closed
    // at the first. An empty read of a port that is still there (its input
    // flushed by a request) is no loss.
    void OnError(QSerialPort::SerialPortError error) {
        if (m_lost)
            return;
        const QString loss = SerialPorts::LossOf(*m_port, error);
        if (loss.isEmpty())
            return;
        m_lost = true;
        m_manager->PortLost(m_port->portName(), loss);
        // The error comes from inside the port's own notifier: it is closed
        // from the loop.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_port && m_port->isOpen())
                    m_port->close();
            },
            Qt::QueuedConnection);
    }

    void Drain() {
        char buffer[kReadChunk];
        for (qint64 got = m_port->read(buffer, kReadChunk); got > 0;
             got = m_port->read(buffer, kReadChunk))
            m_manager->TakeBytes(QByteArrayView(buffer, got));
    }

    SerialManager* m_manager;
    QSerialPort* m_port = nullptr;
    bool m_lost = false;
};

SerialManager::SerialManager() : socket(new SerialSocket) {}

SerialManager::~SerialManager() {
    Disconnect();
    delete socket;
}

void SerialManager::SetPortSettings(BYTE port, DWORD baud, BYTE dataBitsIn, BYTE parityIn,
                                    BYTE stopBitsIn) {
    portNumber = port;
    baudRate = baud;
    dataBits = dataBitsIn;
    parity = parityIn;
    stopBits = stopBitsIn;
}

void SerialManager::SetNetworkAddress(const QString& host, quint16 port) {
    networkMode = 1;
    networkAddress.Set(host, port);
}

int SerialManager::Connect() {
    if (noHardware)
        return 1;
    if (networkMode) {
        connected = 0;
        if (socket->StartConnect(networkAddress.Host(), networkAddress.Port()))
            connected = 1;
        return connected;
    }
    // A line still open lets go of its port before the next one opens.
    StopReader();
    connected = 0;
    m_lost = false;
    if (!OpenPort())
        return 0;
    {
        const CriticalSectionLock lock(lineLock);
        m_assembler.SetTerminators(terminators.left(kMaxTerminators));
        m_assembler.ClearPartial();
    }
    LogDroppedLines();
    connected = 1;
    return 1;
}

int SerialManager::OpenPort() {
    const QString device = SerialPorts::DevicePath(portNumber);
    if (device.isEmpty())
        return 0;
    m_thread = std::make_unique<QThread>();
    m_reader = new SerialReader(this);
    m_reader->moveToThread(m_thread.get());
    m_thread->start();
    bool opened = false;
    QMetaObject::invokeMethod(
        m_reader,
        [this, device] { return m_reader->Open(device, baudRate, dataBits, parity, stopBits); },
        Qt::BlockingQueuedConnection, &opened);
    if (!opened) {
        StopReader();
        return 0;
    }
    return 1;
}

void SerialManager::StopReader() {
    if (!m_thread)
        return;
    QMetaObject::invokeMethod(
        m_reader, [this] { m_reader->Close(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_reader;
    m_reader = nullptr;
    m_thread.reset();
}

int SerialManager::Disconnect() {
    if (!connected)
        return 1;
    if (networkMode)
        socket->Close();
    else
        StopReader();
    connected = 0;
    return 1;
}

void SerialManager::TakeBytes(QByteArrayView bytes) {
    QList<QByteArray> lines;
    {
        const CriticalSectionLock lock(lineLock);
        lines = m_assembler.Feed(bytes);
    }
    // A line dropped for its length is told before a line after it can be
    // read.
    LogDroppedLines();
    const qsizetype complete = lines.size();
    if (complete == 0)
        return;
    {
        const CriticalSectionLock lock(lineLock);
        for (const QByteArray& line : std::as_const(lines))
            receivedLines.append(QString::fromLatin1(line));
    }
    {
        const QMutexLocker guard(&m_arrival);
        m_lineArrived.wakeAll();
    }
    for (qsizetype i = 0; i < complete; ++i)
        OnLineReceived();
}

void SerialManager::LogDroppedLines() {
    QList<SerialLineAssembler::DroppedLine> dropped;
    {
        const CriticalSectionLock lock(lineLock);
        dropped = m_assembler.TakeDropped();
    }
    for (const SerialLineAssembler::DroppedLine& line : std::as_const(dropped))
        AppLog::Warning(
            QStringLiteral("Serial line on port %1: %2").arg(portNumber).arg(line.Text()));
}

void SerialManager::DropHeldInput() {
    {
        const CriticalSectionLock lock(lineLock);
        m_assembler.ClearPartial();
        receivedLines.clear();
    }
    LogDroppedLines();
}

void SerialManager::PortLost(const QString& device, const QString& reason) {
    AppLog::Warning(QStringLiteral("Serial line on port %1 (%2): %3; the port is closed and "
                                   "requests on it fail until it is connected again")
                        .arg(portNumber)
                        .arg(device, reason));
    const QMutexLocker guard(&m_arrival);
    m_lost = true;
    m_lineArrived.wakeAll();
}

bool SerialManager::IsPortLost() const {
    return m_lost;
}

bool SerialManager::Write(QString text) {
    if (noHardware) {
        OnLineReceived();
        const CriticalSectionLock lock(lineLock);
        receivedLines.append(text);
        return true;
    }
    if (!connected)
        return false;
    if (networkMode) {
        socket->DropHeldInput();
        return socket->SendText(text);
    }
    const QByteArray bytes = text.toLatin1();
    return WriteBytes(bytes.constData(), DWORD(bytes.size())) == 1;
}

bool SerialManager::WriteKeepingInput(const QString& text) {
    if (noHardware)
        return Write(text);
    if (!connected)
        return false;
    if (networkMode)
        return socket->SendText(text);
    if (m_lost)
        return false;
    const QByteArray bytes = text.toLatin1();
    if (QThread::currentThread() == m_thread.get())
        return m_reader->Send(bytes);
    bool queued = false;
    QMetaObject::invokeMethod(
        m_reader, [this, bytes] { return m_reader->Send(bytes); }, Qt::BlockingQueuedConnection,
        &queued);
    return queued;
}

int SerialManager::WriteBytes(const char* data, DWORD count) {
    // The text the bytes hold up to their first zero byte.
    const auto asText = [data, count] {
        const void* zero = std::memchr(data, 0, count);
        const qsizetype length = zero ? static_cast<const char*>(zero) - data : qsizetype(count);
        return QString::fromLatin1(data, length);
    };
    if (noHardware) {
        OnLineReceived();
        const CriticalSectionLock lock(lineLock);
        receivedLines.append(asText());
        return 1;
    }
    if (!connected)
        return 0;
    if (networkMode) {
        socket->DropHeldInput();
        return socket->SendText(asText()) ? 1 : 0;
    }
    if (m_lost)
        return 0;
    const QByteArray bytes(data, qsizetype(count));
    if (QThread::currentThread() == m_thread.get())
        return m_reader->Request(bytes) ? 1 : 0;
    bool queued = false;
    QMetaObject::invokeMethod(
        m_reader, [this, bytes] { return m_reader->Request(bytes); }, Qt::BlockingQueuedConnection,
        &queued);
    return queued ? 1 : 0;
}

bool SerialManager::PopQueued(QString& line) {
    const CriticalSectionLock lock(lineLock);
    if (receivedLines.isEmpty())
        return false;
    line = receivedLines.takeFirst();
    return true;
}

bool SerialManager::WaitForLine(qint64 limitMs) {
    const QMutexLocker guard(&m_arrival);
    quint32 last = Clock::GetTickCount();
    qint64 elapsed = 0;
    QElapsedTimer still;
    while (GetLineCount() == 0) {
        if (elapsed > limitMs || m_lost)
            return false;
        const bool injected = Clock::TicksInjected();
        m_lineArrived.wait(
            &m_arrival,
            QDeadlineTimer(injected ? kInjectedSliceMs : limitMs - elapsed + 1, Qt::PreciseTimer));
        const quint32 now = Clock::GetTickCount();
        const quint32 step = now - last;
        last = now;
        elapsed += step;
        if (!injected || step != 0) {
            still.invalidate();
            continue;
        }
        // Nothing on this thread moves a test clock that stands still.
        if (!still.isValid())
            still.start();
        if (still.elapsed() >= kStillClockPatienceMs && GetLineCount() == 0)
            return false;
    }
    return true;
}

int SerialManager::ReadLine(QString& line, float seconds) {
    if (noHardware) {
        PopQueued(line);
        return 1;
    }
    if (!connected)
        return 0;
    const double ms = double(seconds) * 1000.0;
    if (networkMode)
        return socket->WaitLine(line, ms) ? 1 : 0;
    if (!WaitForLine(ms > 0.0 ? qint64(ms) : 0))
        return 0;
    return PopQueued(line) ? 1 : 0;
}

int SerialManager::PopLine(QString& line) {
    if (noHardware) {
        PopQueued(line);
        return 1;
    }
    if (!connected)
        return 0;
    if (networkMode)
        return socket->WaitLine(line, 0.0) ? 1 : 0;
    return PopQueued(line) ? 1 : 0;
}

int SerialManager::ClearLines() {
    if (!connected)
        return -1;
    if (networkMode)
        return socket->ClearLines();
    int count = 0;
    {
        const CriticalSectionLock lock(lineLock);
        m_assembler.ClearPartial();
        count = int(receivedLines.size());
        receivedLines.clear();
    }
    LogDroppedLines();
    return count;
}

int SerialManager::GetLineCount() {
    if (!connected)
        return 0;
    if (networkMode)
        return socket->LineCount();
    const CriticalSectionLock lock(lineLock);
    return int(receivedLines.size());
}

QString SerialManager::OnLineReceived() {
    if (hookSuspended)
        return QString();
    return QStringLiteral("No Hardware Found!");
}
