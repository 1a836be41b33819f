/*
 * Checks the information reports and the copying of TkrSystemInfo and its kinds, then both report
 * types in a translated language. Fill helpers load records with known values; a report is
 * compared line by line as base texts, then identification lines, then capability lines. The copy
 * tests fill a source, copy it into another record and check both the fields that arrive and those
 * that must stay. The language tests load a small table into the global UlvoLang, which has to be
 * cleared afterwards because the other tests expect English.
 */
#include "kestrane/core/tkrsysteminfo.h"

#include "kestrane/core/tkrstatus.h"
#include "ulvo/ulvolang.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Goes through the base reference so that each kind's own MakeReport runs. A false result fails
// the test without hiding the lines.
QStringList Report(const TkrSystemInfo& info) {
    QStringList lines;
    EXPECT_TRUE(info.MakeReport(lines));
    return lines;
}

// The four flags are set opposite to their defaults, so a copy that misses one is noticed. The
// texts are repeated in kBaseLines and in ExpectBaseCopied; change them together. ifmCapable is
// not set here and is tested separately.
void FillBase(TkrSystemInfo& info) {
    info.model = "AT901";
    info.serial = "12345";
    info.versionText = "3.8.123";
    info.firmware = "FW 1.2";
    info.admCapable = false;
    info.overviewCamera = true;
    info.levelEnabled = true;
    info.weatherStationEnabled = false;
}

// The version text appears bare, without a label, unlike its three neighbours. The ADM line is
// kept out because other kinds put their own lines between these and it.
const QStringList kBaseLines = {"Tracker Model: AT901", "Tracker Serial: 12345", "3.8.123",
                                "Tracker Firmware: FW 1.2"};
// Matches the flags set by FillBase: ADM and weather off, camera and level on.
const QStringList kEmsconCapabilities = {"Tracker IS NOT ADM Capable",
                                         "Weather Station IS NOT Enabled", "Camera IS Enabled",
                                         "Level IS Enabled"};

// Both emScon kinds share these fields.
template <class Info> void FillEmscon(Info& info) {
    // A template needs only equal member names, so it fills either kind. The TP and LCP firmware
    // versions are left to the ES tests, since only ES reports them.
    FillBase(info);
    info.systemSoftwareVersion = "SSV";
    info.tpBootVersion = "TPB";
    info.trackerProcessorType = "TPT";
    info.microprocessorType = "MPT";
    info.microprocessorSpeed = "400";
    info.trackerSensorType = "TST";
    info.admFirmwareVersion = "ADMF";
    info.admSerialNumber = "ADMS";
    info.meteoStation = "MS";
    info.meteoStationFirmware = "MSF";
    info.nivelFirmwareVersion = "NF";
    info.nivelSerialNumber = "NS";
    info.probeType = "PT";
    info.probeFirmwareVersion = "PFV";
    info.probeSerialNumber = "PSN";
    info.probeButtonType = "PBT";
    // This and the ATR numbers are exact in binary, so they can be compared with EXPECT_EQ and
    // print without rounding noise, such as 0.500000.
    info.nivelMountOffset = 0.5;
    info.atrName = "ATRN";
    info.atrFirmwareVersion = "ATRF";
    info.atrHardwareVersion = "ATRH";
    info.atrMaxDistance = 30.5;
    info.atrMinDistance = 1.25;
    info.atrFieldOfView = 2.5;
    info.atrMaxTrackingSpeed = 4.0;
    info.probePresent = true;
    info.probeHasWideAngleReceiver = true;
    info.atrPresent = true;
}

TEST(TkrSystemInfoTest, EmptyRecordReportsOnlyADMCapability) {
    // Texts that are empty produce no line, while a flag always has something to say; admCapable
    // defaults to true.
    EXPECT_EQ(Report(TkrSystemInfo()), QStringList({"Tracker IS ADM Capable"}));
}

TEST(TkrSystemInfoTest, BaseReportsTextsThatAreSet) {
    TkrSystemInfo info;
    FillBase(info);
    EXPECT_EQ(Report(info), kBaseLines + QStringList({"Tracker IS NOT ADM Capable"}));
    // Clearing a text removes its whole line, label included, and the remaining lines close up in
    // the same order.
    info.model.clear();
    info.versionText.clear();
    EXPECT_EQ(Report(info), QStringList({"Tracker Serial: 12345", "Tracker Firmware: FW 1.2",
                                         "Tracker IS NOT ADM Capable"}));
}

