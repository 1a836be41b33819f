/*
 * Sends points and frames as UDP text to sockets that the tests open on the loopback address, then
 * compares the received datagrams byte for byte. A test binds its listeners first, since their
 * port numbers go into the properties given to SetBlastUDPProperties. The Blast calls then scale
 * the values, format them and send one datagram to each destination, returning whether that was
 * done. Take empties a listener afterwards, so one comparison covers both the content and the
 * order of what was sent.
 */
#include "ulvo/hostlink/udpdatablaster.h"

#include "ulvo/hostlink/vxinstbase.h"
#include "ulvo/transform.h"
#include "ulvo/vector.h"

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QHostAddress kLocal(QHostAddress::LocalHost);

// Binding to port 0 lets the system pick a free port, so tests do not collide over a fixed number.
// The caller owns the socket and must keep it alive until the datagrams have been read.
std::unique_ptr<QUdpSocket> Listener() {
    auto socket = std::make_unique<QUdpSocket>();
    EXPECT_TRUE(socket->bind(kLocal, 0));
    return socket;
}

// Loopback datagrams are queued by the time the send returns.
QList<QByteArray> Take(QUdpSocket& socket) {
    // Reading until nothing is pending also means that an empty list stands for "nothing was
    // sent", without waiting for a timeout.
    QList<QByteArray> datagrams;
    while (socket.hasPendingDatagrams())
        datagrams.append(socket.receiveDatagram().data());
    return datagrams;
}

// Only the port numbers are copied from the listeners, which must already be bound: an unbound
// socket reports port 0, and the blaster refuses that.
UDPBlastProperties StreamTo(std::initializer_list<const QUdpSocket*> listeners) {
    UDPBlastProperties properties;
    properties.on = true;
    for (const QUdpSocket* listener : listeners)
        properties.destinations.append({kLocal, listener->localPort()});
    return properties;
}

Transform AboutZ(double degrees, const Vector& translation) {
    Transform frame;
    frame.SetRotation(Vector(0, 0, 1), degrees);
    frame.SetTranslation(translation);
    return frame;
}

TEST(UDPDataBlaster, IsOffWithoutDestinationsByDefaultAndSendsNothing) {
    auto listener = Listener();
    UDPDataBlaster blaster;
    EXPECT_EQ(blaster.GetBlastUDPProperties(), UDPBlastProperties());
    EXPECT_FALSE(blaster.GetBlastUDPProperties().on);
    EXPECT_TRUE(blaster.GetBlastUDPProperties().destinations.isEmpty());
    EXPECT_FALSE(blaster.Blast3dUDPData(Vector(1, 2, 3), 1, -1));

    // Destinations without the stream switched on still send nothing.
    UDPBlastProperties properties = StreamTo({listener.get()});
    // The setter accepts a switched-off stream that has destinations and returns true; it is the
    // Blast calls that then return false.
    properties.on = false;
    ASSERT_TRUE(blaster.SetBlastUDPProperties(properties));
    EXPECT_FALSE(blaster.IsBlasting());
    EXPECT_FALSE(blaster.Blast3dUDPData(Vector(1, 2, 3), 1, -1));
    EXPECT_FALSE(blaster.Blast6dUDPData(Transform(), 1, 1, -1));
    EXPECT_TRUE(Take(*listener).isEmpty());
}

TEST(UDPDataBlaster, PointsAndFramesGoOutAsTheProtocolPageShowsThem) {
    auto listener = Listener();
    UDPDataBlaster blaster;
    ASSERT_TRUE(blaster.SetBlastUDPProperties(StreamTo({listener.get()})));
    ASSERT_TRUE(blaster.IsBlasting());

    // The scale multiplies each coordinate, so -2.5 * 25.4 gives -63.500000. The last argument is
    // not scaled and goes out as the final number, with -1 sent like any other value.
    EXPECT_TRUE(blaster.Blast3dUDPData(Vector(1, -2.5, 10.25), 25.4, -1));
    EXPECT_TRUE(blaster.Blast3dUDPData(Vector(1, 2, 3), 1, 12.5));
    EXPECT_TRUE(blaster.Blast6dUDPData(AboutZ(0, Vector(1, 2, 3)), 1, 1, 7));
    // The position scale of 2 turns 10 into 20 but leaves the angle at 90, which has its own
    // scale, here 1.
    EXPECT_TRUE(blaster.Blast6dUDPData(AboutZ(90, Vector(10, 0, 0)), 2, 1, -1));
    EXPECT_EQ(Take(*listener),
              (QList<QByteArray>{
                  "3D,25.400000,-63.500000,260.350000,-1.000000",
                  "3D,1.000000,2.000000,3.000000,12.500000",
                  "6D,1.000000,2.000000,3.000000,0.000000,0.000000,0.000000,7.000000",
                  "6D,20.000000,0.000000,0.000000,0.000000,0.000000,90.000000,-1.000000",
              }));
}

