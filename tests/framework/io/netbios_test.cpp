#include "framework/io/netbios.h"

#include "framework/log.h"
#include "framework/settings.h"
#include "support/otherthread.h"
#include "support/tplink/faketpcontroller.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

void SetName(BYTE (&field)[NetBios::kNameSize], const QByteArray& name) {
    std::memset(field, ' ', sizeof field);
    std::memcpy(field, name.constData(), size_t(std::min<qsizetype>(name.size(), 16)));
}

// A port on 127.0.0.1 that nobody listens on: bound, then given up.
quint16 ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

class NetBiosSessionLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        NetBios::SetAdapters({0});
        controller.AcceptName("01/");
        NetBios::SetAddress("01/", "127.0.0.1", controller.Port());
    }

    BYTE Command(BYTE command, BYTE adapter = 0) {
        block = NetBiosControlBlock{};
        block.command = command;
        block.adapter = adapter;
        return NetBiosCommand(block);
    }
    BYTE AddName(const QByteArray& name, BYTE adapter = 0) {
        block = NetBiosControlBlock{};
        block.command = NetBios::commandAddName;
        block.adapter = adapter;
        SetName(block.name, name);
        return NetBiosCommand(block);
    }
    BYTE Call(const QByteArray& remote, BYTE receiveTimeout = 0) {
        block = NetBiosControlBlock{};
        block.command = NetBios::commandCall;
        SetName(block.name, "NBCLIENT00");
        SetName(block.callName, remote);
        block.receiveTimeout = receiveTimeout;
        const BYTE rc = NetBiosCommand(block);
        session = block.sessionNumber;
        return rc;
    }
    // Reset, add the client's name and call the controller.
    BYTE Connect(const QByteArray& remote = "01/", BYTE receiveTimeout = 0) {
        EXPECT_EQ(Command(NetBios::commandReset), NetBios::rcSuccess);
        EXPECT_EQ(AddName("NBCLIENT00"), NetBios::rcSuccess);
        return Call(remote, receiveTimeout);
    }
    BYTE Send(QByteArray bytes) {
        NetBiosControlBlock send;
        send.command = NetBios::commandSend;
        send.sessionNumber = session;
        send.buffer = reinterpret_cast<BYTE*>(bytes.data());
        send.length = WORD(bytes.size());
        return NetBiosCommand(send);
    }
    BYTE Receive(QByteArray& into, WORD capacity = 17000) {
        into = QByteArray(capacity, '\0');
        NetBiosControlBlock receive;
        receive.command = NetBios::commandReceive;
        receive.sessionNumber = session;
        receive.buffer = reinterpret_cast<BYTE*>(into.data());
        receive.length = capacity;
        const BYTE rc = NetBiosCommand(receive);
        into.truncate(rc == NetBios::rcSuccess ? receive.length : 0);
        return rc;
    }
    BYTE HangUp() {
        NetBiosControlBlock hangUp;
        hangUp.command = NetBios::commandHangUp;
        hangUp.sessionNumber = session;
        return NetBiosCommand(hangUp);
    }

    FakeTPController controller;
    NetBiosControlBlock block;
    BYTE session = 0;
};

} // namespace

TEST_F(NetBiosSessionLayerTest, EnumerationAnswersTheConfiguredAdapters) {
    NetBiosAdapterList list;
    block = NetBiosControlBlock{};
    block.command = NetBios::commandEnumerate;
    block.buffer = reinterpret_cast<BYTE*>(&list);
    block.length = sizeof list;
    ASSERT_EQ(NetBiosCommand(block), NetBios::rcSuccess);
    EXPECT_EQ(list.length, 1);
    EXPECT_EQ(list.adapters[0], 0);

    NetBios::SetAdapters({3, 7});
    list = NetBiosAdapterList{};
    ASSERT_EQ(NetBiosCommand(block), NetBios::rcSuccess);
    ASSERT_EQ(list.length, 2);
    EXPECT_EQ(list.adapters[0], 3);
    EXPECT_EQ(list.adapters[1], 7);
    block.length = 2;
    EXPECT_EQ(NetBiosCommand(block), NetBios::rcBufferLength);
    EXPECT_EQ(block.returnCode, NetBios::rcBufferLength);
}