TEST(TkrSystemInfoTest, ValuesAreNotFormats) {
    TkrSystemInfo info;
    // A value must pass through unchanged. If it were ever used as a format itself, %d and %s
    // would ask for arguments that do not exist.
    info.serial = "50%d %s";
    EXPECT_EQ(Report(info).first(), "Tracker Serial: 50%d %s");
}

TEST(TkrSystemInfoTest, ReportAppendsToTheLinesGiven) {
    QStringList lines = {"before"};
    // MakeReport adds to the caller's list and never clears it, so a list that is reused has to be
    // emptied by the caller.
    TkrSystemInfo().MakeReport(lines);
    EXPECT_EQ(lines, QStringList({"before", "Tracker IS ADM Capable"}));
}

// A number has no empty state to skip on, so the offset is printed even as zero, with six
// decimals. The weather station counts as enabled by default, camera and level do not.
TEST(RuvavESSystemInfoTest, EmptyRecordStillReportsNivelOffset) {
    EXPECT_EQ(Report(RuvavESSystemInfo()),
              QStringList({"Nivel mount offset = 0.000000 radians", "Tracker IS ADM Capable",
                           "Weather Station IS Enabled", "Camera IS NOT Enabled",
                           "Level IS NOT Enabled"}));
}

TEST(RuvavESSystemInfoTest, FullReport) {
    RuvavESSystemInfo info;
    FillEmscon(info);
    // These two exist in the ES report only; FillEmscon does not set them.
    info.tpFirmwareVersion = "TPF";
    info.lcpFirmwareVersion = "LCP";
    // The report has 4 base lines, 29 identification lines and 4 capability lines. Version and
    // firmware appear twice, once as base lines and once with the emScon labels. Spacing is
    // compared exactly, including the double space after "Tracker Sensor Type" and the trailing
    // space after the field of view.
    const QStringList expected = kBaseLines +
                                 QStringList({"emScon Version Number 3.8.123 (major.minor.build)",
                                              "System Software Version SSV",
                                              "Tracker FirmWare Version Number FW 1.2",
                                              "TP Boot Version Number TPB",
                                              "TP Firmware Version Number TPF",
                                              "LCP Firmware Version Number LCP",
                                              "Tracker Processor Type TPT",
                                              "Microprocessor Type MPT",
                                              "Microprocessor Speed 400 MHz",
                                              "Tracker Sensor Type  TST",
                                              "ADM Firmware Version ADMF",
                                              "ADM Serial Number ADMS",
                                              "Nivel Firmware Version NF",
                                              "Nivel Serial Number NS",
                                              "Nivel mount offset = 0.500000 radians",
                                              "Meteo Station MS",
                                              "Meteo Station Firmware MSF",
                                              "Probe Type PT",
                                              "Probe Firmware Version PFV",
                                              "Probe Serial Number PSN",
                                              "Probe Button Type PBT",
                                              "Probe has Wide Angle Receiver",
                                              "Auto Target Recognition (PowerLock) ATRN",
                                              "ATR Firmware Version  ATRF",
                                              "ATR Hardware Version ATRH",
                                              "ATR Max Distance = 30.500000 m",
                                              "ATR Min Distance = 1.250000 m",
                                              "ATR Field of View = 2.500000 ",
                                              "ATR Max Tracking Speed = 4.000000 m/s"}) +
                                 kEmsconCapabilities;
    EXPECT_EQ(Report(info), expected);
}

