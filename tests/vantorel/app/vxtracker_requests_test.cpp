// The host's requests over loopback on the logging simulator: each request
// and tracker state against the driver commands, the packets and the
// completion; pointing with and without the hold-position-off flag, ADM
// searches and checks, the batch of points, and start measurement's
// iterations and names.
#include "framework/clock.h"
#include "framework/settings.h"
#include "hostrequesttestkit.h"
#include "kestrane/base/units.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/model/mprofile.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mtarget.h"
#include "ulvo/ulvolang.h"
#include "vantorel/app/signoncodes.h"
#include "vantorel/profiles/measprofilewrapper.h"
#include "vantorel/results/dmslog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

using namespace apptest;

namespace {

// One row of the table in the test below. The loop there puts the shared settings back, calls
// state, sends line through Request, and compares what came out with the last four fields. A row
// must therefore not rely on what the row before it left behind.
struct RequestCase {
    const char* what;
    // Called after the loop's reset and before the request is sent, so it may overrule anything
    // the reset wrote.
    std::function<void(RequestSim&)> state;
    QString line;
    // Handed to Request to say whether a completion is to be waited for. Rows with false leave
    // completion empty, because their request has none to send.
    bool completes;
    // The driver commands in the order they must reach the simulator. A refused command still
    // belongs here, since the simulator logs it before it fails. The length of this list is also
    // passed to Request.
    QStringList commands;
    // Compared in order, except for VXIPUpdate, which the loop takes out and checks for presence
    // alone.
    QStringList packets;
    // The completion's class and its result number as one text. In the table 2 goes with a request
    // carried out and 3 with one refused, failed or stopped; 4 appears for an ADM search lock
    // beyond the ppm tolerance or before start-up.
    QString completion;
    // The request streams points until it ends: how many went out before
    // the host's stop took effect is the clock's, so one or more in a row
    // stand for the one the row lists.
    bool streams = false;
};

// Gives the empty list a name, so that a row expecting no commands or no packets says so in its
// text.
const QStringList kNone;

// The state of rows that need nothing special: the tracker stays as the loop's reset made it,
// started, not busy, with a valid distance and hold-position-off cleared.
void Idle(RequestSim&) {}

// How many completions the host had for the request.
int CompletionCount(const Host& host, int number) {
    int count = 0;
    // Reads all that the host holds, not just what came since some step, so a completion sent
    // twice is found however late the second one arrives.
    for (const QJsonObject& object : host.received) {
        const QString name = object.value(QStringLiteral("class")).toString();
        // A request can end with either of two classes. Both count, so one answered by a
        // VXIPMeasurementDone and a VXIPProcessCompleted gives 2 and fails a check for 1.
        if ((name == QStringLiteral("VXIPProcessCompleted") ||
             name == QStringLiteral("VXIPMeasurementDone")) &&
            object.value(QStringLiteral("request")).toInt() == number)
            ++count;
    }
    return count;
}

// Where the host's packets hold the request's last completion; -1 when none.
qsizetype CompletionIndex(const Host& host, int number) {
    // Goes by the request number alone and not by the class, and does not stop at the first match,
    // so the last packet bearing the number wins. The number must be a real one: toInt gives 0 for
    // a packet without the field, so 0 would match those.
    qsizetype index = -1;
    for (qsizetype i = 0; i < host.received.size(); ++i)
        if (host.received[i].value(QStringLiteral("request")).toInt() == number)
            index = i;
    return index;
}

// A batch of two points, G_b::t1 at (1, 2, 3) and G_b::t2 at (4, 5, 6).
QString TwoPointBatch() {
    // The suffix is joined to the group and not to the target, which is how G becomes G_b while t1
    // and t2 stay as they are. Tests that stop the batch at its first or second point share this
    // text, so a change of its names or positions reaches their expected reports and samples too.
    return QStringLiteral("VXIPMeasureBatchOfPoints groupSuffix=\"_b\" tolerance=0.5 "
                          "points=[{\"group\":\"G\",\"position\":[1,2,3],\"target\":\"t1\"},"
                          "{\"group\":\"G\",\"position\":[4,5,6],\"target\":\"t2\"}]");
}

} // namespace

