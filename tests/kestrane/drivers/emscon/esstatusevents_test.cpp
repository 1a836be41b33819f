// The server's status events per driver family: the beam flags, callbacks,
// beeps, texts, boxes and commands of each event by the state before, the
// emScon version and the interaction mode.
#include "esmeasurefixture.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/units.h"
#include "kestrane/core/alarms.h"
#include "ulvo/ulvomath.h"

#include <optional>

using namespace EsCodec;

namespace {

// The callback calls an event may make, with their arguments.
const QStringList kWatched{"OnBeamValidIFMDistance",
                           "OnBeamOnRetro",
                           "OnBeamBroken",
                           "On6DStatusChange",
                           "OnTriggerButtonPressed",
                           "OnTriggerButton1Pressed",
                           "OnTriggerButton2Pressed",
                           "OnTriggerButton3Pressed",
                           "OnTriggerButton4Pressed",
                           "BeepUser",
                           "SetStatusText",
                           "OnReportDataAvailable",
                           "UpdateVXIRCStatusErrorMsg",
                           "UpdateVXIRCStatus",
                           "OnTargetMismatch",
                           "SendUnsolicitedMeasurementNotificationToVXIRC",
                           "WaitForProcessDoneOrUserStop"};

// A Nivel reading: its status and tilts in arc seconds.
struct NivelReading {
    // The tables use three values: 0 stores the tilts and gives level state 0, 1 stores them too
    // but gives state 1 and a "NOT ACCURATE" text, and 2 stores nothing and gives a "NO DATA"
    // text.
    qint32 status;
    // Arrange converts these into the unit the driver's server sends, so the rows can be read
    // against the level text in arc seconds.
    double x, y;
};

// What holds before an event besides the beam, and how the tracker answers.
struct Before {
    // Silences the beam callbacks but not the flags: in the rows that set it, event 25 still
    // clears onRetro and validDistance and event 27 still sets them.
    bool suppressBeamUpdates = false;
    // Goes into serverBusy. The AT9xx row for event 107 expects neither a Nivel request nor a
    // callback while it is set.
    bool busy = false;
    // The active reflector is a probe with this tip type; 0: the tracker's
    // own reflector.
    qint32 probeTip = 0;
    // A set-probe command is still waiting for its answer, so event 37 counts as that answer and
    // the tip adapter is not loaded again.
    bool setProbePending = false;
    // What the callback answers when the driver asks whether a process is measuring. If true,
    // event 26 stops after OnTargetMismatch and leaves the result to that process.
    bool processMeasuring = false;
    // Goes into the static Units::toolBarModeOn, which outlives the case, so Restore has to switch
    // it off again.
    bool toolBarMode = false;
    bool measurementStarted = false;
    // The measurement status: the level in range, out of range, no answer.
    enum { levelInRange, levelOutOfRange, noAnswer } measurementStatus = levelInRange;
    // The level monitor's state.
    int levelState = 0;
    // Scripted as system parameter 5002, 2 for on and 0 for off. It decides whether an
    // out-of-range level brings the long error message and the box or report.
    bool levelCompOn = true;
    // The Nivel, switched on, answers its request with this reading.
    std::optional<NivelReading> nivel = std::nullopt;
    // The probe's result follows the event.
    bool probeResultFollows = false;
};

// One row of a table: the state before, the event, and everything expected after it. Rows are
// written by position or with designated initializers, and both depend on the order of the fields.
// Moving a field breaks the designated rows and can silently change the meaning of the positional
// ones, where neighbouring bools and ints convert into each other. New fields belong at the end,
// with a default.
struct EventCase {
    qint32 event;
    // Sets onRetro and validDistance together before the event. The two fields further down give
    // the expected values of the same flags afterwards.
    bool lockedBefore;
    // Some events react from a certain version on, so the tables hold rows on both sides of the
    // limit: 2.9 and 3.0 for events 143 to 146, 3.4 and 3.5 for event 150.
    double version;
    // The interaction mode the callback reports. Rows with mode 2 expect no message box, while the
    // same event with mode 0 may expect one.
    int mode;
    // The watched calls in the order they are made, each as "name(arg,arg)". A repeated call has
    // to be listed as often as it occurs.
    QStringList calls;
    bool onRetro, valid;
    // Used twice by Run: as the number of OK answers planned before the event, and as the number
    // of boxes that must have appeared after it.
    int boxes;
    // Whether the event posts a quit message. The rows for event 851 expect this in both modes,
    // with or without a box.
    bool quits = false;
    Before before = {};
    // The commands sent, 121 with its parameter.
    QStringList sent = {};
    // The kinds of the system beeps.
    QList<UINT> beeps = {};
    // The level monitor afterwards, "state x y" ("-" for no reading yet),
    // and the Nivel switch; not looked at when empty.
    QString level = {};
    // The texts of the boxes; not looked at when empty.
    QStringList boxTexts = {};
};

// The measurement-status bits of a tracker with its level in range or not.
constexpr qint32 kLevelInRangeBits = 0x4000 | 0x8000 | 0x10000;
// Differs from the in-range value only by the missing 0x8000, so that bit alone moves a case from
// one branch to the other.
constexpr qint32 kLevelOutOfRangeBits = 0x4000 | 0x10000;

} // namespace