TEST(RuvavESSystemInfoTest, ProbeAndATRLinesFollowTheirFlags) {
    RuvavESSystemInfo info;
    info.probePresent = true; // empty probe texts and no wide-angle receiver: no lines
    info.probeType = "";
    info.atrPresent = true; // ATR lines even with empty texts
    QStringList lines;
    // Calling this step directly leaves the base and capability lines out of the comparison.
    info.AddIdentificationLines(lines);
    EXPECT_EQ(lines, QStringList({"Nivel mount offset = 0.000000 radians",
                                  "Auto Target Recognition (PowerLock) ", "ATR Firmware Version  ",
                                  "ATR Hardware Version ", "ATR Max Distance = 0.000000 m",
                                  "ATR Min Distance = 0.000000 m", "ATR Field of View = 0.000000 ",
                                  "ATR Max Tracking Speed = 0.000000 m/s"}));

    // Now the other way round: the texts are there but the flags are off, and the flags win. Only
    // the offset, which depends on neither flag, remains.
    info.probeType = "T-Probe";
    info.probeHasWideAngleReceiver = true;
    info.probePresent = false;
    info.atrPresent = false;
    // Needed because the lines are appended; otherwise the eight from the first call would still
    // be in front.
    lines.clear();
    info.AddIdentificationLines(lines);
    EXPECT_EQ(lines, QStringList({"Nivel mount offset = 0.000000 radians"}));
}

TEST(RuvavLittleESSystemInfoTest, FullReport) {
    RuvavLittleESSystemInfo info;
    FillEmscon(info);
    // Close to the ES list but not equal: the system software line comes before the emScon
    // version, the speed is written "400MHz" without a space, the sensor type and ATR firmware
    // lines have a single space, and the TP and LCP firmware lines are absent. Do not merge the
    // two lists.
    const QStringList expected = kBaseLines +
                                 QStringList({"System Software Version SSV",
                                              "emScon Version Number 3.8.123 (major.minor.build)",
                                              "Tracker FirmWare Version Number FW 1.2",
                                              "TP Boot Version Number TPB",
                                              "Tracker Processor Type TPT",
                                              "Microprocessor Type MPT",
                                              "Microprocessor Speed 400MHz",
                                              "Tracker Sensor Type TST",
                                              "ADM Firmware Version ADMF",
                                              "ADM Serial Number ADMS",
                                              "Nivel Firmware Version NF",
                                              "Nivel Serial Number NS",
                                              "Nivel mount offset = 0.500000 radians",
                                              "Meteo Station MS",
                                              "Meteo Station Firmware MSF",
                                              "Probe Type PT",
                                              "Probe Firmware Version PFV",
                                              "Probe Serial Number PSN",
                                              "Probe Button Type PBT",
                                              "Probe has Wide Angle Receiver",
                                              "Auto Target Recognition (PowerLock) ATRN",
                                              "ATR Firmware Version ATRF",
                                              "ATR Hardware Version ATRH",
                                              "ATR Max Distance = 30.500000 m",
                                              "ATR Min Distance = 1.250000 m",
                                              "ATR Field of View = 2.500000 ",
                                              "ATR Max Tracking Speed = 4.000000 m/s"}) +
                                 kEmsconCapabilities;
    EXPECT_EQ(Report(info), expected);
}

TEST(RuvavLittleESSystemInfoTest, EmptyRecord) {
    EXPECT_EQ(Report(RuvavLittleESSystemInfo()),
              QStringList({"Nivel mount offset = 0.000000 radians", "Tracker IS ADM Capable",
                           "Weather Station IS Enabled", "Camera IS NOT Enabled",
                           "Level IS NOT Enabled"}));
}

TEST(RuvavTPSystemInfoTest, TextsThatAreSetAndThommenLine) {
    RuvavTPSystemInfo info;
    info.serial = "LTD500-7";
    // Slots 0, 3 and 9 are filled with gaps between them. The report skips the empty slots and
    // keeps the rest in index order.
    info.infoLines[0] = "Controller 4.1";
    info.infoLines[3] = "Interferometer 2";
    info.infoLines[9] = "Last line";
    EXPECT_EQ(Report(info),
              QStringList({"Tracker Serial: LTD500-7", "Controller 4.1", "Interferometer 2",
                           "Last line", "Tracker IS ADM Capable", "Thommen Station IS Enabled",
                           "Camera IS NOT Enabled", "Level IS NOT Enabled"}));
    // The two weather texts are not built alike: "Thommen Station IS Enabled" when on, "Thommen IS
    // NOT Enabled" when off. Both are checked as whole strings.
    info.weatherStationEnabled = false;
    info.overviewCamera = true;
    info.levelEnabled = true;
    QStringList capabilities;
    info.AddCapabilityLines(capabilities);
    EXPECT_EQ(capabilities, QStringList({"Tracker IS ADM Capable", "Thommen IS NOT Enabled",
                                         "Camera IS Enabled", "Level IS Enabled"}));
}