TEST_F(NetBiosSessionLayerTest, AdaptersAndNamesFollowTheirRules) {
    NetBios::SetAdapters({0, 4});
    EXPECT_EQ(Command(NetBios::commandReset, 9), NetBios::rcInvalidAdapter);
    EXPECT_EQ(AddName("NBCLIENT04", 9), NetBios::rcNotReset);
    ASSERT_EQ(Command(NetBios::commandReset, 4), NetBios::rcSuccess);
    EXPECT_EQ(AddName("NBCLIENT04", 4), NetBios::rcSuccess);
    EXPECT_EQ(block.nameNumber, 1);
    EXPECT_EQ(AddName("NBCLIENT04", 4), NetBios::rcDuplicateName);
    EXPECT_EQ(AddName("*", 4), NetBios::rcIllegalName);
    // A reset forgets the adapter's names.
    ASSERT_EQ(Command(NetBios::commandReset, 4), NetBios::rcSuccess);
    EXPECT_EQ(AddName("NBCLIENT04", 4), NetBios::rcSuccess);
    EXPECT_EQ(Command(0x7F), NetBios::rcIllegalCommand);
}

TEST_F(NetBiosSessionLayerTest, RefusedCalls) {
    ASSERT_EQ(Command(NetBios::commandReset), NetBios::rcSuccess);
    // The local name must be on the adapter.
    EXPECT_EQ(Call("01/"), NetBios::rcNameNotFound);
    ASSERT_EQ(AddName("NBCLIENT00"), NetBios::rcSuccess);

    // The controller answers another name with a negative response.
    NetBios::SetAddress("02/", "127.0.0.1", controller.Port());
    EXPECT_EQ(Call("02/"), NetBios::rcNoAnswer);
    EXPECT_EQ(session, 0);
    // No address for the name.
    EXPECT_EQ(Call("03/"), NetBios::rcNoAnswer);
    // Nobody listens on the port.
    NetBios::SetAddress("04/", "127.0.0.1", ClosedPort());
    EXPECT_EQ(Call("04/"), NetBios::rcNoAnswer);
    EXPECT_EQ(session, 0);
    EXPECT_EQ(controller.SessionsAccepted(), 0);

    EXPECT_EQ(Call("01/"), NetBios::rcSuccess);
    EXPECT_NE(session, 0);
    EXPECT_EQ(controller.CallingName(), QByteArray("NBCLIENT00      "));
}

TEST_F(NetBiosSessionLayerTest, NamesResolveThroughTheSettings) {
    AppSettings::SetValue("NetBIOS", "Names",
                          QStringList{"05/=10.0.0.5", "06/=10.0.0.6:1139", "07/=h:0", "08/=h:x"});
    const auto five = NetBios::Resolve("05/             ");
    ASSERT_TRUE(five);
    EXPECT_EQ(five->host, "10.0.0.5");
    EXPECT_EQ(five->port, 139);
    EXPECT_EQ(NetBios::Resolve("06/")->port, 1139);
    EXPECT_FALSE(NetBios::Resolve("07/"));
    EXPECT_FALSE(NetBios::Resolve("08/"));
    EXPECT_FALSE(NetBios::Resolve("09/"));
}

TEST_F(NetBiosSessionLayerTest, SendAndReceiveSkippingKeepAlives) {
    controller.Script("T_STATUS", FakeTPController::Reply::Answer("T_STATUS/reply"));
    ASSERT_EQ(Connect(), NetBios::rcSuccess);
    ASSERT_EQ(Send(QByteArray("T_STATUS", 9)), NetBios::rcSuccess);
    QByteArray reply;
    ASSERT_EQ(Receive(reply), NetBios::rcSuccess);
    EXPECT_EQ(reply, "T_STATUS/reply");
    EXPECT_EQ(controller.Commands(), QList<QByteArray>{QByteArray("T_STATUS", 9)});

    ASSERT_TRUE(controller.SendKeepAlive());
    ASSERT_TRUE(controller.Send("MEAS/x"));
    ASSERT_EQ(Receive(reply), NetBios::rcSuccess);
    EXPECT_EQ(reply, "MEAS/x");

    // A reply held back arrives behind what the controller sends meanwhile.
    controller.Script("M_GET", FakeTPController::Reply::Held("M_GET/late"));
    ASSERT_EQ(Send(QByteArray("M_GET/\1\0\0\0", 11)), NetBios::rcSuccess);
    ASSERT_TRUE(AwaitOtherThread([&] { return controller.CommandCount() == 2; }));
    ASSERT_TRUE(controller.Send("U_GOODNEWS/"));
    ASSERT_TRUE(controller.ReleaseHeld());
    ASSERT_EQ(Receive(reply), NetBios::rcSuccess);
    EXPECT_EQ(reply, "U_GOODNEWS/");
    ASSERT_EQ(Receive(reply), NetBios::rcSuccess);
    EXPECT_EQ(reply, "M_GET/late");
    EXPECT_EQ(controller.Commands()[1], QByteArray("M_GET/\1\0\0\0", 11));
}

