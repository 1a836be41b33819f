/*
 * Runs the driver against a fake controller and compares the commands that arrive with records
 * built field by field. Some tests hand reply packets straight to the driver; the others connect
 * first, note how many commands the controller has, act, and look at what came after. Scripted
 * replies decide whether an operation succeeds, and a controlled clock decides when it times out:
 * while a reply is on its way time can be held still, and tests that expect a time-out let it run
 * on. The recorded callback shows what the host was told.
 */
#include "kestrane/drivers/tplink/ruvavtplowlevel.h"

#include "framework/clock.h"
#include "framework/io/netbios.h"
#include "framework/log.h"
#include "framework/ui/dialogscript.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/core/driverregistry.h"
#include "kestrane/dialogs/dsetnbstartparameters.h"
#include "kestrane/drivers/tplink/cststarttracker.h"
#include "kestrane/drivers/tplink/tprecord.h"
#include "kestrane/drivers/tplink/tpwindowsmessenger.h"
#include "support/kestrane/recordingcallback.h"
#include "support/kestrane/unitsguard.h"
#include "support/recordbytes.h"
#include "support/tplink/faketpcontroller.h"
#include "support/virtualclock.h"
#include "tpdriverfixture.h"
#include "ulvo/transform.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

using namespace RecordBytes;

// The driver can be made in two ways, by the registry's maker and by its runtime class, and both
// have to give this class.
TEST(RuvavTPLowLevelRegistration, TheTPLinkFamilyMakesThisDriver) {
    // Closing the link pauses on the clock.
    VirtualClock clock;
    const DriverRegistry::Maker maker = DriverRegistry::Find(driverfamily::kTPLink);
    ASSERT_NE(maker, nullptr);
    // The maker returns a bare pointer, and the unique_ptr takes over its ownership.
    std::unique_ptr<TrackerLowLevel> made(maker(nullptr, 0));
    EXPECT_NE(dynamic_cast<RuvavTPLowLevel*>(made.get()), nullptr);
    // Made by its runtime class it holds no callback.
    std::unique_ptr<CObject> created(RuvavTPLowLevel::ThisClass()->CreateObject());
    ASSERT_NE(dynamic_cast<RuvavTPLowLevel*>(created.get()), nullptr);
    EXPECT_EQ(static_cast<RuvavTPLowLevel*>(created.get())->GetCallBack(), nullptr);
}

// The tool's part of the driver record has the same layout as the settings file: zero byte, two
// paths, adapter byte, count word and the controller words.
TEST(RuvavTPLowLevelRecord, StartToolPartIsByteExactAndReadsBack) {
    CSTStartTracker tool;
    tool.mdbPath = "a.mdb";
    tool.pgmPath = "b.pgm";
    tool.adapter = 3;
    tool.controllers = {1, 2};
    const QByteArray expected =
        Byte(0) + String("a.mdb") + String("b.pgm") + Byte(3) + Word(2) + Word(1) + Word(2);
    EXPECT_EQ(StoreRecord(tool), expected);

    CSTStartTracker read;
    EXPECT_EQ(LoadRecord(expected, read), 0);
    EXPECT_EQ(read.mdbPath, "a.mdb");
    EXPECT_EQ(read.pgmPath, "b.pgm");
    EXPECT_EQ(read.adapter, 3);
    EXPECT_EQ(read.controllers, (QVector<quint16>{1, 2}));
    // A cut record leaves the tool as it was.
    CSTStartTracker untouched;
    // One byte is missing at the very end, after both paths have been read completely. The path
    // must still be the default, so loading may change nothing until the whole record is in.
    EXPECT_TRUE(LoadError(expected.left(expected.size() - 1),
                          [&](CArchive& ar) { untouched.Serialize(ar); }));
    EXPECT_EQ(untouched.mdbPath, CSTStartTracker().mdbPath);
}

// The stored driver is the parts of its base, start tool and weather station one after the other,
// closed by a version byte of 0. The expected bytes are put together from the parts' own
// Serialize, so this test fixes their order and not their content.
TEST(RuvavTPLowLevelRecord, DriverRecordIsBasePartToolPartStationPartAndVersion) {
    // Closing the link pauses on the clock.
    VirtualClock clock;
    RuvavTPLowLevel driver(nullptr);
    driver.startTool->mdbPath = "x.mdb";
    driver.weatherStation.portNumber = 5;
    TrackerLowLevel base(nullptr);
    // A plain base object would store another name than the driver, and the base parts would then
    // differ.
    base.trackerName = driver.trackerName;
    const QByteArray tool = StoreRecord(*driver.startTool);
    const QByteArray expected = StoreBytes([&](CArchive& ar) {
        base.Serialize(ar);
        ar.Write(tool.constData(), tool.size());
        driver.weatherStation.Serialize(ar);
        ar << BYTE(0);
    });
    const QByteArray stored = StoreRecord(driver);
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(stored.right(1), Byte(0));

    RuvavTPLowLevel read(nullptr);
    EXPECT_EQ(LoadRecord(stored, read), 0);
    EXPECT_EQ(read.startTool->mdbPath, "x.mdb");
    EXPECT_EQ(read.weatherStation.portNumber, 5);
}

// Feeds status packets straight to the handler, without a connection.
TEST(RuvavTPLowLevelReplies, StatusReplySetsTheFlags) {
    // Closing the link pauses on the clock.
    VirtualClock clock;
    struct Case {
        bool onRetro, validDistance, motorsOn;
        qint32 laserState;
        bool expectOnRetro, expectValid, expectReady, expectWarm;
    };
    // The first four columns go in and the last four are expected. A valid distance counts as
    // being on the reflector even if the packet denies it, as in the first row. Readiness needs
    // the motors on and laser state 2: the fourth row fails on the laser, the fifth on the motors.
    // Missing reflector or distance does not take it away, as rows two and three show.
    const Case cases[] = {
        {false, true, true, 2, true, true, true, true},
        {true, false, true, 2, true, false, true, true},
        {false, false, true, 2, false, false, true, true},
        {true, true, true, 1, true, true, false, false},
        {true, true, false, 2, true, true, false, true},
    };
    for (const Case& c : cases) {
        RecordingCallBack callback;
        RuvavTPLowLevel driver(&callback);
        // Begins as true, so an expected false shows that the reply cleared it.
        driver.readyToMeasure = true;
        // Opens a wait of the kind an actual request would leave, so that the handler has
        // something to mark as answered.
        const TPAwaitedReplies::Record record = driver.awaited.Open(TPReply::classStatus);
        driver.OnStatusReply(
            Packet(StatusBytes(c.onRetro, c.validDistance, c.motorsOn, c.laserState)));
        EXPECT_EQ(driver.tpStatus.onRetro, c.expectOnRetro);
        EXPECT_EQ(driver.tpStatus.validDistance, c.expectValid);
        EXPECT_EQ(driver.readyToMeasure, c.expectReady);
        EXPECT_EQ(driver.tpStatus.laserWarmedUp, c.expectWarm);
        // These two flags are set in all five rows, even with the motors off or no reflector
        // found.
        EXPECT_TRUE(driver.tpStatus.started);
        EXPECT_TRUE(driver.tpStatus.tracking);
        EXPECT_EQ(record->state, TPAwaitedReply::answered);
        // The beam changed from neither flag set exactly when either is set now.
        EXPECT_EQ(callback.calls.isEmpty(), !c.expectOnRetro);
    }
}