TEST(UDPDataBlaster, AngleScaleGivesTheListenerItsAngleUnit) {
    auto listener = Listener();
    UDPDataBlaster blaster;
    ASSERT_TRUE(blaster.SetBlastUDPProperties(StreamTo({listener.get()})));
    Transform frame;
    frame.SetZYXRotation(Vector(30, -45, 60));
    // The frame is built from angles in z, y, x order, but the datagram lists them x first: 60
    // degrees becomes 1.047198, then -45 becomes -0.785398 and 30 becomes 0.523599.
    EXPECT_TRUE(blaster.Blast6dUDPData(frame, 1, M_PI / 180.0, 0));
    EXPECT_EQ(
        Take(*listener),
        QList<QByteArray>{"6D,0.000000,0.000000,0.000000,1.047198,-0.785398,0.523599,0.000000"});
}

TEST(UDPDataBlaster, EveryDestinationGetsEachDatagram) {
    auto first = Listener();
    auto second = Listener();
    UDPDataBlaster blaster;
    ASSERT_TRUE(blaster.SetBlastUDPProperties(StreamTo({first.get(), second.get()})));
    EXPECT_TRUE(blaster.Blast3dUDPData(Vector(0.5, 0, 0), 1, 3));
    const QList<QByteArray> expected{"3D,0.500000,0.000000,0.000000,3.000000"};
    EXPECT_EQ(Take(*first), expected);
    EXPECT_EQ(Take(*second), expected);
}

TEST(UDPDataBlaster, RefusesDestinationsItCannotReachAndKeepsItsProperties) {
    auto listener = Listener();
    UDPDataBlaster blaster;
    // The bad sets below all begin with this valid destination, so they show that one bad entry,
    // or one too many, rejects the whole set.
    const UDPBlastProperties good = StreamTo({listener.get()});
    ASSERT_TRUE(blaster.SetBlastUDPProperties(good));

    UDPBlastProperties noPort = good;
    noPort.destinations.append({kLocal, 0});
    UDPBlastProperties noAddress = good;
    noAddress.destinations.append({QHostAddress(), 5000});
    UDPBlastProperties tooMany = good;
    // Starting from one entry, the loop stops once the size exceeds the limit of 16, which gives
    // the 17 named in the message.
    while (tooMany.destinations.size() <= UDPBlastProperties::kMaxDestinations)
        tooMany.destinations.append({kLocal, 5000});
    const struct {
        const UDPBlastProperties* properties;
        const char* error;
    } cases[] = {
        {&noPort, "destination 127.0.0.1 has no port"},
        {&noAddress, "a destination has no address"},
        {&tooMany, "17 destinations, more than 16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        QString error;
        EXPECT_FALSE(blaster.SetBlastUDPProperties(*c.properties, &error));
        EXPECT_EQ(error.toStdString(), c.error);
        // A refused call must leave the earlier settings in force, not a partly applied list.
        EXPECT_EQ(blaster.GetBlastUDPProperties(), good);
    }
    UDPBlastProperties full = good;
    // Exactly 16 is still accepted, and so is the same address and port repeated.
    while (full.destinations.size() < UDPBlastProperties::kMaxDestinations)
        full.destinations.append({kLocal, listener->localPort()});
    EXPECT_TRUE(blaster.SetBlastUDPProperties(full));
}

TEST(UDPDataBlaster, ValuesTooLargeForADatagramAreNotSent) {
    auto listener = Listener();
    UDPDataBlaster blaster;
    ASSERT_TRUE(blaster.SetBlastUDPProperties(StreamTo({listener.get()})));
    // Seven numbers of more than 200 digits each.
    Transform frame;
    frame.SetZYXRotation(Vector(30, -45, 60));
    frame.SetTranslation(1e200, -1e200, 1e200);
    // The scales of 1 and 1e200 keep the numbers beyond 200 digits, so the text passes 1400 bytes
    // and the call must return false without sending a shortened datagram.
    EXPECT_FALSE(blaster.Blast6dUDPData(frame, 1, 1e200, 1e200));
    // The same frame fits once scaled down: 1e200 * 1e-101 is about 1e99, so each number has about
    // 100 digits before the point and the seven together stay under 800 bytes.
    EXPECT_TRUE(blaster.Blast6dUDPData(frame, 1e-101, 1e97, 1e99));
    const QList<QByteArray> sent = Take(*listener);
    // One datagram in the queue proves that the refused call sent nothing, and the assertion
    // protects the access to sent[0].
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].startsWith("6D,"));
    EXPECT_LE(sent[0].size(), 1400);
}

TEST(UDPDataBlaster, TheInstrumentObjectStreamsThroughItsBlaster) {
    auto listener = Listener();
    VXInstBase instrument;
    EXPECT_FALSE(instrument.Blast3dUDPData(Vector(1, 2, 3), 1, -1)) << "off by default";
    // The settings are made through the getter and must reach the blaster that the instrument
    // itself uses; if the getter returned a copy, the sends below would still be off.
    ASSERT_TRUE(instrument.GetUDPDataBlaster().SetBlastUDPProperties(StreamTo({listener.get()})));
    EXPECT_TRUE(instrument.Blast3dUDPData(Vector(1, 2, 3), 2, -1));
    EXPECT_TRUE(instrument.Blast6dUDPData(AboutZ(0, Vector(1, 2, 3)), 1, 1, 7));
    EXPECT_EQ(Take(*listener),
              (QList<QByteArray>{
                  "3D,2.000000,4.000000,6.000000,-1.000000",
                  "6D,1.000000,2.000000,3.000000,0.000000,0.000000,0.000000,7.000000",
              }));
}

} // namespace