TEST(RuvavLMFSystemInfoTest, CompatibilityLine) {
    RuvavLMFSystemInfo info;
    // The compatibility line is present in either state and stands between the base texts and the
    // ADM line. This kind adds no weather, camera or level lines.
    EXPECT_EQ(Report(info),
              QStringList({"NOT Compatible With Installed Firmware", "Tracker IS ADM Capable"}));
    info.firmwareCompatible = true;
    info.model = "AT960";
    info.admCapable = false;
    EXPECT_EQ(Report(info),
              QStringList({"Tracker Model: AT960", "IS Compatible With Installed Firmware",
                           "Tracker IS NOT ADM Capable"}));
}

TEST(TotalStationSystemInfoTest, OptionsWeatherAndBattery) {
    TotalStationSystemInfo info;
    info.model = "TS30";
    // Set so that its absence from the expected list means something.
    info.extraText = "not reported";
    info.geoComRelease = "1.50";
    info.batteryCapacity = 87;
    info.motorized = true;
    info.atr = true;
    info.egl = true;
    info.autoCollimationLamp = true;
    info.weatherEnabled = true;
    info.port = 3;
    info.frequency = 50;
    // Options left unset are listed as "No" rather than skipped. The leading tabs and the empty
    // strings are part of the layout and count as lines. The ADM line comes before GeoCom release
    // and battery, and the capacity 87 is printed with a literal percent sign.
    EXPECT_EQ(Report(info),
              QStringList({"Tracker Model: TS30", "\tMotorized: Yes", "\tLaser Pointer: No",
                           "\tATR: Yes", "\tPowerSearch: No", "\tEGL: Yes", "\tLaser Plumbed: No",
                           "\tAutoCollimation Lamp: Yes", "", "Weather", "\tEnabled: Yes",
                           "\tPort: 3", "\tFrequency: 50", "", "Tracker IS ADM Capable",
                           "GeoCom Release: 1.50", "Battery Capacity: 87%", ""}));
}

// Compares with the literals of FillBase instead of the source record, so it works only for a
// source filled by that helper. All values differ from the defaults, so a fresh target cannot pass
// by accident.
void ExpectBaseCopied(const TkrSystemInfo& to) {
    EXPECT_EQ(to.model, "AT901");
    EXPECT_EQ(to.serial, "12345");
    EXPECT_EQ(to.versionText, "3.8.123");
    EXPECT_EQ(to.firmware, "FW 1.2");
    EXPECT_FALSE(to.admCapable);
    EXPECT_TRUE(to.overviewCamera);
    EXPECT_TRUE(to.levelEnabled);
    EXPECT_FALSE(to.weatherStationEnabled);
}

TEST(TkrSystemInfoCopyTest, BaseCopiesTextsAndFlags) {
    TkrSystemInfo from;
    FillBase(from);
    // The default is true; FillBase leaves this flag alone, so it is flipped and checked in this
    // test only.
    from.ifmCapable = false;
    TkrSystemInfo to;
    to.CopyFrom(from);
    ExpectBaseCopied(to);
    EXPECT_FALSE(to.ifmCapable);
}

// States the part of the emScon fields that is copied. Probe fields and the Nivel offset travel,
// while the meteo station, the Nivel texts and all ATR fields do not. The second half relies on a
// newly made target, whose texts are empty and numbers zero.
template <class Info> void ExpectEmsconSelection(const Info& to) {
    ExpectBaseCopied(to);
    EXPECT_EQ(to.systemSoftwareVersion, "SSV");
    EXPECT_EQ(to.tpBootVersion, "TPB");
    EXPECT_EQ(to.trackerProcessorType, "TPT");
    EXPECT_EQ(to.microprocessorType, "MPT");
    EXPECT_EQ(to.microprocessorSpeed, "400");
    EXPECT_EQ(to.trackerSensorType, "TST");
    EXPECT_EQ(to.admFirmwareVersion, "ADMF");
    EXPECT_EQ(to.admSerialNumber, "ADMS");
    EXPECT_EQ(to.probeType, "PT");
    EXPECT_EQ(to.probeFirmwareVersion, "PFV");
    EXPECT_EQ(to.probeSerialNumber, "PSN");
    EXPECT_EQ(to.probeButtonType, "PBT");
    EXPECT_TRUE(to.probePresent);
    EXPECT_TRUE(to.probeHasWideAngleReceiver);
    EXPECT_EQ(to.nivelMountOffset, 0.5);
    // Left as they were.
    EXPECT_TRUE(to.meteoStation.isEmpty());
    EXPECT_TRUE(to.meteoStationFirmware.isEmpty());
    EXPECT_TRUE(to.nivelFirmwareVersion.isEmpty());
    EXPECT_TRUE(to.nivelSerialNumber.isEmpty());
    EXPECT_TRUE(to.atrName.isEmpty());
    EXPECT_TRUE(to.atrFirmwareVersion.isEmpty());
    EXPECT_TRUE(to.atrHardwareVersion.isEmpty());
    EXPECT_EQ(to.atrMaxDistance, 0.0);
    EXPECT_EQ(to.atrMinDistance, 0.0);
    EXPECT_EQ(to.atrFieldOfView, 0.0);
    EXPECT_EQ(to.atrMaxTrackingSpeed, 0.0);
    // The source has this set to true, so a copied record reports no ATR lines even though its
    // source does.
    EXPECT_FALSE(to.atrPresent);
}

