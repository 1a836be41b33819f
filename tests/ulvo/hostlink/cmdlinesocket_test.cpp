/*
 * Parses the start-up arguments and checks the fields they fill or the message they cause. A good
 * line fills the fields, leaves the parse error empty and shows no message box. A bad one shows a
 * single error box with the same text as the parse error and sets the fields back, even those of
 * an earlier good parse. Each case uses a parser and a MessageBoxScript of its own, the latter
 * created before parsing so that it catches the box.
 */
#include "ulvo/hostlink/cmdlinesocket.h"

#include "framework/ui/messagebox.h"

#include <gtest/gtest.h>

namespace {

// Splits at spaces and drops empty parts, so an empty text gives no arguments. Values that contain
// spaces have to be given as a ready list instead.
QStringList Args(const char* line) {
    return QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

TEST(CmdLineSocket, ValidFormsFillTheFields) {
    const struct {
        QStringList arguments;
        // 1 when the case gives a host, 0 when it does not, whatever the other options say.
        int link;
        const char* host;
        int port;
        const char* instrument;
        const char* sn;
        const char* ip;
        // The simulate, init and no-init switches, each independent of a host link.
        bool simulate, init, noInit;
    } cases[] = {
        {{}, 0, "", 0, "", "", "", false, false, false},
        {Args("--host=192.168.0.10:5000"), 1, "192.168.0.10", 5000, "", "", "", false, false,
         false},
        {Args("--host=vx-host.example.com:1 --sn=LT500123"), 1, "vx-host.example.com", 1, "",
         "LT500123", "", false, false, false},
        {Args("--host=[::1]:65535 --ip=10.0.0.5 --simulate"), 1, "::1", 65535, "", "", "10.0.0.5",
         true, false, false},
        {Args("--host=localhost:7000 --init --no-init-requirements"), 1, "localhost", 7000, "", "",
         "", false, true, true},
        {{QStringLiteral("--host=Host7:4000"), QStringLiteral("--instrument=Tracker 1, cell B"),
          QStringLiteral("--sn=AT-960_2"), QStringLiteral("--ip=fe80::1")},
         1,
         "Host7",
         4000,
         "Tracker 1, cell B",
         "AT-960_2",
         "fe80::1",
         false,
         false,
         false},
        {Args("--sn=12345 --simulate"), 0, "", 0, "", "12345", "", true, false, false},
        {Args("--ip=0.0.0.0 --init"), 0, "", 0, "", "", "0.0.0.0", false, true, false},
    };
    // The cases cover both ends of the port range, 1 and 65535. Brackets around an IPv6 host are
    // needed to part it from its port and are not kept: [::1]:65535 gives ::1. An --ip has no
    // port, so fe80::1 stands there without them. The capital in Host7 is kept.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        MessageBoxScript boxes;
        CmdLineSocket line;
        // Stops the case on a failed parse, since the fields would then be empty and each further
        // check would only repeat the failure.
        ASSERT_TRUE(line.ParseCommandLine(c.arguments)) << line.GetParseError().toStdString();
        EXPECT_TRUE(boxes.Boxes().isEmpty());
        EXPECT_TRUE(line.GetParseError().isEmpty());
        EXPECT_EQ(line.GetLinkFlag(), c.link);
        EXPECT_EQ(line.GetHostAddress().toStdString(), c.host);
        EXPECT_EQ(line.GetHostPort(), c.port);
        EXPECT_EQ(line.GetInstrumentName().toStdString(), c.instrument);
        EXPECT_EQ(line.GetInstrumentSN().toStdString(), c.sn);
        EXPECT_EQ(line.GetInstrumentIP().toStdString(), c.ip);
        EXPECT_EQ(line.Simulate(), c.simulate);
        EXPECT_EQ(line.InitAtStartUp(), c.init);
        EXPECT_EQ(line.RunWithoutInitRequirements(), c.noInit);
    }
}

TEST(CmdLineSocket, MalformedValuesAreRefusedWithTheirMessage) {
    const struct {
        QStringList arguments;
        // Expected word for word, both as the parse error and in the message box.
        const char* message;
    } cases[] = {
        {Args("--host"), "The command-line option '--host' needs a value."},
        {Args("--host="), "The command-line option '--host' needs a value."},
        {Args("--host=192.168.0.10"),
         "The host link '192.168.0.10' on the command line needs an address and a port."},
        {Args("--host=192.168.0.300:5000"),
         "The host address '192.168.0.300' on the command line is not valid."},
        {Args("--host=192.168.0:5000"),
         "The host address '192.168.0' on the command line is not valid."},
        {Args("--host=::1:5000"), "The host address '::1' on the command line is not valid."},
        {Args("--host=[1.2.3.4]:5000"),
         "The host address '[1.2.3.4]' on the command line is not valid."},
        {Args("--host=-bad-.example:5000"),
         "The host address '-bad-.example' on the command line is not valid."},
        {Args("--host=:5000"), "The host address '' on the command line is not valid."},
        {Args("--host=vxhost:0"),
         "The host port '0' on the command line is not valid (1 to 65535)."},
        {Args("--host=vxhost:65536"),
         "The host port '65536' on the command line is not valid (1 to 65535)."},
        {Args("--host=vxhost:+80"),
         "The host port '+80' on the command line is not valid (1 to 65535)."},
        {Args("--host=vxhost:"), "The host port '' on the command line is not valid (1 to 65535)."},
        {Args("--sn=LT#5"),
         "The instrument serial number 'LT#5' on the command line is not valid."},
        {{QStringLiteral("--sn=") + QString(33, QLatin1Char('7'))},
         "The instrument serial number '777777777777777777777777777777777' on the command line "
         "is not valid."},
        {Args("--ip=10.0.0"),
         "The instrument IP address '10.0.0' on the command line is not valid."},
        {Args("--ip=010.0.0.1"),
         "The instrument IP address '010.0.0.1' on the command line is not valid."},
        {Args("--ip=tracker"),
         "The instrument IP address 'tracker' on the command line is not valid."},
        {{QStringLiteral("--instrument=  ")},
         "The instrument name '  ' on the command line is not valid."},
        {{QStringLiteral("--instrument=A\tB")},
         "The instrument name 'A\tB' on the command line is not valid."},
        {Args("--simulate=1"), "The command-line option '--simulate' takes no value."},
        {Args("--init --init"), "The command-line option '--init' is given twice."},
        {Args("--sn=1 --sn=2"), "The command-line option '--sn' is given twice."},
        {Args("-simulate"), "Unknown command-line argument '-simulate'."},
        {Args("--host=vxhost:5000 extra"), "Unknown command-line argument 'extra'."},
        {Args("--Simulate"), "Unknown command-line argument '--Simulate'."},
    };
    // The cases pin where the parts are cut. In ::1:5000 the last colon parts the port, so the
    // address is the bare ::1, which is refused without brackets, just as brackets around an IPv4
    // address are. Ports are plain digits from 1 to 65535, so +80 fails. Option names are
    // case-sensitive and take two dashes, and an option may be given once, even when it has no
    // value.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        // Created afresh for each case, so the count of one box below belongs to this case. The
        // good parse before the bad one must add none.
        MessageBoxScript boxes;
        CmdLineSocket line;
        // A refusal also undoes an earlier good parse.
        ASSERT_TRUE(line.ParseCommandLine(Args("--host=vxhost:5000 --sn=1 --simulate --init")));
        EXPECT_FALSE(line.ParseCommandLine(c.arguments));
        EXPECT_EQ(line.GetParseError().toStdString(), c.message);
        // The count has to hold before the first box is read by its index.
        ASSERT_EQ(boxes.Boxes().size(), 1);
        EXPECT_EQ(boxes.Boxes()[0].text.toStdString(), c.message);
        EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Command Line"));
        EXPECT_EQ(boxes.Boxes()[0].icon, MB_ICONERROR);
        // These were filled by the good parse just above, so the empty values show that the
        // refusal cleared them and not that they were never set.
        EXPECT_EQ(line.GetLinkFlag(), 0);
        EXPECT_TRUE(line.GetHostAddress().isEmpty());
        EXPECT_EQ(line.GetHostPort(), 0);
        EXPECT_TRUE(line.GetInstrumentSN().isEmpty());
        EXPECT_FALSE(line.Simulate());
        EXPECT_FALSE(line.InitAtStartUp());
    }
}

TEST(CmdLineSocket, StartUpMayOverwriteTheLinkFlag) {
    CmdLineSocket line;
    ASSERT_TRUE(line.ParseCommandLine(Args("--host=vxhost:5000")));
    // Changes the flag alone: the parsed address stays and can still be read.
    line.SetLinkFlag(0);
    EXPECT_EQ(line.GetLinkFlag(), 0);
    EXPECT_EQ(line.GetHostAddress(), QStringLiteral("vxhost"));
}

} // namespace
