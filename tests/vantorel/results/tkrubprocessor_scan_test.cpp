// Scan batches, crossing samples and the update stream.
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/model/msendops.h"
#include "resultstestkit.h"

using namespace resultstest;

namespace {

// A batch of n samples 2 m out, one degree apart, 6D when rotation is set.
TkrDataSet Batch(int n, bool sixD = false) {
    TkrDataSet batch;
    for (int i = 0; i < n; ++i) {
        const Vector dhv(2.0, 10.0 + i, 90.0);
        if (sixD)
            batch.AddPt(dhv, 10.0, 20.0, 30.0, 0.5 * i);
        else
            batch.AddPt(dhv, 0.5 * i);
    }
    return batch;
}

QStringList TargetsOf(const QList<TrackerCall>& calls) {
    QStringList targets;
    for (const TrackerCall& call : calls)
        targets << call.target;
    return targets;
}

const QString kScan = QStringLiteral("SendFrameScan");
const QString kBlast = QStringLiteral("BlastFramesUDP");
const QString kArray = QStringLiteral("SendMeasurementArray");
const QString kStrip = QStringLiteral("StripOffsetFromTargetName");
const QString kP1 = QStringLiteral("p1");
const QString kPrefixed = QStringLiteral("offset_p1");

} // namespace

class ScanRoad : public ResultsTest {
protected:
    ScanRoad() {
        app.box = &box;
        box.ToggleSendUpdatesInUDPStream(false);
    }
    TkrUserBox box;
};

TEST_F(ScanRoad, EmptyBatchIsNotCountedAndSendsNothing) {
    MSendPoints operation;
    TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
    TkrDataSet empty;
    processor.OnScanData(empty);
    EXPECT_EQ(processor.GetPointsReceived(), 0);
    EXPECT_TRUE(tracker.calls.isEmpty());
}

TEST_F(ScanRoad, PointBatchGoesOutAsOneArrayAndIsCounted) {
    MSendPoints operation;
    TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
    TkrDataSet batch = Batch(3);
    processor.OnScanData(batch);
    EXPECT_EQ(processor.GetPointsReceived(), 3);
    ASSERT_EQ(tracker.Ops(), QStringList{kArray});
    EXPECT_EQ(tracker.calls[0].count, 3);
    EXPECT_NEAR(tracker.calls[0].points[2].x, 2.0 / kInch, 1e-9);
    EXPECT_NEAR(tracker.calls[0].points[2].y, -12.0, 1e-9);
    EXPECT_TRUE(batch.IsEmpty());
}

TEST_F(ScanRoad, ThreeDUpdateBatchSendsTheLastSampleAndBlastsAll) {
    box.ToggleSendUpdatesInUDPStream(true);
    MSendUpdates operation;
    TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
    TkrDataSet batch = Batch(3);
    processor.OnScanData(batch);
    ASSERT_EQ(tracker.Ops(),
              (QStringList{QStringLiteral("SendUpdate"), QStringLiteral("BlastPointsUDP")}));
    EXPECT_NEAR(tracker.calls[0].polar.y, -12.0, 1e-9);
    EXPECT_EQ(tracker.calls[1].count, 3);
    EXPECT_EQ(processor.GetPointsSent(), 0);
}

TEST_F(ScanRoad, PositionCheckMissBeepsAndSendsNothing) {
    MSendUpdates operation;
    tracker.sendMeasWithUpdate = true;
    tracker.positionCheck = true;
    tracker.positionReference = Vector(0.0, 0.0, 0.0);
    tracker.positionTolerance = 1.0;
    TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
    TkrDataSet batch = Batch(2, true);
    processor.OnScanData(batch);
    EXPECT_TRUE(tracker.calls.isEmpty());
    EXPECT_FALSE(tracker.sendMeasWithUpdate);
    EXPECT_EQ(batch.GetSize(), 2);
    EXPECT_EQ(processor.GetPointsSent(), 1);
}

TEST_F(ScanRoad, PositionCheckHitSendsThePointCountsItAndUpdatesTheFrame) {
    MSendUpdates operation;
    tracker.sendMeasWithUpdate = true;
    tracker.positionCheck = true;
    TkrDataSet batch = Batch(2, true);
    tracker.positionReference = batch.GetAt(1)->Getxyz();
    tracker.positionTolerance = 0.01;
    TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
    processor.OnScanData(batch);
    ASSERT_EQ(tracker.Ops(),
              (QStringList{QStringLiteral("SendMeasurement"), QStringLiteral("SendFrameUpdate")}));
    EXPECT_EQ(tracker.calls[0].note, QStringLiteral("Point Sent During Update Scan"));
    EXPECT_EQ(tracker.calls[0].rms, -1.0);
    EXPECT_TRUE(tracker.calls[0].probing);
    EXPECT_EQ(tracker.positionCheckCount, 1);
}

struct ScanFramesCase {
    int framesToSend;
    QStringList ops;
    QStringList targets;
};

class ScanFramesToSend : public ScanRoad, public ::testing::WithParamInterface<ScanFramesCase> {};

