// Pointing of the emScon drivers on the fake server: search and lock with
// their search parameters, the find-reflector search, velocity drive, jog,
// point-at, home, face change and texts, the fast position polls and the
// power lock.
#include "esmeasurefixture.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/units.h"

#include <QtEndian>
#include <memory>
#include <numbers>

using namespace EsCodec;

namespace {

// Angles are radians in the packets but degrees in the driver's position vectors, so a value sent
// is multiplied by this and a value read back is divided by it.
constexpr double kDegree = std::numbers::pi / 180.0;

// Reads a little-endian double at a byte offset counted from the packet's start; a command's first
// argument is at 12. It doesn't check bounds, so offset + 8 must not pass the packet's end.
double DoubleAt(const QByteArray& packet, int offset) {
    return qFromLittleEndian<double>(packet.constData() + offset);
}

qint32 IntAt(const QByteArray& packet, int offset) {
    return qFromLittleEndian<qint32>(packet.constData() + offset);
}

// The system-status answer of a tracker that is started, with the beam on
// the reflector (`onRetro`) and its distance valid (`valid`) as given.
QByteArray StatusWithBeam(bool onRetro, bool valid) {
    HealthyTracker t;
    // With the two fixed bits the base is 72. The beam adds 1 and the distance 2, so (true, false)
    // gives 73, (true, true) 75 and (false, false) 72.
    t.statusBits = 8 | 64 | (onRetro ? 1 : 0) | (valid ? 2 : 0);
    return SystemStatusPayload(t);
}

// The tracker-state answer of a tracker locked on its reflector.
QByteArray LockedState() {
    return EsWire::Answer(cmdGetTrackerStatus, 0, EsWire().Int(2).Data());
}

// The tracker locks, then the command is answered.
FakeEmsconServer::Reply LockedThenAnswered(qint32 commandId) {
    // The first field is false, so the server adds no answer of its own and the list is the whole
    // reply. The lock is put first, so the driver has read it when the answer arrives.
    return FakeEmsconServer::Reply{false, 0, {}, {LockedState(), EsWire::Answer(commandId, 0)}};
}

} // namespace

// Starts each test from one known state: radius 0.04, time-out 30 s, beam locked, moves that end
// locked. A test of a lost target must undo both the stored status, with SetLocked(false), and the
// scripted reply to cmdGoToPosition, or the first move would lock again.
template <typename Driver> class EsPointingTest : public EsMeasureTest<Driver> {
protected:
    void SetUp() override {
        EsMeasureTest<Driver>::SetUp();
        this->driver->settings.admSearchRadius = 0.04;
        this->driver->settings.admSearchTimeOut = 30;
        // The moves end locked unless a test says otherwise.
        this->server.Script(cmdGoToPosition, LockedThenAnswered(cmdGoToPosition));
        SetLocked(true);
    }

    // Writes straight into the driver's own status, with no packet sent. The two beam flags move
    // together, and serverBusy is cleared in both cases so that a busy flag can't decide the
    // outcome.
    void SetLocked(bool locked) {
        TkrStatus& status = this->driver->GetTkrStatus();
        status.onRetro = locked;
        status.validDistance = locked;
        status.serverBusy = false;
    }

    QStringList StatusTexts() const { return this->ArgsOf("SetStatusText"); }
};

TYPED_TEST_SUITE(EsPointingTest, EsDrivers);

// ---- Search and lock ---------------------------------------------------------------

