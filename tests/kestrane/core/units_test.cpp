/*
 * Checks the display-unit conversions, their texts and the archive record of Units. The unit
 * indices are static members, so a test sets an index, calls a conversion and compares the result,
 * while the fixture saves the indices beforehand and restores them afterwards. Parameterised
 * suites run one check over tables of named cases for temperature, angle normalisation, angle text
 * and level splitting. The archive tests build raw bytes, load them through a throwaway object and
 * look at the static indices, the log and the bytes written back.
 */
#include "kestrane/base/units.h"
#include "support/recordbytes.h"

#include "framework/archive.h"
#include "framework/log.h"

#include <gtest/gtest.h>
#include <string>

#include <cmath>
#include <tuple>

namespace {

// Units are process-wide: every test leaves them as it found them.
class UnitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // TearDown reads this list by position, so a unit added here needs the matching index
        // there.
        m_saved = {Units::distunit, Units::angunit, Units::levelangunit, Units::tempunit,
                   Units::pressunit};
        // Drops lines logged earlier, so that the tests on the log see only their own.
        AppLog::TakeRecentLines();
    }
    void TearDown() override {
        Units::distunit = m_saved[0];
        Units::angunit = m_saved[1];
        Units::levelangunit = m_saved[2];
        Units::tempunit = m_saved[3];
        Units::pressunit = m_saved[4];
    }

private:
    QList<int> m_saved;
};

// Loads the bytes into the process-wide units.
void LoadUnits(const QByteArray& bytes) {
    // The object only carries the load; the values stay in the static members after it is gone.
    Units units;
    LoadRecord(bytes, units);
}

// Lays the fields out in archive order: version byte, then length, angle, temperature and pressure
// index, 1 + 4 * 4 = 17 bytes. The level unit has no place in it.
QByteArray Record(BYTE version, qint32 dist, qint32 ang, qint32 temp, qint32 press) {
    return ByteBuilder().Byte(version).Int32(dist).Int32(ang).Int32(temp).Int32(press);
}

// The first check reads distunit as found, so it holds only while no earlier test has left another
// value behind.
TEST_F(UnitsTest, DefaultsAndTables) {
    EXPECT_EQ(Units::DistUnitNames[Units::distunit], "in");
    EXPECT_EQ(Units::AngUnitNames[5], "arcsec");
    EXPECT_EQ(Units::LevelAngUnitNames[1], "dms");
    EXPECT_EQ(Units::PressUnitNames[1], "inH20");
    EXPECT_EQ(Units::PressUnitNames[4], "hPA(mbar)");
    EXPECT_EQ(Units::TempUnitNames[1], "F");
    EXPECT_DOUBLE_EQ(Units::DTR * 180.0, Units::pi);
    EXPECT_EQ(Units::LocalToInches, 39.37007874015748);
    EXPECT_EQ(Units::InchesToLocal, 0.0254);
}

TEST_F(UnitsTest, LengthScales) {
    // The factor is metres per first unit over metres per second unit: 0.3048 / 0.001 = 304.8 from
    // index 0 to index 4.
    EXPECT_DOUBLE_EQ(Units::ScaleDistUnits(0, 4), 304.8);
    EXPECT_DOUBLE_EQ(Units::ScaleDistUnits(1, 2), 0.0254);
    EXPECT_EQ(Units::ScaleDistUnits(3, 3), 1.0);
    Units::distunit = 4;
    EXPECT_DOUBLE_EQ(Units::InchesToUnit(), 25.4);
    Units::distunit = 0;
    EXPECT_DOUBLE_EQ(Units::InchesToUnit(), 1.0 / 12.0);
}

TEST_F(UnitsTest, LengthIndexOutsideTableCountsAsMetres) {
    // Index 7 counts as 1 m, hence 1 / 0.0254 inches. In the next check -1 makes the target 1 m,
    // hence 0.001 / 1.
    EXPECT_DOUBLE_EQ(Units::ScaleDistUnits(7, 1), 1.0 / 0.0254);
    EXPECT_DOUBLE_EQ(Units::ScaleDistUnits(4, -1), 0.001);
    Units::distunit = 12;
    EXPECT_DOUBLE_EQ(Units::InchesToUnit(), 0.0254);
}