TEST_P(ScanFramesToSend, SixDBatchSendsInOrderUnderItsNames) {
    const ScanFramesCase& c = GetParam();
    MSendFrames operation;
    operation.framesToSend.SetValue(c.framesToSend);
    TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
    TkrDataSet batch = Batch(4, true);
    processor.OnScanData(batch);
    EXPECT_EQ(tracker.Ops(), c.ops);
    EXPECT_EQ(TargetsOf(tracker.calls), c.targets);
    EXPECT_EQ(tracker.target, kP1);
    for (const TrackerCall& call : tracker.calls) {
        if (call.op != kStrip) {
            EXPECT_EQ(call.count, 4) << call.op.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    ZeroToSix, ScanFramesToSend,
    ::testing::Values(ScanFramesCase{0, {kScan, kBlast}, {kP1, kP1}},
                      ScanFramesCase{1, {kScan, kBlast}, {kP1, kP1}},
                      ScanFramesCase{2, {kArray, kStrip}, {kPrefixed, kPrefixed}},
                      ScanFramesCase{
                          3, {kScan, kBlast, kArray, kStrip}, {kP1, kP1, kPrefixed, kPrefixed}},
                      ScanFramesCase{4, {kScan, kBlast, kScan, kBlast}, {kP1, kP1, kP1, kP1}},
                      ScanFramesCase{5, {kArray, kScan, kBlast}, {kP1, kP1, kP1}},
                      ScanFramesCase{6,
                                     {kScan, kBlast, kArray, kStrip, kArray, kScan, kBlast},
                                     {kP1, kP1, kPrefixed, kPrefixed, kP1, kP1, kP1}}));

TEST_F(ScanRoad, OffsetNameGetsNoSecondPrefixAndIsStrippedAfterwards) {
    MSendFrames operation;
    operation.framesToSend.SetValue(2);
    tracker.target = QStringLiteral("p7_offset");
    TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
    TkrDataSet batch = Batch(2, true);
    processor.OnScanData(batch);
    ASSERT_EQ(tracker.Ops(), (QStringList{kArray, kStrip}));
    EXPECT_EQ(tracker.calls[0].target, QStringLiteral("p7_offset"));
    EXPECT_EQ(tracker.target, QStringLiteral("p7"));
}

TEST_F(ScanRoad, CloudBatchGoesOutWholeOnTrackersThatAskForIt) {
    MSendCloudPts operation;
    {
        tracker.trackerType = 8;
        TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
        TkrDataSet batch = Batch(3, true);
        processor.OnScanData(batch);
        EXPECT_EQ(tracker.Ops(), (QStringList{QStringLiteral("SendCloudPoints"),
                                              QStringLiteral("SendUpdatePoint")}));
        EXPECT_EQ(tracker.calls[0].count, 3);
        EXPECT_TRUE(batch.IsEmpty());
    }
    tracker.calls.clear();
    tracker.trackerType = 5;
    TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
    TkrDataSet batch = Batch(3, true);
    processor.OnScanData(batch);
    EXPECT_EQ(tracker.Ops(),
              (QStringList{QStringLiteral("SendCloudPoints"), QStringLiteral("SendUpdatePoint"),
                           QStringLiteral("SendFrameUpdate")}));
}

TEST_F(ScanRoad, CrossPointTakesTheProcessorsOffsetsForMinusOne) {
    MSendPoints operation;
    TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
    TkrDataSet batch = Batch(1);
    ASSERT_TRUE(processor.OnCrossPt(*batch.GetAt(0), QStringLiteral("_X"), -1.0, -1.0));
    ASSERT_TRUE(processor.OnCrossPt(*batch.GetAt(0), QStringLiteral("_Y"), 2.0, 3.0));
    ASSERT_EQ(tracker.Ops(),
              (QStringList{QStringLiteral("SendMeasurement"), QStringLiteral("SendMeasurement")}));
    EXPECT_NEAR(tracker.calls[0].planar, 0.75, 1e-6);
    EXPECT_NEAR(tracker.calls[0].radial, 0.125, 1e-6);
    EXPECT_EQ(tracker.calls[0].groupSuffix, QStringLiteral("_X"));
    EXPECT_EQ(tracker.calls[0].rms, -1.0);
    EXPECT_EQ(tracker.calls[1].planar, 2.0f);
    EXPECT_EQ(tracker.calls[1].radial, 3.0f);
    EXPECT_EQ(processor.GetPointsReceived(), 2);
}

TEST_F(ScanRoad, CrossPointOfACloudIsSentAndStillAnswersFalse) {
    MSendCloudPts operation;
    TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
    TkrDataSet batch = Batch(1);
    EXPECT_FALSE(processor.OnCrossPt(*batch.GetAt(0), QString(), -1.0, -1.0));
    EXPECT_EQ(tracker.Ops(),
              (QStringList{QStringLiteral("SendCloudPoints"), QStringLiteral("SendUpdatePoint")}));
}

TEST_F(ScanRoad, UpdateSampleGoesOutWithItsFrameWhen6D) {
    MSendUpdates operation;
    TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
    TkrDataSet batch = Batch(1, true);
    ASSERT_TRUE(processor.SendUpdate(*batch.GetAt(0)));
    ASSERT_EQ(tracker.Ops(), QStringList{QStringLiteral("SendUpdate")});
    EXPECT_TRUE(tracker.calls[0].probing);
    EXPECT_TRUE(tracker.calls[0].blast);
    EXPECT_NEAR(tracker.calls[0].polar.y, -10.0, 1e-9);
}

TEST_F(ScanRoad, PollBatchIsStoredWithTheInstrumentAndKeptWhenNeeded) {
    MPoll operation;
    TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
    TkrDataSet batch = Batch(2);
    processor.OnScanData(batch);
    EXPECT_EQ(tracker.Ops(),
              (QStringList{QStringLiteral("StoreTkrData"), QStringLiteral("BlastPointsUDP")}));
}

TEST(CloudBatchTrait, OnlyTheTwoApiDeviceInterfaceModelsSendTheBatchWhole) {
    for (int type = 0; type < kTrackerTypeCount; ++type)
        EXPECT_EQ(TrackerTraits(type).sendsWholeCloudBatches,
                  type == kTypeApiDeviceOnlyA || type == kTypeApiDeviceOnlyB)
            << type;
}