// All rows run one after another in a single program run on one simulator. This is quick, and it
// also shows that a refused or stopped request leaves the program able to serve the next one.
TEST_F(HostRequestTest, EachRequestGivesItsCommandsPacketsAndCompletion) {
    // Distance, horizontal angle and vertical angle in that order. The rows for point at send the
    // same three numbers as named fields.
    const QString position = QStringLiteral("position=[100,30,80]");
    // The simulator's status is what the program asks for start-up, so clearing this flag is
    // enough to play a tracker that has not been started.
    const auto notStarted = [](RequestSim& sim) { sim.simStatus->started = false; };
    const auto busy = [](RequestSim& sim) { sim.busy = true; };
    const auto noDistance = [](RequestSim& sim) { sim.simStatus->validDistance = false; };
    // Builds a state that makes the simulator refuse one command by name. The returned function
    // keeps the bare pointer, which is fine for string literals as they live as long as the
    // program; a temporary string would be gone when the row runs.
    const auto refuse = [](const char* name) {
        return [name](RequestSim& sim) { sim.refused.insert(QString::fromLatin1(name)); };
    };
    // The flag belongs to the tracker and not to the simulator, hence the unused parameter. With
    // it set, a PointAt is followed by an ADMSearchLock, and the loop must clear it again for the
    // next row.
    const auto holdOff = [](RequestSim&) { Tracker().SetHoldPositionOff(true); };
    // Both conditions at once show that the ADM reset after pointing does not depend on the
    // pointing having worked, and that its success does not hide the refused PointAt from the
    // completion.
    const auto holdOffAndRefuse = [](RequestSim& sim) {
        Tracker().SetHoldPositionOff(true);
        sim.refused.insert(QStringLiteral("PointAt"));
    };
    // With a tolerance of 0 the measured point lies beyond the limit. The point is still sent to
    // the host, but the request ends with 4 in place of 2.
    const auto tightPpm = [](RequestSim&) {
        Tracker().GetAutoMeasAcquisition().ppmTolerance.SetValue(0.0);
    };
    // The host's stop trigger, once the watch's scan streams.
    const auto stopWhileScanning = [this](RequestSim&) {
        // The state runs before the row's request is sent, so the stop cannot go out here. It is
        // left with SendWhileScanning, to be sent when the scan is under way.
        SendWhileScanning(QStringLiteral("VXIPTriggerProbeMeasurement #900 kind=0"));
    };
    // The host's stop, once the scan's first point reached it.
    const auto stopOnceAPointWentOut = [this](RequestSim&) {
        // The host counts delivered points across the whole run and earlier rows have sent some,
        // so the wait is for more than this number. Compared with 0 it would be met at once, and
        // the stop could come before the scan's first point. The count is copied into the
        // condition, which is still used after this function has returned.
        const quint64 before = host->sim->Delivered(HostSim::Delivery::points);
        SendWhileScanning(
            QStringLiteral("VXIPTriggerProbeMeasurement #900 kind=0"),
            [this, before] { return host->sim->Delivered(HostSim::Delivery::points) > before; });
    };
    // What a measurement with the current profile sends: first the notice that it has begun, then
    // the point. The measurements made through an ADM search send the point without that notice.
    const QStringList point = {QStringLiteral("VXIPMeasurementInitiated"),
                               QStringLiteral("VXIPMeasurement")};
    // The rows fill in the action code with arg. The position goes with all codes, also those that
    // do not move to it, such as stop.
    const QString action = QStringLiteral("VXIPInstrumentAction actionCode=%1 ") + position;
    // The rows are described here and run in this order further down. A refused action takes one
    // of two forms: codes 0 and 4 report an item and complete with 3, while 1, 2, 3 and 6 send
    // VXIPAutoMeasFailed and have no completion. Point at with a distance out of range gives both
    // VXIPAutoMeasFailed and a completion of 3.
    const QList<RequestCase> cases = {
        {"action 0 measures with the current profile",
         Idle,
         action.arg(0),
         true,
         {"MeasureDiscretePt"},
         point,
         "MeasurementDone 2"},
        {"action 0 refused by the tracker",
         refuse("MeasureDiscretePt"),
         action.arg(0),
         true,
         {"MeasureDiscretePt"},
         {"VXIPMeasurementInitiated", "VXIPAutoMeasFailed"},
         "MeasurementDone 3"},
        {"action 1 searches there and measures",
         Idle,
         action.arg(1),
         false,
         {"ADMGoToSearchLock", "MeasureDiscretePt"},
         {"VXIPMeasurement"},
         {}},
        {"action 1 that finds nothing",
         refuse("ADMGoToSearchLock"),
         action.arg(1),
         false,
         {"ADMGoToSearchLock"},
         {"VXIPAutoMeasFailed"},
         {}},
        {"action 2 points", Idle, action.arg(2), false, {"PointAt"}, kNone, {}},
        {"action 2 with hold-position-off resets the ADM",
         holdOff,
         action.arg(2),
         false,
         {"PointAt", "ADMSearchLock"},
         kNone,
         {}},
        {"action 3 homes",
         Idle,
         action.arg(3),
         false,
         {"Home", "MeasureDiscretePt"},
         {"VXIPAutoMeasFailed"},
         {}},
        {"action 4 watches until the host's stop",
         stopWhileScanning,
         action.arg(4),
         true,
         {"MeasureTemporalScan"},
         {"VXIPMeasurementInitiated"},
         "MeasurementDone 3"},
        {"action 5 stops", Idle, action.arg(5), false, {"Stop"}, kNone, {}},
        {"action 6 searches at the distance",
         Idle,
         action.arg(6),
         false,
         {"ADMSearchLock"},
         {"VXIPUpdate"},
         {}},
        {"an action before start-up",
         notStarted,
         action.arg(0),
         false,
         kNone,
         {"VXIPAutoMeasFailed"},
         {}},
        // While busy the stop stops; the measuring actions end refused with
        // a report, the others report their refusal as they report a failure.
        {"action 0 while busy",
         busy,
         action.arg(0),
         true,
         kNone,
         {"VXIPInstReportItem"},
         "MeasurementDone 3"},
        {"action 1 while busy", busy, action.arg(1), false, kNone, {"VXIPAutoMeasFailed"}, {}},
        {"action 2 while busy", busy, action.arg(2), false, kNone, {"VXIPAutoMeasFailed"}, {}},
        {"action 3 while busy", busy, action.arg(3), false, kNone, {"VXIPAutoMeasFailed"}, {}},
        {"action 4 while busy",
         busy,
         action.arg(4),
         true,
         kNone,
         {"VXIPInstReportItem"},
         "MeasurementDone 3"},
        {"action 5 while busy stops", busy, action.arg(5), false, {"Stop"}, kNone, {}},
        {"action 6 while busy", busy, action.arg(6), false, kNone, {"VXIPAutoMeasFailed"}, {}},
        // A length is never negative, nor beyond any reach.
        {"action 1 at a negative distance",
         Idle,
         QStringLiteral("VXIPInstrumentAction actionCode=1 position=[-4.248,30,80]"),
         false,
         kNone,
         {"VXIPAutoMeasFailed"},
         {}},
        {"action 2 at a negative distance",
         Idle,
         QStringLiteral("VXIPInstrumentAction actionCode=2 position=[-4.248,30,80]"),
         false,
         kNone,
         {"VXIPAutoMeasFailed"},
         {}},
        {"action 6 at a negative distance",
         Idle,
         QStringLiteral("VXIPInstrumentAction actionCode=6 position=[-1,30,80]"),
         false,
         kNone,
         {"VXIPAutoMeasFailed"},
         {}},
        {"action 2 at a distance beyond reach",
         Idle,
         QStringLiteral("VXIPInstrumentAction actionCode=2 position=[1e308,30,80]"),
         false,
         kNone,
         {"VXIPAutoMeasFailed"},
         {}},
        {"action 2 at an angle beyond reach",
         Idle,
         QStringLiteral("VXIPInstrumentAction actionCode=2 position=[100,1e308,80]"),
         false,
         kNone,
         {"VXIPAutoMeasFailed"},
         {}},
        {"multi-measure idle",
         Idle,
         QStringLiteral("VXIPMPMultiMeasure profileName=\"%1\"").arg(Tr("Single Pt. To VX")),
         true,
         {"MeasureDiscretePt"},
         point,
         "MeasurementDone 2"},
        {"multi-measure busy",
         busy,
         QStringLiteral("VXIPMPMultiMeasure profileName=\"%1\"").arg(Tr("Single Pt. To VX")),
         true,
         kNone,
         {"VXIPInstReportItem"},
         "MeasurementDone 3"},
        {"multi-measure busy with the stop flag",
         busy,
         QStringLiteral("VXIPMPMultiMeasure stop=true"),
         true,
         {"Stop"},
         kNone,
         "MeasurementDone 2"},
        {"multi-measure idle with the stop flag", Idle,
         QStringLiteral("VXIPMPMultiMeasure stop=true"), true, kNone, kNone, "MeasurementDone 2"},
        {"multi-measure with an unknown profile",
         Idle,
         QStringLiteral("VXIPMPMultiMeasure profileName=\"No Such\""),
         true,
         kNone,
         {"VXIPInstReportItem"},
         "MeasurementDone 3"},
        {"the arm-controlled profile scans until the host's stop",
         stopOnceAPointWentOut,
         QStringLiteral("VXIPSetMeasProfile start=true"),
         true,
         {"MeasureSpatialScan"},
         {"VXIPMeasurementInitiated", "VXIPMeasurement"},
         "MeasurementDone 3",
         true},
        {"the arm-controlled profile stopped while idle",
         Idle,
         QStringLiteral("VXIPSetMeasProfile start=false"),
         false,
         kNone,
         kNone,
         {}},
        {"trigger kind 0 while idle", Idle, QStringLiteral("VXIPTriggerProbeMeasurement kind=0"),
         true, kNone, kNone, "ProcessCompleted 2"},
        {"trigger kind 1 while idle measures",
         Idle,
         QStringLiteral("VXIPTriggerProbeMeasurement kind=1"),
         true,
         {"MeasureDiscretePt"},
         point,
         "MeasurementDone 2"},
        {"trigger before start-up", notStarted,
         QStringLiteral("VXIPTriggerProbeMeasurement kind=1"), true, kNone, kNone,
         "ProcessCompleted 3"},
        {"a trigger of an unknown kind", Idle, QStringLiteral("VXIPTriggerProbeMeasurement kind=7"),
         true, kNone, kNone, "ProcessCompleted 3"},
        {"ADM search lock with a distance",
         Idle,
         QStringLiteral("VXIPADMSearchLock"),
         true,
         {"MeasureDiscretePt"},
         {"VXIPMeasurement"},
         "MeasurementDone 2"},
        {"ADM search lock without a distance",
         noDistance,
         QStringLiteral("VXIPADMSearchLock"),
         true,
         {"ADMSearchLock", "MeasureDiscretePt"},
         {"VXIPMeasurement"},
         "MeasurementDone 2"},
        {"ADM search lock that finds nothing",
         [](RequestSim& sim) {
             // Both settings are needed. With a valid distance the request measures straight away
             // without searching, as the row with a distance shows, and the refused search would
             // never be tried.
             sim.simStatus->validDistance = false;
             sim.refused.insert(QStringLiteral("ADMSearchLock"));
         },
         QStringLiteral("VXIPADMSearchLock"),
         true,
         {"ADMSearchLock"},
         kNone,
         "MeasurementDone 3"},
        {"ADM search lock beyond the ppm tolerance",
         tightPpm,
         QStringLiteral("VXIPADMSearchLock"),
         true,
         {"MeasureDiscretePt"},
         {"VXIPMeasurement"},
         "MeasurementDone 4"},
        {"ADM search lock before start-up", notStarted, QStringLiteral("VXIPADMSearchLock"), true,
         kNone, kNone, "MeasurementDone 4"},
        {"ADM point check",
         Idle,
         QStringLiteral("VXIPADMPointCheck positions=[[100,30,80]]"),
         true,
         {"ADMGoToSearchLock", "MeasureDiscretePt"},
         {"VXIPMeasurement"},
         "MeasurementDone 2"},
        {"ADM point check without a position", Idle, QStringLiteral("VXIPADMPointCheck"), true,
         kNone, kNone, "MeasurementDone 3"},
        {"point at",
         Idle,
         QStringLiteral("VXIPPointAt distance=100 horizontalAngle=30 verticalAngle=80"),
         true,
         {"PointAt"},
         kNone,
         "ProcessCompleted 2"},
        {"point at with hold-position-off",
         holdOff,
         QStringLiteral("VXIPPointAt distance=100 horizontalAngle=30 verticalAngle=80"),
         true,
         {"PointAt", "ADMSearchLock"},
         kNone,
         "ProcessCompleted 2"},
        {"point at refused",
         refuse("PointAt"),
         QStringLiteral("VXIPPointAt distance=100 horizontalAngle=30 verticalAngle=80"),
         true,
         {"PointAt"},
         kNone,
         "ProcessCompleted 3"},
        {"point at refused with hold-position-off still resets, and fails",
         holdOffAndRefuse,
         QStringLiteral("VXIPPointAt distance=100 horizontalAngle=30 verticalAngle=80"),
         true,
         {"PointAt", "ADMSearchLock"},
         kNone,
         "ProcessCompleted 3"},
        {"point at a negative distance",
         Idle,
         QStringLiteral("VXIPPointAt distance=-4.248 horizontalAngle=30 verticalAngle=80"),
         true,
         kNone,
         {"VXIPAutoMeasFailed"},
         "ProcessCompleted 3"},
        {"point at a distance beyond reach",
         Idle,
         QStringLiteral("VXIPPointAt distance=1e308 horizontalAngle=30 verticalAngle=80"),
         true,
         kNone,
         {"VXIPAutoMeasFailed"},
         "ProcessCompleted 3"},
        // The distance becomes the ADM seed distance, which is above 0.
        {"point at a distance of 0",
         Idle,
         QStringLiteral("VXIPPointAt distance=0 horizontalAngle=0 verticalAngle=90"),
         true,
         kNone,
         {"VXIPAutoMeasFailed"},
         "ProcessCompleted 3"},
        {"action 2 at a distance of 0",
         Idle,
         QStringLiteral("VXIPInstrumentAction actionCode=2 position=[0,0,90]"),
         false,
         kNone,
         {"VXIPAutoMeasFailed"},
         {}},
        {"action 6 at a distance of 0 searches at the seed distance",
         Idle,
         QStringLiteral("VXIPInstrumentAction actionCode=6 position=[0,30,80]"),
         false,
         {"ADMSearchLock"},
         {"VXIPUpdate"},
         {}},
        // The program signs on once: a later acknowledgement is answered and
        // changes nothing, whatever its code; the rows after them run on.
        {"a second sign-on acknowledgement with another code",
         Idle,
         QStringLiteral("VXIPSignOnAcknowledged code=207"),
         false,
         kNone,
         {"VXIPFlags"},
         {}},
        {"a second sign-on acknowledgement with a refused code",
         Idle,
         QStringLiteral("VXIPSignOnAcknowledged code=7"),
         false,
         kNone,
         {"VXIPFlags"},
         {}},
        {"point at before start-up", notStarted,
         QStringLiteral("VXIPPointAt distance=100 horizontalAngle=30 verticalAngle=80"), true,
         kNone, kNone, "ProcessCompleted 3"},
        {"update request 1",
         Idle,
         QStringLiteral("VXIPUpdateRequest requestCode=1"),
         false,
         kNone,
         {"VXIPUpdate"},
         {}},
        {"update request 6 on a tracker that updates the host while idle",
         Idle,
         QStringLiteral("VXIPUpdateRequest requestCode=6 flag=1"),
         false,
         kNone,
         kNone,
         {}},
        {"dynamic beam recovery kind 1 points at the circle",
         Idle,
         QStringLiteral("VXIPDynamicBeamRecovery kind=1 circlePoint=[10,20,30]"),
         false,
         {"PointAt"},
         kNone,
         {}},
        {"the 6D stream for a target that is not 6D",
         Idle,
         QStringLiteral("VXIP6DStreamUpdates requestCode=2"),
         false,
         kNone,
         kNone,
         {}},
        {"dynamic beam recovery kind 0 on a circle about the vertical axis",
         Idle,
         QStringLiteral("VXIPDynamicBeamRecovery kind=0 axisPoint1=[0,0,0] axisPoint2=[0,0,1] "
                        "circlePoint=[100,0,0]"),
         false,
         {"PointAt"},
         {"VXIPUpdate"},
         {}},
        {"an empty batch of points", Idle, QStringLiteral("VXIPMeasureBatchOfPoints"), true, kNone,
         kNone, "MeasurementDone 3"},
        {"a batch stopped by the host while its first point is watched",
         stopWhileScanning,
         TwoPointBatch(),
         true,
         {"MeasureTemporalScan", "Stop"},
         // The second point reports the cancel.
         {"VXIPServoView", "VXIPInstReportItem", "VXIPServoView"},
         "ProcessCompleted 3"},
    };
    RunProgram({}, [&](CVantorelDlg&) {
        // The logging simulator takes the driver's place for the whole run; the states and the
        // checks below work on this one object.
        RequestSim& logging = UseRequestSim();
        // Taken before the first row, so that the check after the loop can tell whether one of the
        // later sign-on acknowledgements changed the type.
        const int boxType = Box().GetTrackerType();
        for (const RequestCase& c : cases) {
            SCOPED_TRACE(c.what);
            // From here to the profile, the settings that the states above change are put back. A
            // new state that touches something else needs its reset here too, or it will leak into
            // the rows after it.
            logging.refused.clear();
            logging.busy = false;
            logging.simStatus->started = true;
            logging.simStatus->validDistance = true;
            Tracker().SetHoldPositionOff(false);
            // Wide enough for the simulator's point to pass in the ordinary rows; the row for the
            // ppm tolerance lowers it to 0 afterwards through its state.
            Tracker().GetAutoMeasAcquisition().ppmTolerance.SetValue(10.0);
            QString reply;
            // Action 0 and trigger kind 1 measure with whatever profile is current, so it is
            // chosen anew for each row; the arm-controlled rows ask for a profile of their own. If
            // it cannot be set the remaining rows would mean nothing, hence the assertion that
            // ends the loop.
            ASSERT_TRUE(Tracker().SetMeasProfileByName(Tr("Single Pt. To VX"), reply));
            c.state(logging);
            // The number of expected commands goes along because a request without a completion
            // gives no other sign that its work at the driver is done.
            const Outcome outcome = Request(c.line, c.completes, c.commands.size());
            // Both lists are joined to one text, so order and number are compared in one go and a
            // failure prints the two whole sequences.
            EXPECT_EQ(outcome.commands.join(QLatin1Char(' ')).toStdString(),
                      c.commands.join(QLatin1Char(' ')).toStdString());
            // The tracker's own updates follow its moves at their own pace;
            // a row that lists an update asks for at least the one its
            // request sends.
            QStringList packets = outcome.packets;
            // A copy, since the updates are taken out of it below and the rows are constant.
            QStringList expected = c.packets;
            // removeAll returns how many entries it took out, so one call both strips the updates
            // from the list and tells whether there were any.
            const bool updated = packets.removeAll(QStringLiteral("VXIPUpdate")) > 0;
            const bool wantsUpdate = expected.removeAll(QStringLiteral("VXIPUpdate")) > 0;
            // Fails in one case, when the row lists an update and none came. An update that the
            // row does not list passes, as the tracker may send one of its own.
            EXPECT_TRUE(updated || !wantsUpdate);
            // Limited to rows that stream. Elsewhere a point sent twice is an error, and merging
            // the two would hide it.
            if (c.streams) {
                // Merges neighbouring points, from the end so that a removal moves no entry still
                // to be looked at. An initiated notice followed by three measurements loses the
                // entry at 3 and then the one at 2; at 1 the neighbour is the notice, so one
                // measurement stays.
                for (qsizetype i = packets.size() - 1; i > 0; --i) {
                    if (packets[i] == QStringLiteral("VXIPMeasurement") &&
                        packets[i - 1] == packets[i])
                        packets.removeAt(i);
                }
            }
            EXPECT_EQ(packets.join(QLatin1Char(' ')).toStdString(),
                      expected.join(QLatin1Char(' ')).toStdString());
            // Rows without a completion expect an empty text here, so an answer that was not due
            // fails as well.
            EXPECT_EQ(outcome.completion.toStdString(), c.completion.toStdString());
        }
        // The two acknowledgements with codes 207 and 7 are behind us: the type and the instrument
        // code are still those of the first sign-on.
        EXPECT_EQ(Tracker().GetSignedOnTrackerType(), 1);
        EXPECT_EQ(Tracker().GetHostInstrumentCode(), 43);
        EXPECT_EQ(Box().GetTrackerType(), boxType);
        // A refused code at the first sign-on is a different matter from one that comes later:
        // here the program must neither ask to quit nor drop the connection, nor tell the operator
        // of an incompatible instrument.
        EXPECT_FALSE(QuitMessagePosted());
        EXPECT_TRUE(host->sim->IsConnected());
        for (const MessageBoxRecord& box : boxes.Boxes())
            EXPECT_FALSE(box.text.contains(QStringLiteral("Instrument compatibility")))
                << box.text.toStdString();
    });
}

