// The emScon link of each driver against the fake server: framing over any
// segmentation, refused sizes, the type ranges, the data-ready message,
// closing, and starting again after the link was lost.
#include "eslinkfixture.h"

using namespace EsCodec;

namespace {

// A 20-byte packet: the answer to the tracker-status query.
QByteArray TwentyBytes() {
    return EsWire::Answer(cmdGetTrackerStatus, 0, EsWire().Int(1).Data());
}

QList<int> HandledTypes(qint32 lastType) {
    QList<int> types;
    for (int type = 0; type <= lastType; ++type)
        types.append(type);
    return types;
}

// A packet of each type 0 to 11 that fits its layout.
QByteArray PacketOfType(int type) {
    static const int kSizes[] = {20, 16, 156, 48, 376, 72, 40, 36, 12, 204, 48, 108};
    if (type == 0)
        return TwentyBytes();
    return EsWire::Sized(type, kSizes[type]);
}

} // namespace

TYPED_TEST_SUITE(EsLinkTest, EsDrivers);

TYPED_TEST(EsLinkTest, StartConnectsAndARequestedStopEndsItThere) {
    EXPECT_EQ(this->Socket()->state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(this->callback.Count("SetStatusText"), 1);
    EXPECT_TRUE(this->callback.CallsOf("SetStatusText")
                    .first()
                    .args.first()
                    .contains("Connecting to ES/IP 127.0.0.1"));
    // The stop check after connecting ends it before the type is asked.
    EXPECT_EQ(this->callback.Count("SetBufferText"), 0);
    EXPECT_FALSE(this->driver->GetTkrStatus().started);
    EXPECT_EQ(this->driver->GetMessenger()->WindowName(),
              QString::fromUtf8(TypeParam::kProfile.messengerName));
}

TYPED_TEST(EsLinkTest, APacketInOneSegmentIsDispatchedOnce) {
    this->Deliver(TwentyBytes());
    EXPECT_EQ(this->driver->handled, QList<int>{0});
    EXPECT_EQ(this->driver->answers, QList<qint32>{cmdGetTrackerStatus});
    EXPECT_EQ(this->Socket()->bytesAvailable(), 0);
}

TYPED_TEST(EsLinkTest, AFragmentWaitsForTheRest) {
    const QByteArray packet = TwentyBytes();
    this->Deliver(packet.left(7));
    EXPECT_TRUE(this->driver->handled.isEmpty());
    this->Deliver(packet.mid(7));
    EXPECT_EQ(this->driver->handled, QList<int>{0});
}

TYPED_TEST(EsLinkTest, OneByteAtATime) {
    const QByteArray packet = EsWire::Sized(typeReflectorPosition, 36);
    for (int i = 0; i < packet.size(); ++i) {
        EXPECT_TRUE(this->driver->handled.isEmpty()) << i;
        this->Deliver(packet.mid(i, 1));
    }
    EXPECT_EQ(this->driver->handled, QList<int>{7});
}

TYPED_TEST(EsLinkTest, ThreePacketsInOneSegmentAreDispatchedInOrder) {
    const QByteArray segment = EsWire::StatusChange(99) + TwentyBytes() + EsWire::StatusChange(3);
    this->DeliverUntilHandled(segment, 3);
    EXPECT_EQ(this->driver->handled, (QList<int>{8, 0, 8}));
    EXPECT_EQ(this->driver->events, (QList<qint32>{99, 3}));
}

TYPED_TEST(EsLinkTest, SizesBelowTheHeaderCloseTheLink) {
    for (const qint32 size : {-1, 0, 7}) {
        this->callback.calls.clear();
        this->Deliver(EsWire::PacketDeclaring(size, 7, QByteArray(28, '\0')));
        EXPECT_FALSE(this->driver->GetSocket()->HasHandle()) << size;
        EXPECT_TRUE(this->driver->handled.isEmpty());
        const auto texts = this->callback.CallsOf("SetStatusText");
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_EQ(texts.last().args.first(),
                  QStringLiteral("Invalid Packet from emScon.\nreported PacketSize=%1\nCLOSING "
                                 "SOCKET must reset tracker")
                      .arg(size));
        // Stopped, and nothing of the stop is left to hold back a new start.
        EXPECT_TRUE(this->driver->abortFlag);
        EXPECT_FALSE(this->driver->stopFlag);
        // Started again, the link is whole.
        ASSERT_TRUE(this->Connect(*this->driver)) << size;
        this->Deliver(TwentyBytes());
        EXPECT_EQ(this->driver->handled, QList<int>{0}) << size;
        this->driver->handled.clear();
    }
}

TYPED_TEST(EsLinkTest, TheLargestPacketIsDispatched) {
    // 1,819 records of 36 bytes after the 48-byte head fit 65,536 bytes.
    QByteArray packet = EsWire::Sized(typeMultiMeasurement, kMaxPacketSize);
    packet.replace(12, 4, EsWire().Int(1819).Data());
    this->DeliverUntilHandled(packet + TwentyBytes(), 2);
    EXPECT_EQ(this->driver->handled, (QList<int>{3, 0}));
}

TYPED_TEST(EsLinkTest, AnOverlongPacketClosesTheLinkAndANewStartReadsAgain) {
    // Declared sizes just above the largest and near the int32's end; the
    // packet behind the header is never read.
    for (const qint32 size : {kMaxPacketSize + 1, qint32(0x7FFFFFF0)}) {
        this->callback.calls.clear();
        this->server.Send(EsWire::PacketDeclaring(size, typeMultiMeasurement, QByteArray(40, 0)) +
                          TwentyBytes());
        ASSERT_TRUE(PumpUntil([&] { return !this->driver->GetSocket()->HasHandle(); })) << size;
        EXPECT_TRUE(this->driver->handled.isEmpty());
        const QString text = this->callback.CallsOf("SetStatusText").last().args.first();
        EXPECT_TRUE(text.startsWith("Packet Overrun.\nnBytesRead=")) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral(", nPacketSize=%1, ").arg(size)))
            << text.toStdString();
        // The overrun recovery goes out before the link closes.
        EXPECT_TRUE(PumpUntil([&] { return this->server.CountOf(cmdStopMeasurement) >= 1; }));
        // Started again, the new link hears every answer.
        ASSERT_TRUE(this->Connect(*this->driver)) << size;
        this->DeliverUntilHandled(TwentyBytes(), 1);
        EXPECT_EQ(this->driver->handled, QList<int>{0}) << size;
        this->driver->handled.clear();
        this->server.received.clear();
    }
}