// Runs tables of status events against one driver type. For each row Run calls Arrange, sends the
// event, compares callbacks, flags, boxes, beeps and commands, and calls Restore. The driver and
// the fake server live on from row to row, so whatever Arrange does not set again is carried over.
// The static functions hold the rows that several drivers share, and each driver's test adds its
// own. Members of the base class need "this->" because the base depends on the template parameter.
template <typename Driver> class EsStatusEventTest : public EsMeasureTest<Driver> {
protected:
    // Goes through the rows in order on one driver. A row may rely on what an earlier one left
    // behind, as the Nivel rows do, so sorting or splitting a table can change its results.
    void Run(const QList<EventCase>& cases) {
        auto& d = *this->driver;
        for (const EventCase& c : cases) {
            // The checks below are the same lines for every row, so without this trace a failure
            // would not tell which row it belongs to.
            SCOPED_TRACE(testing::Message() << "event " << c.event << " locked " << c.lockedBefore
                                            << " version " << c.version << " mode " << c.mode);
            // A quit message from an earlier row, such as event 851, would otherwise count for
            // this one.
            ResetQuitMessage();
            // Comes before the lists are cleared below, so that calls and commands caused by the
            // preparation are not taken for effects of the event.
            Arrange(c.before);
            TkrStatus& status = d.GetTkrStatus();
            // Both beam flags start equal, so a row describes a beam that is either fully locked
            // or lost, not one that is on the reflector without a valid distance.
            status.onRetro = c.lockedBefore;
            status.validDistance = c.lockedBefore;
            status.distanceLastSetWithADM = false;
            d.emsconVersion = c.version;
            this->callback.userInteractionMode = c.mode;
            this->callback.calls.clear();
            this->server.received.clear();
            // The recorded boxes are not cleared between rows. This count marks where the boxes of
            // the present row begin.
            const qsizetype boxesBefore = this->boxes.Boxes().size();
            // The answers must be planned before the event, because the box opens while the event
            // is being dispatched.
            for (int i = 0; i < c.boxes; ++i)
                this->boxes.Plan(IDOK);
            // Created anew for each row and after Arrange, so it holds the beeps of this event
            // alone.
            const BeepRecorder beeps;
            // Sent before the dispatch because the dispatch itself does the waiting: the button
            // event returns once the wait is over, and a result sent afterwards would come too
            // late to end it.
            if (c.before.probeResultFollows)
                this->server.Send(EsResults::ProbeSingle({}, {}));
            const QByteArray packet = EsWire::StatusChange(c.event);
            // The packet goes straight into the driver, not through the fake server, so its
            // effects can be checked as soon as the call returns. Events the driver does not know
            // must return true as well. A failure here leaves Run at once, and the remaining rows
            // are not run.
            ASSERT_TRUE(d.DispatchEsPacket(packet.constData(), int(packet.size())));
            QStringList calls;
            for (const auto& call : this->callback.calls) {
                // Calls outside kWatched are dropped. A row therefore says nothing about them, and
                // a new callback has to be added to that list before a table can expect it.
                if (kWatched.contains(call.name))
                    calls.append(call.name + "(" + call.args.join(',') + ")");
            }
            EXPECT_EQ(calls, c.calls);
            EXPECT_EQ(status.onRetro, c.onRetro);
            EXPECT_EQ(status.validDistance, c.valid);
            // Compares the growth of the list, not its length. With 3 boxes recorded before the
            // row and 4 after it, the row must expect 1.
            EXPECT_EQ(this->boxes.Boxes().size() - boxesBefore, c.boxes);
            EXPECT_EQ(QuitMessagePosted(), c.quits);
            // Compares the full list in order, so an additional request fails the row just as a
            // missing one does. Rows without a sent list require that nothing was sent.
            EXPECT_EQ(this->SentFrom(), c.sent);
            QList<UINT> kinds;
            for (const BeepCall& beep : beeps.Calls()) {
                // Tone beeps with a frequency are skipped here. TheFaceEventsAndTheToneBeeps
                // checks those.
                if (!beep.tone)
                    kinds.append(beep.kind);
            }
            EXPECT_EQ(kinds, c.beeps);
            if (!c.level.isEmpty()) {
                const Alarms& alarms = *d.alarms;
                // Tells a missing reading from a reading of zero. QString::number keeps six
                // significant digits, which hides the rounding left by the conversion from arc
                // seconds to radians and back, so -3 is compared as "-3".
                const auto reading = [&](Alarms::Quantity quantity, double value) {
                    return alarms.HasReading(quantity) ? QString::number(value)
                                                       : QStringLiteral("-");
                };
                // The first arg call fills %1 and the second fills %2 to %4 in one step. For
                // example, state 0 with tilts -3 and 4 and the Nivel switched on gives "0 -3 4
                // on".
                EXPECT_EQ(QStringLiteral("%1 %2 %3 %4")
                              .arg(alarms.levelMonitorStatus)
                              .arg(reading(Alarms::levelX, alarms.GetLevelX()),
                                   reading(Alarms::levelY, alarms.GetLevelY()),
                                   d.NivelEnabled() ? "on" : "off"),
                          c.level)
                    << c.level.toStdString();
            }
            if (!c.boxTexts.isEmpty()) {
                QStringList texts;
                // Skips the boxes of earlier rows, which are still in the list.
                for (const MessageBoxRecord& box : this->boxes.Boxes().mid(boxesBefore))
                    texts.append(box.text);
                EXPECT_EQ(texts, c.boxTexts);
            }
            Restore();
        }
        // The last row may have posted a quit message too, and it must not reach the code that
        // runs after the table.
        ResetQuitMessage();
    }

    // The driver's state and the tracker's answers for one case.
    void Arrange(const Before& b) {
        // The order matters in places: the general tracker script comes first and single commands
        // are changed after it, and the active reflector is noted before the probe replaces it.
        auto& d = *this->driver;
        // A copy, so the changes for this row do not reach the fixture's tracker or the next row.
        HealthyTracker t = this->tracker;
        t.measurementStatusBits = b.measurementStatus == Before::levelOutOfRange
                                      ? kLevelOutOfRangeBits
                                      : kLevelInRangeBits;
        // The out-of-range rows expect this parameter to be requested, seen as "121.5002" among
        // the sent commands.
        t.parameters[5002] = b.levelCompOn ? 2 : 0;
        ScriptTracker(this->server, t);
        this->server.Script(cmdGetActiveProbe,
                            FakeEmsconServer::Reply{true, 0, ActiveProbePayload(0, 0), {}});
        // Has to follow ScriptTracker, which sets up the answers of the healthy tracker. The
        // driver then gets no reply to this one command and the others still work.
        if (b.measurementStatus == Before::noAnswer)
            this->server.Silence(cmdGetMeasurementStatus);
        // Set for every row, so a Nivel switched on by one row is off again in the next unless
        // that row asks for it.
        d.systemSettings.nivelEnabled = b.nivel ? 1 : 0;
        if (b.nivel) {
            // Milliradians from the AT9xx server, radians from the AT40x servers.
            const double perArcSecond = DTR / (d.IsAT9xx() ? 3.6 : 3600.0);
            // An arc second is DTR / 3600 radians, and DTR / 3.6 is the same angle in
            // milliradians. A tilt of 3 arc seconds is thus sent as about 0.01454 by the AT9xx
            // server and as about 0.00001454 by an AT40x server. The reading travels as a packet
            // of its own, not as the payload of the reply.
            this->server.Script(
                cmdStartNivelMeasurement,
                FakeEmsconServer::Reply{false,
                                        0,
                                        {},
                                        {NivelPacket(b.nivel->status, b.nivel->x * perArcSecond,
                                                     b.nivel->y * perArcSecond)}});
        }
        d.suppressBeamUpdates = b.suppressBeamUpdates;
        d.GetTkrStatus().serverBusy = b.busy;
        // WaitState returns a reference to the command's wait flag: 0 while its answer is awaited,
        // 1 once it has come.
        d.WaitState(cmdSetProbe) = b.setProbePending ? 0 : 1;
        this->callback.measuringAnswer = b.processMeasuring;
        Units::toolBarModeOn = b.toolBarMode;
        // With measurementStarted true, event 26 notifies but does not wait. measurementRunning is
        // cleared in each row, so the started flag alone makes the difference.
        d.measurementStarted = b.measurementStarted;
        d.measurementRunning = false;
        // Sets the state but leaves the tilts stored in the monitor, so readings from an earlier
        // row are still there when this one is checked.
        d.alarms->levelMonitorStatus = b.levelState;
        ReflectorWrapper& library = *d.GetCurrentReflectors();
        // Noted for every row, even without a probe, because Restore selects this name without
        // asking whether the selection was changed.
        m_reflectorBefore = library.GetActiveReflectorName();
        // With 0 the library is left alone. Otherwise a 6D reflector is added with this code: 1
        // serves as a probe with a tip, 999 as a target without one.
        if (b.probeTip != 0) {
            Reflector probe;
            probe.name = kCaseProbe;
            probe.is6D = true;
            probe.targetCode = b.probeTip;
            // The probe must be in the library before it can be selected by name on the next line.
            library.AddReflector(probe);
            library.SetActiveReflectorInUI(probe.name);
        }
    }

    // Undoes what would outlive the row: the static toolbar switch, the suppressed beam updates
    // and the probe. Arrange sets the other fields again for each row.
    void Restore() {
        auto& d = *this->driver;
        Units::toolBarModeOn = false;
        d.suppressBeamUpdates = false;
        ReflectorWrapper& library = *d.GetCurrentReflectors();
        // Selects the earlier reflector first, so that the probe is no longer the active one when
        // it is removed.
        library.SetActiveReflectorInUI(m_reflectorBefore);
        library.RemoveReflector(kCaseProbe);
    }

    // The rows every AT40x driver answers alike.
    static QList<EventCase> SharedAT40x() {
        // Known per driver type from its profile. The AT403 rows expect a box text of their own,
        // and the other AT40x drivers share the second one.
        const bool at403 = Driver::kProfile.model == EsModel::at403;
        const QString outOfRangeBox =
            at403 ? QStringLiteral("Level Out of Range! Re-Level tracker. (Re-Initialize not "
                                   "necessary if tracker is warmed up.)")
                  : QStringLiteral("Level Out of Range! Re-Level tracker and Re-Initialize.");
        // This text is expected twice when the compensator is on, as status text and as error
        // message, and once, as status text, when it is off.
        const QString outOfRange = QStringLiteral("Tilt Sensor Status:\nLevel Out of Range");
        // Comes first in each row where the measurement status stays unanswered. The text for the
        // monitor's old state follows it.
        const QString couldNot = QStringLiteral("Tilt Sensor Status: Could not get Measurement "
                                                "Status.\nEnsure the level is operational.");
        // Event 152 first requests the measurement status, command 122. With 0x8000 set, a monitor
        // in state 2 goes back to 0 and command 2 follows. Without that bit the state goes from 0
        // to 2 and parameter 5002 is read to choose between the full warning and the plain status
        // text. With no answer, 122 stays the only command and the old state is reported: 1 as out
        // of accurate range, 3 as no level. In the state 3 row a Nivel that was switched on reads
        // as off afterwards.
        return {
            // The beam events while beam updates are suppressed.
            {25, true, 3.8, 0, {}, false, false, 0, false, {.suppressBeamUpdates = true}},
            {27, false, 3.8, 0, {}, true, true, 0, false, {.suppressBeamUpdates = true}},
            // The level state: in range asks the tracker state.
            {.event = 152,
             .lockedBefore = true,
             .version = 3.8,
             .mode = 0,
             .calls = {"UpdateVXIRCStatus()"},
             .onRetro = true,
             .valid = true,
             .boxes = 0,
             .before = {.levelState = 2},
             .sent = {"122", "2"},
             .level = QStringLiteral("0 - - off")},
            // Out of range with the compensator on: a box, or the report.
            {.event = 152,
             .lockedBefore = true,
             .version = 3.8,
             .mode = 0,
             .calls = {"UpdateVXIRCStatusErrorMsg(Level Out of Range,true)",
                       "UpdateVXIRCStatusErrorMsg(Level Out of Range,true)",
                       "SetStatusText(" + outOfRange + ")",
                       "UpdateVXIRCStatusErrorMsg(" + outOfRange + ",true)", "UpdateVXIRCStatus()"},
             .onRetro = true,
             .valid = true,
             .boxes = 1,
             .before = {.measurementStatus = Before::levelOutOfRange},
             .sent = {"122", "121.5002"},
             .beeps = {MB_ICONHAND},
             .level = QStringLiteral("2 - - off"),
             .boxTexts = {outOfRangeBox}},
            {.event = 152,
             .lockedBefore = true,
             .version = 3.8,
             .mode = 2,
             .calls = {"UpdateVXIRCStatusErrorMsg(Level Out of Range,true)",
                       "UpdateVXIRCStatusErrorMsg(Level Out of Range,true)",
                       "SetStatusText(" + outOfRange + ")",
                       "UpdateVXIRCStatusErrorMsg(" + outOfRange + ",true)",
                       "OnReportDataAvailable(Level Compensator|Level Out of Range! Tracker "
                       "should be Re-Leveled and Re-Initialized!)",
                       "UpdateVXIRCStatus()"},
             .onRetro = true,
             .valid = true,
             .boxes = 0,
             .before = {.measurementStatus = Before::levelOutOfRange},
             .sent = {"122", "121.5002"},
             .beeps = {MB_ICONHAND}},
            // Out of range with the compensator off: the status text only.
            {.event = 152,
             .lockedBefore = true,
             .version = 3.8,
             .mode = 0,
             .calls = {"UpdateVXIRCStatusErrorMsg(Level Out of Range,true)",
                       "UpdateVXIRCStatusErrorMsg(Level Out of Range,true)",
                       "SetStatusText(" + outOfRange + ")", "UpdateVXIRCStatus()"},
             .onRetro = true,
             .valid = true,
             .boxes = 0,
             .before = {.measurementStatus = Before::levelOutOfRange, .levelCompOn = false},
             .sent = {"122", "121.5002"},
             .beeps = {MB_ICONHAND}},
            // The tracker does not answer: the monitor keeps its state, out
            // of the accurate range or without a level.
            {.event = 152,
             .lockedBefore = true,
             .version = 3.8,
             .mode = 0,
             .calls = {"SetStatusText(" + couldNot + ")",
                       "SetStatusText(Tilt Sensor Status:\nLevel Out of Accurate Range)",
                       "UpdateVXIRCStatusErrorMsg(Level Out of Accurate Range,true)",
                       "UpdateVXIRCStatus()"},
             .onRetro = true,
             .valid = true,
             .boxes = 0,
             .before = {.measurementStatus = Before::noAnswer, .levelState = 1},
             .sent = {"122"},
             .beeps = {MB_ICONHAND, MB_ICONEXCLAMATION},
             .level = QStringLiteral("1 - - off")},
            {.event = 152,
             .lockedBefore = true,
             .version = 3.8,
             .mode = 0,
             .calls = {"SetStatusText(" + couldNot + ")",
                       "SetStatusText(Tilt Sensor Status:\nNo Level detected!)",
                       "UpdateVXIRCStatusErrorMsg(No Level detected!,true)", "UpdateVXIRCStatus()"},
             .onRetro = true,
             .valid = true,
             .boxes = 0,
             .before = {.measurementStatus = Before::noAnswer,
                        .levelState = 3,
                        .nivel = NivelReading{0, 0.0, 0.0}},
             .sent = {"122"},
             .beeps = {MB_ICONHAND, MB_ICONHAND},
             .level = QStringLiteral("3 - - off")},
            // The compensator's state does not matter outside state 2.
            {.event = 152,
             .lockedBefore = true,
             .version = 3.8,
             .mode = 0,
             .calls = {"SetStatusText(" + couldNot + ")",
                       "SetStatusText(Tilt Sensor Status:\nLevel Out of Accurate Range)",
                       "UpdateVXIRCStatusErrorMsg(Level Out of Accurate Range,true)",
                       "UpdateVXIRCStatus()"},
             .onRetro = true,
             .valid = true,
             .boxes = 0,
             .before = {.measurementStatus = Before::noAnswer,
                        .levelState = 1,
                        .levelCompOn = false},
             .sent = {"122"},
             .beeps = {MB_ICONHAND, MB_ICONEXCLAMATION}},
            {.event = 152,
             .lockedBefore = true,
             .version = 3.8,
             .mode = 0,
             .calls = {"SetStatusText(" + couldNot + ")",
                       "SetStatusText(Tilt Sensor Status:\nNo Level detected!)",
                       "UpdateVXIRCStatusErrorMsg(No Level detected!,true)", "UpdateVXIRCStatus()"},
             .onRetro = true,
             .valid = true,
             .boxes = 0,
             .before = {.measurementStatus = Before::noAnswer,
                        .levelState = 3,
                        .levelCompOn = false},
             .sent = {"122"},
             .beeps = {MB_ICONHAND, MB_ICONHAND}},
            {.event = 152,
             .lockedBefore = true,
             .version = 3.8,
             .mode = 0,
             .calls = {"UpdateVXIRCStatus()"},
             .onRetro = true,
             .valid = true,
             .boxes = 0,
             .before = {.levelCompOn = false},
             .sent = {"122", "2"}},
            // The tip adapter changed: reloaded unless a set-probe waits
            // or the target has no tip.
            {.event = 37,
             .lockedBefore = true,
             .version = 3.8,
             .mode = 0,
             .calls = {"BeepUser(64)"},
             .onRetro = true,
             .valid = true,
             .boxes = 0,
             .sent = {"106"}},
            {.event = 37,
             .lockedBefore = true,
             .version = 3.8,
             .mode = 0,
             .calls = {"BeepUser(64)"},
             .onRetro = true,
             .valid = true,
             .boxes = 0,
             .before = {.setProbePending = true}},
            {.event = 37,
             .lockedBefore = true,
             .version = 3.8,
             .mode = 0,
             .calls = {"BeepUser(64)"},
             .onRetro = true,
             .valid = true,
             .boxes = 0,
             .before = {.probeTip = 999}},
            // The Nivel event is the AT9xx's only.
            {.event = 107,
             .lockedBefore = true,
             .version = 3.8,
             .mode = 0,
             .calls = {},
             .onRetro = true,
             .valid = true,
             .boxes = 0,
             .before = {.nivel = NivelReading{0, 3.0, -4.0}}},
        };
    }

    // The B-Probe's button press of the AT403 and AT402.
    static QList<EventCase> ProbeButton() {
        // The recorded arguments joined by commas: "*" is recorded for the first one, and the two
        // commas in a row enclose an empty text.
        const QString wait = QStringLiteral(
            "WaitForProcessDoneOrUserStop(*,B-Probe Button Press,Measuring...,,false)");
        // OnTargetMismatch comes first in each row. The notification is then switched on with
        // true, and the event switches it off with false only where it has waited for the result
        // itself. The rows without a wait therefore end with the notification still on.
        return {
            // The wait ends when the probe's result arrives.
            {.event = 26,
             .lockedBefore = true,
             .version = 3.8,
             .mode = 0,
             .calls = {"OnTargetMismatch()", "SendUnsolicitedMeasurementNotificationToVXIRC(true)",
                       wait, "SendUnsolicitedMeasurementNotificationToVXIRC(false)"},
             .onRetro = true,
             .valid = true,
             .boxes = 0,
             .before = {.probeTip = 1, .probeResultFollows = true}},
            // A measuring process takes the result itself.
            {.event = 26,
             .lockedBefore = true,
             .version = 3.8,
             .mode = 0,
             .calls = {"OnTargetMismatch()"},
             .onRetro = true,
             .valid = true,
             .boxes = 0,
             .before = {.probeTip = 1, .processMeasuring = true}},
            // In toolbar mode, and while the driver's own measurement
            // runs, nobody waits.
            {.event = 26,
             .lockedBefore = true,
             .version = 3.8,
             .mode = 0,
             .calls = {"OnTargetMismatch()", "SendUnsolicitedMeasurementNotificationToVXIRC(true)"},
             .onRetro = true,
             .valid = true,
             .boxes = 0,
             .before = {.probeTip = 1, .toolBarMode = true}},
            {.event = 26,
             .lockedBefore = true,
             .version = 3.8,
             .mode = 0,
             .calls = {"OnTargetMismatch()", "SendUnsolicitedMeasurementNotificationToVXIRC(true)"},
             .onRetro = true,
             .valid = true,
             .boxes = 0,
             .before = {.probeTip = 1, .measurementStarted = true}},
        };
    }

    // The events both families answer alike.
    static QList<EventCase> Shared() {
        // Each row starts with a locked beam and expects it to stay locked. Where a version limit
        // exists, the row just below it expects silence: event 150 does nothing at 3.4 and warns
        // at 3.5. Events 143 and 144 appear here only below their limit, because from 3.0 on the
        // families differ in their boxes. Event 851 reports and quits in both modes, and mode 0
        // adds a box. Event 9999 stands for an unknown event, which is accepted without effect.
        return {
            {30, true, 3.8, 0, {}, true, true, 0},
            {100, true, 3.8, 0, {"OnTriggerButtonPressed()"}, true, true, 0},
            {110, true, 3.8, 0, {"OnTriggerButton1Pressed()"}, true, true, 0},
            {120, true, 3.8, 0, {"OnTriggerButton3Pressed()"}, true, true, 0},
            {130, true, 3.8, 0, {"OnTriggerButton2Pressed()"}, true, true, 0},
            {140, true, 3.8, 0, {"OnTriggerButton4Pressed()"}, true, true, 0},
            {143, true, 2.9, 0, {}, true, true, 0},
            {144, true, 2.9, 0, {}, true, true, 0},
            {145, true, 2.9, 0, {}, true, true, 0},
            {145,
             true,
             3.0,
             0,
             {"BeepUser(48)", "SetStatusText(Laser Reaching Limit!)"},
             true,
             true,
             0},
            {146, true, 2.9, 0, {}, true, true, 0},
            {146,
             true,
             3.0,
             0,
             {"BeepUser(48)", "SetStatusText(Laser Not Stabilized!)",
              "OnReportDataAvailable(Laser NOT Stabilized|The Laser is not stabilized. You should "
              "wait before measuring.)"},
             true,
             true,
             0},
            {150, true, 3.4, 0, {}, true, true, 0},
            {150,
             true,
             3.5,
             0,
             {"BeepUser(48)", "SetStatusText(Multiple Tip Adapters Connected!)"},
             true,
             true,
             0},
            {851,
             true,
             3.8,
             2,
             {"UpdateVXIRCStatusErrorMsg(Tracker Sensor Disconnected!,true)",
              "OnReportDataAvailable(Tracker Connection Lost|Cable or WiFi connection should be "
              "checked.)"},
             true,
             true,
             0,
             true},
            {851,
             true,
             3.8,
             0,
             {"UpdateVXIRCStatusErrorMsg(Tracker Sensor Disconnected!,true)",
              "OnReportDataAvailable(Tracker Connection Lost|Cable or WiFi connection should be "
              "checked.)"},
             true,
             true,
             1,
             true},
            {9999, true, 3.8, 0, {}, true, true, 0},
        };
    }

private:
    // Restore removes the probe by this name, so it must not match a reflector the fixture itself
    // puts into the library.
    static constexpr const char* kCaseProbe = "Case Probe";
    // Written by Arrange and read by Restore, which makes the two a pair: a second Arrange without
    // a Restore would note the probe as the earlier reflector.
    QString m_reflectorBefore;
};