// The two further requests are sent from inside the driver's measuring call, so they arrive while
// the first point is surely unfinished. Both must be refused without harm to the measurement they
// interrupt.
TEST_F(HostRequestTest, ARequestWhileAMeasurementRunsIsRefused) {
    RunProgram({}, [&](CVantorelDlg&) {
        RequestSim& logging = UseRequestSim();
        QString reply;
        ASSERT_TRUE(Tracker().SetMeasProfileByName(Tr("Single Pt. To VX"), reply));
        // The first point is held open until the nested requests ended.
        int lock = 0;
        // Like lock, 0 until the request is sent.
        int multi = 0;
        logging.onCommand = [&](const QString& name) {
            // A lock that is no longer 0 marks the requests as sent. Without this check a later
            // measuring command would send them again.
            if (name != QStringLiteral("MeasureDiscretePt") || lock)
                return;
            lock = SendRequest(QStringLiteral("VXIPADMSearchLock"));
            multi = SendRequest(QStringLiteral("VXIPMPMultiMeasure profileName=\"X\""));
            // Pumping here keeps the driver's call from returning, and so the measurement running,
            // until the later of the two requests was answered.
            EXPECT_TRUE(PumpUntil([&] { return !CompletionOf(multi).isEmpty(); }));
        };
        const Outcome outcome = Request(QStringLiteral("VXIPInstrumentAction actionCode=0"), true);
        EXPECT_EQ(CompletionOf(lock), QStringLiteral("MeasurementDone 3"));
        EXPECT_EQ(CompletionOf(multi), QStringLiteral("MeasurementDone 3"));
        // The report names the busy instrument and not the profile X, so the busy check comes
        // before the attempt to set the profile.
        EXPECT_EQ(LastReport(), QStringList{QStringLiteral("Instrument is busy")});
        // The outer measurement still succeeds after both refusals.
        EXPECT_EQ(outcome.completion, QStringLiteral("MeasurementDone 2"));
    });
}