TYPED_TEST(EsLinkTest, AThrowingHandlerStopsAndKeepsTheLink) {
    this->driver->during = [](int type) {
        if (type == typeReflectorPosition)
            throw std::runtime_error("handler failed");
    };
    this->server.Silence(cmdStopMeasurement);
    this->server.Send(EsWire::Sized(typeReflectorPosition, 36));
    ASSERT_TRUE(PumpUntil([&] { return this->server.CountOf(cmdStopMeasurement) == 1; }));
    EXPECT_EQ(
        this->callback.CallsOf("SetStatusText").last().args.first(),
        QStringLiteral("Process Data Exception!\nYou will likely need to reset the Tracker."));
    this->driver->during = nullptr;
    this->driver->handled.clear();
    this->DeliverUntilHandled(TwentyBytes(), 1);
    EXPECT_EQ(this->driver->handled, QList<int>{0});
}

TYPED_TEST(EsLinkTest, TypesAboveTheDriversRangeAreConsumedUnhandled) {
    QByteArray all;
    for (int type = 0; type <= 11; ++type)
        all += PacketOfType(type);
    all += EsWire::Sized(12, 16) + EsWire::Sized(-1, 16) + EsWire::StatusChange(1);
    this->DeliverUntilHandled(all,
                              int(HandledTypes(TypeParam::kProfile.lastPacketType).size()) + 1);
    QList<int> expected = HandledTypes(TypeParam::kProfile.lastPacketType);
    expected.append(8);
    EXPECT_EQ(this->driver->handled, expected);
    EXPECT_EQ(this->Socket()->bytesAvailable(), 0);
}

TYPED_TEST(EsLinkTest, PacketsShorterThanTheirFieldsAreDropped) {
    // A single measurement of 155 bytes, a multi measurement counting more
    // records than it holds; then a sound packet.
    QByteArray excess = EsWire::Sized(typeMultiMeasurement, 48 + 36);
    excess.replace(12, 4, EsWire().Int(2).Data());
    this->DeliverUntilHandled(EsWire::Sized(typeSingleMeasurement, 155) + excess + TwentyBytes(),
                              1);
    EXPECT_EQ(this->driver->handled, QList<int>{0});
    EXPECT_TRUE(AppLog::TakeRecentLines().join('\n').contains("dropped"));
}