TEST_F(UnitsTest, PressureTable) {
    // The table holds mmHg per unit, so dividing one atmosphere, 760 mmHg, by an entry gives the
    // atmosphere in that unit.
    EXPECT_NEAR(760.0 / Units::UnitTommHg[2], 29.9212598, 1e-6);
    EXPECT_NEAR(760.0 / Units::UnitTommHg[4], 1013.25, 1e-9);
}

// Expected results for one value of tempunit. The inputs 20 and 68 are the same temperature in
// Celsius and Fahrenheit, so a converted value lands on the other number.
struct TempCase {
    const char* name;
    int unit;
    double display;   // GetTempinDisplayUnits(20)
    double base;      // GetTempinBaseUnits(68)
    double farenheit; // GetTempinFarenheit(20)
};

class UnitsTemperature : public UnitsTest, public ::testing::WithParamInterface<TempCase> {};

TEST_P(UnitsTemperature, ByUnit) {
    Units::tempunit = GetParam().unit;
    EXPECT_DOUBLE_EQ(Units::GetTempinDisplayUnits(20.0), GetParam().display);
    // The base unit is Celsius and the argument is read in the display unit: 68 stays 68 under
    // index 0 and becomes (68 - 32) / 1.8 = 20 under index 1.
    EXPECT_DOUBLE_EQ(Units::GetTempinBaseUnits(68.0), GetParam().base);
    EXPECT_DOUBLE_EQ(Units::GetTempinFarenheit(20.0), GetParam().farenheit);
}

// An index outside the table gives 0.0 from all three conversions, unlike lengths and angles,
// which fall back to metres and degrees.
INSTANTIATE_TEST_SUITE_P(Units, UnitsTemperature,
                         ::testing::Values(TempCase{"Celsius", 0, 20.0, 68.0, 68.0},
                                           TempCase{"Fahrenheit", 1, 68.0, 20.0, 20.0},
                                           TempCase{"UnitOutsideTable", 2, 0.0, 0.0, 0.0},
                                           TempCase{"NegativeUnit", -1, 0.0, 0.0, 0.0}),
                         [](const ::testing::TestParamInfo<TempCase>& info) {
                             // Googletest needs names of letters, digits and underscores that are
                             // unique within the suite.
                             return std::string(info.param.name);
                         });

TEST_F(UnitsTest, DegreesToUnitByAngleUnit) {
    // Units per degree: 400 / 360 for index 3, 6400 / 360 for index 4, 3600 for index 5. Index 1
    // keeps 1.0, as do 6 and -3, which lie outside the table.
    const QList<QPair<int, double>> cases = {
        {0, 1.0},    {1, 1.0}, {2, M_PI / 180.0}, {3, 1.1111111111111112}, {4, 17.77777777777778},
        {5, 3600.0}, {6, 1.0}, {-3, 1.0}};
    for (const auto& [unit, factor] : cases) {
        Units::angunit = unit;
        EXPECT_DOUBLE_EQ(Units::DegreesToUnit(), factor) << unit;
    }
}

struct AngleCase {
    const char* name;
    double h;
    double normalised;
    QString text; // decimal degrees, 1 decimal
};

class UnitsAngleNormalise : public UnitsTest, public ::testing::WithParamInterface<AngleCase> {};

TEST_P(UnitsAngleNormalise, WritesTheNormalisedAngleBack) {
    Units::angunit = 0;
    double h = GetParam().h;
    double v = 725.5;
    QString hText, vText;
    // h goes in by reference and comes back normalised, and its text is made from the normalised
    // value.
    Units::MakeAngleDisplayString(h, v, &hText, &vText, 1);
    EXPECT_DOUBLE_EQ(h, GetParam().normalised);
    EXPECT_EQ(hText, GetParam().text);
    // The second angle is shown as it comes.
    EXPECT_EQ(v, 725.5);
    EXPECT_EQ(vText, "725.5");
}