// The table above checks that a report is sent for an unknown profile; this checks its words,
// which must repeat the name the host asked for.
TEST_F(HostRequestTest, AnUnknownMultiMeasureProfileIsReportedByName) {
    RunProgram({}, [&](CVantorelDlg&) {
        UseRequestSim();
        Request(QStringLiteral("VXIPMPMultiMeasure profileName=\"No Such\""), true);
        EXPECT_EQ(LastReport(), QStringList{QStringLiteral("Profile 'No Such' could not be set.")});
    });
}

// Follows the names of one batch point to the places where they show: the host's servo view, and
// the dialog's group and target fields. It also checks that the batch clears up after itself when
// it is stopped.
TEST_F(HostRequestTest, ABatchPointIsShownToTheHostUnderItsNames) {
    RunProgram({}, [&](CVantorelDlg& dialog) {
        UseRequestSim();
        // The point's watch streams until the host stops it.
        SendWhileScanning(QStringLiteral("VXIPTriggerProbeMeasurement #900 kind=0"));
        // Group and target have a suffix each. The two tolerances differ, so that a mix-up of the
        // fields would show in the view.
        const Outcome outcome = Request(
            QStringLiteral("VXIPMeasureBatchOfPoints groupSuffix=\"_b\" targetSuffix=\"_c\" "
                           "tolerance=0.5 tolerance2=0.25 "
                           "points=[{\"group\":\"G\",\"position\":[1,2,3],\"target\":\"t1\"}]"),
            true);
        // Looks for the scan alone and not for an exact list, because other commands may follow
        // when the watch is stopped.
        EXPECT_TRUE(outcome.commands.contains(QStringLiteral("MeasureTemporalScan")));
        const QList<QJsonObject> views = host->Sent(QStringLiteral("VXIPServoView"));
        // One view opens the point and one ends it. The assertion also guards the two indexes used
        // below.
        ASSERT_EQ(views.size(), 2);
        // G with _b and t1 with _c give G_b and t1_c, and the view joins them with an underscore.
        EXPECT_EQ(views[0].value(QStringLiteral("name")).toString(), QStringLiteral("G_b_t1_c"));
        EXPECT_DOUBLE_EQ(views[0].value(QStringLiteral("tolerance")).toDouble(), 0.5);
        EXPECT_DOUBLE_EQ(views[0].value(QStringLiteral("tolerance2")).toDouble(), 0.25);
        EXPECT_FALSE(views[0].value(QStringLiteral("end")).toBool());
        EXPECT_TRUE(views[1].value(QStringLiteral("end")).toBool());
        // Stopped before its point was measured, the batch measured none.
        EXPECT_EQ(outcome.completion, QStringLiteral("ProcessCompleted 3"));
        // The dialog keeps the names with their suffixes after the batch has ended.
        EXPECT_EQ(dialog.GetGroupName(), QStringLiteral("G_b"));
        EXPECT_EQ(dialog.GetTargetName(), QStringLiteral("t1_c"));
        Vector reference;
        double tolerance = 0.0;
        // A batch checks its samples against the position of the current point. This check must be
        // gone once the batch ends, or later points would be held against a batch point that no
        // longer matters. The two variables merely receive the values.
        EXPECT_FALSE(Tracker().GetPositionCheck(reference, tolerance));
    });
}

// Needs no program run, as the conversion is a static function. The first three checks tie it to
// RTPtoXYZ with the height's sign turned. The last gives a figure of its own: 100 times the cosine
// of 60 degrees is 50, so the height is -50, and an error in RTPtoXYZ itself would show there.
TEST(HostPosition, DistanceAndAnglesBecomeAPointWithItsHeightNegated) {
    const Vector xyz = VXTracker::HostPositionToXYZ(Vector(100.0, 90.0, 60.0));
    const Vector plain = Vector(100.0, 90.0, 60.0).RTPtoXYZ();
    EXPECT_DOUBLE_EQ(xyz.x, plain.x);
    EXPECT_DOUBLE_EQ(xyz.y, plain.y);
    EXPECT_DOUBLE_EQ(xyz.z, -plain.z);
    EXPECT_NEAR(xyz.z, -50.0, 1e-9);
}

TEST_F(HostRequestTest, ATrackerWithoutPointScansRefusesTheArmControlledProfile) {
    // Picks a host code by a trait of the tracker type and not by number, so the test follows the
    // type table. A negative result means that no type has the trait, and the test stops there.
    const int code = HostCodeWhere([](const TrackerTypeTraits& t) { return t.lacksPointScans; });
    ASSERT_GE(code, 0);
    RunProgram({.hostCode = code}, [&](CVantorelDlg&) {
        UseRequestSim();
        // The refusal is shown to the operator in a message box. The host gets no completion, so
        // none is waited for.
        const Outcome outcome = Request(QStringLiteral("VXIPSetMeasProfile start=true"), false);
        EXPECT_TRUE(outcome.commands.isEmpty());
        EXPECT_TRUE(outcome.completion.isEmpty());
        // Must hold before the last box is read, as last needs a list that is not empty.
        ASSERT_FALSE(boxes.Boxes().isEmpty());
        EXPECT_EQ(boxes.Boxes().last().text,
                  QStringLiteral("This tracker does not support point scans."));
        EXPECT_EQ(boxes.Boxes().last().caption, QStringLiteral("Not Supported"));
    });
}

TEST_F(HostRequestTest, WithoutTheArmControlledProfileTheOperatorIsToldWhereToSetIt) {
    RunProgram({}, [&](CVantorelDlg&) {
        UseRequestSim();
        // A name that no profile bears, so that setting the arm-controlled profile fails.
        Store().trackArmProfileName = QStringLiteral("Nothing");
        Request(QStringLiteral("VXIPSetMeasProfile start=true"), false);
        ASSERT_FALSE(boxes.Boxes().isEmpty());
        EXPECT_EQ(boxes.Boxes().last().caption, QStringLiteral("No Valid Profile"));
        // Compared as a whole, including the line break and the space at its end; the text names
        // the menu path, so moving that setting means changing both.
        EXPECT_EQ(
            boxes.Boxes().last().text,
            QStringLiteral("Could not set meas profile Nothing.\nGo to Settings >> Tracker >> "
                           "VX Interaction >> Measurement Requests >> Arm Controlled "
                           "Profile "));
    });
}

// Runs the program twice, once for a tracker type that follows request code 6 and once for one
// that does not, since the type is fixed when the host signs on.
TEST_F(HostRequestTest, TheUpdateStreamRequestFollowsTheTrackerType) {
    for (const bool updates : {true, false}) {
        SCOPED_TRACE(updates);
        const int code = HostCodeWhere([updates](const TrackerTypeTraits& t) {
            return t.updatesHostWhenIdleOnRequest == updates;
        });
        ASSERT_GE(code, 0);
        RunProgram({.hostCode = code}, [&](CVantorelDlg&) {
            UseRequestSim();
            // Starts from off, so that a setting found on afterwards can come from the request
            // alone.
            Box().SetUpdateVXWhenNotMeasuring(false);
            Request(QStringLiteral("VXIPUpdateRequest requestCode=6 flag=1"), false);
            // A type with the trait has taken over the flag; for the other type the request
            // changed nothing and the setting is still off.
            EXPECT_EQ(Box().GetUpdateVXWhenNotMeasuring(), updates);
        });
    }
}