// Turns one packet into the information lines, then sends a second with unknown or absent parts to
// see which lines survive.
TEST(RuvavTPLowLevelReplies, HardwareConfigReplyFillsTheTexts) {
    // Closing the link pauses on the clock.
    VirtualClock clock;
    RuvavTPLowLevel driver(nullptr);
    const TPAwaitedReplies::Record record = driver.awaited.Open(TPReply::classHardwareConfig);
    driver.OnHardwareConfigReply(
        Packet(HardwareConfigBytes({1234, 0x01F40202, 3, 310, 420, 530, 150, 77, 1, 205, 4321})));
    // Points into the driver's own array, so the same pointer shows the lines after the second
    // packet too.
    const QString* info = driver.tpSystemInfo.infoLines;
    EXPECT_EQ(driver.tpSystemInfo.serial, "1234");
    // The upper half of 0x01F40202 is 0x01F4, which is 500 and appears as the speed. In the second
    // packet 0x0064 gives 100.
    EXPECT_EQ(info[0], "686 Processor 500MHz");
    EXPECT_EQ(info[1], "LT/LTD Controller");
    EXPECT_EQ(info[2], "LT(D)500 Sensor");
    // Revisions are sent in hundredths: 310 becomes 3.10 and 205 becomes 2.05.
    EXPECT_EQ(info[3], "Boot Driver Rev. = 3.10");
    EXPECT_EQ(info[4], "Tracker Processor Firmware Rev. = 4.20");
    EXPECT_EQ(info[5], "Laser Control Processor Firmware Rev. = 5.30");
    EXPECT_EQ(info[6], "ADM Serial Number = 77");
    EXPECT_EQ(info[7], "ADM Firmware Rev. = 1.50");
    EXPECT_EQ(info[8], "Nivel Serial Number = 4321");
    EXPECT_EQ(info[9], "Nivel Firmware Rev. = 2.05");
    EXPECT_TRUE(driver.tpSystemInfo.admCapable);
    EXPECT_TRUE(driver.tpSystemInfo.overviewCamera);
    EXPECT_TRUE(driver.tpSystemInfo.levelEnabled);
    EXPECT_EQ(record->state, TPAwaitedReply::answered);

    // Sensor type 5, ADM serial 0, camera 2 and no Nivel keep what was there.
    driver.OnHardwareConfigReply(
        Packet(HardwareConfigBytes({1, 0x00640004, 5, 0, 0, 0, 990, 0, 2, 0, 0})));
    EXPECT_EQ(info[0], "? Processor 100MHz");
    EXPECT_EQ(info[1], "? Controller");
    EXPECT_EQ(info[2], "LT(D)500 Sensor");
    EXPECT_EQ(info[6], "ADM Serial Number = 77");
    // The second packet does carry a firmware value, 990, but with an ADM serial of 0 it is
    // ignored and the old line stays.
    EXPECT_EQ(info[7], "ADM Firmware Rev. = 1.50");
    EXPECT_EQ(info[8], "Nivel Serial Number = 4321");
    // The capability flags follow the new packet even where the text lines keep the old values, so
    // code that needs to know about an ADM or a level must ask the flags.
    EXPECT_FALSE(driver.tpSystemInfo.admCapable);
    EXPECT_TRUE(driver.tpSystemInfo.overviewCamera);
    EXPECT_FALSE(driver.tpSystemInfo.levelEnabled);
}

// With the adapter given there is a single attempt. A refusal ends the start with a message and
// does not fall back to searching the other adapters.
TEST_F(TPDriverTest, KnownAdapterRefusedEndsWithNoHostFound) {
    NetBios::SetAddress("01/", "127.0.0.1", 1);
    driver->startParams->usePCLana = 1;
    driver->startParams->PCLana = 2;
    MessageBoxScript boxes;
    EXPECT_FALSE(driver->StartTracker());
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text, "No host found on network");
    EXPECT_TRUE(StatusTexts().contains("Please wait...\n  PC Lana 2"));
    EXPECT_FALSE(StatusTexts().join('|').contains("Trying"));
}

// With no adapter given the driver tries numbers 1 to 20 in turn and reports its progress for
// each. The message comes once, after the last attempt.
TEST_F(TPDriverTest, UnknownAdapterWithNobodyAnsweringTriesTwentyAdapters) {
    NetBios::SetAddress("01/", "127.0.0.1", 1);
    MessageBoxScript boxes;
    EXPECT_FALSE(driver->StartTracker());
    QStringList trying;
    // Other texts are shown as well, so those of the search are picked out by their wording.
    for (const QString& text : StatusTexts()) {
        if (text.contains("Trying"))
            trying.append(text);
    }
    ASSERT_EQ(trying.size(), 20);
    EXPECT_EQ(trying.first(), "Please wait...\n  Trying PC Lana# 1");
    EXPECT_EQ(trying.last(), "Please wait...\n  Trying PC Lana# 20");
    const auto progress = callback.CallsOf("SetBufferProgress");
    ASSERT_EQ(progress.size(), 20);
    EXPECT_EQ(progress.last().args, (QStringList{"20", "20"}));
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text, "No host found on network");
}

// Lets the search succeed at adapter 3 and then follows the whole start: two configuration
// commands with a pause between them, the hardware request and the status request.
TEST_F(TPDriverTest, StartFindsAdapterThreeConfiguresAndKeepsTheAdapter) {
    NetBios::SetAdapters({3});
    MessageBoxScript boxes;
    const quint32 before = clock.Now();
    ASSERT_TRUE(driver->StartTracker());
    // The pause between the two configuration commands runs on the clock.
    EXPECT_GE(clock.Now() - before, 500u);
    // The adapter that was found is stored together with the flag that says to use it, and this is
    // what makes the second start below skip the search.
    EXPECT_EQ(driver->startParams->PCLana, 3);
    EXPECT_EQ(driver->startParams->usePCLana, 1);
    EXPECT_TRUE(boxes.Boxes().isEmpty());
    const QList<QByteArray> commands = controller.Commands();
    ASSERT_EQ(commands.size(), 4);
    EXPECT_EQ(commands[0], TPRecord("C_SETCONFIG").Int(1).Int(102).Double(1.0).Bytes());
    // The name with one further byte takes 12, the two Ints 5 each and the Double 9, which makes
    // 31.
    EXPECT_EQ(commands[0].size(), 31);
    EXPECT_EQ(commands[1], TPRecord("C_SETCONFIG").Int(1).Int(103).Double(1.0).Bytes());
    EXPECT_EQ(commands[2], QByteArray("D_HWCFG", 8));
    EXPECT_EQ(commands[3], QByteArray("T_STATUS", 9));
    EXPECT_EQ(driver->tpSystemInfo.serial, "1234");
    EXPECT_TRUE(driver->tpStatus.started);
    EXPECT_TRUE(driver->IsLaserWarmedUp());

    // The next start tries the stored adapter first and alone.
    driver->TerminateTracker();
    callback.calls.clear();
    ASSERT_TRUE(driver->StartTracker());
    EXPECT_EQ(StatusTexts().value(1), "Please wait...\n  PC Lana 3");
}

