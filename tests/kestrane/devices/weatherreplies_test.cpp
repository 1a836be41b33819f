/*
 * Feeds hand-made station replies, both text and binary packets, to the weather parsers and
 * compares what they return, with no port involved. ParseLoopPacket and ParseThommenReading refuse
 * a bad reply as a whole by returning nothing. ParseAtMeteoValues and ParseThommenTpReading return
 * a struct even for a partial reply, and Complete() tells whether the needed values were in it.
 */
#include "kestrane/devices/weatherreplies.h"

#include <QtEndian>
#include <gtest/gtest.h>

using namespace WeatherReplies;

namespace {

// Temperature goes to bytes 1 and 2, the barometer to bytes 8 and 9, both low byte first, and
// humidity to byte 10.
QByteArray LoopPacket(qint16 tenthsF, qint16 thousandthsInHg, quint8 humidity) {
    QByteArray packet(kLoopPacketSize, '\0');
    packet[0] = '\x01';
    qToLittleEndian(tenthsF, packet.data() + 1);
    qToLittleEndian(thousandthsInHg, packet.data() + 8);
    packet[10] = char(humidity);
    return packet;
}

} // namespace

// Values stand in the order T, W, P, H, and an unreadable one is expected as 0. W alone may be
// missing from a complete reply. Pressure changes from hPa to mmHg: 1013.25 x 0.75006 = 760.0.
TEST(AtMeteoValuesLine, MissingValuesTable) {
    const struct {
        const char* line;
        bool complete;
        double values[4];
    } cases[] = {
        {"St: 0 T: 21.5 W: 12.25 P: 1013.25 H: 45.0\r", true, {21.5, 12.25, 760.0, 45.0}},
        {"St: 0 T: 21.5 W: -.- P: 1013.25 H: 45.0\r", true, {21.5, 0.0, 760.0, 45.0}},
        {"St: 0 T: -.- W: 12.25 P: 1013.25 H: 45.0\r", false, {0.0, 12.25, 760.0, 45.0}},
        {"St: 0 T: 21.5 W: 12.25 P: -.- H: 45.0\r", false, {21.5, 12.25, 0.0, 45.0}},
        {"St: 0 T: 21.5 W: 12.25 P: 1013.25 H: -.-\r", false, {21.5, 12.25, 760.0, 0.0}},
        {"St: 0 T: 21.5 W: 12.25 P: 1013.25\r", false, {21.5, 12.25, 760.0, 0.0}},
        {"St: 0 T: 21.5 W: 12.25 P: x H: 45.0", false, {21.5, 12.25, 0.0, 45.0}},
        {"St: 0 T: 21.5 W: 12.25 P:  1013.25   H: 45.0", true, {21.5, 12.25, 760.0, 45.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const AtMeteoValues parsed = ParseAtMeteoValues(QString::fromLatin1(c.line));
        EXPECT_EQ(parsed.status, 0);
        EXPECT_EQ(parsed.Complete(), c.complete);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(parsed.values[i], c.values[i], 0.01) << "value " << i + 1;
    }
}

TEST(LoopPacket, ReadsTemperatureBarometerAndHumidity) {
    const std::optional<LoopReading> reading = ParseLoopPacket(LoopPacket(700, 29921, 45));
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->fahrenheit, 70.0);
    // 29.921 inHg x 25.4 = 759.99 mmHg, hence the tolerance.
    EXPECT_NEAR(reading->mmHg, 760.0, 0.01);
    EXPECT_EQ(reading->humidity, 45.0);
    // The bytes must be read as signed: -100 is stored as 0xFF9C, which read unsigned would give
    // 6543.6.
    EXPECT_EQ(ParseLoopPacket(LoopPacket(-100, 29921, 45))->fahrenheit, -10.0);
}

TEST(LoopPacket, RefusesAWrongStartOrSize) {
    QByteArray wrongStart = LoopPacket(700, 29921, 45);
    wrongStart[0] = '\x02';
    EXPECT_FALSE(ParseLoopPacket(wrongStart));
    // One byte short and one byte over are both refused, although every field is whole.
    EXPECT_FALSE(ParseLoopPacket(LoopPacket(700, 29921, 45).left(17)));
    EXPECT_FALSE(ParseLoopPacket(LoopPacket(700, 29921, 45) + "x"));
}

TEST(ThommenReading, NeedsNinetyCharactersAndATemperature) {
    const QString head = QStringLiteral("BARO 715.3 mmHg HUMI 48.0 rh TEMP1 21.5 C ");
    // The head has 42 characters, so 48 dots bring the reply to exactly 90. Cut to 89, it still
    // holds all three values and fails on length alone.
    const QString reply90 = head + QString(90 - head.size(), QLatin1Char('.'));
    const std::optional<ThommenReading> reading = ParseThommenReading(reply90);
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->pressure, 715.3);
    EXPECT_EQ(reading->humidity, 48.0);
    EXPECT_EQ(reading->temperature, 21.5);
    EXPECT_FALSE(ParseThommenReading(reply90.left(89)));
    QString zero = reply90;
    // Each replacement keeps the length of 10 characters, so the refusal comes from the value, not
    // from the size.
    zero.replace(QStringLiteral("TEMP1 21.5"), QStringLiteral("TEMP1 0.0 "));
    EXPECT_FALSE(ParseThommenReading(zero));
    QString noPressure = reply90;
    noPressure.replace(QStringLiteral("BARO 715.3"), QStringLiteral("BARO ---  "));
    EXPECT_FALSE(ParseThommenReading(noPressure));
}

