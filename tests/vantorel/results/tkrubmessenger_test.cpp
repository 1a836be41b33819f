// The program's report messenger against recording links, a real store, a
// real tracker service and, for geometry, the host emulator over loopback.
#include "vantorel/results/tkrubmessenger.h"

#include "framework/log.h"
#include "framework/obarray.h"
#include "framework/ui/dialogscript.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/model/mprofile.h"
#include "kestrane/model/msendops.h"
#include "resultstestkit.h"
#include "support/kestrane/unitsguard.h"
#include "ulvo/audibleerror.h"
#include "ulvo/vectorobject.h"
#include "vantorel/app/dnamedlg.h"
#include "vantorel/app/weaselwrapper.h"
#include "vantorel/profiles/defaultstestkit.h"

#include <QJsonArray>
#include <cmath>
#include <limits>

using namespace resultstest;

namespace {

// Element (row, column) of a transform sent as sixteen numbers.
double Element(const QJsonObject& packet, const char* field, int row, int column) {
    // The sixteen numbers are stored row by row, so element (2, 3), the z of the origin, is number
    // 2 * 4 + 3 = 11.
    return packet.value(QLatin1String(field)).toArray().at(row * 4 + column).toDouble();
}

// A packet without notes gives an empty list, as a missing value turns into an empty array.
QStringList Notes(const QJsonObject& packet) {
    QStringList notes;
    for (const QJsonValue& note : packet.value(QStringLiteral("notes")).toArray())
        notes << note.toString();
    return notes;
}

} // namespace

// The tests call this messenger directly, without going through a driver. The box is registered
// with the program object so that tracker state and settings can be found, and the results are
// read from the recording tracker or from the emulated host.
class Messenger : public ResultsTest {
protected:
    Messenger() {
        app.box = &box;
        // The first target's reflector gets a known name, which the reflector change test below
        // compares against.
        store.targets[0]->reflector->name = QStringLiteral("SMR");
    }
    // The toolbar mode is shared by the whole program, so the value saved when the fixture was
    // built is put back for the tests that follow.
    ~Messenger() override { Units::toolBarModeOn = m_toolbarMode; }

    UnitsGuard units;
    bool m_toolbarMode = Units::toolBarModeOn;
    TkrUserBox box;
    TkrUBMessenger messenger;
};

TEST_F(Messenger, TriggerWhileIdleStartsAMeasurementBetweenTwoNotifications) {
    messenger.OnTriggerButtonPressed();
    ASSERT_EQ(tracker.Ops(),
              (QStringList{QStringLiteral("SendUnsolicitedMeasurementNotification"),
                           QStringLiteral("StartMeasurement"),
                           QStringLiteral("SendUnsolicitedMeasurementNotification")}));
    // The two notifications differ in this flag: set on the one before the start, clear on the one
    // after it.
    EXPECT_TRUE(tracker.calls[0].site);
    EXPECT_FALSE(tracker.calls[2].site);
}