TEST(TkrSystemInfoCopyTest, ESSelection) {
    RuvavESSystemInfo from;
    FillEmscon(from);
    from.tpFirmwareVersion = "TPF";
    from.lcpFirmwareVersion = "LCP";
    RuvavESSystemInfo to;
    to.CopyFrom(from);
    ExpectEmsconSelection(to);
    // Checked here and not in the shared helper, which is also instantiated for the little kind.
    EXPECT_EQ(to.tpFirmwareVersion, "TPF");
    EXPECT_EQ(to.lcpFirmwareVersion, "LCP");
}

TEST(TkrSystemInfoCopyTest, LittleESSelection) {
    RuvavLittleESSystemInfo from;
    FillEmscon(from);
    RuvavLittleESSystemInfo to;
    to.CopyFrom(from);
    ExpectEmsconSelection(to);
}

TEST(TkrSystemInfoCopyTest, TPCopiesItsTexts) {
    RuvavTPSystemInfo from;
    FillBase(from);
    // Each slot gets its own index as text, so slot 3 holds "3". A copy that shifted or repeated
    // slots would fail, which equal texts would not reveal.
    for (int i = 0; i < RuvavTPSystemInfo::kInfoLines; ++i)
        from.infoLines[i] = QString::number(i);
    RuvavTPSystemInfo to;
    to.CopyFrom(from);
    ExpectBaseCopied(to);
    for (int i = 0; i < RuvavTPSystemInfo::kInfoLines; ++i)
        EXPECT_EQ(to.infoLines[i], QString::number(i));
}

TEST(TkrSystemInfoCopyTest, LMFCopiesCompatibilityOnly) {
    RuvavLMFSystemInfo from;
    FillBase(from);
    from.firmwareCompatible = true;
    // Set in the source but expected to stay false in the target: only the compatibility flag is
    // copied besides the base part.
    from.secondFlag = true;
    RuvavLMFSystemInfo to;
    to.CopyFrom(from);
    ExpectBaseCopied(to);
    EXPECT_TRUE(to.firmwareCompatible);
    EXPECT_FALSE(to.secondFlag);
}

TEST(TkrSystemInfoCopyTest, TotalStationCopiesTheBasePartOnly) {
    TotalStationSystemInfo from;
    FillBase(from);
    from.geoComRelease = "1.50";
    from.batteryCapacity = 87;
    from.motorized = true;
    from.laserPointer = true;
    from.atr = true;
    from.powerSearch = true;
    from.egl = true;
    from.laserPlumbed = true;
    from.autoCollimationLamp = true;
    from.weatherEnabled = true;
    from.port = 3;
    from.frequency = 50;
    TotalStationSystemInfo to;
    // Values other than the defaults and other than the source's show that the target's fields are
    // kept, neither overwritten with 87 nor reset.
    to.geoComRelease = "0.9";
    to.batteryCapacity = 12;
    to.CopyFrom(from);
    ExpectBaseCopied(to);
    EXPECT_EQ(to.geoComRelease, "0.9");
    EXPECT_EQ(to.batteryCapacity, 12);
    // Joined into one check, so a failure tells that some option was copied but not which one.
    EXPECT_FALSE(to.motorized || to.laserPointer || to.atr || to.powerSearch || to.egl ||
                 to.laserPlumbed || to.autoCollimationLamp || to.weatherEnabled);
    EXPECT_EQ(to.port, 0);
    EXPECT_EQ(to.frequency, 0);
}