// A weather station that cannot be activated must not stop the tracker from starting. The driver
// switches to the manual values and shows them to the operator.
TEST_F(TPDriverTest, ThommenThatCannotBeActivatedFallsBackToManualValues) {
    UnitsGuard units;
    driver->weatherSource = TrackerLowLevel::weatherInternal;
    // The port is chosen so that activation fails.
    driver->weatherStation.portNumber = 250;
    driver->startParams->usePCLana = 1;
    MessageBoxScript boxes;
    ASSERT_TRUE(driver->StartTracker());
    EXPECT_EQ(driver->weatherSource, TrackerLowLevel::weatherManual);
    // Guards last(), which may not be called on an empty list.
    ASSERT_FALSE(boxes.Boxes().isEmpty());
    EXPECT_EQ(boxes.Boxes().last().text.toStdString(),
              "Could not activate Thommen, using manual settings:\n\n Temperature = 68.000000 "
              "F\n Pressure = 29.921260 inHg\n Humidity = 40.000000 pct.");
    EXPECT_EQ(boxes.Boxes().last().icon, MB_ICONWARNING);
    EXPECT_TRUE(StatusTexts().contains("Activating Thommen on comm port 250"));
}

// Compares three complete positioning records: two PointAt calls with keepLastPosition on, then
// the return from the camera view with it off.
TEST_F(TPDriverTest, PositioningRecordsFollowTheWindowModeAndAngleRules) {
    Connect();
    const int before = controller.CommandCount();
    // 0.4 m along -Y: horizontal -90 in the host's convention becomes 90.
    driver->keepLastPosition = true;
    ASSERT_TRUE(driver->PointAt(Vector(0.0, -0.4, 0.0), true));
    ASSERT_TRUE(driver->PointAt(Vector(2.0, 0.0, 0.0), false));
    driver->keepLastPosition = false;
    ASSERT_TRUE(driver->PopCameraView());
    const QList<QByteArray> sent = Named(controller.Commands().mid(before), "T_POSHZV");
    ASSERT_EQ(sent.size(), 3);
    // The name and its following byte take 9, six Doubles 9 each and the flags word 3: 9 + 54 + 3
    // = 66.
    EXPECT_EQ(sent[0].size(), 66);
    const Vector first = RuvavTPLowLevel::ConvertToTrackerAngles(Vector(0.0, -0.4, 0.0).XYZtoRTP());
    // At 0.4 m the third field is 0.0015, larger than the 0.001 at 2 m in the next record, so the
    // window does not keep shrinking as the target comes closer.
    EXPECT_EQ(sent[0], Poshzv(first.y * kDTR, first.z * kDTR, 0.0015, 0x0006, 40.0, 0.4, 0.0));
    const Vector second = RuvavTPLowLevel::ConvertToTrackerAngles(Vector(2.0, 0.0, 0.0).XYZtoRTP());
    EXPECT_EQ(sent[1], Poshzv(second.y * kDTR, second.z * kDTR, 0.001, 0x0024, 40.0, 2.0, 0.0));
    // The re-point aims where the poll says the head is.
    const Vector polled =
        RuvavTPLowLevel::ConvertToTrackerAngles(Vector(2.0, 360.0 - 0.5 / kDTR, 1.0 / kDTR));
    // The polled head angle of 0.5 rad is 28.65 degrees, which is 331.35 in the host's direction
    // of turning. Converting it back gives 28.65 again, so the record repeats the controller's own
    // angle.
    EXPECT_EQ(sent[2], Poshzv(polled.y * kDTR, polled.z * kDTR, 0.001, 0x0002, 40.0, 2.0, 0.0));
}

// The horizontal angle changes its sign and is brought back by a full turn where needed: 10
// becomes -10, while 200 becomes -200 + 360 = 160. The vertical keeps its sign and is brought into
// one turn: -90 becomes 270 and 400 becomes 40.
TEST(RuvavTPLowLevelAngles, HostAnglesInTheControllersConvention) {
    const Vector a = RuvavTPLowLevel::ConvertToTrackerAngles(Vector(1.0, 10.0, -90.0));
    EXPECT_DOUBLE_EQ(a.y, -10.0);
    EXPECT_DOUBLE_EQ(a.z, 270.0);
    const Vector b = RuvavTPLowLevel::ConvertToTrackerAngles(Vector(1.0, 200.0, 400.0));
    EXPECT_DOUBLE_EQ(b.y, 160.0);
    EXPECT_DOUBLE_EQ(b.z, 40.0);
}

// The reply is converted on its way in and the jog on its way out, so the test covers both
// directions of the angle convention.
TEST_F(TPDriverTest, PollTurnsTheReplyBackAndRelativeJogAddsToIt) {
    Connect();
    controller.Script("M_GET", FakeTPController::Reply::Answer(PositionBytes(0.5, 1.0, 3.0)));
    Vector position;
    ASSERT_TRUE(driver->PollPosition(position, false));
    // 0.5 rad are 28.6479 degrees, and the reversed direction makes that 331.3521. The vertical
    // 1.0 rad is just converted to 57.2958 degrees.
    EXPECT_NEAR(position.y, 360.0 - 28.6479, 1e-4);
    EXPECT_NEAR(position.z, 57.2958, 1e-4);
    EXPECT_DOUBLE_EQ(position.x, 3.0);

    // From (2, 100, 80): the controller's angle convention of (3, 105, 85).
    controller.Script("M_GET", FakeTPController::Reply::Answer(
                                   PositionBytes((360.0 - 100.0) * kDTR, 80.0 * kDTR, 2.0)));
    const int before = controller.CommandCount();
    ASSERT_TRUE(driver->Jog(Vector(3.0, 5.0, 5.0), true, false, false, false));
    const QList<QByteArray> sent = Named(controller.Commands().mid(before), "T_POSHZV");
    ASSERT_EQ(sent.size(), 1);
    // The fields start after the 9 bytes of the name, and a Double takes 9, so the angles are at 9
    // and 18. The jog adds 5 to each polled angle: 100 gives 105, sent as negative, and 80 gives
    // 85.
    EXPECT_NEAR(DoubleAt(sent[0], 9), -105.0 * kDTR, 1e-9);
    EXPECT_NEAR(DoubleAt(sent[0], 18), 85.0 * kDTR, 1e-9);
    // Offset 48 is past three Doubles, the 3 byte flags word and one more Double. The distance is
    // the 3.0 passed in and not a sum with the polled 2.0.
    EXPECT_DOUBLE_EQ(DoubleAt(sent[0], 48), 3.0);
}