// The out-of-tolerance limit 0.2 mm, the warning limit 0.1 mm; both
// comparisons are strict.
TEST_F(Messenger, MeasuredPointAtAndAroundTheRmsLimitsWithAndWithoutWithholding) {
    constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();
    // Needed before the loop, which writes the RMS into the driver of this tracker.
    ASSERT_TRUE(box.SetTrackerType(5));
    // The limits are in metres, the out-of-tolerance one first: 0.0002 is 0.2 mm and 0.0001 is 0.1
    // mm.
    box.SetRMSMonitorThresholds(0.0002, 0.0001);
    struct Case {
        double rms;
        bool withhold;
        int state;
        bool statusSent;
        bool pointSent;
    };
    // State 1 is within tolerance, 3 a warning and 2 out of tolerance. A value of 0.0001 stays at
    // 1 and 0.0002 stays at 3, because only exceeding a limit counts. Withholding has an effect
    // only in state 2: the rows with 0.00015 and 0.0002 ask for it and are still sent.
    const Case cases[] = {
        {0.00005, false, 1, false, true},
        {0.0001, false, 1, false, true},
        {0.00015, true, 3, false, true},
        {0.0002, true, 3, false, true},
        {0.00025, false, 2, true, true},
        {0.00025, true, 2, true, false},
        // An RMS the controller could not give is out of tolerance, shown as
        // none (-1), never 0.
        {kUnknown, false, 2, true, true},
        {kUnknown, true, 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rms << (c.withhold ? " withheld" : ""));
        tracker.calls.clear();
        tracker.statusSends.clear();
        // No row expects 0, so a state that the messenger failed to write would show up.
        tracker.status.rmsState = 0;
        // The messenger takes the RMS from the driver and not from an argument, so it has to be in
        // place before the call.
        box.GetTrackerWrapper()->GetDriver()->ControllerSamplingRMSErr = c.rms;
        BeepRecorder beeps;
        Transform frame;
        messenger.OnMeasurementForVX(Vector(80.0, 10.0, 90.0), c.withhold, frame, 20.0f, 760.0f,
                                     50.0f, 7);
        if (c.statusSent) {
            ASSERT_EQ(tracker.statusSends.size(), 1);
            EXPECT_EQ(tracker.statusSends[0].rmsState, c.state);
            // The status carries the RMS in inches, so 0.00025 m goes out as about 0.00984. An RMS
            // that is not a number goes out as -1.
            EXPECT_NEAR(tracker.statusSends[0].rms, std::isnan(c.rms) ? -1.0 : c.rms / kInch, 1e-9);
        } else {
            // Up to and including the upper limit the state is only noted in the status and no
            // send is made for it.
            EXPECT_TRUE(tracker.statusSends.isEmpty());
            EXPECT_EQ(tracker.status.rmsState, c.state);
        }
        const QList<TrackerCall> sent = tracker.CallsOf(QStringLiteral("SendMeasurement"));
        ASSERT_EQ(sent.size(), c.pointSent ? 1 : 0);
        ASSERT_EQ(beeps.Calls().size(), c.pointSent ? 1 : 0);
        // A withheld point makes no sound and leaves no SendMeasurement record, so there is
        // nothing further to compare.
        if (!c.pointSent)
            continue;
        EXPECT_EQ(beeps.Calls()[0].kind, MB_ICONWARNING);
        const TrackerCall& point = sent[0];
        EXPECT_EQ(point.polar.x, 80.0);
        EXPECT_NEAR(point.planar, 0.75, 1e-6);
        EXPECT_NEAR(point.radial, 0.125, 1e-6);
        // A value that is not a number never equals itself, so it needs a check of its own. The
        // point keeps it as it is, while the status turns it into -1.
        if (std::isnan(c.rms))
            EXPECT_TRUE(std::isnan(point.rms));
        else
            EXPECT_EQ(point.rms, c.rms);
        EXPECT_EQ(point.rejected, 0);
        EXPECT_TRUE(point.groupSuffix.isEmpty());
        EXPECT_EQ(point.note, box.GetControllerSamplingInputParams());
        EXPECT_EQ(point.extraNote, box.GetControllerSamplingOutputParams());
        EXPECT_FALSE(point.site);
        EXPECT_FALSE(point.probing);
        EXPECT_TRUE(point.description);
        EXPECT_EQ(point.kind, 7);
    }
}

TEST_F(Messenger, BeamStatesReachTheTrafficLightAndTheLockStaysSet) {
    struct Step {
        void (UBMessenger::*beam)();
        int light;
        bool locked;
    };
    // The order matters because the steps share one status. The first break finds the lock clear
    // and the second finds it set by the IFM step before it, so a break changes the light but
    // leaves the lock alone.
    const Step steps[] = {
        {&UBMessenger::OnBeamBreak, 0, false}, {&UBMessenger::OnBeamReturn, 1, false},
        {&UBMessenger::OnBeamSetIFM, 2, true}, {&UBMessenger::OnBeamBreak, 0, true},
        {&UBMessenger::OnBeamSetADM, 3, true},
    };
    for (const Step& step : steps) {
        // Cleared at each step so that exactly one send per beam report can be checked.
        tracker.statusSends.clear();
        (messenger.*step.beam)();
        ASSERT_EQ(tracker.statusSends.size(), 1);
        EXPECT_EQ(tracker.statusSends[0].trafficLight, step.light);
        EXPECT_EQ(tracker.statusSends[0].beamLocked, step.locked);
    }
}