// Values from -180 to 360, both ends included, stay as they are. Above that, whole turns come off
// until the value is at most 360, so 720 gives 360 and not 0. Below it, turns are added until the
// value is at least -180, so -720 ends at 0 while -365 stops at -5. For 1e9 + 0.5, 2777777 turns
// are 999999720, which leaves 280.5.
INSTANTIATE_TEST_SUITE_P(
    Angles, UnitsAngleNormalise,
    ::testing::Values(AngleCase{"OverTwoTurns", 725.5, 5.5, "5.5"},
                      AngleCase{"MinusTwoHundred", -200.0, 160.0, "160.0"},
                      AngleCase{"WithinOneTurn", 270.0, 270.0, "270.0"},
                      AngleCase{"FullTurnStays", 360.0, 360.0, "360.0"},
                      AngleCase{"TwoTurnsToOne", 720.0, 360.0, "360.0"},
                      AngleCase{"MinusHalfTurnStays", -180.0, -180.0, "-180.0"},
                      AngleCase{"BelowMinusHalfTurn", -180.5, 179.5, "179.5"},
                      AngleCase{"MinusTwoTurns", -720.0, 0.0, "0.0"},
                      AngleCase{"MinusOneTurnAndFive", -365.0, -5.0, "-5.0"},
                      AngleCase{"BillionDegrees", 1e9 + 0.5, 280.5, "280.5"}),
    [](const ::testing::TestParamInfo<AngleCase>& info) { return std::string(info.param.name); });

struct TextCase {
    const char* name;
    int unit;
    double degrees;
    int decimals;
    QString text;
};

class UnitsAngleText : public UnitsTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(UnitsAngleText, ByUnit) {
    Units::angunit = GetParam().unit;
    double h = GetParam().degrees;
    double v = GetParam().degrees;
    QString hText, vText;
    Units::MakeAngleDisplayString(h, v, &hText, &vText, GetParam().decimals);
    EXPECT_EQ(hText, GetParam().text);

    // The level form reads the level unit and shows both values the same way.
    Units::angunit = 0;
    // angunit is 0 by now, so a level form reading the wrong index would show 90 degrees under
    // index 3 as 90.000 instead of 100.000.
    Units::levelangunit = GetParam().unit;
    // Here both values are normalised: -200 must read as 160 degrees in the second text too.
    Units::MakeLevelAngleDisplayString(GetParam().degrees, GetParam().degrees, &hText, &vText,
                                       GetParam().decimals);
    EXPECT_EQ(hText, GetParam().text);
    EXPECT_EQ(vText, GetParam().text);
}