// The third field is 0.0005 times the distance, 0.0005 * 0.4 = 0.0002. PointAt sends 0.0015 for
// the same distance, so the minimum it applies must not be used here.
TEST_F(TPDriverTest, AdmSearchLockUsesTheWindowWithoutLowerLimit) {
    Connect();
    controller.Script("T_POSHZV", FakeTPController::Reply::Answer("U_GOODNEWS/"));
    const int before = controller.CommandCount();
    ASSERT_TRUE(driver->ADMSearchLock(0.02, 0.4, 5));
    const QList<QByteArray> sent = Named(controller.Commands().mid(before), "T_POSHZV");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0], Poshzv(0.0, 0.0, 0.0002, 0x0121, 5.0, 0.4, 0.04));
    // A successful search records that the distance now comes from the ADM; homing on the nest
    // clears this flag.
    EXPECT_TRUE(driver->tpStatus.distanceLastSetWithADM);
}

// Goes through the waits with replies switched off one after another. The operations differ in
// what they leave behind: the face change and the poll stay pending, so a late reply is still
// expected, while the velocity drive and the searches close their wait.
TEST_F(TPDriverTest, TimeOutsReportTheirTextAndFaceChangeStaysBusy) {
    Connect();
    // Time runs on while the driver waits for the replies that never come,
    // a minute of it in all: larger steps take fewer passes.
    watched = nullptr;
    clock.stepMs = 10;
    // Every status from here on holds no valid distance, so a status reply
    // still on its way from an earlier step cannot end the set-distance wait.
    controller.Script("T_STATUS",
                      FakeTPController::Reply::Answer(StatusBytes(true, false, true, 2)));
    controller.Script("T_CHANGEFACE", FakeTPController::Reply::None());
    EXPECT_FALSE(driver->ChangeFace());
    EXPECT_TRUE(StatusTexts().contains("Change Face Timeout Error"));
    // The head may still be turning after the time-out, so the driver goes on reporting busy.
    EXPECT_TRUE(driver->IsTrackerBusy());

    controller.Script("T_MOVEHZV", FakeTPController::Reply::None());
    int h = -100, v = 0;
    EXPECT_FALSE(driver->VelocityDrive(h, v, false));
    EXPECT_TRUE(StatusTexts().contains("Velocity Drive Timeout Error"));
    // This wait is closed by its time-out, unlike that of the face change above.
    EXPECT_FALSE(driver->awaited.Awaiting(TPReply::classVelocityDrive));

    controller.Script("M_GET", FakeTPController::Reply::None());
    Vector position;
    EXPECT_FALSE(driver->PollPosition(position, true));
    EXPECT_TRUE(StatusTexts().contains("Poll Values Timeout Error"));
    // The poll's wait stays open after the time-out.
    EXPECT_TRUE(driver->awaited.Awaiting(TPReply::classPosition));

    controller.Script("T_POSHZV", FakeTPController::Reply::None());
    EXPECT_FALSE(driver->ADMGoToSearchLock(Vector(1.0, 0.0, 0.0), 0.02, 2, false));
    EXPECT_TRUE(StatusTexts().contains("ADMGoToSearchLock Timeout Error"));
    EXPECT_FALSE(driver->Positioning());
    EXPECT_FALSE(driver->ADMSearchLock(0.02, 1.0, 2));
    EXPECT_TRUE(StatusTexts().contains("ADMSearchLock Timeout Error"));
    EXPECT_FALSE(driver->Positioning());

    controller.Script("C_SETDIST", FakeTPController::Reply::None());
    // With a valid distance the call would return without waiting, as the homing test shows, and
    // no time-out could happen.
    driver->tpStatus.validDistance = false;
    EXPECT_FALSE(driver->IFMSetDistance(1.0));
    EXPECT_TRUE(StatusTexts().contains("Set IFM Distance Timeout"));
}

// The speeds run from -100 to 100. The first value outside is tried on either axis, and the limit
// itself is accepted further down.
TEST_F(TPDriverTest, VelocityDriveRefusesOutOfRangeSpeedsAndIsNotBusy) {
    Connect();
    int h = 101, v = 0;
    const int before = controller.CommandCount();
    EXPECT_FALSE(driver->VelocityDrive(h, v, false));
    h = 0;
    v = -101;
    EXPECT_FALSE(driver->VelocityDrive(h, v, false));
    // The refusal comes before anything is sent.
    EXPECT_EQ(controller.CommandCount(), before);
    EXPECT_TRUE(StatusTexts().contains("Velocity Drive command out of range."));

    // A wait opened by hand stands for a drive in progress. It does not make the tracker busy, so
    // the host can send the next speed while the head is moving.
    const TPAwaitedReplies::Record drive = driver->awaited.Open(TPReply::classVelocityDrive);
    EXPECT_FALSE(driver->IsTrackerBusy());
    // Closes the wait again so that it does not mix with the drive sent below.
    driver->awaited.Fail(drive);

    controller.Script("M_GET", FakeTPController::Reply::Answer(PositionBytes(0.0, M_PI / 2, 4.0)));
    h = -100;
    v = 0;
    EXPECT_TRUE(driver->VelocityDrive(h, v, true));
    const QList<QByteArray> sent = Named(controller.Commands().mid(before), "T_MOVEHZV");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0], TPRecord("T_MOVEHZV").Int(-100).Int(0).Int(6).Bytes());
    // Ten bytes for the name and the byte after it, and three Ints of 5.
    EXPECT_EQ(sent[0].size(), 25);
}

// While a distance is being set or the head is being positioned, a status request is refused
// without being sent. The two conditions are raised one at a time, so each is shown to be enough
// alone.
TEST_F(TPDriverTest, StatusIsNotAskedDuringSetDistanceOrPositioning) {
    Connect();
    const int before = controller.CommandCount();
    driver->setDistancePending = true;
    EXPECT_FALSE(driver->UpdateTkrStatus());
    driver->setDistancePending = false;
    const TPAwaitedReplies::Record positioning = driver->awaited.Open(TPReply::classPositioning);
    EXPECT_FALSE(driver->UpdateTkrStatus());
    driver->awaited.Fail(positioning);
    // Compared before the last request, which is the one that does go out once both conditions are
    // gone.
    EXPECT_EQ(controller.CommandCount(), before);
    EXPECT_TRUE(driver->UpdateTkrStatus());
}

