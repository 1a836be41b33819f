// An LT tracker through the tracker service's facade: type 0 makes the
// TP-Link driver, which finds the fake controller, activates its weather
// station and measures.
#include "framework/ui/messagebox.h"
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackerwrapper.h"
#include "support/fakeweatherstation.h"
#include "support/kestrane/unitsguard.h"
#include "support/otherthread.h"
#include "support/serialportmap.h"
#include "tpdriverfixture.h"

#include <gtest/gtest.h>

namespace {

constexpr int kThommenPort = 41;

class TPLinkFacadeTest : public TPDriverTest {
protected:
    // The facade's driver, watched by the clock, set to reach the controller
    // on adapter 0 with manual weather values.
    RuvavTPLowLevel* FacadeDriver(TkrUserBox& box) {
        if (!box.SetTrackerType(0))
            return nullptr;
        auto* tp = dynamic_cast<RuvavTPLowLevel*>(box.GetTrackerWrapper()->GetDriver());
        if (!tp)
            return nullptr;
        watched = tp;
        tp->weatherSource = TrackerLowLevel::weatherManual;
        tp->startParams->usePCLana = 1;
        return tp;
    }
};

} // namespace

TEST_F(TPLinkFacadeTest, StartActivatesTheThommenStationOnItsLine) {
    FakeWeatherStation station(
        FakeAnswers::Thommen("BARO 715.3 HUMI 48.0 TEMP1 21.5 TEMP2 21.4 ALTI 550 DEW 9.8 "));
    SerialPortMap ports;
    ports.Map(kThommenPort, station.DevicePath());
    UnitsGuard units;
    MessageBoxScript boxes;
    TkrUserBox box;
    RuvavTPLowLevel* tp = FacadeDriver(box);
    ASSERT_NE(tp, nullptr);
    tp->weatherSource = TrackerLowLevel::weatherInternal;
    tp->weatherStation.portNumber = kThommenPort;
    // The station's answers are read while its line is open and not yet active.
    clock.serialReadRunning = [tp] {
        return tp->weatherStation.serial.connected && !tp->weatherStation.active;
    };
    ASSERT_TRUE(box.StartTracker());
    clock.serialReadRunning = nullptr;
    EXPECT_TRUE(tp->weatherStation.active);
    // Activation, then the reading the refractive indices are set from.
    EXPECT_EQ(station.Commands(), (QList<QByteArray>{"remote", "setunit mmhg", "setunit c",
                                                     "setunit rh", "setunit ft", "readall"}));
    for (const MessageBoxRecord& shown : boxes.Boxes())
        EXPECT_FALSE(shown.text.contains("Thommen")) << shown.text.toStdString();
    // The configuration follows the station.
    const QList<QByteArray> commands = controller.Commands();
    ASSERT_GE(commands.size(), 4);
    EXPECT_EQ(commands[0], TPRecord("C_SETCONFIG").Int(1).Int(102).Double(1.0).Bytes());
    EXPECT_EQ(commands[1], TPRecord("C_SETCONFIG").Int(1).Int(103).Double(1.0).Bytes());
    EXPECT_EQ(commands[2], QByteArray("D_HWCFG", 8));
    EXPECT_EQ(commands[3], QByteArray("T_STATUS", 9));
    EXPECT_TRUE(tp->tpStatus.started);
}

TEST_F(TPLinkFacadeTest, DiscretePointIsMeasuredInInchesAndStopsTheController) {
    UnitsGuard units;
    MessageBoxScript boxes;
    TkrUserBox box;
    ASSERT_TRUE(box.SetTrackerType(0));
    auto* tp = dynamic_cast<RuvavTPLowLevel*>(box.GetTrackerWrapper()->GetDriver());
    ASSERT_NE(tp, nullptr);
    watched = tp;
    tp->weatherSource = TrackerLowLevel::weatherManual;
    tp->startParams->usePCLana = 1;
    ASSERT_TRUE(box.StartTracker());
    EXPECT_TRUE(tp->tpStatus.started);

    QList<FakeTPController::MeasPoint> points;
    for (int i = 0; i < 6; ++i)
        points.append({'0', 0.5, M_PI / 2, 2.0});
    controller.Script("M_START",
                      FakeTPController::Reply::Answer(FakeTPController::MeasPacket(points)));
    TkrProcessEndState endState;
    Vector xyz, dhv, backXyz, backDhv;
    double rms = -1.0, backRms = -1.0;
    int count = 0, backCount = 0;
    EXPECT_TRUE(box.MeasureDiscretePt(endState, xyz, dhv, rms, count, backXyz, backDhv, backRms,
                                      backCount, 5, 100.0, false, false, 0, 1.0e6, false, 3.0,
                                      false, false, 0.0, true));
    EXPECT_NEAR(dhv.x, 2.0 / 0.0254, 1e-6);
    EXPECT_NEAR(dhv.y, 360.0 - 0.5 / kDTR, 1e-6);
    EXPECT_TRUE(Named(controller.Commands(), "M_START")
                    .contains(TPRecord("M_START").Int(10000).Word(1).Bytes()));
}