TYPED_TEST(EsPointingTest, SearchParametersGoOutOnlyWhenTheyDiffer) {
    auto& d = *this->driver;
    const Vector target(0, -2, 0); // horizontal -90 degrees, level
    ASSERT_TRUE(d.ADMGoToSearchLock(target, 0.04, 30, false));
    EXPECT_TRUE(this->Sent(cmdSetSearchParameters).isEmpty());
    const QList<QByteArray> go = this->Sent(cmdGoToPosition);
    ASSERT_EQ(go.size(), 1);
    // The horizontal angle is sent with its sign turned: the target at -90 degrees goes out as
    // +90. The vertical angle counts from the zenith, so level is 90, and the distance is the
    // length of (0, -2, 0), 2 m.
    EXPECT_NEAR(DoubleAt(go[0], 12), 90 * kDegree, 1e-12);
    EXPECT_NEAR(DoubleAt(go[0], 20), 90 * kDegree, 1e-12);
    EXPECT_NEAR(DoubleAt(go[0], 28), 2.0, 1e-12);
    EXPECT_EQ(IntAt(go[0], 36), 1) << "with the ADM";

    // A new radius with a time-out below a second: the stored time-out.
    ASSERT_TRUE(d.ADMGoToSearchLock(target, 0.06, 0, false));
    QList<QByteArray> search = this->Sent(cmdSetSearchParameters);
    ASSERT_EQ(search.size(), 1);
    EXPECT_DOUBLE_EQ(DoubleAt(search[0], 12), 0.06);
    // The time-out is kept in seconds and sent in milliseconds, so the stored 30 becomes 30000.
    // The 0 of the call must not replace the stored value.
    EXPECT_EQ(IntAt(search[0], 20), 30000);
    EXPECT_DOUBLE_EQ(d.settings.admSearchRadius, 0.06);
    EXPECT_EQ(d.settings.admSearchTimeOut, 30);

    // A new time-out alone goes out too.
    ASSERT_TRUE(d.ADMGoToSearchLock(target, 0.06, 12, false));
    search = this->Sent(cmdSetSearchParameters);
    ASSERT_EQ(search.size(), 2);
    EXPECT_EQ(IntAt(search[1], 20), 12000);
    EXPECT_EQ(d.settings.admSearchTimeOut, 12);

    // Without the spiral search every call sends the radius 0, and keeps
    // the radius asked for.
    d.spiralSearchEnabled = false;
    ASSERT_TRUE(d.ADMGoToSearchLock(target, 0.06, 12, false));
    // The same call again: nothing differs from the stored 0.06 and 12, yet the packet goes out,
    // which brings the count from 2 to 4.
    ASSERT_TRUE(d.ADMGoToSearchLock(target, 0.06, 12, false));
    search = this->Sent(cmdSetSearchParameters);
    ASSERT_EQ(search.size(), 4);
    EXPECT_EQ(DoubleAt(search[2], 12), 0.0);
    EXPECT_EQ(DoubleAt(search[3], 12), 0.0);
    EXPECT_DOUBLE_EQ(d.settings.admSearchRadius, 0.06);
}

// The server answers with the error status 5000. The move must not follow, and 0.09 must not be
// stored: since 0.04 stays, the next call with 0.09 still differs and sends the parameters again.
TYPED_TEST(EsPointingTest, SearchAndLockFailsWhenTheSearchParametersAreRefused) {
    this->server.Script(cmdSetSearchParameters, FakeEmsconServer::Reply{true, 5000, {}, {}});
    EXPECT_FALSE(this->driver->ADMGoToSearchLock(Vector(2, 0, 0), 0.09, 30, false));
    EXPECT_TRUE(this->Sent(cmdGoToPosition).isEmpty());
    EXPECT_DOUBLE_EQ(this->driver->settings.admSearchRadius, 0.04);
}

// The origin has no direction and a distance of 0, so the call is turned down before any packet is
// sent.
TYPED_TEST(EsPointingTest, SearchAndLockOfTheOriginSendsNothing) {
    EXPECT_FALSE(this->driver->ADMGoToSearchLock(Vector(0, 0, 0), 0.04, 30, false));
    EXPECT_TRUE(this->server.received.isEmpty());
}

TYPED_TEST(EsPointingTest, SearchAndLockWaitingForTheTargetWhenAlreadyLocked) {
    EXPECT_TRUE(this->driver->ADMGoToSearchLock(Vector(2, 0, 0), 0.04, 30, true));
    EXPECT_FALSE(this->StatusTexts().contains(QStringLiteral("Waiting for Retro...")));
}

TYPED_TEST(EsPointingTest, SearchAndLockWaitingForATargetThatNeverComes) {
    this->SetLocked(false);
    // The plain reply answers the move but reports no lock, so the wait that follows has nothing
    // to end it but its time-out.
    this->server.Script(cmdGoToPosition, FakeEmsconServer::Reply{});
    EXPECT_FALSE(this->driver->ADMGoToSearchLock(Vector(2, 0, 0), 0.04, 30, true));
    const QStringList texts = this->StatusTexts();
    EXPECT_TRUE(texts.contains(QStringLiteral("Waiting for Retro...")));
    EXPECT_TRUE(texts.contains(QStringLiteral("ADMGoToSearchLock Timeout Error")));
    EXPECT_EQ(this->callback.Count(QStringLiteral("ResumeActiveProcess")), 1);
    EXPECT_EQ(this->driver->WaitState(cmdGoToPosition), 2);
}