namespace {

// The watch measures points that wait for the operator after the first, so
// a trigger always finds it running.
void HoldTheWatch(MeasProfileWrapper& store) {
    // Replaces the acquisition of the watch profile. The watch then sends MeasureDiscretePt in
    // place of a temporal scan, which is why the tests using this helper hook that command, and it
    // shows a process dialog while it waits for the second point.
    MSinglePt held;
    held.name = QStringLiteral("Held Pt");
    // Two is the least that makes the watch wait: the first point is measured at once, the second
    // is held for the operator.
    held.points.SetValue(2);
    store.AddAcquisition(held);
    const int watch = store.FindProfile(Tr("Watch Update"));
    // In a helper an assertion leaves the helper alone: the test that called it goes on, though
    // marked as failed.
    ASSERT_GE(watch, 0);
    // The profile gets the acquisition at the end of the store's list, where the call above put
    // it, and not the local one, which is gone when this function returns.
    store.profiles.GetAt(watch)->SetAc(*store.acquisitions.GetAt(store.acquisitions.GetSize() - 1));
}

} // namespace

// A measure trigger during a watch must not start a second measurement. It sets a flag on the
// tracker that asks for the next update to be sent as a point. The watch is stopped before such an
// update comes, so the trigger ends with 3.
TEST_F(HostRequestTest, AMeasureTriggerDuringAWatchAsksForTheNextSampleAsAPoint) {
    RunProgram({}, [&](CVantorelDlg&) {
        RequestSim& logging = UseRequestSim();
        HoldTheWatch(Store());
        int measure = 0;
        int stop = 0;
        bool requested = false;
        logging.onCommand = [&](const QString& name) {
            // A trigger number other than 0 shows that the first point has been seen; later
            // measuring commands are left alone.
            if (name != QStringLiteral("MeasureDiscretePt") || measure)
                return;
            measure = SendRequest(QStringLiteral("VXIPTriggerProbeMeasurement kind=1"));
            // Counted before the request goes out and copied into the dialog callback, which can
            // run when this handler and its variables are gone.
            const qsizetype answers = host->Sent(QStringLiteral("VXIRCAttributesTracker")).size();
            // Serves as a marker. It is sent after the trigger, so once its answer is in, the
            // trigger has been handled as well.
            SendRequest(QStringLiteral("VXIPAttributesRequest"));
            // Once the trigger was handled the watch is stopped.
            OnProcessDialog([&, answers](DProg&) {
                EXPECT_TRUE(PumpUntil([&] {
                    return host->Sent(QStringLiteral("VXIRCAttributesTracker")).size() > answers;
                }));
                // Must be read before the stop goes out, because the end of the watch withdraws
                // the flag; the next test checks that.
                requested = Tracker().GetSendMeasWithUpdate();
                stop = SendRequest(QStringLiteral("VXIPTriggerProbeMeasurement kind=0"));
            });
        };
        Request(QStringLiteral("VXIPInstrumentAction actionCode=4"), true);
        EXPECT_TRUE(requested);
        // The watch ended before the sample came: the trigger ends with it.
        EXPECT_EQ(CompletionOf(measure), QStringLiteral("MeasurementDone 3"));
        // The stop's completion may follow that of the watch, for which Request has already
        // waited.
        EXPECT_TRUE(PumpUntil([&] { return !CompletionOf(stop).isEmpty(); }));
        EXPECT_EQ(CompletionOf(stop), QStringLiteral("ProcessCompleted 2"));
    });
}

// The counterpart to a trigger that gets its sample. If the flag outlived the stopped watch, the
// next ordinary update would reach the host as a measured point nobody asked for. So the test
// sends one more update after the end and checks how it arrives.
TEST_F(HostRequestTest, ATriggerFollowedAtOnceByAStopEndsThreeAndTheNextUpdateStaysAnUpdate) {
    RunProgram({}, [&](CVantorelDlg&) {
        RequestSim& logging = UseRequestSim();
        HoldTheWatch(Store());
        int trigger = 0;
        int stop = 0;
        logging.onCommand = [&](const QString& name) {
            if (name != QStringLiteral("MeasureDiscretePt") || trigger)
                return;
            OnProcessDialog([&](DProg&) {
                trigger = SendRequest(QStringLiteral("VXIPTriggerProbeMeasurement kind=1"));
                // The stop may go out only after the trigger has been taken, or there would be no
                // open request for the next sample to withdraw. An assertion that fails here
                // leaves the callback alone.
                ASSERT_TRUE(PumpUntil([] { return Tracker().GetSendMeasWithUpdate(); }));
                // The stop follows before any sample came.
                stop = SendRequest(QStringLiteral("VXIPTriggerProbeMeasurement kind=0"));
            });
        };
        const Outcome watch = Request(QStringLiteral("VXIPInstrumentAction actionCode=4"), true);
        EXPECT_EQ(watch.completion, QStringLiteral("MeasurementDone 3"));
        ASSERT_TRUE(PumpUntil([&] { return !CompletionOf(stop).isEmpty(); }));
        EXPECT_EQ(CompletionOf(trigger), QStringLiteral("MeasurementDone 3"));
        // Cleared by the end of the watch, although no sample ever came.
        EXPECT_FALSE(Tracker().GetSendMeasWithUpdate());

        // The tracker's next update goes to the host as an update.
        CatchUpWithProgram();
        // The three counts are taken after the program has caught up, so that nothing still on its
        // way is mistaken for an effect of the update below.
        const qsizetype points = host->Sent(QStringLiteral("VXIPMeasurement")).size();
        const qsizetype updates = host->Sent(QStringLiteral("VXIPUpdate")).size();
        const int unsolicited = host->sim->UnsolicitedCompletions();
        float radial = 0.0f;
        float planar = 0.0f;
        // The same call that a pending trigger would turn into a measurement. With the flag
        // cleared it must stay a plain update.
        Tracker().SendUpdatePoint(VXdhvInches::FromMeasuredInches(Vector(60.0, 30.0, 90.0)), true,
                                  &radial, &planar, false, false);
        ASSERT_TRUE(
            PumpUntil([&] { return host->Sent(QStringLiteral("VXIPUpdate")).size() > updates; }));
        // The checks below are that something did not happen, so all that the update may have set
        // off must have arrived first.
        CatchUpWithProgram();
        EXPECT_EQ(host->Sent(QStringLiteral("VXIPMeasurement")).size(), points);
        EXPECT_EQ(host->sim->UnsolicitedCompletions(), unsolicited);
        for (const int number : {trigger, stop})
            EXPECT_EQ(CompletionCount(*host, number), 1) << number;
    });
}

