// The request cycle on a fake station over TCP and a pseudo-terminal: the
// hook's framing, stale lines, the waits, missing replies, the GSI lines the
// station sends by itself, simulation and the error display.
#include "framework/clock.h"
#include "framework/log.h"
#include "kestrane/base/units.h"
#include "kestrane/drivers/totalstation/geocomcodec.h"
#include "kestrane/drivers/totalstation/ruvavtotalstationwindowsmessenger.h"
#include "support/otherthread.h"
#include "tslinkfixture.h"
#include "ulvo/ulvomath.h"

using Station = FakeGeoComStation;

namespace {

// A keyboard measurement: 180 30' 15", 90 degrees, 2.54 m.
const QByteArray kGsiLine = "110001+00000001 21.324+18030150 22.324+09000000 31..00+00002540 \r\n";

} // namespace

// The two radian values stand for 90 and 45 degrees cut to seven decimals. The cut costs less than
// 4e-6 degrees, which the tolerance of 1e-5 lets through.
TEST_P(TotalStationLinkTest, ARequestReadsItsReplyAndItsFields) {
    Start();
    station->Script(2107, {Station::Reply(0, "1.5707963,0.7853981")});
    double horizontal = 0.0;
    double vertical = 0.0;
    ASSERT_TRUE(driver->GetAngle(horizontal, vertical));
    EXPECT_NEAR(horizontal, 90.0, 1e-5);
    EXPECT_NEAR(vertical, 45.0, 1e-5);
    // The expected line has no transaction id: Requests() gives lines without it, while
    // RequestsAsSent() keeps it.
    EXPECT_EQ(station->Requests(), Lines({"%R1Q,2107:1\r\n"}));
    // The request holds the receiver off while it waits for its reply, so it must give the count
    // back. A value left above 0 would keep later unasked lines in the queue.
    EXPECT_EQ(driver->link.hookSuspended, 0);
}

TEST_P(TotalStationLinkTest, EveryRequestCarriesTheNextTransactionId) {
    Start();
    station->Script(2107, {Station::Reply(0, "0.5,0.25")});
    double horizontal = 0.0;
    double vertical = 0.0;
    ASSERT_TRUE(driver->GetAngle(horizontal, vertical));
    ASSERT_TRUE(driver->ReadBattery());
    // Both requests are read as sent, because the ids are what is compared. The battery request
    // has no parameters, so nothing stands between its colon and the line end.
    const QList<QByteArray> sent = station->RequestsAsSent();
    ASSERT_EQ(sent.size(), 2);
    const int first = Station::TransactionIdOf(sent[0]);
    EXPECT_GT(first, 0);
    EXPECT_EQ(sent[0], "%R1Q,2107," + QByteArray::number(first) + ":1\r\n");
    EXPECT_EQ(sent[1], "%R1Q,5039," + QByteArray::number(first + 1) + ":\r\n");
}

TEST_P(TotalStationLinkTest, AReplyNamingAnotherIdIsDroppedAndLogged) {
    Start();
    // Two lines answer one request. The first names id 7, the second gets the request's own id in
    // place of the marker. Reading the first would give about 567 degrees for 9.9 radians, where
    // 0.5 gives 28.65, so a mix-up can't pass the checks below.
    station->Script(2107, {Station::Raw("%R1P,0,7:0,9.9,9.9\r\n%R1P,0,<id>:0,0.5,0.25\r\n")});
    // The lines logged during the start are taken out here, so that the count below covers this
    // request alone.
    AppLog::TakeRecentLines();
    double horizontal = 0.0;
    double vertical = 0.0;
    ASSERT_TRUE(driver->GetAngle(horizontal, vertical));
    EXPECT_NEAR(horizontal, 0.5 / DTR, 1e-9);
    EXPECT_NEAR(vertical, 0.25 / DTR, 1e-9);
    const QStringList dropped = AppLog::TakeRecentLines().filter(QStringLiteral("late reply"));
    ASSERT_EQ(dropped.size(), 1);
    // The end of the line is compared, which leaves room for whatever the log puts in front. The
    // dropped reply is quoted without its line end.
    EXPECT_TRUE(
        dropped[0].endsWith(QStringLiteral("GeoCOM: late reply dropped: \"%R1P,0,7:0,9.9,9.9\"")))
        << dropped[0].toStdString();
}

