/*
 * Checks the text reports and the copying of TkrStatus and the kinds built on it. The report tests
 * set flags on a record, collect its lines through Report and compare the whole list, so wording
 * and order both count. For the other kinds, a table of cases feeds one parameterized test, which
 * takes the base lines from the record itself and appends the lines that kind should add. The copy
 * tests flip the base flags of a source, copy it into a fresh target and check which fields
 * arrived and which kept their old value.
 */
#include "kestrane/core/tkrstatus.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Index 0 is the header and 1 to 10 are the flags in report order. Tests index into this order:
// the distance source sits at 9.
const QStringList kNewStatusFull = {"Tracker Status:",
                                    "Tracker IS NOT Started",
                                    "Laser IS Warmed Up",
                                    "IFM Laser is ON",
                                    "ADM Laser is OFF",
                                    "Motors are ON",
                                    "Tracker IS NOT Tracking",
                                    "NOT On Retro",
                                    "NOT Valid Distance",
                                    "Distance last set with IFM",
                                    "ADM IS NOT OK"};

// Taking the base by reference lets one helper serve every kind, since MakeReport dispatches on
// the real type. A false return is recorded as a failure but does not stop the test, so the lines
// are still compared.
QStringList Report(const TkrStatus& status, bool problemsOnly) {
    QStringList lines;
    EXPECT_TRUE(status.MakeReport(lines, problemsOnly));
    return lines;
}

TEST(TkrStatusTest, NewRecordFullReportHasHeaderAndTenFlags) {
    EXPECT_EQ(Report(TkrStatus(), false), kNewStatusFull);
}

TEST(TkrStatusTest, ProblemsOnlyBaseReportsNothing) {
    TkrStatus status;
    // A tracker that is not started and has its motors off still counts as no problem in the base
    // part. Even the header is left out, so the list is empty rather than one line long.
    status.started = false;
    status.motorsOn = false;
    EXPECT_TRUE(Report(status, true).isEmpty());
}

TEST(TkrStatusTest, FlagsTurnIntoTheirOtherTexts) {
    TkrStatus status;
    // Each of the ten reported flags gets the opposite of its default, so no line here may equal
    // its counterpart in kNewStatusFull except the header.
    status.started = true;
    status.laserWarmedUp = false;
    status.ifmLaserOn = false;
    status.admLaserOn = true;
    status.motorsOn = false;
    status.tracking = true;
    status.onRetro = true;
    status.validDistance = true;
    status.distanceLastSetWithADM = true;
    status.admOK = true;
    const QStringList expected = {"Tracker Status:",
                                  "Tracker IS Started",
                                  "Laser is NOT Warmed Up",
                                  "IFM Laser is OFF",
                                  "ADM Laser is ON",
                                  "Motors are OFF",
                                  "Tracker IS Tracking",
                                  "On Retro",
                                  "Valid Distance",
                                  "Distance last set with ADM",
                                  "ADM IS OK"};
    EXPECT_EQ(Report(status, false), expected);
}

TEST(TkrStatusTest, ReportAppendsToTheLinesGiven) {
    QStringList lines = {"before"};
    TkrStatus().MakeReport(lines, false);
    // One line given plus the header and ten flags makes 12. The ASSERT also ends the test before
    // first() could run on an empty list.
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines.first(), "before");
}

// One row of the table: how to build a record, which report mode to use, and the lines its kind
// adds.
struct KindCase {
    const char* name;
    // A factory rather than an object, because unique_ptr cannot be copied while gtest parameters
    // are. The function also converts a pointer to a derived kind into the base pointer.
    std::function<std::unique_ptr<TkrStatus>()> make;
    bool problemsOnly;
    QStringList expected; // after the base part
};

class StatusKindReport : public ::testing::TestWithParam<KindCase> {};

TEST_P(StatusKindReport, ExactLines) {
    const KindCase& c = GetParam();
    const auto status = c.make();
    // The kind's lines follow the base part, which the tests above pin down.
    QStringList expected;
    // The qualified name bypasses virtual dispatch and yields only the base part for this very
    // record. In ESGoodFull that is 11 lines, to which the row adds 6, so 17 are compared. A
    // change to the base wording therefore needs no edit in the table.
    status->TkrStatus::MakeReport(expected, c.problemsOnly);
    expected += c.expected;
    EXPECT_EQ(Report(*status, c.problemsOnly), expected);
}

