/*
 * Checks the names a NetBIOS session uses and then one session from adapter list to hang-up
 * against a fake controller. An adapter has to be reset and a name added before a call can
 * succeed, and the session number the call yields is what sending, receiving and hanging up work
 * with.
 */
#include "kestrane/drivers/tplink/netbiossession.h"

#include "support/otherthread.h"
#include "support/tplink/faketpcontroller.h"

#include <gtest/gtest.h>

// Numbers are written with two digits, and a controller name ends in a slash.
TEST(NetBiosSessionTest, NamesOnTheSession) {
    EXPECT_EQ(NetBiosSession::ClientName(0), "NBCLIENT00");
    EXPECT_EQ(NetBiosSession::ClientName(7), "NBCLIENT07");
    EXPECT_EQ(NetBiosSession::ControllerName(1), "01/");
    EXPECT_EQ(NetBiosSession::ControllerName(12), "12/");

    struct Case {
        QString name;
        QByteArray field;
    };
    // A name field is 16 bytes: shorter names are filled with blanks, longer ones are cut, and a
    // name of exactly 16 leaves no room for a terminator. The two UTF-8 bytes of the last name
    // become the single byte E9.
    const Case cases[] = {
        {"NBCLIENT00", "NBCLIENT00      "},
        {"", QByteArray(16, ' ')},
        {"ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO "},
        {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP"},
        {QString::fromUtf8("\xC3\xA9T"), "\xE9T              "},
    };
    for (const Case& c : cases) {
        BYTE field[NetBios::kNameSize];
        NetBiosSession::CopyName(field, c.name);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(field), 16), c.field)
            << c.name.toStdString();
    }
}

TEST(NetBiosSessionTest, CallsSendsAndReceivesOverTheService) {
    // The numbers have a gap, so position 1 in the list is adapter 2 and the two cannot be
    // confused.
    NetBios::SetAdapters({0, 2});
    FakeTPController controller;
    controller.AcceptName("01/");
    controller.Script("D_HWCFG", FakeTPController::Reply::Answer("D_HWCFG/hw"));
    NetBios::SetAddress("01/", "127.0.0.1", controller.Port());

    NetBiosSession session;
    NetBiosAdapterList adapters;
    ASSERT_EQ(session.EnumAdapters(adapters), NetBios::rcSuccess);
    ASSERT_EQ(adapters.length, 2);
    EXPECT_EQ(adapters.adapters[1], 2);

    ASSERT_EQ(session.Reset(2), NetBios::rcSuccess);
    EXPECT_EQ(session.GetAdapter(), 2);
    ASSERT_EQ(session.AddName(NetBiosSession::ClientName(2)), NetBios::rcSuccess);
    // Nothing is mapped to 09/. A failed call leaves the session number at 0.
    EXPECT_EQ(session.Call(NetBiosSession::ClientName(2), "09/", 0, 0), NetBios::rcNoAnswer);
    EXPECT_EQ(session.GetSessionNumber(), 0);
    ASSERT_EQ(session.Call(NetBiosSession::ClientName(2), NetBiosSession::ControllerName(1), 0, 0),
              NetBios::rcSuccess);
    EXPECT_NE(session.GetSessionNumber(), 0);
    EXPECT_EQ(controller.CallingName(), "NBCLIENT02      ");

    const BYTE number = session.GetSessionNumber();
    ASSERT_EQ(session.Send(number, "D_HWCFG", 8), NetBios::rcSuccess);
    char buffer[64] = {};
    ASSERT_EQ(session.Receive(number, buffer, sizeof buffer), NetBios::rcSuccess);
    // The answer carries no zero byte, so its length has to come from here.
    EXPECT_EQ(session.GetReceivedLength(), 10);
    EXPECT_EQ(QByteArray(buffer, 10), "D_HWCFG/hw");
    // A session copied into another thread's object uses the same session.
    NetBiosSession copy = session;
    ASSERT_EQ(copy.Send(number, "T_PARK", 7), NetBios::rcSuccess);

    // Both commands must have arrived before the session is hung up.
    ASSERT_TRUE(AwaitOtherThread([&] { return controller.CommandCount() == 2; }));
    session.HangUp(number);
    EXPECT_EQ(session.Send(number, "T_PARK", 7), NetBios::rcSessionNumber);
    EXPECT_EQ(controller.Commands(),
              (QList<QByteArray>{QByteArray("D_HWCFG", 8), QByteArray("T_PARK", 7)}));
    // The adapter list outlives this test.
    NetBios::SetAdapters({0});
}