TEST_P(TotalStationLinkTest, AStationThatEchoesNoIdIsAskedAsBeforeAfterConnect) {
    station->EchoNoIds(true);
    // The first try gets no answer, later ones a reply without an id. The last answer of a script
    // stays in force, so the confirming request and the one sent after the switch read the same
    // values.
    station->Script(5035, {Station::NoReply(), Station::Reply(0, "910,2718")});
    ASSERT_TRUE(driver->StartTracker());
    const QList<QByteArray> start = station->RequestsAsSent();
    ASSERT_GE(start.size(), 5);
    // The device configuration asks with ids; a reply of id 0, confirmed by
    // the next request's reading the same, tells that the station answers
    // in order, and the try left unanswered puts the link out of step: the
    // device configuration brings it back first.
    EXPECT_GT(Station::TransactionIdOf(start[0]), 0);
    // With n as the id of the unanswered try, the retry carries n+1 and the confirming request
    // n+2. A try that gets no reply still uses up its id.
    EXPECT_EQ(Station::TransactionIdOf(start[1]), Station::TransactionIdOf(start[0]) + 1);
    EXPECT_EQ(Station::TransactionIdOf(start[2]), Station::TransactionIdOf(start[0]) + 2);
    EXPECT_EQ(Station::RpcOf(start[2]), 5035);
    // From here on the requests go out without ids. The configuration request is repeated in that
    // form before the next one, 5100, because the lost reply could otherwise be taken for the
    // answer to a later request.
    EXPECT_EQ(start.mid(3, 2), Lines({"%R1Q,5035:\r\n", "%R1Q,5100:\r\n"}));
    station->ClearRequests();
    station->Script(2107, {Station::Reply(0, "0.5,0.25")});
    double horizontal = 0.0;
    double vertical = 0.0;
    ASSERT_TRUE(driver->GetAngle(horizontal, vertical));
    EXPECT_NEAR(horizontal, 0.5 / DTR, 1e-9);
    // The choice made while starting lasts: an ordinary request sent afterwards has no id either.
    EXPECT_EQ(station->RequestsAsSent(), Lines({"%R1Q,2107:1\r\n"}));
}

TEST_P(TotalStationLinkTest, AStationSwitchedOffCostsEachPollItsOwnTimeOut) {
    Start();
    // One scripted answer serves all eight polls, since the last one is repeated until the script
    // is replaced.
    station->Script(5039, {Station::NoReply()});
    for (int poll = 0; poll < 8; ++poll) {
        SCOPED_TRACE(poll);
        const quint32 began = clock.Peek();
        EXPECT_FALSE(driver->ReadBattery());
        // Its 2 s and the clock's readings around it, never a second wait.
        EXPECT_LE(clock.Peek() - began, 2000u + 100u);
    }
    // The station answers again. The next poll must succeed at once, so eight missed replies may
    // not leave the link in a state that needs a new start.
    station->Script(5039, {Station::Reply(0, "87")});
    EXPECT_TRUE(driver->ReadBattery());
    EXPECT_EQ(driver->batteryCapacity, 87);
}