using EsStatusEventAT9xxTest = EsStatusEventTest<RuvavESLowLevel>;
using EsStatusEventAT403Test = EsStatusEventTest<Ruvav403ESLowLevel>;
using EsStatusEventAT401Test = EsStatusEventTest<RuvavLittleESLowLevel>;
using EsStatusEventAT402Test = EsStatusEventTest<RuvavPathfinderESLowLevel>;

TEST_F(EsStatusEventAT9xxTest, TheEventsOfTheAT9xx) {
    QList<EventCase> cases = Shared();
    // The Nivel rows depend on their order. The row with status 1 stores 30 and 40 as -30 and -40,
    // and the next one, with status 2 and tilts of 300 and 400, must still find "-30 -40" because
    // its own reading is refused. Event 0 requests the measurement status before it trusts the
    // beam, and reports the beam only if it was not locked before. Event 37 sends 120 and 119
    // after the 106 that the AT40x drivers also send.
    cases += {
        {0, false, 3.8, 0, {"OnBeamValidIFMDistance()"}, true, true, 0, false, {}, {"122"}},
        {0, true, 3.8, 0, {}, true, true, 0, false, {}, {"122"}},
        // Without the measurement status the beam stays as it was.
        {0,
         false,
         3.8,
         0,
         {},
         false,
         false,
         0,
         false,
         {.measurementStatus = Before::noAnswer},
         {"122"}},
        {25, true, 3.8, 0, {"OnBeamBroken()"}, false, false, 0},
        {27, false, 3.8, 0, {"OnBeamValidIFMDistance()"}, true, true, 0},
        {27, true, 3.8, 0, {}, true, true, 0},
        {27, false, 3.8, 0, {}, true, true, 0, false, {.suppressBeamUpdates = true}},
        {27,
         false,
         3.8,
         0,
         {"OnBeamValidIFMDistance()", "On6DStatusChange(true)"},
         true,
         true,
         0,
         false,
         {.probeTip = 1}},
        // Beam updates suppressed, the probe is still reported.
        {27,
         false,
         3.8,
         0,
         {"On6DStatusChange(true)"},
         true,
         true,
         0,
         false,
         {.suppressBeamUpdates = true, .probeTip = 1}},
        // The tip adapter changed: reloaded unless a set-probe waits or the
        // target has no tip.
        {37, true, 3.8, 0, {"BeepUser(64)"}, true, true, 0, false, {}, {"106", "120", "119"}},
        {37, true, 3.8, 0, {"BeepUser(64)"}, true, true, 0, false, {.setProbePending = true}},
        {37, true, 3.8, 0, {"BeepUser(64)"}, true, true, 0, false, {.probeTip = 999}},
        // The Nivel reading goes to the level monitor; the sign follows
        // the tracker's reference distance of 0.
        {.event = 107,
         .lockedBefore = true,
         .version = 3.8,
         .mode = 0,
         .calls = {"UpdateVXIRCStatus()"},
         .onRetro = true,
         .valid = true,
         .boxes = 0,
         .before = {.nivel = NivelReading{0, 3.0, -4.0}},
         .sent = {"51"},
         .level = QStringLiteral("0 -3 4 on")},
        {.event = 107,
         .lockedBefore = true,
         .version = 3.8,
         .mode = 0,
         .calls = {"SetStatusText(Nivel Out Of Range, NOT ACCURATE)", "UpdateVXIRCStatus()"},
         .onRetro = true,
         .valid = true,
         .boxes = 0,
         .before = {.nivel = NivelReading{1, 30.0, 40.0}},
         .sent = {"51"},
         .level = QStringLiteral("1 -30 -40 on")},
        // A reading out of range, a busy server or no Nivel: the monitor
        // keeps what it had.
        {.event = 107,
         .lockedBefore = true,
         .version = 3.8,
         .mode = 0,
         .calls = {"SetStatusText(Nivel Out Of Range, NO DATA)"},
         .onRetro = true,
         .valid = true,
         .boxes = 0,
         .before = {.levelState = 1, .nivel = NivelReading{2, 300.0, 400.0}},
         .sent = {"51"},
         .level = QStringLiteral("1 -30 -40 on")},
        {.event = 107,
         .lockedBefore = true,
         .version = 3.8,
         .mode = 0,
         .calls = {},
         .onRetro = true,
         .valid = true,
         .boxes = 0,
         .before = {.busy = true, .nivel = NivelReading{0, 3.0, -4.0}}},
        {.event = 107,
         .lockedBefore = true,
         .version = 3.8,
         .mode = 0,
         .calls = {"SetStatusText(Nivel IS NOT ENABLED, NO DATA)"},
         .onRetro = true,
         .valid = true,
         .boxes = 0},
        // The level state event is the AT40x's only.
        {152, true, 3.8, 0, {}, true, true, 0},
        {143,
         true,
         3.0,
         0,
         {"BeepUser(48)", "SetStatusText(Quick Release Opened!)"},
         true,
         true,
         1},
        {143,
         true,
         3.0,
         2,
         {"BeepUser(48)", "SetStatusText(Quick Release Opened!)"},
         true,
         true,
         0},
        {144, true, 3.0, 0, {"BeepUser(64)", "SetStatusText()"}, true, true, 1},
        {144, true, 3.0, 2, {"BeepUser(64)", "SetStatusText()"}, true, true, 0},
        {26, true, 3.8, 0, {}, true, true, 0},
        {99, true, 3.8, 0, {"On6DStatusChange(false)"}, true, true, 0},
        {102, true, 3.8, 0, {"OnTriggerButtonPressed()"}, true, true, 0},
    };
    Run(cases);
}