using EsPointingAT9xxTest = EsPointingTest<RuvavESLowLevel>;
using EsPointingAT403Test = EsPointingTest<Ruvav403ESLowLevel>;
using EsPointingAT401Test = EsPointingTest<RuvavLittleESLowLevel>;

TEST_F(EsPointingAT9xxTest, SearchAndLockMarksTheMoveLocked) {
    // Cleared first, so the true below must come from this move, whose scripted reply reports the
    // lock.
    driver->moveEndedLocked = false;
    ASSERT_TRUE(driver->ADMGoToSearchLock(Vector(2, 0, 0), 0.04, 30, false));
    EXPECT_TRUE(driver->moveEndedLocked);
    EXPECT_EQ(callback.Count(QStringLiteral("SetTrafficLightRed")), 1);
}

// The search is a chain: find-reflector (63) goes first, and as it brings no lock the driver sets
// the search parameters, polls the direction and moves (56). The result follows from the lock: the
// commands are answered, yet the search fails because none of them locks.
TEST_F(EsPointingAT9xxTest, FindReflectorUnlockedSearchesAtTheSeedDistanceInThePolledDirection) {
    SetLocked(false);
    server.Script(cmdGoToPosition, FakeEmsconServer::Reply{});
    server.Script(cmdGetDirection,
                  FakeEmsconServer::Reply{true, 0, EsWire().Double(0.5).Double(1.25).Data(), {}});
    // The direction poll gives no distance (0 m): the seed distance is taken.
    EXPECT_FALSE(driver->ADMSearchLock(0.05, 3.5, 20));
    EXPECT_EQ(SentFrom(), QStringList({"63", "66", "43", "56"}));
    const QList<QByteArray> search = Sent(cmdSetSearchParameters);
    ASSERT_EQ(search.size(), 1);
    EXPECT_DOUBLE_EQ(DoubleAt(search[0], 12), 0.05);
    EXPECT_EQ(IntAt(search[0], 20), 20000);
    const QByteArray go = Sent(cmdGoToPosition).value(0);
    EXPECT_NEAR(DoubleAt(go, 12), 0.5, 1e-12);
    EXPECT_NEAR(DoubleAt(go, 20), 1.25, 1e-12);
    EXPECT_NEAR(DoubleAt(go, 28), 3.5, 1e-12);
    EXPECT_FALSE(driver->moveEndedLocked);
}

TEST_F(EsPointingAT9xxTest, ThePolledDirectionCarriesNoDistanceSoTheSearchTakesTheSeed) {
    // Whatever distance the driver held before, and even when the tracker
    // locks while its direction is polled, the poll gives 0 m.
    for (const double held : {1.9, 2.5}) {
        SCOPED_TRACE(held);
        SetLocked(false);
        server.received.clear();
        driver->lastGoodPosition = Vector(held, 30.0, 80.0);
        const QByteArray direction = EsWire().Double(0.5).Double(1.25).Data();
        // The list is the whole reply here too: the lock first, then the direction. The driver
        // thus learns of the lock while it still waits for the poll's answer.
        server.Script(cmdGetDirection,
                      FakeEmsconServer::Reply{false,
                                              0,
                                              {},
                                              {EsWire::StatusChange(27),
                                               EsWire::Answer(cmdGetDirection, 0, direction)}});
        server.Script(cmdGoToPosition, FakeEmsconServer::Reply{});
        // True although the move's own reply reports no lock: the one from the direction poll
        // counts. It doesn't cut the chain short, for the move is still sent.
        EXPECT_TRUE(driver->ADMSearchLock(0.05, 3.5, 20));
        EXPECT_EQ(SentFrom(), QStringList({"63", "66", "43", "56"}));
        const QByteArray go = Sent(cmdGoToPosition).value(0);
        EXPECT_NEAR(DoubleAt(go, 28), 3.5, 1e-12);
        EXPECT_TRUE(driver->moveEndedLocked);
    }
}

// The beam is locked from SetUp, so the search ends after find-reflector, with no parameters,
// direction poll or move.
TEST_F(EsPointingAT9xxTest, FindReflectorThatLocksEndsTheSearch) {
    driver->moveEndedLocked = false;
    EXPECT_TRUE(driver->ADMSearchLock(0.05, 3.5, 20));
    EXPECT_EQ(SentFrom(), QStringList({"63"}));
    EXPECT_TRUE(driver->moveEndedLocked);
}

