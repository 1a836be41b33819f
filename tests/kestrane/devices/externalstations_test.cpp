// The three external weather stations against fake stations on
// pseudo-terminals, found on the highest port their search tries.
#include "framework/ui/messagebox.h"
#include "kestrane/devices/atmeteostation.h"
#include "kestrane/devices/perceptionii.h"
#include "kestrane/devices/thommenhm30.h"
#include "support/fakeweatherstation.h"
#include "support/otherthread.h"
#include "support/ptyend.h"
#include "support/serialportmap.h"
#include "support/steppingclock.h"
#include "ulvo/auxiliarydataitem.h"

#include <QThread>
#include <QtEndian>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Builds an 18-byte packet that is zero except for the leading 1, the temperature at bytes 1 and
// 2, the pressure at 8 and 9 and the humidity at 10. Both numbers are little-endian: 700 means
// 70.0 F and 29921 means 29.921 inHg.
QByteArray LoopPacket(qint16 tenthsF, qint16 thousandthsInHg, quint8 humidity) {
    QByteArray packet(18, '\0');
    packet[0] = '\x01';
    qToLittleEndian(tenthsF, packet.data() + 1);
    qToLittleEndian(thousandthsInHg, packet.data() + 8);
    packet[10] = char(humidity);
    return packet;
}

// A "readall" reply of the given length at least.
QByteArray ThommenReply(const char* temperature = "21.5", int length = 100) {
    // With "21.5" this text has 76 characters, so a length of 89 adds 13 spaces. The final cut
    // also shortens a longer text, which makes the reply exactly as long as asked.
    QByteArray reply = "BARO 715.3 mmHg HUMI 48.0 rh TEMP1 " + QByteArray(temperature) +
                       " C TEMP2 21.4 C ALTI 550 ft DEW 9.8 C";
    while (reply.size() < length)
        reply += ' ';
    return reply.left(length);
}

// Ports below the highest stand for nothing that opens.
struct StationPorts {
    // Puts the station's device on the highest port and marks the ports from 1 to the one below as
    // missing, so a search has to go through to the end.
    StationPorts(int highest, const QString& device) {
        map.MapMissing(1, highest - 1);
        map.Map(highest, device);
    }
    // Open to the tests, so that one can put another device on a lower port.
    SerialPortMap map;
};

} // namespace

TEST(StationKinds, EachKindMakesItsStation) {
    // CreateKind returns a raw pointer that the caller must delete.
    const std::unique_ptr<AuxDataWeatherStation> perception(AuxDataWeatherStation::CreateKind(0));
    const std::unique_ptr<AuxDataWeatherStation> thommen(AuxDataWeatherStation::CreateKind(1));
    const std::unique_ptr<AuxDataWeatherStation> meteo(AuxDataWeatherStation::CreateKind(2));
    ASSERT_TRUE(perception && thommen && meteo);
    EXPECT_TRUE(perception->IsKindOf(RUNTIME_CLASS(PerceptionII)));
    EXPECT_TRUE(thommen->IsKindOf(RUNTIME_CLASS(ThommenHM30)));
    EXPECT_TRUE(meteo->IsKindOf(RUNTIME_CLASS(ATMeteoStation)));
    EXPECT_EQ(perception->highestPort, 16);
    EXPECT_EQ(thommen->highestPort, 16);
    EXPECT_EQ(meteo->highestPort, 26);
    // Before a connection the source text is the bare name; the serial number joins it once a
    // station is found.
    EXPECT_EQ(meteo->sourceText, QStringLiteral("ATMeteoStation"));
}

TEST(PerceptionIIStation, FoundOnItsHighestPortAndRead) {
    FakeWeatherStation fake(FakeAnswers::PerceptionII(LoopPacket(700, 29921, 45)));
    // Declared after the fake, whose path it needs, and before the station, so the station is
    // destroyed first and the fake last.
    const StationPorts ports(16, fake.DevicePath());
    PerceptionII station;
    ASSERT_TRUE(station.SearchAndConnect());
    EXPECT_TRUE(station.connected);
    EXPECT_TRUE(station.listening);
    EXPECT_EQ(station.portName, QStringLiteral("COM16"));
    // The search sends one command to the station it finds; the LOOP request comes only with a
    // reading.
    EXPECT_EQ(fake.Commands(), QList<QByteArray>{"BADCMD"});

    double t = 0, p = 0, h = 0;
    QString text;
    ASSERT_TRUE(station.ReadWeather(t, p, h, text));
    // (70.0 - 32) * 5 / 9 = 21.111 C, and 29.921 inHg * 25.4 = 759.99 mmHg.
    EXPECT_NEAR(t, 21.111, 0.001);
    EXPECT_NEAR(p, 760.0, 0.01);
    EXPECT_EQ(h, 45.0);
    EXPECT_EQ(text, QStringLiteral("Davis PerceptionII"));
    EXPECT_EQ(fake.Commands().last(), QByteArray("LOOP\xFF\xFF", 6));
}