TEST_F(EsStatusEventAT403Test, TheEventsOfTheAT403) {
    QList<EventCase> cases = Shared() + SharedAT40x() + ProbeButton();
    // Unlike the AT9xx, event 0 reports the beam even if it was locked already, and sends no
    // request. Event 25 without a locked beam makes no call, since there is nothing to break.
    // Events 143 and 144 beep and set the text but open no box in mode 0. Event 26 without a probe
    // ends after OnTargetMismatch, with no notification and no wait.
    cases += {
        {0, true, 3.8, 0, {"OnBeamValidIFMDistance()"}, true, true, 0},
        {25, true, 3.8, 0, {"OnBeamBroken()"}, false, false, 0},
        {25, false, 3.8, 0, {}, false, false, 0},
        {27, false, 3.8, 0, {"OnBeamValidIFMDistance()"}, true, true, 0},
        {143,
         true,
         3.0,
         0,
         {"BeepUser(48)", "SetStatusText(Quick Release Opened!)"},
         true,
         true,
         0},
        {144, true, 3.0, 0, {"BeepUser(64)", "SetStatusText()"}, true, true, 0},
        {26, true, 3.8, 0, {"OnTargetMismatch()"}, true, true, 0},
        {99, true, 3.8, 0, {}, true, true, 0},
        {102, true, 3.8, 0, {"OnTriggerButtonPressed()"}, true, true, 0},
    };
    Run(cases);
}