// This driver takes the answer to the command as the result. Unlocked it still returns true, and
// status 5000 makes it false; neither call goes on to a move, so the list holds just two 63s.
TEST_F(EsPointingAT403Test, FindReflectorAloneIsTheSearch) {
    SetLocked(false);
    EXPECT_TRUE(driver->ADMSearchLock(0.05, 3.5, 20));
    server.Script(cmdFindReflector, FakeEmsconServer::Reply{true, 5000, {}, {}});
    EXPECT_FALSE(driver->ADMSearchLock(0.05, 3.5, 20));
    EXPECT_EQ(SentFrom(), QStringList({"63", "63"}));
    EXPECT_NEAR(DoubleAt(Sent(cmdFindReflector).value(0), 12), 3.5, 1e-12);
}

// The radius 0 differs from the stored 0.04, so one packet goes out. Unlike a search with the
// spiral switched off, this call also stores the 0.
TEST_F(EsPointingAT403Test, IFMGoToWaitLockSearchesWithRadiusZero) {
    driver->settings.waitForTarget = false;
    EXPECT_TRUE(driver->IFMGoToWaitLock(Vector(2, 0, 0)));
    const QList<QByteArray> search = Sent(cmdSetSearchParameters);
    ASSERT_EQ(search.size(), 1);
    EXPECT_EQ(DoubleAt(search[0], 12), 0.0);
    EXPECT_EQ(driver->settings.admSearchRadius, 0.0);
}

// ---- Velocity drive, jog and point-at -------------------------------------------------

TYPED_TEST(EsPointingTest, VelocityDriveWithinOneHundred) {
    struct Case {
        int horizontal, vertical;
        bool sent;
    };
    // Both limits belong to the range: 100 and -100 are sent, 101 and -101 are not. One axis out
    // of range turns down the whole command even when the other is 0.
    const Case cases[] = {{100, -100, true}, {-100, 100, true}, {101, 0, false},
                          {0, -101, false},  {-101, 0, false},  {0, 101, false}};
    for (const Case& c : cases) {
        this->server.received.clear();
        this->callback.calls.clear();
        int h = c.horizontal, v = c.vertical;
        EXPECT_EQ(this->driver->VelocityDrive(h, v, false), c.sent) << h << " " << v;
        if (c.sent) {
            ASSERT_TRUE(this->ServerGot(cmdVelocityDrive, 1));
            const QByteArray drive = this->Sent(cmdVelocityDrive).value(0);
            EXPECT_EQ(IntAt(drive, 12), c.horizontal);
            EXPECT_EQ(IntAt(drive, 16), c.vertical);
        } else {
            EXPECT_TRUE(this->server.received.isEmpty());
            EXPECT_EQ(this->StatusTexts(),
                      QStringList({QStringLiteral("Velocity Drive command out of range.")}));
        }
    }
}

TYPED_TEST(EsPointingTest, JogByAStepAndToAnAbsoluteDirection) {
    auto& d = *this->driver;
    d.lastGoodPosition = Vector(5, 100, 80);
    EXPECT_TRUE(d.Jog(Vector(0, 2, -1), true, false, true, false));
    const QByteArray jog = this->Sent(cmdJogByAngles).value(0);
    ASSERT_EQ(jog.size(), 28);
    // The step's horizontal part is sent with its sign turned, 2 as -2 degrees, while the vertical
    // -1 keeps its sign. The stored position takes the step as given: 100 + 2 = 102 and 80 - 1 =
    // 79.
    EXPECT_NEAR(DoubleAt(jog, 12), -2 * kDegree, 1e-12);
    EXPECT_NEAR(DoubleAt(jog, 20), -1 * kDegree, 1e-12);
    EXPECT_DOUBLE_EQ(d.lastGoodPosition.y, 102);
    EXPECT_DOUBLE_EQ(d.lastGoodPosition.z, 79);
    EXPECT_EQ(this->callback.Count(QStringLiteral("OnPosUpdate")), 1);

    // A refused step still moves the stored angles.
    this->server.Script(cmdJogByAngles, FakeEmsconServer::Reply{true, 5000, {}, {}});
    EXPECT_FALSE(d.Jog(Vector(0, 1, 1), true, false, false, false));
    // The stored angles go on from 102 and 79 to 103 and 80, while OnPosUpdate stays at one call.
    EXPECT_DOUBLE_EQ(d.lastGoodPosition.y, 103);
    EXPECT_DOUBLE_EQ(d.lastGoodPosition.z, 80);
    EXPECT_EQ(this->callback.Count(QStringLiteral("OnPosUpdate")), 1);

    // The absolute form: the horizontal angle as given, not negated.
    EXPECT_TRUE(d.Jog(Vector(4, 30, 95), false, false, false, false));
    const QByteArray point = this->Sent(cmdPointAt).value(0);
    EXPECT_NEAR(DoubleAt(point, 12), 30 * kDegree, 1e-12);
    EXPECT_NEAR(DoubleAt(point, 20), 95 * kDegree, 1e-12);
    EXPECT_NEAR(DoubleAt(point, 28), 4.0, 1e-12);
    EXPECT_DOUBLE_EQ(d.lastGoodPosition.y, 30);
    EXPECT_DOUBLE_EQ(d.lastGoodPosition.z, 95);
}