TEST_F(TPLinkFacadeTest, DistanceScanSpacesItsPointsFromThePreviousScansLastPoint) {
    UnitsGuard units;
    MessageBoxScript boxes;
    TkrUserBox box;
    RuvavTPLowLevel* tp = FacadeDriver(box);
    ASSERT_NE(tp, nullptr);
    ASSERT_TRUE(box.StartTracker());
    constexpr double kSpacing = 0.00381;
    // Straight up, as the controller's vertical 0 is: 2.000 m lies that far
    // from the origin, 2.002 m too near it, 2.005 m far enough again.
    controller.Script(
        "M_START", FakeTPController::Reply::Answer(FakeTPController::MeasPacket(
                       {{'0', 0.0, 0.0, 2.000}, {'0', 0.0, 0.0, 2.002}, {'0', 0.0, 0.0, 2.005}})));
    ASSERT_TRUE(tp->MeasureSpatialScan(kSpacing, 10.0, 0, 0, false));
    EXPECT_EQ(tp->measurementMode, RuvavTPLowLevel::modeDistanceScan);
    ASSERT_TRUE(WaitFor([&] { return tp->dataReady.GetSize() == 2; }));
    EXPECT_NEAR(tp->lastKeptScanPoint.Length(), 2.005, 1e-9);
    const int stopsBefore = int(Named(controller.Commands(), "M_STOP").size());
    EXPECT_TRUE(box.Stop(false));
    EXPECT_TRUE(tp->stopFlag);
    EXPECT_EQ(tp->measurementMode, RuvavTPLowLevel::modeDiscrete);
    ASSERT_TRUE(
        WaitFor([&] { return Named(controller.Commands(), "M_STOP").size() == stopsBefore + 1; }));

    // The next scan measures from 2.005 m: its first packet's point lies too
    // near and adds nothing, which keeps the packet queued behind it.
    tp->ResetMeasurementState();
    controller.Script("M_START", FakeTPController::Reply::None());
    ASSERT_TRUE(tp->MeasureSpatialScan(kSpacing, 10.0, 0, 0, false));
    ASSERT_TRUE(controller.Send(FakeTPController::MeasPacket({{'0', 0.0, 0.0, 2.006}})));
    ASSERT_TRUE(controller.Send(FakeTPController::MeasPacket({{'0', 0.0, 0.0, 2.010}})));
    ASSERT_TRUE(AwaitOtherThread([&] { return tp->measurementQueue.Size() == 2; }));
    ASSERT_TRUE(WaitFor([&] { return tp->dataReady.GetSize() == 1; }));
    EXPECT_NEAR(tp->dataReady.GetAt(0)->dhv.x, 2.010, 1e-9);
    EXPECT_NEAR(tp->lastKeptScanPoint.Length(), 2.010, 1e-9);
    EXPECT_TRUE(box.Stop(false));
}

TEST_F(TPLinkFacadeTest, ASessionLostDuringAPointEndsItsProcessFailed) {
    UnitsGuard units;
    MessageBoxScript boxes;
    TkrUserBox box;
    RuvavTPLowLevel* tp = FacadeDriver(box);
    ASSERT_NE(tp, nullptr);
    ASSERT_TRUE(box.StartTracker());
    // The controller goes as the start of the samples reaches it, as a reboot
    // ends its session.
    controller.Script("M_START", FakeTPController::Reply::Close());
    // Five samples at 100 a second: a stream that stopped would end the
    // point only after its grace, far beyond a lost session's end.
    constexpr quint32 kStreamTimeOutMs = 3000;
    TkrProcessEndState endState;
    Vector xyz, dhv, backXyz, backDhv;
    double rms = -1.0, backRms = -1.0;
    int count = 0, backCount = 0;
    const quint32 start = clock.Now();
    EXPECT_FALSE(box.MeasureDiscretePt(endState, xyz, dhv, rms, count, backXyz, backDhv, backRms,
                                       backCount, 5, 100.0, false, false, 0, 1.0e6, false, 3.0,
                                       false, false, 0.0, true));
    EXPECT_EQ(endState.ProcessEndCode, TkrProcessEndState::EndStateFailed);
    EXPECT_LT(clock.Now() - start, kStreamTimeOutMs);
    EXPECT_TRUE(tp->sessionLost);
    EXPECT_EQ(tp->dataReady.GetSize(), 0);
    EXPECT_EQ(Named(controller.Commands(), "M_START").size(), 1);

    // A later point on the lost session asks the controller nothing and ends
    // failed at once: within the process's own pauses, before any wait for a
    // reply could have run out.
    EXPECT_FALSE(tp->tpStatus.started);
    const int commandsBefore = controller.CommandCount();
    const quint32 later = clock.Now();
    endState = TkrProcessEndState();
    EXPECT_FALSE(box.MeasureDiscretePt(endState, xyz, dhv, rms, count, backXyz, backDhv, backRms,
                                       backCount, 5, 100.0, false, false, 0, 1.0e6, false, 3.0,
                                       false, false, 0.0, true));
    EXPECT_EQ(endState.ProcessEndCode, TkrProcessEndState::EndStateFailed);
    EXPECT_LT(clock.Now() - later, quint32(1000.0 * tp->settings.getStatusTimeOut));
    EXPECT_EQ(controller.CommandCount(), commandsBefore);
    EXPECT_EQ(tp->dataReady.GetSize(), 0);
}
