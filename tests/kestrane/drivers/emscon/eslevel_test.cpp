// The Nivel of each driver: its result packet, the reading with its texts
// and sign, the quadrant samples, the AT9xx gravity frame in four head
// positions, and the level compensator of the AT40x trackers.
#include "esdriverfixture.h"
#include "framework/ui/dialog.h"
#include "framework/ui/dialogscript.h"
#include "kestrane/base/levelmeas.h"
#include "kestrane/checks/dlevelmonitor.h"
#include "kestrane/core/levelmeaswrapper.h"
#include "ulvo/ulvomath.h"

#include <QApplication>

using namespace EsCodec;

namespace {

using Reply = FakeEmsconServer::Reply;

// The Nivel answers command 51 with a result packet only.
Reply NivelReply(qint32 status, double x, double y) {
    return Reply{false, 0, {}, {NivelPacket(status, x, y)}};
}

int OpenLevelMonitors() {
    int open = 0;
    // The cast gives null for other kinds of widget, and a monitor that exists but is hidden does
    // not count.
    for (QWidget* widget : QApplication::topLevelWidgets())
        open += qobject_cast<DLevelMonitor*>(widget) && widget->isVisible() ? 1 : 0;
    return open;
}

} // namespace

template <typename Driver> class EsLevelTest : public EsDriverTest<Driver> {
protected:
    void SetUp() override {
        EsDriverTest<Driver>::SetUp();
        ASSERT_TRUE(this->Start());
        // Set after the start, so the tests begin with the Nivel enabled whatever the start left
        // there. The start's own commands and callbacks are then dropped, and the counts in a test
        // cover its own traffic alone.
        this->driver->systemSettings.nivelEnabled = 1;
        this->server.received.clear();
        this->callback.calls.clear();
    }

    void TearDown() override {
        // Monitors can stay open after a test, as the AT9xx one does when samples are not
        // accurate. They are closed while the driver still exists, since the base then destroys
        // it.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* monitor = qobject_cast<DLevelMonitor*>(widget))
                monitor->close();
        EsDriverTest<Driver>::TearDown();
    }

    // The server's tilt that reads as the given arc seconds.
    double Tilt(double arcSeconds) const {
        // Dividing by 3600 gives radians for the AT40x servers, dividing by 3.6 gives milliradians
        // for the AT9xx server. Ten arc seconds are thus about 0.0000485 or 0.0485.
        return arcSeconds * DTR / (this->IsAT9xx() ? 3.6 : 3600.0);
    }
    bool IsSmall() const { return this->driver->IsSmallAT40x(); }
    QString LastStatusText() const {
        const auto texts = this->ArgsOf("SetStatusText");
        // Empty when no status text has come since the callback's calls were last cleared.
        return texts.isEmpty() ? QString() : texts.last();
    }
    // Answers the level compensator's state with the value (2 on, 0 off).
    void LevelCompState(qint32 value) {
        // The answer repeats the parameter id it was asked for and puts the value behind it. This
        // replaces the scripted answer to command 121 for any parameter, not just that of the
        // compensator.
        this->server.Respond(121, [value](const QByteArray& packet) {
            return Reply{true, 0, EsWire().Int(ParameterOf(packet)).Int(value).Data(), {}};
        });
    }
};

TYPED_TEST_SUITE(EsLevelTest, EsDrivers);

TYPED_TEST(EsLevelTest, TheNivelPacketStoresArcSeconds) {
    auto& d = *this->driver;
    // Milliradians from the AT9xx server, radians from the AT40x servers.
    const double one = this->IsAT9xx() ? 1.0 : 0.001;
    this->server.Script(51, NivelReply(0, one, -2.0 * one));
    double x = 0.0, y = 0.0;
    // Both flags start as the opposite of what is expected, so the checks pass only if the reading
    // writes them.
    bool accurate = false, outOfRange = true;
    d.referenceDistance = 1.0;
    ASSERT_TRUE(d.ReadNivel(x, y, accurate, outOfRange));
    // One milliradian is 0.001 * 180 / pi * 3600 = 206.2648 arc seconds, and -2 gives -412.5296.
    // Both families must store the same figures although their servers send different units.
    EXPECT_NEAR(d.nivelX, 206.2648, 1e-4);
    EXPECT_NEAR(d.nivelY, -412.5296, 1e-4);
    EXPECT_DOUBLE_EQ(d.nivelTemperature, 21.0);
    EXPECT_TRUE(accurate);
    EXPECT_FALSE(outOfRange);

    // Out of range: the tilts stay.
    this->server.Script(51, NivelReply(2, 5.0, 5.0));
    EXPECT_FALSE(d.ReadNivel(x, y, accurate, outOfRange));
    EXPECT_TRUE(outOfRange);
    EXPECT_NEAR(d.nivelX, 206.2648, 1e-4);
    // The status is taken over even though the tilts of that packet, 5.0 and 5.0, are dropped.
    // After such a reading nivelX and nivelY belong to an earlier packet than nivelStatus.
    EXPECT_EQ(d.nivelStatus, 2);
}