TEST_F(EsStatusEventAT401Test, TheEventsOfTheAT401) {
    // ProbeButton is left out. The same probe that makes the AT403 and AT402 notify and wait gets
    // no more than OnTargetMismatch here.
    QList<EventCase> cases = Shared() + SharedAT40x();
    cases += {
        {25, true, 3.8, 0, {"OnBeamBroken()"}, false, false, 0},
        {27, false, 3.8, 0, {"OnBeamValidIFMDistance()"}, true, true, 0},
        // No B-Probe measurement on the AT401.
        {26, true, 3.8, 0, {"OnTargetMismatch()"}, true, true, 0, false, {.probeTip = 1}},
    };
    Run(cases);
}

TEST_F(EsStatusEventAT402Test, TheEventsOfTheAT402) {
    // Takes the same shared tables as the AT403, button rows included, so a change in ProbeButton
    // affects both drivers.
    QList<EventCase> cases = Shared() + SharedAT40x() + ProbeButton();
    cases += {
        {25, true, 3.8, 0, {"OnBeamBroken()"}, false, false, 0},
        {27, false, 3.8, 0, {"OnBeamValidIFMDistance()"}, true, true, 0},
    };
    Run(cases);
}

// From here on each test runs once for every driver in EsDrivers, so differences between the
// families are decided inside the tests with IsAT9xx.
TYPED_TEST_SUITE(EsStatusEventTest, EsDrivers);