TYPED_TEST(EsLinkTest, AWaitingHandlerKeepsItsOwnPacket) {
    // The first answer's handler waits; the second packet is dispatched
    // inside that wait, and the first handler still sees its own id.
    bool waited = false;
    this->driver->during = [&](int type) {
        if (type != 0 || waited)
            return;
        waited = true;
        PumpUntil([&] { return this->driver->handled.size() == 1; });
    };
    this->DeliverUntilHandled(EsWire::Answer(90, 0, QByteArray(40, '\0')) + TwentyBytes(), 2);
    EXPECT_EQ(this->driver->answers, (QList<qint32>{cmdGetTrackerStatus, 90}));
}

namespace {

// A callback whose delivery handles the messages waiting meanwhile.
class PumpingCallBack : public RecordingCallBack {
public:
    bool OnDataReady(TkrDataSet& points) override {
        RecordingCallBack::OnDataReady(points);
        QCoreApplication::sendPostedEvents();
        return true;
    }
};

} // namespace

TYPED_TEST(EsLinkTest, ADataReadyPostedDuringADeliveryDoesNothing) {
    PumpingCallBack pumping;
    RecordingDriver<TypeParam> d(&pumping);
    MessengerWindow* window = d.GetMessenger();
    window->PostMessage(TypeParam::kProfile.dataReady);
    window->PostMessage(TypeParam::kProfile.dataReady);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(pumping.Count("OnDataReady"), 1);
    window->PostMessage(TypeParam::kProfile.dataReady);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(pumping.Count("OnDataReady"), 2);
    // Nothing while a stop is requested.
    d.stopFlag = true;
    window->PostMessage(TypeParam::kProfile.dataReady);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(pumping.Count("OnDataReady"), 2);
}

TYPED_TEST(EsLinkTest, TerminateOnlyAStartedLink) {
    EXPECT_FALSE(this->driver->TerminateTracker());
    EXPECT_TRUE(this->driver->GetSocket());
    EXPECT_FALSE(this->driver->closing);
    this->driver->GetTkrStatus().started = true;
    EXPECT_TRUE(this->driver->TerminateTracker());
    EXPECT_EQ(this->driver->GetSocket(), nullptr);
    EXPECT_TRUE(this->driver->closing);
    EXPECT_TRUE(PumpUntil([&] { return this->server.clientClosed; }));
}

TYPED_TEST(EsLinkTest, ParkingBeforeClosing) {
    this->driver->GetTkrStatus().started = true;
    this->driver->parkHeadAtShutDown = true;
    if (!TypeParam::kProfile.parksHeadOnClose) {
        EXPECT_TRUE(this->driver->TerminateTracker());
        EXPECT_EQ(this->server.CountOf(cmdPark), 0);
        return;
    }
    // While closing, the answer to the park comes through and the events
    // around it do not.
    this->server.Script(
        cmdPark, FakeEmsconServer::Reply{false,
                                         0,
                                         {},
                                         {EsWire::StatusChange(99), EsWire::Answer(cmdPark, 0),
                                          EsWire::StatusChange(3)}});
    EXPECT_TRUE(this->driver->TerminateTracker());
    EXPECT_EQ(this->server.CountOf(cmdPark), 1);
    EXPECT_EQ(this->driver->GetSocket(), nullptr);
    EXPECT_EQ(this->driver->answers, QList<qint32>{cmdPark});
    EXPECT_TRUE(this->driver->events.isEmpty());
    EXPECT_TRUE(PumpUntil([&] { return this->server.clientClosed; }));
    // A park left unanswered fails the termination after its 3 s, and the
    // link stays open.
    ASSERT_TRUE(this->Connect(*this->driver));
    this->driver->GetTkrStatus().started = true;
    this->server.Silence(cmdPark);
    const quint32 start = this->clock.Now();
    EXPECT_FALSE(this->driver->TerminateTracker());
    EXPECT_GE(this->clock.Now() - start, 3000u);
    EXPECT_LT(this->clock.Now() - start, 3500u);
    EXPECT_TRUE(this->driver->GetSocket()->HasHandle());
    EXPECT_TRUE(this->driver->closing);
}