// For each action code a watch is started and held at its second point, the action is sent into
// it, and then the watch is stopped. Code 5 is the exception, since that action is itself the
// stop.
TEST_F(HostRequestTest, InstrumentActionsWhileAWatchRunsEndRefusedOrStopIt) {
    struct Row {
        int code;
        // The action's own completion; empty where its form has none.
        QString completion;
        // What tells the host of the refusal; empty for the stop, which the
        // running watch obeys.
        QString notice;
    };
    const Row rows[] = {
        {0, QStringLiteral("MeasurementDone 3"), QStringLiteral("VXIPInstReportItem")},
        {1, {}, QStringLiteral("VXIPAutoMeasFailed")},
        {2, {}, QStringLiteral("VXIPAutoMeasFailed")},
        {3, {}, QStringLiteral("VXIPAutoMeasFailed")},
        {4, QStringLiteral("MeasurementDone 3"), QStringLiteral("VXIPInstReportItem")},
        {5, {}, {}},
        {6, {}, QStringLiteral("VXIPAutoMeasFailed")},
    };
    RunProgram({}, [&](CVantorelDlg&) {
        RequestSim& logging = UseRequestSim();
        HoldTheWatch(Store());
        // Collects the numbers of requests that must end, each to be checked for exactly one
        // completion after the last row.
        QList<int> completing;
        for (const Row& row : rows) {
            SCOPED_TRACE(row.code);
            int action = 0;
            int stop = 0;
            // Without this the count of measuring commands further down would include those of
            // earlier rows.
            logging.commands.clear();
            logging.onCommand = [&](const QString& name) {
                if (name != QStringLiteral("MeasureDiscretePt") || action)
                    return;
                OnProcessDialog([&](DProg&) {
                    // The same packet class may have been sent in an earlier row, so the wait
                    // below is for one more than this.
                    const qsizetype notices = host->Sent(row.notice).size();
                    action = SendRequest(
                        QStringLiteral("VXIPInstrumentAction actionCode=%1 position=[100,30,80]")
                            .arg(row.code));
                    // Action 5 ends the watch by itself, so no trigger is sent and stop remains 0.
                    if (row.notice.isEmpty())
                        return;
                    // The refusal must be in before the stop is sent. This makes sure it was given
                    // because of the running watch and not after its end.
                    EXPECT_TRUE(PumpUntil([&] { return host->Sent(row.notice).size() > notices; }));
                    if (!row.completion.isEmpty()) {
                        EXPECT_TRUE(PumpUntil([&] { return !CompletionOf(action).isEmpty(); }));
                    }
                    stop = SendRequest(QStringLiteral("VXIPTriggerProbeMeasurement kind=0"));
                });
            };
            // The watch itself is an action 4, so in the row for code 4 a second watch is refused
            // while the first goes on.
            const int watch = SendRequest(QStringLiteral("VXIPInstrumentAction actionCode=4"));
            ASSERT_TRUE(PumpUntil([&] { return !CompletionOf(watch).isEmpty(); }));
            // Stopped by the host's stop or by action 5, the watch ends 3.
            EXPECT_EQ(CompletionOf(watch), QStringLiteral("MeasurementDone 3"));
            completing << watch;
            if (row.notice.isEmpty()) {
                // The watch's second point is never measured, and no result
                // follows the watch's end.
                CatchUpWithProgram();
                // One command means the first point alone: action 5 ended the watch before the
                // held second point was measured.
                EXPECT_EQ(logging.CommandNames().count(QStringLiteral("MeasureDiscretePt")), 1)
                    << logging.CommandNames().join(QLatin1Char(' ')).toStdString();
                const qsizetype ended = CompletionIndex(*host, watch);
                // The packets after this position are those that came after the watch was reported
                // as ended.
                ASSERT_GE(ended, 0);
                QStringList after;
                for (qsizetype i = ended + 1; i < host->received.size(); ++i) {
                    const QString name =
                        host->received[i].value(QStringLiteral("class")).toString();
                    // These three classes would each tell the host of a measurement going on or
                    // giving results after its end. Other packets may follow freely.
                    if (name == QStringLiteral("VXIPMeasurement") ||
                        name == QStringLiteral("VXIPUpdate") ||
                        name == QStringLiteral("VXIPMeasurementInitiated"))
                        after << name;
                }
                EXPECT_EQ(after, QStringList());
            }
            // Still 0 in the row for action 5, where no trigger was sent.
            if (stop) {
                ASSERT_TRUE(PumpUntil([&] { return !CompletionOf(stop).isEmpty(); }));
                completing << stop;
            }
            EXPECT_EQ(CompletionOf(action), row.completion);
            if (!row.completion.isEmpty())
                completing << action;
            // The handler refers to the variables of this pass of the loop, which are about to go.
            // It must be dropped before the next command can call it.
            logging.onCommand = nullptr;
        }
        CatchUpWithProgram();
        // Every request that ends has ended once; the others are the actions
        // whose form sends no completion.
        for (const int number : std::as_const(completing))
            EXPECT_EQ(CompletionCount(*host, number), 1) << number;
        // Instrument actions of codes 1, 2, 3, 5 and 6 have no completion, so they remain in the
        // host's list of open requests. A watch or a trigger found open there would be an error.
        for (auto it = host->sim->OpenRequests().constBegin();
             it != host->sim->OpenRequests().constEnd(); ++it)
            EXPECT_TRUE(it.value() == QStringLiteral("VXIPInstrumentAction") ||
                        it.value() == QStringLiteral("VXIPAttributesRequest"))
                << it.value().toStdString();
        EXPECT_EQ(host->sim->UnsolicitedCompletions(), 0);
    });
}

// Three requests measure with the same automatic acquisition. Each is sent twice with the same
// three samples, first with a narrow filter that leaves a single sample and then with a wide one,
// so the difference in the result is due to the filter alone.
TEST_F(HostRequestTest, APointWhoseSigmaFilterLeavesOneSampleEndsRefusedAndTheHostHearsWhy) {
    struct Row {
        const char* what;
        QString line;
        QStringList commands;
        // What reaches the host for the refused point.
        QStringList packets;
        // The request's completion; empty where its form has none.
        QString completion;
    };
    const Row rows[] = {
        {"ADM search lock",
         QStringLiteral("VXIPADMSearchLock"),
         {"MeasureDiscretePt"},
         {"VXIPInstReportItem"},
         QStringLiteral("MeasurementDone 3")},
        {"ADM point check",
         QStringLiteral("VXIPADMPointCheck positions=[[100,30,80]]"),
         {"ADMGoToSearchLock", "MeasureDiscretePt"},
         {"VXIPInstReportItem"},
         QStringLiteral("MeasurementDone 3")},
        {"action 1 measures at the position",
         QStringLiteral("VXIPInstrumentAction actionCode=1 position=[100,30,80]"),
         {"ADMGoToSearchLock", "MeasureDiscretePt"},
         {"VXIPInstReportItem", "VXIPAutoMeasFailed"},
         {}},
    };
    RunProgram({}, [&](CVantorelDlg&) {
        RequestSim& logging = UseRequestSim();
        // The tracker's own settings, changed in place and not on a copy, so they hold for all
        // rows below.
        MSinglePt& point = Tracker().GetAutoMeasAcquisition();
        point.samplesPerPt.SetValue(3);
        point.sampleOnController.SetValue(false);
        point.autoOutlierRejection.SetValue(true);
        // Kept wide so that the ppm limit has no say here; otherwise the point could end with 4
        // for a reason this test is not about.
        point.ppmTolerance.SetValue(1000.0);
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            // The samples lie at 0, 1 and 5, with squared distances from the mean of 4, 1 and 9.
            // These add up to 14, and divided by 2 give 7, the square of 2.65. Half of that is
            // 1.32, so the band runs from 0.68 to 3.32 and holds just the 1.
            point.autoOutlierThreshold.SetValue(0.5);
            // Mean 2, deviation 2.65 (x 0.1 mm): within half a deviation of
            // the mean lies the middle sample only.
            logging.sampleDistances = {0.0, 1e-4, 5e-4};
            // Whether to wait for a completion follows from the row: action 1 has none, so there
            // the commands are what shows its progress.
            const Outcome refused =
                Request(row.line, !row.completion.isEmpty(), row.commands.size());
            EXPECT_EQ(refused.commands.join(QLatin1Char(' ')).toStdString(),
                      QStringList(row.commands).join(QLatin1Char(' ')).toStdString());
            // The beam's position updates during the search are no matter here.
            const auto results = [](QStringList packets) {
                // The list comes in by value, so the outcome keeps its updates.
                packets.removeAll(QStringLiteral("VXIPUpdate"));
                return packets.join(QLatin1Char(' ')).toStdString();
            };
            EXPECT_EQ(results(refused.packets),
                      QStringList(row.packets).join(QLatin1Char(' ')).toStdString());
            EXPECT_EQ(refused.completion, row.completion);
            // The reason is the same on all three roads. An RMS error needs at least two samples,
            // so a single one left over cannot be sent as a point, and the text names the
            // threshold in force.
            EXPECT_EQ(LastReport().join(QLatin1Char('|')).toStdString(),
                      "Point refused: RMS error not available, the 0.5 sigma filter left a single "
                      "sample.");
            // What follows the bracket is not compared, just the fixed start of the title.
            const QString title = host->Sent(QStringLiteral("VXIPInstReportItem"))
                                      .last()
                                      .value(QStringLiteral("title"))
                                      .toString();
            EXPECT_TRUE(title.startsWith(QStringLiteral("Point Not Measured (")))
                << title.toStdString();

            // With the filter at three deviations the same samples give a point.
            point.autoOutlierThreshold.SetValue(3.0);
            // Three deviations are 7.94, and the sample farthest from the mean lies 3 away, so all
            // three are kept. The sample distances are still those set above.
            const Outcome measured =
                Request(row.line, !row.completion.isEmpty(), row.commands.size());
            EXPECT_EQ(results(measured.packets), "VXIPMeasurement");
            if (!row.completion.isEmpty()) {
                EXPECT_EQ(measured.completion, QStringLiteral("MeasurementDone 2"));
            }
        }
    });
}

