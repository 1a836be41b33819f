/*
 * Formats measured points and frames as text messages and sends them by UDP. Both public send
 * methods return false unless the stream is on with a destination; otherwise they scale and format
 * the values and pass the fields to Blast. Blast encodes them once and sends the same bytes to
 * each stored destination. The socket is made at the first send and kept for later ones.
 */
#include "ulvo/hostlink/udpdatablaster.h"

#include "framework/log.h"
#include "ulvo/hostlink/udpmessagecodec.h"
#include "ulvo/transform.h"
#include "ulvo/vector.h"

#include <QUdpSocket>

UDPDataBlaster::UDPDataBlaster() = default;

// Defined here, where QUdpSocket is a complete type, because the unique_ptr must be able to delete
// it.
UDPDataBlaster::~UDPDataBlaster() = default;

bool UDPDataBlaster::SetBlastUDPProperties(const UDPBlastProperties& properties, QString* error) {
    auto refuse = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (properties.destinations.size() > UDPBlastProperties::kMaxDestinations)
        return refuse(QStringLiteral("%1 destinations, more than %2")
                          .arg(properties.destinations.size())
                          .arg(UDPBlastProperties::kMaxDestinations));
    for (const UDPBlastDestination& destination : properties.destinations) {
        if (destination.address.isNull())
            return refuse(QStringLiteral("a destination has no address"));
        if (destination.port == 0)
            return refuse(
                QStringLiteral("destination %1 has no port").arg(destination.address.toString()));
    }
    // Stored only after every check has passed, so a refused call leaves a running stream as it
    // was.
    m_properties = properties;
    return true;
}

bool UDPDataBlaster::Blast3dUDPData(const Vector& point, double lengthScale, double time) {
    if (!IsBlasting())
        return false;
    const Vector scaled = point * lengthScale;
    // Point (1, 2, 3) at scale 25.4 and time -1 gives 3D,25.400000,50.800000,76.200000,-1.000000.
    return Blast({QStringLiteral("3D"), FormatUDPNumber(scaled.x), FormatUDPNumber(scaled.y),
                  FormatUDPNumber(scaled.z), FormatUDPNumber(time)});
}

bool UDPDataBlaster::Blast6dUDPData(const Transform& frame, double lengthScale, double angleScale,
                                    double time) {
    if (!IsBlasting())
        return false;
    const Vector t = frame.GetTranslation() * lengthScale;
    const Vector r = frame.GetXYZEulerRotation() * angleScale;
    return Blast({QStringLiteral("6D"), FormatUDPNumber(t.x), FormatUDPNumber(t.y),
                  FormatUDPNumber(t.z), FormatUDPNumber(r.x), FormatUDPNumber(r.y),
                  FormatUDPNumber(r.z), FormatUDPNumber(time)});
}

bool UDPDataBlaster::Blast(const QStringList& fields) {
    QByteArray datagram;
    QString error;
    if (!EncodeUDPMessage(fields, datagram, &error)) {
        AppLog::Warning(QStringLiteral("UDP data stream: %1 not sent (%2)").arg(fields[0], error));
        return false;
    }
    if (!m_socket)
        m_socket = std::make_unique<QUdpSocket>();
    bool sent = true;
    for (const UDPBlastDestination& destination : m_properties.destinations) {
        // A failure returns -1, which never equals the size. The loop goes on, so one bad
        // destination does not starve those after it.
        if (m_socket->writeDatagram(datagram, destination.address, destination.port) !=
            datagram.size()) {
            AppLog::Warning(QStringLiteral("UDP data stream to %1:%2 not sent: %3")
                                .arg(destination.address.toString())
                                .arg(destination.port)
                                .arg(m_socket->errorString()));
            sent = false;
        }
    }
    return sent;
}