TYPED_TEST(EsLevelTest, ReadNivelNegatesOnlyForAReferenceDistanceOfZero) {
    auto& d = *this->driver;
    this->server.Script(51, NivelReply(0, this->Tilt(10.0), this->Tilt(20.0)));
    double x = 0.0, y = 0.0;
    bool accurate = false, outOfRange = false;
    d.referenceDistance = 0.0;
    ASSERT_TRUE(d.ReadNivel(x, y, accurate, outOfRange));
    EXPECT_NEAR(x, -10.0, 1e-9);
    EXPECT_NEAR(y, -20.0, 1e-9);
    EXPECT_TRUE(d.IsReferenceDistanceZero());
    // A distance this small already counts as set, so the signs stay as the server sent them. The
    // comparison with zero has no tolerance that would cover 1e-9.
    d.referenceDistance = 1e-9;
    ASSERT_TRUE(d.ReadNivel(x, y, accurate, outOfRange));
    EXPECT_NEAR(x, 10.0, 1e-9);
    EXPECT_NEAR(y, 20.0, 1e-9);
    EXPECT_FALSE(d.IsReferenceDistanceZero());
}

TYPED_TEST(EsLevelTest, ReadNivelTellsEachStatusInItsFamilysWords) {
    auto& d = *this->driver;
    const bool small = this->IsSmall();
    struct Case {
        qint32 status;
        bool result, accurate, outOfRange;
        QString text;
        bool stillEnabled;
    };
    // Status 1 still returns true, so a caller has to look at the accurate flag as well. Status 2
    // fails with outOfRange set, and status 3 fails without it and also switches the Nivel off in
    // the settings.
    const QList<Case> cases = {
        {1, true, false, false,
         small ? QStringLiteral("Level Out Of Range, NOT ACCURATE")
               : QStringLiteral("Nivel Out Of Range, NOT ACCURATE"),
         true},
        {2, false, false, true,
         small ? QStringLiteral("Level Out Of Range, NO DATA")
               : QStringLiteral("Nivel Out Of Range, NO DATA"),
         true},
        {3, false, false, false,
         small ? QStringLiteral("No Level detected!") : QStringLiteral("No Nivel detected!"),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // Needed in each pass because a status 3 reading clears the setting, and a disabled Nivel
        // is not asked at all.
        d.systemSettings.nivelEnabled = 1;
        this->server.Script(51, NivelReply(c.status, 0.0, 0.0));
        double x = 1.0, y = 1.0;
        bool accurate = true, outOfRange = false;
        EXPECT_EQ(d.ReadNivel(x, y, accurate, outOfRange), c.result);
        EXPECT_EQ(accurate, c.accurate);
        EXPECT_EQ(outOfRange, c.outOfRange);
        EXPECT_EQ(this->LastStatusText(), c.text);
        EXPECT_EQ(d.NivelEnabled(), c.stillEnabled);
    }

    // Not enabled: nothing is asked.
    this->server.received.clear();
    double x = 0.0, y = 0.0;
    bool accurate = true, outOfRange = false;
    EXPECT_FALSE(d.ReadNivel(x, y, accurate, outOfRange));
    EXPECT_EQ(this->LastStatusText(), QStringLiteral("Nivel IS NOT ENABLED, NO DATA"));
    EXPECT_TRUE(this->server.received.isEmpty());

    // No packet, or a refused request: false after the family's time-out.
    d.systemSettings.nivelEnabled = 1;
    // The first reply is silence, the second an answer with status 5 and no result packet. Neither
    // ends the wait early: the small AT40x trackers give up after 4 to 5 seconds, the others after
    // 2 to 3.
    for (const Reply& reply : {Reply{false, 0, {}, {}}, Reply{true, 5, {}, {}}}) {
        this->server.Script(51, reply);
        const quint32 start = this->clock.Now();
        EXPECT_FALSE(d.ReadNivel(x, y, accurate, outOfRange));
        const quint32 waited = this->clock.Now() - start;
        EXPECT_GE(waited, small ? 4000u : 2000u);
        EXPECT_LT(waited, small ? 5000u : 3000u);
        // The request must not stay marked as pending after the time-out.
        EXPECT_FALSE(d.nivelPending);
    }
}

TYPED_TEST(EsLevelTest, QuadrantSamplesAreTurnedIntoTheFrameOfQuadrantTwo) {
    auto& d = *this->driver;
    d.referenceDistance = 1.0;
    this->server.Script(51, NivelReply(0, this->Tilt(10.0), this->Tilt(20.0)));
    const struct {
        int quadrant;
        // The server reads (10, 20) in each pass. Quadrant 2 keeps it, quadrant 1 gives (y, -x) =
        // (20, -10), quadrant 3 gives (-y, x) = (-20, 10) and quadrant 4 gives (-x, -y) = (-10,
        // -20).
        double x, y;
    } expected[] = {{1, 20.0, -10.0}, {2, 10.0, 20.0}, {3, -20.0, 10.0}, {4, -10.0, -20.0}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.quadrant);
        // Readings add up in levelMeas, so it is emptied for index 0 to be the reading of this
        // quadrant.
        d.levelMeas->Clear();
        int outOfRange = -1;
        // Dwell 0 measures at once.
        ASSERT_TRUE(d.MeasureNivelQuadrants(e.quadrant, 1, 0, outOfRange));
        EXPECT_EQ(outOfRange, 0);
        ASSERT_EQ(d.levelMeas->readings.GetSize(), 1);
        const LevelMeas* reading = d.levelMeas->readings.GetAt(0);
        EXPECT_NEAR(reading->reading.x, e.x, 1e-9);
        EXPECT_NEAR(reading->reading.y, e.y, 1e-9);
        EXPECT_EQ(reading->quadrant, e.quadrant);
        EXPECT_DOUBLE_EQ(reading->temperature, 21.0);
    }

    // No samples: measured without a reading.
    d.levelMeas->Clear();
    int outOfRange = -1;
    EXPECT_TRUE(d.MeasureNivelQuadrants(3, 0, 0, outOfRange));
    EXPECT_EQ(d.levelMeas->readings.GetSize(), 0);
    EXPECT_EQ(this->LastStatusText(), QStringLiteral("Quadrant 3 Measured"));

    // The dwell counts down in whole seconds.
    this->callback.calls.clear();
    const quint32 start = this->clock.Now();
    EXPECT_TRUE(d.MeasureNivelQuadrants(2, 1, 2, outOfRange));
    EXPECT_GE(this->clock.Now() - start, 2000u);
    // Two seconds of dwell give three texts. The count is shown after it has gone down, starting
    // at 1 sec, and 0 sec appears twice.
    EXPECT_EQ(this->ArgsOf("SetBufferText"),
              QStringList({"Dwell before quad 2, 1 sec", "Dwell before quad 2, 0 sec",
                           "Dwell before quad 2, 0 sec"}));
}