TEST_F(Messenger, MeasureStoppedUpdateOnlyInToolbarMode) {
    Units::toolBarModeOn = false;
    // The light is set to 4 so that the 0 written in toolbar mode would be noticed if it were also
    // written with the mode off.
    tracker.status.trafficLight = 4;
    messenger.SetVXIRCMeasureStoppedAndUpdateBeamState();
    EXPECT_TRUE(tracker.statusSends.isEmpty());
    EXPECT_EQ(tracker.status.trafficLight, 4);
    EXPECT_FALSE(tracker.status.measureStopped);

    Units::toolBarModeOn = true;
    messenger.SetVXIRCMeasureStoppedAndUpdateBeamState();
    ASSERT_EQ(tracker.statusSends.size(), 1);
    EXPECT_EQ(tracker.statusSends[0].trafficLight, 0);
    EXPECT_TRUE(tracker.statusSends[0].measureStopped);
}

TEST_F(Messenger, WaitingStateSetsBeamStateAndLight) {
    messenger.OnSetVXIRCBeamStateWaiting();
    ASSERT_EQ(tracker.statusSends.size(), 1);
    // Light 5 is the waiting light, and one status send carries it.
    EXPECT_EQ(tracker.statusSends[0].trafficLight, 5);
}

TEST_F(Messenger, StatusFlagByIndexAndIndexFourChangesNothingButSends) {
    for (int index = 0; index <= 4; ++index) {
        SCOPED_TRACE(index);
        // All four flags are cleared before each index, so a flag left over from the previous
        // round cannot pass for one set now.
        tracker.status.statusFlag0 = tracker.status.statusFlag1 = false;
        tracker.status.statusFlag2 = tracker.status.statusFlag3 = false;
        tracker.statusSends.clear();
        messenger.UpdateVXIRCStatusFlag(true, index);
        ASSERT_EQ(tracker.statusSends.size(), 1);
        QList<bool> expected{false, false, false, false};
        // Index 4 has no flag, so the expected list stays all false and is not indexed past its
        // four entries. The status is still sent once.
        if (index < 4)
            expected[index] = true;
        EXPECT_EQ(tracker.statusSends[0].flags, expected);
    }
}

TEST_F(Messenger, BatteryLevelCompAndErrorGoToTheStatus) {
    messenger.OnBatteryStatus(0.8, 0.6);
    messenger.UpdateVXIRCLevelCompStatus(true);
    messenger.UpdateVXIRCStatusErrorMsg(QStringLiteral("Motor fault"), true);
    // Each of the three calls sends a status of its own, in the order of the calls, so the indexes
    // below match them one to one.
    ASSERT_EQ(tracker.statusSends.size(), 3);
    EXPECT_EQ(tracker.statusSends[0].battery1, 0.8);
    EXPECT_EQ(tracker.statusSends[0].battery2, 0.6);
    EXPECT_TRUE(tracker.statusSends[1].levelCompensation);
    EXPECT_TRUE(tracker.statusSends[2].error);
    EXPECT_EQ(tracker.statusSends[2].errorText, QStringLiteral("Motor fault"));
}

// Records which of its own operations the messenger reached through the
// virtual table.
class VirtualCallsMessenger : public TkrUBMessenger {
public:
    // Only records the call and reports success. The base version is not run, so the store keeps
    // its targets as they are for the next case.
    bool SetActiveTargetByName(const QString& name) override {
        calls << QStringLiteral("SetActiveTargetByName ") + name;
        return true;
    }
    // The flag is written as a number, so false appears as 0 in the recorded text.
    void SetActiveTargetToMatchActiveReflector(bool flag) override {
        calls << QStringLiteral("SetActiveTargetToMatchActiveReflector %1").arg(flag);
    }
    QStringList calls;
};