// Four events are sent and two beeps expected, so the face events must be silent.
TYPED_TEST(EsStatusEventTest, TheFaceEventsAndTheToneBeeps) {
    auto& d = *this->driver;
    const BeepRecorder beeps;
    const auto send = [&](qint32 event) {
        const QByteArray packet = EsWire::StatusChange(event);
        d.DispatchEsPacket(packet.constData(), int(packet.size()));
    };
    // Event 31 goes first because face1 is true at the start. Event 30 first would change nothing
    // and so prove nothing.
    send(31);
    EXPECT_FALSE(d.face1);
    send(30);
    EXPECT_TRUE(d.face1);
    send(103);
    send(104);
    const QList<BeepCall> calls = beeps.Calls();
    // Stops the test if a beep is missing, since the lines below index into the list.
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].frequency, 900u);
    EXPECT_EQ(calls[1].frequency, 1000u);
    EXPECT_EQ(calls[1].duration, 100u);
}

TYPED_TEST(EsStatusEventTest, EventsAreIgnoredWhileClosing) {
    auto& d = *this->driver;
    // Set directly on the driver, without the rest of a shutdown, so the flag alone must hold the
    // events back.
    d.closing = true;
    this->callback.calls.clear();
    // Each of these events leaves a trace when the driver is open: 25, 100 and 851 make calls, 31
    // clears face1 and 851 also posts a quit message. The checks below look for all of these
    // traces.
    for (const qint32 event : {25, 31, 100, 851}) {
        const QByteArray packet = EsWire::StatusChange(event);
        d.DispatchEsPacket(packet.constData(), int(packet.size()));
    }
    // Taken back so that the fixture is torn down with the driver in its normal state.
    d.closing = false;
    EXPECT_TRUE(this->callback.calls.isEmpty());
    // Still the starting value, although event 31 would have cleared it.
    EXPECT_TRUE(d.face1);
    EXPECT_FALSE(QuitMessagePosted());
}