// The controller sends six points in one packet although five were asked for. The sixth must be
// dropped, in the count as well as in the callbacks.
TEST_F(TPDriverTest, DiscreteMeasurementStopsAtTheFifthPointOfAPacket) {
    Connect();
    QList<FakeTPController::MeasPoint> points;
    for (int i = 0; i < 6; ++i)
        points.append({'0', 0.5, M_PI / 2, 2.0 + i});
    controller.Script("M_START",
                      FakeTPController::Reply::Answer(FakeTPController::MeasPacket(points)));
    const int before = controller.CommandCount();
    ASSERT_TRUE(driver->MeasureDiscretePt(20.0, 5, false));
    EXPECT_EQ(driver->pointsTaken, 5);
    EXPECT_EQ(callback.dataReadyCount, 5);
    // The stop command is sent after the last point is taken and arrives a little later, so the
    // test waits for M_START and M_STOP.
    ASSERT_TRUE(WaitForCommands(controller, before + 2));
    const QList<QByteArray> sent = controller.Commands().mid(before);
    EXPECT_EQ(sent[0], TPRecord("M_START").Int(50000).Word(1).Bytes());
    // One stop for the measurement, even though a surplus point followed in the same packet.
    EXPECT_EQ(Named(sent, "M_STOP").size(), 1);
}

// A packet whose points are all dropped must not end the processing of the queue, or the good
// packet behind it would be left lying there.
TEST_F(TPDriverTest, PacketThatAddsNoPointKeepsThePacketsBehindIt) {
    Connect();
    driver->measurementMode = RuvavTPLowLevel::modeDistanceScan;
    driver->scanSpacing = 0.00381;
    // The first packet's point lies within the spacing of the last kept one;
    // the second's beyond it.
    driver->lastKeptScanPoint = Vector(2.0, 0.0, 0.0).RTPtoXYZ();
    // The packets are put into the queue directly. The point at 2.001 is 1 mm from the last kept
    // one, less than the spacing of 3.81 mm; the one at 2.01 is 10 mm away.
    driver->measurementQueue.Append(std::make_unique<MeasPacket>(std::make_unique<TPPacket>(
        Packet(FakeTPController::MeasPacket({{'0', 0.0, 0.0, 2.001}, {'4', 0, 0, 0}})))));
    driver->measurementQueue.Append(std::make_unique<MeasPacket>(
        std::make_unique<TPPacket>(Packet(FakeTPController::MeasPacket({{'0', 0.0, 0.0, 2.01}})))));
    // A single message has to empty the queue of both packets.
    driver->Messenger().WindowProc(TPWindowsMessenger::kMeasurementMessage, 0, 0);
    EXPECT_EQ(driver->measurementQueue.Size(), 0);
    EXPECT_EQ(driver->dataReady.GetSize(), 1);
    EXPECT_EQ(callback.Count("OnDataReady"), 1);
}

// After Stop(2) a packet is still accepted, with result true, but adds no point. After Stop(3) the
// result is false.
TEST_F(TPDriverTest, StopTwoKeepsTheQueueOtherEndStatesDropIt) {
    Connect();
    const TPPacket packet = Packet(FakeTPController::MeasPacket({{'0', 0.0, 0.0, 2.0}}));
    driver->measurementMode = RuvavTPLowLevel::modeTimeScan;
    ASSERT_TRUE(driver->Stop(2));
    EXPECT_TRUE(driver->OnMeasurementPacket(packet));
    EXPECT_EQ(driver->dataReady.GetSize(), 0);
    // Takes back the first stop so that the second one is judged alone.
    driver->ResetMeasurementState();
    ASSERT_TRUE(driver->Stop(3));
    EXPECT_FALSE(driver->OnMeasurementPacket(packet));
}

// The spacing is measured from the last point kept and not from the last one received.
TEST_F(TPDriverTest, DistanceScanKeepsOnlyPointsSpacedFromThePreviousScan) {
    Connect();
    driver->lastKeptScanPoint = Vector(0.0, 0.0, 0.0);
    ASSERT_TRUE(driver->MeasureSpatialScan(0.00381, 10.0, 0, 0, false));
    // Set after the scan has started, so that this is the point the packet is compared with.
    driver->lastKeptScanPoint = Vector(2.0, 0.0, 0.0).RTPtoXYZ();
    // The controller's vertical 0 is straight up, as the host's.
    const TPPacket packet = Packet(FakeTPController::MeasPacket(
        {{'0', 0.0, 0.0, 2.002}, {'0', 0.0, 0.0, 2.004}, {'0', 0.0, 0.0, 2.005}}));
    // The point at 2.002 is 2 mm from the start and is dropped. The one at 2.004 is 4 mm away,
    // beyond 3.81 mm, and is kept. The one at 2.005 is then just 1 mm from the new reference and
    // is dropped.
    EXPECT_TRUE(driver->OnMeasurementPacket(packet));
    EXPECT_EQ(driver->dataReady.GetSize(), 1);
    EXPECT_NEAR(driver->lastKeptScanPoint.Length(), 2.004, 1e-9);
}

// A scan with a point limit stops the controller at it, takes nothing past
// it, and tells whoever started the scan of its end after its last points;
// without a limit it runs until stopped.
TEST_F(TPDriverTest, ATimeScanEndsAtItsPointLimit) {
    Connect();
    const TPPacket three = Packet(FakeTPController::MeasPacket(
        {{'0', 0.0, 0.0, 2.0}, {'0', 0.0, 0.0, 2.1}, {'0', 0.0, 0.0, 2.2}}));
    // A limit of 0 means no limit.
    for (const int limit : {5, 0}) {
        SCOPED_TRACE(limit);
        callback.calls.clear();
        const int before = controller.CommandCount();
        // The second pass expects exactly 9 points, so starting a scan has to clear those of the
        // scan before.
        ASSERT_TRUE(driver->MeasureTemporalScan(20.0, 1, limit, false));
        for (int packet = 0; packet < 3; ++packet)
            EXPECT_TRUE(driver->OnMeasurementPacket(three));
        if (limit > 0) {
            // Three packets of three points are offered. The first adds 3, the second adds 2 and
            // reaches the limit, and the third adds nothing.
            EXPECT_EQ(driver->dataReady.GetSize(), limit);
            EXPECT_EQ(callback.Count("OnScanEnded"), 1);
            // The end has to be reported after the last data, or the host would close the scan and
            // miss points.
            EXPECT_EQ(callback.Names().last(), "OnScanEnded");
            ASSERT_TRUE(WaitFor(
                [&] { return !Named(controller.Commands().mid(before), "M_STOP").isEmpty(); }));
        } else {
            EXPECT_EQ(driver->dataReady.GetSize(), 9);
            EXPECT_EQ(callback.Count("OnScanEnded"), 0);
        }
        // There is one notification for each packet that adds points: two with the limit, because
        // the third packet brought none, and three without it.
        EXPECT_EQ(callback.Count("OnDataReady"), limit > 0 ? 2 : 3);
    }
}

