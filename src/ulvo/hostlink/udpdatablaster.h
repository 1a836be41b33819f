#pragma once
// The UDP data stream (docs/udp-protocol.md): measured points and frames
// streamed to the destinations of the stream's properties. The host link's
// instrument base holds one and streams through it.
#include <QHostAddress>
#include <QList>
#include <QString>
#include <memory>

class QUdpSocket;
class Transform;
class Vector;

struct UDPBlastDestination {
    QHostAddress address;
    quint16 port = 0;

    bool operator==(const UDPBlastDestination&) const = default;
};

struct UDPBlastProperties {
    static constexpr int kMaxDestinations = 16;

    bool on = false;
    QList<UDPBlastDestination> destinations;

    bool operator==(const UDPBlastProperties&) const = default;
};

class UDPDataBlaster {
public:
    UDPDataBlaster();
    ~UDPDataBlaster();
    UDPDataBlaster(const UDPDataBlaster&) = delete;
    UDPDataBlaster& operator=(const UDPDataBlaster&) = delete;

    const UDPBlastProperties& GetBlastUDPProperties() const { return m_properties; }
    // Refuses (false, the properties stay, the reason in error) a destination
    // without an address or port, or more than kMaxDestinations of them.
    bool SetBlastUDPProperties(const UDPBlastProperties& properties, QString* error = nullptr);
    bool IsBlasting() const { return m_properties.on && !m_properties.destinations.isEmpty(); }

    // The point (inches) times the length scale; time -1 for none. True when
    // the stream is on and the datagram went to every destination.
    bool Blast3dUDPData(const Vector& point, double lengthScale, double time);
    // The frame's translation times the length scale, its rotation in
    // degrees times the angle scale.
    bool Blast6dUDPData(const Transform& frame, double lengthScale, double angleScale, double time);

private:
    bool Blast(const QStringList& fields);

    UDPBlastProperties m_properties;
    std::unique_ptr<QUdpSocket> m_socket;
};