// The point (0, 3, 0) lies at +90 degrees; turned to -90 it is sent as 270, so PointAt shifts a
// negative angle by a full turn. The origin is turned down with nothing sent.
TYPED_TEST(EsPointingTest, PointAtTheTargetAndNotAtTheOrigin) {
    auto& d = *this->driver;
    EXPECT_TRUE(d.PointAt(Vector(0, 3, 0), false));
    const QByteArray point = this->Sent(cmdPointAt).value(0);
    EXPECT_NEAR(DoubleAt(point, 12), 270 * kDegree, 1e-12);
    EXPECT_NEAR(DoubleAt(point, 20), 90 * kDegree, 1e-12);
    EXPECT_NEAR(DoubleAt(point, 28), 3.0, 1e-12);
    this->server.received.clear();
    EXPECT_FALSE(d.PointAt(Vector(0, 0, 0), false));
    EXPECT_TRUE(this->server.received.isEmpty());
}

// ---- Faces ------------------------------------------------------------------------------

TYPED_TEST(EsPointingTest, TheFaceTexts) {
    auto& d = *this->driver;
    QString current, opposite;
    EXPECT_EQ(d.GetNumFaces(), 2);
    EXPECT_FALSE(d.EnsureInFrontFace());
    for (const bool face1 : {true, false}) {
        d.face1 = face1;
        ASSERT_TRUE(d.GetCurrentFace(current));
        EXPECT_EQ(current, face1 ? QStringLiteral("Face 1") : QStringLiteral("Face 2"));
        // A mark that shows whether the call writes to its argument: the AT9xx answers false but
        // still empties the text, so a caller can't count on its old value.
        opposite = QStringLiteral("unchanged");
        const bool answered = d.GetOppositeFace(opposite);
        if (d.IsAT9xx()) {
            EXPECT_FALSE(answered);
            EXPECT_TRUE(opposite.isEmpty());
        } else {
            EXPECT_TRUE(answered);
            EXPECT_EQ(opposite, face1 ? QStringLiteral("Face 2") : QStringLiteral("Face 1"));
        }
    }
}

TEST_F(EsPointingAT9xxTest, ChangeFaceSucceedsOnlyLocked) {
    server.Script(cmdChangeFace, LockedThenAnswered(cmdChangeFace));
    EXPECT_TRUE(driver->ChangeFace());
    EXPECT_TRUE(driver->moveEndedLocked);
    // The beam is cleared at the start and nothing locks again in 10 s.
    server.Script(cmdChangeFace, FakeEmsconServer::Reply{});
    // The command is answered, but without a new lock the wait runs out and moveEndedLocked, true
    // from the first change, goes back to false.
    EXPECT_FALSE(driver->ChangeFace());
    EXPECT_FALSE(driver->moveEndedLocked);
    EXPECT_EQ(ArgsOf("SetPromptText").value(0), QStringLiteral("\nChanging Face..."));
}

TEST_F(EsPointingAT403Test, ChangeFaceSucceedsOnTheAnswer) {
    SetLocked(false);
    EXPECT_TRUE(driver->ChangeFace());
    server.Script(cmdChangeFace, FakeEmsconServer::Reply{true, 5000, {}, {}});
    EXPECT_FALSE(driver->ChangeFace());
    EXPECT_EQ(server.CountOf(cmdChangeFace), 2);
}

// ---- Home ----------------------------------------------------------------------------