// The watch is stopped by the program itself at a moment when the host cannot be told. The test
// checks that its completion is kept until the heartbeat is back, then sent once, and that the
// program works on as before.
TEST_F(HostRequestTest, AWatchTheLostHeartbeatStopsEndsAtTheHostOnceTheHeartbeatReturns) {
    // The program's clock runs with the real one and jumps a second at a
    // time while the host's heartbeat is to be missed.
    QElapsedTimer real;
    real.start();
    // Milliseconds added to the real time. It also tells, by being other than 0, that the silence
    // has begun.
    quint32 jumped = 0;
    bool jumping = false;
    // Adding to the real time, and not replacing it, lets waits that rely on a moving clock go on
    // working while nothing jumps.
    Clock::SetTickSource([&] { return quint32(real.elapsed()) + jumped; });
    struct RealClockAfterwards {
        // Puts the real clock back on each way out of the test, also after a failed assertion. It
        // is declared after the values the tick source refers to, so it is destroyed before them
        // and the source never reads a variable that is gone.
        ~RealClockAfterwards() { Clock::SetTickSource({}); }
    } restore;
    RunProgram({}, [&](CVantorelDlg&) {
        RequestSim& logging = UseRequestSim();
        HoldTheWatch(Store());
        QTimer jumper;
        // At 2 ms a tick and 1000 ms a jump, ten ticks bring 10 s of program time in about 20 ms,
        // so the test need not sit through the heartbeat's timeout.
        jumper.setInterval(2);
        QObject::connect(&jumper, &QTimer::timeout, [&] {
            if (!jumping)
                return;
            // The jumps end as soon as the loss is noticed; from then on the clock runs at its
            // real pace again.
            if (Tracker().IsHeartbeatLost())
                jumping = false;
            else
                jumped += 1000;
        });
        jumper.start();
        logging.onCommand = [&](const QString& name) {
            if (name != QStringLiteral("MeasureDiscretePt") || jumped)
                return;
            // The watch waits for its second point: the host falls silent.
            OnProcessDialog([&](DProg&) {
                // The heartbeat must be off before the clock jumps. While it still arrived, the
                // loss would not be noticed.
                host->sim->SetHeartbeat(false);
                jumping = true;
            });
        };
        // Sent without waiting for a completion, which cannot come until the heartbeat is back.
        const int watch = SendRequest(QStringLiteral("VXIPInstrumentAction actionCode=4"));
        // The wait's own time runs on the jumping clock: its bound is the
        // program's time, a few seconds of the real one.
        ASSERT_TRUE(
            PumpUntil([&] { return Tracker().IsHeartbeatLost() && !Box().IsMeasuring(); }, 3600.0));
        // The handler has done its work and must not interfere with the request sent at the end of
        // the test.
        logging.onCommand = nullptr;
        // The watch ended while nothing could reach the host; its end
        // follows the host's next heartbeat.
        const qsizetype before = host->received.size();
        host->sim->SetHeartbeat(true);
        // Sends a heartbeat at once, so that the program need not wait for the next regular one.
        host->sim->SendHeartbeat();
        ASSERT_TRUE(PumpUntil([&] { return !CompletionOf(watch).isEmpty(); }));
        EXPECT_EQ(CompletionOf(watch), QStringLiteral("MeasurementDone 3"));
        // The completion lies behind all that the host had received before the heartbeat returned,
        // so it was indeed held back.
        EXPECT_GE(CompletionIndex(*host, watch), before);
        // The lost heartbeat ended the watch before its second point was measured.
        EXPECT_EQ(logging.CommandNames().count(QStringLiteral("MeasureDiscretePt")), 1);

        // The next request completes as usual.
        const Outcome next = Request(QStringLiteral("VXIPADMSearchLock"), true);
        EXPECT_EQ(next.completion, QStringLiteral("MeasurementDone 2"));
        CatchUpWithProgram();
        // Checked again after a further request, since a completion that was held back could also
        // be sent a second time then.
        EXPECT_EQ(CompletionCount(*host, watch), 1);
        EXPECT_EQ(host->sim->UnsolicitedCompletions(), 0);
    });
}

// A stop trigger ends more than the point being watched: the second point is not begun, and the
// report tells the host where the batch broke off and how much of it was measured.
TEST_F(HostRequestTest, AStopTriggerDuringABatchCancelsTheRestOfIt) {
    RunProgram({}, [&](CVantorelDlg&) {
        RequestSim& logging = UseRequestSim();
        HoldTheWatch(Store());
        int trigger = 0;
        logging.onCommand = [&](const QString& name) {
            // Sent from the first point's measuring command, so the stop arrives when no point has
            // been finished.
            if (name == QStringLiteral("MeasureDiscretePt") && !trigger)
                trigger = SendRequest(QStringLiteral("VXIPTriggerProbeMeasurement kind=0"));
        };
        const Outcome outcome = Request(TwoPointBatch(), true);
        EXPECT_EQ(CompletionOf(trigger), QStringLiteral("ProcessCompleted 2"));
        // With no point measured the batch ends with 3. One measured of two gives 4, as a later
        // test shows.
        EXPECT_EQ(outcome.completion, QStringLiteral("ProcessCompleted 3"));
        const QList<QJsonObject> reports = host->Sent(QStringLiteral("VXIPInstReportItem"));
        ASSERT_FALSE(reports.isEmpty());
        EXPECT_TRUE(reports.last()
                        .value(QStringLiteral("title"))
                        .toString()
                        .startsWith(QStringLiteral("Measure Bath of Points Cancelled (")));
        // The cancel is noted when the batch comes to its second point, so that one is named
        // although the stop came during the first.
        EXPECT_EQ(LastReport(), QStringList({QStringLiteral("at point G_b::t2"),
                                             QStringLiteral("Measured 0 of 2 pts")}));
        // Both views belong to the first point, one to open it and one to end it. The second point
        // was never shown.
        EXPECT_EQ(host->Sent(QStringLiteral("VXIPServoView")).size(), 2);
    });
}

// Checks the two offsets of an idle update for the four combinations of active target and valid
// distance. The distance matters just when no target is active: with a target its own offsets are
// sent either way.
TEST_F(HostRequestTest, AnUpdateCarriesTheActiveTargetsOffsetsOrItsFallback) {
    struct Row {
        const char* what;
        bool activeTarget;
        bool distance;
        double radial;
        double planar;
    };
    // Turns the target's offsets, held in local units, into the inches sent to the host. The
    // fallback of 0.75 in the last row is not multiplied by it.
    const double inches = Units::LocalToInches;
    // Without a distance and without a target the host hears the fallback.
    const QList<Row> rows = {
        {"with an active target", true, true, 0.125 * inches, 0.75 * inches},
        {"with an active target and no distance", true, false, 0.125 * inches, 0.75 * inches},
        {"without an active target", false, true, 0.0, 0.0},
        {"without an active target and no distance", false, false, 0.75, 0.75},
    };
    RunProgram({}, [&](CVantorelDlg&) {
        RequestSim& logging = UseRequestSim();
        MeasProfileWrapper& store = Store();
        ASSERT_GT(store.targets.GetSize(), 0);
        MTarget& target = *store.targets[0];
        // The planar offset is the probe radius plus the extra one, 0.25 + 0.5 = 0.75, and the
        // radial offset is the lateral one, 0.125. The values differ so that a forgotten or
        // swapped part would show.
        target.probeRadius = 0.25;
        target.extraPlanarOffset = 0.5;
        target.lateralOffset = 0.125;
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            // All targets are switched off first. Another one left active could supply its offsets
            // and spoil the rows without a target.
            for (int i = 0; i < store.targets.GetSize(); ++i)
                store.targets[i]->active = false;
            target.active = row.activeTarget;
            logging.simStatus->validDistance = row.distance;
            const Outcome outcome =
                Request(QStringLiteral("VXIPUpdateRequest requestCode=1"), false);
            // Here the update is the whole answer, so the list must hold it once and nothing else.
            EXPECT_EQ(outcome.packets, QStringList({QStringLiteral("VXIPUpdate")}));
            const QList<QJsonObject> updates = host->Sent(QStringLiteral("VXIPUpdate"));
            ASSERT_FALSE(updates.isEmpty());
            const QJsonObject& fields = updates.last();
            EXPECT_NEAR(fields.value(QStringLiteral("radialOffset")).toDouble(), row.radial, 1e-6);
            EXPECT_NEAR(fields.value(QStringLiteral("planarOffset")).toDouble(), row.planar, 1e-6);
        }
    });
}

