// The archive records of the serial instruments and weather stations.
#include "kestrane/devices/atmeteostation.h"
#include "kestrane/devices/instrument_serial.h"
#include "kestrane/devices/nivel20.h"
#include "kestrane/devices/perceptionii.h"
#include "kestrane/devices/thommenhm30.h"
#include "kestrane/devices/thommenhm30_tp.h"
#include "kestrane/devices/weatherstation.h"
#include "support/recordbytes.h"
#include "ulvo/auxiliarydataitem.h"

#include <gtest/gtest.h>

using namespace RecordBytes;

// 57600 does not fit a signed 16-bit number, whose largest value is 32767, so the stored word has
// to be read back as unsigned. Storing the loaded object again compares all fields at once through
// their bytes.
TEST(InstrumentSerialRecord, PortSettingsWithASixteenBitBaudRate) {
    Instrument_Serial instrument;
    instrument.portNumber = 7;
    instrument.baudRate = 57600;
    instrument.dataBits = 7;
    instrument.parity = 2;
    instrument.stopBits = 2;
    const QByteArray bytes = ByteBuilder().Byte(0).Byte(7).Word(57600).Byte(7).Byte(2).Byte(2);
    EXPECT_EQ(StoreRecord(instrument), bytes);
    // An object record is the plain record with the class name entry in front of it.
    EXPECT_EQ(StoreObject(instrument), NewClass("Instrument_Serial") + bytes);

    Instrument_Serial loaded;
    EXPECT_EQ(LoadRecord(bytes, loaded), 0);
    EXPECT_EQ(StoreRecord(loaded), bytes);
    ExpectEveryCutRefused(StoreRecord(Instrument_Serial()), loaded);
}

TEST(Nivel20Record, HoldsOnlyTheStoredSettingAndReloadsWithDefaultPortSettings) {
    Nivel20 sensor;
    sensor.portNumber = 5;
    sensor.baudRate = 19200;
    sensor.storedSetting = -12;
    // A zero byte and the setting are the whole record. Port 5 and 19200 baud are set above but
    // not written, which is why the loaded sensor comes back with port 1 and 9600 baud.
    const QByteArray bytes = ByteBuilder().Byte(0).Int32(-12);
    EXPECT_EQ(StoreRecord(sensor), bytes);

    const std::unique_ptr<CObject> object = LoadObject(StoreObject(sensor));
    auto* loaded = dynamic_cast<Nivel20*>(object.get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->storedSetting, -12);
    EXPECT_EQ(loaded->portNumber, 1);
    EXPECT_EQ(loaded->baudRate, 9600);
    EXPECT_EQ(loaded->dataBits, 8);
    EXPECT_EQ(loaded->parity, 0);
    EXPECT_EQ(loaded->stopBits, 0);
    ExpectEveryCutRefused(bytes, *loaded);
}

TEST(WeatherStationRecords, EachClassWritesItsOwnFields) {
    WeatherStation values;
    EXPECT_EQ(StoreRecord(values), Byte(0));

    ThommenHM30_TP station;
    EXPECT_EQ(station.portNumber, 1);
    station.storedIntegers[3] = 64;
    // Up to the second zero after the 8 this has the layout of the WeatherStation_Serial record
    // below, with port 1 instead of 2. Another zero byte and the four stored integers follow.
    const QByteArray tpBytes = ByteBuilder()
                                   .Byte(0)
                                   .Byte(1)
                                   .Word(9600)
                                   .Byte(8)
                                   .Byte(0)
                                   .Byte(0)
                                   .Byte(0)
                                   .Int32(3)
                                   .Int32(8)
                                   .Int32(0)
                                   .Int32(64);
    EXPECT_EQ(StoreRecord(station), tpBytes);
    ThommenHM30_TP loaded;
    // The port is moved away from its initial 1, so that the 1 found after loading can only come
    // from the record.
    loaded.portNumber = 4;
    EXPECT_EQ(LoadRecord(tpBytes, loaded), 0);
    EXPECT_EQ(loaded.portNumber, 1);
    EXPECT_EQ(loaded.storedIntegers[3], 64);
    ThommenHM30_TP live;
    // The target holds 9 where the record holds 1, so a port taken over from a cut record would
    // leave a visible change.
    live.portNumber = 9;
    ExpectEveryCutRefused(tpBytes, live);

    WeatherStation_Serial serialPart;
    EXPECT_EQ(StoreRecord(serialPart),
              ByteBuilder().Byte(0).Byte(2).Word(9600).Byte(8).Byte(0).Byte(0));
}

TEST(ExternalStationRecords, VersionStoredIntegersAndSetting) {
    PerceptionII perception;
    EXPECT_EQ(StoreRecord(perception), ByteBuilder().Byte(0).Double(2.0));
    ThommenHM30 thommen;
    // The integers come first and the setting last, so a cut that loses just the end of the double
    // still has four complete integers before it.
    const QByteArray thommenBytes =
        ByteBuilder().Byte(0).Int32(3).Int32(8).Int32(0).Int32(32).Double(1.5);
    EXPECT_EQ(StoreRecord(thommen), thommenBytes);
    ATMeteoStation meteo;
    EXPECT_EQ(StoreRecord(meteo), Byte(0));

    ThommenHM30 loaded;
    // A fresh station already holds 1.5; without this reset the check after loading would pass
    // even if the setting were not read.
    loaded.storedSetting = 0.0;
    EXPECT_EQ(LoadRecord(thommenBytes, loaded), 0);
    EXPECT_EQ(loaded.storedSetting, 1.5);
    ExpectEveryCutRefused(thommenBytes, loaded);
    PerceptionII live;
    // 9.0 differs from the 2.0 in the record, for the same reason as the port in the test above.
    live.storedSetting = 9.0;
    ExpectEveryCutRefused(StoreRecord(perception), live);
}

TEST(AuxiliaryDataItemRecord, NameValueUnit) {
    const AuxiliaryDataItem item(QStringLiteral("Humidity"), 45.5, QStringLiteral("percent"));
    // Both texts are part of the record, so the cuts also fall inside strings and not just between
    // numbers. 45.5 is exact in binary, which allows the plain comparison after loading.
    const QByteArray bytes =
        ByteBuilder().Byte(0).String("Humidity").Double(45.5).String("percent");
    EXPECT_EQ(StoreRecord(item), bytes);
    AuxiliaryDataItem loaded;
    EXPECT_EQ(LoadRecord(bytes, loaded), 0);
    EXPECT_EQ(loaded.name, QStringLiteral("Humidity"));
    EXPECT_EQ(loaded.value, 45.5);
    EXPECT_EQ(loaded.unit, QStringLiteral("percent"));
    ExpectEveryCutRefused(bytes, loaded);
}