TYPED_TEST(EsStatusEventTest, TheCommandsSentOnWeatherAndBatteryEvents) {
    auto& d = *this->driver;
    const auto send = [&](qint32 event) {
        const QByteArray packet = EsWire::StatusChange(event);
        d.DispatchEsPacket(packet.constData(), int(packet.size()));
    };
    // Event 2 comes once with each source. With manual weather the tracker's values are not
    // needed, so the one environment request belongs to the second event.
    d.weatherSource = TrackerLowLevel::weatherManual;
    send(2);
    d.weatherSource = TrackerLowLevel::weatherInternal;
    send(2);
    // Must be confirmed before the list is cleared on the next line. Otherwise the request could
    // turn up among the commands of event 853 below.
    ASSERT_TRUE(this->ServerGot(cmdGetEnvironment, 1));
    this->server.received.clear();
    // Cleared first, so that a true value afterwards can come only from event 8. The AT9xx drivers
    // set it and the others leave it false.
    d.weatherMonitorRequested = false;
    send(8);
    EXPECT_EQ(d.weatherMonitorRequested, d.IsAT9xx());
    // The AT9xx asks for its system settings, command 48, and the AT40x drivers read parameters
    // 5001 and 5000 in that order. As the full list is compared, this also shows that event 8 sent
    // nothing.
    send(853);
    if (d.IsAT9xx()) {
        ASSERT_TRUE(this->ServerGot(cmdGetSystemSettings, 1));
        EXPECT_EQ(this->SentFrom(), QStringList({"48"}));
    } else {
        EXPECT_EQ(this->SentFrom(), QStringList({"121.5001", "121.5000"}));
    }
}