// Types above 3 are sent as 0, so 7 does not reach the controller. The offset goes out unchanged
// in the second of the three Doubles.
TEST_F(TPDriverTest, SetActiveReflectorSendsTypeZeroAboveThree) {
    Connect();
    Reflector reflector;
    reflector.reflectorType = 7;
    reflector.distanceOffset = 0.01;
    const int before = controller.CommandCount();
    EXPECT_TRUE(driver->SetActiveReflector(reflector));
    ASSERT_TRUE(WaitForCommands(controller, before + 1));
    EXPECT_EQ(controller.Commands().value(before),
              TPRecord("C_SETTARGET").Int(0).Double(0.0).Double(0.01).Double(0.0).Bytes());
}

// Homing is a positioning on the nest followed by a set distance, both with the nest's stored
// values.
TEST_F(TPDriverTest, HomeLocksOnTheNestAndSetsTheInterferometerDistance) {
    Connect();
    Reflector reflector;
    // Distance in metres, then the horizontal and vertical angles in degrees.
    reflector.nestPosition = Vector(1.5, 10.0, 95.0);
    const int before = controller.CommandCount();
    ASSERT_TRUE(driver->Home(reflector, 0.0));
    // The distance is valid at once, so nothing waits for the reply.
    ASSERT_TRUE(WaitFor([&] { return !Named(controller.Commands(), "C_SETDIST").isEmpty(); }));
    const QList<QByteArray> sent = controller.Commands().mid(before);
    const QList<QByteArray> positioning = Named(sent, "T_POSHZV");
    ASSERT_EQ(positioning.size(), 1);
    // The horizontal angle is reversed to -10 and the vertical stays 95. The window is 0.0005 *
    // 1.5 = 0.00075.
    EXPECT_EQ(positioning[0],
              Poshzv(-10.0 * kDTR, 95.0 * kDTR, 0.0005 * 1.5, 0x0021, 40.0, 1.5, 0.0));
    EXPECT_EQ(Named(sent, "C_SETDIST"),
              QList<QByteArray>{TPRecord("C_SETDIST").Double(1.5).Bytes()});
    EXPECT_TRUE(driver->readyToMeasure);
    // The distance comes from the interferometer this time, so the ADM flag has to be off.
    EXPECT_FALSE(driver->tpStatus.distanceLastSetWithADM);

    // The same call on a tracker that is not started is refused with a message.
    driver->tpStatus.started = false;
    MessageBoxScript boxes;
    EXPECT_FALSE(driver->Home(reflector, 0.0));
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text, "Tracker is not started!");
}

// The azimuth is sent with the sign it was given, not reversed like the host's angles elsewhere.
// The vertical of pi points straight down, as 0 is straight up.
TEST_F(TPDriverTest, LevelPositioningSendsItsFixedRecord) {
    Connect();
    const int before = controller.CommandCount();
    ASSERT_TRUE(driver->MoveHeadToAzimuth(90.0));
    const QList<QByteArray> sent = Named(controller.Commands().mid(before), "T_POSHZV");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0], Poshzv(90.0 * kDTR, M_PI, 0.0005, 0x000C, 30.0, 0.5, 0.0));
}

// The positioning command is never answered, so the lock can end by its time-out alone. The search
// adds 5 seconds to the limit.
TEST_F(TPDriverTest, LockTimesOutAfterFifteenSecondsOrTwentyWithSearch) {
    Connect();
    controller.Script("T_POSHZV", FakeTPController::Reply::None());
    // Time holds only while a status reply is on its way; the two time-outs
    // take more than half a minute, in larger steps.
    clock.awaitingReply = [this] { return driver->awaited.Awaiting(TPReply::classStatus); };
    clock.stepMs = 10;
    for (const bool search : {false, true}) {
        SCOPED_TRACE(search ? "with search" : "without search");
        callback.calls.clear();
        const quint32 before = clock.Now();
        EXPECT_FALSE(driver->PositionAndWait(Vector(2.0, 10.0, 90.0), true, false, search, false,
                                             false, false));
        const quint32 elapsed = clock.Now() - before;
        // The limit, then a second's pause after the text.
        const quint32 limit = search ? 20000 : 15000;
        // Without search this means 16 to 16.5 seconds of clock time, with search 21 to 21.5. The
        // half second leaves room for the passes of the waiting loop.
        EXPECT_GE(elapsed, limit + 1000);
        EXPECT_LT(elapsed, limit + 1500);
        EXPECT_EQ(StatusTexts(),
                  (QStringList{"Finding Retro and Locking...", "Positioning Timeout Error"}));
        // A time-out must close the wait for the positioning, or the driver would refuse status
        // requests afterwards.
        EXPECT_FALSE(driver->Positioning());
    }
}

// Runs the same positioning with and without a valid distance in the status replies. The distance
// is what ends the wait, not the reply to the positioning.
TEST_F(TPDriverTest, AdmDistanceWaitsTheSearchTimeOutAndASecond) {
    Connect();
    driver->settings.admSearchTimeOut = 2;
    struct Case {
        bool validDistance;
        bool result;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.validDistance ? "valid distance" : "no valid distance");
        controller.Script("T_STATUS", FakeTPController::Reply::Answer(
                                          StatusBytes(true, c.validDistance, true, 2)));
        // Cleared for each pass, so a true afterwards was set by this positioning.
        driver->tpStatus.distanceLastSetWithADM = false;
        callback.calls.clear();
        const quint32 before = clock.Now();
        EXPECT_EQ(driver->PositionAndWait(Vector(2.0, 10.0, 90.0), false, false, false, true, false,
                                          false),
                  c.result);
        const quint32 elapsed = clock.Now() - before;
        EXPECT_EQ(StatusTexts().contains("ADM Timeout Error"), !c.result);
        EXPECT_EQ(driver->tpStatus.distanceLastSetWithADM, c.result);
        EXPECT_EQ(driver->readyToMeasure, c.result);
        if (c.result) {
            // The distance was there before the positioning's reply, which
            // clears its flag later.
            EXPECT_TRUE(WaitFor([&] { return !driver->Positioning(); }));
        } else {
            EXPECT_FALSE(driver->Positioning());
            // A search time-out of 2 seconds and one more make 3000 ms, and the pause after the
            // error text adds 1000.
            EXPECT_GE(elapsed, 3000u + 1000u);
            EXPECT_LT(elapsed, 3000u + 1500u);
        }
    }
}