TYPED_TEST(EsLevelTest, ASampleOutOfTheAccurateRangeHaltsWithTheMonitor) {
    auto& d = *this->driver;
    // Status 1 makes ReadNivel return true with accurate false. The samples are therefore read but
    // counted as out of range, and with both of two samples counted the measurement fails.
    this->server.Script(51, NivelReply(1, 0.0, 0.0));
    int shown = 0;
    DialogScript monitor(DLevelMonitor::IDD, [&](Dialog&) { ++shown; });
    // The start may have shown boxes of its own, so the check compares with the count before the
    // measurement.
    const qsizetype boxes = this->boxes.Boxes().size();
    int outOfRange = 0;
    EXPECT_FALSE(d.MeasureNivelQuadrants(1, 2, 0, outOfRange));
    EXPECT_EQ(outOfRange, 2);
    ASSERT_EQ(this->boxes.Boxes().size(), boxes + 1);
    EXPECT_EQ(this->boxes.Boxes().last().text,
              QStringLiteral("2 of 2 samples out of accurate range.\nMeasurement will be haulted "
                             "so level can be re-set in all quadrants using the Monitor mode."));
    // The AT9xx monitor stays open; the AT40x one ran modally and is gone.
    EXPECT_EQ(OpenLevelMonitors(), this->IsAT9xx() ? 1 : 0);
    if (!this->IsAT9xx()) {
        EXPECT_EQ(shown, 1);
    }
}