TEST_P(TotalStationLinkTest, StaleLinesAreDroppedBeforeTheRequest) {
    Start();
    // A late reply arrives as a request ends: the receiver leaves it queued.
    driver->link.hookSuspended = 1;
    station->SendUnasked("%R1P,0,0:0,9.9,9.9\r\n");
    // The late line must be in the queue before the request begins. Without this wait it could
    // arrive during the request, which would be another case than the one tested.
    ASSERT_TRUE(Deliver([&] { return driver->link.GetLineCount() > 0; }));
    station->Script(2107, {Station::Reply(0, "0.5,0.25")});
    double horizontal = 0.0;
    double vertical = 0.0;
    ASSERT_TRUE(driver->GetAngle(horizontal, vertical));
    // The scripted 0.5 radians come back, not the queued 9.9, so the queue was emptied before the
    // reply was read.
    EXPECT_NEAR(horizontal, 0.5 / DTR, 1e-9);
    EXPECT_NEAR(vertical, 0.25 / DTR, 1e-9);
}

TEST_P(TotalStationLinkTest, MarkedRequestsWaitAroundTheirRead) {
    Start();
    // The least time is the wait the request is marked with, in milliseconds on the test's clock.
    // The battery request has no mark and stands for the plain case.
    struct Case {
        QString request;
        quint32 least;
    } cases[] = {
        {GeoCom::TiltCompensatorState(), 200},
        {GeoCom::ClearDistance(), 1000},
        {GeoCom::LockIn(), 500},
        {GeoCom::Battery(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.toStdString());
        const quint32 before = clock.Peek();
        EXPECT_TRUE(driver->Request(c.request).Ok());
        const quint32 spent = clock.Peek() - before;
        EXPECT_GE(spent, c.least);
        // The upper bound catches a wait taken twice where it is longest: clearing the distance
        // twice over would take 2000 ms, and the bound there is 2000 exclusive.
        EXPECT_LT(spent, c.least + 1000);
    }
}

TEST_P(TotalStationLinkTest, AReplyAfterTheTimeOutIsMissed) {
    Start();
    // The time-out is 2000 ms. A reply after 1500 ms is still read, one after 2600 ms is not.
    station->Script(5039, {Station::Reply(0, "50").After(1500)});
    EXPECT_TRUE(driver->Request(GeoCom::Battery()).Ok());
    station->Script(5039, {Station::Reply(0, "50").After(2600)});
    const RuvavTotalStationLowLevel::Reply late = driver->Request(GeoCom::Battery());
    EXPECT_FALSE(late.replied);
    EXPECT_FALSE(late.parsed);
    // A missing reply leaves the return code at -1, because 0 is the station's code for success.
    EXPECT_EQ(late.returnCode, -1);
}

TEST_P(TotalStationLinkTest, NoReplyFailsTheRequestWithoutAMessage) {
    Start();
    station->Script(2107, {Station::NoReply()});
    // The start values differ from anything the station sends, so the check below shows that a
    // failed request leaves the caller's variable alone.
    double horizontal = 1.0;
    double vertical = 2.0;
    EXPECT_FALSE(driver->GetAngle(horizontal, vertical));
    EXPECT_EQ(horizontal, 1.0);
    // Silence is reported through the return value alone. An error box belongs to a code the
    // station has sent, as in the 8710 case further down.
    EXPECT_TRUE(boxes.Boxes().isEmpty());
}

TEST_P(TotalStationLinkTest, StarRSucceedsOnlyOnALoneAcknowledge) {
    Start();
    // The acknowledge byte followed by a line end does not count as a lone acknowledge, so the
    // call fails although the byte has arrived. The request itself goes out once and is not
    // repeated.
    station->Script(Station::kStarR, {Station::Raw("\x06\r\n")});
    EXPECT_FALSE(driver->SendStarRAndWaitAck());
    EXPECT_EQ(station->Requests(), Lines({"*R\r\n"}));
}

TEST_P(TotalStationLinkTest, AnErrorCodeIsShownUnderItsContext) {
    Start();
    station->Script(2107, {Station::Reply(8710)});
    double horizontal = 0.0;
    double vertical = 0.0;
    EXPECT_FALSE(driver->GetAngle(horizontal, vertical));
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("No Target Found."));
    // For a code with a known text, the caption is the name of the call that failed. An unknown
    // code gets a general caption instead, see the report test at the end.
    EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("GetAngle"));
    EXPECT_EQ(boxes.Boxes()[0].icon, MB_ICONSTOP);
}