TEST(PerceptionIIStation, ABadPacketFailsAndTheNextReadingWorks) {
    QByteArray bad = LoopPacket(700, 29921, 45);
    // A first byte other than 1 makes the reading fail.
    bad[0] = '\x02';
    FakeWeatherStation fake(FakeAnswers::PerceptionII(bad));
    const StationPorts ports(16, fake.DevicePath());
    PerceptionII station;
    ASSERT_TRUE(station.SearchAndConnect());
    double t = 0, p = 0, h = 0;
    QString text;
    EXPECT_FALSE(station.ReadWeather(t, p, h, text));
    // The station is not searched for again: the failed reading has left the line usable.
    fake.SetAnswer(FakeAnswers::PerceptionII(LoopPacket(720, 29921, 50)));
    EXPECT_TRUE(station.ReadWeather(t, p, h, text));
    EXPECT_EQ(h, 50.0);
}

TEST(PerceptionIIStation, OneReadingAtATime) {
    FakeWeatherStation fake(FakeAnswers::PerceptionII(LoopPacket(700, 29921, 45)));
    const StationPorts ports(16, fake.DevicePath());
    PerceptionII station;
    ASSERT_TRUE(station.SearchAndConnect());
    double t = 0, p = 0, h = 0;
    QString text;
    // The flag is static and so shared by all PerceptionII objects. It must be cleared again
    // below, or later readings in this process would be refused too.
    PerceptionII::readingUnderWay = true;
    EXPECT_FALSE(station.ReadWeather(t, p, h, text));
    PerceptionII::readingUnderWay = false;
    // Still only the command from the search: the refused reading has sent nothing.
    EXPECT_EQ(fake.Commands().size(), 1);
    EXPECT_TRUE(station.ReadWeather(t, p, h, text));
    EXPECT_FALSE(PerceptionII::readingUnderWay);
}

TEST(PerceptionIIStation, NoStationOnAnyPort) {
    SerialPortMap ports;
    // All 16 ports the search tries are missing, so it has to end with false.
    ports.MapMissing(1, 16);
    PerceptionII station;
    EXPECT_FALSE(station.SearchAndConnect());
    EXPECT_FALSE(station.connected);
}

TEST(ThommenHM30Station, FoundBehindASilentPortSetsItsUnitsAndReads) {
    FakeWeatherStation fake(FakeAnswers::Thommen(ThommenReply()));
    PseudoTerminal silent;
    StationPorts ports(16, fake.DevicePath());
    // Replaces the missing port 3 with one that opens but never answers, so the search must give
    // up on it and go on to 16.
    ports.map.Map(3, silent.DevicePath());
    ThommenHM30 station;
    ASSERT_TRUE(station.SearchAndConnect());
    EXPECT_EQ(station.portName, QStringLiteral("COM16"));
    // The order matters: the station is put into remote mode before its units are set, and the
    // reading relies on these units.
    EXPECT_EQ(fake.Commands(), (QList<QByteArray>{"remote", "setunit mmhg", "setunit c",
                                                  "setunit rh", "setunit ft"}));
    EXPECT_EQ(station.texts[0], QStringLiteral("mmHg"));
    EXPECT_EQ(station.texts[3], QStringLiteral("ft"));

    double t = 0, p = 0, h = 0;
    QString text;
    ASSERT_TRUE(station.ReadWeather(t, p, h, text));
    // The value comes from TEMP1; TEMP2 in the same reply says 21.4.
    EXPECT_EQ(t, 21.5);
    EXPECT_EQ(p, 715.3);
    EXPECT_EQ(h, 48.0);
    EXPECT_EQ(text, QStringLiteral("Thommen HM30"));

    EXPECT_TRUE(station.Disconnect());
    // Disconnecting sends the counterpart of the "remote" sent on connecting.
    EXPECT_EQ(fake.Commands().last(), QByteArray("local"));
}