TEST_F(NetBiosSessionLayerTest, AMessageLongerThanTheBufferIsCut) {
    ASSERT_EQ(Connect(), NetBios::rcSuccess);
    AppLog::TakeRecentLines();
    ASSERT_TRUE(controller.Send(QByteArray(40, 'a') + QByteArray(20000, 'b')));
    ASSERT_TRUE(controller.Send("next"));
    QByteArray reply;
    ASSERT_EQ(Receive(reply, 40), NetBios::rcSuccess);
    EXPECT_EQ(reply, QByteArray(40, 'a'));
    EXPECT_TRUE(AppLog::TakeRecentLines().join('\n').contains("20040 bytes was cut to 40"));
    ASSERT_EQ(Receive(reply), NetBios::rcSuccess);
    EXPECT_EQ(reply, "next");
}

TEST_F(NetBiosSessionLayerTest, HangUpEndsABlockedReceive) {
    ASSERT_EQ(Connect(), NetBios::rcSuccess);
    std::atomic<int> rc{-1};
    std::thread receiver([&] {
        QByteArray reply;
        rc = Receive(reply);
    });
    EXPECT_EQ(HangUp(), NetBios::rcSuccess);
    receiver.join();
    // Blocked when the hang up came, or started after it: either way it fails.
    EXPECT_TRUE(rc == NetBios::rcSessionClosed || rc == NetBios::rcSessionNumber) << rc;
    EXPECT_EQ(HangUp(), NetBios::rcSessionNumber);
    EXPECT_EQ(Send("T_PARK"), NetBios::rcSessionNumber);
}

TEST_F(NetBiosSessionLayerTest, TheFarEndClosingEndsTheSession) {
    ASSERT_EQ(Connect(), NetBios::rcSuccess);
    ASSERT_TRUE(AwaitOtherThread([&] { return controller.HasSession(); }));
    controller.CloseSession();
    QByteArray reply;
    EXPECT_EQ(Receive(reply), NetBios::rcSessionClosed);
    EXPECT_EQ(Receive(reply), NetBios::rcSessionNumber);
}

TEST_F(NetBiosSessionLayerTest, AResetClosesTheAdaptersSessions) {
    ASSERT_EQ(Connect(), NetBios::rcSuccess);
    ASSERT_EQ(Command(NetBios::commandReset), NetBios::rcSuccess);
    QByteArray reply;
    EXPECT_EQ(Receive(reply), NetBios::rcSessionNumber);
}

TEST_F(NetBiosSessionLayerTest, AReceiveTimeOutKeepsTheSession) {
    ASSERT_EQ(Connect("01/", 1), NetBios::rcSuccess);
    QByteArray reply;
    EXPECT_EQ(Receive(reply), NetBios::rcTimedOut);
    ASSERT_TRUE(controller.Send("late"));
    ASSERT_EQ(Receive(reply), NetBios::rcSuccess);
    EXPECT_EQ(reply, "late");
}