TEST_F(Messenger, ActiveReflectorChangeTakesTheBranchOfTheNameComparison) {
    // The fixture named the first target's reflector SMR. The same name therefore takes the
    // matching branch, with the flag false, and Probe takes the one that sets the target by name.
    const struct {
        const char* reflector;
        const char* call;
    } cases[] = {
        {"SMR", "SetActiveTargetToMatchActiveReflector 0"},
        {"Probe", "SetActiveTargetByName T1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reflector);
        VirtualCallsMessenger recording;
        app.calls.clear();
        recording.OnActiveReflectorChanged(QLatin1String(c.reflector));
        // The home button is updated once on either branch, with the name of the new reflector.
        EXPECT_EQ(app.calls,
                  QStringList{QStringLiteral("UpdateHomeButton ") + QLatin1String(c.reflector)});
        EXPECT_EQ(recording.calls, QStringList{QLatin1String(c.call)});
    }
}

TEST_F(Messenger, BeamResetStopsTheToneAndRestartsItOnlyWhileRunning) {
    WeaselWrapper feedback;
    // The program object only points at this local, so the pointer is set back to null at the end,
    // before the local is destroyed.
    app.audibleFeedback = &feedback;
    feedback.Start();
    messenger.OnBeamResetInitiated();
    EXPECT_FALSE(feedback.GetTone().IsRunning());
    // The feedback was still started when the reset began, so completing the reset brings the tone
    // back.
    messenger.OnBeamResetComplete();
    EXPECT_TRUE(feedback.GetTone().IsRunning());

    // With the feedback itself stopped, the end of a reset has nothing to resume and must not
    // start a tone.
    feedback.Stop();
    feedback.Clear();
    messenger.OnBeamResetComplete();
    EXPECT_FALSE(feedback.GetTone().IsRunning());
    app.audibleFeedback = nullptr;
}

TEST_F(Messenger, EmptyPointSetSendsNothing) {
    TkrDataSet empty;
    // The set has no last point to look at, so nothing may be sent, not even an empty array.
    messenger.OnMeasurementsForVX(empty, 0.01f, 0.02f, 20.0f, 760.0f, 50.0f, 3);
    EXPECT_TRUE(tracker.calls.isEmpty());
}

TEST_F(Messenger, PointSetGoesOutInInchesWithFramesWhenTheLastPointIs6D) {
    TkrDataSet points;
    points.AddPt(Vector(2.0, 10.0, 90.0), -1.0);
    // Only this last point carries the extra angles. The first does not, so the 6D decision rests
    // on the last one.
    points.AddPt(Vector(2.0, 20.0, 90.0), 1.0, 2.0, 3.0, 5.0);
    messenger.OnMeasurementsForVX(points, 0.0254f, 0.0127f, 20.0f, 760.0f, 50.0f, 8);
    ASSERT_EQ(tracker.Ops(), QStringList{QStringLiteral("SendMeasurementArray")});
    const TrackerCall& call = tracker.calls[0];
    EXPECT_EQ(call.count, 2);
    // Distances are turned from metres into inches, 2.0 / 0.0254 or about 78.74, and the
    // horizontal angle changes sign on the way, so 20 arrives as -20.
    EXPECT_NEAR(call.points[1].x, 2.0 / kInch, 1e-6);
    EXPECT_NEAR(call.points[1].y, -20.0, 1e-9);
    // The first of the two uncertainties is the radial one: 0.0254 m becomes 1 inch, and the
    // planar 0.0127 m becomes 0.5.
    EXPECT_NEAR(call.radial, 1.0, 1e-5);
    EXPECT_NEAR(call.planar, 0.5, 1e-5);
    EXPECT_TRUE(call.probing);
    EXPECT_EQ(call.kind, 8);
    // The conversion must not use up the caller's set, which still has its two points.
    EXPECT_EQ(points.GetSize(), 2);
}

TEST_F(Messenger, NameRequestAnsweredAndCancelled) {
    const struct {
        const char* what;
        bool ok;
        QString expected;
    } cases[] = {{"answered", true, QStringLiteral("Bore 7")}, {"cancelled", false, QString()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString caption;
        // A text the dialog would not show, so finding it empty later proves that the script ran
        // and read an empty name field.
        QString preset = QStringLiteral("not shown");
        DialogScript hook(DNameDlg::IDD, [&](Dialog& shown) {
            auto& dialog = static_cast<DNameDlg&>(shown);
            caption = dialog.GetWindowText();
            preset = dialog.GetDlgItemText(DNameDlg::IDC_NAME);
            // The name is typed in both cases. When the dialog is cancelled it has to be dropped,
            // and the caller gets an empty string.
            dialog.SetDlgItemText(DNameDlg::IDC_NAME, QStringLiteral("Bore 7"));
            if (c.ok)
                dialog.ClickButton(IDOK);
            else
                dialog.reject();
        });
        EXPECT_EQ(messenger.GetAName(QStringLiteral("Name the bore")), c.expected);
        EXPECT_EQ(caption, QStringLiteral("Name the bore"));
        EXPECT_TRUE(preset.isEmpty());
    }
}

TEST_F(Messenger, LockContainerNeedsTheMainDialog) {
    // Without the main dialog the request is answered with 0 and no call reaches the tracker.
    app.dialog = nullptr;
    EXPECT_EQ(messenger.LockContainer(true), 0);
    EXPECT_TRUE(tracker.calls.isEmpty());
}

TEST_F(Messenger, WithoutAnInstrumentCallsAreLoggedAndAnswerFalse) {
    app.instrument = nullptr;
    // Taking the lines empties the log, so only the messages of the calls below are counted.
    AppLog::TakeRecentLines();
    EXPECT_FALSE(messenger.IsSendMeasWithUpdateSet());
    EXPECT_FALSE(messenger.GetPtUsingVXIPParamsAndSendToVX());
    messenger.OnReportDataAvailable({QStringLiteral("Title")});
    messenger.OnTriggerButtonPressed();
    // Four calls give four lines. The trigger logs once, although with an instrument it would make
    // three tracker calls, so it gives up at the first check.
    EXPECT_EQ(AppLog::TakeRecentLines()
                  .filter(QStringLiteral("the program has no tracker instrument"))
                  .size(),
              4);
    EXPECT_TRUE(tracker.calls.isEmpty());
}

TEST_F(Messenger, SixGeometryPacketsCarryNameCollectionAndNotes) {
    // The packets are read back from the emulated host, so the link has to be up before the first
    // geometry is sent.
    ConnectHost();
    const QStringList notes{QStringLiteral("first"), QStringLiteral("second")};
    Transform frame;
    frame.SetTranslation(Vector(1.0, 2.0, 3.0));
    Vector a(1.0, 2.0, 3.0);
    Vector b(0.0, 0.0, 1.0);
    // A separate copy goes into the calls, so the original stays usable as the expected value even
    // if a call were to change its list.
    QStringList lineNotes = notes;
    QString line = QStringLiteral("Line 1");
    messenger.OnLineForVX(a, b, 4, line, lineNotes);
    QString circle = QStringLiteral("Circle 1");
    messenger.OnCircleForVX(frame, 5.0, 90.0, circle, lineNotes);
    QString sphere = QStringLiteral("Sphere 1");
    messenger.OnSphereForVX(a, 6.0, sphere, lineNotes);
    QString slot = QStringLiteral("Slot 1");
    messenger.OnSlotForVX(frame, 7.0, 8.0, 2, slot, lineNotes);
    QString cylinder = QStringLiteral("Cylinder 1");
    messenger.OnCylinderForVX(a, b, 9.0, cylinder, lineNotes);
    CObArray outline(RUNTIME_CLASS(CObject));
    outline.Add(new VectorObject(Vector(1.0, 1.0, 3.0)));
    QString plane = QStringLiteral("Plane 1");
    messenger.OnPlaneForVX(frame, outline, plane, lineNotes);

    // Pairs each packet class with the name it was sent under, so that one loop can check what the
    // six kinds have in common.
    const struct {
        const char* className;
        const QString& name;
    } packets[] = {{"VXIPGeomLine", line},         {"VXIPGeomCircle", circle},
                   {"VXIPGeomSphere", sphere},     {"VXIPGeomSlot", slot},
                   {"VXIPGeomCylinder", cylinder}, {"VXIPGeomPlane", plane}};
    for (const auto& p : packets) {
        SCOPED_TRACE(p.className);
        const QList<QJsonObject> got = Received(QLatin1String(p.className), 1);
        ASSERT_EQ(got.size(), 1);
        EXPECT_EQ(got[0].value(QStringLiteral("name")).toString(), p.name);
        // The collection is not an argument of any of the calls above; the messenger adds it from
        // the program's own state.
        EXPECT_EQ(got[0].value(QStringLiteral("collection")).toString(), QStringLiteral("Part A"));
        EXPECT_EQ(Notes(got[0]), notes);
    }
    // Asking again for the same class returns the packet already checked in the loop, so reading
    // does not take packets away.
    const QJsonObject sentLine = Received(QStringLiteral("VXIPGeomLine"), 1)[0];
    EXPECT_EQ(sentLine.value(QStringLiteral("flag")).toInt(), 4);
    const QJsonObject sentCircle = Received(QStringLiteral("VXIPGeomCircle"), 1)[0];
    EXPECT_EQ(sentCircle.value(QStringLiteral("radius")).toDouble(), 5.0);
    const QJsonObject sentSlot = Received(QStringLiteral("VXIPGeomSlot"), 1)[0];
    EXPECT_EQ(sentSlot.value(QStringLiteral("length")).toDouble(), 7.0);
    EXPECT_EQ(sentSlot.value(QStringLiteral("width")).toDouble(), 8.0);
    EXPECT_EQ(sentSlot.value(QStringLiteral("kind")).toInt(), 2);
}

// With a length scale other than 1 the outline stays in the plane: both the
// origin and the outline points are scaled.
TEST_F(Messenger, PlaneWithLengthScaleTwoKeepsItsOutlineInThePlane) {
    ConnectHost();
    QString error;
    ASSERT_TRUE(host->Send(QStringLiteral("VXIPInstBaseAndWorking scaleFactor=2"), &error));
    // The scale comes from the host as a message, so events are pumped until the tracker holds it.
    // Sending the plane earlier could still use the old scale.
    ASSERT_TRUE(PumpUntil([this] { return tracker.GetInstrumentScaleFactor() == 2.0; }));
    Transform frame;
    frame.SetTranslation(Vector(10.0, 0.0, 3.0));
    CObArray outline(RUNTIME_CLASS(CObject));
    outline.Add(new VectorObject(Vector(10.0, 5.0, 3.0)));
    outline.Add(new VectorObject(Vector(15.0, 5.0, 3.0)));
    QString name = QStringLiteral("Plane 2");
    QStringList notes;
    messenger.OnPlaneForVX(frame, outline, name, notes);
    const QList<QJsonObject> planes = Received(QStringLiteral("VXIPGeomPlane"), 1);
    ASSERT_EQ(planes.size(), 1);
    // The origin's z of 3 is doubled to 6. The outline's x values of 10 and 15 become 20 and 30,
    // and their z must also be 6; scaling only one of the two would leave the outline 3 units off
    // the plane.
    EXPECT_EQ(Element(planes[0], "frame", 2, 3), 6.0);
    const QJsonArray boundary = planes[0].value(QStringLiteral("boundary")).toArray();
    ASSERT_EQ(boundary.size(), 2);
    EXPECT_EQ(boundary.at(0).toArray().at(0).toDouble(), 20.0);
    EXPECT_EQ(boundary.at(1).toArray().at(0).toDouble(), 30.0);
    for (const QJsonValue& point : boundary)
        EXPECT_EQ(point.toArray().at(2).toDouble(), 6.0);
}

TEST_F(Messenger, GeometryThatDoesNotReachTheHostIsLogged) {
    AppLog::TakeRecentLines();
    Vector centre(1.0, 2.0, 3.0);
    QString name = QStringLiteral("Sphere 1");
    QStringList notes;
    // No host was connected in this test, so the send fails. The failure is logged once under the
    // class name of the packet.
    messenger.OnSphereForVX(centre, 6.0, name, notes);
    EXPECT_EQ(AppLog::TakeRecentLines()
                  .filter(QStringLiteral("VXIPGeomSphere did not reach the host"))
                  .size(),
              1);
}

TEST_F(Messenger, Remove6DTargetModelSendsAnEmptyFrameWithBothRequests) {
    ConnectHost();
    messenger.Remove6DTargetModel();
    const QList<QJsonObject> frames = Received(QStringLiteral("VXIPGeomFrame"), 1);
    ASSERT_EQ(frames.size(), 1);
    // Both requests travel in the same frame packet, so one message ends the stream and removes
    // the model.
    EXPECT_EQ(frames[0].value(QStringLiteral("endStreamRequest")).toInt(), 1);
    EXPECT_EQ(frames[0].value(QStringLiteral("removeModelRequest")).toInt(), 1);
}

// Reloaded reflectors on a tracker service whose driver holds an SMR and a
// 6D probe.
class MessengerReload : public DefaultsTest {
protected:
    MessengerReload() {
        // The reflector counts as 6D for each tracker type, so in the tests below only the type
        // decides whether the profiles are added.
        tracker.sixDReflector = true;
        MSendPoints operation;
        store.AddOperation(operation, false);
        MProfile profile;
        profile.name = QStringLiteral("Points");
        profile.AddPart(std::make_unique<MTarget>());
        profile.AddPart(std::make_unique<MSinglePt>());
        profile.AddPart(std::make_unique<MSendPoints>());
        store.AddProfile(profile);
    }
    // Looks for one of the 6D profiles as a sign of the group; a negative index means that it is
    // not in the store.
    bool Has6DProfiles() const { return store.FindProfile(QStringLiteral("6D Update")) >= 0; }
    TkrUBMessenger messenger;
};

TEST_F(MessengerReload, SixDProfilesComeBackOnTheTypesThatAskForThem) {
    const struct {
        int type;
        bool added;
    } cases[] = {{8, true}, {11, true}, {13, true}, {5, false}, {14, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        UseTracker(c.type);
        // Clears what an earlier type may have added, keeping only the profile at index 0. Going
        // from the end means that a removal does not shift the entries still to be visited.
        for (int i = store.profiles.GetSize() - 1; i >= 1; --i)
            store.RemoveMeasureProfile(i);
        // This name belongs to none of the targets' reflectors, so the reload is about the
        // profiles alone.
        QStringList names{QStringLiteral("Other")};
        messenger.OnMfcrRetrosReloaded(names);
        EXPECT_EQ(Has6DProfiles(), c.added);
    }
}

TEST_F(MessengerReload, TargetsOfReloadedReflectorsGoAndTheRestFollow) {
    UseTracker(5);
    QStringList others{QStringLiteral("Other")};
    app.calls.clear();
    messenger.OnMfcrRetrosReloaded(others);
    // A reload that names other reflectors leaves targets in the store, and the measure button is
    // refreshed for them.
    ASSERT_GT(store.targets.GetSize(), 0);
    EXPECT_TRUE(app.calls.contains(QStringLiteral("UpdateMeasureButton")));

    // Gathers the reflector name of each target still present, so that the second reload applies
    // to all of them.
    QStringList used;
    for (int i = 0; i < store.targets.GetSize(); ++i)
        used << store.targets[i]->reflector->name;
    // The first reload recorded an UpdateMeasureButton; without clearing it the last check would
    // fail on that old entry.
    app.calls.clear();
    messenger.OnMfcrRetrosReloaded(used);
    EXPECT_EQ(store.targets.GetSize(), 0);
    // With the last target gone there is nothing left to measure to, and the measure button is not
    // updated.
    EXPECT_FALSE(app.calls.contains(QStringLiteral("UpdateMeasureButton")));
}
