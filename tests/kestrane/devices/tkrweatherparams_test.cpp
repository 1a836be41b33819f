/*
 * Checks how a weather reading with its source name and read flag is copied, stored and loaded.
 * The tests share one sample and a byte string spelling out its weather record, so the stored
 * layout is fixed byte by byte and a change to it fails here. Loading is tried with the current
 * version, the older version 0, every truncated length and the tagged object form. A failed load
 * must leave the target as it was.
 */
#include "kestrane/devices/tkrweatherparams.h"

#include "support/recordbytes.h"

#include <gtest/gtest.h>

#include <memory>

using namespace RecordBytes;

namespace {

// Humidity is left unset on purpose, so the sample covers both set and unset flags. 20.5 and
// 760.25 are exact in binary, which lets floats be compared for equality.
TkrWeatherParams Sample() {
    TkrWeatherParams params;
    params.weather.SetTemperature(20.5f);
    params.weather.SetPressure(760.25f);
    params.weather.SetTimeStamp(1700000000);
    params.read = true;
    params.SetSource("Manual");
    return params;
}

// The weather record: version 1, three floats, three flags, the time stamp.
QByteArray SampleWeatherRecord() {
    // The unset humidity is still written as 0.0, and only its flag, the last of the three, says
    // that it does not count.
    return Byte(1) + Float(20.5f) + Float(760.25f) + Float(0.0f) + Byte(1) + Byte(1) + Byte(0) +
           Int64(1700000000);
}

TEST(TkrWeatherParams, StartsWithoutAReading) {
    const TkrWeatherParams params;
    EXPECT_FALSE(params.read);
    EXPECT_TRUE(params.GetSource().isEmpty());
    EXPECT_EQ(params.weather, WeatherMan());
}

TEST(TkrWeatherParams, ACopyIsNotReadButAnAssignedOneIs) {
    const TkrWeatherParams sample = Sample();
    const TkrWeatherParams copy(sample);
    // Passing these parameters by copy therefore loses the read flag, while assignment carries it
    // along with the weather and source.
    EXPECT_FALSE(copy.read);
    EXPECT_EQ(copy.weather, sample.weather);
    EXPECT_EQ(copy.GetSource(), "Manual");

    TkrWeatherParams assigned;
    assigned = sample;
    EXPECT_TRUE(assigned.read);
    EXPECT_EQ(assigned.weather, sample.weather);
    EXPECT_EQ(assigned.GetSource(), "Manual");
}

TEST(TkrWeatherParamsRecord, IsVersionSourceReadAndWeather) {
    TkrWeatherParams params = Sample();
    EXPECT_EQ(StoreRecord(params), Byte(1) + String("Manual") + Byte(1) + SampleWeatherRecord());

    TkrWeatherParams empty;
    // Even an empty object writes a full weather record: version 1, twelve zero bytes for three
    // floats, three cleared flags and an eight-byte stamp.
    EXPECT_EQ(StoreRecord(empty), Byte(1) + String("") + Byte(0) + Byte(1) + QByteArray(12, '\0') +
                                      QByteArray(3, '\0') + Int64(0));
}

TEST(TkrWeatherParamsRecord, LoadsEveryField) {
    TkrWeatherParams loaded;
    EXPECT_EQ(LoadRecord(Byte(1) + String("Manual") + Byte(1) + SampleWeatherRecord(), loaded), 0);
    EXPECT_TRUE(loaded.read);
    EXPECT_EQ(loaded.GetSource(), "Manual");
    EXPECT_EQ(loaded.weather, Sample().weather);
}

TEST(TkrWeatherParamsRecord, VersionZeroHasNoReadByteAndKeepsTheFlag) {
    // In version 0 the weather record follows the source directly. With no byte to load, the flag
    // keeps what the object held, so both values are tried.
    const QByteArray bytes = Byte(0) + String("Station") + SampleWeatherRecord();
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held);
        TkrWeatherParams loaded;
        loaded.read = held;
        EXPECT_EQ(LoadRecord(bytes, loaded), 0);
        EXPECT_EQ(loaded.read, held);
        EXPECT_EQ(loaded.GetSource(), "Station");
        EXPECT_EQ(loaded.weather, Sample().weather);
    }
}

TEST(TkrWeatherParamsRecord, AShortRecordChangesNothing) {
    const QByteArray full = Byte(1) + String("Manual") + Byte(1) + SampleWeatherRecord();
    // Each cut from zero bytes to one short of the full record is tried. The late cuts fall after
    // the source and read flag were readable, so loading must not assign anything before the whole
    // record has arrived.
    for (qsizetype length = 0; length < full.size(); ++length) {
        SCOPED_TRACE(length);
        TkrWeatherParams live;
        live.SetSource("live");
        live.weather.SetHumidity(45.0f);
        EXPECT_THROW(LoadRecord(full.left(length), live), CArchiveException);
        EXPECT_FALSE(live.read);
        EXPECT_EQ(live.GetSource(), "live");
        EXPECT_EQ(live.weather.GetHumidity(), 45.0f);
        EXPECT_FALSE(live.weather.ValidTemperature());
    }
}

TEST(TkrWeatherParamsRecord, TravelsAsAnObject) {
    TkrWeatherParams params = Sample();
    // Written as an object, the same record follows a class tag, from which the reader creates the
    // instance.
    const QByteArray bytes = StoreBytes([&](CArchive& ar) { ar.WriteObject(&params); });
    EXPECT_EQ(bytes, NewClass("TkrWeatherParams") + Byte(1) + String("Manual") + Byte(1) +
                         SampleWeatherRecord());
    // The object read back is newly allocated, and the caller owns it.
    std::unique_ptr<TkrWeatherParams> loaded;
    EXPECT_EQ(
        LoadBytes(bytes, [&](CArchive& ar) { loaded.reset(ar.ReadObjectAs<TkrWeatherParams>()); }),
        0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->read);
    EXPECT_EQ(loaded->GetSource(), "Manual");
    EXPECT_EQ(loaded->weather, params.weather);
}

} // namespace