TYPED_TEST(EsStatusEventTest, TheTipAdapterEventAnswersASetProbeThatWaits) {
    // The fake server answers the command with event 37 and no ordinary reply, so the event is the
    // one thing that can end the wait.
    this->server.Script(cmdSetProbe,
                        FakeEmsconServer::Reply{false, 0, {}, {EsWire::StatusChange(37)}});
    // Sends the command and waits inside the call. Event 37 is handled during that wait, which
    // makes the call return true.
    EXPECT_TRUE(this->driver->EsSetProbe(7));
    EXPECT_EQ(this->driver->WaitState(cmdSetProbe), 1);
    // Without a waiting set-probe the same event would add command 106, as the rows for event 37
    // show.
    EXPECT_EQ(this->SentFrom(), QStringList({"137"})) << "no tip adapter reload";
}

TYPED_TEST(EsStatusEventTest, ATargetMismatchMakesTheServerBusy) {
    auto& d = *this->driver;
    // Starts from false, so that the true value below must come from event 26.
    d.GetTkrStatus().serverBusy = false;
    const QByteArray packet = EsWire::StatusChange(26);
    d.DispatchEsPacket(packet.constData(), int(packet.size()));
    EXPECT_TRUE(d.GetTkrStatus().serverBusy);
    // Event 27 ends the busy state again. Without it the driver would go on refusing work such as
    // the Nivel request of event 107.
    const QByteArray ready = EsWire::StatusChange(27);
    d.DispatchEsPacket(ready.constData(), int(ready.size()));
    EXPECT_FALSE(d.GetTkrStatus().serverBusy);
}