TYPED_TEST(EsLinkTest, ADriverBeingDestroyedHandsNothingOn) {
    this->driver->GetTkrStatus().started = true;
    this->driver->parkHeadAtShutDown = true;
    // Waiting when the driver goes: a point set for delivery, and in the
    // socket a result, an event and, last, the park's answer.
    this->driver->dataReady.AddPt(Vector(5.0, 30.0, 80.0), 0.0);
    this->driver->GetMessenger()->PostMessage(TypeParam::kProfile.dataReady);
    const QByteArray waiting = EsWire::Sized(typeSingleMeasurement, 156) + EsWire::StatusChange(3) +
                               EsWire::Answer(cmdPark, 0);
    this->server.Send(waiting);
    while (this->Socket()->bytesAvailable() < waiting.size())
        ASSERT_TRUE(this->Socket()->waitForReadyRead(5000));
    this->driver.reset();
    EXPECT_EQ(this->callback.Count("OnDataReady"), 0);
    EXPECT_TRUE(PumpUntil([&] { return this->server.clientClosed; }));
    EXPECT_EQ(this->server.CountOf(cmdPark), TypeParam::kProfile.parksHeadOnClose ? 1 : 0);
}

TYPED_TEST(EsLinkTest, TheDestructorClosesTheSocketEvenWhenParkingFails) {
    this->driver->GetTkrStatus().started = true;
    this->driver->parkHeadAtShutDown = true;
    this->server.Silence(cmdPark);
    this->driver.reset();
    EXPECT_TRUE(PumpUntil([&] { return this->server.clientClosed; }));
    EXPECT_EQ(this->server.CountOf(cmdPark), TypeParam::kProfile.parksHeadOnClose ? 1 : 0);
    // The class may make a socket again.
    this->driver = this->NewDriver();
    EXPECT_TRUE(this->Connect(*this->driver));
}

TYPED_TEST(EsLinkTest, AFailedConnectDoesNotBlockTheNextStart) {
    auto d = this->NewDriver();
    // Nothing listens on the port of a closed server.
    quint16 deadPort = 0;
    {
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
        deadPort = closed.serverPort();
    }
    this->driver.reset();
    d->SetLinkPort(deadPort);
    EXPECT_FALSE(d->StartTracker());
    EXPECT_TRUE(this->callback.CallsOf("SetStatusText")
                    .last()
                    .args.first()
                    .startsWith("esSocket->Connect returned false... error "));
    d->SetLinkPort(this->server.Port());
    EXPECT_TRUE(this->Connect(*d));
}

TYPED_TEST(EsLinkTest, ASecondSocketOfTheClassIsRefused) {
    auto second = this->NewDriver();
    EXPECT_FALSE(second->StartTracker());
    EXPECT_EQ(second->GetSocket(), nullptr);
    EXPECT_EQ(this->callback.CallsOf("SetStatusText").last().args.first(),
              QStringLiteral("esSocket->Create returned false... error 0\n"));
    // The first driver's link is untouched.
    this->Deliver(TwentyBytes());
    EXPECT_EQ(this->driver->handled, QList<int>{0});
}

TYPED_TEST(EsLinkTest, AConnectionClosedInTheMiddleOfAPacketDispatchesNothing) {
    // A whole packet before the end is still handled; the part after it is not.
    this->server.SendAndClose(EsWire::StatusChange(3) + TwentyBytes().left(13));
    EXPECT_TRUE(PumpUntil([&] { return !this->driver->GetSocket()->HasHandle(); }));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(this->driver->handled, QList<int>{8});
    EXPECT_EQ(this->callback.FirstArgsOf("SetStatusText").last(),
              QStringLiteral("Tracker Connection Lost"));
    this->driver->handled.clear();
    ASSERT_TRUE(this->Connect(*this->driver));
    this->Deliver(TwentyBytes());
    EXPECT_EQ(this->driver->handled, QList<int>{0});
}

TYPED_TEST(EsLinkTest, NoSendWithoutASocket) {
    RecordingDriver<TypeParam> d(&this->callback);
    EXPECT_FALSE(d.SendCommand(cmdStopMeasurement));
}