TEST_P(TotalStationLinkTest, ReturnCodesWithEffectsChangeTheDriversFlags) {
    Start();
    // The flag is set by hand, so that the report has something to clear.
    driver->status.validDistance = true;
    driver->ReportReturnCode(GeoCom::kNoValidDistance, QStringLiteral("GetSimpleMea"));
    EXPECT_FALSE(driver->status.validDistance);
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Could not obtain a valid distance."));

    driver->levelCompOn = true;
    // This code makes the driver ask the station for its compensator state while its own flag is
    // on. The answer decides levelCompValid, and the button is told both values.
    station->Script(2115, {Station::Reply(0, "1")});
    driver->ReportReturnCode(GeoCom::kNotCorrectedByAllSensors, QStringLiteral("GetSimpleMea"));
    EXPECT_FALSE(driver->levelCompValid);
    EXPECT_EQ(callback.CallsOf(QStringLiteral("SetLevelCompButtonStatus")).last().args,
              (QStringList{QStringLiteral("true"), QStringLiteral("false")}));
    // Once cleared, the flag is not asked for again.
    station->ClearRequests();
    driver->ReportReturnCode(GeoCom::kNotCorrectedByAllSensors, QStringLiteral("GetSimpleMea"));
    EXPECT_TRUE(station->Requests().isEmpty());
    // Three reports give three boxes. The cleared flag saves the request, not the message.
    EXPECT_EQ(boxes.Boxes().size(), 3);
}

TEST_P(TotalStationLinkTest, ADriverDestroyedWhileTheStationAnswersHearsTheLaserTurnedOff) {
    Start();
    const quint32 before = clock.Peek();
    // Destroying the driver sends the last two requests, laser first, then the distance clear. The
    // station must still be running here, or both would wait for replies that can't come.
    driver.reset();
    const quint32 spent = clock.Peek() - before;
    EXPECT_EQ(station->Requests(), Lines({"%R1Q,1004:0\r\n", "%R1Q,2008:3,1\r\n"}));
    // The laser's answer comes at once and the distance clear waits its one
    // second: no reply is waited out to its time-out.
    EXPECT_LT(spent, 2000u);

    // The driver that replaces it starts on the same station.
    driver = std::make_unique<RuvavTotalStationLowLevel>(&callback, 17);
    // The new driver object knows nothing of the link the old one used, so it has to be pointed at
    // the station before it starts.
    PointAtStation(*driver);
    station->ClearRequests();
    ASSERT_TRUE(driver->StartTracker());
    EXPECT_EQ(station->Requests().first(), QByteArray("%R1Q,5035:\r\n"));
}

// Each test above runs once per link, and the lambda ends its name in Tcp or Pty, so a failure
// names the link it happened on.
INSTANTIATE_TEST_SUITE_P(Links, TotalStationLinkTest,
                         ::testing::Values(Station::Link::Tcp, Station::Link::Pty),
                         [](const auto& info) {
                             return info.param == Station::Link::Tcp ? std::string("Tcp")
                                                                     : std::string("Pty");
                         });

// The GSI lines reach the driver's receiver only on a serial line; the
// process-wide answers are asked once per test program.
class TotalStationSerialTest : public TotalStationLinkTest {};