TEST(TkrStatusTest, TPDistanceDefaultsToADM) {
    const QStringList lines = Report(RuvavTPStatus(), false);
    ASSERT_GT(lines.size(), 9);
    EXPECT_EQ(lines[9], "Distance last set with ADM");
}

std::unique_ptr<TkrStatus> GoodES() {
    auto es = std::make_unique<RuvavESStatus>();
    es->ready = true;
    // State 3 is reported as LaserReady. The other fields keep their defaults, which already give
    // the good texts for calibration and encoders.
    es->laserProcessorState = 3;
    return es;
}

// The flag ready stays at its default of false. The reflector and 6D flags are set to true only to
// show their other texts in the full report. The laser state is a parameter so that rows can try
// both ends: 0 and 5 give a line, while 6 and -1 give none at all.
std::unique_ptr<TkrStatus> FaultyES(int laserState) {
    auto es = std::make_unique<RuvavESStatus>();
    es->calibrationSet = false;
    es->encodersOK = false;
    es->reflectorFound = true;
    es->status6DValid = true;
    es->laserProcessorState = laserState;
    return es;
}

// Battery, level and initialized are fields of the base record, but only this kind's rows expect
// lines for them. The encoder flag is false too, yet the problems-only row expects no encoder
// line; it shows up in the full row alone.
std::unique_ptr<TkrStatus> FaultyLittle() {
    auto little = std::make_unique<RuvavLittleESStatus>();
    little->ready = true;
    little->sensorBatteryMounted = false;
    little->levelInWorkingRange = false;
    little->calibrationSet = false;
    little->initialized = false;
    little->reflectorFound = true;
    little->encodersOK = false;
    return little;
}