TYPED_TEST(EsLevelTest, MeasureLevelOfTheNivelTracker) {
    auto& d = *this->driver;
    auto& info = d.GetTkrSystemInfo();
    info.serial = QStringLiteral("391234");
    // One sample for each quadrant and no dwell: the AT9xx run ends with four readings, one for
    // each head position.
    d.levelSamples = 1;
    d.levelDwell = 0;
    d.referenceDistance = 1.0;
    this->server.Script(51, NivelReply(0, this->Tilt(10.0), this->Tilt(20.0)));
    Transform frame;
    QString name;
    QStringList report;
    if (!this->IsAT9xx()) {
        // The compensator already references the measurements to gravity.
        EXPECT_TRUE(d.MeasureLevel(frame, name, report));
        EXPECT_EQ(name, QStringLiteral("Ruvav 391234 emScon Level Meas"));
        EXPECT_TRUE(report.isEmpty());
        EXPECT_TRUE(frame.IsIdentity());
        // The AT40x path asks just for the compensator's state and never for a Nivel reading,
        // which is why the frame stays the identity.
        EXPECT_EQ(this->SentFrom(), QStringList({"121.5002"}));

        this->LevelCompState(0);
        // The successful call above filled the name; it is cleared to show that a failed call
        // leaves it empty.
        name.clear();
        EXPECT_FALSE(d.MeasureLevel(frame, name, report));
        EXPECT_EQ(this->LastStatusText(),
                  QStringLiteral("Level Compensator is OFF, it must be turned ON."));
        EXPECT_TRUE(name.isEmpty());
        return;
    }
    // A tilted tracker: the Nivel reads the tilt (10, 20) of quadrant 2
    // turned with the head.
    QList<qint32> positions;
    this->server.Respond(61, [&positions](const QByteArray& packet) {
        // The head position follows the 12 bytes at the start of the packet. The list serves
        // twice: the Nivel handler below answers for the last position, and the test checks the
        // order of the moves.
        positions << qFromLittleEndian<qint32>(packet.constData() + 12);
        return Reply{};
    });
    this->server.Respond(51, [&](const QByteArray&) {
        // Each pair is the tilt (10, 20) as seen from that head position, the reverse of the turn
        // into the frame of quadrant 2. Position 2 reads (-20, 10), and the rule of quadrant 1,
        // (y, -x), turns it back into (10, 20).
        const QMap<qint32, QPair<double, double>> seen{
            {2, {-20.0, 10.0}}, {1, {10.0, 20.0}}, {0, {20.0, -10.0}}, {3, {-10.0, -20.0}}};
        // Before the first move the head counts as being in position 1, where the tilt is read
        // unturned.
        const auto tilt = seen.value(positions.isEmpty() ? 1 : positions.last());
        return NivelReply(0, this->Tilt(tilt.first), this->Tilt(tilt.second));
    });
    ASSERT_TRUE(d.MeasureLevel(frame, name, report));
    EXPECT_EQ(name, QStringLiteral("Ruvav 391234 emScon Level Meas"));
    EXPECT_EQ(positions, QList<qint32>({2, 1, 0, 3}));
    ASSERT_EQ(d.levelMeas->readings.GetSize(), 4);
    // Four equal readings show that each position was paired with the right turn. A wrong pairing
    // would change the sign or swap the axes of at least one reading.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(d.levelMeas->readings.GetAt(i)->reading.x, 10.0, 1e-9);
        EXPECT_NEAR(d.levelMeas->readings.GetAt(i)->reading.y, 20.0, 1e-9);
    }
    EXPECT_TRUE(report.join(QLatin1Char('\n')).contains(QStringLiteral("GRAVITY FRAME")));
    Transform expected;
    d.levelMeas->GetGravityFrame(expected);
    EXPECT_TRUE(frame.IsEqual(expected, 1e-12));
    // Guards the comparison above, which would also hold if both frames were the identity. With a
    // tilt of (10, 20) they must not be.
    EXPECT_FALSE(frame.IsIdentity());

    // Not enabled.
    d.systemSettings.nivelEnabled = 0;
    EXPECT_FALSE(d.MeasureLevel(frame, name, report));
    EXPECT_EQ(this->LastStatusText(),
              QStringLiteral("No Level Available, be sure it is connected AND enabled."));
}