// An update taken as a point during a batch counts as the measurement of the current batch point.
// The sample completes the trigger and the first point, the batch goes on to the second, and the
// stop there leaves one of two measured, which ends the batch with 4.
TEST_F(HostRequestTest, ASampleTakenForABatchPointCountsAndTheBatchEndsOnce) {
    RunProgram({}, [&](CVantorelDlg&) {
        RequestSim& logging = UseRequestSim();
        HoldTheWatch(Store());
        // The sample lies at the first batch point; updates carry their
        // horizontal angle negated.
        const VXdhvInches sample = VXdhvInches::FromMeasuredXYZInches(Vector(1.0, 2.0, 3.0));
        int points = 0;
        int measure = 0;
        int stop = 0;
        logging.onCommand = [&](const QString& name) {
            if (name != QStringLiteral("MeasureDiscretePt"))
                return;
            // Counts the batch points by their measuring commands. The first is answered by a
            // sample, the second by a stop.
            if (++points == 1) {
                measure = SendRequest(QStringLiteral("VXIPTriggerProbeMeasurement kind=1"));
                OnProcessDialog([&](DProg&) {
                    // The sample must not be sent before the trigger has been taken, or it would
                    // go out as a mere update and the first point would stay open.
                    ASSERT_TRUE(PumpUntil([] { return Tracker().GetSendMeasWithUpdate(); }));
                    float radial = 0.0f;
                    float planar = 0.0f;
                    // The sample lies on the first batch point, so it is well within the batch's
                    // tolerance of 0.5.
                    Tracker().SendUpdatePoint(sample, true, &radial, &planar, false, false);
                });
            } else if (points == 2) {
                stop = SendRequest(QStringLiteral("VXIPTriggerProbeMeasurement kind=0"));
            }
        };
        const Outcome outcome = Request(TwoPointBatch(), true);
        // The batch moved on after the sample. With 1 it would have stopped at the first point,
        // with 0 it would never have measured.
        EXPECT_EQ(points, 2);
        EXPECT_EQ(outcome.completion, QStringLiteral("ProcessCompleted 4"));
        EXPECT_EQ(CompletionOf(stop), QStringLiteral("ProcessCompleted 2"));
        // The trigger ends with the sample it asked for; the batch ends once.
        EXPECT_EQ(CompletionOf(measure), QStringLiteral("MeasurementDone 2"));
        // The sample's point reached the host, and no completion went out
        // unsolicited.
        bool sampleSent = false;
        // The sample is recognised by the note it carries, as its values alone would not tell it
        // from a point measured in the usual way.
        for (const QJsonObject& point : host->Sent(QStringLiteral("VXIPMeasurement")))
            for (const QJsonValue& line : point.value(QStringLiteral("notes")).toArray())
                sampleSent |=
                    line.toString() == QStringLiteral("Single Sample Sent from Update Stream");
        EXPECT_TRUE(sampleSent);
        // Number 0 stands for no request, so a completion found under it would be one that answers
        // nothing.
        EXPECT_TRUE(CompletionOf(0).isEmpty());
        Vector reference;
        double tolerance = 0.0;
        // The position check set for the batch points is lifted also when the batch ends with some
        // of them measured.
        EXPECT_FALSE(Tracker().GetPositionCheck(reference, tolerance));
    });
}

// Writes the same log entry after each setting of the switch and counts the entries in the file.
// The count must stand still while the switch is off.
TEST_F(HostRequestTest, TheHostsCheckLogSwitchDecidesWhetherTheCheckLogsAreWritten) {
    const QString opChecks =
        DataPaths::MapPath(QStringLiteral("C:\\Vexlar DMS Data\\System\\LTrackOpCheck.txt"));
    // The host's data folder, where the logs go, is the host's to make.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(opChecks).absolutePath()));
    RunProgram({}, [&](CVantorelDlg&) {
        UseRequestSim();
        struct Row {
            const char* line;
            bool on;
            // The number in the file so far and not per row: 1 after the first, still 1 after the
            // entry with the switch off, and 2 when it is on again.
            int entries; // header and result line each
        };
        const QList<Row> rows = {
            {"VXIPUpdateRequest requestCode=5 flag=1", true, 1},
            {"VXIPUpdateRequest requestCode=5 flag=0", false, 1},
            {"VXIPUpdateRequest requestCode=5 flag=1", true, 2},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.line);
            Request(QString::fromLatin1(row.line), false);
            EXPECT_EQ(Tracker().GetCheckLogOn(), row.on);
            // Called in all rows, also with the switch off, so it is the log and not its caller
            // that must obey the switch.
            Tracker().GetDMSLog()->LogOpCheck({QStringLiteral("Closure OK")});
            QFile file(opChecks);
            // Opened as plain bytes without the text mode, so the carriage returns searched for
            // below are still there.
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll().count("   Closure OK\r\n"), row.entries);
        }
    });
}

// The good case of a trigger during a watch: the sample arrives in time and ends the trigger with
// 2, while the watch keeps running until the stop. The three requests must each end once, so the
// sample may not complete the watch as well.
TEST_F(HostRequestTest, ATriggersSampleDuringAWatchEndsTheTriggerAndTheWatchEndsOnce) {
    RunProgram({}, [&](CVantorelDlg&) {
        RequestSim& logging = UseRequestSim();
        HoldTheWatch(Store());
        int trigger = 0;
        int stop = 0;
        logging.onCommand = [&](const QString& name) {
            if (name != QStringLiteral("MeasureDiscretePt") || trigger)
                return;
            trigger = SendRequest(QStringLiteral("VXIPTriggerProbeMeasurement kind=1"));
            OnProcessDialog([&](DProg&) {
                // The update below becomes the trigger's point just because this flag is set; sent
                // too early it would go to the host as an update.
                ASSERT_TRUE(PumpUntil([] { return Tracker().GetSendMeasWithUpdate(); }));
                float radial = 0.0f;
                float planar = 0.0f;
                // The same position as in the test of the stopped trigger, where it arrives as a
                // plain update because the flag had been withdrawn.
                Tracker().SendUpdatePoint(VXdhvInches::FromMeasuredInches(Vector(60.0, 30.0, 90.0)),
                                          true, &radial, &planar, false, false);
                // The sample answered the trigger; the watch goes on until
                // it is stopped.
                EXPECT_TRUE(PumpUntil([&] { return !CompletionOf(trigger).isEmpty(); }));
                EXPECT_EQ(CompletionOf(trigger), QStringLiteral("MeasurementDone 2"));
                // Sent after the trigger's completion was seen, so the result of the trigger
                // cannot come from the stop.
                stop = SendRequest(QStringLiteral("VXIPTriggerProbeMeasurement kind=0"));
            });
        };
        const int action = SendRequest(QStringLiteral("VXIPInstrumentAction actionCode=4"));
        ASSERT_TRUE(PumpUntil([&] { return !CompletionOf(action).isEmpty(); }));
        ASSERT_TRUE(PumpUntil([&] { return !CompletionOf(stop).isEmpty(); }));
        for (const int number : {trigger, stop, action})
            EXPECT_EQ(CompletionCount(*host, number), 1) << number;
        EXPECT_EQ(CompletionOf(stop), QStringLiteral("ProcessCompleted 2"));
        // Action 4 has a completion, unlike most other actions, so nothing may be left open here.
        EXPECT_TRUE(OpenRequests().isEmpty())
            << OpenRequests().join(QLatin1Char(' ')).toStdString();
    });
}

// Both batches end with 3, for different reasons: the second is refused because the first is
// running, the first is stopped before it measured a point.
TEST_F(HostRequestTest, ASecondBatchDuringABatchIsRefusedAndBothEndOnce) {
    RunProgram({}, [&](CVantorelDlg&) {
        RequestSim& logging = UseRequestSim();
        HoldTheWatch(Store());
        int second = 0;
        int stop = 0;
        logging.onCommand = [&](const QString& name) {
            if (name != QStringLiteral("MeasureDiscretePt") || second)
                return;
            second = SendRequest(TwoPointBatch());
            OnProcessDialog([&](DProg&) {
                // The second batch must be refused before the stop goes out. Its 3 then comes from
                // the refusal, and the stop can reach the first batch alone.
                ASSERT_TRUE(PumpUntil([&] { return !CompletionOf(second).isEmpty(); }));
                stop = SendRequest(QStringLiteral("VXIPTriggerProbeMeasurement kind=0"));
            });
        };
        const Outcome first = Request(TwoPointBatch(), true);
        EXPECT_EQ(CompletionOf(second), QStringLiteral("ProcessCompleted 3"));
        EXPECT_EQ(first.completion, QStringLiteral("ProcessCompleted 3"));
        ASSERT_TRUE(PumpUntil([&] { return !CompletionOf(stop).isEmpty(); }));
        for (const int number : {second, stop})
            EXPECT_EQ(CompletionCount(*host, number), 1) << number;
        // The list of open requests covers the first batch too, whose number is not among those
        // counted above.
        EXPECT_TRUE(OpenRequests().isEmpty())
            << OpenRequests().join(QLatin1Char(' ')).toStdString();
    });
}

// The request asks to wait for a result but neither starts a measurement nor allows time for one.
// Nothing can come, so it has to end with 3 right away and not leave the host waiting.
TEST_F(HostRequestTest, AConfigureAndMeasureThatWaitsForNoTimeEndsAtOnce) {
    RunProgram({}, [&](CVantorelDlg&) {
        UseRequestSim();
        const Outcome outcome = Request(
            QStringLiteral("VXIPMPConfigureAndMeasure wait=true measure=false measuringTime=0"),
            true);
        EXPECT_EQ(outcome.completion, QStringLiteral("MeasurementDone 3"));
        // A request left pending would be answered by some later measurement that has nothing to
        // do with it.
        EXPECT_FALSE(Tracker().IsRequestPending());
        EXPECT_TRUE(OpenRequests().isEmpty())
            << OpenRequests().join(QLatin1Char(' ')).toStdString();
    });
}