namespace {

QByteArray Framed(const QByteArray& payload) {
    return FakeTPController::FrameHeader(0x00, quint32(payload.size())) + payload;
}

const QByteArray kPosition = "M_GET/" + QByteArray(26, '\x11');

// A reply cut inside its message, then what the controller sends before and
// after the next request: the rest of the cut message, late, or not at all.
struct CutMessageCase {
    const char* name;
    QByteArray cut;            // the answer to the first request
    QByteArray begun;          // what the drop says came of the message
    QString dropped;           // the drop's log line
    QByteArray beforeNextSend; // sent after the drop, before the next request
    QByteArray nextReply;      // the raw answer to the next request
    QByteArray nextReceived;   // its receive's message; empty: it times out
    QString untrusted;         // the log line of bytes not taken as a message
};

// A reply whose last four bytes are 0, as an empty message's header is.
const QByteArray kEndsInZeros = "M_GET/" + QByteArray(22, '\x11') + QByteArray(4, '\0');
// A position without a distance: its last eight bytes, the range, are 0.
const QByteArray kRangeZero = "M_GET/" + QByteArray(18, '\x11') + QByteArray(8, '\0');
// A reply whose last eight bytes read as a message of four bytes.
const QByteArray kEndsInAHeader =
    "M_GET/" + QByteArray(18, '\x11') + QByteArray("\0\0\0\x04", 4) + "ABCD";

const CutMessageCase kCutMessages[] = {
    {"TheRestNeverComes",
     Framed(kPosition).left(24),
     kPosition.left(20),
     "a message cut at 20 of 32 bytes was dropped",
     {},
     Framed("M_GET/next"),
     "M_GET/next",
     {}},
    {"TheRestComesBeforeTheNextRequest", Framed(kPosition).left(24), kPosition.left(20),
     "a message cut at 20 of 32 bytes was dropped", kPosition.mid(20), Framed("M_GET/next"),
     "M_GET/next", "before the next send were dropped"},
    // A header split across the reads: its first two bytes came.
    {"AHeaderCutAndItsRestBeforeTheNextRequest",
     Framed(kPosition).left(2),
     {},
     "a header cut at 2 of 4 bytes was dropped",
     Framed(kPosition).mid(2),
     Framed("M_GET/next"),
     "M_GET/next",
     "before the next send were dropped"},
    // The rest comes after the next request went out, in front of its reply:
    // it is as long as the header promised, and the reply after it is whole.
    {"TheRestAfterTheNextRequest",
     Framed(kPosition).left(24),
     kPosition.left(20),
     "a message cut at 20 of 32 bytes was dropped",
     {},
     kPosition.mid(20) + Framed("M_GET/next"),
     "M_GET/next",
     "the 12 bytes of a dropped message that came late were passed over"},
    // Here the rest's first bytes read as the header of a message of 16
    // bytes, which would run on into the reply.
    {"TheRestAfterTheNextRequestReadsAsAHeader",
     Framed(kPosition).left(24),
     kPosition.left(20),
     "a message cut at 20 of 32 bytes was dropped",
     {},
     QByteArray("\0\0\0\x10", 4) + QByteArray(8, '\x22') + Framed("M_GET/next"),
     "M_GET/next",
     "the 12 bytes of a dropped message that came late were passed over"},
    // Read from their start, the rest is an empty message: no message of a
    // caller's, so the reading after the rest is taken.
    {"TheRestReadsAsAnEmptyMessage",
     Framed(kEndsInZeros).left(32),
     kEndsInZeros.left(28),
     "a message cut at 28 of 32 bytes was dropped",
     {},
     QByteArray(4, '\0') + Framed("M_GET/next"),
     "M_GET/next",
     "the 4 bytes of a dropped message that came late were passed over"},
    // A position without a distance cut before its range: its rest is 8 zero
    // bytes, two empty messages' headers. Alone after the next request, they
    // are no message; in front of its reply, they are passed over.
    {"TheRestOfARangeZeroReplyAloneAfterTheNextRequest",
     Framed(kRangeZero).left(28),
     kRangeZero.left(24),
     "a message cut at 24 of 32 bytes was dropped",
     {},
     QByteArray(8, '\0'),
     {},
     "were not settled when a reply's wait ended"},
    {"TheRestOfARangeZeroReplyInFrontOfTheNextReply",
     Framed(kRangeZero).left(28),
     kRangeZero.left(24),
     "a message cut at 24 of 32 bytes was dropped",
     {},
     QByteArray(8, '\0') + Framed("M_GET/next"),
     "M_GET/next",
     "the 8 bytes of a dropped message that came late were passed over"},
    // Both readings are whole messages of a caller's size: nothing tells
    // which, and neither is taken.
    {"TheRestReadsAsAMessage",
     Framed(kEndsInAHeader).left(28),
     kEndsInAHeader.left(24),
     "a message cut at 24 of 32 bytes was dropped",
     {},
     kEndsInAHeader.mid(24) + Framed("M_GET/next"),
     {},
     "could be read from two places"},
    // More than the rest came before the reply: neither reading frames it.
    {"MoreThanTheRestBeforeTheReply",
     Framed(kPosition).left(24),
     kPosition.left(20),
     "a message cut at 20 of 32 bytes was dropped",
     {},
     kPosition.mid(20) + "xyz" + Framed("M_GET/next"),
     {},
     "did not begin a message"},
};

class NetBiosCutMessageTest : public NetBiosSessionLayerTest,
                              public ::testing::WithParamInterface<CutMessageCase> {
protected:
    // Sends the command and waits until its answer lies at this end.
    void AskAndAwaitTheAnswer(const QByteArray& command) {
        const int before = controller.CommandCount();
        ASSERT_EQ(Send(command), NetBios::rcSuccess);
        ASSERT_TRUE(AwaitOtherThread([&] {
            return controller.CommandCount() > before && !controller.Owes("T_STATUS") &&
                   !controller.Owes("M_GET") && controller.Delivering();
        }));
    }
    BYTE Drop(QByteArray& begun) { return NetBios::DropIncompleteMessage(0, session, begun); }
};

} // namespace