TEST_P(TotalStationSerialTest, AGsiLineWhileIdleBecomesOnePointOnTheUserInterfaceThread) {
    Start();
    station->SendUnasked(kGsiLine);
    ASSERT_TRUE(Deliver([&] { return callback.Count(QStringLiteral("OnDataReady")) > 0; }));
    // The events still waiting are run before the count is taken, so that a second notice for the
    // same line would show up in it.
    Drain();
    EXPECT_EQ(callback.Count(QStringLiteral("OnDataReady")), 1);
    ASSERT_EQ(callback.dataReadyThreads.size(), 1);
    // The line is received on another thread. The point has to be handed over to this one, because
    // the callback works on the user interface.
    EXPECT_EQ(callback.dataReadyThreads[0], QThread::currentThread());
    ASSERT_EQ(callback.lastPoints.GetSize(), 1);
    const Vector dhv = callback.lastPoints.GetAt(0)->dhv;
    EXPECT_NEAR(dhv.x, 2.54, 1e-12);
    // The horizontal angle is turned round: 180 30' 15" is 180.504167 degrees and becomes
    // 179.495833. Distance and vertical angle are taken as they come.
    EXPECT_NEAR(dhv.y, 360.0 - (180.0 + 30.0 / 60.0 + 15.0 / 3600.0), 1e-9);
    EXPECT_NEAR(dhv.z, 90.0, 1e-9);
    EXPECT_EQ(callback.CallsOf(QStringLiteral("SetBufferText")).last().args.value(0),
              QStringLiteral("sending 1 pts\n"));
    // Handing the points over empties the driver's list. A point left in it would be sent again
    // with the next one.
    EXPECT_EQ(driver->dataReady.GetSize(), 0);
}

TEST_P(TotalStationSerialTest, AGsiLineWhileStreamingIsDropped) {
    Start();
    // Hold the line in the queue, then let the next arrival run the receiver
    // on both while the driver streams.
    driver->link.hookSuspended = 1;
    station->SendUnasked(kGsiLine);
    ASSERT_TRUE(AwaitOtherThread([&] { return driver->link.GetLineCount() == 1; }));
    // The state has to change before the next arrival runs the receiver, which would otherwise
    // still find the driver idle and make a point of the held line.
    driver->measuringState = RuvavTotalStationLowLevel::stateStreaming;
    driver->link.hookSuspended = 0;
    station->SendUnasked("x\r\n");
    ASSERT_TRUE(AwaitOtherThread([&] { return driver->link.GetLineCount() == 0; }));
    // A point posted by the receiver would reach the callback here, so the count of 0 below is
    // taken after it had its chance.
    Drain();
    EXPECT_EQ(callback.Count(QStringLiteral("OnDataReady")), 0);
}

TEST_P(TotalStationSerialTest, AGsiLineDuringARequestIsLeftToTheRequest) {
    Start();
    // The line arrives while the request waits: the receiver leaves it, so
    // the request reads it as its reply, and the cycle drops what is left.
    station->Script(2107, {Station::Raw(kGsiLine)});
    double horizontal = 0.0;
    double vertical = 0.0;
    // A GSI line is not a GeoCOM reply, so reading it as one fails the request.
    EXPECT_FALSE(driver->GetAngle(horizontal, vertical));
    Drain();
    EXPECT_EQ(callback.Count(QStringLiteral("OnDataReady")), 0);
    EXPECT_EQ(driver->link.GetLineCount(), 0);
}

TEST_P(TotalStationSerialTest, SurfaceScanIsAskedOncePerProgram) {
    Start();
    station->Script(5140, {Station::Reply(0, "1")});
    EXPECT_TRUE(driver->HasSurfaceScan());
    // The station now says no, yet the driver keeps its first answer: one request is on record for
    // the two calls.
    station->Script(5140, {Station::Reply(0, "0")});
    EXPECT_TRUE(driver->HasSurfaceScan());
    EXPECT_EQ(station->Requests(), Lines({"%R1Q,5140:21\r\n"}));
}

// One link is enough here and also needed: the surface scan answer outlives the driver, so a run
// on a second link would see no request at all.
INSTANTIATE_TEST_SUITE_P(Serial, TotalStationSerialTest, ::testing::Values(Station::Link::Pty),
                         [](const auto&) { return std::string("Pty"); });

// ---- Without a station -------------------------------------------------------

