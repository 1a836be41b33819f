// A probe's orientation in the host's frame as the tracker's active tip
// turns it, and the precise time stamp's flags.
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/drivers/lmfcommon/lmfresultarrival.h"
#include "support/kestrane/recordingcallback.h"
#include "support/lmf/simfixture.h"
#include "ulvo/transform.h"
#include "vendor/lmf/simtracker.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>

using namespace lmf;

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

// Adds into `m`, which therefore has to start out zeroed. The product applies `b` first and then
// `a` to a column vector.
Matrix Multiply(const Matrix& a, const Matrix& b) {
    Matrix m{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                m[r][c] += a[r][k] * b[k][c];
    return m;
}

// Right-handed rotations about one axis, degrees.
Matrix About(char axis, double degrees) {
    const double a = degrees * M_PI / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    switch (axis) {
    case 'x':
        return {{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
    case 'y':
        return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
    default:
        return {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
    }
}

// Compares the matrices element by element, because different rotation vectors can describe the
// same rotation, for instance at a half turn about opposite axes.
void ExpectRotation(const Vector& rotationVector, const Matrix& expected) {
    Transform t;
    t.SetRotation(rotationVector);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(t.GetElement(r, c), expected[r][c], 1e-9) << r << "," << c;
}

// A time stamp whose five fields are set by index, in the order hours, minutes, seconds,
// milliseconds, microseconds.
class StampValues : public LmfTimeStamp {
public:
    std::array<qint32, 5> v{};
    qint32 Hours() override { return v[0]; }
    qint32 Minutes() override { return v[1]; }
    qint32 Seconds() override { return v[2]; }
    qint32 Milliseconds() override { return v[3]; }
    qint32 Microseconds() override { return v[4]; }
};

} // namespace

class LmfProbeOrientationTest : public lmf::test::LmfSimFixture {
public:
    RecordingCallBack callback;
    TrackerLowLevel driver{&callback};
};

TEST_F(LmfProbeOrientationTest, TheActiveTipDecidesTheProbesTurn) {
    const auto tracker = ConnectInDriverUnits(QStringLiteral("AT960Simulator"));
    const auto sim = SimTracker::Find(QStringLiteral("AT960Simulator"));
    sim->AddProbe(QStringLiteral("T-Probe 7"), {{"Tip1", 999}, {"Tip2", 999}}, 0);
    struct Case {
        const char* name;
        double a, b, c;
        // Index into the probe's tip list, so 0 is "Tip1" and 1 is "Tip2".
        int tip; // -1: no probe selected
        double turn;
    };
    // The cases without a probe have to come first: the tracker is shared by all of them and
    // nothing deselects the probe once a later case has selected it.
    const Case cases[] = {
        {"zeros without a probe", 0, 0, 0, -1, 90.0},
        {"angles without a probe", 10, 20, 30, -1, 90.0},
        {"tip 1", 10, 20, 30, 0, 90.0},
        {"tip 2", 10, 20, 30, 1, 180.0},
        {"tip 2, other angles", -45, 5, 170, 1, 180.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.tip >= 0) {
            const auto probe =
                tracker->Targets()->FindByName(QStringLiteral("T-Probe 7")).Query<LmfProbe>();
            // The probe is selected before its tip, so that the tip chosen is the active one of
            // the active probe.
            probe->Select();
            probe->Tips()->Item(c.tip)->Select();
        }
        Vector out;
        const Vector& returned =
            LmfProbeOrientationToHostFrame(driver, tracker, out, c.a, c.b, c.c);
        // The function fills the caller's vector and returns a reference to that same object.
        EXPECT_EQ(&returned, &out);
        // The expected matrix is Rz(-90) * Rz(a) * Ry(b) * Rx(c) * Rx(turn). With all angles zero
        // and a turn of 90 this leaves Rz(-90) * Rx(90), whose rows are (0, 0, -1), (-1, 0, 0) and
        // (0, 1, 0).
        const Matrix expected = Multiply(
            Multiply(About('z', -90.0),
                     Multiply(About('z', c.a), Multiply(About('y', c.b), About('x', c.c)))),
            About('x', c.turn));
        ExpectRotation(out, expected);
    }
    // Without a tracker the quarter turn.
    Vector out;
    LmfProbeOrientationToHostFrame(driver, nullptr, out, 0, 0, 0);
    ExpectRotation(out, Multiply(About('z', -90.0), About('x', 90.0)));
}

TEST(LmfMeasurementFlagTest, AnyOfTheFiveFieldsMarksAPreciseTime) {
    // The pass with -1 leaves all fields at zero and expects false. Each other pass sets one field
    // alone, so a field left out of the check would be noticed.
    for (int field = -1; field < 5; ++field) {
        SCOPED_TRACE(field);
        auto stamp = std::make_shared<StampValues>();
        if (field >= 0)
            stamp->v[std::size_t(field)] = 1;
        EXPECT_EQ(AnyLmfMeasurementFlagSet(LmfPtr<LmfTimeStamp>(stamp)), field >= 0);
    }
    // A missing stamp is an error, not a stamp without flags.
    EXPECT_THROW(AnyLmfMeasurementFlagSet(nullptr), LmfComError);
}