// The DMS form pads the degrees to three places and shows seconds with one decimal, although 3
// decimals are asked for: 1.0125 leaves 0.0125 * 60 = 0.75 minutes, so 00' and 45.0''. The minus
// sign stands with the degrees even when they are 0. It is dropped once the shown digits are all
// zero: -0.000044 reads 0.0000 with 4 decimals, but -0.000094 keeps its sign with 6.
INSTANTIATE_TEST_SUITE_P(
    Units, UnitsAngleText,
    ::testing::Values(
        TextCase{"DegreesRounded", 0, 12.345, 2, "12.35"},
        TextCase{"Radians", 2, 180.0, 4, "3.1416"}, TextCase{"Gons", 3, 90.0, 3, "100.000"},
        TextCase{"Mils", 4, 90.0, 1, "1600.0"}, TextCase{"ArcSeconds", 5, 0.5, 0, "1800"},
        TextCase{"UnitOutsideTableAsDegrees", 9, 12.5, 1, "12.5"},
        TextCase{"DmsMinutes", 1, 10.5, 3, " 10  30'  00.0''"},
        TextCase{"DmsSeconds", 1, 1.0125, 3, "  1  00'  45.0''"},
        TextCase{"DmsBelowOneDegree", 1, 0.25, 3, "  0  15'  00.0''"},
        TextCase{"DmsThreeDigitDegrees", 1, 359.5, 3, "359  30'  00.0''"},
        TextCase{"DmsNegative", 1, -10.5, 3, "-10  30'  00.0''"},
        TextCase{"DmsNegativeOneDigit", 1, -5.75, 3, " -5  45'  00.0''"},
        TextCase{"DmsNegativeBelowOneDegree", 1, -0.5, 3, " -0  30'  00.0''"},
        TextCase{"DmsNegativeSecondsOnly", 1, -0.0125, 3, " -0  00'  45.0''"},
        TextCase{"DmsNormalisedFromMinusTwoHundred", 1, -200.0, 3, "160  00'  00.0''"},
        TextCase{"NegativeRoundingToZero", 0, -0.000044, 4, "0.0000"},
        TextCase{"NegativeJustShown", 0, -0.000094, 6, "-0.000094"},
        TextCase{"NegativeRadiansRoundingToZero", 2, -0.0001, 5, "0.00000"},
        TextCase{"DmsNegativeRoundingToZero", 1, -0.000001, 3, "  0  00'  00.0''"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST_F(UnitsTest, AngleTextPointersMayBeNull) {
    double h = 370.0, v = 5.0;
    QString vText;
    // A null pointer skips only the text: h still goes from 370 to 10.
    Units::MakeAngleDisplayString(h, v, nullptr, &vText, 1);
    EXPECT_EQ(h, 10.0);
    EXPECT_EQ(vText, "5.0");
}

// Expected split of one level angle. Decimal units fill value and leave deg, min and sec at zero;
// index 1 does the reverse.
struct LevelCase {
    const char* name;
    int unit;
    double degrees;
    double value;
    int deg;
    int min;
    double sec;
};

class UnitsLevelSplit : public UnitsTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(UnitsLevelSplit, ByLevelUnit) {
    Units::levelangunit = GetParam().unit;
    // Zero is an expected result, so the outputs start at -1 to show one that the call leaves
    // unset.
    double value = -1;
    int deg = -1, min = -1;
    double sec = -1;
    Units::DegreesToCurrentLevelAngleUnits(GetParam().degrees, value, deg, min, sec);
    EXPECT_NEAR(value, GetParam().value, 1e-9);
    EXPECT_EQ(deg, GetParam().deg);
    EXPECT_EQ(min, GetParam().min);
    EXPECT_NEAR(sec, GetParam().sec, 1e-9);
}

// Normalising comes before scaling: -200 becomes 160, then 160 * 400 / 360 = 177.78. Index 6
// zeroes all outputs, where the text form falls back to degrees.
INSTANTIATE_TEST_SUITE_P(
    Units, UnitsLevelSplit,
    ::testing::Values(LevelCase{"DegreesNormalised", 0, 370.0, 10.0, 0, 0, 0.0},
                      LevelCase{"DmsMinutes", 1, 10.5, 0.0, 10, 30, 0.0},
                      LevelCase{"DmsSeconds", 1, 1.0125, 0.0, 1, 0, 45.0},
                      LevelCase{"Radians", 2, 180.0, M_PI, 0, 0, 0.0},
                      LevelCase{"GonsNormalised", 3, -200.0, 160.0 * 400 / 360, 0, 0, 0.0},
                      LevelCase{"Mils", 4, 90.0, 1600.0, 0, 0, 0.0},
                      LevelCase{"ArcSeconds", 5, 0.01, 36.0, 0, 0, 0.0},
                      LevelCase{"UnitOutsideTable", 6, 45.0, 0.0, 0, 0, 0.0}),
    [](const ::testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

TEST_F(UnitsTest, LevelUnitToDegrees) {
    // Index 1 returns false with 0.0. The indices outside the table, 6 and -1, also give 0.0 but
    // return true.
    const QList<std::tuple<int, double, bool, double>> cases = {
        {0, 1.5, true, 1.5},    {1, 1.5, false, 0.0},     {2, M_PI, true, 180.0},
        {3, 100.0, true, 90.0}, {4, 6400.0, true, 360.0}, {5, 7200.0, true, 2.0},
        {6, 12.0, true, 0.0},   {-1, 12.0, true, 0.0}};
    for (const auto& [unit, value, ok, degrees] : cases) {
        Units::levelangunit = unit;
        double out = -99.0;
        EXPECT_EQ(Units::CurrentLevelAngleUnitToDegrees(value, out), ok) << unit;
        EXPECT_NEAR(out, degrees, 1e-12) << unit;
    }
}

TEST_F(UnitsTest, ArchiveRecordIsSeventeenBytes) {
    Units::distunit = 2;
    Units::angunit = 1;
    Units::tempunit = 0;
    Units::pressunit = 4;
    // 3 appears nowhere in the expected bytes, which shows that the level unit is not stored.
    Units::levelangunit = 3;
    const QByteArray expected = QByteArray::fromHex("00"
                                                    "02000000"
                                                    "01000000"
                                                    "00000000"
                                                    "04000000");
    EXPECT_EQ(StoreRecord(Units()), expected);
}

TEST_F(UnitsTest, LoadTakesIndicesAndLeavesLevelUnit) {
    Units::levelangunit = 5;
    LoadUnits(Record(7, 4, 2, 0, 3)); // any version byte is accepted
    EXPECT_EQ(Units::distunit, 4);
    EXPECT_EQ(Units::angunit, 2);
    EXPECT_EQ(Units::tempunit, 0);
    EXPECT_EQ(Units::pressunit, 3);
    EXPECT_EQ(Units::levelangunit, 5);
    EXPECT_TRUE(AppLog::TakeRecentLines().isEmpty());
}

// Any index is accepted: the record reads back as it was stored, and the
// conversions and names stand in with metres, degrees, Celsius and mmHg.
TEST_F(UnitsTest, IndicesOutsideTheirTablesAreKeptConvertedAndWrittenBack) {
    // Covers an index just past the table, one below zero and the largest 32-bit integer.
    const QByteArray stored = Record(0, 5, -1, 2, 0x7FFFFFFF);
    LoadUnits(stored);
    EXPECT_EQ(Units::distunit, 5);
    EXPECT_EQ(Units::angunit, -1);
    EXPECT_EQ(Units::tempunit, 2);
    EXPECT_EQ(Units::pressunit, 0x7FFFFFFF);
    // Loading logs nothing; the lines come with the first use of each index below.
    EXPECT_TRUE(AppLog::TakeRecentLines().isEmpty());

    EXPECT_EQ(Units::MetersPerUnit(Units::distunit), 1.0);
    EXPECT_DOUBLE_EQ(Units::InchesToUnit(), 0.0254);
    EXPECT_EQ(Units::DistUnitName(Units::distunit), "m");
    EXPECT_EQ(Units::DegreesToUnit(), 1.0);
    EXPECT_EQ(Units::AngUnitName(Units::angunit), "deg");
    double h = 370.25, v = 12.5;
    QString hText, vText;
    Units::MakeAngleDisplayString(h, v, &hText, &vText, 2);
    EXPECT_EQ(hText, "10.25");
    EXPECT_EQ(vText, "12.50");
    EXPECT_EQ(Units::TempUnitName(Units::tempunit), "C");
    // Only the name falls back to Celsius; the conversion returns 0.
    EXPECT_EQ(Units::GetTempinDisplayUnits(20.0), 0.0);
    EXPECT_EQ(Units::PressUnitName(Units::pressunit), "mmHg");
    EXPECT_EQ(Units::MmHgPerUnit(Units::pressunit), 1.0);

    // Each index is logged once, however often it is used.
    Units::MetersPerUnit(Units::distunit);
    Units::DegreesToUnit();
    Units::PressUnitName(Units::pressunit);
    const QStringList logged = AppLog::TakeRecentLines();
    // An assertion, since the checks below index four entries. The lines stand in order of first
    // use: length, angle, temperature, pressure.
    ASSERT_EQ(logged.size(), 4) << logged.join('\n').toStdString();
    EXPECT_TRUE(logged[0].contains("length unit index 5")) << logged[0].toStdString();
    EXPECT_TRUE(logged[1].contains("angle unit index -1")) << logged[1].toStdString();
    EXPECT_TRUE(logged[2].contains("temperature unit index 2")) << logged[2].toStdString();
    EXPECT_TRUE(logged[3].contains("pressure unit index 2147483647")) << logged[3].toStdString();

    EXPECT_EQ(StoreRecord(Units()), stored);
}

TEST_F(UnitsTest, AMixedRecordReadsBackAsStored) {
    const QByteArray stored = Record(0, 0, 6, 0, 1);
    LoadUnits(stored);
    EXPECT_EQ(Units::distunit, 0);
    EXPECT_EQ(Units::angunit, 6);
    EXPECT_EQ(Units::tempunit, 0);
    EXPECT_EQ(Units::pressunit, 1);
    EXPECT_EQ(StoreRecord(Units()), stored);
}

TEST_F(UnitsTest, ShortRecordChangesNothing) {
    Units::distunit = 3;
    Units::angunit = 2;
    // Twelve bytes hold the version, length and angle in full, 1 + 4 + 4 = 9, and three bytes of
    // the temperature. Length and angle must still keep their old values, so a load may assign
    // only after the whole record has been read.
    EXPECT_THROW(LoadUnits(Record(0, 0, 5, 1, 1).left(12)), CArchiveException);
    EXPECT_EQ(Units::distunit, 3);
    EXPECT_EQ(Units::angunit, 2);
}

TEST_F(UnitsTest, RegisteredForSerialisation) {
    const CRuntimeClass* runtimeClass = CRuntimeClass::FromName("Units");
    ASSERT_NE(runtimeClass, nullptr);
    EXPECT_EQ(runtimeClass->m_wSchema, 0u);
    // The caller owns the created object, so the pointer deletes it.
    std::unique_ptr<CObject> made(runtimeClass->CreateObject());
    EXPECT_NE(dynamic_cast<Units*>(made.get()), nullptr);
}

} // namespace