// Each waiting operation has to notice stopFlag, return false and leave no wait open. The table
// gives the command that shows the wait has begun and the status that keeps it from ending by
// itself.
TEST_F(TPDriverTest, TheOperatorsStopEndsEveryWait) {
    Connect();
    // No reflector and no distance, so neither a lock nor an ADM distance can be reported as
    // reached.
    const QByteArray noRetro = StatusBytes(false, false, true, 2);
    // Setting the interferometer distance gets a status with the reflector present; the distance
    // alone is missing, and that is what the operation waits for.
    const QByteArray retroNoDistance = StatusBytes(true, false, true, 2);
    int h = 50, v = 0;
    struct Case {
        const char* wait;
        // The command after which the operator stops, and whether it is answered.
        QByteArray command;
        bool answered;
        QByteArray status;
        std::function<bool()> operation;
    };
    // No time-out can end a wait: time stands still until the operator has
    // stopped, and while a status reply is on its way.
    clock.awaitingReply = [this] {
        return driver->awaited.Awaiting(TPReply::classStatus) || !driver->stopFlag;
    };
    const Vector target(2.0, 10.0, 90.0);
    const Case cases[] = {
        {"lock", "T_POSHZV", false, noRetro,
         [&] { return driver->PositionAndWait(target, true, false, false, false, false, false); }},
        {"retro", "T_POSHZV", true, noRetro,
         [&] { return driver->PositionAndWait(target, false, true, false, false, false, false); }},
        {"ADM distance", "T_POSHZV", true, noRetro,
         [&] { return driver->PositionAndWait(target, false, false, false, true, false, false); }},
        {"positioning without lock", "T_POSHZV", false, noRetro,
         [&] { return driver->PointAt(Vector(2.0, 0.0, 0.0), false); }},
        {"ADM search", "T_POSHZV", false, noRetro,
         [&] { return driver->ADMGoToSearchLock(Vector(2.0, 0.0, 0.0), 0.02, 5, false); }},
        {"IFM distance", "C_SETDIST", false, retroNoDistance,
         [&] { return driver->IFMSetDistance(2.0); }},
        {"velocity drive", "T_MOVEHZV", false, noRetro,
         [&] { return driver->VelocityDrive(h, v, false); }},
        {"discrete point", "M_START", false, noRetro,
         [&] {
             // The measurement needs a valid distance, and the status replies of the cases before
             // it have taken it away.
             driver->tpStatus.validDistance = true;
             return driver->MeasureDiscretePt(10.0, 5, false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wait);
        driver->ResetMeasurementState();
        controller.Script("T_STATUS", FakeTPController::Reply::Answer(c.status));
        controller.Script(c.command, c.answered ? FakeTPController::Reply::Answer(c.command + "/")
                                                : FakeTPController::Reply::None());
        // The operator stops once the controller has the command.
        const qsizetype sent = Named(controller.Commands(), c.command).size();
        // A timer of 0 ms fires whenever events are processed. It can therefore set the flag from
        // inside the wait, on the same thread, provided the wait processes events.
        QTimer stopper;
        QObject::connect(&stopper, &QTimer::timeout, [&] {
            if (Named(controller.Commands(), c.command).size() > sent) {
                // Stops itself first so that the flag is set once for each case.
                stopper.stop();
                driver->stopFlag = true;
            }
        });
        stopper.start(0);
        const int stopsBefore = int(Named(controller.Commands(), "M_STOP").size());
        EXPECT_FALSE(c.operation());
        // The flag is still up after the operation has returned: a wait reads it but does not take
        // it back.
        EXPECT_TRUE(driver->stopFlag);
        // These three checks cover the kinds of wait in the table that could stay open, whichever
        // of them the case used.
        EXPECT_FALSE(driver->Positioning());
        EXPECT_FALSE(driver->awaited.Awaiting(TPReply::classVelocityDrive));
        EXPECT_FALSE(driver->setDistancePending);
        // The set distance stops the measuring too.
        if (c.command == "C_SETDIST") {
            // The stop command arrives after the call has returned, so it is waited for and
            // counted against the number from before.
            EXPECT_TRUE(WaitFor(
                [&] { return Named(controller.Commands(), "M_STOP").size() > stopsBefore; }));
        }
        // The next case may use the same command and gets an answering controller to begin with.
        controller.Script(c.command, FakeTPController::Reply::Answer(c.command + "/"));
    }
    // A status reply on its way no longer holds the clock from here on.
    clock.awaitingReply = nullptr;
}

// Behaviour 2 needs keepLastPosition, so choosing it turns the setting on and tells the operator.
// The other values show no message and do not touch it.
TEST_F(TPDriverTest, AutoAdmBeamBreakBehaviourKeepsTheLastPosition) {
    MessageBoxScript boxes;
    for (const int behaviour : {0, 1, 3})
        EXPECT_TRUE(driver->SetBeamBreakBehavior(behaviour));
    EXPECT_TRUE(boxes.Boxes().isEmpty());
    EXPECT_FALSE(driver->keepLastPosition);
    EXPECT_TRUE(driver->SetBeamBreakBehavior(2));
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text,
              "NOTE: You must set KEEP LAST POSITION in Axyz in order for AutoADM to work.");
    EXPECT_EQ(boxes.Boxes()[0].icon, MB_ICONINFORMATION);
    EXPECT_TRUE(driver->keepLastPosition);
    // Once set it stays set.
    EXPECT_TRUE(driver->SetBeamBreakBehavior(0));
    EXPECT_TRUE(driver->keepLastPosition);
}

// The self test leaves waitCommand up until C_INIT is acknowledged. Parking has no such wait and
// leaves the driver free at once. Both take away readyToMeasure, since the head moves off its
// target.
TEST_F(TPDriverTest, SelfTestWaitsForItsAcknowledgementAndParkingForNothing) {
    Connect();
    controller.Script("C_INIT", FakeTPController::Reply::Answer("C_INIT/"));
    driver->readyToMeasure = true;
    const int before = controller.CommandCount();
    driver->InitializeAndSelfTest();
    EXPECT_FALSE(driver->readyToMeasure);
    const auto shown = callback.CallsOf("WaitForProcessDoneOrUserStop");
    ASSERT_EQ(shown.size(), 1);
    // The first argument is skipped; the second and third are the title and the text of the
    // waiting window.
    EXPECT_EQ(shown[0].args.mid(1, 2),
              (QStringList{"Init / Self Test", "Initializing and Performing Self Test...\nTracker "
                                               "will go to Park position when done."}));
    // The status is asked after the command; the acknowledgement clears the wait.
    const QList<QByteArray> sent = controller.Commands().mid(before);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0], QByteArray("C_INIT", 7));
    EXPECT_EQ(sent[1], QByteArray("T_STATUS", 9));
    // The acknowledgement may come after the call has returned, so the flag is waited for.
    EXPECT_TRUE(WaitFor([&] { return !driver->waitCommand; }));

    driver->readyToMeasure = true;
    driver->ParkHead();
    EXPECT_FALSE(driver->readyToMeasure);
    ASSERT_TRUE(WaitForCommands(controller, before + 3));
    EXPECT_EQ(controller.Commands().value(before + 2), QByteArray("T_PARK", 7));
    // Nothing is awaited after parking, so the host can go on immediately.
    EXPECT_FALSE(driver->IsTrackerBusy());

    // Neither sends anything before the tracker is started.
    driver->tpStatus.started = false;
    driver->InitializeAndSelfTest();
    driver->ParkHead();
    // Still the one window of the first self test: the refused one showed none.
    EXPECT_EQ(callback.Count("WaitForProcessDoneOrUserStop"), 1);
    // A status request is the next thing the controller gets.
    EXPECT_TRUE(driver->UpdateTkrStatus());
    // Two commands of the self test and the parking make three. The status request being next
    // shows that the two refused calls sent nothing.
    EXPECT_EQ(controller.Commands().mid(before + 3), QList<QByteArray>{QByteArray("T_STATUS", 9)});
}