TEST_F(EsPointingAT403Test, HomeAnswersTrueDoingNothing) {
    // The driver reports a home and success at once, so a caller must not take the true as a sign
    // that the tracker moved.
    Reflector reflector;
    EXPECT_TRUE(driver->Home(reflector, 0.0));
    EXPECT_TRUE(driver->HasHome(0.0));
    EXPECT_TRUE(server.received.isEmpty());
}

TEST_F(EsPointingAT9xxTest, HomeOfAStoppedTrackerTellsTheOperatorOrTheHost) {
    driver->GetTkrStatus().started = false;
    Reflector reflector;
    // Boxes are counted from here, so an earlier one doesn't disturb the test. The OK is planned
    // before the call because the box opens inside Home.
    const qsizetype before = boxes.Boxes().size();
    boxes.Plan(IDOK);
    EXPECT_FALSE(driver->Home(reflector, 0.0));
    ASSERT_EQ(boxes.Boxes().size(), before + 1);
    EXPECT_EQ(boxes.Boxes().last().text, QStringLiteral("Tracker is not started!"));
    // In this mode the message goes to the host as caption and text, and the box count stays at
    // before + 1.
    callback.userInteractionMode = 2;
    EXPECT_FALSE(driver->Home(reflector, 0.0));
    EXPECT_EQ(boxes.Boxes().size(), before + 1);
    EXPECT_EQ(ArgsOf("OnReportDataAvailable"),
              QStringList({QStringLiteral("Home Error|Tracker is not started!")}));
    EXPECT_TRUE(server.received.isEmpty());
}

// With isMfcr false, home is a move to the reflector's nestPosition and then a wait for the beam.
// The time-out 0.0 means no limit, so the test ends the wait by calling Stop from the clock once
// more than 60 s have passed.
TEST_F(EsPointingAT9xxTest, HomeWithAUserReflectorWaitsWithoutLimitUntilStopped) {
    Reflector user;
    user.isMfcr = false;
    user.nestPosition = Vector(2, 30, 80);
    UseReflector(*driver, user);
    server.Script(cmdGetSystemStatus,
                  FakeEmsconServer::Reply{true, 0, StatusWithBeam(false, false), {}});
    const quint32 start = clock.Now();
    // Shared with the clock's handler, which may outlive this scope. It is set before Stop is
    // called, so a tick that comes while Stop runs doesn't stop the driver a second time.
    auto stopped = std::make_shared<bool>(false);
    clock.onTick = [this, start, stopped](quint32 now) {
        if (!*stopped && driver && now - start > 60000) {
            *stopped = true;
            driver->Stop(0);
        }
    };
    EXPECT_FALSE(driver->Home(user, 0.0));
    EXPECT_GT(clock.Now() - start, 60000u);
    EXPECT_FALSE(driver->homing);
    EXPECT_FALSE(driver->homeSucceeded);
    const QStringList sent = SentFrom();
    ASSERT_GE(sent.size(), 3);
    EXPECT_EQ(sent.mid(0, 3), QStringList({"52", "56", "1"}));
    const QByteArray go = Sent(cmdGoToPosition).value(0);
    // The expected angles come from the driver's own conversion of the nest, so its sign and unit
    // rules are not worked out a second time here. The distance stays 2.
    const Vector angles = [&] {
        Vector result;
        driver->ConvertXYZToTrackerAngles(user.nestPosition.RTPtoXYZ(), result);
        return result;
    }();
    EXPECT_NEAR(DoubleAt(go, 12), angles.y, 1e-9);
    EXPECT_NEAR(DoubleAt(go, 20), angles.z, 1e-9);
    EXPECT_NEAR(DoubleAt(go, 28), 2.0, 1e-9);
    EXPECT_EQ(IntAt(go, 36), 0) << "without the ADM";
    EXPECT_TRUE(StatusTexts().contains(QStringLiteral("Waiting for Retro...")));
}

TEST_F(EsPointingAT9xxTest, HomeWithAUserReflectorTimesOutToTheHost) {
    Reflector user;
    user.isMfcr = false;
    user.nestPosition = Vector(2, 30, 80);
    server.Script(cmdGetSystemStatus,
                  FakeEmsconServer::Reply{true, 0, StatusWithBeam(false, false), {}});
    // With a limit of 2 s the wait ends by itself and the host gets the reason. The status text
    // pads the number to six places, hence its two leading blanks.
    EXPECT_FALSE(driver->Home(user, 2.0));
    EXPECT_EQ(
        ArgsOf("OnReportDataAvailable"),
        QStringList({QStringLiteral("IFM Set Command Failed. 2.00 Second Timeout Exceeded.")}));
    EXPECT_TRUE(
        StatusTexts().contains(QStringLiteral("Waiting for Retro...\n  2.00 Second Timeout")));
}