TEST(TkrSystemInfoCopyTest, KindFieldsStayWhenTheSourceIsAnotherKind) {
    TkrSystemInfo from;
    FillBase(from);
    RuvavLMFSystemInfo to;
    to.firmwareCompatible = true;
    // The source is a plain base record without a compatibility flag, so the target keeps its own
    // true while the base part is replaced.
    to.CopyFrom(from);
    ExpectBaseCopied(to);
    EXPECT_TRUE(to.firmwareCompatible);
}

// Reports are written in the operator's language; a format is translated
// before it is filled in.
class ReportLanguageTest : public ::testing::Test {
protected:
    // An ASSERT failing here skips the test body, but TearDown still runs, so the language table
    // is cleared in either case.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        const QString path = m_dir.filePath("Deutsch.txt");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Each row is the English text, a tab and the translation. Since a real tab separates the
        // two, a tab inside a text is written as backslash and t, as in the row for the option
        // layout. Leading and trailing spaces belong to the text, as in " radians".
        file.write("Tracker Serial: %s\tSeriennummer: %s\n"
                   "Tracker IS ADM Capable\tTracker hat ADM\n"
                   "Nivel mount offset = \tNivel-Versatz = \n"
                   " radians\t Radiant\n"
                   "Microprocessor Speed %sMHz\tProzessortakt %s MHz\n"
                   "\\t%s: %s\t\\t%s = %s\n"
                   "Motorized\tMotorisiert\n"
                   "Yes\tJa\n"
                   "Ready\tBereit\n"
                   "Laser Processor: LaserReady\tLaser bereit\n");
        // Closing flushes the buffered text to disk; the loader opens the file by its path and
        // could otherwise read it incomplete.
        file.close();
        ASSERT_TRUE(UlvoLang.LoadLanguageFile(path));
    }
    // UlvoLang is shared by the whole test program. Without this, later tests that compare English
    // lines would meet German ones.
    void TearDown() override { UlvoLang.Clear(); }

private:
    // Deletes the directory and the file in it when the fixture is destroyed, which happens after
    // TearDown. Each test gets a new fixture and so its own file.
    QTemporaryDir m_dir;
};

TEST_F(ReportLanguageTest, SystemInformationLines) {
    TkrSystemInfo info;
    info.serial = "S1";
    // The table holds "Tracker Serial: %s", not the finished line. Filling in S1 before the lookup
    // would find no match.
    EXPECT_EQ(Report(info), QStringList({"Seriennummer: S1", "Tracker hat ADM"}));

    RuvavESSystemInfo es;
    QStringList lines;
    es.AddIdentificationLines(lines);
    // Label and unit are looked up separately and put around the number, so the decimal part is
    // the same in both languages.
    EXPECT_EQ(lines, QStringList({"Nivel-Versatz = 0.000000 Radiant"}));

    RuvavLittleESSystemInfo little;
    // The little kind is used because its format, "%sMHz" without a space, is the one in the
    // table.
    little.microprocessorSpeed = "400";
    lines.clear();
    little.AddIdentificationLines(lines);
    EXPECT_EQ(lines.first(), "Prozessortakt 400 MHz");

    TotalStationSystemInfo station;
    station.motorized = true;
    lines.clear();
    station.AddIdentificationLines(lines);
    // Three lookups meet in one line: the layout, the option name and "Yes". The translated layout
    // replaces the colon with an equals sign, which shows that the layout itself is translated.
    EXPECT_EQ(lines.first(), "\tMotorisiert = Ja");
}

TEST_F(ReportLanguageTest, StatusLines) {
    RuvavESStatus status;
    status.ready = true;
    status.laserProcessorState = 3;
    QStringList lines;
    status.MakeReport(lines, true);
    // Status texts are looked up as whole lines, so the laser state needs its full text "Laser
    // Processor: LaserReady" as the key. In problems-only mode the base part adds nothing, which
    // leaves just these two.
    EXPECT_EQ(lines, QStringList({"Bereit", "Laser bereit"}));
}

} // namespace
