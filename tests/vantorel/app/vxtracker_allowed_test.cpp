// Whether a measurement may run: the stable point with a 6D probe on the
// trackers that refuse it, and frame operations without a 6D target.
#include "apptestkit.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mstablept.h"
#include "kestrane/model/mtarget.h"
#include "vantorel/app/cvantorelapp.h"
#include "vantorel/app/vxtracker.h"
#include "vantorel/profiles/measprofilewrapper.h"

using namespace apptest;

namespace {

// One row of the table: three flags pick the acquisition, the operation and the kind of target,
// and the refusal text doubles as the expected verdict.
struct AllowedCase {
    const char* what;
    int code; // the host's code at sign-on
    bool stable;
    bool frames;
    bool sixD;
    QString refusal; // the report's line, empty when allowed
};

// Both parts are copied, and the profile owns the copies, so the caller can pass objects that live
// on its own stack.
MProfile MakeProfile(const MAcquisition& acquisition, const MOperation& operation) {
    MProfile profile;
    profile.name = QStringLiteral("Under Test");
    profile.AddPart(std::make_unique<MTarget>());
    profile.AddPart(std::unique_ptr<MEntity>(acquisition.MakeNewCopy()));
    profile.AddPart(std::unique_ptr<MEntity>(operation.MakeNewCopy()));
    return profile;
}

} // namespace

using MeasurementAllowedTest = AppTest;

// Each row signs on to a fresh host, builds a store with one target and one profile, and asks for
// the verdict. The tracker matters as well as the profile: a stable point with a 6D probe is
// refused for codes 148 and 161 but allowed for 43.
TEST_F(MeasurementAllowedTest, RefusesWhatTheTrackerOrTheTargetCannotMeasure) {
    const QString bprobe = QStringLiteral("Can't do StablePt w/BProbe");
    const QString frames = QStringLiteral(
        "Operation is Send Frames or Frame Updates. Selected target is not a 6D target.");
    const AllowedCase cases[] = {
        {"AT402 stable point with a 6D probe", 148, true, false, true, bprobe},
        {"AT403 stable point with a 6D probe", 161, true, false, true, bprobe},
        {"emScon stable point with a 6D probe", 43, true, false, true, {}},
        {"AT402 stable point with a reflector", 148, true, false, false, {}},
        {"frames without a 6D target", 43, false, true, false, frames},
        {"frames with a 6D target", 43, false, true, true, {}},
        {"points with a reflector", 43, false, false, false, {}},
    };
    for (const AllowedCase& c : cases) {
        SCOPED_TRACE(c.what);
        MessageBoxScript answers;
        // The host has to exist before the tracker connects, because its link is the command line
        // the tracker parses and its code is what sign-on reports.
        Host host(c.code);
        CVantorelApp app;
        VXTracker& tracker = *app.GetInstrumentObject();
        tracker.GetCmdLineSocket().ParseCommandLine({host.Link()});
        tracker.ConnectAndSignOn();
        MeasProfileWrapper& store = *app.GetProfileStore();
        MTarget target;
        target.name = QStringLiteral("T");
        target.active = true;
        target.reflector->is6D = c.sixD;
        store.AddTarget(target);
        MStablePt stable;
        MSinglePt single;
        MSendPoints points;
        MSendFrames sendFrames;
        // The casts give both branches of each choice a common base type, so the object is passed
        // by reference and MakeNewCopy still copies the real class.
        store.AddProfile(
            MakeProfile(c.stable ? static_cast<const MAcquisition&>(stable) : single,
                        c.frames ? static_cast<const MOperation&>(sendFrames) : points));
        store.currentProfileIndex = 0;

        EXPECT_EQ(tracker.CheckMeasurementAllowed(), c.refusal.isEmpty());
        // The checks below look at what a refusal sends, so allowed rows end here.
        if (c.refusal.isEmpty())
            continue;
        // A refusal also has to complete the measurement, or the host would go on waiting for it.
        // The message travels over the link, so events are pumped until it arrives.
        ASSERT_TRUE(
            PumpUntil([&] { return !host.Sent(QStringLiteral("VXIPMeasurementDone")).isEmpty(); }));
        EXPECT_EQ(host.Sent(QStringLiteral("VXIPMeasurementDone"))
                      .first()
                      .value(QStringLiteral("code"))
                      .toInt(),
                  3);
        const QList<QJsonObject> reports = host.Sent(QStringLiteral("VXIPInstReportItem"));
        ASSERT_FALSE(reports.isEmpty());
        const QJsonArray lines = reports.last().value(QStringLiteral("lines")).toArray();
        EXPECT_TRUE(reports.last()
                        .value(QStringLiteral("title"))
                        .toString()
                        .startsWith(QStringLiteral("Invalid Measurement Attempted")));
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.last().toString(), c.refusal);
        // Outside the host's toolbar mode the operator is told as well.
        EXPECT_EQ(!answers.Boxes().isEmpty(), c.refusal == frames);
    }
}