TEST_F(EsPointingAT9xxTest, HomeWithAUserReflectorLocks) {
    Reflector user;
    user.isMfcr = false;
    user.nestPosition = Vector(2, 30, 80);
    driver->moveEndedLocked = false;
    EXPECT_TRUE(driver->Home(user, 0.0));
    EXPECT_TRUE(driver->moveEndedLocked);
    EXPECT_TRUE(driver->homeSucceeded);
    EXPECT_FALSE(driver->homing);
}

TEST_F(EsPointingAT9xxTest, HomeOfTheTrackersReflectorWithTheExitDirection) {
    // Left as constructed, the reflector takes the tracker's home command and not a move to a
    // nest.
    Reflector mfcr;
    driver->homeExitDirection = false;
    EXPECT_TRUE(driver->Home(mfcr, 0.0));
    const QList<QByteArray> home = Sent(cmdGoHomeWithExitDirection);
    ASSERT_EQ(home.size(), 1);
    EXPECT_EQ(IntAt(home[0], 12), 0);
    EXPECT_EQ(server.CountOf(cmdGoHome), 0);
    // An older server takes the plain home command.
    driver->emsconVersion = 1.3;
    EXPECT_TRUE(driver->Home(mfcr, 0.0));
    EXPECT_EQ(server.CountOf(cmdGoHome), 1);
}

TEST_F(EsPointingAT9xxTest, HomeSeeingTheReflectorWithoutADistanceSendsHomeAgain) {
    Reflector mfcr;
    auto statusAnswers = std::make_shared<int>(0);
    server.Respond(cmdGetSystemStatus, [statusAnswers](const QByteArray&) {
        // The count goes up before it is compared: answers 1 to 3 show the beam without a distance
        // (73), the fourth and later ones show both (75).
        ++*statusAnswers;
        return FakeEmsconServer::Reply{true, 0, StatusWithBeam(true, *statusAnswers > 3), {}};
    });
    EXPECT_TRUE(driver->Home(mfcr, 0.0));
    EXPECT_EQ(server.CountOf(cmdGoHomeWithExitDirection), 2);
    EXPECT_EQ(ArgsOf("BeepUser"), QStringList({"48"}));
}

// ---- Fast position polls ------------------------------------------------------------------

TEST_F(EsPointingAT403Test, AStreamedPositionIsCurrentForLessThanOneAndAHalfSeconds) {
    driver->lastGoodPosition = Vector(3, 40, 85);
    Vector polled;
    // The limit is strict: at 1499 ms the stored position counts as current, at 1500 it doesn't,
    // even when the second argument is true. Neither poll asks the server.
    driver->lastPositionTick = Clock::GetTickCount() - 1499;
    EXPECT_TRUE(driver->FastPollPosition(polled, false));
    EXPECT_DOUBLE_EQ(polled.y, 40);
    driver->lastPositionTick = Clock::GetTickCount() - 1500;
    EXPECT_FALSE(driver->FastPollPosition(polled, true));
    EXPECT_TRUE(server.received.isEmpty());
}

TEST_F(EsPointingAT9xxTest, FastPollAsksTheReflectorPosition) {
    driver->settings.updateHostWhenNotMeasuring = false;
    // The answer lists horizontal angle, vertical angle and distance. The vector puts the distance
    // first and the angles in degrees, so x is 3 and z is 1.25 rad, about 71.62 degrees.
    server.Script(
        cmdGetReflectorPosition,
        FakeEmsconServer::Reply{true, 0, EsWire().Double(0.5).Double(1.25).Double(3.0).Data(), {}});
    Vector polled;
    EXPECT_TRUE(driver->FastPollPosition(polled, false));
    EXPECT_EQ(SentFrom(), QStringList({"124"}));
    EXPECT_DOUBLE_EQ(polled.x, 3);
    EXPECT_NEAR(polled.z, 1.25 / kDegree, 1e-9);
    // With position updates on and the beam locked, the stored one.
    driver->settings.updateHostWhenNotMeasuring = true;
    EXPECT_TRUE(driver->FastPollPosition(polled, false));
    EXPECT_EQ(server.CountOf(cmdGetReflectorPosition), 1);
}