// The link is request and reply: when a reply's wait ends with a message half
// received, the message is no one's and is dropped. The session is back in
// step for the next request, or, where the bytes after the drop can be read
// two ways or none, for the one after it: no byte of the cut message is ever
// read as a message.
TEST_P(NetBiosCutMessageTest, ADroppedMessageCostsAtMostTheNextRequest) {
    const CutMessageCase& c = GetParam();
    ASSERT_EQ(Connect("01/", 1), NetBios::rcSuccess);
    controller.Script("T_STATUS", FakeTPController::Reply::Raw(c.cut));
    AskAndAwaitTheAnswer(QByteArray("T_STATUS", 9));
    QByteArray reply;
    EXPECT_EQ(Receive(reply), NetBios::rcTimedOut);
    AppLog::TakeRecentLines();
    QByteArray begun;
    ASSERT_EQ(Drop(begun), NetBios::rcSuccess);
    EXPECT_EQ(begun, c.begun);
    QStringList log = AppLog::TakeRecentLines();
    EXPECT_EQ(log.filter(c.dropped).size(), 1) << log.join('\n').toStdString();
    // Nothing more is begun: a second drop drops nothing.
    ASSERT_EQ(Drop(begun), NetBios::rcSuccess);
    EXPECT_TRUE(begun.isEmpty());
    EXPECT_TRUE(AppLog::TakeRecentLines().filter("dropped").isEmpty());

    if (!c.beforeNextSend.isEmpty()) {
        ASSERT_TRUE(controller.SendRaw(c.beforeNextSend));
        ASSERT_TRUE(AwaitOtherThread([&] { return controller.Delivering(); }));
    }
    controller.Script("M_GET", FakeTPController::Reply::Raw(c.nextReply));
    AskAndAwaitTheAnswer(QByteArray("M_GET/\1\0\0\0", 11));
    if (c.nextReceived.isEmpty()) {
        EXPECT_EQ(Receive(reply), NetBios::rcTimedOut);
        ASSERT_EQ(Drop(begun), NetBios::rcSuccess);
    } else {
        ASSERT_EQ(Receive(reply), NetBios::rcSuccess);
        EXPECT_EQ(reply, c.nextReceived);
    }
    if (!c.untrusted.isEmpty()) {
        log = AppLog::TakeRecentLines();
        EXPECT_EQ(log.filter(c.untrusted).size(), 1) << log.join('\n').toStdString();
    }

    // The session goes on in step.
    for (const QByteArray& answer : {QByteArray("T_STATUS/one"), QByteArray("T_STATUS/two")}) {
        controller.Script("T_STATUS", FakeTPController::Reply::Answer(answer));
        ASSERT_EQ(Send(QByteArray("T_STATUS", 9)), NetBios::rcSuccess);
        ASSERT_EQ(Receive(reply), NetBios::rcSuccess);
        EXPECT_EQ(reply, answer);
    }
}

INSTANTIATE_TEST_SUITE_P(CutMessages, NetBiosCutMessageTest, ::testing::ValuesIn(kCutMessages),
                         [](const ::testing::TestParamInfo<CutMessageCase>& info) {
                             return std::string(info.param.name);
                         });

// Whole messages that came before the cut one stay to be received, and a
// session that began no message drops nothing.
TEST_F(NetBiosSessionLayerTest, ADropKeepsTheWholeMessagesBeforeTheCutOne) {
    ASSERT_EQ(Connect("01/", 1), NetBios::rcSuccess);
    QByteArray begun;
    ASSERT_EQ(NetBios::DropIncompleteMessage(0, session, begun), NetBios::rcSuccess);
    EXPECT_TRUE(begun.isEmpty());
    controller.Script("T_STATUS",
                      FakeTPController::Reply::Raw(Framed("T_STATUS/a") + Framed("T_STATUS/b") +
                                                   Framed(kPosition).left(10)));
    ASSERT_EQ(Send(QByteArray("T_STATUS", 9)), NetBios::rcSuccess);
    QByteArray reply;
    ASSERT_EQ(Receive(reply), NetBios::rcSuccess);
    EXPECT_EQ(reply, "T_STATUS/a");
    ASSERT_EQ(NetBios::DropIncompleteMessage(0, session, begun), NetBios::rcSuccess);
    EXPECT_EQ(begun, kPosition.left(6));
    ASSERT_EQ(Receive(reply), NetBios::rcSuccess);
    EXPECT_EQ(reply, "T_STATUS/b");
    EXPECT_EQ(Receive(reply), NetBios::rcTimedOut);
    EXPECT_EQ(NetBios::DropIncompleteMessage(0, session + 1, begun), NetBios::rcSessionNumber);
}