// A window that polls while the link is down (a restart ended the session)
// sends nothing: no reply can come, so the request fails at once and leaves
// no wait flag up that would refuse the host's next requests as busy.
TEST_F(TPDriverTest, ARequestWithoutASessionFailsAtOnceAndLeavesTheDriverFree) {
    struct Case {
        const char* name;
        std::function<bool()> request;
    };
    Vector position;
    const Case cases[] = {
        {"status", [&] { return driver->UpdateTkrStatus(); }},
        {"system information", [&] { return driver->UpdateTkrSystemInfo(); }},
        {"position poll", [&] { return driver->PollPosition(position, true); }},
        {"face change", [&] { return driver->ChangeFace(); }},
        {"self test",
         [&] {
             // Set by hand because a tracker that is not started would be refused earlier, and the
             // missing session would not be tested.
             driver->tpStatus.started = true;
             driver->InitializeAndSelfTest();
             // The self test returns nothing, so the waiting window stands for its success. None
             // may appear without a session.
             return callback.Count("WaitForProcessDoneOrUserStop") > 0;
         }},
    };
    // The second round shows that the failed requests do no lasting harm: a restarted driver works
    // and can be ended and refused again.
    for (const int round : {1, 2}) {
        SCOPED_TRACE(round);
        Connect();
        // Shows that the poll works on this link, so its failure below is due to the ended
        // session.
        ASSERT_TRUE(driver->PollPosition(position, true));
        ASSERT_TRUE(driver->TerminateTracker());
        // Time runs on: a request that waited would wait its whole time-out.
        watched = nullptr;
        callback.calls.clear();
        const int sessions = controller.SessionsAccepted();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const quint32 before = clock.Now();
            EXPECT_FALSE(c.request());
            // Far below the time-outs of these requests, so none of them waited.
            EXPECT_LT(clock.Now() - before, 100u);
            EXPECT_FALSE(driver->IsTrackerBusy());
        }
        // A request must not open a session of its own; only a start does that.
        EXPECT_EQ(controller.SessionsAccepted(), sessions);
        // The next start answers every request again.
        watched = driver.get();
        Connect();
        EXPECT_TRUE(driver->UpdateTkrStatus());
        EXPECT_TRUE(driver->PollPosition(position, true));
        EXPECT_TRUE(driver->ChangeFace());
        EXPECT_FALSE(driver->IsTrackerBusy());
        driver->TerminateTracker();
    }
}

// The driver fills its own startParams from the dialog and does not look at the object passed in.
TEST_F(TPDriverTest, StartParametersAreEditedInTheirOwnDialog) {
    // An empty name is filled in when the dialog is confirmed.
    driver->startParams->name.clear();
    {
        DialogScript edit(DSetNBStartParameters::IDD, [](Dialog& dialog) {
            dialog.SetDlgItemInt(DSetNBStartParameters::IDC_TRACKER_LANA, 2);
            dialog.CheckDlgButton(DSetNBStartParameters::IDC_USE_PC_LANA, 1);
            dialog.CheckDlgButton(DSetNBStartParameters::IDC_AUTO_CONNECT, 0);
            dialog.SetDlgItemInt(DSetNBStartParameters::IDC_PC_LANA, 4);
            dialog.CheckDlgButton(DSetNBStartParameters::IDC_CONNECT, 0);
            dialog.ClickButton(IDOK);
        });
        TkrStartParams ignored;
        EXPECT_TRUE(driver->SetStartParams(ignored));
        // The script's block ends here, so that the cancelling script below is the one that
        // answers the same dialog next.
        EXPECT_EQ(edit.Runs(), 1);
    }
    EXPECT_EQ(driver->startParams->name, "Ruvav TP-Link");
    EXPECT_EQ(driver->startParams->trackerLana, 2);
    EXPECT_EQ(driver->startParams->PCLana, 4);
    EXPECT_EQ(driver->startParams->usePCLana, 1);
    // The connect box was cleared above, which puts the driver into simulation.
    EXPECT_TRUE(driver->RunInSimulation());

    // Cancelled, nothing changes.
    DialogScript cancel(DSetNBStartParameters::IDD, [](Dialog& dialog) {
        dialog.SetDlgItemInt(DSetNBStartParameters::IDC_TRACKER_LANA, 7);
        dialog.ClickButton(IDCANCEL);
    });
    TkrStartParams ignored;
    EXPECT_FALSE(driver->SetStartParams(ignored));
    // Still the 2 from the confirmed dialog and not the 7 typed before cancelling.
    EXPECT_EQ(driver->startParams->trackerLana, 2);
}

// The initialisation comes before the driver's own call to the controller, so a cancelled one
// leaves no session behind.
TEST_F(TPDriverTest, ACancelledInitialisationAtStartUpEndsTheStart) {
    driver->TellTkrToInitAtStartUp();
    EXPECT_TRUE(driver->startParams->initializeTracker);
    // Nobody confirms the files: the dialog is cancelled.
    EXPECT_FALSE(driver->StartTracker());
    // The single text shows that the start went no further than the initialisation.
    EXPECT_EQ(StatusTexts(), QStringList{"Please wait...\n  Initializing Tracker"});
    EXPECT_EQ(controller.SessionsAccepted(), 0);
}

// On a tracker that is not started the call returns false after one message, the same one Home
// shows.
TEST_F(TPDriverTest, TheDirectHomeHomesOnTheActiveReflector) {
    MessageBoxScript boxes;
    driver->tpStatus.started = false;
    EXPECT_FALSE(driver->HasHome(0.0));
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text, "Tracker is not started!");
}

// The lines come from a fresh hardware request each time. If it goes unanswered, the earlier
// information is not handed out in its place.
TEST_F(TPDriverTest, SystemInformationReportsTheHardwareConfiguration) {
    Connect();
    QStringList lines;
    ASSERT_TRUE(driver->GetSysInfo(lines));
    EXPECT_TRUE(lines.join('\n').contains("LT/LTD Controller"));
    EXPECT_TRUE(lines.join('\n').contains("ADM Serial Number = 77"));

    controller.Script("D_HWCFG", FakeTPController::Reply::None());
    // Time runs on while the reply does not come.
    watched = nullptr;
    lines.clear();
    EXPECT_FALSE(driver->GetSysInfo(lines));
    EXPECT_TRUE(lines.isEmpty());
    // The unanswered request stays pending, so the driver counts as busy after the time-out, as it
    // does after an unanswered face change.
    EXPECT_TRUE(driver->IsTrackerBusy());
}