TEST_F(EsPointingAT9xxTest, FastPollUnlockedGivesTheDirectionOnlyWhenAskedFor) {
    SetLocked(false);
    server.Script(cmdGetDirection,
                  FakeEmsconServer::Reply{true, 0, EsWire().Double(0.5).Double(1.25).Data(), {}});
    // A filled vector, so the 0.0 in x below must have been written by the poll: a direction has
    // no distance.
    Vector polled(9, 9, 9);
    EXPECT_FALSE(driver->FastPollPosition(polled, false));
    EXPECT_TRUE(driver->FastPollPosition(polled, true));
    EXPECT_EQ(polled.x, 0.0);
    EXPECT_NEAR(polled.z, 1.25 / kDegree, 1e-9);
}

TEST_F(EsPointingAT9xxTest, FastPollStopsTheTrackerOnTheHundredAndFirstUnansweredCall) {
    driver->settings.updateHostWhenNotMeasuring = false;
    // Marks the request as sent and not yet answered. The polls then count up fastPollCount and
    // send nothing new, which is why the stop (52) is the one command the server gets in 101
    // calls.
    driver->WaitState(cmdGetReflectorPosition) = 0;
    Vector polled;
    for (int call = 1; call <= 100; ++call)
        ASSERT_FALSE(driver->FastPollPosition(polled, false)) << call;
    EXPECT_EQ(driver->fastPollCount, 100);
    EXPECT_FALSE(driver->abortFlag);
    EXPECT_FALSE(driver->FastPollPosition(polled, false));
    EXPECT_EQ(driver->fastPollCount, 0);
    EXPECT_TRUE(driver->abortFlag) << "stopped";
    EXPECT_TRUE(ServerGot(cmdStopMeasurement, 1));
    EXPECT_EQ(SentFrom(), QStringList({"52"}));
}

TEST_F(EsPointingAT9xxTest, AnUnansweredReflectorPositionStopsTheTracker) {
    driver->settings.updateHostWhenNotMeasuring = false;
    server.Silence(cmdGetReflectorPosition);
    Vector centre;
    EXPECT_FALSE(driver->GetReflectorCenterForBeamReset(centre));
    EXPECT_TRUE(StatusTexts().contains(QStringLiteral("Could Not GetCurrentPrismPosition.")));
    EXPECT_TRUE(ServerGot(cmdStopMeasurement, 1));
}

// ---- Motors, power lock and spiral search ----------------------------------------------------

TYPED_TEST(EsPointingTest, HoldPositionTurnsThePowerLockOff) {
    auto& d = *this->driver;
    // Holding the position without beam lock is done by switching the power lock off: the argument
    // 1 sends parameter 411 with the value 0.
    EXPECT_TRUE(d.ToggleHoldPositionNoBeamLock(1));
    const QByteArray set = this->Sent(cmdSetSystemParameter).value(0);
    EXPECT_EQ(IntAt(set, 12), 411);
    EXPECT_EQ(IntAt(set, 16), 0);
    d.powerLockOn = false;
    EXPECT_TRUE(d.TogglePowerLock(true));
    EXPECT_EQ(d.powerLockOn, d.IsAT9xx()) << "only the AT9xx keeps what it set";
}

TYPED_TEST(EsPointingTest, MotorsAndSpiralSearchByDriver) {
    auto& d = *this->driver;
    // The small AT40x answer false to both motor calls. On the others, 1 answers true but sends
    // nothing, and 0 sends the release.
    const bool motors = !d.IsSmallAT40x();
    EXPECT_EQ(d.ToggleMotors(1), motors);
    EXPECT_TRUE(this->server.received.isEmpty());
    EXPECT_EQ(d.ToggleMotors(0), motors);
    EXPECT_EQ(this->server.CountOf(cmdReleaseMotors), motors ? 1 : 0);
    EXPECT_EQ(d.ToggleSpiralSearch(false), d.IsAT9xx());
    // Where the switch isn't supported, the flag keeps its true although the caller asked for
    // false.
    EXPECT_EQ(d.spiralSearchEnabled, !d.IsAT9xx());
}

TEST_F(EsPointingAT401Test, IFMOperationsOfTheAT9xxAnswerFalse) {
    EXPECT_FALSE(driver->IFMGoToLock(Vector(2, 0, 0)));
    EXPECT_FALSE(driver->IFMSetDistance(2.0));
    Vector centre;
    EXPECT_FALSE(driver->GetReflectorCenterForBeamReset(centre));
    EXPECT_TRUE(server.received.isEmpty());
}