TYPED_TEST(EsLevelTest, LevelCompensationIsSwitchedAndReported) {
    auto& d = *this->driver;
    if (this->IsAT9xx()) {
        EXPECT_FALSE(d.HasLevelComp());
        EXPECT_FALSE(d.SetLevelCompOn(true, true, true));
        // Asking for off succeeds on a tracker without a compensator, since nothing has to change.
        // Asking SetLevelCompOn to switch it on fails, and neither call sends a command.
        EXPECT_TRUE(d.SetLevelCompAndReInitIfNeeded(false));
        EXPECT_FALSE(d.GetLevelCompStatusAndUpdateButton());
        EXPECT_TRUE(this->server.received.isEmpty());
        return;
    }
    EXPECT_TRUE(d.HasLevelComp());
    // The switch ends with the event 852.
    this->server.Script(120, Reply{true, 0, {}, {EsWire::StatusChange(852)}});
    struct Case {
        bool requested;
        qint32 state;
        bool showProgress;
        QString line;
    };
    // SetLevelCompOn returns true once the event has come, even when the state read back is not
    // the one requested. The result shows in the reported line and in LevelCompFlagIsOn, which
    // follow the tracker's answer: a request for off with state 2 reports that the compensator is
    // ON.
    const QList<Case> cases = {
        {true, 2, true, QStringLiteral("Level Compensation Set ON")},
        {false, 2, false, QStringLiteral("Level Compensation Set Off Failed. Comp is ON")},
        {false, 0, true, QStringLiteral("Level Compensation Set OFF")},
        {true, 0, false, QStringLiteral("Level Compensation Set On Failed. Comp is OFF")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        this->LevelCompState(c.state);
        this->callback.calls.clear();
        this->server.received.clear();
        EXPECT_TRUE(d.SetLevelCompOn(c.requested, c.showProgress, true));
        EXPECT_EQ(this->callback.Count("WaitForProcessDoneOrUserStop"), c.showProgress ? 1 : 0);
        EXPECT_EQ(this->ArgsOf("OnReportDataAvailable"), QStringList({c.line}));
        // The state is read back after the switch, so the order matters: command 120 first, then
        // parameter 5002.
        EXPECT_EQ(this->SentFrom().mid(0, 2), QStringList({"120", "121.5002"}));
        EXPECT_EQ(d.LevelCompFlagIsOn(), c.state == 2);
    }

    // Without the event both waits run out.
    this->server.Script(120, Reply{true, 0, {}, {}});
    const quint32 start = this->clock.Now();
    EXPECT_FALSE(d.SetLevelCompOn(true, false, false));
    EXPECT_GE(this->clock.Now() - start, 5000u);

    // Already as requested: nothing is sent.
    this->LevelCompState(2);
    // This call takes the state 2 from the tracker into the driver. The request for on below then
    // finds nothing to change and sends no command.
    ASSERT_TRUE(d.GetLevelCompStatusAndUpdateButton());
    EXPECT_EQ(this->ArgsOf("SetLevelCompButtonStatus").last(), QStringLiteral("true|true"));
    this->server.received.clear();
    EXPECT_TRUE(d.SetLevelCompAndReInitIfNeeded(true));
    EXPECT_TRUE(this->server.received.isEmpty());

    // A change that the tracker does not take fails.
    this->server.Script(120, Reply{true, 0, {}, {EsWire::StatusChange(852)}});
    // The event comes, but the scripted state is still 2. Unlike SetLevelCompOn, which returns
    // true in that situation, this call fails when the state read back differs from the request.
    EXPECT_FALSE(d.SetLevelCompAndReInitIfNeeded(false));
    this->LevelCompState(0);
    // Set by hand so that the driver takes the compensator to be on and has a change to make; the
    // tracker then confirms it with state 0.
    d.levelCompOn = true;
    EXPECT_TRUE(d.SetLevelCompAndReInitIfNeeded(false));
}

TYPED_TEST(EsLevelTest, LevelSetUpEnablesTheNivelAndOpensTheParameters) {
    auto& d = *this->driver;
    d.systemSettings.nivelEnabled = 0;
    bool shown = false;
    DialogScript script(3026, [&](Dialog& dialog) {
        shown = true;
        // The script ends the dialog itself, so that LevelSetUp can return without an operator.
        dialog.EndDialog(IDCANCEL);
    });
    const qsizetype boxes = this->boxes.Boxes().size();
    d.LevelSetUp();
    EXPECT_TRUE(shown);
    ASSERT_EQ(this->server.CountOf(47), 1);
    const QByteArray& sent = this->server.received.first().bytes;
    // The Nivel setting has index 7 behind the 12 bytes at the start, so it is read at offset 40
    // and must be 1.
    EXPECT_EQ(qFromLittleEndian<qint32>(sent.constData() + 12 + 4 * 7), 1);
    EXPECT_EQ(this->boxes.Boxes().size(), boxes);

    // A refused switch tells the operator; the dialog still opens.
    d.systemSettings.nivelEnabled = 0;
    shown = false;
    this->server.Script(47, Reply{true, 5, {}, {}});
    d.LevelSetUp();
    EXPECT_TRUE(shown);
    ASSERT_EQ(this->boxes.Boxes().size(), boxes + 1);
    EXPECT_EQ(this->boxes.Boxes().last().text,
              QStringLiteral("Could not enable the Nivel.  Be sure it is connected to the tracker "
                             "tube."));
}