// A reply needs at least 90 characters: 89 fails and 90 passes with the same values. A temperature
// of 0.0 counts as a failed reading even in a reply of full length.
TEST(ThommenHM30Station, ShortRepliesAndZeroDegreesFail) {
    FakeWeatherStation fake(FakeAnswers::Thommen(ThommenReply("21.5", 89)));
    const StationPorts ports(16, fake.DevicePath());
    ThommenHM30 station;
    ASSERT_TRUE(station.SearchAndConnect());
    // Starting at -1 shows that a failed reading leaves the temperature alone.
    double t = -1, p = -1, h = -1;
    QString text;
    EXPECT_FALSE(station.ReadWeather(t, p, h, text));
    fake.SetAnswer(FakeAnswers::Thommen(ThommenReply("0.0", 100)));
    EXPECT_FALSE(station.ReadWeather(t, p, h, text));
    EXPECT_EQ(t, -1);
    fake.SetAnswer(FakeAnswers::Thommen(ThommenReply("21.5", 90)));
    EXPECT_TRUE(station.ReadWeather(t, p, h, text));
}

TEST(ThommenHM30Station, GetItemsCopiesTheItemList) {
    ThommenHM30 station;
    station.items.list.Add(new AuxiliaryDataItem(QStringLiteral("Pressure"), 715.0, "mmHg"));
    UlvoObArray<AuxiliaryDataItem> items(RUNTIME_CLASS(AuxiliaryDataItem));
    // This entry must be gone afterwards, as GetItems empties the target before it copies.
    items.Add(new AuxiliaryDataItem(QStringLiteral("old"), 1.0, QString()));
    bool wait = true;
    ASSERT_TRUE(station.GetItems(items, wait));
    ASSERT_EQ(items.GetSize(), 1);
    EXPECT_EQ(items[0]->name, QStringLiteral("Pressure"));
    // Different pointers show that the item itself was copied, not just its address.
    EXPECT_NE(items[0], station.items.list[0]);

    // A busy item list answers at once when told not to wait.
    station.items.lock.Lock();
    // Starts as true, so false can only come from the call on the other thread.
    bool busy = true;
    // Runs on a second thread because this one holds the lock. Waiting for it before the delete is
    // required, since a QThread must not be destroyed while it runs.
    QThread* other = QThread::create([&] {
        bool noWait = false;
        busy = station.GetItems(items, noWait);
    });
    other->start();
    other->wait();
    delete other;
    station.items.lock.Unlock();
    EXPECT_FALSE(busy);
    // The target is emptied even when the list is busy, so the copy made above is lost.
    EXPECT_EQ(items.GetSize(), 0);

    ThommenHM30 empty;
    // With nothing to copy the answer is false, although the lock was free.
    EXPECT_FALSE(empty.GetItems(items, wait));
}

TEST(ATMeteoStationTest, FoundOnPort26AndReadsPressureInMmHg) {
    FakeWeatherStation fake(FakeAnswers::AtMeteo("St: 0 T: 21.5 W: 12.25 P: 1013.25 H: 45.0"));
    const StationPorts ports(26, fake.DevicePath());
    ATMeteoStation station;
    ASSERT_TRUE(station.SearchAndConnect());
    EXPECT_EQ(station.portName, QStringLiteral("COM26"));
    // The carriage return from the reply stays part of the serial number and of the source text.
    EXPECT_EQ(station.serialNumber, QStringLiteral("SN 4711\r"));
    EXPECT_EQ(station.sourceText, QStringLiteral("ATMeteoStation SN 4711\r"));

    double t = 0, p = 0, h = 0;
    QString text;
    ASSERT_TRUE(station.ReadWeather(t, p, h, text));
    EXPECT_EQ(t, 21.5);
    // 1013.25 hPa is one atmosphere, 760 mmHg.
    EXPECT_NEAR(p, 760.0, 0.01);
    EXPECT_EQ(h, 45.0);
    // The values are held in reply order T, W, P, H, so index 1 is W.
    EXPECT_EQ(station.values[1], 12.25);
    EXPECT_EQ(station.status, 0);
}

TEST(ATMeteoStationTest, AMissingValueFailsWithoutCountingAgainstTheLine) {
    FakeWeatherStation fake(FakeAnswers::AtMeteo("St: 0 T: 21.5 W: -.- P: 1013.25 H: 45.0"));
    const StationPorts ports(26, fake.DevicePath());
    ATMeteoStation station;
    ASSERT_TRUE(station.SearchAndConnect());
    double t = 0, p = 0, h = 0;
    QString text;
    // A missing W is stored as 0.0 and the reading still succeeds; a missing T below makes it
    // fail.
    ASSERT_TRUE(station.ReadWeather(t, p, h, text));
    EXPECT_EQ(station.values[1], 0.0);

    fake.SetAnswer(FakeAnswers::AtMeteo("St: 0 T: -.- W: 1.0 P: 1013.25 H: 45.0"));
    // Three failures are one more than the two unanswered readings that close the line in the next
    // test, so counting them would show here.
    for (int reading = 0; reading < 3; ++reading)
        EXPECT_FALSE(station.ReadWeather(t, p, h, text));
    EXPECT_EQ(station.failedReadings, 0);
    EXPECT_TRUE(station.connected);
    EXPECT_EQ(station.serial.connected, 1);
}