TEST(ThommenTpReading, TheKeysValues) {
    const ThommenTpReading reading = ParseThommenTpReading(
        QStringLiteral("BARO 715.3 HUMI 48.0 TEMP1 21.5 TEMP2 21.4 ALTI 550 DEW 9.8\r"));
    EXPECT_TRUE(reading.Complete());
    EXPECT_FALSE(reading.noReading);
    EXPECT_EQ(*reading.pressure, 715.3);
    EXPECT_EQ(*reading.humidity, 48.0);
    EXPECT_EQ(*reading.temperature, 21.5);
    EXPECT_EQ(*reading.temperature2, 21.4);
    EXPECT_EQ(*reading.altitude, 550.0);
    EXPECT_EQ(reading.dewPointText, QStringLiteral("9.8"));
}

// The search for TEMP2 starts behind TEMP1, so the leading 30.0 is passed over.
TEST(ThommenTpReading, TheSecondTemperatureComesAfterTheFirst) {
    const ThommenTpReading reading =
        ParseThommenTpReading(QStringLiteral("TEMP2 30.0 BARO 715 HUMI 48 TEMP1 21.5 TEMP2 21.4 "));
    EXPECT_EQ(reading.temperature2Text, QStringLiteral("21.4"));
}

// Dashes after a key set noReading; an absent key doesn't. Complete() ignores ALTI, so dashes
// there leave both flags true.
TEST(ThommenTpReading, NoReadingOrAMissingKeyIsIncomplete) {
    const struct {
        const char* reply;
        bool complete;
        bool noReading;
    } cases[] = {
        {"BARO --- HUMI 48.0 TEMP1 21.5 ALTI 550 ", false, true},
        {"BARO 715 HUMI --- TEMP1 21.5 ALTI 550 ", false, true},
        {"BARO 715 HUMI 48.0 TEMP1 --- ALTI 550 ", false, true},
        {"BARO 715 HUMI 48.0 TEMP1 21.5 ALTI --- ", true, true},
        {"HUMI 48.0 TEMP1 21.5 ALTI 550 ", false, false},
        {"BARO 715 TEMP1 21.5 ", false, false},
        {"BARO 715 HUMI 48.0 ", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        const ThommenTpReading reading = ParseThommenTpReading(QString::fromLatin1(c.reply));
        EXPECT_EQ(reading.Complete(), c.complete);
        EXPECT_EQ(reading.noReading, c.noReading);
    }
}
