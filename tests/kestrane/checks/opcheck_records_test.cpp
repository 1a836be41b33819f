/*
 * Compares what OpCheck and its derived checks store with byte strings put together from parts,
 * then loads such strings and looks at the resulting fields. A record starts with the base part, a
 * version byte and the acquisitions, and a derived class puts its own fields and version byte
 * after it. The helpers at the top encode that order, so a change to a stored field, its width or
 * its place has to be matched here. Other tests load version 0 records, whose absent fields keep
 * the values already held, and cut records, which must throw and leave the target unchanged.
 */
#include "kestrane/checks/admcheck_cal.h"
#include "kestrane/checks/ballbar.h"
#include "kestrane/checks/closure.h"
#include "kestrane/checks/drift.h"
#include "kestrane/checks/ifmcheck_cal.h"
#include "kestrane/checks/opcheck.h"
#include "kestrane/checks/reflectorcenter.h"
#include "kestrane/checks/twoface.h"

#include "kestrane/model/mspatialscan.h"
#include "support/kestrane/opchecksupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace RecordBytes;

namespace {

// A discrete point's record under the given name, with a few cells away
// from their defaults when filled.
QByteArray PointRecord(const QString& name, bool filled = false) {
    // The bytes come from the point's own store code, so the tests built on this pin where a point
    // sits in a check's record, not how the point itself is laid out.
    MSinglePt point;
    point.name = name;
    if (filled) {
        point.samplesPerPt.SetValue(250);
        point.sampleOnController.SetValue(0);
        point.ppmTolerance.SetValue(7.5);
    }
    return StoreRecord(point);
}

// Sets the same values as PointRecord with filled true. The two must stay in step, since tests
// fill a live point here and expect the bytes from there.
void Fill(MSinglePt& point, const QString& name) {
    point.name = name;
    point.samplesPerPt.SetValue(250);
    point.sampleOnController.SetValue(0);
    point.ppmTolerance.SetValue(7.5);
}

// Version 1 of the base part: the version byte, then the first and the second acquisition. Version
// 0 has just the first one.
QByteArray BasePart(const QString& first, const QString& second = "Discrete Point") {
    return Byte(1) + PointRecord(first) + PointRecord(second);
}

QByteArray ScanRecord(const QString& name) {
    MSpatialScan scan;
    scan.name = name;
    return StoreRecord(scan);
}

// The log's version byte and an entry count of zero. The count is a word, as in the log with one
// entry further down.
QByteArray EmptyLog() {
    return Byte(1) + Word(0);
}

// The factory lets the test build two fresh objects for a row, one to store and one to load into.
// The caller owns what it returns.
struct DefaultRecord {
    const char* className;
    std::function<OpCheck*()> make;
    QByteArray bytes;
};

TEST(OpCheckRecords, DefaultChecksWriteTheirRecordsAndReadThemBack) {
    // The own part of most rows opens with a version byte, but Drift and ReflectorCenter put their
    // list or log in front of it. BallBar cannot use BasePart because its first acquisition is a
    // scan.
    const QList<DefaultRecord> records = {
        {"OpCheck", [] { return new OpCheck; }, BasePart("Discrete Point")},
        {"Closure", [] { return new Closure; }, BasePart("Closure Acquisition") + Byte(0)},
        {"ADMcheck_cal", [] { return new ADMcheck_cal; },
         BasePart("ADM Check/Cal. Acquisition") + Byte(1) + Double(0.000254)},
        {"IFMcheck_cal", [] { return new IFMcheck_cal; },
         BasePart("IFM Check/Cal. Acquisition") + Byte(1) + Dword(2) + Double(0.8) + Double(68.0) +
             Dword(1) + Double(60.0)},
        {"BallBar", [] { return new BallBar; },
         Byte(1) + ScanRecord("BallBar Acquisition") + PointRecord("Discrete Point") + Byte(0)},
        {"Drift", [] { return new Drift; }, BasePart("Drift Acquisition") + Word(0) + Byte(0)},
        {"TwoFace", [] { return new TwoFace; },
         BasePart("TwoFace Acquisition") + Byte(0) + Double(0.01) + Double(10.0)},
        {"ReflectorCenter", [] { return new ReflectorCenter; },
         BasePart("Reflector Center Baseline", "Reflector Center") + EmptyLog() + Byte(0)},
    };
    for (const DefaultRecord& record : records) {
        SCOPED_TRACE(record.className);
        const std::unique_ptr<OpCheck> check(record.make());
        // Compared as hex so that a mismatch prints as readable digits.
        EXPECT_EQ(StoreRecord(*check).toHex(), record.bytes.toHex());
        const std::unique_ptr<OpCheck> loaded(record.make());
        // The target already holds the defaults, so a field that the load skipped would not show
        // here. The tests with filled checks below cover that.
        EXPECT_EQ(LoadRecord(record.bytes, *loaded), 0);
        EXPECT_EQ(StoreRecord(*loaded), record.bytes);
    }
}

TEST(OpCheckRecords, BothAcquisitionsAreStoredAndReadBack) {
    OpCheck check;
    Fill(*check.GetSecondAcquisition(), "Second");
    // Just the second point is filled, so swapped acquisitions would give different bytes.
    const QByteArray bytes = Byte(1) + PointRecord("Discrete Point") + PointRecord("Second", true);
    EXPECT_EQ(StoreRecord(check), bytes);

    OpCheck loaded;
    MSinglePt* before = loaded.GetSecondAcquisition();
    EXPECT_EQ(LoadRecord(bytes, loaded), 0);
    EXPECT_EQ(loaded.GetSecondAcquisition()->name, "Second");
    EXPECT_EQ(loaded.GetSecondAcquisition()->samplesPerPt.GetValue(), 250);
    EXPECT_EQ(loaded.GetSecondAcquisition()->ppmTolerance.GetValue(), 7.5);
    // The load puts a new object in place of the old one. A pointer taken from the getter before a
    // load must not be used for the check's acquisition afterwards.
    EXPECT_NE(loaded.GetSecondAcquisition(), before);
}

TEST(OpCheckRecords, VersionZeroKeepsTheSecondAcquisition) {
    OpCheck check;
    Fill(*check.GetSecondAcquisition(), "Kept");
    // After version byte 0 a single point follows. Both points hold 250 samples, so it is the
    // names that tell the loaded one from the kept one.
    const QByteArray bytes = Byte(0) + PointRecord("Loaded", true);
    EXPECT_EQ(LoadRecord(bytes, check), 0);
    EXPECT_EQ(check.GetAcquisition()->name, "Loaded");
    EXPECT_EQ(check.GetAcquisition()->samplesPerPt.GetValue(), 250);
    EXPECT_EQ(check.GetSecondAcquisition()->name, "Kept");
    EXPECT_EQ(check.GetSecondAcquisition()->samplesPerPt.GetValue(), 250);
}

TEST(OpCheckRecords, TheWrapperIsNeitherStoredNorChangedByALoad) {
    CheckWrapper tracker;
    Closure check(&tracker.wrapper);
    // The wrapper is set here, yet the bytes equal those of a check without one. After a load into
    // the same check the pointer is still there.
    const QByteArray bytes = StoreRecord(check);
    EXPECT_EQ(bytes, BasePart("Closure Acquisition") + Byte(0));
    EXPECT_EQ(LoadRecord(bytes, check), 0);
    EXPECT_EQ(check.GetTrackerWrapper(), &tracker.wrapper);
}

TEST(OpCheckRecords, ARecordThatEndsEarlyChangesNothing) {
    ADMcheck_cal check;
    // Differs from both the default 0.000254 and the 0.002 in the record, so a reset and a partial
    // load would each be noticed.
    check.tolerance = 0.001;
    const int samples = check.GetAcquisition()->samplesPerPt.GetValue();
    ADMcheck_cal other;
    // The getter returns the base type. The cast is unchecked and holds because this check's first
    // acquisition is a single point; for BallBar it would be wrong.
    Fill(*static_cast<MSinglePt*>(other.GetAcquisition()), "Other");
    other.tolerance = 0.002;
    // The tolerance is the last eight bytes of the record, so cutting three leaves five of them.
    // The load must hold back the acquisitions until the last read has succeeded.
    const QByteArray bytes = StoreRecord(other);
    // Cut inside the tolerance: both acquisitions were read by then.
    EXPECT_THROW(LoadRecord(bytes.left(bytes.size() - 3), check), CArchiveException);
    EXPECT_EQ(check.GetAcquisition()->name, "ADM Check/Cal. Acquisition");
    EXPECT_EQ(check.GetAcquisition()->samplesPerPt.GetValue(), samples);
    EXPECT_EQ(check.tolerance, 0.001);
}

// ---- ADM and IFM checks -----------------------------------------------------

TEST(ADMcheckCalRecord, AFilledCheckWritesItsTolerance) {
    ADMcheck_cal check;
    Fill(*static_cast<MSinglePt*>(check.GetAcquisition()), "ADM");
    check.tolerance = 0.0005;
    // The base part and the ADM part carry separate version bytes, both 1 here.
    const QByteArray bytes = Byte(1) + PointRecord("ADM", true) + PointRecord("Discrete Point") +
                             Byte(1) + Double(0.0005);
    EXPECT_EQ(StoreRecord(check), bytes);
    ADMcheck_cal loaded;
    EXPECT_EQ(LoadRecord(bytes, loaded), 0);
    EXPECT_EQ(loaded.tolerance, 0.0005);
    EXPECT_EQ(loaded.GetAcquisition()->name, "ADM");
}

TEST(ADMcheckCalRecord, VersionZeroKeepsTheTolerance) {
    ADMcheck_cal check;
    check.tolerance = 0.003;
    // The base part is still version 1 while the check's own version is 0, after which no
    // tolerance follows. The name is therefore replaced and the 0.003 stays.
    EXPECT_EQ(LoadRecord(BasePart("Old") + Byte(0), check), 0);
    EXPECT_EQ(check.tolerance, 0.003);
    EXPECT_EQ(check.GetAcquisition()->name, "Old");
}

TEST(IFMcheckCalRecord, AFilledCheckWritesItsScaleBar) {
    IFMcheck_cal check;
    // All five stored values differ from their defaults, so a field left out by the store or the
    // load shows up.
    check.scaleBarMaterial = 4;
    check.scaleBarExpansion = 6.5;
    check.scaleBarNominalTemperature = 20.0;
    check.scaleBarComparisonMode = 0;
    check.scaleBarNominalLength = 39.37;
    // Neither stored nor read.
    check.reportLines = QStringList{"line"};
    check.currentHomeDistance = 0.2;
    check.reflector.name = "SMR";
    // Whole numbers take a dword and the others a double, in the order material, expansion,
    // temperature, comparison mode, length.
    const QByteArray bytes = BasePart("IFM Check/Cal. Acquisition") + Byte(1) + Dword(4) +
                             Double(6.5) + Double(20.0) + Dword(0) + Double(39.37);
    EXPECT_EQ(StoreRecord(check), bytes);
    IFMcheck_cal loaded;
    EXPECT_EQ(LoadRecord(bytes, loaded), 0);
    EXPECT_EQ(loaded.scaleBarMaterial, 4);
    EXPECT_EQ(loaded.scaleBarExpansion, 6.5);
    EXPECT_EQ(loaded.scaleBarNominalTemperature, 20.0);
    EXPECT_EQ(loaded.scaleBarComparisonMode, 0);
    EXPECT_EQ(loaded.scaleBarNominalLength, 39.37);
    EXPECT_TRUE(loaded.reportLines.isEmpty());
    EXPECT_EQ(loaded.currentHomeDistance, 0.0);
}

TEST(IFMcheckCalRecord, VersionZeroLeavesTheScaleBarDefaults) {
    IFMcheck_cal check;
    // The target is new, so what version 0 leaves untouched are the constructor's values.
    EXPECT_EQ(LoadRecord(BasePart("Old") + Byte(0), check), 0);
    EXPECT_EQ(check.scaleBarMaterial, 2);
    EXPECT_EQ(check.scaleBarExpansion, 0.8);
    EXPECT_EQ(check.scaleBarNominalTemperature, 68.0);
    EXPECT_EQ(check.scaleBarComparisonMode, 1);
    EXPECT_EQ(check.scaleBarNominalLength, 60.0);
}

// ---- Closure, ball bar, two-face and reflector-centre checks -----------------

TEST(ClosureRecord, ItsVersionByteIsReadAndIgnored) {
    Closure check;
    // Nothing follows this version byte, so 7 loads just as 0 does.
    EXPECT_EQ(LoadRecord(BasePart("Any") + Byte(7), check), 0);
    EXPECT_EQ(check.GetAcquisition()->name, "Any");
}

TEST(BallBarRecord, TheScanIsStoredAndReadBack) {
    BallBar check;
    auto* scan = static_cast<MSpatialScan*>(check.GetAcquisition());
    scan->SetIncrement(0.01);
    scan->points.SetValue(300);
    // The name has to be set by hand because the BallBar constructor gives its scan this one.
    MSpatialScan expected;
    expected.name = "BallBar Acquisition";
    expected.SetIncrement(0.01);
    expected.points.SetValue(300);
    const QByteArray bytes =
        Byte(1) + StoreRecord(expected) + PointRecord("Discrete Point") + Byte(0);
    EXPECT_EQ(StoreRecord(check), bytes);

    BallBar loaded;
    EXPECT_EQ(LoadRecord(bytes, loaded), 0);
    // The checked cast gives null if the load made an object of another class, and the assertion
    // then stops the test before the pointer is used.
    const auto* loadedScan = DYNAMIC_DOWNCAST(MSpatialScan, loaded.GetAcquisition());
    ASSERT_NE(loadedScan, nullptr);
    EXPECT_EQ(loadedScan->GetIncrement(), 0.01);
    EXPECT_EQ(loadedScan->points.GetValue(), 300);
}

TEST(BallBarRecord, RunningTheCheckChangesNothing) {
    CheckWrapper tracker;
    BallBar check(&tracker.wrapper);
    // Comparing records shows a change in stored fields alone.
    const QByteArray before = StoreRecord(check);
    EXPECT_FALSE(check.RunCheck(nullptr));
    EXPECT_EQ(StoreRecord(check), before);
}

TEST(TwoFaceRecord, ThresholdAndBandFollowTheVersionByte) {
    TwoFace check;
    check.threshold = 0.02;
    check.warningBand = 25.0;
    // Version 0 is the form that carries both values here, unlike the ADM and IFM records, where 0
    // means that nothing follows.
    const QByteArray bytes =
        BasePart("TwoFace Acquisition") + Byte(0) + Double(0.02) + Double(25.0);
    EXPECT_EQ(StoreRecord(check), bytes);
    TwoFace loaded;
    EXPECT_EQ(LoadRecord(bytes, loaded), 0);
    EXPECT_EQ(loaded.threshold, 0.02);
    EXPECT_EQ(loaded.warningBand, 25.0);
}

TEST(ReflectorCenterRecord, TheResultsLogIsStoredAndReadBack) {
    ReflectorCenter check;
    check.results.AddEntry(QStringList{"Reflector definition 'SMR'", "x"}, 100);
    // The test does not choose the entry's time, so it is read back to build the expected bytes.
    const qint64 time = check.results.GetEntry(0).time.toMSecsSinceEpoch();
    // One entry: its time in milliseconds, the 100 passed to AddEntry, an empty string, then a
    // count of two and the two lines.
    const QByteArray log = Byte(1) + Word(1) + Int64(time) + Dword(100) + String(QString()) +
                           Word(2) + String("Reflector definition 'SMR'") + String("x");
    const QByteArray bytes =
        BasePart("Reflector Center Baseline", "Reflector Center") + log + Byte(0);
    EXPECT_EQ(StoreRecord(check).toHex(), bytes.toHex());

    ReflectorCenter loaded;
    EXPECT_EQ(LoadRecord(bytes, loaded), 0);
    EXPECT_EQ(loaded.results, check.results);
}

TEST(ReflectorCenterRecord, ARecordThatEndsEarlyKeepsTheResults) {
    ReflectorCenter check;
    check.results.AddEntry(QStringLiteral("kept"), 100);
    const LogWrapper before = check.results;
    ReflectorCenter other;
    other.results.AddEntry(QStringLiteral("other"), 100);
    const QByteArray bytes = StoreRecord(other);
    // The missing byte is the version byte behind the log. The log has been read completely by
    // then and still must not replace the held results.
    EXPECT_THROW(LoadRecord(bytes.left(bytes.size() - 1), check), CArchiveException);
    EXPECT_EQ(check.results, before);
}

} // namespace