TEST(ATMeteoStationTest, TheSecondReadingWithoutReplyClosesTheLine) {
    FakeWeatherStation fake(FakeAnswers::AtMeteo("St: 0 T: 21.5 W: 1.0 P: 1013.25 H: 45.0"));
    const StationPorts ports(26, fake.DevicePath());
    ATMeteoStation station;
    ASSERT_TRUE(station.SearchAndConnect());
    // From here on the fake answers with nothing, while the connection was made with proper
    // replies.
    fake.SetAnswer([](const QByteArray&) { return QByteArray(); });
    const SteppingClock clock(50);
    double t = 0, p = 0, h = 0;
    QString text;
    EXPECT_FALSE(station.ReadWeather(t, p, h, text));
    EXPECT_TRUE(station.connected);
    EXPECT_EQ(station.serial.connected, 1);
    EXPECT_FALSE(station.ReadWeather(t, p, h, text));
    EXPECT_FALSE(station.connected);
    EXPECT_EQ(station.serial.connected, 0);
}

TEST(ATMeteoStationTest, RepliesAreReadByTheEchoBeforeThem) {
    FakeWeatherStation fake(FakeAnswers::AtMeteo("St: 0 T: 1 W: 2 P: 1013.25 H: 4"));
    const StationPorts ports(26, fake.DevicePath());
    ATMeteoStation station;
    ASSERT_TRUE(station.SearchAndConnect());
    // Sets the parser back to the state where no echo has been seen, since connecting has already
    // exchanged commands.
    station.parseState = -1;
    // A values line before any echo is ignored.
    ASSERT_TRUE(PtyWrite(fake.Pty(), "St: 0 T: 9 W: 9 P: 9 H: 9\r\n"));
    // The line arrives on another thread, so ProcessReplies may run only after it is there;
    // otherwise false would prove nothing.
    ASSERT_TRUE(AwaitOtherThread([&] { return station.serial.GetLineCount() >= 2; }));
    EXPECT_FALSE(station.ProcessReplies());
    EXPECT_EQ(station.values[0], 0.0);
    // The same kind of line is accepted once the GETVALUES echo stands before it.
    ASSERT_TRUE(PtyWrite(fake.Pty(), "GETVALUES\r\nSt: 0 T: 21.5 W: 3 P: 1013.25 H: 45\r\n"));
    ASSERT_TRUE(AwaitOtherThread([&] { return station.serial.GetLineCount() >= 4; }));
    EXPECT_TRUE(station.ProcessReplies());
    EXPECT_EQ(station.values[0], 21.5);
    EXPECT_EQ(station.values[1], 3.0);
    EXPECT_EQ(station.values[3], 45.0);
}

// A wet bulb equal to the dry one means saturated air, so each function must give the trivial
// answer, below freezing as well.
TEST(Psychrometry, Identities) {
    for (const double dry : {-10.0, 0.0, 20.0, 35.0}) {
        SCOPED_TRACE(dry);
        EXPECT_NEAR(AuxDataWeatherStation::RelativeHumidityFromWetBulb(dry, dry, 1013.25), 100.0,
                    1e-9);
        EXPECT_NEAR(AuxDataWeatherStation::WetBulbFromRelativeHumidity(dry, 100.0, 1013.25), dry,
                    1e-9);
    }
}

// Converts a wet bulb to humidity and back at the same pressure; another pressure on the way back
// would give another wet bulb. The strict bounds rule out a result pinned at 0 or 100. The
// tolerance of 1e-4 is wider than the 1e-9 of the identities.
TEST(Psychrometry, WetBulbAndHumidityRoundTrip) {
    for (const auto& [dry, wet] : {std::pair{20.0, 15.0}, {30.0, 22.0}, {-5.0, -7.0}}) {
        SCOPED_TRACE(dry);
        const double humidity = AuxDataWeatherStation::RelativeHumidityFromWetBulb(dry, wet, 950.0);
        EXPECT_GT(humidity, 0.0);
        EXPECT_LT(humidity, 100.0);
        EXPECT_NEAR(AuxDataWeatherStation::WetBulbFromRelativeHumidity(dry, humidity, 950.0), wet,
                    1e-4);
    }
}