TEST(TotalStationSimulationTest, EveryRequestSucceedsWithBlankOrEmptyFields) {
    RecordingCallBack callback;
    RuvavTotalStationLowLevel driver(&callback, 17);
    // Simulation is switched on before the first request, since no station is there to answer one.
    driver.SetRunInSimulation();
    // Requests that read values come back with a blank field, searches and fine adjustment with
    // none.
    const struct {
        QString request;
        const char* fields;
    } cases[] = {
        {GeoCom::Angles(), " "},          {GeoCom::Battery(), " "},
        {GeoCom::Search(0.1, 0.1), ""},   {GeoCom::FineAdjust(0.1, 0.1), ""},
        {GeoCom::PowerSearch(1, 1), ""},  {GeoCom::PowerSearchInWindow(), ""},
        {GeoCom::ZeroWindowSearch(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request.toStdString());
        const RuvavTotalStationLowLevel::Reply reply = driver.Request(c.request, 1.0f);
        // The request read back carries its transaction id.
        QString fields;
        int returnCode = -1;
        EXPECT_TRUE(
            driver.ParseReply(GeoCom::WithTransactionId(c.request, 12), fields, returnCode));
        EXPECT_EQ(fields, reply.fields);
        EXPECT_TRUE(reply.Ok());
        EXPECT_EQ(reply.fields, QString::fromLatin1(c.fields));
        // The start value 7 shows that the reader really writes: a blank field has to come out as
        // 0, not leave the variable as it was.
        int value = 7;
        if (!reply.fields.isEmpty()) {
            ASSERT_TRUE(GeoCom::FieldReader(reply.fields).NextInt(value));
            EXPECT_EQ(value, 0);
        }
    }
}

TEST(TotalStationReportTest, ErrorsAreShownAsBoxesHostTextsOrNothing) {
    RecordingCallBack callback;
    RuvavTotalStationLowLevel driver(&callback, 17);
    {
        // A script of its own in each block keeps the boxes of one case out of the counts of the
        // next.
        MessageBoxScript boxes{QList<int>{}};
        driver.ReportReturnCode(4711, QStringLiteral("GetAngle"));
        ASSERT_EQ(boxes.Boxes().size(), 1);
        // For a code without a text of its own, the number goes into the message and the context
        // "GetAngle" is not shown.
        EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Error Encountered: 4711."));
        EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Total Station Error"));
        // The type holds the icon together with other flags such as topmost, so the icon bits are
        // masked out before they are compared.
        EXPECT_EQ(boxes.Boxes()[0].type & MB_ICONMASK, MB_ICONSTOP);
        EXPECT_TRUE(boxes.Boxes()[0].type & MB_TOPMOST);
    }
    {
        MessageBoxScript boxes{QList<int>{}};
        // In this mode a report opens no box. The mode is put back at the end of the block,
        // because the next one uses the same callback.
        callback.userInteractionMode = 2;
        driver.ReportError(QStringLiteral("LockIn"), QStringLiteral("No Target Found."));
        EXPECT_TRUE(boxes.Boxes().isEmpty());
        callback.userInteractionMode = 0;
    }
    {
        MessageBoxScript boxes{QList<int>{}};
        SharedSteppingClock clock(10);
        Units::toolBarModeOn = true;
        const quint32 before = clock.Peek();
        driver.ReportError(QStringLiteral("LockIn"), QStringLiteral("No Target Found."));
        const quint32 spent = clock.Peek() - before;
        // The switch is shared by the whole program. It is turned off before the checks, because a
        // failed ASSERT leaves the function and would carry it into later tests.
        Units::toolBarModeOn = false;
        EXPECT_TRUE(boxes.Boxes().isEmpty());
        const auto sent = callback.CallsOf(QStringLiteral("UpdateVXIRCStatusErrorMsg"));
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].args,
                  (QStringList{QStringLiteral("No Target Found."), QStringLiteral("true")}));
        // In tool bar mode the text goes to the host, and the call comes back after 3.5 s on the
        // clock. The 100 ms above that are for the clock's own steps.
        EXPECT_GE(spent, 3500u);
        EXPECT_LT(spent, 3600u);
    }
}