// Problems-only does not mean that good news is dropped everywhere: the ES rows still expect
// "Ready" and the laser state, and the TP rows expect the same three lines in both modes. ES
// leaves out the reflector and 6D lines in that mode. The last argument turns each row's name into
// the test name, so names must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, StatusKindReport,
    ::testing::Values(
        KindCase{"ESGoodProblems", GoodES, true, {"Ready", "Laser Processor: LaserReady"}},
        KindCase{"ESGoodFull",
                 GoodES,
                 false,
                 {"Ready", "Calibration Set", "Encoders OK", "Laser Processor: LaserReady",
                  "Reflector NOT Found", "6D Status NOT Valid"}},
        KindCase{"ESFaultyProblems",
                 [] { return FaultyES(0); },
                 true,
                 {"Not Ready", "Calibration NOT Set", "Encoder ERROR",
                  "Laser Processor: LCPCommFailed"}},
        KindCase{"ESFaultyFull",
                 [] { return FaultyES(5); },
                 false,
                 {"Not Ready", "Calibration NOT Set", "Encoder ERROR", "Laser Processor: LaserOff",
                  "Reflector Found", "6D Status IS Valid"}},
        KindCase{"ESLaserStateOutsideTable",
                 [] { return FaultyES(6); },
                 true,
                 {"Not Ready", "Calibration NOT Set", "Encoder ERROR"}},
        KindCase{"ESNegativeLaserState",
                 [] { return FaultyES(-1); },
                 true,
                 {"Not Ready", "Calibration NOT Set", "Encoder ERROR"}},
        KindCase{"ESDefaultsFull",
                 [] { return std::make_unique<RuvavESStatus>(); },
                 false,
                 {"Not Ready", "Calibration Set", "Encoders OK", "Laser Processor: LaserHeatingUp",
                  "Reflector NOT Found", "6D Status NOT Valid"}},
        KindCase{"LittleDefaultsProblems",
                 [] { return std::make_unique<RuvavLittleESStatus>(); },
                 true,
                 {"Not Ready"}},
        KindCase{"LittleDefaultsFull",
                 [] { return std::make_unique<RuvavLittleESStatus>(); },
                 false,
                 {"Not Ready", "Sensor Battery Mounted OK", "Level In Working Range",
                  "Calibration Set", "Initialized", "Reflector NOT Found", "Encoders OK"}},
        KindCase{"LittleFaultyProblems",
                 FaultyLittle,
                 true,
                 {"Ready", "Sensor Battery NOT Mounted", "Level NOT In Working Range",
                  "Calibration NOT Set", "NOT Initialized"}},
        KindCase{"LittleFaultyFull",
                 FaultyLittle,
                 false,
                 {"Ready", "Sensor Battery NOT Mounted", "Level NOT In Working Range",
                  "Calibration NOT Set", "NOT Initialized", "Reflector Found", "Encoder ERROR"}},
        KindCase{"TPDefaultsProblems",
                 [] { return std::make_unique<RuvavTPStatus>(); },
                 true,
                 {"Calibration Set", "Reflector NOT Found", "Encoders OK"}},
        KindCase{"TPDefaultsFull",
                 [] { return std::make_unique<RuvavTPStatus>(); },
                 false,
                 {"Calibration Set", "Reflector NOT Found", "Encoders OK"}},
        KindCase{"TPFaultyProblems",
                 [] {
                     auto tp = std::make_unique<RuvavTPStatus>();
                     tp->calibrationSet = false;
                     tp->reflectorFound = true;
                     tp->encodersOK = false;
                     return std::unique_ptr<TkrStatus>(std::move(tp));
                 },
                 true,
                 {"Calibration NOT Set", "Reflector Found", "Encoder ERROR"}},
        KindCase{"LMFFull",
                 [] {
                     auto lmf = std::make_unique<RuvavLMFStatus>();
                     // The text is filled in so that the empty expected list proves it is not
                     // reported, not merely that it was blank.
                     lmf->statusText = "not reported";
                     return std::unique_ptr<TkrStatus>(std::move(lmf));
                 },
                 false,
                 {}},
        KindCase{"LMFProblems", [] { return std::make_unique<RuvavLMFStatus>(); }, true, {}}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

// Every base flag flipped away from its default.
void FlipBase(TkrStatus& s) {
    // A copied field can be told from an untouched one only if source and target differ
    // beforehand, so a new base flag belongs here as well.
    s.started = true;
    s.secondStateFlag = true;
    s.validPeripheralStarted = true;
    s.laserWarmedUp = false;
    s.ifmLaserOn = false;
    s.admLaserOn = true;
    s.onRetro = true;
    s.validDistance = true;
    // Negated instead of set to a constant because the default depends on the kind: false in the
    // base record, true in TP.
    s.distanceLastSetWithADM = !s.distanceLastSetWithADM;
    s.initialized = false;
    s.sensorBatteryMounted = false;
    s.levelInWorkingRange = false;
    s.motorsOn = false;
    s.tracking = true;
    s.admOK = true;
}

// Covers 11 of the 15 flags that FlipBase changes. The peripheral, initialized, battery and level
// flags are missing on purpose of the copy rules: they do not travel with the base copy, so the
// callers check them one by one.
void ExpectBaseCopied(const TkrStatus& to, const TkrStatus& from) {
    EXPECT_EQ(to.started, from.started);
    EXPECT_EQ(to.secondStateFlag, from.secondStateFlag);
    EXPECT_EQ(to.laserWarmedUp, from.laserWarmedUp);
    EXPECT_EQ(to.ifmLaserOn, from.ifmLaserOn);
    EXPECT_EQ(to.admLaserOn, from.admLaserOn);
    EXPECT_EQ(to.onRetro, from.onRetro);
    EXPECT_EQ(to.validDistance, from.validDistance);
    EXPECT_EQ(to.distanceLastSetWithADM, from.distanceLastSetWithADM);
    EXPECT_EQ(to.motorsOn, from.motorsOn);
    EXPECT_EQ(to.tracking, from.tracking);
    EXPECT_EQ(to.admOK, from.admOK);
}

TEST(TkrStatusCopyTest, BaseLeavesPeripheralAndLittleFlags) {
    TkrStatus from;
    FlipBase(from);
    TkrStatus to;
    to.CopyFrom(from);
    ExpectBaseCopied(to, from);
    // These four still hold the defaults of a new record although the source had all of them
    // flipped.
    EXPECT_FALSE(to.validPeripheralStarted);
    EXPECT_TRUE(to.initialized);
    EXPECT_TRUE(to.sensorBatteryMounted);
    EXPECT_TRUE(to.levelInWorkingRange);
}

TEST(TkrStatusCopyTest, ESCopiesItsOwnFields) {
    RuvavESStatus from;
    FlipBase(from);
    from.ready = true;
    from.calibrationSet = false;
    from.reflectorFound = true;
    from.encodersOK = false;
    from.status6DValid = true;
    from.laserProcessorState = 4;
    RuvavESStatus to;
    to.CopyFrom(from);
    ExpectBaseCopied(to, from);
    EXPECT_TRUE(to.ready);
    EXPECT_FALSE(to.calibrationSet);
    EXPECT_TRUE(to.reflectorFound);
    EXPECT_FALSE(to.encodersOK);
    EXPECT_TRUE(to.status6DValid);
    EXPECT_EQ(to.laserProcessorState, 4);
    // The ES copy adds its own fields to the base copy but still leaves the peripheral and
    // initialized flags alone.
    EXPECT_FALSE(to.validPeripheralStarted);
    EXPECT_TRUE(to.initialized);
}

TEST(TkrStatusCopyTest, LittleCopiesItsFieldsAndTheThreeBaseFlags) {
    RuvavLittleESStatus from;
    FlipBase(from);
    from.ready = true;
    from.calibrationSet = false;
    from.reflectorFound = true;
    from.encodersOK = false;
    RuvavLittleESStatus to;
    to.CopyFrom(from);
    ExpectBaseCopied(to, from);
    EXPECT_TRUE(to.ready);
    EXPECT_FALSE(to.calibrationSet);
    EXPECT_TRUE(to.reflectorFound);
    EXPECT_FALSE(to.encodersOK);
    // Here the three flags do arrive: they default to true, so false can only come from the
    // source. The peripheral flag stays behind even for this kind.
    EXPECT_FALSE(to.initialized);
    EXPECT_FALSE(to.sensorBatteryMounted);
    EXPECT_FALSE(to.levelInWorkingRange);
    EXPECT_FALSE(to.validPeripheralStarted);
}

TEST(TkrStatusCopyTest, TPCopiesItsThreeFlags) {
    RuvavTPStatus from;
    FlipBase(from);
    from.calibrationSet = false;
    from.reflectorFound = true;
    from.encodersOK = false;
    RuvavTPStatus to;
    to.CopyFrom(from);
    // The target starts with the ADM distance flag true and the flipped source holds false, so
    // this comparison also proves that TP's own default is overwritten.
    ExpectBaseCopied(to, from);
    EXPECT_FALSE(to.calibrationSet);
    EXPECT_TRUE(to.reflectorFound);
    EXPECT_FALSE(to.encodersOK);
    EXPECT_TRUE(to.initialized);
}

TEST(TkrStatusCopyTest, LMFCopiesAsTheBaseAndNotItsText) {
    RuvavLMFStatus from;
    FlipBase(from);
    from.statusText = "kept apart";
    RuvavLMFStatus to;
    to.CopyFrom(from);
    ExpectBaseCopied(to, from);
    EXPECT_TRUE(to.statusText.isEmpty());
    EXPECT_TRUE(to.initialized);
}

TEST(TkrStatusCopyTest, KindFieldsStayWhenTheSourceIsAnotherKind) {
    TkrStatus from;
    FlipBase(from);
    RuvavESStatus to;
    to.ready = true;
    to.laserProcessorState = 5;
    to.CopyFrom(from);
    // CopyFrom accepts any kind of record. A plain source has no ES fields to offer, so the base
    // flags change while ready and laser state 5 survive.
    ExpectBaseCopied(to, from);
    EXPECT_TRUE(to.ready);
    EXPECT_EQ(to.laserProcessorState, 5);
}

} // namespace
